// SQL*Loader control files read by the sample database's sqlldr: what each clause sets, and the
// line and message of each file it refuses.

#include "platform/db/standins/sqlldrcontrol.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs control file texts through ParseLoaderControl and compares the outcome: the filled
// TLoaderControl in the first test, the TLoaderControlError in the second. Accepted texts pass
// through this helper, which records a failure with the parser's message when an error comes back
// but still returns the control, so the checks run on whatever was set. Refused texts call the
// parser directly, because there the error is the result. Each case parses into a fresh control,
// so nothing carries over to the next.
TLoaderControl Parsed(const char* text)
{
    TLoaderControl control;
    const std::optional<TLoaderControlError> error = ParseLoaderControl(QByteArray(text), control);
    EXPECT_FALSE(error.has_value()) << (error ? error->Message.toStdString() : std::string());
    return control;
}

} // namespace

TEST(ControlFile, ClausesSetTheLoad)
{
    struct Case
    {
        const char* text;
        // A function per case, since each text sets different members. A failed ASSERT_ in it
        // leaves only the lambda, which protects the indexing after it, and the loop goes on to
        // the next case.
        std::function<void(const TLoaderControl&)> check;
    };
    const std::vector<Case> cases = {
        {"LOAD DATA INFILE 'emp.csv' BADFILE 'emp.bad' DISCARDMAX 5 APPEND INTO TABLE emp\n"
         "FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"' (ID, NAME)",
         [](const TLoaderControl& c) {
             EXPECT_EQ(c.DataFile, "emp.csv");
             EXPECT_EQ(c.BadFile, "emp.bad");
             EXPECT_EQ(c.DiscardMax, 5);
             ASSERT_EQ(c.Tables.size(), 1);
             const TLoaderTable& t = c.Tables.first();
             // The unquoted emp comes out in upper case, while the quoted "Scott"."a b" of the
             // next case keeps its case and its blank.
             EXPECT_EQ(t.Name, "EMP");
             EXPECT_TRUE(t.Owner.isEmpty());
             EXPECT_EQ(t.Method, TLoadMethod::Append);
             EXPECT_EQ(t.Terminator.Text, ",");
             EXPECT_EQ(t.Enclosure.Text, "\"");
             EXPECT_TRUE(t.OptionallyEnclosed);
             ASSERT_EQ(t.Fields.size(), 2);
             EXPECT_EQ(t.Fields[1].Name, "NAME");
             // NAME gives no length, so this is the default; CHAR(4000) in the next case replaces
             // it.
             EXPECT_EQ(t.Fields[1].MaxLength, 255);
         }},
        {"LOAD DATA INFILE * \"str '|\\n'\" TRUNCATE INTO TABLE \"Scott\".\"a b\" "
         "FIELDS TERMINATED BY WHITESPACE (\"note\" CHAR(4000), X FILLER)\nBEGINDATA\n1 2\n",
         [](const TLoaderControl& c) {
             EXPECT_EQ(c.DataFile, "*");
             // The control file holds a backslash and an n as two characters; the parser turns
             // them into one line break, so the separator is two characters long.
             EXPECT_EQ(c.RecordSeparator, "|\n");
             // The data starts after the line break that ends BEGINDATA and keeps its own last
             // line break.
             EXPECT_EQ(c.InlineData, "1 2\n");
             ASSERT_EQ(c.Tables.size(), 1);
             const TLoaderTable& t = c.Tables.first();
             EXPECT_EQ(t.Owner, "Scott");
             EXPECT_EQ(t.Name, "a b");
             EXPECT_EQ(t.DisplayName(), "\"Scott\".\"a b\"");
             EXPECT_EQ(t.Method, TLoadMethod::Truncate);
             EXPECT_TRUE(t.Terminator.Whitespace);
             ASSERT_EQ(t.Fields.size(), 2);
             EXPECT_EQ(t.Fields[0].Name, "note");
             EXPECT_EQ(t.Fields[0].MaxLength, 4000);
             EXPECT_TRUE(t.Fields[1].Filler);
         }},
        {"LOAD DATA INFILE 'd.dat' INTO TABLE T FIELDS TERMINATED BY TAB TRAILING NULLCOLS\n"
         "(MADE DATE \"YYYY-MM-DD HH24:MI:SS\", AT TIMESTAMP WITH TIME ZONE 'YYYY-MM-DD TZH:TZM',\n"
         " N INTEGER EXTERNAL(6) NULLIF N = BLANKS, P DECIMAL EXTERNAL \":P * 2\", K CONSTANT 'k',\n"
         " Q CHAR ENCLOSED BY '<' AND '>')",
         [](const TLoaderControl& c) {
             ASSERT_EQ(c.Tables.size(), 1);
             const TLoaderTable& t = c.Tables.first();
             // TAB becomes the character itself, whereas WHITESPACE sets a flag on the terminator.
             EXPECT_EQ(t.Terminator.Text, "\t");
             EXPECT_TRUE(t.TrailingNullCols);
             ASSERT_EQ(t.Fields.size(), 6);
             EXPECT_EQ(t.Fields[0].Type, TLoaderFieldType::Date);
             EXPECT_EQ(t.Fields[0].Mask, "YYYY-MM-DD HH24:MI:SS");
             EXPECT_EQ(t.Fields[1].Type, TLoaderFieldType::Timestamp);
             // The type is plain Timestamp for this variant too; the full wording, with its time
             // zone part, is kept apart.
             EXPECT_EQ(t.Fields[1].Timestamp, "TIMESTAMP WITH TIME ZONE");
             EXPECT_EQ(t.Fields[1].Mask, "YYYY-MM-DD TZH:TZM");
             // With EXTERNAL the number is read as text and 6 is its length. INTEGER alone is
             // binary and is refused in the test below.
             EXPECT_EQ(t.Fields[2].Type, TLoaderFieldType::Integer);
             EXPECT_EQ(t.Fields[2].MaxLength, 6);
             ASSERT_TRUE(t.Fields[2].NullIf.has_value());
             EXPECT_TRUE(t.Fields[2].NullIf->Blanks);
             EXPECT_EQ(t.Fields[3].Type, TLoaderFieldType::Decimal);
             EXPECT_EQ(t.Fields[3].SqlString, ":P * 2");
             EXPECT_EQ(t.Fields[4].Constant, QString("k"));
             ASSERT_TRUE(t.Fields[5].Enclosure.has_value());
             EXPECT_EQ(t.Fields[5].Enclosure->Text, "<");
             EXPECT_EQ(t.Fields[5].ClosingEnclosure, ">");
         }},
        {"-- a comment\nOPTIONS (SKIP=1, ERRORS=10)\nLOAD DATA\nINFILE 'a.csv'\n"
         "INTO TABLE A FIELDS TERMINATED BY ',' (X)\nINTO TABLE B REPLACE FIELDS TERMINATED BY ';' (Y)",
         [](const TLoaderControl& c) {
             EXPECT_EQ(c.Options.value("SKIP"), "1");
             EXPECT_EQ(c.Options.value("ERRORS"), "10");
             ASSERT_EQ(c.Tables.size(), 2);
             // Neither the file nor table A names a method, so A falls back to Insert; the REPLACE
             // after INTO TABLE B holds for B only. In the first case APPEND stands before INTO
             // TABLE and still reaches the table.
             EXPECT_EQ(c.Tables[0].Method, TLoadMethod::Insert);
             EXPECT_EQ(c.Tables[1].Method, TLoadMethod::Replace);
             EXPECT_EQ(c.Tables[1].Terminator.Text, ";");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.check(Parsed(c.text));
    }
}

TEST(ControlFile, RefusedFilesGiveTheLineAndMessage)
{
    struct Case
    {
        const char* text;
        // Counted from 1: the empty text gives 1, and "(A, B" after one line break gives 2.
        int line;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"", 1, "Expecting keyword LOAD, found end of file."},
        {"LOAD DATA INFILE 'a' INTO TABLE T\n(A, B", 2, "Expecting \",\" or \")\", found end of file."},
        {"LOAD DATA INFILE 'a' INTO TABLE T\nFIELDS TERMINATED BY ','\n(A POSITION(1:3))", 3,
         "POSITION is not supported by this sqlldr"},
        {"LOAD DATA INFILE 'a' INTO TABLE T\nWHEN (A = '1') (A)", 2, "WHEN is not supported by this sqlldr"},
        {"LOAD DATA INFILE 'a' INFILE 'b' INTO TABLE T (A)", 1,
         "More than one INFILE is not supported by this sqlldr"},
        {"LOAD DATA INFILE 'a' INTO TABLE T FIELDS TERMINATED BY '' (A)", 1, "A delimiter cannot be empty"},
        {"LOAD DATA INFILE 'a' INTO TABLE T FIELDS ENCLOSED BY WHITESPACE (A)", 1,
         "WHITESPACE cannot enclose a field"},
        {"LOAD DATA INFILE 'a' INTO TABLE T (A CHAR(0))", 1, "Illegal field length"},
        {"LOAD DATA INFILE 'a' INTO TABLE T (A CHAR DATE)", 1, "Field A has more than one datatype"},
        {"LOAD DATA INFILE 'a' INTO TABLE T (A INTEGER)", 1,
         "Binary datatype INTEGER is not supported by this sqlldr"},
        {"LOAD DATA INFILE 'a' \"fix 10\" INTO TABLE T (A)", 1,
         "Record format \"fix 10\" is not supported by this sqlldr"},
        {"LOAD DATA INFILE 'a' INTO TABLE a.b.c (A)", 1, "Expecting table name, found \"(\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TLoaderControl control;
        const std::optional<TLoaderControlError> error = ParseLoaderControl(QByteArray(c.text), control);
        // The lines below dereference the error, so an accepted text must stop here. Unlike in the
        // lambdas above, this leaves the whole test and the remaining cases do not run.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Line, c.line);
        EXPECT_EQ(error->Message, QString::fromUtf8(c.message));
    }
}
