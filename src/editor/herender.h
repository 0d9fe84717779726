#pragma once
// Puts text on the editor's fixed-pitch grid. Kept apart from the widget so that any
// QPainter (the screen, an image in a test, a printer) gets the same cells, and so that
// the mapping between pixels and columns lives in one place.

#include "editor/hefountain.h"

#include <QColor>
#include <QFont>
#include <QRawFont>
#include <QRect>
#include <QString>

#include <array>
#include <unordered_map>
#include <vector>

class QPainter;

// The family to draw with when the named one is not installed: a CJK monospace font when
// there is one, else the system's fixed font.
QString EditorFallbackFamily();
// Font with its family replaced by the fallback when this machine lacks it.
QFont ResolveEditorFont(const QFont& Font);
// The font has glyphs for Japanese: ambiguous-width characters then take two cells.
bool IsEastAsianFont(const QFont& Font);

class TEditorRenderer
{
public:
    TEditorRenderer();

    // Measures the fonts. Characters from U+0100 use MBCSFont when UseMBCSFont is set.
    void SetFonts(const QFont& Font, const QFont& MBCSFont, bool UseMBCSFont, int CharacterMargin);

    const QFont& Font() const { return FFont; }
    int ColWidth() const { return FColWidth; }
    int FontHeight() const { return FFontHeight; }
    int Ascent() const { return FAscent; }
    // Advance of a double-width character ("あ") in the font that draws it.
    int WideGlyphWidth() const { return FWideGlyphWidth; }
    // Ambiguous-width characters take two cells.
    bool AmbiguousWide() const { return FAmbiguousWide; }
    void SetAmbiguousWide(bool Value) { FAmbiguousWide = Value; }

    // Cells taken by the character at S[I] (a surrogate pair counts as its first unit):
    // 2 for a double-width character, 1 otherwise; 0 for a low surrogate.
    int CellsAt(QStringView S, qsizetype I) const;

    // Draws S with its first character in the cell at X, the row's top at Y; every
    // character is centred in its cells (two for a double-width one). ESC is a blank cell.
    // Only pixels inside Clip are touched; drawing stops at its right edge. Answers the x
    // after the last cell drawn.
    int DrawText(QPainter& P, const QRect& Clip, int X, int Y, QStringView S, const QColor& Color,
                 TFontStyles Style, const QColor& BkColor) const;

    // Pixel x of column Col when column 0 stands at X0.
    int ColumnX(int X0, int Col) const { return X0 + Col * FColWidth; }
    // The column under pixel X (Split: the nearer cell boundary); may be negative.
    int XToColumn(int X, int X0, bool Split) const;

private:
    struct Glyph
    {
        quint32 Index = 0;
        float Advance = 0;
        qint8 Face = -1; // which raw font; -1: none has it
    };
    const Glyph& GlyphOf(quint32 CodePoint, int Style) const;
    const QRawFont& Face(int Face, int Style) const;

    QFont FFont;
    QFont FMBCSFont;
    QFont FFallbackFont;
    bool FUseMBCSFont = false;
    bool FAmbiguousWide = false;
    int FColWidth = 12;
    int FFontHeight = 12;
    int FAscent = 10;
    int FWideGlyphWidth = 24;
    // [face][style & 3]: 0 the editor font, 1 the second font, 2 the fallback.
    mutable std::array<std::array<QRawFont, 4>, 3> FRaw;
    mutable std::array<std::array<bool, 4>, 3> FRawLoaded{};
    mutable std::array<std::unordered_map<quint32, Glyph>, 4> FGlyphs;
};
