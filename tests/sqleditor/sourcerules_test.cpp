// The text rules of the source frame and its palette: column widths, proposed file names, the
// SQL text of tree and list selections and the palette's dictionary statements.

#include "common/qzobjtype.h"
#include "sqleditor/rpaletteobjecttree.h"
#include "sqleditor/rpaletterefsearch.h"
#include "sqleditor/rsourcefile.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A tab counts its full width wherever it stands, not the distance to the next tab stop: a, a tab
// of 8 and b give 1 + 8 + 1 = 10. In SELECT 社員 seven ASCII characters and two others give 7 + 2 *
// 2 = 11.
TEST(SourceStrByteLength, CountsAsciiOneTabsTheirWidthAndEveryOtherCharacterTwo)
{
    struct Case
    {
        QString text;
        int tabWidth;
        int width;
    } const cases[] = {
        {QStringLiteral("abc"), 8, 3},
        {QStringLiteral("表"), 8, 2},
        {QStringLiteral("\t"), 4, 4},
        {QStringLiteral("a\tb"), 8, 10},
        {QStringLiteral("ｱ"), 8, 2}, // half-width katakana: one byte in the code page, three in UTF-8
        {QStringLiteral("é"), 8, 2}, // one byte in neither
        {QStringLiteral("😀"), 8, 2}, // one character in two UTF-16 units
        {QString(), 8, 0},
        {QStringLiteral("SELECT 社員"), 8, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceStrByteLength(c.text, c.tabWidth), c.width) << c.text.toStdString();
}

TEST(SourceFileNames, TheProposedNameComesFromTheHostsSchemaAndNameBoxes)
{
    // The object name decides. Without it the schema is dropped too, and the fixed name Script.sql
    // is proposed.
    EXPECT_EQ(SourceDefaultFileName(QStringLiteral("SCOTT"), QStringLiteral("EMP")), "SCOTT.EMP.sql");
    EXPECT_EQ(SourceDefaultFileName(QString(), QStringLiteral("EMP")), "EMP.sql");
    EXPECT_EQ(SourceDefaultFileName(QStringLiteral("SCOTT"), QString()), "Script.sql");
    EXPECT_EQ(SourceDefaultFileName(QString(), QString()), "Script.sql");

    struct Case
    {
        int objType;
        // Both are object names of input widgets in the host. An empty schema means that the file
        // name is built from the object name alone; with both empty the host offers no name at
        // all. A materialized view log takes the owner and name of its table.
        const char* schema;
        const char* name;
    } const cases[] = {
        {otUser, "", "txtName"},
        {otTable, "cmbSchema", "txtName"},
        {otConstraint, "cmbSchema", "txtName"},
        {otMaterializedViewLog, "cmbTableOwner", "cmbTableName"},
        {otRefreshGroup, "cmbSchema", "txtName"},
        {otRole, "", "txtName"},
        {otPdb, "", "txtName"},
        {0, "", ""},     // the SQL window
        {otJob, "", ""}, // the scheduler editors
        {otLoginUser, "", ""},
    };
    for (const Case& c : cases) {
        const TqzSourceNameBoxes boxes = SourceNameBoxes(c.objType);
        EXPECT_EQ(boxes.Schema, QString::fromLatin1(c.schema)) << c.objType;
        EXPECT_EQ(boxes.Name, QString::fromLatin1(c.name)) << c.objType;
    }
}

TEST(SourceFileNames, ASavedNameWithoutAKnownExtensionTakesTheFiltersOne)
{
    // The second argument is the position of the chosen filter in SourceFileFilters, counted from
    // 0. A name without an extension gets .txt with filter 1 and .sql with the other two.
    EXPECT_EQ(SourceSaveFileName(QStringLiteral("/d/report"), 0), "/d/report.sql");
    EXPECT_EQ(SourceSaveFileName(QStringLiteral("/d/report"), 1), "/d/report.txt");
    EXPECT_EQ(SourceSaveFileName(QStringLiteral("/d/report"), 2), "/d/report.sql");
    // A known extension wins over the filter, whether in upper or lower case, and .log is known
    // although no filter names it. An unknown one such as .abc is treated as a part of the name,
    // so .txt goes behind it.
    EXPECT_EQ(SourceSaveFileName(QStringLiteral("/d/report.log"), 0), "/d/report.log");
    EXPECT_EQ(SourceSaveFileName(QStringLiteral("/d/report.SQL"), 1), "/d/report.SQL");
    EXPECT_EQ(SourceSaveFileName(QStringLiteral("/d/report.abc"), 1), "/d/report.abc.txt");
    EXPECT_EQ(SourceFileFilters(),
              (QStringList{QStringLiteral("SQLファイル(*.sql)"), QStringLiteral("テキストファイル(*.txt)"),
                           QStringLiteral("すべてのファイル(*.*)")}));
}

// A selected node: text, image, level, index among its siblings, the parent's index and
// whether the parent is expanded; level-3 nodes of another user carry their schema.
TNodeSelInfo Node(const char* text, int image, int level, int index, int parentIndex, const char* schema = "",
                  bool parentExpanded = true)
{
    // The tests use level 1 for users, 2 for object types, 3 for objects and 4 for columns. An
    // empty schema marks an object of the login user.
    TNodeSelInfo info;
    info.sText = QString::fromUtf8(text);
    info.sSchema = QString::fromUtf8(schema);
    info.nObjType = image;
    info.nLevel = level;
    info.nIndex = index;
    info.nParentIndex = parentIndex;
    info.bParentExpanded = parentExpanded;
    return info;
}

TEST(TreeSelectionText, ColumnsOfOneObjectAreJoinedByCommasInTreeOrderWhateverTheSelectionOrder)
{
    // The places 5, 1 and 0 among the siblings are sorted to 0, 1 and 5, which gives EMPNO, ENAME
    // and SAL.
    EXPECT_EQ(TreeSelectionText({Node("SAL", otColumn, 4, 5, 0), Node("ENAME", otColumn, 4, 1, 0),
                                 Node("EMPNO", otColumn, 4, 0, 0)}),
              "EMPNO, ENAME, SAL");
}

TEST(TreeSelectionText, NamesFollowTheSchemaAndSeparatorRules)
{
    // Nodes of one type are joined by a comma and nodes of different types by a blank. A user and
    // an object selected together are joined by a dot, user first, even when the object comes
    // first in the list. Objects of another user carry their schema, those of the login user do
    // not.
    struct Case
    {
        const char* what;
        QList<TNodeSelInfo> nodes;
        const char* text;
    } const cases[] = {
        {"a table of another user", {Node("EMP", otTable, 3, 0, 0, "SCOTT")}, "SCOTT.EMP"},
        {"a table of the login user", {Node("TEA_SHOP", otTable, 3, 2, 0)}, "TEA_SHOP"},
        {"the login user with one of its tables",
         {Node("TEA_SHOP", otTable, 3, 2, 0), Node("TEASHOP", otLoginUser, 1, 3, 0)},
         "TEASHOP.TEA_SHOP"},
        {"a table and a view",
         {Node("TEA_SHOP", otTable, 3, 2, 0), Node("TEA_PRODUCT_V", otView, 3, 0, 1)},
         "TEA_SHOP TEA_PRODUCT_V"},
        {"two tables", {Node("A", otTable, 3, 0, 0), Node("B", otTable, 3, 1, 0)}, "A, B"},
        {"two tables of two users",
         {Node("EMP", otTable, 3, 0, 0, "SCOTT"), Node("TEA_SHOP", otTable, 3, 0, 0)},
         "SCOTT.EMP, TEA_SHOP"},
        {"a lower-case and a quoted name",
         {Node("mixed Case", otTable, 3, 0, 0, "scott")},
         "\"scott\".\"mixed Case\""},
        {"a node under a collapsed parent is left out",
         {Node("A", otTable, 3, 0, 0), Node("X", otColumn, 4, 0, 0, "", false)},
         "A"},
        {"the login user before another user",
         {Node("TEASHOP", otLoginUser, 1, 0, 0), Node("SCOTT", otUser, 1, 1, 0)},
         "TEASHOP SCOTT"},
        {"a type node", {Node("TABLE", otTable, 2, 0, 0)}, "TABLE"},
        {"the login user alone", {Node("TEASHOP", otLoginUser, 1, 0, 0)}, "TEASHOP"},
        {"nothing", {}, ""},
    };
    // A name with lower-case letters or a blank comes out in double quotes, schema and name
    // separately, because Oracle would otherwise read it in upper case or as two words.
    for (const Case& c : cases)
        EXPECT_EQ(TreeSelectionText(c.nodes), QString::fromUtf8(c.text)) << c.what;
}

TqzRefSearchHit Hit(const char* ref, const char* schema, const char* link = "")
{
    // Fills just the three fields that make up the text. The link is empty by default, and then no
    // @ part is written.
    TqzRefSearchHit hit;
    hit.RefName = QString::fromUtf8(ref);
    hit.RefSchema = QString::fromUtf8(schema);
    hit.DbLink = QString::fromUtf8(link);
    return hit;
}

TEST(ListSelectionText, TheParentObjectWithItsSchemaUnlessTheLoginUsersAndItsLink)
{
    const QString login = QStringLiteral("TEASHOP");
    // The schema equals the login user, so the name stands alone; any other schema is put in front
    // with a dot.
    EXPECT_EQ(ListSelectionText({Hit("TEA_STAFF", "TEASHOP")}, login), "TEA_STAFF");
    EXPECT_EQ(ListSelectionText({Hit("EMP", "SCOTT")}, login), "SCOTT.EMP");
    EXPECT_EQ(ListSelectionText({Hit("EMP", "SCOTT", "HQ.WORLD")}, login), "SCOTT.EMP@HQ.WORLD");
    // An unknown schema must not leave a lone dot before the name.
    EXPECT_EQ(ListSelectionText({Hit("EMP", "")}, login), "EMP");
    // The schema is compared with the login user's name as it stands.
    EXPECT_EQ(ListSelectionText({Hit("T", "teashop")}, login), "\"teashop\".T");
    // Hits are parted by a blank here, while the tree puts a comma between two objects of one
    // type.
    EXPECT_EQ(ListSelectionText({Hit("A", "TEASHOP"), Hit("B", "SCOTT")}, login), "A SCOTT.B");
}

TEST(PaletteStatements, ObjectsLeaveTheRecycleBinOutFrom10AndColumnsTheHiddenOnesFrom11)
{
    // Whole statements are compared, runs of blanks included, so a change of layout alone makes
    // the test fail. With 90200 there is no condition on the recycle bin, and the statement for
    // views has no join with ALL_TAB_COMMENTS.
    EXPECT_EQ(ObjectTreeObjectsSQL(QStringLiteral("VIEW"), 90200, false),
              " SELECT A.OBJECT_NAME FROM   ALL_OBJECTS           A WHERE  A.OWNER       LIKE  :OWNER AND    "
              "A.OBJECT_TYPE LIKE  :TYPENAME ORDER BY     A.OBJECT_NAME");
    EXPECT_EQ(
        ObjectTreeObjectsSQL(QStringLiteral("TABLE"), 100200, false),
        " SELECT A.OBJECT_NAME FROM   ALL_OBJECTS           A INNER JOIN ALL_TAB_COMMENTS  B  ON  A.OWNER  "
        "     = B.OWNER  AND A.OBJECT_NAME = B.TABLE_NAME WHERE  A.OWNER       LIKE  :OWNER AND    "
        "A.OBJECT_TYPE LIKE  :TYPENAME AND A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) "
        "ORDER BY     A.OBJECT_NAME");
    // The last argument picks the recycle bin view: DBA_RECYCLEBIN with true, USER_RECYCLEBIN with
    // false as in the statement above.
    EXPECT_TRUE(ObjectTreeObjectsSQL(QStringLiteral("TABLE"), 190000, true).contains("FROM DBA_RECYCLEBIN"));
    // With true the statement reads ALL_TAB_COLS, which lists hidden columns as well, so it has to
    // filter them by HIDDEN_COLUMN. With false it reads ALL_TAB_COLUMNS and has no such condition.
    EXPECT_EQ(ObjectTreeColumnsSQL(true),
              " SELECT A.COLUMN_NAME FROM ALL_TAB_COLS A WHERE 0 = 0 AND A.OWNER = "
              ":OWNER AND A.TABLE_NAME = :TABLENAME AND A.HIDDEN_COLUMN = 'NO'  "
              "ORDER BY A.COLUMN_ID");
    EXPECT_EQ(ObjectTreeColumnsSQL(false),
              " SELECT A.COLUMN_NAME FROM ALL_TAB_COLUMNS A WHERE 0 = 0 AND A.OWNER "
              "= :OWNER AND A.TABLE_NAME = :TABLENAME ORDER BY A.COLUMN_ID");
}

// Schema names and the searched text are written into the statement as literals and not bound, so
// a quote inside them has to be doubled: O'NEIL becomes 'O''NEIL'. A single quote would end the
// literal, and the rest of the text would be read as SQL.
TEST(PaletteStatements, ASearchedTextWithAQuoteCannotChangeTheStatement)
{
    const QString sql = RefSearchSQL({QStringLiteral("O'NEIL")}, QStringLiteral("x' OR 1=1 --"), true);
    EXPECT_TRUE(sql.contains("owner IN ('O''NEIL')"));
    // The text is turned to upper case and set between percent signs, so the x typed in lower case
    // appears as X.
    EXPECT_TRUE(sql.contains("LIKE '%X'' OR 1=1 --%'"));
    // This is the form with the quote left single. With the doubled quote a second one follows
    // instead of the blank, so the two checks cannot both match the same text.
    EXPECT_FALSE(sql.contains("LIKE '%X' OR"));
}

} // namespace
