// The lock information window on the sample database: a blocked UPDATE between two sessions,
// with the blocking lock and the waiting session marked, and the deadlock history of the
// alert logs opening a deadlock's trace file.

#include "monitorfixture.h"

#include "browser/fobject.h"
#include "monitor/flock.h"
#include "monitor/ftrace.h"
#include "shell/qzstdctl.h"

#include <QDir>
#include <QToolButton>

#include <atomic>
#include <thread>

namespace {

constexpr int kObjectColumn = 7;
constexpr int kOwnerColumn = 8;
constexpr int kTypeColumn = 9;
constexpr int kHeldColumn = 10;
constexpr int kRequestColumn = 11;

class LockTest : public MonitorWindowFixture
{
protected:
    TfrmLock* OpenLocks() { return OpenFromMenu<TfrmLock>("actAdminLock"); }
    // The rows of the session, "type|held|requested".
    static QStringList LockRows(TfrmLock* w, int sid)
    {
        QStringList rows;
        for (QTreeWidgetItem* item : Items(w->lstLock(), SidCaption(sid)))
            rows << item->text(kTypeColumn) + QLatin1Char('|') + item->text(kHeldColumn) + QLatin1Char('|') +
                        item->text(kRequestColumn);
        rows.sort();
        return rows;
    }
    static QTreeWidgetItem* LockRow(TfrmLock* w, int sid, const QString& type)
    {
        for (QTreeWidgetItem* item : Items(w->lstLock(), SidCaption(sid)))
            if (item->text(kTypeColumn) == type)
                return item;
        return nullptr;
    }
};

TEST_F(LockTest, ABlockedUpdateShowsTheBlockerAndTheWaiter)
{
    database->setLockTimeout(60000);
    OpenWindow(QStringLiteral("QSADMIN"));
    auto holder = Open(QStringLiteral("TEASHOP"));
    holder->ExecuteSQL(QStringLiteral("UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID = 1"));

    std::atomic<int> waiterSid{0};
    std::atomic<bool> done{false};
    std::thread blocked([&] {
        auto writer = Open(QStringLiteral("QSADMIN"));
        waiterSid = writer->MYSID;
        writer->ExecuteSQL(
            QStringLiteral("UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = 0 WHERE CUSTOMER_ID = 1"));
        writer->ExecuteSQL(QStringLiteral("ROLLBACK"));
        done = true;
    });
    // Until the update waits for the holder's row (the test's time-out ends a hang).
    while (
        waiterSid == 0 ||
        Rows("QSADMIN", QStringLiteral("SELECT 1 FROM V$LOCK WHERE SID = %1 AND REQUEST = 6").arg(waiterSid))
            .isEmpty())
        QTest::qWait(20);

    TfrmLock* w = OpenLocks();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ロック情報 - QSADMIN @ ") + identifier);
    EXPECT_EQ(LockRows(w, holder->MYSID), QStringList({"行ﾛｯｸ|排他|", "表ﾛｯｸ|行排他|"}));
    // The waiter holds its table lock and requests the holder's row.
    EXPECT_EQ(LockRows(w, waiterSid), QStringList({"行ﾛｯｸ||排他", "表ﾛｯｸ|行排他|"}));
    QTreeWidgetItem* table = LockRow(w, holder->MYSID, QStringLiteral("表ﾛｯｸ"));
    QTreeWidgetItem* blocking = LockRow(w, holder->MYSID, QStringLiteral("行ﾛｯｸ"));
    QTreeWidgetItem* waiting = LockRow(w, waiterSid, QStringLiteral("行ﾛｯｸ"));
    ASSERT_TRUE(table && blocking && waiting);
    // A table lock names its object; a row lock none.
    EXPECT_EQ(table->text(kObjectColumn), QStringLiteral("TEA_CUSTOMER"));
    EXPECT_EQ(table->text(kOwnerColumn), QStringLiteral("TEASHOP"));
    EXPECT_EQ(blocking->text(kObjectColumn), QString());
    EXPECT_EQ(blocking->text(3), QStringLiteral("TEASHOP"));
    EXPECT_EQ(waiting->text(6), QStringLiteral("UPDATE"));
    // Red: the type of the lock that blocks, the held mode of the session that waits.
    EXPECT_EQ(blocking->foreground(kTypeColumn).color(), QColor(Qt::red));
    EXPECT_NE(table->foreground(kTypeColumn).color(), QColor(Qt::red));
    EXPECT_EQ(waiting->foreground(kHeldColumn).color(), QColor(Qt::red));
    // The waiter's held mode is empty: the cell itself shows the mark.
    EXPECT_EQ(waiting->text(kHeldColumn), QString());
    EXPECT_EQ(waiting->background(kHeldColumn).color().red(), 255);
    EXPECT_EQ(table->background(kHeldColumn).style(), Qt::NoBrush);
    EXPECT_NE(blocking->foreground(kHeldColumn).color(), QColor(Qt::red));

    holder->ExecuteSQL(QStringLiteral("COMMIT"));
    blocked.join();
    EXPECT_TRUE(done);
    ClickTool(w, w->Action(QStringLiteral("btnRollback")));
    EXPECT_TRUE(LockRows(w, holder->MYSID).isEmpty());
    EXPECT_TRUE(LockRows(w, waiterSid).isEmpty());
}

TEST_F(LockTest, TheDeadlockHistoryListsTheAlertLogsAndOpensATraceFile)
{
    const QString logs = folders.root() + QStringLiteral("/alert");
    ASSERT_TRUE(QDir().mkpath(logs));
    TestEnv::writeFile(logs + QStringLiteral("/alert_qsdemo.log"),
                       "ORA-00060: Deadlock detected. More info in file /u01/qsdemo_ora_11.trc.\n"
                       "Tue Dec 15 10:00:00 2026\n"
                       "ORA-00060: Deadlock detected. More info in file /u01/qsdemo_ora_12.trc.\n");
    TestEnv::writeFile(logs + QStringLiteral("/notes.txt"),
                       "x\nORA-00060: Deadlock detected. More info in file /u01/other.trc.\n");
    AppOption.AlertLogPas = QStringList{identifier + QStringLiteral("=") + logs};

    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmLock* w = OpenLocks();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->pnlDeadLock()->isVisible());
    QTest::mouseClick(w->OptionButton(QStringLiteral("btnDeadLock")), Qt::LeftButton);
    ASSERT_TRUE(w->pnlDeadLock()->isVisible());
    // Only the .log files; the folder is kept with its trailing separator.
    EXPECT_EQ(Column(w->lstDeadLock(), 0), QStringList({"", "Tue Dec 15 10:00:00 2026"}));
    EXPECT_EQ(Column(w->lstDeadLock(), 1), QStringList({"/u01/qsdemo_ora_11.trc", "/u01/qsdemo_ora_12.trc"}));
    EXPECT_EQ(AppOption.AlertLogPas,
              QStringList{identifier + QStringLiteral("=") + logs + QStringLiteral("/")});
    EXPECT_FALSE(w->Action(QStringLiteral("actTraceView"))->isEnabled());

    QWidget* rows = w->lstDeadLock()->viewport();
    ASSERT_TRUE(QTest::qWaitFor([rows] { return rows->height() > 40; }));
    DoubleClick(w->lstDeadLock(), w->lstDeadLock()->topLevelItem(1));
    const QList<TfrmTrace*> traces = Windows<TfrmTrace>();
    ASSERT_EQ(traces.size(), 1);
    EXPECT_EQ(traces.first()->windowTitle(), QStringLiteral("トレース - /u01/qsdemo_ora_12.trc"));
    EXPECT_EQ(traces.first()->txtTraceFile()->text(), QStringLiteral("/u01/qsdemo_ora_12.trc"));
    // One window per file.
    DoubleClick(w->lstDeadLock(), w->lstDeadLock()->topLevelItem(1));
    EXPECT_EQ(Windows<TfrmTrace>().size(), 1);

    QTest::mouseClick(w->OptionButton(QStringLiteral("btnDeadLock")), Qt::LeftButton);
    EXPECT_FALSE(w->pnlDeadLock()->isVisible());
}

} // namespace
