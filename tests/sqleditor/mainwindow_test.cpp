#include "common/qzmacrolist.h"
#include "common/qzoption.h"
#include "common/qzsubwidgets.h"
#include "common/testprompter.h"
#include "editor/hedtprop.h"
#include "shell/fmain.h"
#include "shell/fmemo.h"
#include "shell/qzforms.h"
#include "shell/shellfixture.h"
#include "sqleditor/feoption.h"
#include "sqleditor/ftemplate.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The main window's search and macro commands, pressed as their shortcuts on an SQL editor
// in a child window.
class MainWindowCommandsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterSqlEditorWindows();
        main = std::make_unique<TfrmMain>(QStringList{});
        main->FormCreate();
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        form = new TqzForm(main.get());
        auto* column = new QVBoxLayout(form);
        memo = new TqzMemo(form);
        column->addWidget(memo);
        ApplyDisplayOptions(memo);
        form->ShowChild();
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
    }
    void TearDown() override
    {
        main.reset();
        SetSqlEditorFactory(nullptr);
        ShellTest::TearDown();
    }
    void Press(const char* name)
    {
        QAction* action = main->Action(name);
        ASSERT_FALSE(action->shortcut().isEmpty()) << name;
        const QKeyCombination key = action->shortcut()[0];
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }

    std::unique_ptr<TfrmMain> main;
    TqzForm* form = nullptr;
    TqzMemo* memo = nullptr;
};

TEST_F(MainWindowCommandsTest, DisplayOptionsHandTheEditorTheSharedMacro)
{
    EXPECT_EQ(memo->MacroList(), MacroList.get());
}

TEST_F(MainWindowCommandsTest, FindNextAndPreviousThroughTheirKeys)
{
    memo->Lines()->SetText(QStringLiteral("emp\r\nx emp\r\nemp"));
    memo->SearchValue = QStringLiteral("emp");
    memo->SetRowCol(0, 1);
    main->UpdateActions();
    ASSERT_TRUE(main->Action("actEditFindNext")->isEnabled());
    Press("actEditFindNext");
    EXPECT_EQ(memo->Row(), 1);
    Press("actEditFindNext");
    EXPECT_EQ(memo->Row(), 2);
    Press("actEditFindPrev");
    EXPECT_EQ(memo->Row(), 1);
    EXPECT_EQ(memo->SelText(), QStringLiteral("emp"));
}

TEST_F(MainWindowCommandsTest, RecordAndPlayAMacroThroughTheirKeys)
{
    memo->Lines()->SetText(QString());
    main->UpdateActions();
    EXPECT_FALSE(main->Action("actEditMacroExec")->isEnabled());
    Press("actEditMacroRec");
    EXPECT_EQ(MacroList->Status(), msRecording);
    main->UpdateActions();
    EXPECT_EQ(main->Action("actEditMacroRec")->text(), QStringLiteral("マクロ記録終了"));
    QTest::keyClicks(memo, QStringLiteral("ab"));
    Press("actEditMacroRec");
    EXPECT_EQ(MacroList->Status(), msWaiting);
    main->UpdateActions();
    EXPECT_NE(main->Action("actEditMacroRec")->text(), QStringLiteral("マクロ記録終了"));
    ASSERT_TRUE(main->Action("actEditMacroExec")->isEnabled());
    Press("actEditMacroExec");
    EXPECT_EQ(memo->Text(), QStringLiteral("abab"));
}

TEST_F(MainWindowCommandsTest, TheShellsOwnSqlPanesBecomeSqlEditors)
{
    TfrmMemo dialog;
    EXPECT_NE(dynamic_cast<TqzMemo*>(dialog.txtComment()), nullptr);
    SetSqlEditorFactory(nullptr);
    TfrmMemo plain;
    EXPECT_EQ(dynamic_cast<TqzMemo*>(plain.txtComment()), nullptr);
}

TEST_F(MainWindowCommandsTest, EditorOptionsReachEveryEditorAndCommandOnOk)
{
    ASSERT_TRUE(main->Action("actToolEditorOption")->isEnabled());
    const int size = main->prpEditor()->Font().pointSize() == 19 ? 18 : 19;
    ScriptedPrompter prompter([size](QDialog& dialog) {
        auto* options = qobject_cast<TfrmEditorOption*>(&dialog);
        EXPECT_NE(options, nullptr);
        if (!options)
            return 0;
        options->spnFontSize()->setValue(size);
        QTreeWidget* tree = options->lstShortCut();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                if (tree->topLevelItem(i)->child(j)->data(0, Qt::UserRole).toString() == "actViewTemplate")
                    tree->setCurrentItem(tree->topLevelItem(i)->child(j));
        QTest::keyClick(tree, Qt::Key_F9, Qt::ShiftModifier);
        QTest::mouseClick(options->btnOk(), Qt::LeftButton);
        return dialog.result();
    });
    main->Action("actToolEditorOption")->trigger();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(main->prpEditor()->Font().pointSize(), size);
    EXPECT_EQ(memo->EditorFont().pointSize(), size);
    EXPECT_EQ(main->Action("actViewTemplate")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F9));
}

} // namespace
