// The dictionary base tables SYS.USER$, SYS.OBJ$ and SYS.DEPENDENCY$: Oracle's numbers for
// users, roles and object types, the dependencies ALL_DEPENDENCIES shows by object id, and
// reading them only with the right to read the dictionary.

#include "sampletestenv.h"

using namespace dbtest;

TEST_F(SeedUsersFixture, BaseTablesNumberUsersAndObjectsAsOracleDoes)
{
    expectCases(
        *admin,
        {
            {"SELECT NAME, TYPE# FROM SYS.USER$ WHERE NAME IN ('TEASHOP', 'TEASHOP_READER', 'PUBLIC') "
             "ORDER BY NAME",
             {"PUBLIC|0", "TEASHOP|1", "TEASHOP_READER|0"}},
            {"SELECT O.NAME, O.TYPE#, O.STATUS FROM SYS.OBJ$ O, SYS.USER$ U WHERE O.OWNER# = U.USER# AND "
             "U.NAME = 'TEASHOP' AND O.NAME IN ('TEA_ORDER_PKG', 'TEA_PRODUCT', 'TEA_PRODUCT_V', "
             "'TEA_ORDER_SEQ', 'TEA_PRODUCT_PK') ORDER BY 1, 2",
             {"TEA_ORDER_PKG|9|1", "TEA_ORDER_PKG|11|1", "TEA_ORDER_SEQ|6|1", "TEA_PRODUCT|2|1",
              "TEA_PRODUCT_PK|1|1", "TEA_PRODUCT_V|4|1"}},
            // The no-column probe a tool runs before it reads them.
            {"SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1", {"1"}},
        });
}

TEST_F(SeedUsersFixture, BaseTableDependenciesMatchTheDependencyView)
{
    // Views included: their dependencies are worked out from their text.
    const QString byId = QStringLiteral(
        "SELECT O1.NAME, O2.NAME FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.OBJ$ O2, SYS.USER$ U "
        "WHERE D.D_OBJ# = O1.OBJ# AND D.P_OBJ# = O2.OBJ# AND O1.OWNER# = U.USER# AND U.NAME = 'TEASHOP' "
        "AND O1.TYPE# IN (4, 9) ORDER BY 1, 2");
    const QString byView = QStringLiteral(
        "SELECT NAME, REFERENCED_NAME FROM ALL_DEPENDENCIES WHERE OWNER = 'TEASHOP' AND TYPE IN ('VIEW', "
        "'PACKAGE') AND REFERENCED_OWNER <> 'SYS' ORDER BY 1, 2");
    const QStringList expected = rows(*admin, byView);
    EXPECT_TRUE(expected.contains(QStringLiteral("TEA_PRODUCT_V|TEA_CATEGORY")))
        << expected.join(',').toStdString();
    EXPECT_EQ(rows(*admin, byId), expected);
}

TEST_F(SeedUsersFixture, BaseTablesNeedTheRightToReadTheDictionary)
{
    for (const char* table : {"SYS.USER$", "SYS.OBJ$", "SYS.DEPENDENCY$"}) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table);
        EXPECT_TRUE(error(*reader, sql).startsWith(QStringLiteral("ORA-00942"))) << table;
        EXPECT_TRUE(error(*owner, sql).startsWith(QStringLiteral("ORA-00942"))) << table;
        EXPECT_EQ(error(*admin, sql), QString()) << table;
    }
}
