#include "platform/excel/excelerror.h"
#include "platform/excel/excelworkbook.h"
#include "platform/excel/sheetname.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetNames, ExcelsRulesAreEnforced)
{
    const QStringList others{QStringLiteral("Sheet1"), QStringLiteral("SCOTT.EMP")};
    struct Case
    {
        QString name;
        bool allowed;
    };
    const Case cases[] = {
        {QStringLiteral("SCOTT.DEPT"), true}, {QString(31, u'x'), true},
        {QString(31, u'表'), true},           {QStringLiteral("it's fine"), true},
        {QString(32, u'x'), false},           {QString(), false},
        {QStringLiteral("a:b"), false},       {QStringLiteral("a\\b"), false},
        {QStringLiteral("a/b"), false},       {QStringLiteral("a?b"), false},
        {QStringLiteral("a*b"), false},       {QStringLiteral("a[b"), false},
        {QStringLiteral("a]b"), false},       {QStringLiteral("'quoted"), false},
        {QStringLiteral("quoted'"), false},   {QStringLiteral("history"), false},
        {QStringLiteral("scott.emp"), false}, {QStringLiteral("SHEET1"), false},
    };
    for (const Case& test : cases) {
        const QString problem = SheetNames::problemWith(test.name, others);
        EXPECT_EQ(problem.isEmpty(), test.allowed)
            << test.name.toStdString() << ": " << problem.toStdString();
    }
}

TEST(SheetNames, AUsableNameIsMadeFromAnyText)
{
    const QStringList others{QStringLiteral("Sheet1"), QStringLiteral("SCOTT.EMP"),
                             QString(28, u'A') + QStringLiteral("(2)")};
    const struct
    {
        QString wanted;
        QString expected;
    } cases[] = {
        {QStringLiteral("SCOTT.DEPT"), QStringLiteral("SCOTT.DEPT")},
        {QString(40, u'x'), QString(31, u'x')},
        {QStringLiteral("a[1]:b/c"), QStringLiteral("a1bc")},
        {QStringLiteral("'quoted'"), QStringLiteral("quoted")},
        {QString(), QStringLiteral("Sheet")},
        {QStringLiteral("History"), QStringLiteral("Sheet")},
        // Taken names, case ignored, get a number within the 31 characters.
        {QStringLiteral("scott.emp"), QStringLiteral("scott.emp(2)")},
        {QString(40, u'A'), QString(31, u'A')},
        {QString(31, u'A') + QStringLiteral("X"), QString(31, u'A')},
        // A character outside the basic plane is never cut in half.
        {QString(30, u'b') + QStringLiteral("😀"), QString(30, u'b')},
    };
    for (const auto& test : cases) {
        const QString name = SheetNames::usable(test.wanted, others);
        EXPECT_EQ(name, test.expected) << test.wanted.toStdString();
        EXPECT_TRUE(SheetNames::problemWith(name, others).isEmpty()) << name.toStdString();
    }
    // The next free number when "(2)" is taken too.
    EXPECT_EQ(SheetNames::usable(QString(31, u'A'), others + QStringList{QString(31, u'A')}),
              QString(28, u'A') + QStringLiteral("(3)"));
}

TEST(SheetNames, TheWorkbookRefusesABadNameWithAClearError)
{
    ExcelWorkbook book;
    book.addSheet(QStringLiteral("SCOTT.EMP"));
    for (const QString& bad : {QStringLiteral("scott.emp"), QStringLiteral("A[1]"), QString(32, u'n')}) {
        try {
            book.addSheet(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const EExcelError& error) {
            EXPECT_EQ(error.kind(), EExcelError::Kind::BadSheetName);
            EXPECT_TRUE(error.message().contains(bad)) << error.what();
        }
    }
    EXPECT_THROW(book.copySheet(0, 0, QStringLiteral("SCOTT.EMP")), EExcelError);
    EXPECT_THROW(book.renameSheet(0, QStringLiteral("Scott.Emp")), EExcelError);
    book.renameSheet(1, QStringLiteral("Scott.Emp")); // its own name in another case
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Scott.Emp")}));
}

} // namespace
