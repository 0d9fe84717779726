// The dictionary views the SQL tools read (code assist, palette, LOB editor): columns with
// hidden and virtual ones, index expressions, views, synonyms, and the declarations of
// stored program units, each as the owner, a reader and a DBA see them.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

using namespace dbtest;

namespace {

struct ProgramViewCase
{
    const char* sql;
    QStringList expected;
};

class ProgramViews : public SeedUsersFixture
{
protected:
    void check(TqzConnection& c, const ProgramViewCase* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(cases[i].sql);
            try {
                EXPECT_EQ(rows(c, QString::fromUtf8(cases[i].sql)), cases[i].expected);
            } catch (const EDatabaseError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }
    }
};

} // namespace

TEST_F(ProgramViews, ColumnsShowHiddenAndVirtualColumnsAsOracleDoes)
{
    const ProgramViewCase cases[] = {
        // ALL_TAB_COLS lists the hidden column of the function-based index without a
        // COLUMN_ID; ALL_TAB_COLUMNS does not list it.
        {"SELECT COLUMN_NAME, NVL(TO_CHAR(COLUMN_ID), '-'), HIDDEN_COLUMN, VIRTUAL_COLUMN, DATA_TYPE, "
         "DATA_LENGTH, "
         "CHAR_LENGTH, CHAR_USED, DATA_DEFAULT FROM USER_TAB_COLS WHERE TABLE_NAME = 'TEA_PRODUCT' "
         "AND COLUMN_NAME IN ('NAME', 'PRICE_WITH_TAX', 'SYS_NC00012$', 'CREATED_AT') ORDER BY "
         "INTERNAL_COLUMN_ID",
         {"NAME|3|NO|NO|VARCHAR2|240|60|C|<null>", "CREATED_AT|10|NO|NO|DATE|7|0|<null>|SYSDATE",
          "PRICE_WITH_TAX|11|NO|YES|NUMBER|22|0|<null>|ROUND(\"UNIT_PRICE\"*1.08)",
          "SYS_NC00012$|-|YES|YES|VARCHAR2|240|60|C|UPPER(\"NAME\")"}},
        {"SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'TEA_PRODUCT'", {"11"}},
        {"SELECT COUNT(*) FROM USER_TAB_COLS WHERE TABLE_NAME = 'TEA_PRODUCT'", {"12"}},
        // The virtual column is computed from the row.
        {"SELECT UNIT_PRICE, PRICE_WITH_TAX FROM TEA_PRODUCT WHERE PRODUCT_ID IN (1, 2) ORDER BY 1",
         {"800.5|865", "1500|1620"}},
        // Comments of every column, NULL where none was written.
        {"SELECT COLUMN_NAME, COMMENTS FROM USER_COL_COMMENTS WHERE TABLE_NAME = 'TEA_PRODUCT' "
         "AND COLUMN_NAME IN ('NAME', 'GRAMS', 'PRICE_WITH_TAX') ORDER BY 1",
         {QStringLiteral("GRAMS|<null>"), QStringLiteral("NAME|商品名"),
          QStringLiteral("PRICE_WITH_TAX|税込単価（円）")}},
        // The function-based index: its type, its hidden column and its expression.
        {"SELECT INDEX_TYPE, UNIQUENESS FROM USER_INDEXES WHERE INDEX_NAME = 'TEA_PRODUCT_UPPER_NAME_IX'",
         {"FUNCTION-BASED NORMAL|NONUNIQUE"}},
        {"SELECT COLUMN_NAME, COLUMN_POSITION, COLUMN_LENGTH, DESCEND FROM USER_IND_COLUMNS "
         "WHERE INDEX_NAME = 'TEA_PRODUCT_UPPER_NAME_IX'",
         {"SYS_NC00012$|1|240|ASC"}},
        {"SELECT INDEX_NAME, TABLE_OWNER, TABLE_NAME, COLUMN_EXPRESSION, COLUMN_POSITION FROM "
         "USER_IND_EXPRESSIONS",
         {"TEA_PRODUCT_UPPER_NAME_IX|TEASHOP|TEA_PRODUCT|UPPER(\"NAME\")|1"}},
        // Key columns of a composite primary key, in order.
        {"SELECT COLUMN_NAME, POSITION FROM USER_CONS_COLUMNS WHERE CONSTRAINT_NAME = 'TEA_ORDER_LINE_PK' "
         "ORDER BY POSITION",
         {"ORDER_ID|1", "LINE_NO|2"}},
        // A view over a join keeps its text as written.
        {"SELECT VIEW_NAME, TEXT_LENGTH FROM USER_VIEWS WHERE VIEW_NAME = 'TEA_PRODUCT_V'",
         {"TEA_PRODUCT_V|156"}},
    };
    check(*owner, cases, std::size(cases));
    // The virtual column is computed for new rows and cannot be written.
    exec(*owner, "INSERT INTO TEA_PRODUCT (PRODUCT_ID, PRODUCT_CODE, NAME, CATEGORY_ID, UNIT_PRICE) "
                 "VALUES (99, 'T00099', 'X', 1, 100)");
    EXPECT_EQ(rows(*owner, "SELECT PRICE_WITH_TAX FROM TEA_PRODUCT WHERE PRODUCT_ID = 99"),
              QStringList{"108"});
    EXPECT_EQ(error(*owner,
                    "INSERT INTO TEA_PRODUCT (PRODUCT_ID, PRODUCT_CODE, NAME, CATEGORY_ID, UNIT_PRICE, "
                    "PRICE_WITH_TAX) VALUES (98, 'T00098', 'X', 1, 100, 108)"),
              "ORA-54013: INSERT operation disallowed on virtual columns");
    EXPECT_EQ(error(*owner, "UPDATE TEA_PRODUCT SET PRICE_WITH_TAX = 1 WHERE PRODUCT_ID = 99"),
              "ORA-54017: UPDATE operation disallowed on virtual columns");
    exec(*owner, "ROLLBACK");
    EXPECT_EQ(
        rows(*owner, "SELECT TEXT FROM USER_VIEWS WHERE VIEW_NAME = 'TEA_PRODUCT_V'"),
        QStringList{"SELECT P.PRODUCT_ID, P.PRODUCT_CODE, P.NAME, C.NAME AS CATEGORY_NAME, P.UNIT_PRICE\n"
                    "  FROM TEA_PRODUCT P JOIN TEA_CATEGORY C ON C.CATEGORY_ID = P.CATEGORY_ID"});
    // ALL_TAB_COLS is a newer view: it does not exist on an 8.1 server, and VIRTUAL_COLUMN
    // only from 11.1.
    database->setVersion("10.2.0.1.0");
    EXPECT_TRUE(error(*owner, "SELECT VIRTUAL_COLUMN FROM USER_TAB_COLS").startsWith("ORA-00904"));
    database->setVersion("8.1.7.0.0");
    EXPECT_EQ(error(*owner, "SELECT COUNT(*) FROM ALL_TAB_COLS"), "ORA-00942: table or view does not exist");
}

TEST_F(ProgramViews, SynonymsToAnotherSchemaAndPublicOnes)
{
    const ProgramViewCase cases[] = {
        {"SELECT SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, NVL(DB_LINK, '-') FROM USER_SYNONYMS ORDER BY 1",
         {"TEA_PRODUCT|TEASHOP|TEA_PRODUCT|-", "TEA_PRODUCT_V|TEASHOP|TEA_PRODUCT_V|-",
          "TEA_SHOP|TEASHOP|TEA_SHOP|-"}},
        {"SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = 'PUBLIC' ORDER "
         "BY 2",
         {"PUBLIC|PLAN_TABLE|SYS|PLAN_TABLE$", "PUBLIC|TEA_CATEGORY|TEASHOP|TEA_CATEGORY"}},
        // Through the synonym, the reader's query reaches the owner's table.
        {"SELECT COUNT(*) FROM TEA_PRODUCT", {"40"}},
    };
    check(*reader, cases, std::size(cases));
}

TEST_F(ProgramViews, PackageDeclarationsBecomeArgumentRows)
{
    const ProgramViewCase cases[] = {
        // One row per subprogram; overloaded names numbered; the package's own row first.
        {"SELECT NVL(PROCEDURE_NAME, '-'), SUBPROGRAM_ID, NVL(OVERLOAD, '-'), OBJECT_TYPE FROM "
         "USER_PROCEDURES "
         "WHERE OBJECT_NAME = 'TEA_ORDER_PKG' ORDER BY SUBPROGRAM_ID",
         {"-|0|-|PACKAGE", "ADD_ORDER|1|1|PACKAGE", "ADD_ORDER|2|2|PACKAGE", "ADD_LINE|3|-|PACKAGE",
          "SET_STATUS|4|-|PACKAGE", "ORDER_TOTAL|5|-|PACKAGE", "IS_SHIPPED|6|-|PACKAGE",
          "OPEN_ORDER_COUNT|7|-|PACKAGE", "PRINT_SUMMARY|8|-|PACKAGE"}},
        // Standalone units: subprogram 1, no procedure name.
        {"SELECT OBJECT_NAME, NVL(PROCEDURE_NAME, '-'), SUBPROGRAM_ID, OBJECT_TYPE, DETERMINISTIC "
         "FROM USER_PROCEDURES WHERE OBJECT_NAME IN ('TEA_TAX', 'TEA_RECALC_POINTS') ORDER BY 1",
         {"TEA_RECALC_POINTS|-|1|PROCEDURE|NO", "TEA_TAX|-|1|FUNCTION|YES"}},
        // The first overload: positions, modes; CHAR and NUMBER as declared.
        {"SELECT ARGUMENT_NAME, POSITION, SEQUENCE, DATA_LEVEL, DATA_TYPE, IN_OUT FROM USER_ARGUMENTS "
         "WHERE PACKAGE_NAME = 'TEA_ORDER_PKG' AND OBJECT_NAME = 'ADD_ORDER' AND OVERLOAD = '1' ORDER BY "
         "SEQUENCE",
         {"P_CUSTOMER_ID|1|1|0|NUMBER|IN", "P_SHOP_CODE|2|2|0|CHAR|IN", "P_ORDER_ID|3|3|0|NUMBER|OUT"}},
        // The second: an index-by table of records expands into DATA_LEVEL 1 and 2 rows.
        {"SELECT NVL(ARGUMENT_NAME, '-'), POSITION, SEQUENCE, DATA_LEVEL, DATA_TYPE, NVL(TYPE_NAME, '-'), "
         "NVL(TYPE_SUBNAME, '-') FROM USER_ARGUMENTS WHERE OBJECT_NAME = 'ADD_ORDER' AND OVERLOAD = '2' "
         "ORDER BY SEQUENCE",
         {"P_CUSTOMER_ID|1|1|0|NUMBER|-|-", "P_SHOP_CODE|2|2|0|CHAR|-|-",
          "P_LINES|3|3|0|PL/SQL TABLE|TEA_ORDER_PKG|T_LINES", "-|1|4|1|PL/SQL RECORD|TEA_ORDER_PKG|T_LINE",
          "PRODUCT_ID|1|5|2|NUMBER|-|-", "QUANTITY|2|6|2|NUMBER|-|-", "PRICE|3|7|2|NUMBER|-|-",
          "P_ORDER_ID|4|8|0|NUMBER|-|-"}},
        // An anchored type takes the column's type; IN OUT is spelt IN/OUT.
        {"SELECT ARGUMENT_NAME, DATA_TYPE, DATA_LENGTH, IN_OUT FROM USER_ARGUMENTS WHERE OBJECT_NAME = "
         "'SET_STATUS' "
         "ORDER BY SEQUENCE",
         {"P_ORDER_ID|NUMBER|<null>|IN", "P_STATUS|VARCHAR2|10|IN/OUT"}},
        // Functions: the result is position 0 without a name; a parameterless function has
        // only that row; BOOLEAN is PL/SQL BOOLEAN.
        {"SELECT OBJECT_NAME, NVL(ARGUMENT_NAME, '-'), POSITION, SEQUENCE, DATA_TYPE, IN_OUT FROM "
         "USER_ARGUMENTS "
         "WHERE OBJECT_NAME IN ('OPEN_ORDER_COUNT', 'IS_SHIPPED') ORDER BY 1, SEQUENCE",
         {"IS_SHIPPED|-|0|1|PL/SQL BOOLEAN|OUT", "IS_SHIPPED|P_ORDER_ID|1|2|NUMBER|IN",
          "OPEN_ORDER_COUNT|-|0|1|NUMBER|OUT"}},
        // A procedure without parameters: one placeholder row.
        {"SELECT NVL(ARGUMENT_NAME, '-'), POSITION, SEQUENCE, DATA_LEVEL, NVL(DATA_TYPE, '-') FROM "
         "USER_ARGUMENTS "
         "WHERE OBJECT_NAME = 'PRINT_SUMMARY'",
         {"-|1|0|0|-"}},
        // A defaulted parameter keeps its default as written.
        {"SELECT ARGUMENT_NAME, NVL(DEFAULT_VALUE, '-'), NVL(PACKAGE_NAME, '-') FROM USER_ARGUMENTS "
         "WHERE OBJECT_NAME = 'TEA_RECALC_POINTS' ORDER BY POSITION",
         {"P_CUSTOMER_ID|-|-", "P_RATE|0.01|-"}},
    };
    check(*owner, cases, std::size(cases));
}

TEST_F(ProgramViews, SourceAndDependenciesOfTheUnits)
{
    const ProgramViewCase cases[] = {
        // Line 1 starts at the kind keyword; every line but the last keeps its line feed.
        {"SELECT LINE, TEXT FROM USER_SOURCE WHERE NAME = 'TEA_TAX' ORDER BY LINE",
         {"1|FUNCTION TEA_TAX(P_AMOUNT IN NUMBER) RETURN NUMBER DETERMINISTIC IS\n", "2|BEGIN\n",
          "3|  RETURN ROUND(P_AMOUNT * 0.08);\n", "4|END TEA_TAX;"}},
        {"SELECT TYPE, COUNT(*) FROM USER_SOURCE WHERE NAME = 'TEA_ORDER_PKG' GROUP BY TYPE ORDER BY 1",
         {"PACKAGE|22", "PACKAGE BODY|58"}},
        {"SELECT TEXT FROM USER_SOURCE WHERE NAME = 'TEA_ORDER_PKG' AND TYPE = 'PACKAGE' AND LINE = 2",
         {QStringLiteral("  -- 受注の登録と集計\n")}},
        {"SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'TEA_ORDER_PKG' ORDER BY 1",
         {"PACKAGE|VALID", "PACKAGE BODY|VALID"}},
        // Units depend on SYS.STANDARD, a body on its package, and on what they name.
        {"SELECT TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES "
         "WHERE NAME = 'TEA_ORDER_PKG' ORDER BY 1, 3",
         {"PACKAGE|SYS|STANDARD|PACKAGE", "PACKAGE|TEASHOP|TEA_ORDER|TABLE",
          "PACKAGE|TEASHOP|TEA_PRODUCT|TABLE", "PACKAGE BODY|SYS|STANDARD|PACKAGE",
          "PACKAGE BODY|TEASHOP|TEA_ORDER|TABLE", "PACKAGE BODY|TEASHOP|TEA_ORDER_LINE|TABLE",
          "PACKAGE BODY|TEASHOP|TEA_ORDER_PKG|PACKAGE", "PACKAGE BODY|TEASHOP|TEA_ORDER_SEQ|SEQUENCE"}},
    };
    check(*owner, cases, std::size(cases));

    // Views depend on what their query names, as it is now.
    const ProgramViewCase views[] = {
        {"SELECT NAME, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES "
         "WHERE TYPE = 'VIEW' ORDER BY 1, 3",
         {"TEA_PRODUCT_V|TEASHOP|TEA_CATEGORY|TABLE", "TEA_PRODUCT_V|TEASHOP|TEA_PRODUCT|TABLE",
          "TEA_SALES_SUMMARY_V|TEASHOP|TEA_ORDER|TABLE", "TEA_SALES_SUMMARY_V|TEASHOP|TEA_ORDER_LINE|TABLE",
          "TEA_SHOP_LIST_V|TEASHOP|TEA_SHOP|TABLE"}},
    };
    check(*owner, views, std::size(views));
    exec(*owner, "CREATE VIEW TEA_CHEAP_V AS SELECT NAME FROM TEA_PRODUCT_V WHERE UNIT_PRICE < 500");
    EXPECT_EQ(
        rows(*owner,
             "SELECT REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE NAME = 'TEA_CHEAP_V'"),
        QStringList{"TEA_PRODUCT_V|VIEW"});
    // The reader sees the dependencies of the views granted to it.
    EXPECT_EQ(rows(*reader,
                   "SELECT DISTINCT NAME FROM ALL_DEPENDENCIES WHERE OWNER = 'TEASHOP' AND TYPE = 'VIEW' "
                   "ORDER BY 1"),
              (QStringList{"TEA_PRODUCT_V", "TEA_SALES_SUMMARY_V"}));
}

TEST_F(ProgramViews, ViewDependenciesFollowEveryChangeOfTheViews)
{
    const QString depends =
        QStringLiteral("SELECT REFERENCED_NAME FROM USER_DEPENDENCIES WHERE NAME = 'TEA_NAMES_V' ORDER BY 1");
    exec(*owner, "CREATE VIEW TEA_NAMES_V AS SELECT NAME FROM TEA_PRODUCT");
    EXPECT_EQ(rows(*owner, depends), QStringList{"TEA_PRODUCT"});
    // Another session replaces the view: the next read sees the new query's tables.
    auto other = connect(QStringLiteral("TEASHOP"));
    exec(*other, "CREATE OR REPLACE VIEW TEA_NAMES_V AS SELECT C.NAME FROM TEA_CATEGORY C "
                 "WHERE EXISTS (SELECT 1 FROM TEA_SHOP) ORDER BY (SELECT COUNT(*) FROM TEA_STAFF)");
    // The subqueries of WHERE and ORDER BY are read too.
    EXPECT_EQ(rows(*owner, depends), (QStringList{"TEA_CATEGORY", "TEA_SHOP", "TEA_STAFF"}));
    // Read first inside a transaction that rolls back: the next read still has the rows.
    exec(*other, "CREATE OR REPLACE VIEW TEA_NAMES_V AS SELECT NAME FROM TEA_CUSTOMER");
    exec(*owner, "UPDATE TEA_SHOP SET SHOP_CODE = SHOP_CODE WHERE 1 = 0");
    EXPECT_EQ(rows(*owner, depends), QStringList{"TEA_CUSTOMER"});
    exec(*owner, "ROLLBACK");
    EXPECT_EQ(rows(*owner, depends), QStringList{"TEA_CUSTOMER"});
    exec(*owner, "DROP VIEW TEA_NAMES_V");
    EXPECT_EQ(rows(*owner, depends), QStringList{});
}

TEST_F(ProgramViews, PrivilegesDecideWhatEachUserSees)
{
    // The reader holds no grant on the package; TEA_TAX is granted to PUBLIC.
    const ProgramViewCase readerCases[] = {
        {"SELECT DISTINCT OBJECT_NAME FROM ALL_PROCEDURES WHERE OWNER = 'TEASHOP' ORDER BY 1", {"TEA_TAX"}},
        {"SELECT COUNT(*) FROM ALL_ARGUMENTS WHERE PACKAGE_NAME = 'TEA_ORDER_PKG'", {"0"}},
        {"SELECT COUNT(*) FROM ALL_SOURCE WHERE NAME = 'TEA_TAX'", {"4"}},
        {"SELECT COUNT(*) FROM USER_SOURCE", {"0"}},
        {"SELECT COUNT(*) FROM ALL_TAB_COLS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'TEA_ORDER'", {"0"}},
        {"SELECT COUNT(*) FROM ALL_TAB_COLS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'TEA_PRODUCT'", {"12"}},
        {"SELECT COUNT(*) FROM ALL_IND_EXPRESSIONS", {"1"}},
    };
    check(*reader, readerCases, std::size(readerCases));
    for (const char* view : {"DBA_SOURCE", "DBA_ARGUMENTS", "DBA_PROCEDURES", "DBA_DEPENDENCIES",
                             "DBA_TAB_COLS", "DBA_IND_EXPRESSIONS"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(error(*reader, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(view))),
                  "ORA-00942: table or view does not exist");
    }
    // A DBA sees every unit through ALL_ and DBA_ alike.
    const ProgramViewCase adminCases[] = {
        {"SELECT COUNT(DISTINCT OBJECT_NAME) FROM ALL_PROCEDURES WHERE OWNER = 'TEASHOP'", {"6"}},
        {"SELECT COUNT(*) FROM DBA_ARGUMENTS WHERE OWNER = 'TEASHOP' AND PACKAGE_NAME = 'TEA_ORDER_PKG'",
         {"24"}},
        {"SELECT COUNT(*) FROM USER_ARGUMENTS", {"0"}},
    };
    check(*admin, adminCases, std::size(adminCases));
}

TEST_F(ProgramViews, CreateOrReplaceRewritesTheDeclarations)
{
    exec(*owner, "CREATE PROCEDURE TEA_PING IS BEGIN NULL; END;");
    EXPECT_EQ(rows(*owner, "SELECT POSITION, SEQUENCE, NVL(DATA_TYPE, '-') FROM USER_ARGUMENTS "
                           "WHERE OBJECT_NAME = 'TEA_PING'"),
              QStringList{"1|0|-"});
    // Without OR REPLACE the name is taken; with it the declarations are replaced.
    EXPECT_EQ(error(*owner, "CREATE PROCEDURE TEA_PING(P_TEXT VARCHAR2) IS BEGIN NULL; END;"),
              "ORA-00955: name is already used by an existing object");
    exec(*owner, "CREATE OR REPLACE PROCEDURE TEA_PING(P_TEXT IN OUT NOCOPY VARCHAR2, P_AT DATE := SYSDATE) "
                 "IS BEGIN NULL; END;");
    EXPECT_EQ(rows(*owner,
                   "SELECT ARGUMENT_NAME, DATA_TYPE, IN_OUT, NVL(DEFAULT_VALUE, '-') FROM USER_ARGUMENTS "
                   "WHERE OBJECT_NAME = 'TEA_PING' ORDER BY SEQUENCE"),
              (QStringList{"P_TEXT|VARCHAR2|IN/OUT|-", "P_AT|DATE|IN|SYSDATE"}));
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'TEA_PING'"),
              QStringList{"1"});
    // A table's name cannot be reused, and a user without CREATE PROCEDURE may not create.
    EXPECT_EQ(error(*owner, "CREATE FUNCTION TEA_SHOP RETURN NUMBER IS BEGIN RETURN 1; END;"),
              "ORA-00955: name is already used by an existing object");
    EXPECT_EQ(error(*reader, "CREATE PROCEDURE TEA_X IS BEGIN NULL; END;"),
              "ORA-01031: insufficient privileges");
    // A body without its package declaration is stored, and invalid.
    exec(*owner, "CREATE PACKAGE BODY TEA_LONELY AS END;");
    EXPECT_EQ(rows(*owner, "SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'TEA_LONELY'"),
              QStringList{"PACKAGE BODY|INVALID"});
}

TEST_F(ProgramViews, DroppedObjectsTakeTheirRowsWithThem)
{
    // The hidden column goes with its function-based index.
    exec(*owner, "DROP INDEX TEA_PRODUCT_UPPER_NAME_IX");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM USER_TAB_COLS WHERE TABLE_NAME = 'TEA_PRODUCT'"),
              QStringList{"11"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM USER_IND_EXPRESSIONS"), QStringList{"0"});
    // A dropped unit leaves nothing behind, also when its object id is given again.
    exec(*owner, "CREATE PROCEDURE TEA_GONE(P_ID NUMBER) IS BEGIN NULL; END;");
    exec(*owner, "DROP PROCEDURE TEA_GONE");
    exec(*owner, "CREATE TABLE TEA_AFTER (ID NUMBER)");
    for (const char* view : {"USER_SOURCE", "USER_ARGUMENTS", "USER_PROCEDURES", "USER_DEPENDENCIES"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(rows(*owner, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN ('TEA_GONE', 'TEA_AFTER')")
                                   .arg(QLatin1String(view),
                                        QString::fromLatin1(QByteArray(view).contains("SOURCE") ||
                                                                    QByteArray(view).contains("DEPENDENCIES")
                                                                ? "NAME"
                                                                : "OBJECT_NAME"))),
                  QStringList{"0"});
    }
}
