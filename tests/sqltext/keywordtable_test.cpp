#include "sqltext/keywordtable.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct Entry
{
    const char* text;
    int value;
};

// Keywords that begin one another and share letters, the shortest and the longest allowed.
constexpr Entry kTable[] = {
    {"BY", 1},          {"IS", 2},
    {"IF", 3},          {"IN", 4},
    {"INTO", 5},        {"END", 6},
    {"ELSE", 7},        {"ELSIF", 8},
    {"OR", 9},          {"ORDER", 10},
    {"ON", 11},         {"EXCEPTION", 12},
    {"EXCEPTIONS", 13}, {"ABCDEFGHIJKL", 14},
    {"ZZ", 15},
};

constexpr KeywordIndex kIndex(kTable);

int lookUp(const QString& word)
{
    const Entry* entry = kIndex.find(word);
    return entry ? entry->value : 0;
}

TEST(KeywordIndex, FindsEachKeywordInAnyCaseAndNothingElse)
{
    const struct
    {
        const char* word;
        int value;
    } cases[] = {
        {"BY", 1},
        {"by", 1},
        {"bY", 1},
        {"Into", 5},
        {"elsif", 8},
        {"ElSe", 7},
        {"order", 10},
        {"Exception", 12},
        {"EXCEPTIONS", 13},
        {"abcdefghijkl", 14},
        {"zz", 15},
        // prefixes and extensions of keywords
        {"B", 0},
        {"I", 0},
        {"INT", 0},
        {"INTOX", 0},
        {"ORD", 0},
        {"ORDERS", 0},
        {"EXCEPTIO", 0},
        {"EXCEPTIONSS", 0},
        {"ABCDEFGHIJK", 0},
        {"ABCDEFGHIJKLM", 0},
        {"ELS", 0},
        {"ENDS", 0},
        {"Z", 0},
        {"ZZZ", 0},
        // letters that differ from a keyword's by case bit tricks, digits, signs
        {"B\x19", 0},
        {"@Y", 0},
        {"`Y", 0},
        {"[Y", 0},
        {"{Y", 0},
        {"BY1", 0},
        {"B_", 0},
        {"I$", 0},
        {"O#", 0},
        {"", 0},
        {"AA", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookUp(QString::fromLatin1(c.word)), c.value) << c.word;
}

TEST(KeywordIndex, NonAsciiLettersMatchNoKeyword)
{
    // Letters whose low byte, or whose upper case, would look like an ASCII keyword's.
    const char16_t* words[] = {
        u"\u0142Y",      // 0x42 + 0x100 ("B"), then "Y"
        u"b\u0179",      // "b", then 0x79 + 0x100 ("y")
        u"\uFF22\uFF39", // full-width BY
        u"\u0130S",      // dotted capital I
        u"I\u017F",      // long s, whose upper case is S
        u"\u3042\u3044",
    };
    for (const char16_t* word : words)
        EXPECT_EQ(lookUp(QString::fromUtf16(word)), 0) << QString::fromUtf16(word).toStdString();
}

TEST(KeywordIndex, PackedKeysTellEveryWordApart)
{
    EXPECT_EQ(PackKeyword(u"by", 2), PackKeyword("BY", 2));
    EXPECT_NE(PackKeyword("BY", 2), PackKeyword("YB", 2));
    EXPECT_NE(PackKeyword("AB", 2), PackKeyword("AAB", 3)); // no letter packs to zero
    EXPECT_EQ(PackKeyword("A", 1), 0u);
    EXPECT_EQ(PackKeyword("ABCDEFGHIJKLM", 13), 0u);
    EXPECT_EQ(PackKeyword("A1", 2), 0u);
}

} // namespace
