// The SQL capture window: the row formats of the statement list, and the window opened from the
// ツール menu on the sample database reading a traced session's statements, by all sessions and
// by the ticked ones, and handing a statement to the index adviser.

#include "toolmenufixture.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "monitor/findexadviser.h"
#include "monitor/fsqlcatch.h"
#include "monitor/fsqlcrud.h"
#include "shell/qzcomctrls.h"
#include "sqleditor/qzmemo.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

TEST(SQLCatchRow, AveragesPerExecutionFromTwoOn)
{
    struct Case
    {
        qint64 Execs, Cpu, Elapsed, Disk, Query, Current, Rows;
        QStringList Expected;
    };
    const Case cases[] = {
        {1, 1500000, 2000000, 10, 4, 0, 7, {"12", "1", "1.5000", "2.0000", "10.0", "4.0", "0.0", "7.0", "S"}},
        {0, 300, 400, 2, 3, 1, 0, {"12", "0", "0.0003", "0.0004", "2.0", "3.0", "1.0", "0.0", "S"}},
        {3, 1500000, 3000000, 10, 6, 1, 3, {"12", "3", "0.5000", "1.0000", "3.3", "2.0", "0.3", "1.0", "S"}},
    };
    for (const Case& c : cases) {
        TTraceItem item;
        item.FSQL = QStringLiteral("S");
        item.FSID = QStringLiteral("12");
        item.FExecCount = c.Execs;
        item.FCPU = c.Cpu;
        item.FElapsed = c.Elapsed;
        item.FDisk = c.Disk;
        item.FQuery = c.Query;
        item.FCurrent = c.Current;
        item.FRows = c.Rows;
        EXPECT_EQ(SQLCatchRowTexts(item), c.Expected) << c.Execs;
    }
}

class SQLCatchTest : public ToolMenuFixture
{
protected:
    // A window of QSADMIN, with its database's trace folder recorded.
    TfrmObject* OpenWithTraceFolder()
    {
        TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
        if (own)
            TrcOption.Path = {own->DatabaseName() + QLatin1Char('=') +
                              Parameter(QStringLiteral("QSADMIN"), "user_dump_dest") + QLatin1Char('/')};
        return own;
    }

    QStringList Statements(TfrmSQLCatch* w)
    {
        QStringList lines;
        for (int i = 0; i < w->lstTrace()->topLevelItemCount(); ++i)
            lines << w->lstTrace()->topLevelItem(i)->text(1) + QLatin1Char('|') +
                         w->lstTrace()->topLevelItem(i)->text(8);
        return lines;
    }
};

TEST_F(SQLCatchTest, TheTracedSessionsStatementsAreListedWithTheirCounts)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(own, nullptr);
    TrcOption.Path = {own->DatabaseName() + QLatin1Char('=') +
                      Parameter(QStringLiteral("QSADMIN"), "user_dump_dest") + QLatin1Char('/')};
    auto traced = Open(QStringLiteral("TEASHOP"));
    const QString sid =
        QStringLiteral("%1").arg(Rows(QStringLiteral("QSADMIN"),
                                      QStringLiteral("SELECT SID FROM V$SESSION WHERE USERNAME = 'TEASHOP'"))
                                     .value(0)
                                     .toInt(),
                                 8);
    const QString shop = QStringLiteral("SELECT NAME FROM TEASHOP.TEA_SHOP WHERE SHOP_CODE = 'TKY1'");
    traced->ExecuteSQL(QStringLiteral("ALTER SESSION SET SQL_TRACE = TRUE"));
    traced->OpenSQL(shop)->close();
    traced->OpenSQL(shop)->close();
    traced->ExecuteSQL(QStringLiteral("ALTER SESSION SET SQL_TRACE = FALSE"));

    TfrmSQLCatch* w = OpenFromToolMenu<TfrmSQLCatch>("actViewSQLCatch");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("SQLキャッチ - QSADMIN @ ") + identifier);
    EXPECT_NE(Item(w->lstSession(), sid), nullptr);
    w->dtpFromDate()->setDate(QDate::currentDate().addDays(-1));
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    EXPECT_TRUE(Statements(w).contains(QStringLiteral("2|") + shop))
        << qPrintable(Statements(w).join(QLatin1Char('\n')));

    // Only the ticked sessions: none ticked gives nothing, the traced one its statements.
    w->rdoChosenSessions()->click();
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    EXPECT_EQ(w->lstTrace()->topLevelItemCount(), 0);
    QTreeWidgetItem* row = Item(w->lstSession(), sid);
    ASSERT_NE(row, nullptr);
    row->setCheckState(0, Qt::Checked);
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    EXPECT_TRUE(Statements(w).contains(QStringLiteral("2|") + shop))
        << qPrintable(Statements(w).join(QLatin1Char('\n')));

    // Unticking the summary lists each parse on its own.
    w->chkSummary()->setChecked(false);
    ClickTool(w, w->Action(QStringLiteral("actRefresh")));
    EXPECT_EQ(Statements(w).filter(shop).size(), 2);

    // The statement goes to a new index adviser, analysed at once.
    QTreeWidgetItem* statement = Item(w->lstTrace(), shop, 8);
    ASSERT_NE(statement, nullptr);
    Click(w->lstTrace(), statement);
    w->Action(QStringLiteral("actIndexAdviser"))->trigger();
    const QList<TfrmIndexAdviser*> advisers = Windows<TfrmIndexAdviser>();
    ASSERT_EQ(advisers.size(), 1);
    EXPECT_EQ(advisers.first()->txtSQL()->Text(), shop);
    ASSERT_EQ(advisers.first()->lstIndex()->topLevelItemCount(), 1);
    EXPECT_EQ(advisers.first()->lstIndex()->topLevelItem(0)->text(0), QStringLiteral("TEASHOP.TEA_SHOP"));
}

TEST_F(SQLCatchTest, ReleasingTheOnlyPressedSessionButtonPressesItAgain)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    TrcOption.Path = {own->DatabaseName() + QLatin1Char('=') +
                      Parameter(QStringLiteral("QSADMIN"), "user_dump_dest") + QLatin1Char('/')};
    TfrmSQLCatch* w = OpenFromToolMenu<TfrmSQLCatch>("actViewSQLCatch");
    ASSERT_NE(w, nullptr);
    const int users = w->lstSession()->topLevelItemCount();
    QTest::mouseClick(w->btnUser(), Qt::LeftButton);
    EXPECT_TRUE(w->btnUser()->isChecked());
    EXPECT_EQ(w->lstSession()->topLevelItemCount(), users);
    QTest::mouseClick(w->btnBG(), Qt::LeftButton);
    EXPECT_GT(w->lstSession()->topLevelItemCount(), users);
}

// The menu bar's entries: the window menu's title, or its items with "" for a separator.
QStringList MenuBarTitles(TfrmMain& main)
{
    QStringList titles;
    for (QAction* action : main.menuBar()->actions())
        titles << action->text();
    return titles;
}

QStringList MenuItems(TfrmMain& main, const QString& title)
{
    QStringList items;
    for (QAction* action : main.menuBar()->actions())
        if (action->text() == title && action->menu())
            for (QAction* item : action->menu()->actions())
                items << (item->isSeparator() ? QString() : item->text());
    return items;
}

TEST_F(SQLCatchTest, EachTraceWindowsOwnMenuStandsOnTheMenuBarWhileItIsInFront)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(own, nullptr);
    TrcOption.Path = {own->DatabaseName() + QLatin1Char('=') +
                      Parameter(QStringLiteral("QSADMIN"), "user_dump_dest") + QLatin1Char('/')};
    const QString catchMenu = QStringLiteral("SQLキャッチ(&O)");
    const QString crudMenu = QStringLiteral("テーブルアクセス表(&O)");

    TfrmSQLCatch* capture = OpenFromToolMenu<TfrmSQLCatch>("actViewSQLCatch");
    ASSERT_NE(capture, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(MenuItems(*main, catchMenu), (QStringList{"開始(&S)", "停止(&E)", "", "表示(&V)",
                                                        "トレースフォルダ選択", "", "SQL文をコピー(&C)"}));
    // It stands before 表示 and carries the window's own commands.
    const QStringList titles = MenuBarTitles(*main);
    EXPECT_EQ(titles.indexOf(catchMenu) + 1,
              titles.indexOf(main->Menu(QStringLiteral("mnuDisplay"))->title()));
    auto* menu = capture->findChild<QMenu*>(QStringLiteral("mnuObject"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->actions().contains(capture->Action(QStringLiteral("actRefresh"))));
    EXPECT_FALSE(capture->Action(QStringLiteral("actSQLCopy"))->isEnabled());

    TfrmSQLCRUD* crud = OpenFromToolMenu<TfrmSQLCRUD>("actViewSQLCRUD");
    ASSERT_NE(crud, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(MenuBarTitles(*main).contains(catchMenu));
    EXPECT_EQ(MenuItems(*main, crudMenu),
              (QStringList{"開始(&S)", "停止(&E)", "", "表示(&V)", "トレースフォルダ選択", "", "Excel出力",
                           "SQL文をコピー(&C)"}));
}

TEST_F(SQLCatchTest, TheStatementListsHintFollowsTheColumnUnderTheMouse)
{
    TfrmObject* own = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(own, nullptr);
    TrcOption.Path = {own->DatabaseName() + QLatin1Char('=') +
                      Parameter(QStringLiteral("QSADMIN"), "user_dump_dest") + QLatin1Char('/')};
    TfrmSQLCatch* w = OpenFromToolMenu<TfrmSQLCatch>("actViewSQLCatch");
    ASSERT_NE(w, nullptr);
    TqzListView* list = w->lstTrace();
    for (int column = 0; column < list->columnCount(); ++column)
        list->setColumnWidth(column, 30); // the columns end at 270
    const struct
    {
        int X;
        const char* Hint;
        const char* Long;
    } cases[] = {
        {5, "SID",
         "SQLを発行したセッションのIDを表示します。複数のセッションから実行されたSQLは、* が表示されます。"},
        {61, "CPU時間(秒)", "SQLの解析、実行、フェッチに費やした CPU時間の平均を秒数で表示します。"},
        {239, "行数", "SQLによって処理されたデータ行数の平均を表示します。"},
        {290, "行数",
         "SQLによって処理されたデータ行数の平均を表示します。"}, // beyond the last column: unchanged
        {265, "SQL文", "SQL文を表示します。"},
    };
    for (const auto& c : cases) {
        QTest::mouseMove(list->viewport(), QPoint(c.X, 5));
        QApplication::processEvents();
        EXPECT_EQ(list->toolTip(), QString::fromUtf8(c.Hint)) << c.X;
        EXPECT_EQ(list->statusTip(), QString::fromUtf8(c.Long)) << c.X;
    }
}

// The face of the 出力 button drops the output menu in both statement windows, once their list
// has rows.
TEST_F(SQLCatchTest, TheOutputButtonsFaceDropsTheOutputMenu)
{
    ASSERT_NE(OpenWithTraceFolder(), nullptr);
    TfrmSQLCatch* capture = OpenFromToolMenu<TfrmSQLCatch>("actViewSQLCatch");
    ASSERT_NE(capture, nullptr);
    TfrmSQLCRUD* crud = OpenFromToolMenu<TfrmSQLCRUD>("actViewSQLCRUD");
    ASSERT_NE(crud, nullptr);
    const std::pair<TqzToolForm*, TqzListView*> windows[] = {{capture, capture->lstTrace()},
                                                             {crud, crud->lstCRUD()}};
    for (const auto& [w, list] : windows) {
        QAction* output = w->Action(QStringLiteral("actOutput"));
        EXPECT_FALSE(output->isEnabled()) << qPrintable(w->objectName());
        Click(list, new QTreeWidgetItem(list, {QStringLiteral("1")}));
        ASSERT_TRUE(output->isEnabled()) << qPrintable(w->objectName());
        auto* menu = w->findChild<QMenu*>(QStringLiteral("popOutput"));
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(output->menu(), menu);
        bool shown = false;
        QTimer::singleShot(0, menu, [menu, &shown] {
            shown = menu->isVisible();
            menu->close();
        });
        ClickTool(w, output);
        QApplication::processEvents();
        EXPECT_TRUE(shown) << qPrintable(w->objectName());
    }
}

} // namespace
