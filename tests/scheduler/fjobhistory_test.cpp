// The job run history window opened from the job information window on the sample database:
// the seeded job log, newest request first, with the row limit keeping the newest rows.

#include "jobeditorfixture.h"

#include "platform/db/sample/scheduler/schedulerthread.h"
#include "scheduler/windows/fjobhistory.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"

#include "support/qstringprint.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabBar>

namespace {

QStringList RowTexts(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

TEST_P(JobEditorTest, TheHistoryListsTheNewestRunsFirstWithinTheRowLimit)
{
    ClickTool(list, "actShowHist");
    auto* history = Editor<TfrmJobHistory>();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->pagObject()->currentIndex(), 0);
    EXPECT_EQ(history->lstRunning()->columnCount(), From(11020002) ? 15 : From(11020000) ? 14 : 13);

    QTabBar* tabs = history->pagObject()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(history->pagObject()->currentIndex(), 1);
    EXPECT_EQ(history->lstLog()->columnCount(), From(11020000) ? 16 : 14);
    // The seeded runs lie in the past: no request dates, every owner's jobs.
    Retype(history->cmbFindSchema()->lineEdit(), "TEASHOP");
    for (QCheckBox* box : {history->chkReqFromDate(), history->chkReqToDate()})
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    Retype(history->txtRecord(), "");
    auto* find = history->findChild<QPushButton*>(QStringLiteral("btnFind"));
    ASSERT_NE(find, nullptr);
    QTest::mouseClick(find, Qt::LeftButton);
    const QStringList all = RowTexts(history->lstLog());
    ASSERT_GE(all.size(), 3);
    // Newest request first: the request column descends.
    const int req = From(11020000) ? 10 : 8;
    const auto at = [&](int row) {
        return QDateTime::fromString(history->lstLog()->topLevelItem(row)->text(req),
                                     QStringLiteral("yyyy/MM/dd H:mm:ss"));
    };
    for (int i = 1; i < history->lstLog()->topLevelItemCount(); ++i) {
        ASSERT_TRUE(at(i).isValid()) << i;
        EXPECT_GE(at(i - 1), at(i)) << i;
    }

    Retype(history->txtRecord(), "2");
    QTest::keyClick(history->txtRecord(), Qt::Key_Return);
    EXPECT_EQ(RowTexts(history->lstLog()), all.mid(0, 2));
}

// The default date filter of the history takes runs by the instant they started, whatever
// zone their times are written in: runs stamped an hour east or west of the session, just
// inside and just outside the default days.
TEST_P(JobEditorTest, TheDefaultDateFilterTakesRunsStampedInAnotherZoneByInstant)
{
    ClickTool(list, "actShowHist");
    auto* history = Editor<TfrmJobHistory>();
    ASSERT_NE(history, nullptr);
    const auto* from = history->findChild<QDateEdit*>(QStringLiteral("dtpReqFromDate"));
    const auto* to = history->findChild<QDateEdit*>(QStringLiteral("dtpReqToDate"));
    ASSERT_TRUE(from && to);
    ASSERT_TRUE(history->chkReqFromDate()->isChecked() && history->chkReqToDate()->isChecked());
    const QString zone =
        Rows(QStringLiteral("QSADMIN"), QStringLiteral("SELECT SESSIONTIMEZONE FROM DUAL")).value(0);
    ASSERT_EQ(zone.size(), 6) << zone.toStdString();
    const int offset =
        (zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60) * (zone.startsWith('-') ? -1 : 1);
    const auto zoneText = [](int seconds) {
        return QStringLiteral("%1%2:%3")
            .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            .arg(std::abs(seconds) / 3600, 2, 10, QLatin1Char('0'))
            .arg(std::abs(seconds) / 60 % 60, 2, 10, QLatin1Char('0'));
    };
    struct Case
    {
        const char* Job;
        QDateTime At; // the session's wall time of the run
        int Shift;    // the zone of the stamp, from the session's, in hours
        bool Kept;
    };
    const auto wall = [](QDate date, int hour, int minute) {
        return QDateTime(date, QTime(hour, minute), Qt::UTC);
    };
    const Case cases[] = {
        {"RT_LATE", wall(to->date(), 23, 30), 1, true},
        {"RT_EARLY", wall(from->date(), 0, 30), -1, true},
        {"RT_AFTER", wall(to->date().addDays(1), 0, 30), -1, false},
        {"RT_BEFORE", wall(from->date().addDays(-1), 23, 30), 1, false},
    };
    for (const Case& c : cases) {
        const int stampOffset = offset + c.Shift * 3600;
        const QDateTime stamp = c.At.addSecs(c.Shift * 3600);
        Execute(
            QStringLiteral("QSADMIN"),
            {QStringLiteral("ALTER SESSION SET TIME_ZONE = '%1'").arg(zoneText(stampOffset)),
             QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => '%1', job_type => 'PLSQL_BLOCK', "
                            "job_action => 'NULL;', start_date => TO_TIMESTAMP_TZ('%2', 'YYYY-MM-DD "
                            "HH24:MI:SS'), enabled => TRUE, auto_drop => FALSE); END;")
                 .arg(QString::fromLatin1(c.Job), stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
        database->setClock(c.At);
        sample::scheduler::RunDueJobs(*database);
        ASSERT_EQ(
            Rows(QStringLiteral("QSADMIN"),
                 QStringLiteral("SELECT TO_CHAR(REQ_START_DATE, 'TZR') FROM USER_SCHEDULER_JOB_RUN_DETAILS "
                                "WHERE JOB_NAME = '%1'")
                     .arg(QString::fromLatin1(c.Job))),
            QStringList({zoneText(stampOffset)}))
            << c.Job;
    }

    QTabBar* tabs = history->pagObject()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    Retype(history->cmbFindSchema()->lineEdit(), "QSADMIN");
    Retype(history->findChild<QLineEdit*>(QStringLiteral("txtJobName")), "RT_");
    QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("btnFind")), Qt::LeftButton);
    QStringList found;
    for (int i = 0; i < history->lstLog()->topLevelItemCount(); ++i)
        found << history->lstLog()->topLevelItem(i)->text(1);
    found.sort();
    QStringList kept;
    for (const Case& c : cases)
        if (c.Kept)
            kept << QString::fromLatin1(c.Job);
    kept.sort();
    EXPECT_EQ(found, kept);
}

// The date pickers show the program's date format, not the locale's month names.
TEST_P(JobEditorTest, TheDatePickersShowTheProgramsDateFormat)
{
    AppOption.DateFormat = QStringLiteral("dd.MM.yyyy");
    ClickTool(list, "actShowHist");
    auto* history = Editor<TfrmJobHistory>();
    ASSERT_NE(history, nullptr);
    for (const char* name : {"dtpReqFromDate", "dtpReqToDate", "dtpActualFromDate", "dtpActualToDate"}) {
        const auto* date = history->findChild<QDateEdit*>(QString::fromLatin1(name));
        ASSERT_NE(date, nullptr) << name;
        EXPECT_EQ(date->text(), date->date().toString(QStringLiteral("dd.MM.yyyy"))) << name;
    }
}

} // namespace
