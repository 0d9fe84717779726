// CREATE JAVA SOURCE, CLASS and RESOURCE: recorded in ALL_OBJECTS (and ALL_SOURCE for a
// source) with the status loading, compiling or resolving gives; the classes of a compiled
// source; replacing, dropping and granting them; what the sample database refuses.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class Java : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        auto admin = connect(QStringLiteral("ADMIN"));
        exec(*admin, "CREATE DIRECTORY JAVA_DIR AS '/u01/java'");
        exec(*admin, "GRANT READ ON DIRECTORY JAVA_DIR TO SCOTT");
    }

    QStringList objects()
    {
        return rows(
            "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE LIKE 'JAVA%' "
            "ORDER BY OBJECT_TYPE, OBJECT_NAME");
    }
};

// Java text holds what Oracle's tokens do not: line comments with quotes, AS in comments,
// braces, strings with double quotes.
const char* const kHello = "CREATE OR REPLACE AND COMPILE JAVA SOURCE NAMED \"Hello\" AS\n"
                           "package tea.shop;\n"
                           "// it's loaded AS text; USING nothing\n"
                           "public class Hello {\n"
                           "  static class Inner { }\n"
                           "  public static String greet() { return \"{hi}\"; }\n"
                           "}\n"
                           "interface Greeter { }\n";

} // namespace

TEST_F(Java, ACompiledSourceKeepsItsTextAndMakesItsTopLevelClasses)
{
    exec(kHello);
    EXPECT_EQ(objects(), (QStringList{"tea/shop/Greeter|JAVA CLASS|VALID", "tea/shop/Hello|JAVA CLASS|VALID",
                                      "Hello|JAVA SOURCE|VALID"}));
    EXPECT_EQ(rows("SELECT LINE, TEXT FROM USER_SOURCE WHERE NAME = 'Hello' AND TYPE = 'JAVA SOURCE' "
                   "ORDER BY LINE"),
              (QStringList{"1|package tea.shop;\n", "2|// it's loaded AS text; USING nothing\n",
                           "3|public class Hello {\n", "4|  static class Inner { }\n",
                           "5|  public static String greet() { return \"{hi}\"; }\n", "6|}\n",
                           "7|interface Greeter { }"}));

    // Replaced by a source with another class: the old classes go with the old text.
    exec("CREATE OR REPLACE AND RESOLVE JAVA SOURCE NAMED \"Hello\" AS public class Hi { }");
    EXPECT_EQ(objects(), (QStringList{"Hi|JAVA CLASS|VALID", "Hello|JAVA SOURCE|VALID"}));
    EXPECT_EQ(rows("SELECT TEXT FROM USER_SOURCE WHERE NAME = 'Hello'"), QStringList{"public class Hi { }"});

    // Dropping the source drops its classes.
    exec("DROP JAVA SOURCE \"Hello\"");
    EXPECT_EQ(objects(), QStringList{});
}

TEST_F(Java, EachFormIsRecordedWithTheStatusOracleGivesIt)
{
    const char* const statements[] = {
        // A source not compiled has no classes yet and is not valid.
        "CREATE JAVA SOURCE NAMED SCOTT.\"Plain\" AS public class Plain { }",
        // A class loaded from a file stays invalid until resolved; its name is the file's.
        "CREATE JAVA CLASS USING BFILE (JAVA_DIR, 'TeaTax.class')",
        // The editors' own text: AND COMPILE resolves it.
        "CREATE OR REPLACE AND COMPILE JAVA CLASS SCHEMA \"SCOTT\"\nUSING BFILE (\"JAVA_DIR\", "
        "'TeaRate.class')",
        "CREATE OR REPLACE JAVA RESOURCE NAMED \"SCOTT\".\"tea/messages.properties\"\n"
        "USING BFILE (\"JAVA_DIR\", 'messages.properties')",
        "CREATE JAVA RESOURCE NAMED \"notes.txt\" AS 'tea notes'",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(error(sql), QString());
    }
    EXPECT_EQ(
        objects(),
        (QStringList{"TeaRate|JAVA CLASS|VALID", "TeaTax|JAVA CLASS|INVALID", "notes.txt|JAVA RESOURCE|VALID",
                     "tea/messages.properties|JAVA RESOURCE|VALID", "Plain|JAVA SOURCE|INVALID"}));
    // Compiling later makes the source valid, and its class.
    exec("ALTER JAVA SOURCE \"Plain\" COMPILE");
    EXPECT_EQ(rows("SELECT OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'Plain' ORDER BY 1"),
              (QStringList{"JAVA CLASS|VALID", "JAVA SOURCE|VALID"}));

    // Granted like other program objects; dropped by kind.
    exec("GRANT EXECUTE ON \"TeaTax\" TO READER");
    EXPECT_EQ(rows("SELECT GRANTEE, TABLE_NAME, PRIVILEGE FROM USER_TAB_PRIVS WHERE TABLE_NAME = 'TeaTax'"),
              QStringList{"READER|TeaTax|EXECUTE"});
    exec("DROP JAVA CLASS \"TeaTax\"");
    exec("DROP JAVA RESOURCE \"notes.txt\"");
    expectCases({
        {"DROP JAVA CLASS \"TeaTax\"", {}, "ORA-04043: object TeaTax does not exist"},
        {"SELECT COUNT(*) FROM USER_TAB_PRIVS WHERE TABLE_NAME = 'TeaTax'", {"0"}},
    });
}

TEST_F(Java, NamesClashAndWhatCannotBeLoadedFail)
{
    exec(kHello);
    auto reader = connect(QStringLiteral("READER"));
    expectCases({
        {"CREATE JAVA SOURCE NAMED \"Hello\" AS public class Hello { }",
         {},
         "ORA-00955: name is already used by an existing object"},
        // A class of another source (or loaded alone) is not overwritten.
        {"CREATE AND COMPILE JAVA SOURCE NAMED \"Other\" AS package tea.shop; class Hello { }",
         {},
         "ORA-29533: attempt to overwrite class or resource tea/shop/Hello while defining or compiling "
         "SCOTT.Other"},
        {"CREATE JAVA CLASS USING BFILE (NO_SUCH_DIR, 'TeaTax.class')",
         {},
         "ORA-22285: non-existent directory or file for FILEOPEN operation"},
        {"CREATE JAVA SOURCE NAMED \"Tax\"", {}, "ORA-00905: missing keyword"},
        {"CREATE JAVA SOURCE \"Tax\" AS class Tax { }", {}, "ORA-00905: missing keyword"},
        // Nothing is read from files or LOBs.
        {"CREATE JAVA SOURCE NAMED \"Tax\" USING BFILE (JAVA_DIR, 'Tax.java')",
         {},
         "ORA-03001: unimplemented feature (sample database: JAVA SOURCE read from a file)"},
        {"CREATE JAVA RESOURCE NAMED \"r\" USING BLOB (SELECT DATA FROM DOCS)",
         {},
         "ORA-03001: unimplemented feature (sample database: JAVA loaded from a LOB or a query)"},
        {"CREATE JAVA CLASS AS 'cafebabe'",
         {},
         "ORA-03001: unimplemented feature (sample database: JAVA CLASS given as text)"},
        {"SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME IN ('Other', 'Tax', 'r')", {"0"}},
    });
    EXPECT_EQ(error(*reader, "CREATE JAVA SOURCE NAMED SCOTT.\"R\" AS class R { }"),
              "ORA-01031: insufficient privileges");
}

// The seed's Java source and library, as the object list and the library editor read them.
TEST_F(SeedUsersFixture, TheSeedHasACompiledJavaSourceAndALibrary)
{
    EXPECT_EQ(rows(*owner, "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE LIKE "
                           "'JAVA%' OR OBJECT_TYPE = 'LIBRARY' ORDER BY 2"),
              (QStringList{"TeaPriceRounder|JAVA CLASS|VALID", "TeaPriceRounder|JAVA SOURCE|VALID",
                           "TEA_CALC_LIB|LIBRARY|VALID"}));
    EXPECT_EQ(rows(*owner, "SELECT LINE, TEXT FROM USER_SOURCE WHERE NAME = 'TeaPriceRounder' AND LINE <= 2 "
                           "ORDER BY LINE"),
              (QStringList{"1|// 税込価格の端数処理\n", "2|public class TeaPriceRounder {\n"}));
    EXPECT_EQ(rows(*admin, "SELECT FILE_SPEC, DYNAMIC, STATUS FROM ALL_LIBRARIES WHERE OWNER = 'TEASHOP' AND "
                           "LIBRARY_NAME = 'TEA_CALC_LIB'"),
              QStringList{"/u01/app/oracle/product/19.0.0/dbhome_1/lib/libteacalc.so|Y|VALID"});
}
