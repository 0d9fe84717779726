#include "platform/excel/formularefs.h"

#include <gtest/gtest.h>

namespace {

TEST(FormulaRefs, SheetReferencesFollowTheSheet)
{
    struct Case
    {
        const char* formula;
        const char* sheet;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"Form!$A$1:$D$10", "Form", "'SCOTT.EMP'", "'SCOTT.EMP'!$A$1:$D$10"},
        {"form!$A$1", "FORM", "New", "New!$A$1"},
        {"'My Form'!$A$1,'My Form'!$1:$2", "my form", "'X'", "'X'!$A$1,'X'!$1:$2"},
        {"'It''s'!A1", "It's", "#REF", "#REF!A1"},
        {"SUM(Form!A1,OtherForm!A1,Form2!A1)", "Form", "#REF", "SUM(#REF!A1,OtherForm!A1,Form2!A1)"},
        {"\"Form!A1\"&Form!B1", "Form", "F", "\"Form!A1\"&F!B1"},
        {"'表'!A1+表!B1", "表", "'T'", "'T'!A1+'T'!B1"},
        {"Form", "Form", "X", "Form"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(FormulaRefs::replaceSheet(QString::fromUtf8(test.formula), QString::fromUtf8(test.sheet),
                                            QString::fromUtf8(test.replacement)),
                  QString::fromUtf8(test.expected))
            << test.formula;
    }
}

TEST(FormulaRefs, NamesAreQuotedWhenTheyAreNotPlainWords)
{
    EXPECT_EQ(FormulaRefs::quotedSheet(QStringLiteral("Sheet1")), QStringLiteral("Sheet1"));
    EXPECT_EQ(FormulaRefs::quotedSheet(QStringLiteral("SCOTT.EMP")), QStringLiteral("'SCOTT.EMP'"));
    EXPECT_EQ(FormulaRefs::quotedSheet(QStringLiteral("1st")), QStringLiteral("'1st'"));
    EXPECT_EQ(FormulaRefs::quotedSheet(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(FormulaRefs::quotedSheet(QStringLiteral("社員")), QStringLiteral("'社員'"));
}

} // namespace

namespace {

TEST(FormulaRefs, ReferencesMoveAsExcelMovesThemWhenACellIsCopied)
{
    struct Case
    {
        const char* formula;
        int rows;
        int columns;
        const char* expected;
    };
    const Case cases[] = {
        {"B3*2", 2, 0, "B5*2"},
        {"$B$3+B4", 2, 1, "$B$3+C6"},
        {"B$3+$B3", 1, 1, "C$3+$B4"},
        {"SUM(A1:B2)", 3, 2, "SUM(C4:D5)"},
        {"SUM($A$1:B2)", 1, 0, "SUM($A$1:B3)"},
        {"SUM(B:C)+SUM(3:4)", 1, 1, "SUM(C:D)+SUM(4:5)"},
        {"SUM($B:C)+SUM($3:4)", 1, 1, "SUM($B:D)+SUM($3:5)"},
        {"Other!A1+'My sheet'!B2", 1, 0, "Other!A2+'My sheet'!B3"},
        {"\"A1\"&A1", 1, 0, "\"A1\"&A2"},
        {"LOG10(A1)+ATAN2(1,2)", 1, 0, "LOG10(A2)+ATAN2(1,2)"},
        {"A2", -2, 0, "#REF!"},
        {"SUM(A1:A3)", -1, 0, "SUM(#REF!)"},
        {"XFD1", 0, 1, "#REF!"},
        {"Table1[Col1]+1.5E3+TRUE", 1, 1, "Table1[Col1]+1.5E3+TRUE"},
        {"A1:B2 A1", 0, 0, "A1:B2 A1"},
        {"表!A1", 1, 0, "表!A2"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(FormulaRefs::moveReferences(QString::fromUtf8(test.formula), test.rows, test.columns),
                  QString::fromUtf8(test.expected))
            << test.formula;
    }
}

} // namespace
