#pragma once
// An SQL editor shown in a host widget under the offscreen platform, with the focus.

#include "common/qzmacrolist.h"
#include "sqleditor/qzmemo.h"
#include "support/testenv.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class SqlEditorTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(700, 400);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        memo = new TqzMemo(host.get());
        memo->SetEditorFont(QFont(QStringLiteral("Monospace"), 10));
        memo->SetMacroList(&macro);
        layout->addWidget(memo);
        host->show();
        host->activateWindow();
        memo->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void SetText(const QString& text)
    {
        memo->Lines()->SetText(text);
        memo->SetRowCol(0, 0);
    }
    // Puts the caret at a row and character index.
    void Caret(int row, int index) { memo->SetSelIndex(row, index); }

    TqzMacroList macro;
    std::unique_ptr<QWidget> host;
    TqzMemo* memo = nullptr;
};
