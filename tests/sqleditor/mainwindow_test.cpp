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
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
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

// The states follow keys alone: no mouse click, no call to bring them up to date.
TEST_F(MainWindowCommandsTest, CommandStatesFollowKeyboardOnlyEdits)
{
    const char* conversions[] = {"actEditUpperCase", "actEditLowerCase", "actEditHanToZen",
                                 "actEditZenToHan"};
    const auto enabled = [&](const char* name) {
        QApplication::processEvents();
        return main->Action(name)->isEnabled();
    };
    const auto conversionsEnabled = [&](bool expected) {
        for (const char* name : conversions)
            EXPECT_EQ(enabled(name), expected) << name;
    };
    memo->Lines()->SetText(QString());
    EXPECT_FALSE(enabled("actEditFormat")) << "nothing to format";
    QTest::keyClicks(memo, QStringLiteral("select 1"));
    EXPECT_TRUE(enabled("actEditFormat"));
    conversionsEnabled(false);
    Press("actEditSelectAll");
    conversionsEnabled(true);
    QTest::keyClick(memo, Qt::Key_Delete);
    EXPECT_FALSE(enabled("actEditFormat"));
    conversionsEnabled(false);
    QTest::keyClicks(memo, QStringLiteral("x"));
    EXPECT_TRUE(enabled("actEditFormat"));
    conversionsEnabled(false);
    QTest::keyPress(memo, Qt::Key_Shift);
    QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyRelease(memo, Qt::Key_Shift);
    conversionsEnabled(true);
    QTest::keyClick(memo, Qt::Key_Right);
    conversionsEnabled(false);
    // The jump to a definition needs an SQL editor's selection and a connection: here, none.
    QTest::keyClick(memo, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_FALSE(enabled("actEditJumpDefine"));
    // Another control: the commands of an SQL editor go off, and the jump too.
    auto* line = new QLineEdit(form);
    form->layout()->addWidget(line);
    line->setFocus();
    QTRY_VERIFY(line->hasFocus());
    EXPECT_FALSE(enabled("actEditJumpDefine"));
    EXPECT_FALSE(enabled("actEditFormat"));
}

// While a key macro records, the 編集 menu shows the recording's commands: the menu has the
// focus then, and the states still come from the editor below it.
TEST_F(MainWindowCommandsTest, TheOpenEditMenuShowsTheStatesOfTheRecordingEditor)
{
    memo->Lines()->SetText(QString());
    Press("actEditMacroRec");
    ASSERT_EQ(MacroList->Status(), msRecording);
    QTest::keyClicks(memo, QStringLiteral("ab"));
    QMenu* edit = main->Menu(QStringLiteral("mnuEdit"));
    ASSERT_NE(edit, nullptr);
    edit->popup(main->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(edit->isVisible());
    edit->setFocus(); // where the platform puts the focus of an open menu
    QApplication::processEvents();
    EXPECT_EQ(main->Action("actEditMacroRec")->text(), QStringLiteral("マクロ記録終了"));
    EXPECT_TRUE(main->Action("actEditMacroRec")->isEnabled());
    EXPECT_FALSE(main->Action("actEditMacroExec")->isEnabled()) << "nothing to run while recording";
    EXPECT_FALSE(main->Action("actEditUpperCase")->isEnabled()) << "the editor has no selection";
    EXPECT_TRUE(main->Action("actEditFind")->isEnabled()) << "an SQL editor's own command";
    // Ending the recording from the open menu acts on that editor.
    main->Action("actEditMacroRec")->trigger();
    edit->close();
    EXPECT_EQ(MacroList->Status(), msWaiting);
    QApplication::processEvents();
    EXPECT_NE(main->Action("actEditMacroRec")->text(), QStringLiteral("マクロ記録終了"));
    EXPECT_TRUE(main->Action("actEditMacroExec")->isEnabled());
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
