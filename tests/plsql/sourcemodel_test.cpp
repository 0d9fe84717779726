// The source editor's text rules without a window: the stored rows turned into the script
// (the declaration rewrite), the templates and the renaming in the text.

#include "common/qzobjtype.h"
#include "plsql/sourcemodel.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(SourceModel, ARowLosesExactlyOneTrailingLineFeed)
{
    EXPECT_EQ(SourceRowText(QStringLiteral("BEGIN\n")), "BEGIN");
    EXPECT_EQ(SourceRowText(QStringLiteral("BEGIN")), "BEGIN");
    EXPECT_EQ(SourceRowText(QStringLiteral("\n\n")), "\n");
    EXPECT_EQ(SourceRowText(QString()), "");
}

struct RewriteCase
{
    const char* Title;
    int ObjType;
    const char* Name;
    QStringList Rows;
    bool Rewrite;
    QStringList Script;
};

TEST(SourceModel, TheRewriteTable)
{
    const QString prefix = QStringLiteral("TEASHOP.");
    const RewriteCase cases[] = {
        {"a lower-case body with an old schema",
         otPackageBody,
         "TEA_PKG",
         {"package body scott.tea_pkg is", "end;"},
         true,
         {"CREATE OR REPLACE package BODY TEASHOP.tea_pkg is", "end;", "/"}},
        {"a plain procedure",
         otProcedure,
         "TEA_X",
         {"PROCEDURE TEA_X IS", "BEGIN NULL; END;"},
         true,
         {"CREATE OR REPLACE PROCEDURE TEASHOP.TEA_X IS", "BEGIN NULL; END;", "/"}},
        {"a name in quotes",
         otProcedure,
         "TEA_X",
         {"PROCEDURE \"TEA_X\" IS"},
         true,
         {"CREATE OR REPLACE PROCEDURE TEASHOP.\"TEA_X\" IS", "/"}},
        {"a name only quotes can hold",
         otFunction,
         "a b",
         {"FUNCTION \"a b\" RETURN NUMBER IS"},
         true,
         {"CREATE OR REPLACE FUNCTION TEASHOP.\"a b\" RETURN NUMBER IS", "/"}},
        {"a declaration split over two lines",
         otProcedure,
         "TEA_X",
         {"PROCEDURE", "tea_x (p NUMBER) IS", "BEGIN NULL; END;"},
         true,
         {"CREATE OR REPLACE PROCEDURE", "TEASHOP.tea_x (p NUMBER) IS", "BEGIN NULL; END;", "/"}},
        {"a line holding only the name",
         otProcedure,
         "TEA_X",
         {"PROCEDURE", "TEA_X", "IS BEGIN NULL; END;"},
         true,
         {"CREATE OR REPLACE PROCEDURE", "TEA_X", "IS BEGIN NULL; END;", "/"}},
        {"a type body",
         otTypeBody,
         "ADDR_T",
         {"TYPE BODY ADDR_T AS", "END;"},
         true,
         {"CREATE OR REPLACE TYPE BODY TEASHOP.ADDR_T AS", "END;", "/"}},
        {"the script options leave the line",
         otPackage,
         "TEA_PKG",
         {"package tea_pkg is", "end;"},
         false,
         {"CREATE OR REPLACE package tea_pkg is", "end;", "/"}},
        {"a Java source gets a header",
         otJavaSource,
         "Tea",
         {"public class Tea {", "}"},
         true,
         {"CREATE OR REPLACE JAVA SOURCE NAMED TEASHOP.\"Tea\" AS", "public class Tea {", "}", "/"}},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(SourceScriptLines(c.Rows, {c.ObjType, QString::fromUtf8(c.Name), prefix, c.Rewrite}),
                  c.Script);
    }
}

TEST(SourceModel, TemplatesPerType)
{
    EXPECT_EQ(SourceTemplate(otProcedure, "TEASHOP", "P"),
              (QStringList{"CREATE PROCEDURE TEASHOP.P /* (引数, 引数...) */", "IS", "BEGIN", "  NULL;",
                           "END P;"}));
    EXPECT_EQ(SourceTemplate(otPackageBody, "TEASHOP", "a b"),
              (QStringList{"CREATE PACKAGE BODY TEASHOP.\"a b\"", "IS", "END \"a b\";"}));
    EXPECT_EQ(SourceTemplate(otTypeBody, "TEASHOP", "T"),
              (QStringList{"CREATE TYPE BODY TEASHOP.T AS", "END;"}));
    const struct
    {
        int Type;
        qsizetype Lines;
        const char* First;
    } sizes[] = {{otFunction, 6, "CREATE FUNCTION S.N /* (引数, 引数...) */"},
                 {otPackage, 8, "CREATE PACKAGE S.N"},
                 {otType, 11, "CREATE TYPE S.N"},
                 {otJavaSource, 6, "CREATE JAVA SOURCE NAMED S.N"}};
    for (const auto& s : sizes) {
        const QStringList lines = SourceTemplate(s.Type, "S", "N");
        EXPECT_EQ(lines.size(), s.Lines) << s.Type;
        EXPECT_EQ(lines.value(0), QString::fromUtf8(s.First));
    }
}

// Each program unit's help page names the word the new unit's template starts with, and the
// stored source's "CREATE OR REPLACE": both as the program writes them.
TEST(SourceModel, TheHelpPagesNameTheStartsTheProgramWrites)
{
    const struct
    {
        int Type;
        const char* Page;
    } pages[] = {{otProcedure, "10800.html"},   {otFunction, "10900.html"}, {otPackage, "11000.html"},
                 {otPackageBody, "11000.html"}, {otType, "51504.html"},     {otJavaSource, "10500.html"}};
    const QRegularExpression templateStart(QStringLiteral("新規作成のひな型は「([^」]+)」で始まります"));
    const QRegularExpression storedStart(QStringLiteral("既存のオブジェクトのソースは「([^」]+)」で始まり"));
    for (const auto& p : pages) {
        QFile file(QStringLiteral(QS_HELP_SOURCE_DIR "/") + QString::fromLatin1(p.Page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << p.Page;
        const QString page = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch fresh = templateStart.match(page);
        ASSERT_TRUE(fresh.hasMatch()) << p.Page;
        const QString first = SourceTemplate(p.Type, "S", "N").value(0);
        EXPECT_TRUE(first.startsWith(fresh.captured(1) + QLatin1Char(' ')))
            << p.Page << ": " << first.toStdString();
        EXPECT_FALSE(first.startsWith(QStringLiteral("CREATE OR REPLACE"))) << p.Page;
        const QRegularExpressionMatch stored = storedStart.match(page);
        ASSERT_TRUE(stored.hasMatch()) << p.Page;
        const QStringList script =
            SourceScriptLines({QStringLiteral("PROCEDURE N IS BEGIN NULL; END;")},
                              {p.Type, QStringLiteral("N"), QStringLiteral("S."), false});
        EXPECT_TRUE(script.value(0).startsWith(stored.captured(1) + QLatin1Char(' '))) << p.Page;
    }
}

TEST(SourceModel, RenamingFollowsTheBoxes)
{
    QStringList lines = SourceTemplate(otProcedure, "TEASHOP", "P");
    EXPECT_TRUE(RenameSourceName(lines, otProcedure, "Q"));
    EXPECT_EQ(lines.first(), "CREATE PROCEDURE TEASHOP.Q /* (引数, 引数...) */");
    EXPECT_EQ(lines.last(), "END Q;");
    EXPECT_TRUE(RenameSourceSchema(lines, otProcedure, "it's"));
    EXPECT_EQ(lines.first(), "CREATE PROCEDURE \"it's\".Q /* (引数, 引数...) */");
    // A type has no END line to follow; text without a declaration stays as it is.
    QStringList type = SourceTemplate(otType, "S", "T");
    EXPECT_TRUE(RenameSourceName(type, otType, "U"));
    EXPECT_EQ(type.first(), "CREATE TYPE S.U");
    QStringList other{"BEGIN NULL; END;"};
    EXPECT_FALSE(RenameSourceName(other, otProcedure, "Q"));
    EXPECT_EQ(other, QStringList{"BEGIN NULL; END;"});
}

// The boxes replace the name and schema a pasted declaration already holds, whatever the
// boxes said before; they never add to them.
TEST(SourceModel, TheBoxesReplaceTheNamesOfAPastedDeclaration)
{
    const QStringList body{"CREATE OR REPLACE PACKAGE BODY TEASHOP.DAYPKG IS", "  X NUMBER;", "END DAYPKG;"};
    const QStringList quoted{"create or replace procedure \"Tea\".\"day proc\" -- the END below",
                             "is begin null; end \"day proc\";"};
    const QStringList bare{"CREATE PROCEDURE DayProc", "IS", "BEGIN", "  NULL;", "END DAYPROC;"};
    const QStringList both{"CREATE OR REPLACE PACKAGE TEASHOP.DAYPKG IS",      "END DAYPKG;", "/",
                           "CREATE OR REPLACE PACKAGE BODY TEASHOP.DAYPKG IS", "END DAYPKG;", "/"};
    const struct
    {
        const char* Title;
        QStringList Lines;
        int Type;
        const char* Name;     // the name box, or nullptr
        const char* Schema;   // the schema box, or nullptr
        QStringList Expected; // empty: unchanged
    } cases[] = {
        {"the same name", body, otPackageBody, "DAYPKG", nullptr, {}},
        {"another name",
         body,
         otPackageBody,
         "NIGHTPKG",
         nullptr,
         {"CREATE OR REPLACE PACKAGE BODY TEASHOP.NIGHTPKG IS", "  X NUMBER;", "END NIGHTPKG;"}},
        {"another schema",
         body,
         otPackageBody,
         nullptr,
         "QSADMIN",
         {"CREATE OR REPLACE PACKAGE BODY QSADMIN.DAYPKG IS", "  X NUMBER;", "END DAYPKG;"}},
        {"quoted names", quoted, otProcedure, "day proc", nullptr, {}},
        {"quoted to bare",
         quoted,
         otProcedure,
         "P2",
         "TEASHOP",
         {"create or replace procedure TEASHOP.P2 -- the END below", "is begin null; end P2;"}},
        {"bare in any case", bare, otProcedure, "DAYPROC", nullptr, {}},
        {"no schema written",
         bare,
         otProcedure,
         "a\"b",
         "TEASHOP",
         {"CREATE PROCEDURE TEASHOP.\"a\"\"b\"", "IS", "BEGIN", "  NULL;", "END \"a\"\"b\";"}},
        {"the block of the type",
         both,
         otPackageBody,
         "P2",
         nullptr,
         {"CREATE OR REPLACE PACKAGE TEASHOP.DAYPKG IS", "END DAYPKG;", "/",
          "CREATE OR REPLACE PACKAGE BODY TEASHOP.P2 IS", "END P2;", "/"}},
        {"a name on the next line",
         {"CREATE PROCEDURE TEASHOP", "  .DAYPROC IS BEGIN NULL; END DAYPROC;"},
         otProcedure,
         "P2",
         "QSADMIN",
         {"CREATE PROCEDURE QSADMIN", "  .P2 IS BEGIN NULL; END P2;"}},
        {"no unit of the type", body, otProcedure, "P2", "QSADMIN", {}},
        {"an emptied box", body, otPackageBody, "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        QStringList lines = c.Lines;
        bool changed = false;
        if (c.Schema)
            changed = RenameSourceSchema(lines, c.Type, QString::fromUtf8(c.Schema));
        if (c.Name)
            changed = RenameSourceName(lines, c.Type, QString::fromUtf8(c.Name)) || changed;
        EXPECT_EQ(changed, !c.Expected.isEmpty());
        EXPECT_EQ(lines, c.Expected.isEmpty() ? c.Lines : c.Expected);
    }
}

TEST(SourceModel, ATemplateWrittenWithoutANameTakesTheNameAtItsEnd)
{
    // The template is written before a name is typed; the name then goes after END, not
    // in front of it.
    const struct
    {
        int Type;
        const char* First;
    } cases[] = {{otProcedure, "CREATE PROCEDURE TEASHOP.DEV_PKG /* (引数, 引数...) */"},
                 {otFunction, "CREATE FUNCTION TEASHOP.DEV_PKG /* (引数, 引数...) */"},
                 {otPackage, "CREATE PACKAGE TEASHOP.DEV_PKG"},
                 {otPackageBody, "CREATE PACKAGE BODY TEASHOP.DEV_PKG"}};
    for (const auto& c : cases) {
        QStringList lines = SourceTemplate(c.Type, "TEASHOP", "");
        EXPECT_TRUE(RenameSourceName(lines, c.Type, "DEV_PKG")) << c.Type;
        EXPECT_EQ(lines.first(), QString::fromUtf8(c.First));
        EXPECT_EQ(lines.last(), "END DEV_PKG;") << c.Type;
        // Renamed again from that name, the end follows.
        EXPECT_TRUE(RenameSourceName(lines, c.Type, "my pkg"));
        EXPECT_EQ(lines.last(), "END \"my pkg\";") << c.Type;
    }
}

TEST(SourceModel, LineOneCountsFromTheKindKeyword)
{
    EXPECT_EQ(StoredLineOneOffset("CREATE OR REPLACE PACKAGE BODY X IS"), 18);
    EXPECT_EQ(StoredLineOneOffset("create   package x is"), 9);
    EXPECT_EQ(StoredLineOneOffset("CREATE OR REPLACE EDITIONABLE PROCEDURE P"), 30);
    EXPECT_EQ(StoredLineOneOffset("PROCEDURE P"), 0);
}

TEST(SourceModel, DropStatements)
{
    EXPECT_EQ(SourceDropStatement(otPackageBody, "TEASHOP", "a b", true),
              "DROP PACKAGE BODY TEASHOP.\"a b\"");
    EXPECT_EQ(SourceDropStatement(otType, "TEASHOP", "T", true), "DROP TYPE TEASHOP.T FORCE");
    EXPECT_EQ(SourceDropStatement(otJavaSource, "TEASHOP", "Tea", false), "DROP JAVA SOURCE TEASHOP.\"Tea\"");
}

} // namespace
