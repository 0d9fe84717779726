#pragma once

// The job information window opened on the sample database, with the commands that open its
// editors and apply them, for the scheduler editors' tests.

#include "jobwindowfixture.h"

#include "scheduler/windows/qzjobeditor.h"

class JobEditorTest : public JobWindowFixture
{
protected:
    void SetUp() override
    {
        JobWindowFixture::SetUp();
        // The execution window waits at its end, so its log can be read.
        AppOption.CloseDDL = false;
        WorkExecutionWindow(true);
        list = OpenJobList();
        ASSERT_NE(list, nullptr);
    }
    // The editor a command of the list opened: the one window of its class.
    template <class T> T* Editor()
    {
        const QList<T*> found = Windows<T>();
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? nullptr : found.first();
    }
    template <class T> T* NewEditor(int type)
    {
        ShowTab(list, type);
        ClickTool(list, "actNew");
        return Editor<T>();
    }
    template <class T> T* OpenEditor(int type, const QString& name)
    {
        ShowTab(list, type);
        Select(list->List(type), {name});
        ClickTool(list, "actOpen");
        return Editor<T>();
    }
    static void Apply(TqzObjEditor* editor) { ClickTool(editor, "actCompile"); }
    static void Tick(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    QString Log() const { return executionLog.join(QLatin1Char('\n')); }

    TfrmJobList* list = nullptr;
};
