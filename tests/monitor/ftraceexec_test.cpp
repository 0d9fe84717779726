// The trace switch dialog from the SQL capture window's 開始 and 停止 on the sample database:
// the whole-instance choice by the sql_trace parameter, chosen sessions switched with their
// own serial numbers, and a warning that keeps the dialog open when nothing is chosen.

#include "toolmenufixture.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "monitor/fsqlcatch.h"
#include "monitor/ftraceexec.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

class TraceExecTest : public ToolMenuFixture
{
protected:
    TfrmSQLCatch* OpenCatch()
    {
        TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
        TrcOption.Path = {own->DatabaseName() + QLatin1Char('=') +
                          Parameter(QStringLiteral("QSADMIN"), "user_dump_dest") + QLatin1Char('/')};
        return OpenFromToolMenu<TfrmSQLCatch>("actViewSQLCatch");
    }
    QString TraceOf(const QString& sid)
    {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT SQL_TRACE FROM V$SESSION WHERE SID = %1").arg(sid.trimmed()))
            .value(0);
    }
};

TEST_F(TraceExecTest, ChosenSessionsAreSwitchedOnAndOff)
{
    TfrmSQLCatch* w = OpenCatch();
    ASSERT_NE(w, nullptr);
    auto first = Open(QStringLiteral("TEASHOP"));
    auto second = Open(QStringLiteral("TEAREAD"));
    const QStringList sids =
        Rows(QStringLiteral("QSADMIN"), QStringLiteral("SELECT SID FROM V$SESSION WHERE "
                                                       "USERNAME IN ('TEASHOP', 'TEAREAD') "
                                                       "ORDER BY SID"));
    ASSERT_EQ(sids.size(), 2);

    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        bool allEnabled = true;
        QString okCaption;
        ScriptedPrompter prompter([&](QDialog& d) {
            if (auto* dialog = qobject_cast<TfrmTraceExec*>(&d)) {
                allEnabled = dialog->rdoTraceAll()->isEnabled();
                okCaption = dialog->btnOk()->text();
                for (const QString& sid : sids)
                    if (QTreeWidgetItem* item =
                            Item(dialog->lstSession(), QStringLiteral("%1").arg(sid.toInt(), 8)))
                        item->setSelected(true);
                QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
                return d.result();
            }
            return ScriptedPrompter::press(d, IDOK);
        });
        ClickTool(w, w->Action(mode == 1 ? QStringLiteral("actStartTrace") : QStringLiteral("actEndTrace")));
        EXPECT_EQ(prompter.texts(), QStringList{mode == 1 ? QStringLiteral("トレースを開始しました。")
                                                          : QStringLiteral("トレースを停止しました。")});
        EXPECT_EQ(okCaption, mode == 1 ? QStringLiteral("開始(&S)") : QStringLiteral("停止(&E)"));
        // sql_trace is FALSE: starting for the whole instance is offered, stopping is not.
        EXPECT_EQ(allEnabled, mode == 1);
        for (const QString& sid : sids)
            EXPECT_EQ(TraceOf(sid), mode == 1 ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"))
                << qPrintable(sid);
    }
}

TEST_F(TraceExecTest, TheWholeDatabaseIsTracedThroughToTheCapture)
{
    TfrmSQLCatch* w = OpenCatch();
    ASSERT_NE(w, nullptr);
    // The whole-database choice of the dialog, to start and then to stop.
    const auto wholeDatabase = [&](int mode) {
        SCOPED_TRACE(mode);
        bool offered = false;
        ScriptedPrompter prompter([&](QDialog& d) {
            if (auto* dialog = qobject_cast<TfrmTraceExec*>(&d)) {
                offered = dialog->rdoTraceAll()->isEnabled();
                QTest::mouseClick(dialog->rdoTraceAll(), Qt::LeftButton, {},
                                  QPoint(8, dialog->rdoTraceAll()->height() / 2));
                QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
                return d.result();
            }
            return ScriptedPrompter::press(d, IDOK);
        });
        ClickTool(w, w->Action(mode == 1 ? QStringLiteral("actStartTrace") : QStringLiteral("actEndTrace")));
        EXPECT_TRUE(offered);
        EXPECT_EQ(prompter.texts(), QStringList{mode == 1 ? QStringLiteral("トレースを開始しました。")
                                                          : QStringLiteral("トレースを停止しました。")});
    };
    // A session there before the start and one that comes after it.
    auto before = Open(QStringLiteral("TEASHOP"));
    before->OpenSQL(QStringLiteral("SELECT 'before' FROM DUAL"))->close();
    wholeDatabase(1);
    const QString shop = QStringLiteral("SELECT SHOP_CODE FROM TEASHOP.TEA_SHOP WHERE SHOP_CODE = 'TKY1'");
    const QString customers =
        QStringLiteral("SELECT PRODUCT_ID FROM TEASHOP.TEA_PRODUCT WHERE PRODUCT_ID <= 3");
    const auto readAll = [](TqzQuery* query) {
        for (; !query->eof(); query->next()) {
        }
        query->close();
    };
    readAll(before->OpenSQL(shop));
    auto after = Open(QStringLiteral("TEAREAD"));
    readAll(after->OpenSQL(customers));
    wholeDatabase(2);
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'")),
              QStringList{"FALSE"});
    before->OpenSQL(QStringLiteral("SELECT 'stopped' FROM DUAL"))->close();

    w->dtpFromDate()->setDate(QDate::currentDate().addDays(-1));
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    // Each statement with its one execution and the rows it fetched.
    QStringList listed;
    for (int i = 0; i < w->lstTrace()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = w->lstTrace()->topLevelItem(i);
        listed << row->text(1) + QLatin1Char('|') + row->text(7) + QLatin1Char('|') + row->text(8);
    }
    EXPECT_TRUE(listed.contains(QStringLiteral("1|1.0|") + shop))
        << qPrintable(listed.join(QLatin1Char('\n')));
    EXPECT_TRUE(listed.contains(QStringLiteral("1|3.0|") + customers))
        << qPrintable(listed.join(QLatin1Char('\n')));
    EXPECT_TRUE(listed.filter(QStringLiteral("'stopped'")).isEmpty())
        << qPrintable(listed.join(QLatin1Char('\n')));
}

TEST_F(TraceExecTest, NothingChosenWarnsAndStaysOpen)
{
    TfrmSQLCatch* w = OpenCatch();
    ASSERT_NE(w, nullptr);
    bool stillOpen = false;
    ScriptedPrompter prompter([&](QDialog& d) {
        if (auto* dialog = qobject_cast<TfrmTraceExec*>(&d)) {
            dialog->show();
            QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
            stillOpen = dialog->isVisible();
            // Releasing the only pressed session button presses it again.
            QTest::mouseClick(dialog->btnUser(), Qt::LeftButton);
            EXPECT_TRUE(dialog->btnUser()->isChecked());
            QTest::mouseClick(dialog->btnCancel(), Qt::LeftButton);
            return d.result();
        }
        return ScriptedPrompter::press(d, IDOK);
    });
    ClickTool(w, w->Action(QStringLiteral("actStartTrace")));
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("トレース操作を行うセッションを選択して下さい。")});
    EXPECT_TRUE(stillOpen);
}

} // namespace
