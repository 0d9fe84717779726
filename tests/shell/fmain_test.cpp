#include "common/qzcommondata.h"
#include "fakeobjectwindow.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzforms.h"
#include "shell/qzhhelp.h"
#include "shell/qzwinreg.h"
#include "shell/windowplacement.h"
#include "shellfixture.h"
#include "support/testenv.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzlogonahead.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/settings/settingsstore.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Records what the start-up and shutdown reach, in order.
class RecordingMain : public TfrmMain
{
public:
    using TfrmMain::TfrmMain;
    QStringList* log = nullptr;
    bool failSave = false;

protected:
    void LoadOptions() override
    {
        if (log)
            *log << QStringLiteral("LoadOptions");
    }
    void SaveOptions() override
    {
        if (log) {
            const bool layoutSaved = SettingsStore::currentUser().valueExists(GuiSettings::KeyPath("MAIN"),
                                                                              QStringLiteral("MonitorCount"));
            *log << (layoutSaved ? QStringLiteral("SaveOptions after layout")
                                 : QStringLiteral("SaveOptions"));
        }
    }
};

class ToolForm : public TqzForm
{
    Q_OBJECT
public:
    using TqzForm::TqzForm;
    int dbChanges = 0;
    int reloads = 0;
    void DBChange(QObject* sender) override
    {
        EXPECT_EQ(sender, this);
        ++dbChanges;
    }
    void Reload(QObject*) override { ++reloads; }
};

class OtherForm : public ToolForm
{
    Q_OBJECT
public:
    using ToolForm::ToolForm;
};

class MainWindowTest : public ShellTest
{
protected:
    // Registers a creator for every window the main window's commands open.
    void RegisterAllWindows(int* calls)
    {
        for (const TqzActionDef& def : MainActionDefs()) {
            if (def.Window)
                TqzWindowRegistry::instance().RegisterCreator(QString::fromLatin1(def.Window),
                                                              [calls](IObjectWindow*) { ++*calls; });
        }
    }

    // Puts a connection window into the main window as its object window would.
    static void Connect(TfrmMain& main, FakeObjectWindow* window)
    {
        main.AddChildWindow(window)->show();
        main.AddConnection(window);
    }
};

TEST_F(MainWindowTest, StartUpLoadsOptionsRestoresLayoutThenLogsOn)
{
    GuiSettings::WriteBool("MAIN", "TaskBar", false);
    QStringList log;
    TqzLogonRequest seen;
    {
        RecordingMain main(
            {QStringLiteral("/U=scott/p@ss@orcl"), QStringLiteral("/SYSDBA"), QStringLiteral("/V=112040")});
        main.log = &log;
        TqzWindowRegistry::instance().SetLogonLauncher([&](const TqzLogonRequest& r) {
            seen = r;
            log << (main.findChild<QWidget*>("scrTask")->isHidden() ? QStringLiteral("Logon after layout")
                                                                    : QStringLiteral("Logon"));
            return true;
        });
        main.FormCreate();
        main.show();
        QTRY_VERIFY(log.size() >= 2);
        EXPECT_EQ(ForcedDBVersion, 112040);
        main.close();
    }
    EXPECT_EQ(log, (QStringList{"LoadOptions", "Logon after layout", "SaveOptions after layout"}));
    EXPECT_EQ(seen.UserID, "scott");
    EXPECT_EQ(seen.Password, "p@ss");
    EXPECT_EQ(seen.DBName, "orcl");
    EXPECT_EQ(seen.Mode, 1);
    EXPECT_TRUE(seen.AutoPass);
    ForcedDBVersion = 0;
}

// Before the command line's logon the window handles what is waiting (its first paint), so
// it shows while a logon takes time; a logon made ahead that has already ended takes none,
// and the window is drawn once, after it.
TEST_F(MainWindowTest, PendingWorkIsHandledBeforeTheCommandLineLogonUnlessTheLogonAheadEnded)
{
    qzdb::registerSampleDriver();
    const QStringList args{QStringLiteral("/U=TEASHOP/teashop@sample:memory:fmainahead")};
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "logon made ahead and ended" : "no logon made ahead");
        if (ahead) {
            TqzConnection connection;
            connection.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
            connection.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
            connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory:fmainahead"));
            connection.openAhead();
            ASSERT_TRUE(QTest::qWaitFor([] { return LogonAheadEnded(); }, 30000));
        }
        bool launched = false;
        TqzWindowRegistry::instance().SetLogonLauncher([&](const TqzLogonRequest&) {
            launched = true;
            return true;
        });
        TfrmMain main(args);
        main.FormCreate();
        main.show();
        // Queued after the window's activation, which starts the logon.
        bool handledBeforeLogon = false;
        QTimer::singleShot(0, &main, [&] { handledBeforeLogon = !launched; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return launched; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(handledBeforeLogon, !ahead);
        TqzConnection::dropLogonAhead();
        EXPECT_FALSE(LogonAheadEnded());
    }
}

TEST_F(MainWindowTest, LogonDialogOpensWhenNoCompleteLogonIsGiven)
{
    for (const QStringList& args : {QStringList{}, QStringList{"/U=scott@orcl"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QList<TqzLogonRequest> requests;
        TqzWindowRegistry::instance().SetLogonLauncher([&](const TqzLogonRequest& r) {
            requests << r;
            return false;
        });
        TfrmMain main(args);
        main.FormCreate();
        main.FormActivate();
        main.FormActivate(); // only the first activation counts
        ASSERT_EQ(requests.size(), 1);
        EXPECT_FALSE(requests[0].AutoPass) << "the dialog asks for what is missing";
        EXPECT_EQ(requests[0].UserID, args.isEmpty() ? QString() : QStringLiteral("scott"));
    }
}

TEST_F(MainWindowTest, StartUpReadsTheIndexesAndTheExcelKind)
{
    const QString work = folders.root() + QStringLiteral("/work/");
    QDir().mkpath(work);
    SettingsStore::currentUser().setValue(QStringLiteral("\\Software\\Harrowgate\\DO14V"),
                                          QStringLiteral("TempDir"), SettingsValue::fromString(work));
    SettingsStore::currentUser().setValue(QStringLiteral("\\Software\\Harrowgate\\DO14V"),
                                          QStringLiteral("ExcelExt"),
                                          SettingsValue::fromString(QStringLiteral(".XLS")));
    TestEnv::writeFile(work + "SQLLOG.IDX", "1\r\n2\r\n");
    TfrmMain main(QStringList{});
    main.FormCreate();
    EXPECT_EQ(SQLHistoryIndex, (QStringList{"1", "2"}));
    EXPECT_TRUE(FavoriteSQLIndex.isEmpty()) << "a missing index is an empty list";
    EXPECT_EQ(ExcelFilter, "Excelファイル(*.xls)|*.xls");
    EXPECT_NE(ConectionMgr, nullptr);
}

TEST_F(MainWindowTest, CommandShortcutsAreKeptWithTheOptions)
{
    const QString key = QStringLiteral("\\Software\\Harrowgate\\DO14V\\SHORTCUT");
    SettingsStore& store = SettingsStore::currentUser();
    const auto put = [&](const char* name, const char* text) {
        store.setValue(key, QString::fromLatin1(name), SettingsValue::fromString(QString::fromLatin1(text)));
    };
    put("EditIndentF", "Shift+Ctrl+K");
    put("ViewSQL", ""); // cleared: the default comes back
    put("AdminUser", "Ctrl+Alt+BkSp");
    put("ObjectDelete", "no such key");
    {
        TfrmMain main(QStringList{});
        main.FormCreate();
        EXPECT_EQ(main.Action("actEditIndentF")->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_K));
        EXPECT_EQ(main.Action("actViewSQL")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        EXPECT_EQ(main.Action("actAdminUser")->shortcut(),
                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Backspace));
        EXPECT_TRUE(main.Action("actDelete")->shortcut().isEmpty());
        main.Action("actEditComment")->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_PageDown));
        main.close();
    }
    const auto text = [&](const char* name) { return store.value(key, QString::fromLatin1(name))->string; };
    EXPECT_EQ(text("EditIndentF"), "Shift+Ctrl+K");
    EXPECT_EQ(text("EditComment"), "Shift+Ctrl+PgDn");
    EXPECT_EQ(text("ViewSQL"), "Ctrl+S");
    EXPECT_EQ(text("EditFindPrev"), "Shift+F3");
    EXPECT_EQ(text("ObjectDelete"), "");
    EXPECT_EQ(text("DBLogon"), "");
    EXPECT_EQ(store.valueNames(key).size(), 83);
}

TEST_F(MainWindowTest, LayoutRoundTrip)
{
    QRect bounds;
    {
        TfrmMain main(QStringList{});
        main.show();
        main.FormActivate();
        main.move(40, 30);
        main.resize(900, 600);
        main.ToolBar("pnlAdmin")->hide();
        main.statusBar()->hide();
        bounds = QRect(main.pos(), main.size());
        main.SaveMainLayout();
    }
    TfrmMain main(QStringList{});
    main.show();
    main.FormActivate();
    EXPECT_EQ(QRect(main.pos(), main.size()), bounds);
    EXPECT_TRUE(main.ToolBar("pnlAdmin")->isHidden());
    EXPECT_FALSE(main.ToolBar("pnlDB")->isHidden());
    EXPECT_TRUE(main.statusBar()->isHidden());
    EXPECT_FALSE(main.findChild<QWidget*>("scrTask")->isHidden());

    // The rows of docked bars come back in the order they were saved.
    const auto top = [&](const char* bar) { return main.ToolBar(bar)->geometry().top(); };
    EXPECT_EQ(top("pnlDB"), top("pnlEdit"));
    EXPECT_LT(top("pnlDB"), top("pnlTool"));
    EXPECT_LT(top("pnlTool"), top("pnlNewObj"));
    EXPECT_LT(main.ToolBar("pnlDB")->geometry().left(), main.ToolBar("pnlEdit")->geometry().left());
}

TEST_F(MainWindowTest, FloatingBarIsRestoredAndSavedAgain)
{
    const auto pack = [](int l, int t, int r, int b) {
        QByteArray data;
        for (qint32 v : {l, t, r, b})
            data.append(reinterpret_cast<const char*>(&v), 4);
        return data;
    };
    GuiSettings::WriteBinary("MAIN", "pnlEditRect", pack(300, 200, 420, 230));
    GuiSettings::WriteBool("MAIN", "pnlEditFloat", true);
    {
        TfrmMain main(QStringList{});
        main.show();
        main.FormActivate();
        QToolBar* bar = main.ToolBar("pnlEdit");
        EXPECT_TRUE(bar->isFloating());
        EXPECT_EQ(bar->geometry().topLeft(), QPoint(300, 200));
        main.SaveMainLayout();
    }
    EXPECT_TRUE(GuiSettings::ReadBool("MAIN", "pnlEditFloat", false));
    EXPECT_EQ(GuiSettings::ReadBinary("MAIN", "pnlEditRect").left(8), pack(300, 200, 0, 0).left(8));

    TfrmMain main(QStringList{});
    main.ResetToolBarLayout();
    EXPECT_FALSE(main.ToolBar("pnlEdit")->isFloating()) << "reset docks every bar";
}

TEST_F(MainWindowTest, WindowStateAndMonitorRules)
{
    GuiSettings::WriteInt("MAIN", "WindowState", 2);
    GuiSettings::WriteInt("MAIN", "Left", 77);
    {
        TfrmMain main(QStringList{});
        main.show();
        main.FormActivate();
        EXPECT_TRUE(main.isMaximized());
        main.SaveMainLayout();
    }
    EXPECT_EQ(GuiSettings::ReadInt("MAIN", "Left", 0), 77) << "a maximised window keeps the stored bounds";

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    GuiSettings::WriteInt("MAIN", "WindowState", 1);
    GuiSettings::WriteInt("MAIN", "MonitorCount", 2);
    GuiSettings::WriteInt("MAIN", "Left", screen.width() + 100);
    GuiSettings::WriteInt("MAIN", "Top", 20);
    TfrmMain main(QStringList{});
    main.show();
    main.FormActivate();
    EXPECT_FALSE(main.isMinimized()) << "a minimised state restores as normal";
    EXPECT_EQ(main.pos().x(), 0) << "off the only screen";
    EXPECT_EQ(main.pos().y(), 20);
}

TEST_F(MainWindowTest, FindWindowMatchesClassAndExactCaption)
{
    TfrmMain main(QStringList{});
    auto* tool = new ToolForm(&main);
    tool->setWindowTitle("SESSION - SCOTT @ ORCL");
    tool->ShowChild();
    auto* other = new OtherForm(&main);
    other->setWindowTitle("LOCK - SCOTT @ ORCL");
    other->ShowChild();

    EXPECT_EQ(main.FindWindow<ToolForm>("SESSION - SCOTT @ ORCL", false), tool);
    EXPECT_EQ(main.FindWindow<ToolForm>("LOCK - SCOTT @ ORCL", false), other) << "a descendant class matches";
    EXPECT_EQ(main.FindWindow<OtherForm>("SESSION - SCOTT @ ORCL", false), nullptr);
    EXPECT_EQ(main.FindWindow<ToolForm>("session - scott @ orcl", false), nullptr) << "case-sensitive";
    EXPECT_EQ(main.FindWindow<ToolForm>("SESSION - SCOTT", false), nullptr);

    EXPECT_EQ(main.MdiArea()->activeSubWindow()->widget(), other);
    main.FindWindow<ToolForm>("SESSION - SCOTT @ ORCL", true);
    EXPECT_EQ(main.MdiArea()->activeSubWindow()->widget(), tool) << "shown brings it to the front";
}

TEST_F(MainWindowTest, MessageLine)
{
    TfrmMain main(QStringList{});
    main.SetLoopMessage(0, 0);
    EXPECT_EQ(main.MessageText(), " [ESC]キーを押すと処理を中断");
    main.SetLoopMessage(5, 0);
    EXPECT_EQ(main.MessageText(), "5件処理中... [ESC]キーを押すと処理を中断");
    main.SetLoopMessage(5, 20);
    EXPECT_EQ(main.MessageText(), "5 / 20 [ESC]キーを押すと処理を中断");

    main.SetDefMessage();
    EXPECT_EQ(main.MessageText(), "5 / 20 [ESC]キーを押すと処理を中断") << "no connection: unchanged";

    auto* db = new FakeObjectWindow;
    db->objectCount = 10;
    Connect(main, db);
    main.SetDefMessage();
    EXPECT_EQ(main.MessageText(), "10個のオブジェクトがあります。");
    db->selectedCount = 3;
    main.SetDefMessage();
    EXPECT_EQ(main.MessageText(), "10個中 3個のオブジェクトを選択中。");
}

TEST_F(MainWindowTest, DisabledCommandCannotBeTriggered)
{
    TfrmMain main(QStringList{});
    main.FormCreate();
    QAction* users = main.Action("actAdminUser");
    int opened = 0;
    IObjectWindow* owner = nullptr;
    auto* db = new FakeObjectWindow;
    Connect(main, db);
    EXPECT_FALSE(users->isEnabled()) << "no window registered for the command";
    users->trigger();

    TqzWindowRegistry::instance().RegisterCreator("TfrmUserList", [&](IObjectWindow* o) {
        ++opened;
        owner = o;
    });
    EXPECT_TRUE(users->isEnabled());
    users->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(owner, db);

    main.RemoveConnection(db);
    EXPECT_FALSE(users->isEnabled());
    users->trigger();
    QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
}

TEST_F(MainWindowTest, CommandsFollowTheCurrentConnection)
{
    int opened = 0;
    RegisterAllWindows(&opened);
    TfrmMain main(QStringList{});
    main.FormCreate();
    EXPECT_EQ(main.CurrentForm(), nullptr);
    EXPECT_FALSE(main.Action("actViewSQL")->isEnabled());
    EXPECT_TRUE(main.Action("actToolOption")->isEnabled());
    EXPECT_FALSE(main.Action("actDBLogon")->isEnabled()) << "no logon dialog registered";

    auto* old = new FakeObjectWindow("A", "OLD");
    old->dbVer = 92000;
    auto* modern = new FakeObjectWindow("B", "NEW");
    modern->dbVer = 190000;
    Connect(main, old);
    EXPECT_FALSE(main.Action("actAdminDustBox")->isEnabled());
    Connect(main, modern);
    EXPECT_EQ(main.CurrentForm(), modern);
    EXPECT_TRUE(main.Action("actAdminDustBox")->isEnabled());
    EXPECT_EQ(main.GetDBForm("A @ OLD"), old);
    EXPECT_EQ(main.GetDBForm("A @ old"), nullptr);

    main.cmbDBName()->setCurrentIndex(0);
    EXPECT_EQ(main.CurrentForm(), old);
    EXPECT_FALSE(main.Action("actAdminDustBox")->isEnabled());

    main.RemoveConnection(old);
    EXPECT_EQ(main.CurrentForm(), modern) << "the last remaining item";
    EXPECT_TRUE(main.Action("actAdminDustBox")->isEnabled());

    main.Action("btnNewTable")->trigger();
    EXPECT_EQ(modern->newTypes, QList<int>{45});
}

// Every entry of the 管理 menu has a letter of its own, and pressing it in the open menu opens
// that entry's window.
TEST_F(MainWindowTest, EachAdministrationEntryOpensByItsOwnLetter)
{
    QStringList opened;
    for (const TqzActionDef& def : MainActionDefs()) {
        if (def.Window) {
            const QString name = QString::fromLatin1(def.Window);
            TqzWindowRegistry::instance().RegisterCreator(
                name, [&opened, name](IObjectWindow*) { opened << name; });
        }
    }
    TfrmMain main(QStringList{});
    main.FormCreate();
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    Connect(main, new FakeObjectWindow("A", "DB"));
    QMenu* admin = main.Menu("mnuAdmin");
    ASSERT_NE(admin, nullptr);

    QMap<int, QString> owners;
    for (QAction* entry : admin->actions()) {
        if (entry->isSeparator())
            continue;
        const QKeySequence letter = QKeySequence::mnemonic(entry->text());
        ASSERT_FALSE(letter.isEmpty()) << entry->text().toStdString();
        const int key = letter[0].key();
        EXPECT_FALSE(owners.contains(key))
            << entry->text().toStdString() << " shares its letter with " << owners.value(key).toStdString();
        owners.insert(key, entry->text());
    }

    const struct
    {
        Qt::Key key;
        const char* window;
    } letters[] = {{Qt::Key_J, "TfrmImpdp"},
                   {Qt::Key_B, "TfrmJobList"},
                   {Qt::Key_F, "TfrmExpdp"},
                   {Qt::Key_I, "TfrmImp"},
                   {Qt::Key_U, "TfrmUserList"}};
    for (const auto& letter : letters) {
        opened.clear();
        main.UpdateActions();
        admin->popup(main.mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(admin));
        QTest::keyClick(admin, letter.key);
        QApplication::processEvents();
        EXPECT_EQ(opened, QStringList{letter.window}) << letter.window;
        admin->hide();
    }
}

TEST_F(MainWindowTest, CommitReportsOnTheMessageLine)
{
    TfrmMain main(QStringList{});
    auto* db = new FakeObjectWindow("SCOTT", "ORCL");
    Connect(main, db);
    main.Action("actDBCommit")->trigger();
    EXPECT_EQ(db->executed, QStringList{"COMMIT"});
    EXPECT_EQ(main.MessageText(), "現行データベース [ SCOTT @ ORCL ] のトランザクションを COMMIT しました。");

    db->failSql = "ORA-03113: end-of-file on communication channel";
    AnswerMessageBoxes answer(IDOK);
    main.Action("actDBRollback")->trigger();
    EXPECT_EQ(answer.texts(), QStringList{db->failSql});
    EXPECT_EQ(main.MessageText(), "現行データベース [ SCOTT @ ORCL ] のトランザクションを COMMIT しました。");
}

TEST_F(MainWindowTest, NoticesReachEveryChildWindowSynchronously)
{
    TfrmMain main(QStringList{});
    auto* a = new ToolForm(&main);
    a->ShowChild();
    auto* b = new ToolForm(&main);
    b->ShowChild();
    auto* db = new FakeObjectWindow;
    Connect(main, db);
    EXPECT_EQ(a->dbChanges, 1);
    EXPECT_EQ(b->dbChanges, 1);

    // The refresh command goes to the active window only, and is done when it returns.
    main.MdiArea()->setActiveSubWindow(main.SubWindowOf(a));
    main.Action("mnuReload")->trigger();
    EXPECT_EQ(a->reloads, 1);
    EXPECT_EQ(b->reloads, 0);
}

TEST_F(MainWindowTest, AutoSaveCancelKeepsTheProgramOpen)
{
    QStringList log;
    RecordingMain main(QStringList{});
    main.log = &log;
    main.show();
    auto* db = new FakeObjectWindow;
    Connect(main, db);
    TqzWindowRegistry::instance().RegisterCreator("TfrmPerform.AutoSave", [](IObjectWindow*) { Abort(); });
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_NE(main.SubWindowOf(db), nullptr) << "the connection stays open";
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(MainWindowTest, FailingShutdownStepIsShownAndOptionsAreStillSaved)
{
    QStringList log;
    RecordingMain main(QStringList{});
    main.log = &log;
    main.show();
    auto* db = new FakeObjectWindow;
    QPointer<QWidget> dbGuard(db);
    Connect(main, db);
    TqzWindowRegistry::instance().RegisterCreator("TfrmPerform.AutoSave", [](IObjectWindow*) {
        throw std::runtime_error("snapshot folder is not writable");
    });
    AnswerMessageBoxes answer(IDOK);
    EXPECT_TRUE(main.close());
    EXPECT_EQ(answer.texts(), QStringList{"snapshot folder is not writable"});
    EXPECT_EQ(log, QStringList{"SaveOptions after layout"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dbGuard.isNull()) << "connection windows are closed";
}

TEST_F(MainWindowTest, ModifiedEditorCanStopTheExit)
{
    QStringList log;
    RecordingMain main(QStringList{});
    main.log = &log;
    main.show();
    auto* editor = new ToolForm(&main);
    editor->ShowChild();
    editor->SetModified(true);
    AnswerMessageBoxes answer(IDCANCEL);
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(log.isEmpty()) << "nothing of the shutdown ran";
    EXPECT_NE(main.SubWindowOf(editor), nullptr);
}

namespace {

// A session of a sample database of this test, and what it reads.
struct JobSession
{
    explicit JobSession(const QString& database)
    {
        qzdb::registerSampleDriver();
        connection.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
        connection.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
        connection.setParam(QStringLiteral("Database"), database);
        connection.open();
    }
    void exec(const QString& sql)
    {
        TqzQuery query;
        query.setConnection(&connection);
        query.setSQL(sql);
        query.execSQL();
    }
    QStringList rows(const QString& sql)
    {
        TqzQuery query;
        query.setConnection(&connection);
        query.setSQL(sql);
        query.open();
        QStringList out;
        while (!query.eof()) {
            QStringList cells;
            for (int i = 0; i < query.fieldCount(); ++i)
                cells << query.fields(i).asString();
            out << cells.join(QLatin1Char('|'));
            query.next();
        }
        return out;
    }
    // Starts a job of the action in the background, as RUN_JOB(use_current_session => FALSE).
    void start(const QString& job, const QString& action)
    {
        exec(QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB('%1', 'PLSQL_BLOCK', '%2'); "
                            "DBMS_SCHEDULER.RUN_JOB('%1', use_current_session => FALSE); END;")
                 .arg(job, action));
    }
    QStringList runs(const QString& job)
    {
        return rows(QStringLiteral("SELECT STATUS, ERROR# FROM USER_SCHEDULER_JOB_RUN_DETAILS WHERE "
                                   "JOB_NAME = '%1'")
                        .arg(job));
    }

    TqzConnection connection;
};

} // namespace

// Job runs of the program would be cut by its end: the exit asks whether to wait for them, stop
// them or stay, and the window stays alive, showing what it waits for, until they have ended.
TEST_F(MainWindowTest, RunningJobsAreStoppedOrKeptAtTheExit)
{
    JobSession session(QStringLiteral("sample:memory:fmainjobs"));
    RecordingMain main(QStringList{});
    main.show();
    session.start(QStringLiteral("LONG_JOB"), QStringLiteral("DBMS_SESSION.SLEEP(600);"));
    {
        AnswerMessageBoxes stay(IDCANCEL);
        EXPECT_FALSE(main.close());
        ASSERT_EQ(stay.texts().size(), 1);
        EXPECT_TRUE(stay.texts().front().startsWith(QStringLiteral("実行中のジョブが1件あります。")))
            << stay.texts().front().toStdString();
    }
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(qzdb::JobRunsGoing(), 1);
    EXPECT_EQ(main.findChild<QProgressDialog*>(), nullptr);
    {
        AnswerMessageBoxes stop(IDNO);
        EXPECT_FALSE(main.close());
        EXPECT_EQ(stop.texts().size(), 1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 60000));
    EXPECT_EQ(qzdb::JobRunsGoing(), 0);
    EXPECT_EQ(session.runs(QStringLiteral("LONG_JOB")), QStringList{"STOPPED|1014"});
}

TEST_F(MainWindowTest, TheExitWaitsForRunningJobsToEnd)
{
    JobSession session(QStringLiteral("sample:memory:fmainjobwait"));
    RecordingMain main(QStringList{});
    main.show();
    session.start(QStringLiteral("NAP_JOB"), QStringLiteral("DBMS_SESSION.SLEEP(1);"));
    {
        AnswerMessageBoxes wait(IDYES);
        EXPECT_FALSE(main.close());
        EXPECT_EQ(wait.texts().size(), 1);
    }
    auto* waiting = main.findChild<QProgressDialog*>();
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->labelText(), QStringLiteral("ジョブの終了を待っています。"));
    EXPECT_TRUE(main.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 60000));
    EXPECT_EQ(session.runs(QStringLiteral("NAP_JOB")), QStringList{"SUCCEEDED|0"});
}

TEST_F(MainWindowTest, MenuBarIsPaintedInTheBarColour)
{
    TfrmMain main(QStringList{});
    main.resize(1000, 600);
    main.show();
    QMenuBar* bar = main.menuBar();
    const QColor colour = QColor::fromRgba(kBarColour);
    QImage image = TestEnv::grab(bar);
    const int y = image.height() / 2;
    EXPECT_EQ(image.pixelColor(image.width() - 100, y), colour) << "the bar's right end";
    EXPECT_EQ(image.pixelColor(2, 1), colour) << "behind the first item";

    // A maximised child shows its buttons at the right end on the platform's background.
    auto* child = new ToolForm(&main);
    child->ShowChild()->showMaximized();
    image = TestEnv::grab(bar);
    EXPECT_NE(image.pixelColor(image.width() - 3, 1), colour);
    EXPECT_EQ(image.pixelColor(image.width() - 100, 1), colour);
    EXPECT_NE(main.popEditor()->palette().color(QPalette::Window), colour) << "pop-up menus keep theirs";
}

TEST_F(MainWindowTest, ToolBarsAndTheTaskBarArePaintedInTheBarColour)
{
    TfrmMain main(QStringList{});
    main.resize(1000, 600);
    main.show();
    const QColor colour = QColor::fromRgba(kBarColour);
    for (const char* name : {"pnlDB", "pnlEdit", "pnlNewObj"}) {
        QToolBar* bar = main.ToolBar(name);
        const QImage image = TestEnv::grab(bar);
        // At the bar's right end, up to its edges: no frame.
        for (const int y : {0, image.height() / 2, image.height() - 1})
            EXPECT_EQ(image.pixelColor(image.width() - 2, y), colour) << name << " row " << y;
    }
    const QImage task = TestEnv::grab(main.tolTask());
    EXPECT_EQ(task.pixelColor(task.width() - 2, task.height() / 2), colour);
    // The colour stays with the bars: their buttons and boxes keep the platform's colours.
    EXPECT_NE(main.cmbDBName()->palette().color(QPalette::Window), colour);
}

TEST_F(MainWindowTest, ToolBarMenu)
{
    TfrmMain main(QStringList{});
    main.show();
    QMenu* menu = main.Menu("mnuToolbar");
    QAction* admin = main.Action("mnuTool4");
    admin->trigger();
    EXPECT_TRUE(main.ToolBar("pnlAdmin")->isHidden());
    QAction* tool2 = main.Action("mnuTool7");
    tool2->trigger();
    EXPECT_TRUE(main.ToolBar("pnlTool2")->isHidden());
    tool2->trigger();
    EXPECT_FALSE(main.ToolBar("pnlTool2")->isHidden());

    // Reset asks first; No leaves the bars as they are and the entry unchecked.
    QAction* reset = main.Action("mnuTool6");
    {
        AnswerMessageBoxes answer(IDNO);
        reset->trigger();
        EXPECT_EQ(answer.texts(), QStringList{"ツールバーの位置を初期化します。よろしいですか？"});
    }
    EXPECT_TRUE(main.ToolBar("pnlAdmin")->isHidden());
    EXPECT_FALSE(reset->isChecked());
    AnswerMessageBoxes answer(IDYES);
    reset->trigger();
    EXPECT_FALSE(main.ToolBar("pnlAdmin")->isHidden());
    EXPECT_FALSE(reset->isChecked());

    // Opening the display menu puts the check marks in step with the bars.
    main.ToolBar("pnlDB")->hide();
    emit main.Menu("mnuDisplay")->aboutToShow();
    EXPECT_FALSE(main.Action("mnuTool1")->isChecked());
    EXPECT_TRUE(main.Action("mnuTool4")->isChecked());
    EXPECT_FALSE(main.Action("mnuReload")->isEnabled()) << "no connection listed";
    Q_UNUSED(menu);
}

TEST_F(MainWindowTest, HintsGoToTheFirstPanel)
{
    TfrmMain main(QStringList{});
    main.SetLoopMessage(1, 2);
    QStatusTipEvent tip(main.Action("actDBLogon")->statusTip());
    QCoreApplication::sendEvent(&main, &tip);
    EXPECT_EQ(main.findChild<QLabel*>("stsPanel0")->text(), "データベースに接続します。");
    EXPECT_EQ(main.MessageText(), "1 / 2 [ESC]キーを押すと処理を中断") << "the message line keeps its text";
    EXPECT_EQ(main.Action("actDBLogon")->toolTip(), "データベース接続");
}

TEST_F(MainWindowTest, HelpCommandOpensTheContents)
{
    TfrmMain main(QStringList{});
    const QString folder = folders.root() + QStringLiteral("/help");
    QDir().mkpath(folder);
    TestEnv::writeFile(folder + "/index.html", "<html></html>");
    main.HTMLHelp()->setHelpFile(folder);
    QList<QUrl> opened;
    main.HTMLHelp()->OpenUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    main.Action("actHelp")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("/help/index.html"));
}

TEST_F(MainWindowTest, MenusHoldTheirCommands)
{
    TfrmMain main(QStringList{});
    QStringList tops;
    for (QAction* a : main.menuBar()->actions())
        tops << a->text();
    EXPECT_EQ(tops, (QStringList{"ファイル(&F)", "編集(&E)", "表示(&V)", "管理(&A)", "ツール(&T)",
                                 "ウィンドウ(&W)", "ヘルプ(&H)", "新機能(&N)", "QZ便り(&I)"}));
    QStringList file;
    for (QAction* a : main.Menu("mnuFile")->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(file,
              (QStringList{"actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", "-", "actFileExit"}));
    EXPECT_EQ(main.ToolBar("pnlNewObj")->actions().size(), 22);
    EXPECT_EQ(main.popEditor()->actions().last()->objectName(), "actViewTemplate");
}

} // namespace

#include "fmain_test.moc"

namespace {

// The connection a child window works on: its own for an object window, its owner's for a
// tool window.
IObjectWindow* ConnectionOf(QWidget* w)
{
    if (auto* form = qobject_cast<TqzForm*>(w))
        return form->OwnerForm();
    return dynamic_cast<IObjectWindow*>(w);
}

} // namespace

TEST_F(MainWindowTest, TheWindowInFrontIsTheCurrentConnectionByEveryRoad)
{
    int opened = 0;
    RegisterAllWindows(&opened);
    TfrmMain main(QStringList{});
    main.FormCreate();
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    auto* old = new FakeObjectWindow("A", "OLD");
    old->dbVer = 92000;
    old->objectCount = 3;
    auto* modern = new FakeObjectWindow("B", "NEW");
    modern->objectCount = 7;
    Connect(main, old);
    Connect(main, modern);
    auto* tool = new ToolForm(old); // a tool window of the old connection
    tool->setWindowTitle("TOOL - A @ OLD");
    tool->CreateTaskButton();
    tool->ShowChild();
    QMdiArea* mdi = main.MdiArea();

    // Whatever brought it there, the front window's connection is the one the selector shows,
    // the commands follow and the commit reaches.
    const auto expectFront = [&](const char* road) {
        SCOPED_TRACE(road);
        ASSERT_NE(mdi->activeSubWindow(), nullptr);
        IObjectWindow* front = ConnectionOf(mdi->activeSubWindow()->widget());
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(main.CurrentForm(), front);
        EXPECT_EQ(main.cmbDBName()->currentText(), front->ConnectionText());
        EXPECT_EQ(main.Action("actAdminDustBox")->isEnabled(), front->DBVer() >= 100000);
        old->executed.clear();
        modern->executed.clear();
        main.Action("actDBCommit")->trigger();
        EXPECT_EQ(old->executed, front == old ? QStringList{"COMMIT"} : QStringList{});
        EXPECT_EQ(modern->executed, front == modern ? QStringList{"COMMIT"} : QStringList{});
        EXPECT_EQ(main.MessageText(), "現行データベース [ " + front->ConnectionText() +
                                          " ] のトランザクションを COMMIT しました。");
    };
    expectFront("a tool window shown");

    mdi->setActiveSubWindow(main.SubWindowOf(modern));
    expectFront("set active");
    EXPECT_EQ(main.MessageText(), "現行データベース [ B @ NEW ] のトランザクションを COMMIT しました。");

    mdi->setActiveSubWindow(main.SubWindowOf(old));
    expectFront("an object window of the other connection");

    mdi->activateNextSubWindow();
    expectFront("next window");

    // Ctrl+Tab, then letting go of Ctrl.
    QMdiSubWindow* before = mdi->activeSubWindow();
    QTest::keyPress(before, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyRelease(before, Qt::Key_Control, Qt::NoModifier);
    EXPECT_NE(mdi->activeSubWindow(), before);
    expectFront("Ctrl+Tab");

    // A click into a tiled window.
    main.Action("actWindowTileV")->trigger();
    for (QWidget* w :
         {static_cast<QWidget*>(modern), static_cast<QWidget*>(tool), static_cast<QWidget*>(old)}) {
        QMdiSubWindow* sub = main.SubWindowOf(w);
        QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, 4));
        EXPECT_EQ(mdi->activeSubWindow(), sub);
        expectFront("click");
    }

    // The task button of the tool window.
    tool->TaskButton()->click();
    EXPECT_EQ(mdi->activeSubWindow(), main.SubWindowOf(tool));
    expectFront("task button");

    // The window menu lists the children; choosing one brings it to the front.
    QMenu* windowMenu = main.Menu("mnuWindow");
    windowMenu->popup(QPoint(10, 10));
    QAction* modernEntry = nullptr;
    for (QAction* a : windowMenu->actions())
        if (a->text().endsWith(" B @ NEW"))
            modernEntry = a;
    ASSERT_NE(modernEntry, nullptr);
    modernEntry->trigger();
    windowMenu->hide();
    EXPECT_EQ(mdi->activeSubWindow(), main.SubWindowOf(modern));
    expectFront("window menu");

    main.Action("actWindowCascade")->trigger();
    expectFront("cascade");

    // Closing the window in front brings another one there.
    mdi->setActiveSubWindow(main.SubWindowOf(tool));
    main.Action("actWindowClose")->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.SubWindowOf(tool));
    expectFront("the front window closed");

    // The selector itself brings the connection's window to the front.
    main.cmbDBName()->setCurrentIndex(main.cmbDBName()->findText("B @ NEW"));
    EXPECT_EQ(mdi->activeSubWindow(), main.SubWindowOf(modern));
    expectFront("selector");
}

TEST_F(MainWindowTest, MessageLineTextsBelongToTheWindowThatWroteThem)
{
    TfrmMain main(QStringList{});
    main.FormCreate();
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    auto* a = new FakeObjectWindow("A", "DB");
    a->objectCount = 3;
    auto* b = new FakeObjectWindow("B", "DB");
    b->objectCount = 7;
    Connect(main, a);
    Connect(main, b);
    QMdiArea* mdi = main.MdiArea();

    main.ShowMessage("データベースに接続中です．．．", b);
    mdi->setActiveSubWindow(main.SubWindowOf(a));
    EXPECT_EQ(main.MessageText(), "3個のオブジェクトがあります。") << "another window came to the front";
    main.SetLoopMessage(5, 0);
    main.ReleaseMessage(b);
    EXPECT_EQ(main.MessageText(), "5件処理中... [ESC]キーを押すと処理を中断") << "not b's text any more";
    mdi->setActiveSubWindow(main.SubWindowOf(b));
    EXPECT_EQ(main.MessageText(), "7個のオブジェクトがあります。");

    // A text given up by its window: the default text of the current connection.
    main.ShowMessage("データベースに接続中です．．．", a);
    main.ReleaseMessage(a);
    EXPECT_EQ(main.MessageText(), "7個のオブジェクトがあります。");

    // The main window regaining the focus keeps what the front window shows.
    main.Action("actDBCommit")->trigger();
    const QString committed = main.MessageText();
    mdi->setActiveSubWindow(nullptr);
    mdi->setActiveSubWindow(main.SubWindowOf(b));
    EXPECT_EQ(main.MessageText(), committed);

    // With no connection left, a text given up leaves the line empty.
    main.RemoveConnection(a);
    main.RemoveConnection(b);
    main.ShowMessage("データベースに接続中です．．．", a);
    main.ReleaseMessage(a);
    EXPECT_EQ(main.MessageText(), "");
}

TEST_F(MainWindowTest, NewObjectButtonsNeedTheEditorOfTheirType)
{
    TfrmMain main(QStringList{});
    main.FormCreate();
    auto* tables = new FakeObjectWindow("A", "DB");
    tables->editors = {45};
    auto* none = new FakeObjectWindow("B", "DB");
    none->editors = {};
    Connect(main, tables);
    Connect(main, none);

    QList<QAction*> buttons;
    for (const TqzActionDef& def : MainActionDefs())
        if (def.Rule == TqzEnableRule::NewObject)
            buttons << main.Action(QString::fromLatin1(def.Name));
    ASSERT_EQ(buttons.size(), 22);
    for (QAction* button : buttons) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        button->trigger();
    }
    EXPECT_TRUE(none->newTypes.isEmpty());

    main.MdiArea()->setActiveSubWindow(main.SubWindowOf(tables));
    for (QAction* button : buttons) {
        EXPECT_EQ(button->isEnabled(), button->objectName() == "btnNewTable")
            << button->objectName().toStdString();
        button->trigger();
    }
    EXPECT_EQ(tables->newTypes, QList<int>{45});
}

TEST_F(MainWindowTest, DisabledCommandsDoNotAnswerTheirShortcuts)
{
    TfrmMain main(QStringList{});
    main.FormCreate();
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    Connect(main, new FakeObjectWindow);
    auto* form = new ToolForm(&main);
    auto* edit = new QLineEdit(form);
    form->ShowChild();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    int fired = 0;
    QStringList silent;
    for (const TqzActionDef& def : MainActionDefs()) {
        QAction* action = main.Action(QString::fromLatin1(def.Name));
        if (action->shortcut().isEmpty() || action->isEnabled() || def.Rule == TqzEnableRule::ObjectList)
            continue;
        silent << action->objectName();
        QObject::connect(action, &QAction::triggered, &main, [&fired] { ++fired; });
        const QKeyCombination key = action->shortcut()[0];
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }
    EXPECT_TRUE(silent.contains("actViewSQL")) << "no SQL window is installed";
    EXPECT_TRUE(silent.contains("actEditFind")) << "no SQL editor has the focus";
    EXPECT_EQ(fired, 0) << silent.join(' ').toStdString();

    // Installed, the same key opens the window.
    int opened = 0;
    TqzWindowRegistry::instance().RegisterCreator("TfrmSQL", [&](IObjectWindow*) { ++opened; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
}

TEST(WindowPlacement, FitsARectangleInsideAnArea)
{
    const QRect area(0, 0, 800, 600);
    const struct
    {
        QRect rect;
        QRect expected;
    } cases[] = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}},       // inside: unchanged
        {{700, 500, 300, 200}, {500, 400, 300, 200}},   // sticks out right and below
        {{-50, -10, 300, 200}, {0, 0, 300, 200}},       // left and above
        {{5000, 4000, 300, 200}, {500, 400, 300, 200}}, // far off
        {{100, 50, 1000, 900}, {0, 0, 800, 600}},       // larger than the area
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitRectInside(c.rect, area), c.expected) << c.rect.x() << "," << c.rect.y();
}

TEST_F(MainWindowTest, CascadeKeepsEveryWindowUsable)
{
    TfrmMain main(QStringList{});
    main.FormCreate();
    main.resize(1200, 800);
    main.show();
    QList<QMdiSubWindow*> subs;
    for (int i = 0; i < 12; ++i) {
        auto* form = new ToolForm(&main);
        form->setWindowTitle(QStringLiteral("TOOL %1").arg(i));
        subs << form->ShowChild();
    }
    QMdiSubWindow* front = main.MdiArea()->activeSubWindow();
    main.Action("actWindowCascade")->trigger();
    const QRect area = main.MdiArea()->viewport()->rect();
    QSet<QPoint> corners;
    for (QMdiSubWindow* sub : subs) {
        EXPECT_TRUE(area.contains(sub->geometry())) << sub->windowTitle().toStdString();
        EXPECT_GE(sub->width(), area.width() * 2 / 3);
        EXPECT_GE(sub->height(), area.height() * 2 / 3);
        corners << sub->geometry().topLeft();
    }
    EXPECT_GT(corners.size(), 1) << "the windows step down and right";
    EXPECT_EQ(main.MdiArea()->activeSubWindow(), front);
    EXPECT_EQ(front->geometry().topLeft(), subs.last()->geometry().topLeft())
        << "the front window ends furthest down";
}

TEST_F(MainWindowTest, ChildWindowsStayInsideTheWorkspace)
{
    TfrmMain main(QStringList{});
    main.FormCreate();
    main.resize(1000, 700);
    main.show();
    const QRect area = main.MdiArea()->viewport()->rect();

    // A size kept from a larger main window.
    GuiSettings::WriteInt("TOOLSIZE", "Width", 3000);
    GuiSettings::WriteInt("TOOLSIZE", "Height", 2500);
    auto* form = new ToolForm(&main, "TOOLSIZE");
    QMdiSubWindow* sub = form->ShowChild();
    EXPECT_TRUE(area.contains(sub->geometry())) << "size " << sub->width() << "x" << sub->height();

    sub->setGeometry(area.width() - 50, area.height() - 20, 400, 300);
    main.PlaceChildWindow(sub);
    EXPECT_TRUE(area.contains(sub->geometry()));
    EXPECT_EQ(sub->size(), QSize(400, 300));
}

TEST_F(MainWindowTest, SavedBoundsOffTheScreenComeBackOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint& saved :
         {QPoint(screen.right() + 2000, 40), QPoint(-3000, -2000), QPoint(100, screen.bottom() + 500)}) {
        SCOPED_TRACE(std::to_string(saved.x()) + "," + std::to_string(saved.y()));
        GuiSettings::WriteInt("MAIN", "WindowState", 0);
        GuiSettings::WriteInt("MAIN", "MonitorCount", 1); // the same monitors as now
        GuiSettings::WriteInt("MAIN", "Left", saved.x());
        GuiSettings::WriteInt("MAIN", "Top", saved.y());
        GuiSettings::WriteInt("MAIN", "Width", 1000);
        GuiSettings::WriteInt("MAIN", "Height", 700);
        TfrmMain main(QStringList{});
        main.show();
        main.FormActivate();
        EXPECT_TRUE(screen.contains(QRect(main.pos(), main.size())))
            << main.pos().x() << "," << main.pos().y();
        EXPECT_EQ(main.size(), QSize(1000, 700)) << "it fits, so it keeps its size";
    }
}

TEST_F(MainWindowTest, MaximisedChildNamesTheProgramOnce)
{
    const QString program = QApplication::applicationName();
    ASSERT_FALSE(program.isEmpty());
    TfrmMain main(QStringList{});
    main.FormCreate();
    main.show();
    auto* form = new ToolForm(&main);
    form->setWindowTitle("SQL - SCOTT @ ORCL");
    QMdiSubWindow* sub = form->ShowChild();
    sub->showMaximized();
    QCoreApplication::processEvents();
    const QString title = main.windowTitle();
    EXPECT_TRUE(title.contains("SQL - SCOTT @ ORCL")) << title.toStdString();
    EXPECT_EQ(title.count(program), 1) << title.toStdString();
    EXPECT_TRUE(title.endsWith(program)) << "the platform adds no second one: " << title.toStdString();

    form->setWindowTitle("SQL - SCOTT @ TEST");
    QCoreApplication::processEvents();
    EXPECT_EQ(main.windowTitle().count(program), 1) << main.windowTitle().toStdString();
    EXPECT_TRUE(main.windowTitle().contains("SQL - SCOTT @ TEST"));

    sub->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(main.windowTitle(), program);
}
