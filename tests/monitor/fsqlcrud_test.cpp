// The table access matrix opened from the ツール menu on the sample database: a session traced,
// its statements run, and 表示 classifies them from the trace files.

#include "toolmenufixture.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "monitor/fsqlcrud.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/fsql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QTimeEdit>

namespace {

class SQLCRUDTest : public ToolMenuFixture
{
protected:
    void SetUp() override
    {
        ToolMenuFixture::SetUp();
        AppOption.PlanTable = QStringLiteral("PLAN_TABLE");
        AppOption.PlanTableID = QStringLiteral("QZCRUD");
    }
    QStringList Matrix(TfrmSQLCRUD* w)
    {
        QStringList lines;
        for (int i = 0; i < w->lstCRUD()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w->lstCRUD()->topLevelItem(i);
            lines << QStringList{item->text(0), item->text(1), item->text(2),
                                 item->text(3), item->text(4), item->text(5)}
                         .join(QLatin1Char('|'));
        }
        return lines;
    }
    static void Tick(QListWidget* list, const QString& text, bool on)
    {
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << qPrintable(text);
        items.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
};

TEST_F(SQLCRUDTest, TracedStatementsGiveTheMatrix)
{
    // The statements are explained in the schema of the window's connection.
    TfrmObject* own = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(own, nullptr);
    TrcOption.Path = {own->DatabaseName() + QLatin1Char('=') +
                      Parameter(QStringLiteral("QSADMIN"), "user_dump_dest") + QLatin1Char('/')};
    auto traced = Open(QStringLiteral("TEASHOP"));
    traced->ExecuteSQL(QStringLiteral("ALTER SESSION SET SQL_TRACE = TRUE"));
    traced->ExecuteSQL(QStringLiteral("UPDATE TEA_SHOP SET NAME = NAME WHERE SHOP_CODE = 'ZZZZ'"));
    traced->OpenSQL(QStringLiteral("SELECT COUNT(*) FROM TEA_CUSTOMER WHERE CUSTOMER_ID = 1"))->close();
    traced->ExecuteSQL(QStringLiteral("ALTER SESSION SET SQL_TRACE = FALSE"));
    traced->ExecuteSQL(QStringLiteral("ROLLBACK"));

    TfrmSQLCRUD* w = OpenFromToolMenu<TfrmSQLCRUD>("actViewSQLCRUD");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("テーブルアクセス表 - TEASHOP @ ") + identifier);
    EXPECT_EQ(w->cmbOwner()->currentText(), QStringLiteral("TEASHOP"));
    ASSERT_GT(w->lstTable()->count(), 0);
    EXPECT_EQ(w->lstTable()->item(0)->text(), QStringLiteral("*"));
    EXPECT_EQ(w->lstTable()->item(0)->checkState(), Qt::Checked);
    w->dtpFromDate()->setDate(QDate::currentDate().addDays(-1));
    w->chkPerseSQL()->setChecked(false);

    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    const QStringList all = Matrix(w);
    EXPECT_TRUE(all.contains(
        QStringLiteral("TEA_SHOP|||*||UPDATE TEA_SHOP SET NAME = NAME WHERE SHOP_CODE = 'ZZZZ'")))
        << qPrintable(all.join(QLatin1Char('\n')));
    EXPECT_TRUE(all.filter(QStringLiteral("TEA_CUSTOMER||")).size() == 1)
        << qPrintable(all.join(QLatin1Char('\n')));

    // Only TEA_CUSTOMER ticked.
    Tick(w->lstTable(), QStringLiteral("*"), false);
    Tick(w->lstTable(), QStringLiteral("TEA_CUSTOMER"), true);
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    const QStringList one = Matrix(w);
    ASSERT_EQ(one.size(), 1) << qPrintable(one.join(QLatin1Char('\n')));
    EXPECT_TRUE(one.first().startsWith(QStringLiteral("TEA_CUSTOMER||")));

    // The statement goes to an SQL window that runs it with its plan.
    w->lstCRUD()->topLevelItem(0)->setSelected(true);
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    DoubleClick(w->lstCRUD(), w->lstCRUD()->topLevelItem(0));
    const QList<TfrmSQL*> sqlWindows = Windows<TfrmSQL>();
    ASSERT_EQ(sqlWindows.size(), 1);
    EXPECT_TRUE(sqlWindows.first()->btnExplan()->isChecked());
    EXPECT_EQ(sqlWindows.first()->txtSQL()->Text(), w->lstCRUD()->topLevelItem(0)->text(5));
    // TEASHOP may not read the session statistics that the plan pane shows beside the plan.
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("権限が不足している為、情報を表示する事が出来ません。")});
}

TEST_F(SQLCRUDTest, NothingTickedIsRefused)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    TrcOption.Path = {own->DatabaseName() + QLatin1Char('=') +
                      Parameter(QStringLiteral("QSADMIN"), "user_dump_dest") + QLatin1Char('/')};
    TfrmSQLCRUD* w = OpenFromToolMenu<TfrmSQLCRUD>("actViewSQLCRUD");
    ASSERT_NE(w, nullptr);
    Tick(w->lstTable(), QStringLiteral("*"), false);
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("対象テーブルを選択して下さい。")});
    EXPECT_EQ(w->lstCRUD()->topLevelItemCount(), 0);
}

} // namespace
