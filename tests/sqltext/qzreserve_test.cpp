/*
 * Pins down the reserved-word list and its lookup. The list tests fix the size, some positions and
 * the fact that a fill appends; the lookup test then feeds each listed word back through
 * IsReservedWord, so list and lookup cannot drift apart on a listed word, and adds near misses
 * that must be refused.
 */
#include "sqltext/qzreserve.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

TEST(FillReservedWords, AppendsTheWordsInTheirFixedOrder)
{
    QStringList list;
    FillReservedWords(list);
    // ASSERT ends the test on a wrong size, so first(), last() and at(965) below never reach past
    // a short list.
    ASSERT_EQ(list.size(), 967);
    EXPECT_EQ(list.first(), QStringLiteral("ABS"));
    EXPECT_EQ(list.last(), QStringLiteral("ZONE"));
    // In plain character order the underscore comes after the capitals, which would put ALLOCATE
    // before ALL_ROWS and CHARACTER before CHAR_CS. Sorting the list that way fails here.
    EXPECT_LT(list.indexOf(QStringLiteral("ALL_ROWS")), list.indexOf(QStringLiteral("ALLOCATE")));
    EXPECT_LT(list.indexOf(QStringLiteral("CHAR_CS")), list.indexOf(QStringLiteral("CHARACTER")));
    EXPECT_EQ(list.at(1), QStringLiteral("ACCESS"));
    EXPECT_EQ(list.at(965), QStringLiteral("YEAR"));
    // The fixed order keeps URL before UPPER, as the list has always stood.
    EXPECT_EQ(list.indexOf(QStringLiteral("URL")) + 1, list.indexOf(QStringLiteral("UPPER")));

    const QRegularExpression allowed(QStringLiteral("^[A-Z0-9_$#]+$"));
    QSet<QString> seen;
    for (const QString& word : std::as_const(list)) {
        EXPECT_TRUE(allowed.match(word).hasMatch()) << word.toStdString();
        EXPECT_FALSE(seen.contains(word)) << "duplicate " << word.toStdString();
        seen.insert(word);
    }
}

TEST(FillReservedWords, DoesNotClearTheList)
{
    QStringList list{QStringLiteral("MINE")};
    FillReservedWords(list);
    FillReservedWords(list);
    // MINE holds index 0, the first fill 1 to 967, the second starts at 968: 1935 entries.
    ASSERT_EQ(list.size(), 1 + 2 * 967);
    EXPECT_EQ(list.first(), QStringLiteral("MINE"));
    EXPECT_EQ(list.at(1), QStringLiteral("ABS"));
    EXPECT_EQ(list.at(968), QStringLiteral("ABS"));
    EXPECT_EQ(list.last(), QStringLiteral("ZONE"));
}

TEST(IsReservedWord, AnswersForEveryWordWithoutRegardToCase)
{
    QStringList list;
    FillReservedWords(list);
    for (const QString& word : std::as_const(list)) {
        EXPECT_TRUE(IsReservedWord(word)) << word.toStdString();
        EXPECT_TRUE(IsReservedWord(word.toLower())) << word.toStdString();
    }
    // A prefix (SELEC), an extension (SELECTS) and full-width letters must all miss: only the
    // whole word in ASCII letters counts.
    const struct
    {
        const char* word;
        bool reserved;
    } cases[] = {
        {"Select", true},
        {"sys_op_ntcimg$", true},
        {"", false},
        {"EMP", false},
        {"SELEC", false},
        {"SELECTS", false},
        {"s01.col01", false},
        {"ＳＥＬＥＣＴ", false},
        {"ABSX", false},
        {"POWERMULTISET_BY_CARDINALITY", true},
        {"A_VERY_LONG_IDENTIFIER_THAT_IS_NO_KEYWORD_AT_ALL", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReservedWord(QString::fromUtf8(c.word)), c.reserved) << c.word;
}

} // namespace
