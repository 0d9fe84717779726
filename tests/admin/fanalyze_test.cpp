// The statistics dialog on the sample database as QSADMIN: the statement of each type and
// option, statistics gathered and seen in ALL_TABLES, processed objects deselected, a failure
// and what was left reported with the counts, hostile names, a cluster's chained rows in the
// grid, and the dialog opened from the object list's menu.

#include "accounteditorfixture.h"

#include "admin/fanalyze.h"
#include "common/qzsub.h"
#include "grid/qzdbgrid.h"
#include "platform/db/qzquery.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QPushButton>

namespace {

class AnalyzeTest : public AccountEditorFixture
{
protected:
    void SetUp() override
    {
        AccountEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("QSADMIN"));
        ASSERT_NE(w, nullptr);
    }
    QString Stats(const QString& owner, const QString& table)
    {
        const QStringList rows =
            Rows("QSADMIN", "SELECT NVL(TO_CHAR(NUM_ROWS), '-') || ':' || NVL2(LAST_ANALYZED, 'A', '-') FROM "
                            "ALL_TABLES WHERE OWNER = " +
                                QuoteLiteral(owner) + " AND TABLE_NAME = " + QuoteLiteral(table));
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
    }
    static void Run(TfrmAnalyze& dialog) { QTest::mouseClick(dialog.btnOk(), Qt::LeftButton); }

    TfrmObject* w = nullptr;
};

TEST(AnalyzeStatements, EachTypeAndOptionHasItsStatement)
{
    using O = TqzAnalyzeOption;
    struct Case
    {
        int Type;
        O Option;
        const char* Schema;
        const char* Name;
        bool Cascade;
        const char* Statement;
    } cases[] = {
        {otTable, O::Compute, "SCOTT", "EMP", false,
         "BEGIN DBMS_STATS.GATHER_TABLE_STATS(OWNNAME => 'SCOTT', TABNAME => 'EMP', METHOD_OPT => 'FOR ALL "
         "INDEXED', CASCADE => FALSE); END;"},
        {otTable, O::Estimate, "SCOTT", "EMP", false,
         "BEGIN DBMS_STATS.GATHER_TABLE_STATS(OWNNAME => 'SCOTT', TABNAME => 'EMP', ESTIMATE_PERCENT => 20, "
         "METHOD_OPT => 'FOR ALL INDEXED', CASCADE => FALSE); END;"},
        {otTable, O::Delete, "SCOTT", "EMP", false,
         "BEGIN DBMS_STATS.DELETE_TABLE_STATS(OWNNAME => 'SCOTT', TABNAME => 'EMP'); END;"},
        {otIndex, O::Estimate, "SCOTT", "PK_EMP", false,
         "BEGIN DBMS_STATS.GATHER_INDEX_STATS(OWNNAME => 'SCOTT', INDNAME => 'PK_EMP', ESTIMATE_PERCENT => "
         "20); "
         "END;"},
        {otIndex, O::Compute, "SCOTT", "PK_EMP", false,
         "BEGIN DBMS_STATS.GATHER_INDEX_STATS(OWNNAME => 'SCOTT', INDNAME => 'PK_EMP'); END;"},
        {otIndex, O::Delete, "SCOTT", "PK_EMP", false,
         "BEGIN DBMS_STATS.DELETE_INDEX_STATS(OWNNAME => 'SCOTT', INDNAME => 'PK_EMP'); END;"},
        {otCluster, O::Compute, "S", "C", false, "ANALYZE CLUSTER S.C COMPUTE STATISTICS "},
        {otCluster, O::Estimate, "S", "C", false,
         "ANALYZE CLUSTER S.C ESTIMATE STATISTICS SAMPLE 20 PERCENT"},
        {otCluster, O::Delete, "S", "C", false, "ANALYZE CLUSTER S.C DELETE STATISTICS "},
        {otCluster, O::Structure, "S", "C", true, "ANALYZE CLUSTER S.C VALIDATE STRUCTURE CASCADE "},
        {otCluster, O::Structure, "S", "C", false, "ANALYZE CLUSTER S.C VALIDATE STRUCTURE "},
        {otCluster, O::Chain, "S", "C", false, "ANALYZE CLUSTER S.C LIST CHAINED ROWS "},
        {otTable, O::Chain, "S", "T", false, ""},
        {otIndex, O::Structure, "S", "I", false, ""},
        {otView, O::Compute, "S", "V", false, ""},
        {otSequence, O::Delete, "S", "Q", false, ""},
        // A name holding a quote cannot change the statement.
        {otTable, O::Compute, "QSADMIN", "it's", false,
         "BEGIN DBMS_STATS.GATHER_TABLE_STATS(OWNNAME => 'QSADMIN', TABNAME => '\"it''s\"', METHOD_OPT => "
         "'FOR "
         "ALL INDEXED', CASCADE => FALSE); END;"},
        {otCluster, O::Compute, "QSADMIN", "a b", false,
         "ANALYZE CLUSTER QSADMIN.\"a b\" COMPUTE STATISTICS "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnalyzeStatement(c.Type, c.Option, c.Schema, c.Name, "20", c.Cascade), c.Statement)
            << c.Type << ' ' << static_cast<int>(c.Option);
}

TEST_F(AnalyzeTest, StatisticsAreGatheredSeenInAllTablesAndTheObjectsDeselected)
{
    Execute("QSADMIN",
            {"CREATE TABLE ST1 (N NUMBER)", "INSERT INTO ST1 VALUES (1)", "INSERT INTO ST1 VALUES (2)",
             "CREATE TABLE ST2 (N NUMBER)", "CREATE SEQUENCE SQ1", "COMMIT"});
    ObjectWindowFixture::Select(w, {"QSADMIN"});
    SelectItems(w, {"ST1", "ST2", "SQ1"});
    EXPECT_EQ(Stats("QSADMIN", "ST1"), "-:-");
    TfrmAnalyze dialog(*w);
    dialog.show();
    EXPECT_TRUE(dialog.rdoComp()->isChecked());
    EXPECT_FALSE(dialog.txtSample()->isEnabled());
    EXPECT_FALSE(dialog.chkCascade()->isEnabled());
    {
        const ScriptedPrompter done(PressOK());
        Run(dialog);
        EXPECT_EQ(done.texts(), QStringList{"統計情報の収集が完了しました。"});
    }
    EXPECT_EQ(Stats("QSADMIN", "ST1"), "2:A");
    EXPECT_EQ(Stats("QSADMIN", "ST2"), "0:A");
    EXPECT_TRUE(SelectedNames(w).isEmpty());

    // Deleted again; a second run works on what is still selected: nothing.
    SelectItems(w, {"ST1"});
    QTest::mouseClick(dialog.rdoDel(), Qt::LeftButton, {}, QPoint(8, dialog.rdoDel()->height() / 2));
    {
        const ScriptedPrompter done(PressOK());
        Run(dialog);
        Run(dialog);
        EXPECT_EQ(done.texts(), (QStringList{"統計情報を削除しました。", "統計情報を削除しました。"}));
    }
    EXPECT_EQ(Stats("QSADMIN", "ST1"), "-:-");
    EXPECT_EQ(Stats("QSADMIN", "ST2"), "0:A");
}

TEST_F(AnalyzeTest, AFailureEndsTheRunAndTheCountsAreReportedWithWhatIsLeftSelected)
{
    Execute("QSADMIN",
            {"CREATE TABLE SF1 (N NUMBER)", "CREATE TABLE SF2 (N NUMBER)", "CREATE TABLE SF3 (N NUMBER)"});
    ObjectWindowFixture::Select(w, {"QSADMIN"});
    SelectItems(w, {"SF1", "SF2", "SF3"});
    database->injectError({"TABNAME => 'SF2'", 20000, 1, "injected"});
    TfrmAnalyze dialog(*w);
    dialog.show();
    QTest::mouseClick(dialog.rdoEst(), Qt::LeftButton, {}, QPoint(8, dialog.rdoEst()->height() / 2));
    EXPECT_TRUE(dialog.txtSample()->isEnabled());
    {
        const ScriptedPrompter answers(PressOK());
        Run(dialog);
        ASSERT_EQ(answers.count(), 2) << answers.texts().join('|').toStdString();
        EXPECT_TRUE(answers.texts().at(0).contains("ORA-20000"));
        EXPECT_EQ(answers.texts().at(1),
                  "統計情報の収集が完了しました。\r\n（完了 1 件／失敗 1 件／未処理 1 件）");
    }
    EXPECT_EQ(Stats("QSADMIN", "SF1"), "0:A");
    EXPECT_EQ(Stats("QSADMIN", "SF2"), "-:-");
    EXPECT_EQ(Stats("QSADMIN", "SF3"), "-:-");
    EXPECT_EQ(SelectedNames(w), (QStringList{"SF2", "SF3"}));
}

TEST_F(AnalyzeTest, AnEmptiedPercentageIsRefusedInTheDialog)
{
    Execute("QSADMIN", {"CREATE TABLE SE1 (N NUMBER)"});
    ObjectWindowFixture::Select(w, {"QSADMIN"});
    SelectItems(w, {"SE1"});
    TfrmAnalyze dialog(*w);
    dialog.show();
    QTest::mouseClick(dialog.rdoEst(), Qt::LeftButton, {}, QPoint(8, dialog.rdoEst()->height() / 2));
    Retype(dialog.txtSample(), "");
    {
        const ScriptedPrompter warn(PressOK());
        Run(dialog);
        EXPECT_EQ(warn.texts(), QStringList{"割合を入力して下さい。"});
    }
    EXPECT_EQ(Stats("QSADMIN", "SE1"), "-:-");
    EXPECT_EQ(SelectedNames(w), QStringList{"SE1"});
    // A percentage typed in: gathered.
    QTest::keyClicks(dialog.txtSample(), "50");
    {
        const ScriptedPrompter done(PressOK());
        Run(dialog);
        EXPECT_EQ(done.texts(), QStringList{"統計情報の収集が完了しました。"});
    }
    EXPECT_EQ(Stats("QSADMIN", "SE1"), "0:A");
}

TEST_F(AnalyzeTest, HostileTableNamesHaveTheirStatisticsGathered)
{
    QStringList names;
    QStringList create;
    for (const HostileName& h : kHostileNames)
        if (h.ObjectKind == HostileName::Table) {
            names << h.name();
            create << HostileCreateStatement(h, "QSADMIN");
        }
    Execute("QSADMIN", create);
    ObjectWindowFixture::Select(w, {"QSADMIN"});
    SelectItems(w, names);
    ASSERT_EQ(SelectedNames(w).size(), names.size());
    TfrmAnalyze dialog(*w);
    dialog.show();
    {
        const ScriptedPrompter done(PressOK());
        Run(dialog);
        EXPECT_EQ(done.texts(), QStringList{"統計情報の収集が完了しました。"});
    }
    for (const QString& name : names)
        EXPECT_EQ(Stats("QSADMIN", name), "0:A") << name.toStdString();
}

TEST_F(AnalyzeTest, AClusterListsItsChainedRowsInTheGrid)
{
    Execute("QSADMIN", {"CREATE TABLE CHAINED_ROWS (OWNER_NAME VARCHAR2(128), TABLE_NAME VARCHAR2(128), "
                        "CLUSTER_NAME VARCHAR2(128), PARTITION_NAME VARCHAR2(128), SUBPARTITION_NAME "
                        "VARCHAR2(128), HEAD_ROWID VARCHAR2(18), ANALYZE_TIMESTAMP DATE)",
                        "INSERT INTO CHAINED_ROWS (OWNER_NAME, TABLE_NAME) VALUES ('OLD', 'RUN')", "COMMIT"});
    ObjectWindowFixture::Select(w, {"TEASHOP", "CLUSTER"});
    SelectItems(w, {"TEA_SHOP_CLU"});
    ASSERT_EQ(SelectedNames(w), QStringList{"TEA_SHOP_CLU"});
    TfrmAnalyze dialog(*w);
    dialog.show();
    QTest::mouseClick(dialog.rdoCheck(), Qt::LeftButton, {}, QPoint(8, dialog.rdoCheck()->height() / 2));
    EXPECT_TRUE(dialog.chkCascade()->isEnabled());
    {
        const ScriptedPrompter done(PressOK());
        Run(dialog);
        EXPECT_EQ(done.texts(), QStringList{"構造チェックを完了しました。"});
    }
    EXPECT_FALSE(dialog.qryChain()->active());
    SelectItems(w, {"TEA_SHOP_CLU"});
    QTest::mouseClick(dialog.rdoChain(), Qt::LeftButton, {}, QPoint(8, dialog.rdoChain()->height() / 2));
    {
        const ScriptedPrompter done(PressOK());
        Run(dialog);
        EXPECT_EQ(done.texts(), QStringList{"連鎖行チェックを完了しました。"});
    }
    // Rows of earlier runs are shown too.
    ASSERT_TRUE(dialog.qryChain()->active());
    EXPECT_EQ(dialog.qryChain()->fields(0).asString(), "OLD");
}

TEST_F(AnalyzeTest, TheObjectListMenuOpensTheDialogModally)
{
    Execute("QSADMIN", {"CREATE TABLE SM1 (N NUMBER)"});
    ObjectWindowFixture::Select(w, {"QSADMIN"});
    SelectItems(w, {"SM1"});
    w->mnuObjectClick();
    QAction* analyze = w->Action("actAnalyze");
    ASSERT_TRUE(analyze->isEnabled());
    QString title;
    QTimer::singleShot(0, [&title] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TfrmAnalyze*>(top); dialog && dialog->isVisible()) {
                title = dialog->windowTitle();
                dialog->btnCancel()->click();
            }
    });
    analyze->trigger();
    EXPECT_EQ(title, "統計情報");
}

} // namespace
