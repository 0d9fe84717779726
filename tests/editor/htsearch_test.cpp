#include "editor/htsearch.h"

#include <gtest/gtest.h>

namespace {

// Searches Text for Pattern from the selection (start, length); returns start and length
// of the match, or (-1, -1).
std::pair<int, int> Find(const QString& text, const QString& pattern, TSearchOptions options,
                         int selStart = 0, int selLength = 0)
{
    TSearchSelection sel{selStart, selLength};
    if (!FindInBuffer(text, sel, pattern, options))
        return {-1, -1};
    return {sel.SelStart, sel.SelLength};
}

TEST(Search, CaseFoldingCoversLatinFullwidthGreekAndCyrillic)
{
    struct Case
    {
        QString text;
        QString pattern;
        int at;
    };
    const Case cases[] = {
        {QStringLiteral("x SELECT"), QStringLiteral("select"), 2},
        {QStringLiteral("x SeLeCt"), QStringLiteral("select"), 2},
        {QStringLiteral("x ｓｅｌｅｃｔ"), QStringLiteral("ＳＥＬＥＣＴ"), 2},
        {QStringLiteral("x ＳＥＬＥＣＴ"), QStringLiteral("ｓｅｌｅｃｔ"), 2},
        {QStringLiteral("x ΑΛΦΑ"), QStringLiteral("αλφα"), 2},
        {QStringLiteral("x αλφα"), QStringLiteral("ΑΛΦΑ"), 2},
        {QStringLiteral("x привет"), QStringLiteral("ПРИВЕТ"), 2},
        {QStringLiteral("x É"), QStringLiteral("é"), 2},
        {QStringLiteral("x é"), QStringLiteral("é"), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.text, c.pattern, sfrDown).first, c.at) << c.text.toStdString();
    EXPECT_EQ(Find(QStringLiteral("x SELECT"), QStringLiteral("select"), sfrDown | sfrMatchCase).first, -1);
}

TEST(Search, QuestionMarkIsAnOrdinaryCharacter)
{
    EXPECT_EQ(Find(QStringLiteral("a?2 b?1"), QStringLiteral("?1"), sfrDown), std::make_pair(5, 2));
    EXPECT_EQ(Find(QStringLiteral("a?2"), QStringLiteral("?1"), sfrDown).first, -1);
    const QString text = QStringLiteral("??x?");
    std::vector<int> hits;
    TSearchSelection sel{0, 0};
    while (FindInBuffer(text, sel, QStringLiteral("?"), sfrDown | sfrMatchCase))
        hits.push_back(sel.SelStart);
    EXPECT_EQ(hits, (std::vector<int>{0, 1, 3}));
}

TEST(Search, WholeWords)
{
    const TSearchOptions ww = sfrDown | sfrWholeWord;
    EXPECT_EQ(Find(QStringLiteral("xid id z"), QStringLiteral("id"), ww).first, 4);
    EXPECT_EQ(Find(QStringLiteral("xid id;"), QStringLiteral("id"), ww).first, 4);
    EXPECT_EQ(Find(QStringLiteral("a_id id_b"), QStringLiteral("id"), ww).first, 2);
    EXPECT_EQ(Find(QStringLiteral("ida xidb"), QStringLiteral("id"), ww).first, -1);
    // Not even at the block's last position, where no candidate follows.
    EXPECT_EQ(Find(QStringLiteral("ida xid"), QStringLiteral("id"), ww).first, -1);
    EXPECT_EQ(Find(QStringLiteral("xid"), QStringLiteral("id"), sfrWholeWord, 3).first, -1);
    EXPECT_EQ(Find(QStringLiteral("x id"), QStringLiteral("id"), ww).first, 2);
    // Backwards.
    EXPECT_EQ(Find(QStringLiteral("id x xid"), QStringLiteral("id"), sfrWholeWord, 8).first, 0);
}

TEST(Search, SkipsLineBreaksAndBlanksInsideAMatch)
{
    const TSearchOptions skip = sfrDown | sfrIncludeCRLF | sfrIncludeSpace;
    EXPECT_EQ(Find(QStringLiteral("xa\r\nb"), QStringLiteral("ab"), skip), std::make_pair(1, 4));
    EXPECT_EQ(Find(QStringLiteral("xa b"), QStringLiteral("ab"), skip), std::make_pair(1, 3));
    EXPECT_EQ(Find(QStringLiteral("x ab"), QStringLiteral(" ab"), skip), std::make_pair(1, 3));
    EXPECT_EQ(Find(QStringLiteral("x  ab"), QStringLiteral("ab"), skip), std::make_pair(3, 2));
    EXPECT_EQ(Find(QStringLiteral("a\r\nb"), QStringLiteral("ab"), sfrDown).first, -1);
    // Backwards across a line break.
    EXPECT_EQ(Find(QStringLiteral("a\r\nb yy"), QStringLiteral("ab"), sfrIncludeCRLF, 7),
              std::make_pair(0, 4));
}

TEST(Search, DirectionsAndLimits)
{
    const QString text = QStringLiteral("ab ab ab");
    EXPECT_EQ(Find(text, QStringLiteral("ab"), sfrDown, 0, 2).first, 3);
    EXPECT_EQ(Find(text, QStringLiteral("ab"), sfrDown, 6, 2).first, -1);
    EXPECT_EQ(Find(text, QStringLiteral("ab"), 0, 6, 2).first, 3);
    EXPECT_EQ(Find(text, QStringLiteral("ab"), 0, 3, 2).first, 0);
    EXPECT_EQ(Find(text, QStringLiteral("ab"), 0, 1, 0).first, -1);
    EXPECT_EQ(Find(text, QString(), sfrDown).first, -1);
    EXPECT_EQ(Find(QString(), QStringLiteral("a"), sfrDown).first, -1);
    EXPECT_EQ(Find(text, QStringLiteral("ab"), sfrDown, 99, 0).first, -1);
    EXPECT_EQ(Find(text, QStringLiteral("ab"), sfrDown, 0, -1).first, -1);
}

TEST(Search, FoldCharactersAndPinnedPredicates)
{
    for (const char* s : {"a", "Z", "5", " ", "!", "~"})
        EXPECT_TRUE(IsSearchFoldChar(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(IsSearchFoldChar(QString(QChar(0xFF21))));
    EXPECT_TRUE(IsSearchFoldChar(QString(QChar(0x0451))));
    EXPECT_FALSE(IsSearchFoldChar(QString(QChar(0x03A2))));
    EXPECT_FALSE(IsSearchFoldChar(QString(QChar(0x03C2))));
    EXPECT_FALSE(IsSearchFoldChar(QStringLiteral("é")));
    EXPECT_FALSE(IsSearchFoldChar(QStringLiteral("ab")));
    EXPECT_TRUE(IsVoicedMarkPair(QChar(0xB6), QChar(0xDE)));
    EXPECT_FALSE(IsVoicedMarkPair(QChar(0xB5), QChar(0xDE)));
    EXPECT_TRUE(IsSearchWordDelimiter(QLatin1Char('@')));
    EXPECT_FALSE(IsSearchWordDelimiter(QLatin1Char('?')));
    EXPECT_FALSE(IsSearchWordDelimiter(QLatin1Char('{')));
}

} // namespace
