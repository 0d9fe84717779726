// The refresh group editor's blocks and queries as exact text: the MAKE argument layout, the
// DESTROY, MAKE and COMMIT of a changed group in one block, and the start date expression.

#include "editors/schema/refgroupddl.h"

#include <gtest/gtest.h>

namespace {

TEST(RefreshGroupDDL, MakeBlockLayout)
{
    TqzRefreshGroupDef def;
    def.StartDate = "TO_DATE('2026/04/02 02:00:00', 'yyyy/MM/dd HH24:MI:SS')";
    def.Interval = "TRUNC(SYSDATE) + 1 + 2/24";
    def.RollbackSegment = "RBS1";
    def.PushDeferredRpc = false;
    def.RefreshAfterErrors = true;
    EXPECT_EQ(RefreshMakeLines("TEASHOP.TEA_NIGHTLY_RG",
                               {{"TEASHOP", "TEA_SALES_MONTHLY_MV"}, {"TEASHOP", "TEA_SALES_MV"}}, def),
              (QStringList{"BEGIN", "  SYS.DBMS_REFRESH.MAKE(", "    'TEASHOP.TEA_NIGHTLY_RG',",
                           "    'TEASHOP.TEA_SALES_MONTHLY_MV, TEASHOP.TEA_SALES_MV',",
                           "    TO_DATE('2026/04/02 02:00:00', 'yyyy/MM/dd HH24:MI:SS'),",
                           "    'TRUNC(SYSDATE) + 1 + 2/24',", "    FALSE,", "    TRUE,", "    0,",
                           "    'RBS1',", "    FALSE,", "    TRUE", "  );", "END;", "/"}));
}

TEST(RefreshGroupDDL, BlanksBecomeNullsOrAnEmptyLiteral)
{
    TqzRefreshGroupDef def; // push ticked, refresh after errors clear: a new group's defaults
    def.StartDate = "  ";
    def.RollbackSegment = " ";
    const QStringList lines = RefreshMakeLines("\"tea rg\"", {}, def);
    EXPECT_EQ(lines.mid(2, 9), (QStringList{"    '\"tea rg\"',", "    '',", "    NULL,", "    '',",
                                            "    FALSE,", "    TRUE,", "    0,", "    NULL,", "    TRUE,"}));
    EXPECT_EQ(lines.at(11), "    FALSE");
}

TEST(RefreshGroupDDL, MembersAreQuotedInsideTheLiteral)
{
    const QStringList lines =
        RefreshMakeLines("S.G", {{"TEASHOP ", "My MV"}, {"O'Brien", "MV"}}, TqzRefreshGroupDef{});
    EXPECT_EQ(lines.at(3), "    'TEASHOP.\"My MV\", \"O''Brien\".MV',");
}

TEST(RefreshGroupDDL, DestroyRemakeRefreshAndDelete)
{
    EXPECT_EQ(RefreshDestroyLines("TEASHOP", "TEA_NIGHTLY_RG"),
              (QStringList{"BEGIN SYS.DBMS_REFRESH.DESTROY('TEASHOP.TEA_NIGHTLY_RG');END;", "/"}));
    EXPECT_EQ(RefreshDestroyLines("TEASHOP", "rg'1").at(0),
              "BEGIN SYS.DBMS_REFRESH.DESTROY('TEASHOP.\"rg''1\"');END;");
    EXPECT_EQ(RefreshNowStatement("TEASHOP", "TEA_NIGHTLY_RG"),
              "BEGIN SYS.DBMS_REFRESH.REFRESH('TEASHOP.TEA_NIGHTLY_RG');COMMIT;END;");
    EXPECT_EQ(RefreshDeleteStatement("TEASHOP", "TEA_NIGHTLY_RG"),
              "BEGIN SYS.DBMS_REFRESH.DESTROY('TEASHOP.TEA_NIGHTLY_RG');COMMIT;END;");

    TqzRefreshGroupDef def;
    def.Interval = "SYSDATE + 1";
    const QStringList remake =
        RefreshRemakeLines("TEASHOP", "TEA_RG", "TEASHOP.TEA_RG", {{"TEASHOP", "TEA_SALES_MV"}}, def);
    EXPECT_EQ(remake,
              (QStringList{"BEGIN", "  SYS.DBMS_REFRESH.DESTROY('TEASHOP.TEA_RG');",
                           "  SYS.DBMS_REFRESH.MAKE(", "    'TEASHOP.TEA_RG',", "    'TEASHOP.TEA_SALES_MV',",
                           "    NULL,", "    'SYSDATE + 1',", "    FALSE,", "    TRUE,", "    0,",
                           "    NULL,", "    TRUE,", "    FALSE", "  );", "  COMMIT;", "END;", "/"}));
}

TEST(RefreshGroupDDL, StartDateKeepsATimeOfDayByTheLongerFormat)
{
    const QString date = "yyyy/MM/dd";
    EXPECT_EQ(StartDateExpression(QDateTime(QDate(2026, 4, 2), QTime(2, 0)), date, "HH:mm:ss", "HH24:MI:SS"),
              "TO_DATE('2026/04/02 02:00:00', 'yyyy/MM/dd HH24:MI:SS')");
    EXPECT_EQ(StartDateExpression(QDateTime(QDate(2026, 4, 2), QTime(0, 0)), date, "HH:mm:ss", "HH24:MI:SS"),
              "TO_DATE('2026/04/02', 'yyyy/MM/dd')");
    EXPECT_EQ(StartDateExpression(QDateTime(), date, "HH:mm:ss", "HH24:MI:SS"), "");
}

TEST(RefreshGroupDDL, QueriesByVersion)
{
    EXPECT_EQ(
        RefreshGroupQuery(190000),
        "SELECT NEXT_DATE, INTERVAL, ROLLBACK_SEG, PUSH_DEFERRED_RPC,REFRESH_AFTER_ERRORS FROM ALL_REFRESH "
        "WHERE ROWNER = :OWNER AND RNAME = :NAME");
    EXPECT_EQ(
        RefreshGroupQuery(70000),
        "SELECT NEXT_DATE, INTERVAL, ' ' ROLLBACK_SEG, 0 PUSH_DEFERRED_RPC, 0 REFRESH_AFTER_ERRORS FROM "
        "ALL_REFRESH WHERE ROWNER = :OWNER AND RNAME = :NAME");
    EXPECT_EQ(AvailableSnapshots({{"A", "X"}, {"B", "Y"}, {"A", "X"}}, {{"A", "X"}, {"C", "Z"}}),
              (QList<TqzMViewRef>{{"B", "Y"}, {"A", "X"}}));
}

} // namespace
