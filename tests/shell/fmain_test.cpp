#include "common/qzcommondata.h"
#include "fakeobjectwindow.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzforms.h"
#include "shell/qzhhelp.h"
#include "shell/qzwinreg.h"
#include "shellfixture.h"
#include "support/testenv.h"

#include "platform/settings/settingsstore.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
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
