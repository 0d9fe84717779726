// Painting checked by the colours of known cells, and the widths of the margins.

#include "editortestutil.h"

#include <QPaintEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EditorPaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ed.resize(500, 300);
        UseSqlColours(ed);
    }
    TEditor ed;
};

TEST_F(EditorPaintTest, TokensTakeTheirColours)
{
    ed.Lines()->SetText(QStringLiteral("SELECT name\r\n-- note\r\nx = 'str'"));
    const QImage img = Shot(ed);
    // "SELECT" in the reserved-word colour, "name" in the default colour.
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 0, 0, 6), kReserve, 40));
    EXPECT_FALSE(CellHasInk(img, CellRect(ed, 0, 7, 4), kReserve, 40));
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 0, 7, 4), Qt::black, 40));
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 1, 0, 7), kComment, 40));
    EXPECT_FALSE(CellHasInk(img, CellRect(ed, 1, 0, 7), Qt::black, 40));
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 2, 4, 5), kString))
        << StrongestInk(img, CellRect(ed, 2, 4, 5), Qt::white).toStdString();
    EXPECT_FALSE(CellHasInk(img, CellRect(ed, 2, 4, 5), Qt::black, 40));
    EXPECT_EQ(CellBackground(img, ed, 0, 3), QColor(Qt::white));
}

TEST_F(EditorPaintTest, RowMarksPaintPlainTextOnTheirBackground)
{
    ed.Lines()->SetText(QStringLiteral("SELECT a\r\nSELECT b\r\nSELECT c\r\nSELECT d"));
    ed.SetListRowMarks(0, RowMarkBit(rm1));
    ed.SetListRowMarks(1, RowMarkBit(rm2));
    ed.SetListRowMarks(2, RowMarkBit(rm1) | RowMarkBit(rm2));
    const QImage img = Shot(ed);
    const struct
    {
        int row;
        QColor background;
    } cases[] = {{0, Qt::yellow}, {1, Qt::red}, {2, QColor(192, 192, 0)}, {3, Qt::white}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(CellBackground(img, ed, c.row, 2), c.background);
        // The whole row width takes the background, not only the text.
        EXPECT_EQ(CellBackground(img, ed, c.row, 20), c.background);
        // A marked row shows no syntax colours.
        EXPECT_EQ(CellHasInk(img, CellRect(ed, c.row, 0, 6), kReserve, 40), c.row == 3);
    }
}

TEST_F(EditorPaintTest, LineSelectionUsesTheSelectionColours)
{
    ed.Lines()->SetText(QStringLiteral("abcdef\r\nghijkl\r\nmnopqr"));
    ed.SetSelStart(2);
    ed.SetSelLength(7); // "cdef", line break, "g"
    const QImage img = Shot(ed);
    const QColor navy(0, 0, 128);
    EXPECT_EQ(CellBackground(img, ed, 0, 1), QColor(Qt::white));
    EXPECT_EQ(CellBackground(img, ed, 0, 2), navy);
    EXPECT_EQ(CellBackground(img, ed, 0, 30), navy); // the rest of the first row
    EXPECT_EQ(CellBackground(img, ed, 1, 0), navy);
    EXPECT_EQ(CellBackground(img, ed, 1, 1), QColor(Qt::white));
    EXPECT_EQ(CellBackground(img, ed, 2, 0), QColor(Qt::white));
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 0, 3), Qt::white, 40));
}

TEST_F(EditorPaintTest, UnsetSelectionColoursShowReverseVideo)
{
    ed.View()->Colors()->Select()->SetBkColor(QColor());
    ed.View()->Colors()->Select()->SetColor(QColor());
    ed.Lines()->SetText(QStringLiteral("abcdef"));
    ed.SetSelStart(1);
    ed.SetSelLength(2);
    const QImage img = Shot(ed);
    EXPECT_EQ(CellBackground(img, ed, 0, 1), QColor(Qt::black));
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 0, 1), Qt::white, 40));
}

TEST_F(EditorPaintTest, BoxSelectionHighlightsOnlyExistingCharacters)
{
    ed.Lines()->SetText(QStringLiteral("0123456789\r\n01\r\n0123456789\r\nabcdefghijkl"));
    ed.SetListRowMarks(2, RowMarkBit(rm1));
    ed.SetHitText(QStringLiteral("k"));
    ed.Marks()->Underline()->SetVisible(true);
    ed.Leftbar()->SetVisible(true);
    ed.Ruler()->SetVisible(true);
    ed.SetRowCol(0, 3);
    ed.KeyDownAltKey = true;
    ed.StartSelection();
    ed.SetRowCol(3, 7);
    ed.ExtendSelection();
    ed.SetRowCol(3, 9);
    ASSERT_EQ(ed.SelectionMode(), smBox);
    const QImage img = Shot(ed);
    const QColor navy(0, 0, 128);
    for (int row : {0, 2, 3}) {
        SCOPED_TRACE(row);
        EXPECT_NE(CellBackground(img, ed, row, 2), navy);
        EXPECT_EQ(CellBackground(img, ed, row, 3), navy);
        EXPECT_EQ(CellBackground(img, ed, row, 6), navy);
        EXPECT_NE(CellBackground(img, ed, row, 7), navy);
    }
    // The short row has no characters under the box.
    EXPECT_EQ(CellBackground(img, ed, 1, 3), QColor(Qt::white));
    // The marked row keeps its yellow outside the box.
    EXPECT_EQ(CellBackground(img, ed, 2, 8), QColor(Qt::yellow));
}

TEST_F(EditorPaintTest, SearchHitsIgnoreAsciiCaseAndCoverTheirColumns)
{
    ed.View()->Colors()->Hit()->SetBkColor(QColor(255, 200, 0));
    ed.View()->Colors()->Hit()->SetColor(QColor(0, 0, 0));
    ed.Lines()->SetText(QStringLiteral("xABCabcx\r\nxABCabcx"));
    ed.SetHitText(QStringLiteral("abc"));
    ed.SetSelStart(10);
    ed.SetSelLength(8);
    const QImage img = Shot(ed);
    const QColor hit(255, 200, 0);
    EXPECT_EQ(CellBackground(img, ed, 0, 0), QColor(Qt::white));
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(CellBackground(img, ed, 0, c), hit) << c;
    EXPECT_EQ(CellBackground(img, ed, 0, 7), QColor(Qt::white));
    // Inside a selection the hit colours swap: black behind, the hit colour as text.
    EXPECT_EQ(CellBackground(img, ed, 1, 2), QColor(Qt::black));
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 1, 2), hit, 60));
    EXPECT_EQ(CellBackground(img, ed, 1, 0), QColor(0, 0, 128));
    EXPECT_EQ(TEditor::FindHit(QStringLiteral("abc"), QStringLiteral("xABCabc"), 1, false), 2);
    EXPECT_EQ(TEditor::FindHit(QStringLiteral("abc"), QStringLiteral("xABCabc"), 3, false), 5);
    EXPECT_EQ(TEditor::FindHit(QStringLiteral("abc"), QStringLiteral("xABCabc"), 1, true), 5);
    EXPECT_EQ(TEditor::FindHit(QStringLiteral("é"), QStringLiteral("É"), 1, false), 0);
}

TEST_F(EditorPaintTest, EndOfTextMarkStandsWhereTheTextEnds)
{
    ed.Marks()->EofMark()->SetVisible(true);
    ed.Marks()->EofMark()->SetColor(QColor(255, 0, 255));
    const QColor mark(255, 0, 255);
    {
        const QImage img = Shot(ed);
        EXPECT_TRUE(CellHasInk(img, CellRect(ed, 0, 0, 5), mark, 60)) << "empty editor";
    }
    ed.Lines()->SetText(QStringLiteral("ab"));
    {
        const QImage img = Shot(ed);
        EXPECT_FALSE(CellHasInk(img, CellRect(ed, 0, 0, 2), mark, 60));
        EXPECT_TRUE(CellHasInk(img, CellRect(ed, 0, 2, 5), mark, 60)) << "after the last character";
    }
    ed.Lines()->SetText(QStringLiteral("ab\r\n"));
    {
        const QImage img = Shot(ed);
        EXPECT_FALSE(CellHasInk(img, CellRect(ed, 0, 2, 5), mark, 60));
        EXPECT_TRUE(CellHasInk(img, CellRect(ed, 1, 0, 5), mark, 60)) << "on the row after a final break";
    }
}

TEST_F(EditorPaintTest, WideCharactersTakeTwoCellsAndCentreInThem)
{
    ed.Lines()->SetText(QStringLiteral("あa漢b"));
    const QImage img = Shot(ed);
    const QColor white(Qt::white);
    // The wide glyph inks both of its cells; the narrow ones follow in single cells.
    EXPECT_GT(InkPixels(img, CellRect(ed, 0, 0), white), 5);
    EXPECT_GT(InkPixels(img, CellRect(ed, 0, 1), white), 5);
    EXPECT_GT(InkPixels(img, CellRect(ed, 0, 2), white), 5);
    EXPECT_GT(InkPixels(img, CellRect(ed, 0, 3), white), 5);
    EXPECT_GT(InkPixels(img, CellRect(ed, 0, 4), white), 5);
    EXPECT_GT(InkPixels(img, CellRect(ed, 0, 5), white), 5);
    EXPECT_EQ(InkPixels(img, CellRect(ed, 0, 6, 3), white), 0);
    // Centred: the ink of 漢 is about as far from the left edge of its pair as from the right.
    const QRect pair = CellRect(ed, 0, 3, 2);
    int left = pair.right(), right = pair.left();
    for (int y = pair.top(); y <= pair.bottom(); ++y)
        for (int x = pair.left(); x <= pair.right(); ++x)
            if (ColourDistance(img.pixelColor(x, y), white) > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_LE(std::abs((left - pair.left()) - (pair.right() - right)), 2);
}

TEST_F(EditorPaintTest, MissingFontsFallBackToAnInstalledOne)
{
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setPointSize(10);
    ed.SetEditorFont(f);
    EXPECT_EQ(ed.EditorFont().family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(ed.Renderer().Font().families().value(0, ed.Renderer().Font().family()),
              EditorFallbackFamily());
    ed.Lines()->SetText(QStringLiteral("日本"));
    const QImage img = Shot(ed);
    EXPECT_GT(InkPixels(img, CellRect(ed, 0, 0, 2), Qt::white), 10);
}

TEST_F(EditorPaintTest, MarginWidths)
{
    ed.Lines()->SetText(QStringLiteral("a"));
    const int cw = ed.ColWidth();
    // Image bar: left margin 2, digits 8, marks 0, right margin 2.
    EXPECT_EQ(ed.ImagebarWidth(), 12);
    EXPECT_EQ(ed.LeftMargin(), 19 + 12);
    ed.Imagebar()->SetVisible(false);
    EXPECT_EQ(ed.ImagebarWidth(), 0);
    EXPECT_EQ(ed.LeftMargin(), 19);

    ed.Leftbar()->SetVisible(true);
    ed.Leftbar()->SetColumn(3);
    EXPECT_EQ(ed.LeftbarColumn(), 3);
    EXPECT_EQ(ed.LeftbarWidth(), 3 * cw + 8 + 4 + 2);
    EXPECT_EQ(ed.LeftMargin(), 19 + ed.LeftbarWidth());

    EXPECT_EQ(ed.TopMargin(), 2);
    ed.Ruler()->SetVisible(true);
    EXPECT_EQ(ed.RulerHeight(), 11);
    EXPECT_EQ(ed.TopMargin(), 13);
    ed.Ruler()->SetEdge(false);
    EXPECT_EQ(ed.RulerHeight(), 10);
}

TEST_F(EditorPaintTest, LineNumberBarGrowsWithTheRows)
{
    ed.Leftbar()->SetVisible(true);
    ed.Leftbar()->SetColumn(3);
    QStringList rows;
    for (int i = 0; i < 999; ++i)
        rows << QStringLiteral("r");
    ed.Lines()->SetText(rows.join(QStringLiteral("\r\n")));
    ASSERT_EQ(ed.ListCount(), 999);
    EXPECT_EQ(ed.LeftbarColumn(), 3);
    const int left = ed.LeftMargin();
    ed.Lines()->Add(QStringLiteral("thousand"));
    EXPECT_EQ(ed.LeftbarColumn(), 4);
    EXPECT_EQ(ed.LeftMargin(), left + ed.ColWidth());
    const QImage img = Shot(ed);
    // The number bar is painted in its background up to the edge.
    EXPECT_EQ(img.pixelColor(ed.ImagebarWidth() + 2, ed.TopMargin() + 1), heSilver());
}

TEST_F(EditorPaintTest, RulerMarksTheCaretColumn)
{
    ed.Ruler()->SetVisible(true);
    ed.Ruler()->SetMarkColor(QColor(200, 0, 0));
    ed.Lines()->SetText(QStringLiteral("0123456789012345"));
    ed.SetCol(5);
    const QImage img = Shot(ed);
    const int x5 = CellRect(ed, 0, 5).left() + ed.ColWidth() / 2;
    const int x8 = CellRect(ed, 0, 8).left() + ed.ColWidth() / 2;
    EXPECT_EQ(img.pixelColor(x5, 2), QColor(200, 0, 0));
    EXPECT_EQ(img.pixelColor(x8, 2), heSilver());
    ed.SetCol(8);
    const QImage moved = Shot(ed);
    EXPECT_EQ(moved.pixelColor(x5, 2), heSilver());
    EXPECT_EQ(moved.pixelColor(x8, 2), QColor(200, 0, 0));
}

TEST_F(EditorPaintTest, TabAndLineBreakMarks)
{
    ed.Marks()->RetMark()->SetVisible(true);
    ed.Marks()->RetMark()->SetColor(QColor(0, 160, 255));
    ed.Marks()->TabMark()->SetVisible(true);
    ed.Marks()->TabMark()->SetColor(QColor(255, 0, 255));
    ed.Lines()->SetText(QStringLiteral("a\tb\r\nc"));
    const QImage img = Shot(ed);
    // The tab of row 0 starts at column 1; "b" stands at the tab stop, the mark after it.
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 0, 1), QColor(255, 0, 255), 40));
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 0, 9), QColor(0, 160, 255), 40));
    EXPECT_FALSE(CellHasInk(img, CellRect(ed, 1, 1), QColor(0, 160, 255), 40));
}

} // namespace

namespace {

TEST_F(EditorPaintTest, ImagebarShowsOneDigitAndOneMark)
{
    ed.Lines()->SetText(QStringLiteral("a\r\nb\r\nc"));
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QList<QImage> digits(10, blue);
    digits[3] = green;
    ed.SetImageDigits(digits);
    ed.SetImageMarks({blue, blue}); // no image for rm12: the built-in one is used
    ed.SetListRowMarks(1, RowMarkBit(rm3) | RowMarkBit(rm5) | RowMarkBit(rm12));
    const QImage img = Shot(ed);
    const int top = ed.TopMargin() + ed.RowHeight() + 2;
    EXPECT_EQ(img.pixelColor(2 + 4, top + 4), QColor(Qt::green));
    // The image of rm12 comes from the shared set: something is drawn, and not the blue of
    // the assigned list.
    const QRect markCell(2 + 8, top, 11, 11);
    EXPECT_GT(InkPixels(img, markCell, Qt::white), 0);
    EXPECT_FALSE(CellHasInk(img, markCell, Qt::blue, 0));
    // Rows without marks show the bar's background only.
    EXPECT_EQ(img.pixelColor(2 + 4, ed.TopMargin() + 4), QColor(Qt::white));
}

TEST_F(EditorPaintTest, HitShownAsSelectionUsesTheHitColours)
{
    ed.View()->Colors()->Hit()->SetBkColor(QColor(0, 200, 0));
    ed.View()->Colors()->Hit()->SetColor(QColor(255, 255, 255));
    ed.Lines()->SetText(QStringLiteral("find the word here"));
    ed.SetHitStyle(hsDraw);
    ed.SetSelStart(5);
    ed.SetHitSelLength(3);
    EXPECT_TRUE(ed.HitSelected());
    EXPECT_TRUE(ed.SelectedDraw());
    EXPECT_EQ(ed.SelLength(), 0) << "a hit is no selection";
    EXPECT_EQ(ed.HitSelLength(), 3);
    const QImage img = Shot(ed);
    EXPECT_EQ(CellBackground(img, ed, 0, 5), QColor(0, 200, 0));
    EXPECT_EQ(CellBackground(img, ed, 0, 8), QColor(Qt::white));
}

TEST_F(EditorPaintTest, WrappedTokenKeepsItsColourAcrossTheWrap)
{
    ed.WrapOption()->SetWrapByte(20);
    ed.SetWordWrap(true);
    ed.Lines()->SetText(QStringLiteral("x = 'abcdefghijklmnopqrstuvwxyz'"));
    ASSERT_GE(ed.ListCount(), 2);
    ASSERT_EQ(ed.GetListRow(0), raWrapped);
    const QImage img = Shot(ed);
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 0, 10, 5), kString));
    EXPECT_TRUE(CellHasInk(img, CellRect(ed, 1, 0, 5), kString));
    EXPECT_FALSE(CellHasInk(img, CellRect(ed, 1, 0, 5), Qt::black, 40));
}

TEST_F(EditorPaintTest, LineNumbersOnlyWhereLogicalLinesStart)
{
    ed.Leftbar()->SetVisible(true);
    ed.Leftbar()->SetShowNumberMode(nmLine);
    ed.WrapOption()->SetWrapByte(20);
    ed.SetWordWrap(true);
    ed.Lines()->SetText(QString(50, QLatin1Char('a')) + QStringLiteral("\r\nb"));
    ASSERT_EQ(ed.ListCount(), 4);
    const QImage img = Shot(ed);
    const int x0 = ed.ImagebarWidth();
    auto numberCell = [&](int row) {
        return QRect(x0, ed.TopMargin() + row * ed.RowHeight(), ed.LeftbarWidth() - 2, ed.FontHeight());
    };
    EXPECT_GT(InkPixels(img, numberCell(0), heSilver()), 5);
    EXPECT_EQ(InkPixels(img, numberCell(1), heSilver()), 0);
    EXPECT_EQ(InkPixels(img, numberCell(2), heSilver()), 0);
    EXPECT_GT(InkPixels(img, numberCell(3), heSilver()), 5);
}

} // namespace

namespace {

// Dark pixels of the ruler strip between two x positions, above the short ticks.
int RulerInk(const QImage& img, int x1, int x2)
{
    int n = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = x1; x < x2; ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ++n;
    return n;
}

TEST_F(EditorPaintTest, RulerNumbersFollowTheHorizontalScroll)
{
    ed.resize(700, 200);
    ed.Ruler()->SetVisible(true);
    ed.Lines()->SetText(QString(300, QLatin1Char('x')));
    ed.SetTopCol(25);
    ed.SetCol(60);
    const QImage img = Shot(ed);
    const int cw = ed.ColWidth();
    auto colX = [&](int col) { return ed.LeftMargin() + (col - ed.TopCol()) * cw; };
    // "30" stands right of the long tick of column 30; columns 26..29 only have short ticks.
    EXPECT_GT(RulerInk(img, colX(30) + 1, colX(30) + 10), 10);
    EXPECT_EQ(RulerInk(img, colX(26) + 1, colX(30)), 0);
    EXPECT_GT(RulerInk(img, colX(40) + 1, colX(40) + 10), 10);
}

TEST_F(EditorPaintTest, RulerEndsAtTheWrapWidth)
{
    ed.resize(700, 200);
    ed.Ruler()->SetVisible(true);
    ed.WrapOption()->SetWrapByte(40);
    ed.SetWordWrap(true);
    ed.Lines()->SetText(QStringLiteral("x"));
    ASSERT_GT(ed.ColCount(), 60);
    const QImage img = Shot(ed);
    const int cw = ed.ColWidth();
    auto colX = [&](int col) { return ed.LeftMargin() + col * cw; };
    EXPECT_GT(RulerInk(img, colX(40) + 1, colX(40) + 10), 10) << "the last number";
    EXPECT_EQ(RulerInk(img, colX(40) + 12, colX(60)), 0) << "blank after it";
    EXPECT_GT(RulerInk(img, colX(30), colX(40)), 0);
}

} // namespace

namespace {

// Records what each paint was asked to cover.
class SpyEditor : public TEditor
{
public:
    QRegion Painted;

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        Painted += Event->region();
        TEditor::paintEvent(Event);
    }
};

class EditorRepaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ed.resize(500, 400);
        ed.Lines()->SetText(QStringLiteral("abcdefgh\r\n").repeated(100));
        ed.show();
        QApplication::processEvents();
        ed.Painted = QRegion();
    }
    QRect RowsRect(int first, int last) const
    {
        return QRect(0, ed.TopMargin() + (first - ed.TopRow()) * ed.RowHeight(), ed.viewport()->width(),
                     (last - first + 1) * ed.RowHeight());
    }
    SpyEditor ed;
};

TEST_F(EditorRepaintTest, ExtendingASelectionRepaintsOnlyTheRowsThatChanged)
{
    ed.SetRowCol(2, 3);
    ed.StartSelection();
    ed.SetRowCol(5, 3);
    ed.ExtendSelection();
    QApplication::processEvents();
    ed.Painted = QRegion();
    ed.SetRowCol(6, 2);
    ed.ExtendSelection();
    QApplication::processEvents();
    EXPECT_TRUE(ed.Painted.intersects(RowsRect(5, 6)));
    EXPECT_FALSE(ed.Painted.intersects(RowsRect(3, 4))) << "rows selected before and after";
    EXPECT_FALSE(ed.Painted.intersects(RowsRect(8, 12)));
}

TEST_F(EditorRepaintTest, ScrollingPaintsOnlyTheUncoveredRows)
{
    ed.SetTopRow(1);
    QApplication::processEvents();
    const int last = ed.TopRow() + ed.RowCount() - 1;
    EXPECT_TRUE(ed.Painted.intersects(RowsRect(last, last)));
    EXPECT_FALSE(ed.Painted.intersects(RowsRect(ed.TopRow(), last - 2)));
    ed.Painted = QRegion();
    // A jump of more than a page paints everything.
    ed.SetTopRow(60);
    QApplication::processEvents();
    EXPECT_TRUE(
        ed.Painted.contains(RowsRect(60, 60 + ed.RowCount() - 1).adjusted(0, 0, -1, -ed.RowHeight())));
}

TEST_F(EditorRepaintTest, AnEditRepaintsTheChangedRows)
{
    ed.Lines()->Put(3, QStringLiteral("changed"));
    QApplication::processEvents();
    EXPECT_TRUE(ed.Painted.intersects(RowsRect(3, 3)));
    EXPECT_FALSE(ed.Painted.intersects(RowsRect(6, 10)));
}

} // namespace

namespace {

// What the window shows after scrolling (moved pixels plus repainted strips) must equal a
// paint of the whole view.
TEST_F(EditorRepaintTest, ScrolledPixelsMatchAFullPaint)
{
    ed.Leftbar()->SetVisible(true);
    ed.Ruler()->SetVisible(true);
    ed.Lines()->SetText(QStringLiteral("SELECT 漢字 FROM t WHERE x = 'あいう' -- 注釈\r\n").repeated(200));
    ed.SetListRowMarks(7, RowMarkBit(rm1));
    QApplication::processEvents();
    const struct
    {
        int top, left;
    } steps[] = {{3, 0}, {2, 0}, {2, 4}, {9, 1}, {30, 0}, {29, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.top << "," << s.left);
        ed.SetTopRow(s.top);
        ed.SetTopCol(s.left);
        const QImage shown = ScreenImage(ed);
        if (shown.isNull())
            GTEST_SKIP() << "this platform cannot read back its windows";
        EXPECT_EQ(shown, Shot(ed));
    }
}

} // namespace

namespace {

// Row marks set on an editor that is already on screen: what the window shows (the pixels
// the incremental paints left behind, read back from the screen) must be the marked row in
// its mark colour over its whole width, exactly as a paint of the whole view draws it.
class EditorShownMarksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ed.resize(500, 300);
        UseSqlColours(ed);
        ed.Imagebar()->SetVisible(true);
        ed.Lines()->SetText(QStringLiteral("SELECT a FROM t\r\n").repeated(20));
        ed.show();
        QApplication::processEvents();
    }
    // The pixels of display row Row over the full width of the view.
    QImage RowPixels(const QImage& img, int Row) const
    {
        return img.copy(0, ed.TopMargin() + (Row - ed.TopRow()) * ed.RowHeight(), img.width(),
                        ed.RowHeight());
    }
    TEditor ed;
};

TEST_F(EditorShownMarksTest, SettingAMarkRepaintsTheWholeRow)
{
    ed.SetListRowMarks(3, RowMarkBit(rm1));
    ed.SetListRowMarks(5, RowMarkBit(rm2));
    const QImage shown = ScreenImage(ed);
    if (shown.isNull())
        GTEST_SKIP() << "this platform cannot read back its windows";
    // The text area of each marked row, past its text as well, has the mark's background.
    for (const int col : {0, 2, 10, 30}) {
        SCOPED_TRACE(col);
        EXPECT_EQ(CellBackground(shown, ed, 3, col), QColor(Qt::yellow));
        EXPECT_EQ(CellBackground(shown, ed, 5, col), QColor(Qt::red));
        EXPECT_EQ(CellBackground(shown, ed, 4, col), QColor(Qt::white));
    }
    // The text of a marked row is plain: no reserved-word colour left from before the mark.
    EXPECT_FALSE(CellHasInk(shown, CellRect(ed, 3, 0, 6), kReserve, 40));
    EXPECT_TRUE(CellHasInk(shown, CellRect(ed, 4, 0, 6), kReserve, 40));
    // The image bar shows the mark's image in the row's cell.
    const QRect cell(0, ed.TopMargin() + 3 * ed.RowHeight(), ed.ImagebarWidth(), ed.RowHeight());
    EXPECT_GT(InkPixels(shown, cell, Qt::white), 0);
    EXPECT_EQ(shown, Shot(ed));

    // Taking the mark away gives the row back its syntax colours.
    ed.SetListRowMarks(3, 0);
    const QImage cleared = ScreenImage(ed);
    EXPECT_EQ(CellBackground(cleared, ed, 3, 10), QColor(Qt::white));
    EXPECT_TRUE(CellHasInk(cleared, CellRect(ed, 3, 0, 6), kReserve, 40));
    EXPECT_EQ(cleared, Shot(ed));
}

TEST_F(EditorShownMarksTest, ASecondEditorOnTheSameListRepaintsTheRowToo)
{
    TEditor other;
    other.resize(500, 300);
    UseSqlColours(other);
    other.ExchangeList(&ed);
    other.show();
    QApplication::processEvents();
    ed.SetListRowMarks(2, RowMarkBit(rm1));
    const QImage shown = ScreenImage(other);
    if (shown.isNull())
        GTEST_SKIP() << "this platform cannot read back its windows";
    EXPECT_EQ(CellBackground(shown, other, 2, 25), QColor(Qt::yellow));
}

// The blinking caret repaints only its own cell: on a marked row that cell must come back in
// the row's colour, and nothing of it may stay behind when the caret leaves.
TEST_F(EditorShownMarksTest, TheBlinkingCaretLeavesNoStripOnAMarkedRow)
{
    ed.activateWindow();
    ed.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(ed.hasFocus());
    ed.SetRowCol(3, 4);
    ed.SetListRowMarks(3, RowMarkBit(rm1));
    const QImage before = ScreenImage(ed);
    if (before.isNull())
        GTEST_SKIP() << "this platform cannot read back its windows";
    // Let the caret blink off and on again.
    QTest::qWait(QGuiApplication::styleHints()->cursorFlashTime() + 100);
    ed.SetRowCol(6, 2);
    const QImage after = ScreenImage(ed);
    const QImage full = Shot(ed);
    EXPECT_EQ(RowPixels(after, 3), RowPixels(full, 3)) << "the row the caret left";
    for (const int col : {0, 3, 4, 5, 30})
        EXPECT_EQ(CellBackground(after, ed, 3, col), QColor(Qt::yellow)) << col;
    EXPECT_EQ(CellBackground(after, ed, 6, 10), QColor(Qt::white));
}

} // namespace

namespace {

// A view scrolled far below the rows whose colouring is known is painted at once from a
// guess; the rows above are then computed in the background and the view painted again in
// the right colours.
TEST(EditorLazyColouring, FarRowsArePaintedFromAGuessThenInTheirTrueColours)
{
    TEditor ed;
    ed.resize(500, 300);
    UseSqlColours(ed);
    TFountainBracketItem* b = ed.View()->EditorFountain()->Brackets()->Add();
    b->SetLeftBracket(QStringLiteral("/*"));
    b->SetRightBracket(QStringLiteral("*/"));
    b->ItemColor()->SetColor(kComment);
    ed.InternalList()->LazyStateRows = 200;
    QString text = QStringLiteral("/* a comment that runs on\r\n");
    text += QStringLiteral("SELECT a FROM t\r\n").repeated(2000);
    text += QStringLiteral("*/\r\n");
    ed.Lines()->SetText(text);
    ed.show();
    QApplication::processEvents();
    ASSERT_LT(ed.InternalList()->ComputedEnd(), 200);

    ed.SetTopRow(1000);
    const QImage guessed = ed.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(CellHasInk(guessed, CellRect(ed, 1000, 0, 6), kReserve, 40)) << "painted from the guess";
    EXPECT_EQ(ed.InternalList()->Brackets(1000), -2) << "the paint itself computed nothing";

    for (int i = 0; i < 200 && ed.InternalList()->ComputedEnd() <= 1000 + ed.RowCount(); ++i)
        QApplication::processEvents();
    ASSERT_GT(ed.InternalList()->ComputedEnd(), 1000 + ed.RowCount());
    const QImage shown = ScreenImage(ed);
    if (shown.isNull())
        GTEST_SKIP() << "this platform cannot read back its windows";
    for (const int row : {1000, 1005}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(CellHasInk(shown, CellRect(ed, row, 0, 6), kComment, 40));
        EXPECT_FALSE(CellHasInk(shown, CellRect(ed, row, 0, 6), kReserve, 40));
    }
    EXPECT_EQ(shown, Shot(ed));
}

} // namespace
