// The directory, library and Java editors' statements and queries as exact text.

#include "editors/schema/directoryddl.h"
#include "editors/schema/javaddl.h"
#include "editors/schema/libraryddl.h"

#include <gtest/gtest.h>

namespace {

// Compares the text that statement builders and dictionary query builders return with literals, so
// a changed blank, quote or line break fails a check. No session is opened. A create or drop
// builder returns a list of lines whose last entry is the "/" that ends the statement; a query
// builder returns a TqzBoundQuery, whose Sql and Params must agree with each other. The tests
// share no state and can run in any order.
TEST(DirectoryDDL, NormalAndRdsStatements)
{
    // The quote in the path is doubled because the path becomes an SQL literal: /u01/it's is
    // written as '/u01/it''s'.
    EXPECT_EQ(DirectoryCreateLines("TEA_EXPORT_DIR", "/u01/it's", false, false),
              (QStringList{"CREATE DIRECTORY TEA_EXPORT_DIR", "AS '/u01/it''s'", "/"}));
    EXPECT_EQ(DirectoryCreateLines("TEA_EXPORT_DIR", "/u01/x", true, false),
              (QStringList{"CREATE OR REPLACE DIRECTORY TEA_EXPORT_DIR", "AS '/u01/x'", "/"}));
    // On RDS the folder is never written, new or existing alike.
    for (const bool replace : {false, true})
        EXPECT_EQ(
            DirectoryCreateLines("EXP_DIR", "/ignored", replace, true),
            (QStringList{"BEGIN", "  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('EXP_DIR');", "END;", "/"}));
    // A name that needs quoting keeps its double quotes in the literal; a quote is doubled.
    EXPECT_EQ(DirectoryCreateLines("Imp Dir", "", false, true).at(1),
              "  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('\"Imp Dir\"');");
    EXPECT_EQ(DirectoryCreateLines("a'b", "", false, true).at(1),
              "  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('\"a''b\"');");
    EXPECT_EQ(DirectoryDropLines("Imp Dir"), (QStringList{"DROP DIRECTORY \"Imp Dir\"", "/"}));
}

// The query builder takes the server version, then the client version. Both decide whether the
// name is bound or written into the text.
TEST(DirectoryDDL, TheLoaderPutsTheNameAsALiteralFrom12Point1)
{
    const TqzBoundQuery bound = DirectoryQuery(90200, 1200000000, "TEA_EXPORT_DIR");
    EXPECT_EQ(bound.Sql,
              "SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE OWNER = 'SYS' AND DIRECTORY_NAME = :NAME");
    EXPECT_EQ(bound.Params, QStringList{"TEA_EXPORT_DIR"});
    // A name written into the text needs its quote doubled, O'DIR to 'O''DIR'. A bound name must
    // stay as it is, or the comparison would look for two quotes.
    const TqzBoundQuery literal = DirectoryQuery(120100, 1200000000, "O'DIR");
    EXPECT_EQ(literal.Sql,
              "SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE OWNER = 'SYS' AND DIRECTORY_NAME = 'O''DIR'");
    // With no placeholder in the text, a leftover parameter would have nothing to bind to.
    EXPECT_TRUE(literal.Params.isEmpty());
    // An old client binds even on a new server.
    EXPECT_EQ(DirectoryQuery(190000, 800000000, "D").Params, QStringList{"D"});
}

TEST(LibraryDDL, CreateReplaceAndDrop)
{
    EXPECT_EQ(LibraryCreateLines("TEASHOP.", "TEA_EXT", "/opt/lib/tea's.so", false),
              (QStringList{"CREATE LIBRARY TEASHOP.TEA_EXT", "AS '/opt/lib/tea''s.so'", "/"}));
    // Oracle folds unquoted names to upper case, so tea_ext must be quoted to stay lower case. The
    // schema argument of the create call carries its own dot, "TEASHOP."; the drop call takes it
    // without one.
    EXPECT_EQ(LibraryCreateLines("", "tea_ext", "x.so", true),
              (QStringList{"CREATE OR REPLACE LIBRARY \"tea_ext\"", "AS 'x.so'", "/"}));
    EXPECT_EQ(LibraryDropLines("TEASHOP", "TEA_EXT"), (QStringList{"DROP LIBRARY TEASHOP.TEA_EXT", "/"}));
    const TqzBoundQuery bound = LibraryQuery(110200, 1900000000, "TEASHOP", "TEA_EXT");
    EXPECT_EQ(bound.Sql, "SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = :OWNER AND LIBRARY_NAME = :NAME");
    // The parameters follow the order of the placeholders: :OWNER first, then :NAME.
    EXPECT_EQ(bound.Params, (QStringList{"TEASHOP", "TEA_EXT"}));
    const TqzBoundQuery literal = LibraryQuery(120100, 1900000000, "O'S", "L'B");
    EXPECT_EQ(literal.Sql,
              "SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = 'O''S' AND LIBRARY_NAME = 'L''B'");
    EXPECT_TRUE(literal.Params.isEmpty());
}

TEST(JavaDDL, ClassAndResourceStatements)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        QStringList expected;
    };
    // The class and drop builders take a bare schema, while the resource builder expects the
    // trailing dot. An empty schema leaves out the SCHEMA clause or the prefix.
    const QList<Case> cases{
        {"new class without a schema",
         JavaClassCreateLines("", "TEA_EXPORT_DIR", "Tea.class", false, false),
         {"CREATE JAVA CLASS", "USING BFILE (TEA_EXPORT_DIR, 'Tea.class')", "/"}},
        {"existing class compiled on load",
         JavaClassCreateLines("TEASHOP", "TEA_EXPORT_DIR", "Tea.class", true, true),
         {"CREATE OR REPLACE AND COMPILE JAVA CLASS SCHEMA TEASHOP",
          "USING BFILE (TEA_EXPORT_DIR, 'Tea.class')", "/"}},
        {"new class compiled, file quote doubled",
         JavaClassCreateLines("TEASHOP", "D", "it's.class", false, true),
         {"CREATE AND COMPILE JAVA CLASS SCHEMA TEASHOP", "USING BFILE (D, 'it''s.class')", "/"}},
        {"new resource",
         JavaResourceCreateLines("TEASHOP.", "tea/app.properties", "TEA_EXPORT_DIR", "app.properties", false),
         {"CREATE JAVA RESOURCE NAMED TEASHOP.\"tea/app.properties\"",
          "USING BFILE (TEA_EXPORT_DIR, 'app.properties')", "/"}},
        {"existing resource",
         JavaResourceCreateLines("", "RES", "D", "r.txt", true),
         {"CREATE OR REPLACE JAVA RESOURCE NAMED RES", "USING BFILE (D, 'r.txt')", "/"}},
        {"drop class",
         JavaDropLines("JAVA CLASS", "TEASHOP", "Tea"),
         {"DROP JAVA CLASS TEASHOP.\"Tea\"", "/"}},
        {"drop resource", JavaDropLines("JAVA RESOURCE", "S", "R"), {"DROP JAVA RESOURCE S.R", "/"}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the rows share one comparison.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lines, c.expected);
    }
}

} // namespace
