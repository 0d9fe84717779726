#pragma once

// An editor window of some object type standing in the main window for an object window of
// the sample database, with one frame on it, as the object editors embed their frames.

#include "../../browser/objectwindowfixture.h"

#include "shell/qzforms.h"

#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <functional>

class TestFrameHost : public TqzForm
{
public:
    TestFrameHost(TfrmObject* owner, int objectType)
        : TqzForm(owner)
    {
        SetObjType(objectType);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        resize(900, 600);
    }

    // Puts the frame on the window.
    template <typename Frame> Frame* Embed(Frame* frame)
    {
        frame->setParent(this);
        layout()->addWidget(frame);
        return frame;
    }

    void Reload(QObject* /*sender*/) override
    {
        ++Reloads;
        if (OnReload)
            OnReload();
    }

    int Reloads = 0;
    std::function<void()> OnReload;
};

class FrameHostFixture : public ObjectWindowFixture
{
protected:
    void TearDown() override
    {
        delete host.data();
        ObjectWindowFixture::TearDown();
    }

    TestFrameHost* NewHost(TfrmObject* owner, int objectType)
    {
        host = new TestFrameHost(owner, objectType);
        return host;
    }

    // The host on the screen in the main window's MDI area, as a user has it.
    void ShowHost()
    {
        ShowMainWindow();
        QMdiSubWindow* sub = host->ShowChild();
        ASSERT_NE(sub, nullptr);
        sub->resize(900, 600);
        QApplication::processEvents();
    }

    QPointer<TestFrameHost> host;
};
