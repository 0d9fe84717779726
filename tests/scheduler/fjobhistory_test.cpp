// The job run history window opened from the job information window on the sample database:
// the seeded job log, newest request first, with the row limit keeping the newest rows.

#include "jobeditorfixture.h"

#include "scheduler/windows/fjobhistory.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"

#include "support/qstringprint.h"

#include <QCheckBox>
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

} // namespace
