#include "editor/herender.h"

#include "editor/heeastasian.h"
#include "editor/hestrings.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>

QString EditorFallbackFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* name : {"Noto Sans Mono CJK JP", "Noto Sans Mono CJK SC", "IPAGothic", "VL Gothic"})
            if (families.contains(QLatin1String(name)))
                return QString::fromLatin1(name);
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

QFont ResolveEditorFont(const QFont& Font)
{
    if (QFontDatabase::families().contains(Font.family()))
        return Font;
    QFont f = Font;
    f.setFamilies({EditorFallbackFamily()});
    return f;
}

bool IsEastAsianFont(const QFont& Font)
{
    const QString family = QFontInfo(ResolveEditorFont(Font)).family();
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

TEditorRenderer::TEditorRenderer()
{
    SetFonts(QFont(), QFont(), false, 0);
}

void TEditorRenderer::SetFonts(const QFont& Font, const QFont& MBCSFont, bool UseMBCSFont,
                               int CharacterMargin)
{
    FFont = ResolveEditorFont(Font);
    FFont.setStyleStrategy(QFont::PreferAntialias);
    const int pixels = QFontInfo(FFont).pixelSize();
    // The second font and the fallback take the editor font's pixel height.
    FMBCSFont = ResolveEditorFont(MBCSFont);
    FMBCSFont.setPixelSize(pixels);
    FFallbackFont = QFont(EditorFallbackFamily());
    FFallbackFont.setPixelSize(pixels);
    FUseMBCSFont = UseMBCSFont;
    FAmbiguousWide = IsEastAsianFont(UseMBCSFont ? FMBCSFont : FFont);
    for (auto& faces : FRawLoaded)
        faces.fill(false);
    for (auto& cache : FGlyphs)
        cache.clear();

    const QFontMetrics fm(FFont);
    FColWidth = std::max(1, (fm.horizontalAdvance(QLatin1Char('W')) + fm.horizontalAdvance(QLatin1Char('M')) +
                             fm.horizontalAdvance(QLatin1Char('i'))) /
                                    3 +
                                CharacterMargin);
    // Other faces may reach higher or lower than the editor font: the row makes room for
    // them so that no glyph is cut.
    int ascent = fm.ascent();
    int descent = fm.descent();
    for (int face = 1; face <= 2; ++face) {
        if (face == 1 && !FUseMBCSFont)
            continue;
        const QRawFont& raw = Face(face, 0);
        if (!raw.isValid())
            continue;
        ascent = std::max(ascent, int(std::ceil(raw.ascent())));
        descent = std::max(descent, int(std::ceil(raw.descent())));
    }
    FAscent = ascent;
    FFontHeight = ascent + descent + fm.leading();
    const Glyph& wide = GlyphOf(0x3042, 0);
    FWideGlyphWidth = wide.Face >= 0 ? int(std::lround(wide.Advance)) : 2 * FColWidth;
}

const QRawFont& TEditorRenderer::Face(int Face, int Style) const
{
    const int s = Style & 3;
    if (!FRawLoaded[size_t(Face)][size_t(s)]) {
        QFont f = Face == 0 ? FFont : Face == 1 ? FMBCSFont : FFallbackFont;
        f.setBold(Style & fsBold);
        f.setItalic(Style & fsItalic);
        FRaw[size_t(Face)][size_t(s)] = QRawFont::fromFont(f);
        FRawLoaded[size_t(Face)][size_t(s)] = true;
    }
    return FRaw[size_t(Face)][size_t(s)];
}

const TEditorRenderer::Glyph& TEditorRenderer::GlyphOf(quint32 CodePoint, int Style) const
{
    auto& cache = FGlyphs[size_t(Style & 3)];
    auto it = cache.find(CodePoint);
    if (it != cache.end())
        return it->second;
    int order[3] = {0, 1, 2};
    if (!(FUseMBCSFont && CodePoint >= 0x100))
        std::swap(order[0], order[1]);
    Glyph g;
    const char32_t ucs[1] = {char32_t(CodePoint)};
    const QString text = QString::fromUcs4(ucs, 1);
    for (int face : order) {
        if (face == 1 && !FUseMBCSFont)
            continue;
        const QRawFont& raw = Face(face, Style);
        if (!raw.isValid() || !raw.supportsCharacter(CodePoint))
            continue;
        const QList<quint32> indexes = raw.glyphIndexesForString(text);
        if (indexes.isEmpty() || indexes.front() == 0)
            continue;
        g.Index = indexes.front();
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
        g.Advance = advances.isEmpty() ? 0.0f : float(advances.front().x());
        g.Face = qint8(face);
        break;
    }
    return cache.emplace(CodePoint, g).first->second;
}

int TEditorRenderer::CellsAt(QStringView S, qsizetype I) const
{
    const QChar c = S[I];
    if (c.isLowSurrogate())
        return 0;
    quint32 cp = c.unicode();
    if (c.isHighSurrogate() && I + 1 < S.size() && S[I + 1].isLowSurrogate())
        cp = QChar::surrogateToUcs4(c, S[I + 1]);
    if (cp < 0xA1)
        return 1;
    const TEastAsianWidth w = GetEastAsianWidth(cp);
    return (w == eaFullwidth || w == eaWide || (w == eaAmbiguous && FAmbiguousWide)) ? 2 : 1;
}

int TEditorRenderer::DrawText(QPainter& P, const QRect& Clip, int X, int Y, QStringView S,
                              const QColor& Color, TFontStyles Style, const QColor& BkColor) const
{
    const int baseline = Y + FAscent;
    const int style = Style & (fsBold | fsItalic);
    // One glyph run per stretch of glyphs from the same face.
    QList<quint32> indexes;
    QList<QPointF> positions;
    int runFace = -1;
    bool clipped = false;
    auto flush = [&] {
        if (indexes.isEmpty())
            return;
        if (!clipped) {
            P.save();
            P.setClipRect(Clip, Qt::IntersectClip);
            P.setPen(Color);
            clipped = true;
        }
        QGlyphRun run;
        run.setRawFont(Face(runFace, style));
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        P.drawGlyphRun(QPointF(0, 0), run);
        indexes.clear();
        positions.clear();
    };

    int x = X;
    float lastEnd = float(X); // where a combining mark after the last glyph goes
    const qsizetype n = S.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = S[i];
        quint32 cp = c.unicode();
        int columns = 1;
        if (c.isHighSurrogate() && i + 1 < n && S[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, S[i + 1]);
            columns = 2;
        } else if (c.isLowSurrogate()) {
            continue; // a lone low half: neither drawn nor advanced
        }
        const int cells = CellsAt(S, i);
        const int w = cells * FColWidth;
        const int advance = columns * w;
        if (x > Clip.right())
            break;
        if (cp >= 0x20 && cp != 0x1B && cp != 0x7F) {
            const bool combining = IsCombiningChar(cp);
            const Glyph& g = GlyphOf(cp, style);
            if (g.Face >= 0 && (combining || x + w > Clip.left())) {
                if (g.Face != runFace) {
                    flush();
                    runFace = g.Face;
                }
                const float gx = combining ? lastEnd : float(x) + std::floor((float(w) - g.Advance) / 2);
                indexes.append(g.Index);
                positions.append(QPointF(gx, baseline));
                if (!combining)
                    lastEnd = gx + g.Advance;
            }
        }
        x += advance;
        if (columns == 2)
            ++i;
    }
    flush();
    if (Style & (fsUnderline | fsStrikeOut)) {
        const int left = std::max(X, Clip.left());
        const int right = std::min(x, Clip.right() + 1) - 1;
        if (right >= left) {
            if (Style & fsUnderline)
                DrawDotLine(P, left, Y + FFontHeight - 1, right, Color, BkColor);
            if (Style & fsStrikeOut) {
                if (!clipped) {
                    P.save();
                    clipped = true;
                }
                P.setPen(Color);
                P.drawLine(left, Y + FAscent * 2 / 3, right, Y + FAscent * 2 / 3);
            }
        }
    }
    if (clipped)
        P.restore();
    return x;
}

int TEditorRenderer::XToColumn(int X, int X0, bool Split) const
{
    const int d = X - X0 + (Split ? FColWidth / 2 : 0);
    return d >= 0 ? d / FColWidth : -((-d + FColWidth - 1) / FColWidth);
}
