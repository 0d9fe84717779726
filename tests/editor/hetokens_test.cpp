// The token under a point and its selection: plain words, fountain tokens, tokens of a
// bracket region begun on an earlier line, wrapped lines and report headings.

#include "editor/heditor.h"

#include <gtest/gtest.h>

namespace {

// A point inside the left half of cell (Row, Col), which rounds to that column.
QPoint Cell(const TEditor& ed, int Row, int Col)
{
    return {ed.LeftMargin() + (Col - ed.TopCol()) * ed.ColWidth() + 1,
            ed.TopMargin() + (Row - ed.TopRow()) * ed.RowHeight() + 1};
}

TEST(EditorWords, SelectWordFromPos)
{
    TEditor ed;
    ed.resize(600, 200);
    ed.Lines()->SetText(QStringLiteral("select employee_id, name from t"));
    for (int col = 7; col <= 17; ++col) {
        SCOPED_TRACE(col);
        ed.SelectWordFromPos(Cell(ed, 0, col));
        EXPECT_EQ(ed.SelText(), QStringLiteral("employee_id"));
        EXPECT_EQ(ed.Col(), 18); // the caret ends after the word
    }
    ed.SelectWordFromPos(Cell(ed, 0, 18));
    EXPECT_EQ(ed.SelText(), QStringLiteral(","));
    ed.CleanSelection();
    ed.SelectWordFromPos(Cell(ed, 0, 6)); // the blank after select
    EXPECT_FALSE(ed.SelectedData());
    ed.SelectWordFromPos(Cell(ed, 0, 40)); // right of the row's end
    EXPECT_FALSE(ed.SelectedData());
    EXPECT_EQ(ed.WordFromPos(Cell(ed, 0, 40)), QString());
    EXPECT_EQ(ed.TokenFromPos(Cell(ed, 0, 40)), QChar());
    EXPECT_EQ(ed.WordFromPos(Cell(ed, 0, 2)), QStringLiteral("select"));
}

TEST(EditorWords, AWideRunIsOneWord)
{
    TEditor ed;
    ed.resize(600, 200);
    ed.Lines()->SetText(u"abc \u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8x"_qs);
    ed.SelectWordFromPos(Cell(ed, 0, 6)); // on the second wide character
    EXPECT_EQ(ed.SelText(), u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8"_qs);
}

TEST(EditorWords, WordFromCaret)
{
    TEditor ed;
    ed.resize(600, 200);
    ed.Lines()->SetText(QStringLiteral("alpha beta"));
    ed.SetRowCol(0, 7);
    EXPECT_EQ(ed.WordFromCaret(), QStringLiteral("beta"));
    ed.SelectWordFromCaret();
    EXPECT_EQ(ed.SelText(), QStringLiteral("beta"));
}

TEST(EditorWords, AWrappedLineIsParsedWhole)
{
    TEditor ed;
    ed.resize(600, 200);
    ed.WrapOption()->SetWrapByte(20);
    ed.SetWordWrap(true);
    const QString word = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    ed.Lines()->SetText(QStringLiteral("x ") + word);
    ASSERT_EQ(ed.ListCount(), 2);
    EXPECT_EQ(ed.WordFromPos(Cell(ed, 1, 2)), word);
    ed.SelectWordFromPos(Cell(ed, 1, 2));
    EXPECT_EQ(ed.SelText(), word);
    EXPECT_EQ(ed.SelStart(), 2);
}

TEST(EditorTokens, ABracketRegionBegunOnAnEarlierLine)
{
    TEditor ed;
    ed.resize(600, 200);
    TFountainBracketItem* b = ed.View()->EditorFountain()->Brackets()->Add();
    b->SetLeftBracket(QStringLiteral("/*"));
    b->SetRightBracket(QStringLiteral("*/"));
    ed.Lines()->SetText(QStringLiteral("select /* note\r\nmore words */ x\r\nfrom t"));
    const QPoint p = Cell(ed, 1, 1);
    EXPECT_EQ(ed.TokenStringBracketFromPos(p), QStringLiteral("more words */"));
    EXPECT_EQ(ed.TokenBracketFromPos(p), QChar(char16_t(tkBracket)));
    EXPECT_EQ(ed.TokenStringFromPos(p), QStringLiteral("more"));
    EXPECT_EQ(ed.TokenFromPos(p), QChar(char16_t(tkWord)));
    ed.SelectTokenBracketFromPos(p);
    EXPECT_EQ(ed.SelText(), QStringLiteral("more words */"));
    ed.SelectTokenFromPos(Cell(ed, 1, 7));
    EXPECT_EQ(ed.SelText(), QStringLiteral("words"));
}

TEST(EditorTokens, PlainTokenizerKinds)
{
    TTokenParser p;
    TRowAttributeData d;
    d.BracketIndex = -2;
    p.NewData(u"ab_1 12 3.5 \u65E5\u672C;\t"_qs, d);
    std::vector<std::pair<int, QString>> tokens;
    while (p.NextToken() != tkEnd)
        tokens.emplace_back(p.Token(), p.TokenString());
    const std::vector<std::pair<int, QString>> expected = {
        {tkWord, "ab_1"}, {tkInteger, "12"}, {tkFloat, "3.5"}, {tkWide, u"\u65E5\u672C"_qs},
        {tkSymbol, ";"},  {tkTab, "\t"},
    };
    EXPECT_EQ(tokens, expected);
    EXPECT_EQ(p.TokenToFountainColor(), nullptr);
}

TEST(EditorTokens, StatsPackHeading)
{
    TEditor ed;
    ed.resize(600, 200);
    ed.Lines()->SetText(QStringLiteral("data\r\nTop 5 Timed Events\r\n Load Profile\r\n"));
    ed.SelectWordFromPosStatsPack(Cell(ed, 1, 7)); // on Timed
    EXPECT_EQ(ed.SelText(), QStringLiteral("Top 5 Timed Events"));
    ed.SelectWordFromPosStatsPack(Cell(ed, 2, 8)); // a heading after a blank
    EXPECT_EQ(ed.SelText(), QStringLiteral("Load Profile"));
}

TEST(EditorPositions, PosToStrInfo)
{
    TEditor ed;
    ed.resize(600, 200);
    ed.Caret()->SetTabSpaceCount(4);
    ed.Lines()->SetText(u"a\tb\u65E5c\r\n"_qs);
    TEditorStrInfo info;
    EXPECT_TRUE(ed.PosToStrInfo(Cell(ed, 0, 2), info)); // a tab filler: the tab
    EXPECT_EQ(info.Line, 0);
    EXPECT_EQ(info.CharIndex, 1);
    EXPECT_TRUE(ed.PosToStrInfo(Cell(ed, 0, 6), info)); // second half of the wide character
    EXPECT_EQ(info.CharIndex, 3);
    EXPECT_FALSE(ed.PosToStrInfo(Cell(ed, 0, 8), info)); // right of the row
    EXPECT_EQ(info.Line, 0);
    EXPECT_EQ(info.CharIndex, -1);
    EXPECT_FALSE(ed.PosToStrInfo(Cell(ed, 1, 0), info)); // the end-of-text row
    EXPECT_EQ(info.Line, 1);
    EXPECT_EQ(info.CharIndex, -1);
    EXPECT_FALSE(ed.PosToStrInfo(QPoint(ed.LeftMargin() - 1, 1), info));
    EXPECT_EQ(info.Line, -1);
}

} // namespace
