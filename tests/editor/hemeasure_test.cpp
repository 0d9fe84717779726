#include "editor/hemeasure.h"
#include "editor/herows.h"

#include <gtest/gtest.h>

namespace {

TEditorMeasure Tab(int n, bool wrap = false, int wrapByte = 80)
{
    TEditorMeasure m;
    m.TabSpaceCount = n;
    m.WordWrap = wrap;
    m.WrapByte = wrapByte;
    return m;
}

TEST(ColumnCodes, TabsWideCharactersAndSurrogates)
{
    struct Case
    {
        QString text;
        TEditorMeasure m;
        QByteArray codes;
    };
    TEditorMeasure cjk = Tab(4);
    cjk.CjkFont = true;
    const Case cases[] = {
        {QStringLiteral("a\tb"), Tab(4), "12331"},
        {QStringLiteral("abc\t"), Tab(4), "1112"},
        {QStringLiteral("あ"), Tab(4), "45"},
        {QString::fromUcs4(U"\U00020000"), Tab(4), "4545"},
        {QStringLiteral("a b"), Tab(4), "121"},
        {QStringLiteral("§"), Tab(4), "1"},
        {QStringLiteral("§"), cjk, "45"},
        {QString(18, QLatin1Char('a')) + QLatin1Char('\t'), Tab(8, true, 20), QByteArray(18, '1') + "23"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnCodeString(c.text, c.m), c.codes) << c.text.toStdString();
    EXPECT_EQ(ColumnCodeString(QString(100, QLatin1Char('x')), Tab(8, true, 20)).size(), 23);
    EXPECT_EQ(ExpandTabLength(QString(20000, QLatin1Char('x')), Tab(8)), MaxColumns);
    EXPECT_EQ(ExpandTabLength(QStringLiteral("a\tb"), Tab(4)), 5);
}

TEST(ColumnCodes, ConversionsBetweenColumnsAndCharacters)
{
    const QByteArray codes = "1233451"; // a, tab, あ, b with tab width 4
    ASSERT_EQ(ColumnCodeString(QStringLiteral("a\tあb"), Tab(4)), codes);
    EXPECT_EQ(ColumnShift(codes, 4), 2);
    EXPECT_EQ(ColumnToIndexUp(codes, 3), 3);   // from a tab filler to the next character
    EXPECT_EQ(ColumnToIndexDown(codes, 3), 2); // back to the tab itself
    EXPECT_EQ(ColumnToIndexUp(codes, 7), 4);
    EXPECT_EQ(ColumnToIndexDown(codes, 6), 3);
    EXPECT_EQ(ColumnToCharIndex(codes, 0, 4), 0);
    EXPECT_EQ(ColumnToCharIndex(codes, 2, 4), 1); // on a filler: the tab
    EXPECT_EQ(ColumnToCharIndex(codes, 5, 4), 2); // second column of あ: あ
    EXPECT_EQ(ColumnToCharIndex(codes, 6, 4), 3);
    EXPECT_EQ(ColumnToCharIndex(codes, 7, 4), 4);
}

TEST(TabExpansion, WidthsIndentsAndNarrowCharacters)
{
    const QChar esc(0x1B);
    EXPECT_EQ(ExpandTab(QStringLiteral("a\tb"), Tab(4)),
              QStringLiteral("a") + QString(3, esc) + QLatin1Char('b'));
    EXPECT_EQ(ExpandTab(QStringLiteral("\tx"), Tab(4)), QString(4, esc) + QLatin1Char('x'));
    EXPECT_EQ(ExpandTab(QString(18, QLatin1Char('a')) + QLatin1Char('\t'), Tab(8, true, 20)),
              QString(18, QLatin1Char('a')) + QString(2, esc));
    EXPECT_EQ(ExpandTab(QStringLiteral("é\t"), Tab(4)), QStringLiteral("é") + QString(2, esc));
    EXPECT_EQ(ExpandTab(QStringLiteral("none"), Tab(4)), QStringLiteral("none"));
    EXPECT_EQ(IndentWidth(QStringLiteral("  a"), Tab(4)), 2);
    EXPECT_EQ(IndentWidth(QStringLiteral("\ta"), Tab(4)), 4);
    EXPECT_EQ(IndentWidth(QString(QChar(0x30FB)) + QStringLiteral("@a"), Tab(4)), 2);
    EXPECT_EQ(IndentWidth(QString(), Tab(4)), -1);
    EXPECT_EQ(IndentWidth(QStringLiteral("a"), Tab(4)), 0);
    EXPECT_TRUE(IsNarrowChar(QStringLiteral("~")));
    EXPECT_TRUE(IsNarrowChar(QString(QChar(0xFF9F))));
    EXPECT_FALSE(IsNarrowChar(QStringLiteral("é")));
    EXPECT_FALSE(IsNarrowChar(QStringLiteral("ab")));
}

class Offsets : public ::testing::Test
{
protected:
    TEditorScreenStrings rows;
    void SetUp() override { rows.SetText(QStringLiteral("abc\r\nde")); }
};

TEST_F(Offsets, LineBreaksCountTwo)
{
    EXPECT_EQ(TextOffset(rows, 1, 0), 5);
    EXPECT_EQ(TextOffset(rows, 1, 2), 7);
    EXPECT_EQ(GetTextLen(rows), 7);
    EXPECT_EQ(OffsetToPosition(rows, 5), (TRowPosition{1, 0}));
    EXPECT_EQ(OffsetToPosition(rows, 7), (TRowPosition{1, 2}));
    EXPECT_EQ(OffsetToPosition(rows, 100), (TRowPosition{1, 2}));
    EXPECT_EQ(OffsetToPosition(rows, 4), (TRowPosition{0, 3}));
    EXPECT_EQ(AdvancePosition(rows, {0, 1}, 4), (TRowPosition{1, 0}));
    TEditorScreenStrings open;
    open.SetText(QStringLiteral("ab\r\n"));
    EXPECT_EQ(OffsetToPosition(open, 4), (TRowPosition{1, 0})); // the end-of-text row
}

TEST_F(Offsets, ColumnsOfWrappedRowsCountFromTheLineStart)
{
    TEditorScreenStrings wrapped;
    wrapped.WrapOption()->SetWrapByte(20);
    wrapped.SetWordWrap(true);
    wrapped.SetText(QString(25, QLatin1Char('a')) + QStringLiteral("\tb\r\n"));
    ASSERT_EQ(wrapped.Count(), 2);
    const TEditorMeasure m = wrapped.Measure();
    EXPECT_EQ(ColToChar(wrapped, m, 1, 2), 22);
    EXPECT_EQ(ColToChar(wrapped, m, 1, 7), 25); // on the tab's fillers: the tab
    EXPECT_EQ(ColToChar(wrapped, m, 1, 8), 26);
    EXPECT_EQ(ColToChar(wrapped, m, 0, 3), 3);
    EXPECT_EQ(ColToChar(wrapped, m, 3, 0), -1);
    EXPECT_EQ(ColToChar(wrapped, m, 0, -1), -1);
    EXPECT_EQ(GetLineNumberCount(wrapped), 3);
    TEditorScreenStrings text;
    EXPECT_EQ(GetLineNumberCount(text), 1);
    text.SetText(QStringLiteral("a\r\n"));
    EXPECT_EQ(GetLineNumberCount(text), 2);
    text.SetText(QStringLiteral("a"));
    EXPECT_EQ(GetLineNumberCount(text), 1);
}

TEST_F(Offsets, RowAccessWithDefaults)
{
    EXPECT_EQ(RowString(rows, 1), QStringLiteral("de"));
    EXPECT_EQ(RowString(rows, 2), QString());
    EXPECT_EQ(RowAttribute(rows, 0), raCrlf);
    EXPECT_EQ(RowAttribute(rows, -1), raEof);
    EXPECT_EQ(RowAttribute(rows, 2), raEof);
    EXPECT_EQ(RowWidth(rows, Tab(4), 0), 3);
    EXPECT_EQ(RowWidth(rows, Tab(4), 5), 0);
    EXPECT_EQ(ExpandedRow(rows, Tab(4), 1), QStringLiteral("de"));
    EXPECT_EQ(ExpandedRow(rows, Tab(4), -3), QString());
}

TEST_F(Offsets, SelectionLengthAndText)
{
    TSelectedPosition str{0, 1, 1, -1}; // b, c and the line break
    TSelectedPosition draw{0, 1, 1, 0};
    EXPECT_EQ(SelectionLength(rows, str, draw, smLine, Tab(8)), 4);
    EXPECT_EQ(SelectionText(rows, str, draw, smLine, Tab(8)), QStringLiteral("bc\r\n"));
    TSelectedPosition one{0, 0, 1, 1};
    EXPECT_EQ(SelectionText(rows, one, one, smLine, Tab(8)), QStringLiteral("b"));
    TSelectedPosition box{0, 1, 0, 1};
    TSelectedPosition boxDraw{0, 1, 0, 2};
    EXPECT_EQ(SelectionText(rows, box, boxDraw, smBox, Tab(8)), QStringLiteral("ab\r\nde\r\n"));
    EXPECT_EQ(SelectionLength(rows, box, boxDraw, smBox, Tab(8)), 8);
    EXPECT_EQ(JoinRows(rows), QStringLiteral("abc\r\nde"));
}

} // namespace
