// The execution plan frame on the sample database: the statements it sends, the plan tree
// and its copy, the statistics run, and the ways each of them refuses.

#include "explanfixture.h"

#include "common/testprompter.h"

#include "common/qzobjtype.h"
#include "platform/db/qzdberror.h"
#include "platform/excel/excelworkbook.h"
#include "shell/qzcomctrls.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QSplitterHandle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Three tables of the seed: order lines by their order's key, products by nothing but a
// full scan.
const QString kJoin =
    QStringLiteral("SELECT O.ORDER_ID, P.NAME, L.QUANTITY FROM TEA_ORDER O, TEA_ORDER_LINE L, TEA_PRODUCT P "
                   "WHERE L.ORDER_ID = O.ORDER_ID AND P.GRAMS = L.QUANTITY AND O.SHOP_CODE = 'TKY1'");

const QString kPlanQuery = QStringLiteral(
    "SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, COST, BYTES, OPTIMIZER FROM PLAN_TABLE "
    "START WITH ID = 0 AND STATEMENT_ID = 'VKQ' CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = 'VKQ' "
    "ORDER BY ID, PARENT_ID, POSITION");

const QString kPlanTableMissing =
    QStringLiteral("を使用できません。\n添付のスクリプトを実行して PLAN_TABLE を新規作成するか、\n"
                   "既存の PLAN_TABLE 名をオプション画面で設定してください。");

QString NodeDump(const QTreeWidgetItem* node, int depth)
{
    QString text = QString(depth * 2, QLatin1Char(' ')) + node->text(0);
    for (int c = 1; c < 4; ++c)
        text += QLatin1Char('|') + node->text(c);
    text += QLatin1Char('\n');
    for (int i = 0; i < node->childCount(); ++i)
        text += NodeDump(node->child(i), depth + 1);
    return text;
}

int OkBox(QDialog& box)
{
    return ScriptedPrompter::press(box, IDOK);
}

} // namespace

QStringList ExplanTest::StatValues() const
{
    QStringList values;
    for (int i = 0; i < frame->lstStat()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = frame->lstStat()->topLevelItem(i);
        values << row->text(0) + QStringLiteral(" = ") + row->text(1);
    }
    return values;
}

QString ExplanTest::PlanDump() const
{
    QString text;
    for (int i = 0; i < frame->lstPlan()->topLevelItemCount(); ++i)
        text += NodeDump(frame->lstPlan()->topLevelItem(i), 0);
    return text;
}

TEST_F(ExplanTest, TheStatementTextIsTrimmedOfOneSemicolonAndCreateGetsNoParameters)
{
    Open("TEASHOP");
    struct Case
    {
        const char* given;
        const char* sql;
        int params;
    };
    const Case cases[] = {
        {"  SELECT * FROM TEA_SHOP;\r\n", "SELECT * FROM TEA_SHOP", 0},
        {"SELECT 1 FROM DUAL;;", "SELECT 1 FROM DUAL;", 0},
        {"\tSELECT :CODE FROM TEA_SHOP WHERE SHOP_CODE = :CODE",
         "SELECT :CODE FROM TEA_SHOP WHERE SHOP_CODE = :CODE", 1},
        {"create trigger T before insert on TEA_SHOP for each row begin :NEW.NAME := 'x'; end;",
         "create trigger T before insert on TEA_SHOP for each row begin :NEW.NAME := 'x'; end", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        frame->SetSQL(QString::fromUtf8(c.given));
        EXPECT_EQ(frame->SQL(), QString::fromUtf8(c.sql));
        EXPECT_EQ(frame->qryData()->params().count(), c.params);
    }
}

TEST_F(ExplanTest, ShowPlanExplainsInsideASavepointAndLeavesThePlanTableAsItWas)
{
    Open("TEASHOP");
    window->ExecuteSQL("UPDATE TEA_SHOP SET PHONE = '000' WHERE SHOP_CODE = 'TKY1'");
    frame->SetSQL(kJoin + QStringLiteral(";"));
    const qsizetype from = LogSize();
    frame->ShowPlan();
    EXPECT_EQ(MainStatements(from),
              (QStringList{"SAVEPOINT SV1", "DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = 'VKQ'",
                           "EXPLAIN PLAN SET STATEMENT_ID = 'VKQ' INTO PLAN_TABLE FOR " + kJoin, kPlanQuery,
                           "ROLLBACK WORK TO SV1"}));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM PLAN_TABLE"), "0");
    EXPECT_EQ(Value("SELECT PHONE FROM TEA_SHOP WHERE SHOP_CODE = 'TKY1'"), "000")
        << "the session's own pending work stays";
}

TEST_F(ExplanTest, TheJoinPlanShowsAsATreeAndCopiesAsIndentedLines)
{
    Open("TEASHOP");
    frame->SetSQL(kJoin);
    frame->ShowPlan();
    EXPECT_EQ(PlanDump(), "SELECT STATEMENT |OPTIMIZER_MODE = ALL_ROWS|75|13398\n"
                          "  HASH JOIN ||75|13398\n"
                          "    NESTED LOOPS ||72|4488\n"
                          "      TABLE ACCESS FULL|TEASHOP.TEA_ORDER|6|1650\n"
                          "      TABLE ACCESS BY INDEX ROWID|TEASHOP.TEA_ORDER_LINE|2|36\n"
                          "        INDEX RANGE SCAN|TEASHOP.TEA_ORDER_LINE_PK|2|0\n"
                          "    TABLE ACCESS FULL|TEASHOP.TEA_PRODUCT|2|5400\n");
    EXPECT_TRUE(frame->lstPlan()->topLevelItem(0)->isExpanded());

    const QString copy = frame->PlanText(QLatin1Char('\t'));
    EXPECT_EQ(copy, "SELECT STATEMENT \tOPTIMIZER_MODE = ALL_ROWS\t75\t13398\r\n"
                    "  ┗HASH JOIN \t\t75\t13398\r\n"
                    "    ┗NESTED LOOPS \t\t72\t4488\r\n"
                    "      ┗TABLE ACCESS FULL\tTEASHOP.TEA_ORDER\t6\t1650\r\n"
                    "      ┗TABLE ACCESS BY INDEX ROWID\tTEASHOP.TEA_ORDER_LINE\t2\t36\r\n"
                    "        ┗INDEX RANGE SCAN\tTEASHOP.TEA_ORDER_LINE_PK\t2\t0\r\n"
                    "    ┗TABLE ACCESS FULL\tTEASHOP.TEA_PRODUCT\t2\t5400\r\n");

    // ACCESS FULL lines are red in their operation column only.
    int red = 0;
    std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* node) {
        const bool full = node->text(0).contains("ACCESS FULL");
        EXPECT_EQ(node->foreground(0).color() == QColor(Qt::red), full) << node->text(0).toStdString();
        EXPECT_EQ(node->foreground(1).style(), Qt::NoBrush);
        red += full ? 1 : 0;
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->child(i));
    };
    visit(frame->lstPlan()->topLevelItem(0));
    EXPECT_GE(red, 2);

    // The copy command puts the same text on the clipboard, comma-separated when chosen.
    AppOption.PasteColumn = 1;
    frame->btnCopy()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), frame->PlanText(QLatin1Char(',')));
    EXPECT_EQ(main->MessageText(), "クリップボードに出力しました。");
}

TEST_F(ExplanTest, AShallowerLevelGoesUnderTheLastNodeAboveThatIsHigher)
{
    TqzTreeView tree;
    TqzPlanTreeFiller filler(&tree);
    for (const auto& [level, text] : std::initializer_list<std::pair<int, const char*>>{
             {0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}, {1, "E"}, {2, "F"}, {2, "G"}, {1, "H"}})
        filler.Add(level, QString::fromLatin1(text));
    QString dump;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        dump += NodeDump(tree.topLevelItem(i), 0);
    EXPECT_EQ(dump, "A|||\n"
                    "  B|||\n"
                    "    C|||\n"
                    "      D|||\n"
                    "  E|||\n"
                    "    F|||\n"
                    "    G|||\n"
                    "  H|||\n");
}

TEST_F(ExplanTest, APlanTableThatCannotBeUsedIsNamedAndNothingElseChanges)
{
    Open("TEASHOP");
    frame->SetSQL("SELECT * FROM TEA_SHOP");
    frame->ShowPlan();
    const QString previous = PlanDump();
    window->ExecuteSQL("UPDATE TEA_SHOP SET PHONE = '000' WHERE SHOP_CODE = 'TKY1'");
    frame->SetSQL(kJoin);

    // A name that is not a plain table name never reaches the database: the second one
    // would turn the DELETE into one that succeeds.
    for (const char* table :
         {"NO_PLAN", "PLAN_TABLE WHERE 1 = 0 --", "PLAN_TABLE; DROP TABLE TEA_SHOP", "A.B.C"}) {
        SCOPED_TRACE(table);
        AppOption.PlanTable = QString::fromUtf8(table);
        const qsizetype from = LogSize();
        ScriptedPrompter prompter(OkBox);
        frame->ShowPlan();
        EXPECT_EQ(prompter.texts(), QStringList{AppOption.PlanTable + kPlanTableMissing});
        EXPECT_EQ(MainStatements(from), (QStringList{"SAVEPOINT SV1", "ROLLBACK WORK TO SV1"}));
        EXPECT_EQ(PlanDump(), previous);
    }
    EXPECT_EQ(Value("SELECT PHONE FROM TEA_SHOP WHERE SHOP_CODE = 'TKY1'"), "000");

    // Typed in lower case, the name is used as it stands.
    AppOption.PlanTable = "plan_table";
    frame->ShowPlan();
    EXPECT_NE(PlanDump(), previous);
}

TEST_F(ExplanTest, ARefusedExplainIsRolledBackAndPassedOn)
{
    Open("TEASHOP");
    frame->SetSQL("SELECT * FROM TEA_SHOP");
    frame->ShowPlan();
    const QString previous = PlanDump();
    frame->SetSQL("SELECT * FROM NO_SUCH_TABLE");
    const qsizetype from = LogSize();
    try {
        frame->ShowPlan();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "ORA-00942: table or view does not exist");
    }
    EXPECT_EQ(MainStatements(from).last(), "ROLLBACK WORK TO SV1");
    EXPECT_EQ(PlanDump(), previous);
}

TEST_F(ExplanTest, StatisticsOfAQueryAreTheSessionsDeltasAndItsRowCount)
{
    Open("QSADMIN");
    const QString sql = QStringLiteral("SELECT * FROM TEASHOP.TEA_ORDER_LINE ORDER BY PRICE");
    frame->SetSQL(sql);
    frame->ShowStat();
    const QStringList values = StatValues();
    ASSERT_EQ(values.size(), 11);
    EXPECT_EQ(values.at(0), "recursive calls = 0");
    EXPECT_EQ(values.at(1), "db block gets = 0");
    EXPECT_TRUE(values.at(2).startsWith("consistent gets = ")) << values.at(2).toStdString();
    EXPECT_GE(values.at(2).section(" = ", 1).toLongLong(), 380) << "every row read by a full scan";
    EXPECT_EQ(values.at(4), "redo size = 0");
    // The execution and the fetches of its 380 rows (eight of up to 50): each a roundtrip.
    EXPECT_EQ(values.at(6), QStringLiteral("bytes received via SQL*Net from client = %1")
                                .arg(sql.toUtf8().size() + 200 + 8 * 150));
    EXPECT_EQ(values.at(7), "SQL*Net roundtrips to/from client = 9");
    EXPECT_EQ(values.at(8), "sorts (memory) = 1");
    EXPECT_EQ(values.at(9), "sorts (disk) = 0");
    EXPECT_EQ(values.at(10), "Rows processed = 380");
}

TEST_F(ExplanTest, AnUpdateIsMeasuredAndRolledBack)
{
    Open("QSADMIN");
    const QString points = QStringLiteral("SELECT SUM(POINTS) FROM TEASHOP.TEA_CUSTOMER");
    const QString before = Value(points);
    frame->SetSQL("UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID <= 3");
    const qsizetype from = LogSize();
    frame->ShowStat();
    const QStringList statements = MainStatements(from);
    const QStringList values = StatValues();
    EXPECT_EQ(values.at(1), "db block gets = 3");
    // A header for the statement, and per row one and the old and new value of POINTS.
    EXPECT_EQ(values.at(4), QStringLiteral("redo size = %1").arg(100 + 3 * (60 + 9 + 9)));
    EXPECT_EQ(values.at(10), "Rows processed = 3");
    EXPECT_EQ(Value(points), before) << "the change is gone";
    EXPECT_EQ(statements.first(), "SAVEPOINT SV2");
    EXPECT_EQ(statements.last(), "ROLLBACK WORK TO SV2");
    // Nothing holds the rows: another session can change them at once.
    database->setLockTimeout(200);
    window->Session().dbsBG->setAutoCommit(false);
    TqzQuery other;
    other.setConnection(window->Session().dbsBG);
    other.setSQL("UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 1");
    EXPECT_NO_THROW(other.execSQL());
    window->Session().dbsBG->rollback();
}

TEST_F(ExplanTest, DDLIsNotRunForStatistics)
{
    Open("QSADMIN");
    // The plan alone: the sample database explains no CREATE TABLE.
    frame->btnPlan()->click();
    for (const char* ddl : {"CREATE TABLE STAT_T (A NUMBER)", "DROP TABLE TEASHOP.TEA_SHOP", "COMMIT"}) {
        SCOPED_TRACE(ddl);
        frame->SetSQL(QString::fromUtf8(ddl));
        const qsizetype from = LogSize();
        ScriptedPrompter prompter(OkBox);
        frame->ShowData();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.texts().first().contains("SELECT、INSERT、UPDATE、DELETE、MERGE"));
        EXPECT_TRUE(MainStatements(from).isEmpty()) << MainStatements(from).join("\n").toStdString();
        EXPECT_TRUE(StatValues().at(10).endsWith(" = ")) << "no values measured";
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ALL_TABLES WHERE TABLE_NAME IN ('STAT_T', 'TEA_SHOP')"), "1");
}

TEST_F(ExplanTest, StatisticsViewsThatCannotBeReadStopBeforeTheStatement)
{
    Open("TEASHOP");
    frame->SetSQL("UPDATE TEA_CUSTOMER SET POINTS = 0");
    const qsizetype from = LogSize();
    ScriptedPrompter prompter(OkBox);
    frame->ShowStat();
    EXPECT_EQ(prompter.texts(), QStringList{"権限が不足している為、情報を表示する事が出来ません。"});
    EXPECT_EQ(MainStatements(from), (QStringList{"SAVEPOINT SV2", "ROLLBACK WORK TO SV2"}));
}

TEST_F(ExplanTest, AStatisticsSessionThatCannotLogOnIsTold)
{
    Open("QSADMIN");
    window->Session().dbsBG->setParam("User_Name", "NO_SUCH_USER");
    frame->SetSQL("SELECT * FROM DUAL");
    const qsizetype from = LogSize();
    ScriptedPrompter prompter(OkBox);
    frame->ShowStat();
    EXPECT_EQ(prompter.texts(), QStringList{"統計用セッションの接続に失敗しました。"});
    EXPECT_EQ(MainStatements(from), (QStringList{"SAVEPOINT SV2", "ROLLBACK WORK TO SV2"}));
}

TEST_F(ExplanTest, TheButtonsShowAndHideTheirPanes)
{
    Open("TEASHOP");
    host->show();
    EXPECT_TRUE(frame->lstStat()->isVisible());
    EXPECT_TRUE(frame->spl1()->isVisible());
    frame->btnStat()->click();
    EXPECT_FALSE(frame->lstStat()->isVisible());
    EXPECT_FALSE(frame->spl1()->isVisible());
    frame->btnPlan()->click();
    EXPECT_FALSE(frame->pnlPlan()->isVisible());
    EXPECT_FALSE(frame->btnCopy()->isEnabled());
    EXPECT_FALSE(frame->btnExcel()->isEnabled());

    // With both up, ShowData does nothing at all.
    const qsizetype from = LogSize();
    frame->SetSQL("SELECT * FROM TEA_SHOP");
    frame->ShowData();
    EXPECT_TRUE(MainStatements(from).isEmpty());
}

TEST_F(ExplanTest, ThePlanGoesToAWorkbook)
{
    Open("TEASHOP");
    frame->SetSQL(kJoin);
    frame->ShowPlan();
    AppOption.ExcelDir = folders.documentsDir() + "/";
    const QString target = folders.root() + "/plan";
    ScriptedPrompter prompter([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            EXPECT_EQ(files->windowTitle(), "名前を付けて保存");
            files->selectFile(target);
            return int(QDialog::Accepted);
        }
        return OkBox(dialog);
    });
    frame->btnExcel()->click();
    EXPECT_EQ(prompter.texts(), QStringList{"ファイルに出力しました。"});
    EXPECT_EQ(AppOption.ExcelDir, folders.root() + "/");
    ExcelWorkbook book = ExcelWorkbook::open(target + ".xlsx");
    EXPECT_EQ(std::get<QString>(book.cell(0, 1, 1)), "操作");
    EXPECT_EQ(std::get<QString>(book.cell(0, 1, 4)), "BYTE");
    EXPECT_EQ(std::get<QString>(book.cell(0, 2, 2)), "OPTIMIZER_MODE = ALL_ROWS");
    EXPECT_EQ(std::get<QString>(book.cell(0, 3, 1)),
              "  ┗" + frame->lstPlan()->topLevelItem(0)->child(0)->text(0));
}

TEST_F(ExplanTest, DoubleClickOpensTheObjectOfALine)
{
    Open("TEASHOP");
    QStringList opened;
    TqzObjectEditor editor;
    editor.Open = [&](TfrmObject&, const TqzOpenRequest& request) -> QWidget* {
        opened << request.Schema + "." + request.ObjectName;
        return nullptr;
    };
    TqzObjectEditors::Register(otTable, editor);
    frame->SetSQL("SELECT * FROM TEA_SHOP");
    frame->ShowPlan();
    QTreeWidgetItem* root = frame->lstPlan()->topLevelItem(0);
    frame->lstPlan()->setCurrentItem(root);
    frame->lstPlanDblClick();
    EXPECT_TRUE(opened.isEmpty()) << "the root names no object";
    frame->lstPlan()->setCurrentItem(root->child(0));
    frame->lstPlanDblClick();
    EXPECT_EQ(opened, QStringList{"TEASHOP.TEA_SHOP"});
    TqzObjectEditors::Unregister(otTable);
}

TEST_F(ExplanTest, BeforeVersion73TheCostColumnsAreBlank)
{
    database->setVersion("7.2.3.0.0");
    Open("TEASHOP");
    frame->SetSQL("SELECT * FROM TEA_SHOP");
    const qsizetype from = LogSize();
    frame->ShowPlan();
    EXPECT_TRUE(MainStatements(from).contains(
        "SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, ' ', ' ', OPTIMIZER FROM "
        "PLAN_TABLE "
        "START WITH ID = 0 AND STATEMENT_ID = 'VKQ' CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = 'VKQ' "
        "ORDER BY ID, PARENT_ID, POSITION"));
    EXPECT_EQ(PlanDump(), "SELECT STATEMENT |OPTIMIZER_MODE = ALL_ROWS| | \n"
                          "  TABLE ACCESS FULL|TEASHOP.TEA_SHOP| | \n");
}

TEST_F(ExplanTest, EscapeWhileAQuerysRowsAreCountedShowsTheCountSoFar)
{
    Open("QSADMIN");
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    frame->SetSQL("SELECT * FROM TEASHOP.TEA_ORDER_LINE");
    // The key arrives while the frame looks at the events between rows.
    QTimer::singleShot(0, frame, [this] { QTest::keyClick(frame->lstPlan(), Qt::Key_Escape); });
    frame->ShowStat();
    const QString rows = StatValues().at(10);
    EXPECT_TRUE(rows.startsWith("Rows processed = ")) << rows.toStdString();
    const qint64 count = rows.section(" = ", 1).toLongLong();
    EXPECT_GE(count, 1);
    EXPECT_LT(count, 380);
}

TEST_F(ExplanTest, CopyAsksFirstWhenTheOptionsSaySoAndKeepsTheSeparatorChosen)
{
    Open("TEASHOP");
    frame->SetSQL("SELECT * FROM TEA_SHOP");
    frame->ShowPlan();
    AppOption.PasteDialog = true;
    AppOption.PasteCompDialog = true;
    AppOption.PasteColumn = 0;
    QGuiApplication::clipboard()->setText("before");
    {
        // No: nothing is copied.
        ScriptedPrompter prompter([](QDialog& box) { return ScriptedPrompter::press(box, IDNO); });
        frame->btnCopy()->click();
        EXPECT_EQ(prompter.texts(), QStringList{"結果をクリップボードにコピーしますか？"});
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    {
        ScriptedPrompter prompter([](QDialog& box) {
            auto& message = static_cast<TqzMessageDialog&>(box);
            if (!message.checkBoxes().isEmpty()) {
                EXPECT_EQ(message.checkBoxes().first()->text(),
                          "カンマ区切りにする(非チェック時はタブ区切り)");
                message.checkBoxes().first()->setChecked(true);
                return ScriptedPrompter::press(box, IDYES);
            }
            return ScriptedPrompter::press(box, IDOK);
        });
        frame->btnCopy()->click();
        EXPECT_EQ(prompter.texts(),
                  (QStringList{"結果をクリップボードにコピーしますか？", "クリップボードに出力しました。"}));
    }
    EXPECT_EQ(AppOption.PasteColumn, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "SELECT STATEMENT ,OPTIMIZER_MODE = ALL_ROWS,2,360\r\n"
                                                    "  ┗TABLE ACCESS FULL,TEASHOP.TEA_SHOP,2,360\r\n");
}

TEST_F(ExplanTest, TheOperationColumnTakesWhatTheOtherColumnsLeave)
{
    Open("TEASHOP");
    host->show();
    host->resize(1000, 600);
    QApplication::processEvents();
    QHeaderView* header = frame->hedPlan();
    const int expected = frame->lstPlan()->viewport()->width() - header->sectionSize(1) -
                         header->sectionSize(2) - header->sectionSize(3) - 20;
    EXPECT_EQ(header->sectionSize(0), std::max(30, expected));
    host->resize(300, 600);
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(0), 30) << "never narrower than 30";
}
