// The SQL*Loader window on the sample database, opened through the main window's 管理 menu and
// the object list's load command: tables unloaded into files, and loads run through a stand-in
// of sqlldr that records its arguments, its standard input and the parameter file it was given.

#include "browser/objectwindowfixture.h"

#include "common/qzoption.h"
#include "common/testprompter.h"
#include "platform/db/qzconnection.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzmemo.h"
#include "transfer/floader.h"
#include "transfer/qzduallist.h"
#include "transfer/transferwindows.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>

#include <unistd.h>

namespace {

class LoaderWindowTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        // Both options are saved before the first ASSERT below. A fatal failure in SetUp skips the
        // test body but still runs TearDown, which would otherwise write blank options back.
        savedOption = AppOption;
        savedLoad = LoadOption;
        RegisterTransferWindows();
        // The blank in this folder name is part of the test: an argument split at blanks would
        // show as two lines in the recorded argv. This path ends in a separator while `files` and
        // `record` do not, so the tests add one to those two.
        work = folders.root() + QStringLiteral("/work dir/");
        files = folders.root() + QStringLiteral("/my files");
        record = folders.root() + QStringLiteral("/record");
        for (const QString& dir : {files, record})
            ASSERT_TRUE(QDir().mkpath(dir));
        AppOption.TempDir = work;
        // With 2 the unloaded data starts with the UTF-8 byte order mark; 1 is the value that the
        // unload refuses as UTF-7.
        AppOption.Encoding = 2;
        LoadOption = TLoadOption();
        LoadOption.SaveDir = files;
        LoadOption.WriteCtlFile = LoadOption.WriteDataFile = true;
        // These three numbers come back as ERRORS=50, ROWS=64 and BINDSIZE=65536 in the parameter
        // file that the load test expects, so a change here needs the same change there.
        LoadOption.Errors = 50;
        LoadOption.Rows = 64;
        LoadOption.BindSize = 65536;
        // MakeTool writes the path in `record` into its script, so it must run after that member
        // is set.
        LoadOption.Loader = MakeTool();
        ShowMainWindow();
    }
    void TearDown() override
    {
        UnregisterTransferWindows();
        AppOption = savedOption;
        LoadOption = savedLoad;
        ObjectWindowFixture::TearDown();
    }

    // Records what it is given; prints a line; exits with the code in "exitcode" (0 without).
    QString MakeTool()
    {
        // Blanks in both the folder and the file name mean the window has to start the tool by its
        // whole path, not by the words of a command line.
        const QString path = folders.root() + QStringLiteral("/oracle bin/sqlldr tool");
        QDir().mkpath(QFileInfo(path).path());
        // The script reads standard input to its end first, so it waits until the window closes
        // that channel. It copies the parameter file while it runs, so the tests need not rely on
        // the original being there afterwards. Arguments are written one to a line, and the
        // presence of `argv` is how the tests tell that the tool was started at all.
        TestEnv::writeFile(path, "#!/bin/sh\n"
                                 "rec='" +
                                     record.toLocal8Bit() +
                                     "'\n"
                                     "cat > \"$rec/stdin\"\n"
                                     "for a in \"$@\"; do case \"$a\" in PARFILE=*)\n"
                                     "  cp \"${a#PARFILE=}\" \"$rec/parfile\";; esac; done\n"
                                     "echo 'SQL*Loader: Release 19.0.0.0.0'\n"
                                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$rec/argv\"\n"
                                     "exit $(cat \"$rec/exitcode\" 2>/dev/null || echo 0)\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QByteArray Recorded(const char* name) const
    {
        return TestEnv::readFile(record + QLatin1Char('/') + QString::fromLatin1(name));
    }
    // Reaches the window by real clicks on the menu bar and the menu entry, so a disabled or
    // missing entry is noticed. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value; callers must check the result for null.
    TfrmLoader* OpenFromAdminMenu()
    {
        QMenuBar* bar = main->menuBar();
        QMenu* menu = main->Menu(QStringLiteral("mnuAdmin"));
        EXPECT_NE(menu, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        // The popup has to be on screen before the entry is clicked, as the click position is
        // taken from the entry's place in the shown menu.
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* entry = main->Action(QStringLiteral("actAdminLoad"));
        EXPECT_TRUE(entry && entry->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QApplication::processEvents();
        const QList<TfrmLoader*> found = Windows();
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Collects the loader windows among all sub windows of the main window; the cast gives null
    // for other kinds, such as the object windows the tests open first.
    QList<TfrmLoader*> Windows() const
    {
        QList<TfrmLoader*> found;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<TfrmLoader*>(sub->widget()))
                found << w;
        return found;
    }
    // Clicks the tool bar button that belongs to the execute action. A ScriptedPrompter must
    // already exist, since the click brings up message boxes and the tests read the answers
    // straight after it returns. The ASSERT leaves only this function, not the calling test.
    static void ClickExec(TqzToolForm* w)
    {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
        QWidget* button = bar->widgetForAction(w->Action(QStringLiteral("actExec")));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Answers a whole run with one function: a box with several buttons is a question and gets
    // Yes, a box with one button is a notice and gets OK. The cast is unchecked, so it may only be
    // used where message boxes are the dialogs that appear.
    static int Agree(QDialog& d)
    {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    }
    // Builds the expected bytes of a text file whose last line is ended too: A and B give A, CR
    // LF, B, CR LF.
    static QByteArray CrLf(const QStringList& lines)
    {
        return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    }
    // T must be the child's class or a base of it and `name` its object name; findChild gives null
    // for any mismatch.
    template <class T> T* Child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }

    TqzOption savedOption;
    TLoadOption savedLoad;
    QString work;
    QString files;
    QString record;
};

TEST_F(LoaderWindowTest, TheObjectListUnloadsItsSelectedTablesIntoTheChosenFolder)
{
    {
        // The tables are made on a separate session, and the commit is what lets the window's own
        // session see the new row.
        auto session = Open(QStringLiteral("TEASHOP"));
        for (const HostileName& h : kHostileNames)
            if (h.ObjectKind == HostileName::Table)
                session->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
        // The \n becomes a real line break inside the SQL literal. This one value is behind both
        // the count of 1 in the completion message and the broken line in the data file checked at
        // the end.
        session->ExecuteSQL(QStringLiteral("INSERT INTO TEASHOP.\"a b\" VALUES (1, 'x\ny')"));
        session->dbsMain->commit();
    }
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    Select(w, {"TEASHOP", "TABLE"});
    const QStringList names = HostileNamesOf(HostileName::Table);
    SelectItems(w, names);
    w->mnuObjectClick();
    QAction* actLoad = w->Action(QStringLiteral("actLoad"));
    ASSERT_TRUE(actLoad->isEnabled());
    actLoad->trigger();
    ASSERT_EQ(Windows().size(), 1);
    TfrmLoader* loader = Windows().first();
    EXPECT_EQ(loader->windowTitle(), QStringLiteral("ロード - TEASHOP @ ") + identifier);
    EXPECT_EQ(loader->pagLoader()->currentWidget(), loader->tabUnload());
    EXPECT_EQ(loader->picker()->Selected().size(), names.size());
    // A table on the chosen side must be gone from the available side, so an attempt to remove it
    // there has to find nothing.
    for (const auto& [owner, table] : loader->picker()->Selected())
        EXPECT_FALSE(loader->picker()->RemoveAvailable(owner, table)) << table.toStdString();

    // A folder typed without its final separator gets one.
    Child<QLineEdit>(loader, "txtSaveDir")->setText(files);
    ScriptedPrompter prompter(Agree);
    ClickExec(loader);
    // Fatal because the lines below index the list: the question is at 0 and the completion notice
    // at 1.
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_EQ(prompter.texts().at(0),
              QStringLiteral("データベースの内容をファイルに書き込みます。よろしいですか？"));
    // The line break inside a value is reported with the completion.
    EXPECT_TRUE(
        prompter.texts().at(1).startsWith(QStringLiteral("処理を完了しました。\r\n改行を含む値が 1 個")))
        << prompter.texts().at(1).toStdString();
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(Child<QLineEdit>(loader, "txtSaveDir")->text(), files + QLatin1Char('/'));
    EXPECT_EQ(LoadOption.SaveDir, files + QLatin1Char('/'));
    // Each table gives two files, one control and one data file, because SetUp switched both kinds
    // on; three tables would give six.
    EXPECT_EQ(QDir(files).entryList(QDir::Files).size(), names.size() * 2);
    // The literal is cut after the mark because a hex escape takes in every hex digit that
    // follows, so the 1 would otherwise be read as part of \xBF. The expected content has a comma
    // after the last value as well and no line end behind it.
    EXPECT_EQ(TestEnv::readFile(files + QStringLiteral("/TEASHOP.a b.DAT")), QByteArray("\xEF\xBB\xBF"
                                                                                        "1,\"x\ny\","));
    EXPECT_TRUE(QFile::exists(files + QStringLiteral("/TEASHOP.XY.CTL")));
}

TEST_F(LoaderWindowTest, TheUnloadRefusesABlankFolderAndTheUtf7Option)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmLoader* w = OpenFromAdminMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->picker()->Selected().size(), 0);
    auto* folder = Child<QLineEdit>(w, "txtSaveDir");
    // A folder name of blanks must be refused just like an empty one. The refusal is the only text
    // expected, so it has to come before the question whether to write.
    folder->setText(QStringLiteral("  "));
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickExec(w);
        EXPECT_EQ(prompter.texts(), QStringList{"保存先ディレクトリ名を入力して下さい。"});
    }
    folder->setText(files);
    // Changed while the window is open, so the refusal below also shows that the option is read at
    // the click and not when the window was made.
    AppOption.Encoding = 1;
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickExec(w);
        EXPECT_EQ(prompter.texts(), QStringList{"オプション設定がUTF-7に設定されている為、出力できません。"});
    }
    // An empty chosen list writes nothing and completes.
    AppOption.Encoding = 2;
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    // Only the last text is compared, because the question whether to write comes before it.
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("処理を完了しました。"));
    EXPECT_EQ(QDir(files).entryList(QDir::Files), QStringList());
}

TEST_F(LoaderWindowTest, ALoadWritesTheParameterFileAndGivesTheLogonOnStandardInput)
{
    const QString control = files + QStringLiteral("/TEASHOP.ENC.CTL");
    TestEnv::writeFile(control, "LOAD DATA\r\n");
    // This file must exist with the same base name as the control file, ready for the data file
    // box to be filled from it.
    TestEnv::writeFile(files + QStringLiteral("/TEASHOP.ENC.DAT"), "1,\r\n");
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmLoader* w = OpenFromAdminMenu();
    ASSERT_NE(w, nullptr);
    // The execute button acts on the page in front: the window opens on the unload page, index 1
    // loads, and index 2 shows the log.
    w->pagLoader()->setCurrentIndex(1);
    auto* controlBox = Child<QLineEdit>(w, "txtControlFile");
    QTest::keyClicks(controlBox, control);
    // The event is sent directly to the box, so the test does not depend on the window system
    // really moving the focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(controlBox, &leave);
    // Leaving the box names the data file beside it and the log in the work folder.
    EXPECT_EQ(Child<QLineEdit>(w, "txtDataFile")->text(), files + QStringLiteral("/TEASHOP.ENC.DAT"));
    EXPECT_EQ(Child<QLineEdit>(w, "txtLogFile")->text(), work + QStringLiteral("TEASHOP.ENC.LOG"));
    // Clearing the two names just filled in checks the other side: a blank box gives no DATA or
    // LOG line in the parameter file below.
    Child<QLineEdit>(w, "txtDataFile")->clear();
    Child<QLineEdit>(w, "txtLogFile")->clear();
    // A bad file in a folder that does not exist goes in as its bare name.
    Child<QLineEdit>(w, "txtBadFile")->setText(folders.root() + QStringLiteral("/gone/x.BAD"));
    Child<QLineEdit>(w, "txtDiscard")->setText(QStringLiteral("7"));
    Child<QCheckBox>(w, "chkDirect")->setChecked(true);

    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    ASSERT_EQ(prompter.texts(), QStringList({"ファイルの内容をデータベースに読み込みます。よろしいですか？",
                                             "ロードを完了しました。"}));
    // The whole file is compared, so lines for boxes left blank, SKIP among them, would fail the
    // test just as a missing line would. Names stand in quotes and numbers do not.
    EXPECT_EQ(Recorded("parfile"),
              CrLf({QStringLiteral("CONTROL=\"") + control + QLatin1Char('"'), "BAD=\"x.BAD\"",
                    "DISCARDMAX=7", "ERRORS=50", "ROWS=64", "BINDSIZE=65536", "DIRECT=TRUE"}));
    // The parameter file must be the one and only argument. The logon is expected on standard
    // input instead, where it does not show in a process list.
    EXPECT_EQ(QString::fromUtf8(Recorded("argv")),
              QStringLiteral("PARFILE=") + work + QStringLiteral("LOAD.PRM\n"));
    EXPECT_EQ(QString::fromUtf8(Recorded("stdin")),
              QStringLiteral("TEASHOP/teashop@") + identifier + QLatin1Char('\n'));
    EXPECT_TRUE(w->txtLog()->Text().contains(QStringLiteral("SQL*Loader: Release 19.0.0.0.0")));
    EXPECT_EQ(w->pagLoader()->currentIndex(), 2);
    // The confirmed run keeps the boxes; a blank number box is kept as 0.
    EXPECT_EQ(LoadOption.Discard, 7);
    EXPECT_EQ(LoadOption.Skip, 0);
    EXPECT_TRUE(LoadOption.Direct);
}

TEST_F(LoaderWindowTest, AFailingLoadIsAWarningAndInputProblemsStopIt)
{
    const QString control = files + QStringLiteral("/T.CTL");
    TestEnv::writeFile(control, "LOAD DATA\r\n");
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmLoader* w = OpenFromAdminMenu();
    ASSERT_NE(w, nullptr);
    w->pagLoader()->setCurrentIndex(1);
    auto* controlBox = Child<QLineEdit>(w, "txtControlFile");
    auto* dataBox = Child<QLineEdit>(w, "txtDataFile");
    struct Case
    {
        QString Control;
        QString Data;
        QString Message;
    };
    // Each case gets past the checks before it: a blank control name, then a name without a file,
    // then a real control file with a missing data file. Empty data raises no complaint, as the
    // second case shows by reporting the control file.
    const std::vector<Case> cases = {
        {QStringLiteral(" "), {}, QStringLiteral("制御ファイル名を入力して下さい。")},
        {files + QStringLiteral("/none.CTL"), {}, QStringLiteral("制御ファイルが見つかりません。")},
        {control, files + QStringLiteral("/none.DAT"), QStringLiteral("データファイルが見つかりません。")},
    };
    for (const Case& c : cases) {
        controlBox->setText(c.Control);
        dataBox->setText(c.Data);
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickExec(w);
        EXPECT_EQ(prompter.texts(), QStringList{c.Message});
        // No recorded arguments means the tool was not started.
        EXPECT_FALSE(QFile::exists(record + QStringLiteral("/argv")));
    }
    // The missing data file of the last case would otherwise stop the runs below before the tool
    // starts.
    dataBox->clear();
    // sqlldr's failure and its fatal error (2, rows rejected, is a load done in part).
    for (const char* code : {"1", "3"}) {
        TestEnv::writeFile(record + QStringLiteral("/exitcode"), QByteArray(code) + '\n');
        w->pagLoader()->setCurrentIndex(1); // a run ends on the log page
        ScriptedPrompter prompter(Agree);
        ClickExec(w);
        ASSERT_EQ(prompter.texts().size(), 2);
        EXPECT_EQ(prompter.texts().at(1), LoadOption.Loader +
                                              QStringLiteral(" の実行に失敗しました。\r\n(終了コード: ") +
                                              QLatin1String(code) + QLatin1Char(')'));
        EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    }
}

TEST_F(LoaderWindowTest, ATableThatCannotBeUnloadedStopsTheRunWithTheCounts)
{
    TfrmObject* objects = OpenWindow(QStringLiteral("TEASHOP"));
    // The list is text with one owner and table to a line. Order matters: GONE comes first and
    // fails, so TEA_SHOP stays untouched, which gives the counts 0 done, 1 failed, 1 not
    // processed.
    TfrmLoader* w = TfrmLoader::ShowWindow(objects, QStringLiteral("TEASHOP.GONE\r\nTEASHOP.TEA_SHOP\r\n"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->picker()->Selected().size(), 2);
    ASSERT_EQ(w->picker()->Selected().first().second, QStringLiteral("GONE"));
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    // The question, the counts and at least one error text; further errors are allowed for.
    ASSERT_GE(prompter.texts().size(), 3);
    EXPECT_EQ(prompter.texts().at(1),
              QStringLiteral("処理を完了しました。\r\n（完了 0 件／失敗 1 件／未処理 1 件）"));
    EXPECT_EQ(prompter.icons().at(1), TqzMessageDialog::Icon::Warning);
    // The error follows; nothing of the table after it was written.
    EXPECT_TRUE(prompter.texts().at(2).contains(QStringLiteral("GONE")))
        << prompter.texts().at(2).toStdString();
    EXPECT_EQ(QDir(files).entryList(QDir::Files), QStringList());
}

} // namespace

namespace {

// The window on a sample database file.
class LoaderWindowOnFileTest : public LoaderWindowTest
{
protected:
    // Puts the database in a real file, so that it has a path and companion files for a load to
    // name by mistake. The prefix is seven characters long, and the test below cuts it off with
    // mid(7).
    QString NewIdentifier() override
    {
        return QStringLiteral("sample:") + folders.root() + QStringLiteral("/db.db");
    }
};

} // namespace

// No file of a load names a file of the connected database, whatever the name: the window
// says so, as every reading of one does, before it asks anything or starts sqlldr.
TEST_F(LoaderWindowOnFileTest, ALoadRefusesTheDatabasesOwnFilesBeforeTheToolStarts)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    const QString path = identifier.mid(7);
    // The connection opened above has to be holding these companion files, since the cases below
    // name two of them directly and reach a third through a link.
    for (const char* suffix : {"-wal", "-shm", "-instance"})
        ASSERT_TRUE(QFile::exists(path + QLatin1String(suffix))) << suffix;
    const QString control = files + QStringLiteral("/T.CTL");
    TestEnv::writeFile(control, "LOAD DATA\r\n");
    // A symbolic link, which leads to the database once its target is followed.
    ASSERT_TRUE(QFile::link(path, files + QStringLiteral("/DB.CTL")));
    // A hard link is a second name for the same file, with no target to follow, so comparing paths
    // cannot find it; only the identity of the file can. Both names lie under one root folder, as
    // a hard link needs one file system.
    ASSERT_EQ(::link(QFile::encodeName(path + QStringLiteral("-shm")).constData(),
                     QFile::encodeName(files + QStringLiteral("/SHM.LOG")).constData()),
              0);
    TfrmLoader* w = OpenFromAdminMenu();
    ASSERT_NE(w, nullptr);
    w->pagLoader()->setCurrentIndex(1);
    const QStringList boxes = {"txtControlFile", "txtDataFile", "txtLogFile", "txtBadFile", "txtDiscardFile"};
    // One way of naming a database file for each box: a symbolic link, a detour through a parent
    // folder, a hard link, the plain path, and a path with a blank in front. The detour goes from
    // "my files" up to the root and down again to db.db-wal.
    const struct
    {
        const char* box;
        QString name;
    } cases[] = {
        {"txtControlFile", files + QStringLiteral("/DB.CTL")},
        {"txtDataFile", files + QStringLiteral("/..//db.db-wal")},
        {"txtLogFile", files + QStringLiteral("/SHM.LOG")},
        {"txtBadFile", path + QStringLiteral("-instance")},
        {"txtDiscardFile", QStringLiteral(" ") + path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        for (const QString& box : boxes)
            Child<QLineEdit>(w, box.toLatin1().constData())->clear();
        // A valid control file goes in first, so the box under test is the only reason for a
        // refusal; the first case then overwrites it.
        Child<QLineEdit>(w, "txtControlFile")->setText(control);
        Child<QLineEdit>(w, c.box)->setText(c.name);
        w->pagLoader()->setCurrentIndex(1);
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickExec(w);
        // The message repeats the name as typed apart from outer blanks: the links and the detour
        // are not shown as the files they lead to.
        EXPECT_EQ(
            prompter.texts(),
            QStringList{
                QStringLiteral("ファイル ") + QDir::toNativeSeparators(c.name.trimmed()) +
                QStringLiteral(" は接続中のデータベースが使用しているファイルです。開くことはできません。")});
        // The refusal also puts the focus on the box that holds the name.
        EXPECT_EQ(w->focusWidget(), Child<QLineEdit>(w, c.box));
        EXPECT_FALSE(QFile::exists(record + QStringLiteral("/argv")));
        // The refusal must come before the parameter file is written, not only before the tool
        // starts.
        EXPECT_FALSE(QFile::exists(work + QStringLiteral("LOAD.PRM")));
    }
    // Files beside the database's are loaded as any others.
    Child<QLineEdit>(w, "txtDiscardFile")->setText(files + QStringLiteral("/T.DSC"));
    w->pagLoader()->setCurrentIndex(1);
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    EXPECT_TRUE(QFile::exists(record + QStringLiteral("/argv")));
}
