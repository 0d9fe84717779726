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
