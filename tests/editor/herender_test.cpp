// The fixed-cell renderer: cells per character, pixels to columns, font fallback, and
// text drawn into an image.

#include "editor/herender.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The string holds six UTF-16 units: four single ones, then an ideograph stored as a surrogate
// pair at indices 4 and 5. The high half carries both cells and the low half none, so adding up
// the units gives the character its two cells once.
TEST(EditorRenderer, CellsPerCharacter)
{
    TEditorRenderer r;
    r.SetAmbiguousWide(false);
    const QString s = QStringLiteral("aあｱ○") + QString::fromUcs4(U"\U00020B9F");
    EXPECT_EQ(r.CellsAt(s, 0), 1);
    EXPECT_EQ(r.CellsAt(s, 1), 2);
    EXPECT_EQ(r.CellsAt(s, 2), 1) << "half-width katakana";
    EXPECT_EQ(r.CellsAt(s, 3), 1) << "ambiguous width with a non-CJK font";
    EXPECT_EQ(r.CellsAt(s, 4), 2) << "an ideograph above U+FFFF";
    EXPECT_EQ(r.CellsAt(s, 5), 0) << "its low half";
    r.SetAmbiguousWide(true);
    EXPECT_EQ(r.CellsAt(s, 3), 2);
}

TEST(EditorRenderer, PixelsToColumns)
{
    TEditorRenderer r;
    QFont f(EditorFallbackFamily());
    f.setPixelSize(16);
    r.SetFonts(f, f, false, 0);
    // The expected columns below are worked out for 8-pixel cells, so another width ends the test
    // here.
    ASSERT_EQ(r.ColWidth(), 8);
    // With the text at x = 100, 107 is 7 pixels in and still column 0. Split mode rounds to the
    // nearer cell edge: 103 gives 0, 104 gives 1. Left of the text the division rounds down, so 99
    // is column -1, while 96 in split mode is half a cell back and rounds up to 0.
    const struct
    {
        int x;
        bool split;
        int col;
    } cases[] = {{100, false, 0}, {107, false, 0}, {108, false, 1}, {103, true, 0},
                 {104, true, 1},  {99, false, -1}, {91, false, -2}, {96, true, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(r.XToColumn(c.x, 100, c.split), c.col) << c.x << (c.split ? " split" : "");
    EXPECT_EQ(r.ColumnX(100, 3), 124);
    // The character margin widens every cell.
    r.SetFonts(f, f, false, 2);
    EXPECT_EQ(r.ColWidth(), 10);
}

TEST(EditorRenderer, MissingFamiliesFallBack)
{
    const QFont missing(QStringLiteral("ＭＳ ゴシック"));
    const QFont resolved = ResolveEditorFont(missing);
    EXPECT_EQ(resolved.family(), EditorFallbackFamily());
    const QFont present(EditorFallbackFamily());
    EXPECT_EQ(ResolveEditorFont(present).family(), present.family());
    if (EditorFallbackFamily().contains(QLatin1String("CJK"))) {
        EXPECT_TRUE(IsEastAsianFont(missing));
    }
}

TEST(EditorRenderer, DrawsEachCharacterInItsCellsOnly)
{
    TEditorRenderer r;
    QFont f(EditorFallbackFamily());
    f.setPixelSize(16);
    r.SetFonts(f, f, false, 0);
    const int cw = r.ColWidth();
    QImage img(20 * cw, r.FontHeight(), QImage::Format_RGB32);
    // The pixels of a new QImage are uninitialised, and ink() counts dark ones, so the white fill
    // has to come first.
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // Clipped to cells 0..5: the "x" in cell 7 must not appear.
        const QRect clip(0, 0, 6 * cw, r.FontHeight());
        // The ideograph covers cells 0 and 1, "a" 2, ESC 3, "b" 4, the space 5 and "x" 6. The
        // literal is split after \x1B because the hex escape would otherwise take in the "b".
        const int end = r.DrawText(p, clip, 0, 0,
                                   u"漢a\x1B"
                                   u"b x",
                                   Qt::black, 0, Qt::white);
        EXPECT_EQ(end, 6 * cw) << "drawing stops at the clip's right edge";
    }
    // Counts the pixels darker than mid-grey over the full height of the given cells, so faint
    // antialiased edges don't count as ink.
    auto ink = [&](int cell, int cells = 1) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = cell * cw; x < (cell + cells) * cw; ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++n;
        return n;
    };
    EXPECT_GT(ink(0), 0);
    EXPECT_GT(ink(1), 0);
    EXPECT_GT(ink(2), 0);
    EXPECT_EQ(ink(3), 0) << "ESC is a blank cell";
    EXPECT_GT(ink(4), 0);
    EXPECT_EQ(ink(5), 0);
    EXPECT_EQ(ink(6, 14), 0) << "nothing beyond the clip";
}

} // namespace
