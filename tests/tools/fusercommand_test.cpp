// The user command editor opened from the main window's tool menu and worked with real mouse
// and key events: a command made there appears in the menus and runs over the selected
// objects; the buttons' rules, the warnings, the "changed" question, deleting, reading a file
// again, refused files and a save that fails.

#include "browser/objectlistfixture.h"

#include "browser/generatedentries.h"
#include "common/testprompter.h"
#include "constrainedfolder.h"
#include "shell/qzstdctl.h"
#include "shell/usercommandfile.h"
#include "sqleditor/qzmemo.h"
#include "support/hostilenames.h"
#include "tools/fusercommand.h"
#include "tools/hotkeyedit.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <functional>

namespace {

class UserCommandDialogTest : public ObjectListFixture
{
protected:
    void SetUp() override
    {
        ObjectListFixture::SetUp();
        InstallObjectWindowEntries(*main);
        RegisterUserCommandDialog();
        main->UpdateActions();
    }
    void TearDown() override
    {
        UnregisterUserCommandDialog();
        ObjectListFixture::TearDown();
    }

    // Opens the editor as the user does: "ツール(&T)", "ユーザー定義コマンド", then
    // "ユーザー定義コマンドの登録(&M)". `work` operates it; message boxes meanwhile are
    // answered from `answers` in order and their texts kept in `messages`. Whether the
    // editor was shown.
    bool OpenFromMenu(const std::function<void(TfrmUserCommand&)>& work)
    {
        bool shown = false;
        ScriptedPrompter prompter([&](QDialog& d) {
            if (qobject_cast<TqzMessageDialog*>(&d)) {
                messages << static_cast<TqzMessageDialog&>(d).text();
                if (answers.empty()) {
                    ADD_FAILURE() << "no answer for "
                                  << static_cast<TqzMessageDialog&>(d).text().toStdString();
                    return ScriptedPrompter::press(d, static_cast<TqzMessageDialog&>(d).buttonIds().front());
                }
                const int answer = answers.front();
                answers.pop_front();
                return ScriptedPrompter::press(d, answer);
            }
            auto& dialog = static_cast<TfrmUserCommand&>(d);
            shown = true;
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            work(dialog);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the editor was left open";
                dialog.done(QDialog::Rejected);
            }
            return dialog.result();
        });
        QMenuBar* bar = main->menuBar();
        QMenu* tool = main->Menu(QStringLiteral("mnuTool"));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tool->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([tool] { return tool->isVisible(); }));
        QMenu* commands = main->Menu(QStringLiteral("mnuCommandMenu"));
        QTest::mouseClick(tool, Qt::LeftButton, {}, tool->actionGeometry(commands->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([commands] { return commands->isVisible(); }));
        QAction* entry = main->Action(QStringLiteral("actToolCommandSetup"));
        EXPECT_TRUE(entry->isEnabled());
        QTest::mouseClick(commands, Qt::LeftButton, {}, commands->actionGeometry(entry).center());
        EXPECT_TRUE(answers.empty()) << answers.size() << " answers left";
        return shown;
    }

    static void Click(QWidget* widget)
    {
        const bool mark = qobject_cast<QCheckBox*>(widget) != nullptr;
        QTest::mouseClick(widget, Qt::LeftButton, {}, mark ? QPoint(8, widget->height() / 2) : QPoint());
    }
    static void Type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // Replaces the editor's text by typing it, line by line.
    static void TypeSql(TqzMemo* memo, const QStringList& lines)
    {
        memo->setFocus();
        memo->SelectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, lines.at(i));
        }
    }
    static void ClickRow(QListWidget* list, const QString& name)
    {
        const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    static QStringList Rows(const QListWidget* list)
    {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }
    static QString Current(const QListWidget* list)
    {
        return list->currentItem() ? list->currentItem()->text() : QString();
    }
    // The buttons enabled, as "SADRX" letters (save, add, delete, undo "R", exit).
    static QString Enabled(const TfrmUserCommand& d)
    {
        QString letters;
        for (auto [button, letter] :
             {std::pair{d.btnSave(), 'S'}, std::pair{d.btnAdd(), 'A'}, std::pair{d.btnDelete(), 'D'},
              std::pair{d.btnUndo(), 'R'}, std::pair{d.btnExit(), 'X'}})
            if (button->isEnabled())
                letters += QLatin1Char(letter);
        return letters;
    }
    static void Write(const QString& name, int seq, const QString& sql, int shortCut = 0)
    {
        TqzUserCommandData command;
        command.Seq = seq;
        command.Name = name;
        command.ShortCut = shortCut;
        command.SQL = sql;
        WriteUserCommandFile(UserCommandPath(name), command);
    }
    static TqzUserCommandData Read(const QString& name)
    {
        const TqzUserCommandRead read = ReadUserCommandFile(UserCommandPath(name));
        EXPECT_TRUE(read.Accepted()) << name.toStdString();
        return read.Command;
    }
    static QByteArray Bytes(const QString& name)
    {
        QFile file(UserCommandPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString TableComment(const QString& table)
    {
        TqzQuery* q = w->OpenSQLWithParams(
            QStringLiteral(
                "SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = :N"),
            {table});
        const QString comment = q->eof() ? QStringLiteral("(none)") : q->fields(0).asString();
        q->close();
        return comment;
    }

    std::deque<int> answers;
    QStringList messages;
};

} // namespace

TEST_F(UserCommandDialogTest, ACommandMadeInTheEditorRunsFromTheMenusOverTheSelection)
{
    for (const HostileName& h : kHostileNames)
        w->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
    ASSERT_FALSE(QFileInfo::exists(UserCommandFolder()));
    EXPECT_TRUE(OpenFromMenu([&](TfrmUserCommand& d) {
        // No folder yet: nothing listed or shown, nothing to save or delete.
        EXPECT_EQ(d.lstCommand()->count(), 0);
        EXPECT_TRUE(d.txtName()->text().isEmpty());
        EXPECT_EQ(Enabled(d), QStringLiteral("X"));
        Type(d.txtName(), QStringLiteral("comment it"));
        EXPECT_EQ(d.txtName()->text(), QStringLiteral("COMMENT IT"));
        EXPECT_EQ(Enabled(d), QStringLiteral("ARX"));
        Type(d.txtSeq(), QStringLiteral("3"));
        // Ctrl+K, the modifier pressed and released on its own.
        d.hkShortCut()->setFocus();
        QTest::keyPress(d.hkShortCut(), Qt::Key_Control, Qt::ControlModifier);
        EXPECT_EQ(d.hkShortCut()->text(), QStringLiteral("Ctrl + "));
        QTest::keyPress(d.hkShortCut(), Qt::Key_K, Qt::ControlModifier);
        QTest::keyRelease(d.hkShortCut(), Qt::Key_K, Qt::ControlModifier);
        QTest::keyRelease(d.hkShortCut(), Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(d.hkShortCut()->HotKey(), 0x4000 | 'K');
        Click(d.chkError());
        TypeSql(d.txtSQL(),
                {QStringLiteral("COMMENT ON TABLE &OWNER.&NAME"), QStringLiteral("IS 'checked'")});
        Click(d.btnAdd());
        EXPECT_EQ(Rows(d.lstCommand()), QStringList{QStringLiteral("COMMENT IT")});
        EXPECT_EQ(Current(d.lstCommand()), QStringLiteral("COMMENT IT"));
        EXPECT_FALSE(d.Modified());
        EXPECT_EQ(Enabled(d), QStringLiteral("DX"));
        Click(d.btnExit());
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const TqzUserCommandData saved = Read(QStringLiteral("COMMENT IT"));
    EXPECT_EQ(saved.Seq, 3);
    EXPECT_EQ(saved.Name, QStringLiteral("COMMENT IT"));
    EXPECT_EQ(saved.ShortCut, 0x4000 | 'K');
    EXPECT_TRUE(saved.Error);
    EXPECT_FALSE(saved.Dialog);
    EXPECT_FALSE(saved.SQLWindow);
    EXPECT_EQ(saved.SQL, QStringLiteral("COMMENT ON TABLE &OWNER.&NAME\r\nIS 'checked'"));

    // The menus were built again as the editor closed: the entry and its key in both.
    QMenu* commands = main->Menu(QStringLiteral("mnuCommandMenu"));
    ASSERT_EQ(commands->actions().first()->text(), QStringLiteral("COMMENT IT"));
    EXPECT_EQ(commands->actions().first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    ASSERT_FALSE(w->mnuCommand()->actions().isEmpty());
    EXPECT_TRUE(w->mnuCommand()->actions().first()->text().startsWith(QStringLiteral("COMMENT IT")));

    // Its key runs it over the selected tables, hostile names among them.
    Select(w, {"TEASHOP", "TABLE"});
    QStringList tables = HostileNamesOf(HostileName::Table);
    tables << QStringLiteral("TEA_SHOP");
    SelectItems(tables);
    ShowMainWindow();
    list->setFocus();
    {
        ScriptedPrompter prompter([&](QDialog& d) {
            messages << static_cast<TqzMessageDialog&>(d).text();
            return ScriptedPrompter::press(d, IDOK);
        });
        QTest::keyPress(list, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_K, Qt::ControlModifier);
        QTest::keyRelease(list, Qt::Key_Control, Qt::NoModifier);
    }
    EXPECT_EQ(messages, QStringList{QStringLiteral("コマンドを実行しました。")});
    for (const QString& table : tables)
        EXPECT_EQ(TableComment(table), QStringLiteral("checked")) << table.toStdString();
}

TEST_F(UserCommandDialogTest, AFileTheEditorSavesUnchangedIsWrittenIdentically)
{
    Write(QStringLiteral("FULL"), 7, QStringLiteral("SELECT '<&>\"'\r\n  FROM &NAME\r\n\tWHERE 1 = 1"),
          0x8000 | 0x75);
    TqzUserCommandData command = Read(QStringLiteral("FULL"));
    command.Dialog = true;
    command.SQLWindow = true;
    command.Error = true;
    WriteUserCommandFile(UserCommandPath(QStringLiteral("FULL")), command);
    const QByteArray before = Bytes(QStringLiteral("FULL"));
    EXPECT_TRUE(OpenFromMenu([&](TfrmUserCommand& d) {
        EXPECT_EQ(d.txtName()->text(), QStringLiteral("FULL"));
        EXPECT_EQ(d.txtSeq()->text(), QStringLiteral("7"));
        EXPECT_EQ(d.hkShortCut()->text(),
                  QKeySequence(QStringLiteral("Alt+F6")).toString(QKeySequence::NativeText));
        EXPECT_TRUE(d.chkDialog()->isChecked());
        EXPECT_TRUE(d.chkSQLWindow()->isChecked());
        EXPECT_TRUE(d.chkError()->isChecked());
        EXPECT_EQ(d.txtSQL()->Lines()->Text(), command.SQL);
        EXPECT_FALSE(d.txtSQL()->EditCanUndo());
        EXPECT_EQ(Enabled(d), QStringLiteral("DX"));
        // A box ticked and cleared again: changed, yet the same values.
        Click(d.chkDialog());
        Click(d.chkDialog());
        EXPECT_EQ(Enabled(d), QStringLiteral("SADRX"));
        Click(d.btnSave());
        EXPECT_EQ(Enabled(d), QStringLiteral("DX"));
        Click(d.btnExit());
    }));
    EXPECT_EQ(Bytes(QStringLiteral("FULL")), before);
}

TEST_F(UserCommandDialogTest, EmptyInputAndTakenNamesAreRefusedWithTheFocusOnTheField)
{
    Write(QStringLiteral("A"), 1, QStringLiteral("SELECT 1 FROM DUAL"));
    Write(QStringLiteral("B"), 2, QStringLiteral("SELECT 2 FROM DUAL"));
    answers = {IDOK, IDOK, IDOK};
    EXPECT_TRUE(OpenFromMenu([&](TfrmUserCommand& d) {
        EXPECT_EQ(Rows(d.lstCommand()), (QStringList{"A", "B"}));
        Type(d.txtName(), QStringLiteral("  "));
        Click(d.btnAdd());
        EXPECT_TRUE(d.txtName()->hasFocus());
        Type(d.txtName(), QStringLiteral("c"));
        TypeSql(d.txtSQL(), {QStringLiteral("   ")});
        Click(d.btnAdd());
        EXPECT_TRUE(d.txtSQL()->hasFocus());
        TypeSql(d.txtSQL(), {QStringLiteral("SELECT 3 FROM DUAL")});
        // Another command's name, in other letter case: refused.
        Type(d.txtName(), QStringLiteral("b"));
        Click(d.btnAdd());
        EXPECT_TRUE(d.txtName()->hasFocus());
        EXPECT_EQ(Read(QStringLiteral("B")).SQL, QStringLiteral("SELECT 2 FROM DUAL"));
        // A renamed command cannot be saved over the one shown; added, it is a second file.
        Type(d.txtName(), QStringLiteral("c"));
        EXPECT_FALSE(d.btnSave()->isEnabled());
        Click(d.btnAdd());
        EXPECT_EQ(Rows(d.lstCommand()), (QStringList{"A", "C", "B"}));
        EXPECT_EQ(Current(d.lstCommand()), QStringLiteral("C"));
        Click(d.btnExit());
    }));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("名前を入力して下さい。"),
                                     QStringLiteral("ＳＱＬ文を入力して下さい。"),
                                     QStringLiteral("同名のコマンドが既に存在しています。")}));
    EXPECT_EQ(Read(QStringLiteral("A")).SQL, QStringLiteral("SELECT 1 FROM DUAL"));
    EXPECT_EQ(Read(QStringLiteral("C")).SQL, QStringLiteral("SELECT 3 FROM DUAL"));
    EXPECT_EQ(Read(QStringLiteral("C")).Seq, 1);
}

// A key the main window or another user command holds is refused, naming the holder, and
// nothing is written: two commands on one key would leave both dead.
TEST_F(UserCommandDialogTest, AKeyAnotherCommandHoldsIsRefused)
{
    Write(QStringLiteral("OTHER"), 1, QStringLiteral("SELECT 1 FROM DUAL"), 0x4000 | 'K');
    ASSERT_EQ(main->Action(QStringLiteral("actViewField"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+T")));
    answers = {IDOK, IDOK};
    const auto press = [](TqzHotKeyEdit* hk, Qt::Key key) {
        hk->setFocus();
        QTest::keyPress(hk, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyPress(hk, key, Qt::ControlModifier);
        QTest::keyRelease(hk, key, Qt::ControlModifier);
        QTest::keyRelease(hk, Qt::Key_Control, Qt::NoModifier);
    };
    EXPECT_TRUE(OpenFromMenu([&](TfrmUserCommand& d) {
        // OTHER is shown; another name makes a second command.
        Type(d.txtName(), QStringLiteral("mine"));
        TypeSql(d.txtSQL(), {QStringLiteral("SELECT 2 FROM DUAL")});
        for (Qt::Key taken : {Qt::Key_T, Qt::Key_K}) {
            press(d.hkShortCut(), taken);
            Click(d.btnAdd());
            EXPECT_TRUE(d.hkShortCut()->hasFocus());
            EXPECT_FALSE(QFileInfo::exists(UserCommandPath(QStringLiteral("MINE"))));
        }
        press(d.hkShortCut(), Qt::Key_L);
        Click(d.btnAdd());
        Click(d.btnExit());
    }));
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("同じショートカットが既に存在しています。\r\n（表・列）"),
                           QStringLiteral("同じショートカットが既に存在しています。\r\n（OTHER）")}));
    EXPECT_EQ(Read(QStringLiteral("MINE")).ShortCut, 0x4000 | 'L');
    EXPECT_EQ(Read(QStringLiteral("OTHER")).ShortCut, 0x4000 | 'K');
}

TEST_F(UserCommandDialogTest, ChangedInputIsAskedAboutBeforeAnotherCommandOrClosing)
{
    Write(QStringLiteral("A"), 1, QStringLiteral("SELECT 1 FROM DUAL"));
    Write(QStringLiteral("B"), 2, QStringLiteral("SELECT 2 FROM DUAL"));
    answers = {IDCANCEL, IDNO, IDYES, IDCANCEL, IDYES, IDOK, IDNO};
    EXPECT_TRUE(OpenFromMenu([&](TfrmUserCommand& d) {
        TypeSql(d.txtSQL(), {QStringLiteral("SELECT 10 FROM DUAL")});
        // Cancel: A stays shown with what was typed.
        ClickRow(d.lstCommand(), QStringLiteral("B"));
        EXPECT_EQ(Current(d.lstCommand()), QStringLiteral("A"));
        EXPECT_EQ(d.txtSQL()->Lines()->Text(), QStringLiteral("SELECT 10 FROM DUAL"));
        // No: B is shown, A's file unchanged.
        ClickRow(d.lstCommand(), QStringLiteral("B"));
        EXPECT_EQ(d.txtName()->text(), QStringLiteral("B"));
        EXPECT_EQ(Read(QStringLiteral("A")).SQL, QStringLiteral("SELECT 1 FROM DUAL"));
        // Yes: B is saved, then A shown.
        TypeSql(d.txtSQL(), {QStringLiteral("SELECT 20 FROM DUAL")});
        ClickRow(d.lstCommand(), QStringLiteral("A"));
        EXPECT_EQ(Read(QStringLiteral("B")).SQL, QStringLiteral("SELECT 20 FROM DUAL"));
        EXPECT_EQ(d.txtName()->text(), QStringLiteral("A"));
        EXPECT_FALSE(d.Modified());
        // Closing: Cancel keeps it open; Yes with an empty statement is a warning and keeps
        // it open; No closes without saving.
        TypeSql(d.txtSQL(), {QString()});
        Click(d.btnExit());
        EXPECT_TRUE(d.isVisible());
        Click(d.btnExit());
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(messages.size(), 7);
    EXPECT_EQ(messages.at(0), QStringLiteral("情報が変更されています。登録しますか？"));
    EXPECT_EQ(messages.at(5), QStringLiteral("ＳＱＬ文を入力して下さい。"));
    EXPECT_EQ(Read(QStringLiteral("A")).SQL, QStringLiteral("SELECT 1 FROM DUAL"));
}

TEST_F(UserCommandDialogTest, DeleteAndUndoAskFirst)
{
    Write(QStringLiteral("A"), 1, QStringLiteral("SELECT 1 FROM DUAL"));
    Write(QStringLiteral("B"), 2, QStringLiteral("SELECT 2 FROM DUAL"));
    answers = {IDNO, IDYES, IDNO, IDYES};
    EXPECT_TRUE(OpenFromMenu([&](TfrmUserCommand& d) {
        TypeSql(d.txtSQL(), {QStringLiteral("SELECT 9 FROM DUAL")});
        Click(d.btnUndo());
        EXPECT_EQ(d.txtSQL()->Lines()->Text(), QStringLiteral("SELECT 9 FROM DUAL"));
        Click(d.btnUndo());
        EXPECT_EQ(d.txtSQL()->Lines()->Text(), QStringLiteral("SELECT 1 FROM DUAL"));
        EXPECT_FALSE(d.Modified());
        Click(d.btnDelete());
        EXPECT_EQ(Rows(d.lstCommand()), (QStringList{"A", "B"}));
        Click(d.btnDelete());
        EXPECT_EQ(Rows(d.lstCommand()), QStringList{"B"});
        EXPECT_EQ(d.txtName()->text(), QStringLiteral("B"));
        Click(d.btnExit());
    }));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("全ての変更を取り消しますか？"),
                                     QStringLiteral("全ての変更を取り消しますか？"),
                                     QStringLiteral("選択中のコマンドを削除しますか？"),
                                     QStringLiteral("選択中のコマンドを削除しますか？")}));
    EXPECT_FALSE(QFileInfo::exists(UserCommandPath(QStringLiteral("A"))));
    EXPECT_EQ(main->Menu(QStringLiteral("mnuCommandMenu"))->actions().first()->text(), QStringLiteral("B"));
}

TEST_F(UserCommandDialogTest, RefusedFilesAreListedFirstAndOnlyTheirErrorIsShown)
{
    Write(QStringLiteral("GOOD"), -1, QStringLiteral("SELECT 1 FROM DUAL"));
    QDir().mkpath(UserCommandFolder());
    TestEnv::writeFile(
        UserCommandPath(QStringLiteral("NEWER")),
        "<QZDOC QZDOC-VERSION=\"3\"><USERCMD SEQ=\"5\" DIALOG=\"0\" SQLWINDOW=\"0\" ERROR=\"0\" "
        "SQL=\"X\"/></QZDOC>");
    answers = {IDOK, IDYES};
    EXPECT_TRUE(OpenFromMenu([&](TfrmUserCommand& d) {
        // The refused file comes with order 0, after GOOD's -1.
        EXPECT_EQ(Rows(d.lstCommand()), (QStringList{"GOOD", "NEWER"}));
        ClickRow(d.lstCommand(), QStringLiteral("NEWER"));
        EXPECT_TRUE(d.txtName()->text().isEmpty());
        EXPECT_TRUE(d.txtSQL()->Lines()->Text().isEmpty());
        EXPECT_EQ(Enabled(d), QStringLiteral("DX"));
        Click(d.btnDelete());
        EXPECT_EQ(Rows(d.lstCommand()), QStringList{"GOOD"});
        Click(d.btnExit());
    }));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("このバージョンのファイルには対応していません。")));

    // A broken file that comes first keeps the editor shut; the menus are built all the same.
    Write(QStringLiteral("GOOD"), 1, QStringLiteral("SELECT 1 FROM DUAL"));
    Write(QStringLiteral("LATE"), 2, QStringLiteral("SELECT 2 FROM DUAL"));
    TestEnv::writeFile(UserCommandPath(QStringLiteral("BROKEN")), "<QZDOC");
    messages.clear();
    answers = {IDOK};
    EXPECT_FALSE(OpenFromMenu([](TfrmUserCommand&) {}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("指定されたファイルの形式を認識できません。")));
    QStringList entries;
    for (const QAction* a : main->Menu(QStringLiteral("mnuCommandMenu"))->actions())
        entries << a->text();
    EXPECT_EQ(entries.mid(0, 2), (QStringList{"GOOD", "LATE"}));
}

TEST_F(UserCommandDialogTest, ASaveThatFailsIsReportedAndChangesNothing)
{
    ConstrainedFolder folder;
    ASSERT_TRUE(folder.isValid());
    const QString dataDir = DataDir;
    const auto restore = qScopeGuard([&dataDir] { DataDir = dataDir; });
    DataDir = folder.path() + QLatin1Char('/');
    Write(QStringLiteral("KEEP"), 1, QStringLiteral("SELECT 1 FROM DUAL"));
    const QByteArray before = Bytes(QStringLiteral("KEEP"));
    answers = {IDOK, IDNO};
    EXPECT_TRUE(OpenFromMenu([&](TfrmUserCommand& d) {
        TypeSql(d.txtSQL(), {QString(200, QLatin1Char('x'))});
        folder.leaveFree(16);
        Click(d.btnSave());
        folder.release();
        EXPECT_TRUE(d.Modified());
        EXPECT_TRUE(d.btnSave()->isEnabled());
        EXPECT_EQ(Rows(d.lstCommand()), QStringList{"KEEP"});
        Click(d.btnExit());
    }));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.at(0).startsWith(QStringLiteral("ファイル ") +
                                          QDir::toNativeSeparators(UserCommandPath("KEEP"))))
        << messages.at(0).toStdString();
    EXPECT_EQ(Bytes(QStringLiteral("KEEP")), before);
}

TEST_F(UserCommandDialogTest, TheHotKeyControlTakesOnlyKeysAMenuCanShow)
{
    answers = {IDNO};
    EXPECT_TRUE(OpenFromMenu([&](TfrmUserCommand& d) {
        TqzHotKeyEdit* hk = d.hkShortCut();
        hk->setFocus();
        EXPECT_EQ(hk->text(), QStringLiteral("なし"));
        // A bare letter gets Alt, as does Shift with one.
        QTest::keyClick(hk, Qt::Key_B);
        EXPECT_EQ(hk->HotKey(), 0x8000 | 'B');
        QTest::keyPress(hk, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(hk, Qt::Key_F5, Qt::ShiftModifier);
        QTest::keyRelease(hk, Qt::Key_Shift, Qt::NoModifier);
        EXPECT_EQ(hk->HotKey(), 0x8000 | 0x2000 | 0x74);
        EXPECT_EQ(hk->text(),
                  QKeySequence(QStringLiteral("Shift+Alt+F5")).toString(QKeySequence::NativeText));
        // A key no menu shows is not taken; Backspace clears.
        QTest::keyPress(hk, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(hk, Qt::Key_Insert, Qt::ControlModifier);
        QTest::keyRelease(hk, Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(hk->HotKey(), 0x8000 | 0x2000 | 0x74);
        QTest::keyClick(hk, Qt::Key_Backspace);
        EXPECT_EQ(hk->HotKey(), 0);
        EXPECT_EQ(hk->text(), QStringLiteral("なし"));
        EXPECT_TRUE(d.Modified());
        Click(d.btnExit());
    }));
    EXPECT_EQ(messages, QStringList{QStringLiteral("情報が変更されています。登録しますか？")});
}
