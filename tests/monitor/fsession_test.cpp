// The session information window on the sample database with two sessions, opened from the
// main window's menu: both listed, statistics moving between refreshes, the session kinds,
// ending the other session and switching its trace.

#include "monitorfixture.h"

#include "browser/fobject.h"
#include "monitor/fsession.h"
#include "monitor/ftrace.h"
#include "platform/db/qzdberror.h"
#include "shell/qzstdctl.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>

namespace {

constexpr int kSerialColumn = 8;
constexpr int kValueColumn = 3;
constexpr int kIncreaseColumn = 4;

class SessionTest : public MonitorWindowFixture
{
protected:
    TfrmSession* OpenSessions() { return OpenFromMenu<TfrmSession>("actAdminSession"); }

    // The popup menu of the session list on the item, and a click on its entry.
    static void PopupClick(TfrmSession* w, QTreeWidgetItem* item, const char* action)
    {
        Click(w->lstSession(), item);
        auto* menu = w->findChild<QMenu*>(QStringLiteral("popSession"));
        ASSERT_NE(menu, nullptr);
        const QRect rect = w->lstSession()->visualItemRect(item);
        QTest::mouseClick(w->lstSession()->viewport(), Qt::RightButton, {},
                          QPoint(rect.left() + 20, rect.center().y()));
        if (!menu->isVisible()) // no context-menu event from the platform: ask for the menu as it would
            emit w->lstSession()->customContextMenuRequested(QPoint(rect.left() + 20, rect.center().y()));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* entry = w->Action(QString::fromLatin1(action));
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QApplication::processEvents();
    }
    static QString StatText(TfrmSession* w, const char* name, int column)
    {
        QTreeWidgetItem* item = Item(w->lstStat(), QString::fromLatin1(name), 2);
        return item ? item->text(column) : QStringLiteral("<none>");
    }
};

TEST_F(SessionTest, BothSessionsAreListedAndTheOtherOnesStatisticsMove)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    auto other = Open(QStringLiteral("TEASHOP"));
    TfrmSession* w = OpenSessions();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("セッション情報 - QSADMIN @ ") + identifier);

    QTreeWidgetItem* mine = Item(w->lstSession(), SidCaption(own->MYSID()));
    QTreeWidgetItem* theirs = Item(w->lstSession(), SidCaption(other->MYSID));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(mine->text(3), QStringLiteral("QSADMIN"));
    EXPECT_EQ(theirs->text(3), QStringLiteral("TEASHOP"));
    EXPECT_EQ(theirs->text(2), QStringLiteral("qsdemo"));
    // Only user sessions at first; the window's own session is blue in every column.
    EXPECT_TRUE(Items(w->lstSession(), QString(), 3).isEmpty());
    EXPECT_EQ(mine->foreground(1).color(), QColor(Qt::blue));
    EXPECT_EQ(mine->foreground(9).color(), QColor(Qt::blue));
    EXPECT_NE(theirs->foreground(4).color(), QColor(Qt::blue));

    Click(w->lstSession(), theirs);
    ASSERT_TRUE(w->Action(QStringLiteral("actKill"))->isEnabled());
    ASSERT_EQ(w->pagSession()->currentIndex(), 0);
    const qint64 before = StatText(w, "execute count", kValueColumn).toLongLong();
    // A new list: the increase is the value itself.
    EXPECT_EQ(StatText(w, "execute count", kIncreaseColumn), StatText(w, "execute count", kValueColumn));

    for (int i = 0; i < 3; ++i)
        other->ExecuteSQL(QStringLiteral("UPDATE TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 1"));
    other->ExecuteSQL(QStringLiteral("ROLLBACK"));
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    // The selection survives the refresh, and the increase is the difference of the readings.
    ASSERT_EQ(w->lstSession()->selectedItems().size(), 1);
    EXPECT_EQ(w->lstSession()->selectedItems().first()->text(0), SidCaption(other->MYSID));
    const qint64 after = StatText(w, "execute count", kValueColumn).toLongLong();
    EXPECT_GE(after, before + 4);
    EXPECT_EQ(StatText(w, "execute count", kIncreaseColumn).toLongLong(), after - before);
    EXPECT_EQ(Column(w->lstStat(), 0).first().size(), 4); // "%4d"

    // A changed find text starts a new list of the names that hold it.
    QTest::keyClicks(w->txtFind(), QStringLiteral("execute"));
    QTest::keyClick(w->txtFind(), Qt::Key_Return);
    EXPECT_EQ(w->txtFind()->text(), QStringLiteral("EXECUTE"));
    EXPECT_EQ(Column(w->lstStat(), 2), QStringList{"execute count"});
    EXPECT_EQ(StatText(w, "execute count", kIncreaseColumn), StatText(w, "execute count", kValueColumn));

    // The cursors of the other session show their whole text.
    ClickTab(w->pagSession(), 1);
    EXPECT_TRUE(
        Column(w->lstCursor(), 0)
            .contains(QStringLiteral("UPDATE TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 1")))
        << Column(w->lstCursor(), 0).join(QLatin1Char('\n')).toStdString();
}

TEST_F(SessionTest, AnEndedSessionsFiguresGoAndTheCursorTextIsShownWhole)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    auto other = Open(QStringLiteral("TEASHOP"));
    const QString update =
        QStringLiteral("UPDATE TEA_PRODUCT SET UNIT_PRICE = UNIT_PRICE WHERE PRODUCT_ID = 1 "
                       "AND NAME IS NOT NULL AND UNIT_PRICE >= 0");
    other->ExecuteSQL(update);
    other->ExecuteSQL(QStringLiteral("ROLLBACK"));
    TfrmSession* w = OpenSessions();
    ASSERT_NE(w, nullptr);
    w->resize(900, 600);
    QTreeWidgetItem* theirs = Item(w->lstSession(), SidCaption(other->MYSID));
    ASSERT_NE(theirs, nullptr);
    Click(w->lstSession(), theirs);

    // The cursor list's column is as wide as its longest text.
    ClickTab(w->pagSession(), 1);
    QTreeWidgetItem* cursor = Item(w->lstCursor(), update);
    ASSERT_NE(cursor, nullptr) << Column(w->lstCursor(), 0).join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(w->lstCursor()->columnWidth(0), w->lstCursor()->fontMetrics().horizontalAdvance(update));

    ClickTab(w->pagSession(), 0);
    ASSERT_NE(Item(w->lstStat(), QStringLiteral("execute count"), 2), nullptr);
    // The session ends: after 最新 its figures are gone, not shown as if still current.
    const int sid = other->MYSID;
    other.reset();
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    EXPECT_EQ(Item(w->lstSession(), SidCaption(sid)), nullptr);
    EXPECT_EQ(w->lstStat()->topLevelItemCount(), 0);
}

TEST_F(SessionTest, OneSessionKindStaysChosen)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmSession* w = OpenSessions();
    ASSERT_NE(w, nullptr);
    QToolButton* user = w->OptionButton(QStringLiteral("btnUser"));
    QToolButton* background = w->OptionButton(QStringLiteral("btnBG"));
    auto programs = [w] { return Column(w->lstSession(), 7).join(QLatin1Char(',')); };
    EXPECT_FALSE(programs().contains(QLatin1String("(PMON)")));

    QTest::mouseClick(user, Qt::LeftButton);
    EXPECT_TRUE(user->isChecked());
    EXPECT_FALSE(programs().contains(QLatin1String("(PMON)")));

    QTest::mouseClick(background, Qt::LeftButton);
    EXPECT_TRUE(programs().contains(QLatin1String("(PMON)")));
    EXPECT_FALSE(Items(w->lstSession(), QStringLiteral("QSADMIN"), 3).isEmpty());

    QTest::mouseClick(user, Qt::LeftButton);
    EXPECT_FALSE(user->isChecked());
    EXPECT_TRUE(programs().contains(QLatin1String("(PMON)")));
    EXPECT_TRUE(Items(w->lstSession(), QStringLiteral("QSADMIN"), 3).isEmpty());
    QTest::mouseClick(background, Qt::LeftButton);
    EXPECT_TRUE(background->isChecked());
}

TEST_F(SessionTest, KillEndsTheOtherSessionsTransaction)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    auto other = Open(QStringLiteral("TEASHOP"));
    const QStringList points =
        Rows("QSADMIN", "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 1");
    other->ExecuteSQL(QStringLiteral("UPDATE TEA_CUSTOMER SET POINTS = -7 WHERE CUSTOMER_ID = 1"));
    TfrmSession* w = OpenSessions();
    ASSERT_NE(w, nullptr);
    QTreeWidgetItem* theirs = Item(w->lstSession(), SidCaption(other->MYSID));
    ASSERT_NE(theirs, nullptr);
    Click(w->lstSession(), theirs);

    {
        // No: nothing happens.
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        ClickTool(w, w->Action(QStringLiteral("actKill")));
        EXPECT_EQ(prompter.texts(), QStringList{"指定したセッションを切断しますか？"});
    }
    EXPECT_NO_THROW(other->ExecuteSQL(QStringLiteral("SELECT 1 FROM DUAL")));

    ScriptedPrompter prompter(&Agree);
    ClickTool(w, w->Action(QStringLiteral("actKill")));
    EXPECT_EQ(prompter.texts(), QStringList{"指定したセッションを切断しますか？"});
    // Its update is gone and its lock released at once, before it calls again.
    EXPECT_EQ(Rows("QSADMIN", "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 1"), points);
    EXPECT_NO_THROW(
        Open(QStringLiteral("TEASHOP"))
            ->ExecuteSQL(QStringLiteral("UPDATE TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 1")));
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    QTreeWidgetItem* killed = Item(w->lstSession(), SidCaption(other->MYSID));
    ASSERT_NE(killed, nullptr);
    EXPECT_EQ(killed->text(1), QStringLiteral("KILLED"));
    try {
        other->ExecuteSQL(QStringLiteral("SELECT 1 FROM DUAL"));
        ADD_FAILURE() << "the killed session still works";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-00028"))) << e.message().toStdString();
    }
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    EXPECT_EQ(Item(w->lstSession(), SidCaption(other->MYSID)), nullptr);
}

TEST_F(SessionTest, TraceIsSwitchedThroughTheSysdbaSessionAndItsFileOpened)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    auto other = Open(QStringLiteral("TEASHOP"));
    TfrmSession* w = OpenSessions();
    ASSERT_NE(w, nullptr);
    QTreeWidgetItem* theirs = Item(w->lstSession(), SidCaption(other->MYSID));
    ASSERT_NE(theirs, nullptr);
    const QString serial = theirs->text(kSerialColumn);
    const QString traceState =
        QStringLiteral("SELECT SQL_TRACE FROM V$SESSION WHERE SID = %1").arg(other->MYSID);
    {
        // The demo DBA may not run DBMS_SYSTEM itself: the SYSDBA session does it.
        ScriptedPrompter prompter(&Agree);
        PopupClick(w, theirs, "actTraceOn");
        EXPECT_EQ(prompter.texts(), QStringList{"トレースを開始しました。"});
        EXPECT_EQ(Rows("QSADMIN", traceState), QStringList{"ENABLED"});
        PopupClick(w, Item(w->lstSession(), SidCaption(other->MYSID)), "actTraceOff");
        EXPECT_EQ(prompter.texts(), QStringList({"トレースを開始しました。", "トレースを終了しました。"}));
        EXPECT_EQ(Rows("QSADMIN", traceState), QStringList{"DISABLED"});
    }
    // The SYSDBA session is closed again.
    EXPECT_FALSE(own->Session().dbsTrace && own->Session().dbsTrace->connected());

    TrcOption.Path =
        QStringList{identifier + QStringLiteral("=") + folders.root() + QStringLiteral("/trace/")};
    PopupClick(w, Item(w->lstSession(), SidCaption(other->MYSID)), "actTraceView");
    const QList<TfrmTrace*> traces = Windows<TfrmTrace>();
    ASSERT_EQ(traces.size(), 1);
    EXPECT_EQ(traces.first()->windowTitle(),
              QStringLiteral("トレース - %1.%2 @ ").arg(other->MYSID).arg(serial) + identifier);
    EXPECT_EQ(traces.first()->txtTraceFile()->text(), own->GetTraceFileName(other->MYSID, serial.toInt()));
    EXPECT_TRUE(
        traces.first()->txtTraceFile()->text().startsWith(folders.root() + QStringLiteral("/trace/")));
}

TEST_F(SessionTest, WithoutARecordedFolderTheTraceOpensFromTheDatabasesTraceFolder)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    auto other = Open(QStringLiteral("TEASHOP"));
    other->ExecuteSQL(QStringLiteral("ALTER SESSION SET SQL_TRACE = TRUE"));
    other->ExecuteSQL(QStringLiteral("UPDATE TEA_SHOP SET NAME = NAME WHERE SHOP_CODE = 'TKY1'"));
    other->ExecuteSQL(QStringLiteral("ROLLBACK"));
    TrcOption.Path.clear();
    TfrmSession* w = OpenSessions();
    ASSERT_NE(w, nullptr);
    QTreeWidgetItem* theirs = Item(w->lstSession(), SidCaption(other->MYSID));
    ASSERT_NE(theirs, nullptr);
    const QString serial = theirs->text(kSerialColumn);
    PopupClick(w, theirs, "actTraceView");
    const QList<TfrmTrace*> traces = Windows<TfrmTrace>();
    ASSERT_EQ(traces.size(), 1);
    const QString folder = Rows(QStringLiteral("QSADMIN"),
                                QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest'"))
                               .value(0);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(traces.first()->txtTraceFile()->text(),
              folder + QLatin1Char('/') + own->GetTraceFileName(other->MYSID, serial.toInt()));
    // The first opening shows the file.
    EXPECT_TRUE(traces.first()->txtLog()->toPlainText().contains(
        QStringLiteral("UPDATE TEA_SHOP SET NAME = NAME WHERE SHOP_CODE = 'TKY1'")))
        << traces.first()->txtLog()->toPlainText().toStdString();
}

} // namespace

namespace {

TEST_F(SessionTest, OnAnRdsLogonTheKillRunsTheServicesBlockAndAFailureHintsAtTheLogonChoice)
{
    database->setVersion(QStringLiteral("19.0.0.0.0"));
    TqzObjectLogon logon = Logon(QStringLiteral("QSADMIN"));
    logon.AcsPoint = apAmazonRDS;
    TfrmObject* own = CreateObjectWindow(logon);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own->G_nAcsPoint(), 0);
    auto other = Open(QStringLiteral("TEASHOP"));
    other->ExecuteSQL(QStringLiteral("UPDATE TEA_CUSTOMER SET POINTS = -7 WHERE CUSTOMER_ID = 1"));
    TfrmSession* w = OpenSessions();
    ASSERT_NE(w, nullptr);
    Click(w->lstSession(), Item(w->lstSession(), SidCaption(other->MYSID)));

    // Not a managed instance: the block fails, and neither ALTER SYSTEM nor the SYSDBA
    // session is tried.
    ScriptedPrompter prompter(&Agree);
    ClickTool(w, w->Action(QStringLiteral("actKill")));
    ASSERT_EQ(prompter.texts().size(), 2);
    const QString error = prompter.texts()[1];
    EXPECT_TRUE(error.contains(QLatin1String("ORA-06550"))) << error.toStdString();
    EXPECT_TRUE(
        error.endsWith(QStringLiteral("\r\n\r\nログイン時の[接続先]コンボボックスの選択が「AMAZON RDS "
                                      "への接続」で接続されている可能性があります。")))
        << error.toStdString();
    EXPECT_EQ(prompter.icons()[1], TqzMessageDialog::Icon::Error);
    EXPECT_NO_THROW(other->ExecuteSQL(QStringLiteral("SELECT 1 FROM DUAL")));
    EXPECT_FALSE(own->Session().dbsTrace && own->Session().dbsTrace->connected());

    // On a managed instance the block ends the session.
    sample::Knobs knobs = database->knobs();
    knobs.rds = true;
    database->setKnobs(knobs);
    ClickTool(w, w->Action(QStringLiteral("actKill")));
    EXPECT_EQ(prompter.texts().size(), 3);
    try {
        other->ExecuteSQL(QStringLiteral("SELECT 1 FROM DUAL"));
        ADD_FAILURE() << "the killed session still works";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-00028"))) << e.message().toStdString();
    }
    EXPECT_EQ(Rows("QSADMIN", "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 1"),
              Rows("TEASHOP", "SELECT POINTS FROM TEA_CUSTOMER WHERE CUSTOMER_ID = 1"));
    EXPECT_NE(Rows("QSADMIN", "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 1"),
              QStringList{"-7"});
}

TEST_F(SessionTest, VersionTenLooksNamesAndTextsUpRowByRowAndMarksLockedObjects)
{
    OpenWindow(QStringLiteral("QSADMIN"), QStringLiteral("10.2.0.1.0"));
    auto other = Open(QStringLiteral("TEASHOP"));
    other->ExecuteSQL(QStringLiteral("UPDATE TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 1"));
    other->ExecuteSQL(QStringLiteral("SELECT COUNT(*) FROM TEA_ORDER"));
    TfrmSession* w = OpenSessions();
    ASSERT_NE(w, nullptr);
    Click(w->lstSession(), Item(w->lstSession(), SidCaption(other->MYSID)));
    EXPECT_NE(Item(w->lstStat(), QStringLiteral("execute count"), 2), nullptr);
    ClickTab(w->pagSession(), 1);
    EXPECT_TRUE(
        Column(w->lstCursor(), 0)
            .contains(QStringLiteral("UPDATE TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 1")));

    ClickTab(w->pagSession(), 2);
    QTreeWidgetItem* customer = Item(w->lstAccess(), QStringLiteral("TEA_CUSTOMER"));
    ASSERT_NE(customer, nullptr) << Column(w->lstAccess(), 0).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(customer->text(1), QStringLiteral("TEASHOP"));
    EXPECT_TRUE(customer->icon(1).isNull());
    // With the lock button: the table the session holds a TM lock on is marked, the other not.
    QTest::mouseClick(w->OptionButton(QStringLiteral("btnLock")), Qt::LeftButton);
    customer = Item(w->lstAccess(), QStringLiteral("TEA_CUSTOMER"));
    ASSERT_NE(customer, nullptr);
    EXPECT_FALSE(customer->icon(1).isNull());
    if (QTreeWidgetItem* order = Item(w->lstAccess(), QStringLiteral("TEA_ORDER")))
        EXPECT_TRUE(order->icon(1).isNull());
    other->ExecuteSQL(QStringLiteral("ROLLBACK"));
}

TEST_F(SessionTest, OneWindowPerConnectionWithItsMenuOnTheMenuBar)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmSession* first = OpenSessions();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OpenSessions(), first);
    QStringList titles;
    for (QAction* action : main->menuBar()->actions())
        titles << action->text();
    ASSERT_TRUE(titles.contains(QStringLiteral("セッション情報(&O)")))
        << titles.join(QLatin1Char(',')).toStdString();
    QMenu* menu = first->findChild<QMenu*>(QStringLiteral("mnuObject"));
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries,
              QStringList({"切断(&D)", "-", "トレース開始(&S)", "トレース終了(&E)", "トレースの表示(&V)"}));

    // The height of the session list is kept when the window closes and comes back.
    auto* splitter = first->findChild<QSplitter*>(QStringLiteral("spl1"));
    ASSERT_NE(splitter, nullptr);
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({total / 4, total - total / 4});
    const int kept = first->lstSession()->height();
    ClickTool(first, first->Action(QStringLiteral("actExit")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Windows<TfrmSession>().isEmpty(); }));
    TfrmSession* again = OpenSessions();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->lstSession()->height(), kept);
}

} // namespace
