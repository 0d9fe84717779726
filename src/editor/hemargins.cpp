#include "editor/hemargins.h"

#include "editor/heresources.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

// 4-by-7 digit glyphs of the ruler, one string of 28 pixels per digit ('#' ink).
const char* const RulerGlyphs[10] = {
    ".##.#..##..##..##..##..#.##.", // 0
    ".#..##..#...#...#...#..###..", // 1 (narrow)
    ".##.#..#...#..#..#..#...####", // 2
    "###....#..#....#...##..#.##.", // 3
    "..#..##.#.#.#..#####..#...#.", // 4
    "#####...###....#...##..#.##.", // 5
    ".##.#...###.#..##..##..#.##.", // 6
    "####...#..#..#...#...#...#..", // 7
    ".##.#..#.##.#..##..##..#.##.", // 8
    ".##.#..##..#.###...#..#.##..", // 9
};

int ScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return std::max(1, screen ? screen->size().height() : 1200);
}

int ScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return std::max(1, screen ? screen->size().width() : 1920);
}

} // namespace

QColor TEditorMarginPainter::LeftbarBk(const TMarginMetrics& M)
{
    return ColorOr(M.Leftbar->BkColor(), M.Color);
}

QColor TEditorMarginPainter::RulerBk(const TMarginMetrics& M)
{
    return ColorOr(M.Ruler->BkColor(), M.Color);
}

QColor TEditorMarginPainter::RulerFg(const TMarginMetrics& M)
{
    return ColorOr(M.Ruler->Color(), M.FontColor);
}

// --- image bar ---

void TEditorMarginPainter::DrawImagebar(QPainter& P, const TMarginMetrics& M,
                                        const TEditorScreenStrings& List, int Row1, int Row2,
                                        const QList<QImage>& Digits, const QList<QImage>& Marks) const
{
    const QColor brush =
        M.Leftbar->Visible() && M.Leftbar->BkColor().isValid() ? M.Leftbar->BkColor() : M.Color;
    for (int r = Row1; r <= Row2; ++r) {
        const int top = M.TopMargin + (r - M.TopRow) * M.RowHeight;
        P.fillRect(QRect(0, top, M.ImagebarWidth, M.RowHeight), brush);
        const TRowMarks marks = r >= 0 && r < List.Count() ? List.RowMarks(r) : TRowMarks(0);
        if (!marks)
            continue;
        for (int m = 0; m <= 9; ++m)
            if (marks & (1u << m)) {
                P.drawImage(M.Imagebar->LeftMargin(), top + 2,
                            m < Digits.size() ? Digits.at(m) : SharedDigitImages().at(size_t(m)));
                break;
            }
        for (int m = 10; m <= 15; ++m)
            if (marks & (1u << m)) {
                P.drawImage(M.Imagebar->LeftMargin() + M.Imagebar->DigitWidth(), top + 2,
                            m - 10 < Marks.size() ? Marks.at(m - 10) : SharedMarkImages().at(size_t(m - 10)));
                break;
            }
    }
}

// --- line-number bar ---

void TEditorMarginPainter::PaintLeftbarEdge(const TMarginMetrics& M)
{
    const int h = ScreenHeight();
    FLeftbarEdge = QImage(2, h, QImage::Format_RGB32);
    if (M.Leftbar->Edge()) {
        FLeftbarEdge.fill(Qt::white);
        for (int y = 0; y < h; ++y)
            FLeftbarEdge.setPixelColor(1, y, heGray());
    } else {
        FLeftbarEdge.fill(LeftbarBk(M));
        const QColor fg = ColorOr(M.Leftbar->Color(), M.FontColor);
        for (int y = 0; y < h; ++y)
            FLeftbarEdge.setPixelColor(1, y, fg);
    }
}

void TEditorMarginPainter::DrawLeftbar(QPainter& P, const TMarginMetrics& M, const TEditorScreenStrings& List,
                                       const TEditorRenderer& Renderer, int Row1, int Row2) const
{
    const TEditorLeftbar& bar = *M.Leftbar;
    const int x0 = M.Imagebar->Visible() ? M.ImagebarWidth : 0;
    const QColor bk = LeftbarBk(M);
    const QColor fg = ColorOr(bar.Color(), M.FontColor);
    P.drawImage(x0 + M.LeftbarWidth - 2, M.TopMargin, FLeftbarEdge);
    const int n = List.Count();
    const bool endRow = n == 0 || List.Rows(n - 1) != raEof;
    for (int r = Row1; r <= Row2; ++r) {
        const QRect cell(x0, M.TopMargin + (r - M.TopRow) * M.RowHeight, M.LeftbarWidth - 2, M.RowHeight);
        P.fillRect(cell, bk);
        if (!bar.ShowNumber())
            continue;
        int number = -1;
        if (bar.ShowNumberMode() == nmRow) {
            if (r < n || (r == n && endRow) || r == 0)
                number = r;
        } else if (r == 0 || (r > 0 && r < n && List.Rows(r - 1) == raCrlf)) {
            number = List.RowToLine(r);
        } else if (r == n && endRow) {
            number = List.RowToLine(n - 1) + 1;
        }
        if (number < 0)
            continue;
        if (!bar.ZeroBase())
            ++number;
        QString text = QString::number(number).rightJustified(M.LeftbarColumn, bar.ZeroLead() ? u'0' : u' ');
        Renderer.DrawText(P, cell, x0 + bar.LeftMargin(), cell.top(), text, fg, 0, bk);
    }
}

// --- origin block ---

void TEditorMarginPainter::PaintOrigin(const TMarginMetrics& M)
{
    const int L = std::max(1, M.LeftMargin);
    const int T = std::max(1, M.TopMargin);
    FOriginBase = QImage(L, T, QImage::Format_RGB32);
    FOriginBase.fill(M.Color);
    QPainter p(&FOriginBase);
    int rulerLeft = 0;
    if (M.Leftbar->Visible() && M.Leftbar->Edge()) {
        const int w = (M.Imagebar->Visible() ? M.ImagebarWidth : 0) + M.LeftbarWidth;
        p.fillRect(QRect(0, 0, w, T), LeftbarBk(M));
        p.drawImage(w - 2, 0, FLeftbarEdge);
        rulerLeft = w;
    }
    if (M.Ruler->Visible()) {
        p.fillRect(QRect(rulerLeft, 0, L - rulerLeft, M.RulerHeight), RulerBk(M));
        if (M.Ruler->Edge())
            p.drawImage(rulerLeft - 1, M.RulerHeight - 2, FRulerEdge);
    }
}

void TEditorMarginPainter::DrawOrigin(QPainter& P) const
{
    P.drawImage(0, 0, FOriginBase);
}

// --- ruler ---

void TEditorMarginPainter::Free()
{
    FLeftbarEdge = FOriginBase = FRulerBase = FRulerMarkBase = FRulerGauge = QImage();
    FRulerDigitMask = FRulerDigit = FRulerMarkDigit = FRulerEdge = QImage();
}

void TEditorMarginPainter::CreateRulerDigitMask()
{
    // Glyph pixels 0 (black), background 1 (white), as the monochrome mask it stands for.
    FRulerDigitMask = QImage(56, RulerDigitHeight, QImage::Format_Mono);
    FRulerDigitMask.fill(1);
    for (int d = 0; d < 10; ++d)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 4; ++x)
                if (RulerGlyphs[d][y * 4 + x] == '#')
                    FRulerDigitMask.setPixel(d * RulerDigitWidth + x, 1 + y, 0);
}

void TEditorMarginPainter::PaintRulerEdge()
{
    const int w = ScreenWidth();
    FRulerEdge = QImage(w, 2, QImage::Format_RGB32);
    FRulerEdge.fill(Qt::white);
    for (int x = 0; x < w; ++x)
        FRulerEdge.setPixelColor(x, 1, heGray());
}

void TEditorMarginPainter::ColorRulerDigits(const TMarginMetrics& M)
{
    auto strip = [this](const QColor& ink, const QColor& paper) {
        QImage img(FRulerDigitMask.size(), QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixelColor(x, y, FRulerDigitMask.pixelIndex(x, y) == 0 ? ink : paper);
        return img;
    };
    FRulerDigit = strip(RulerFg(M), RulerBk(M));
    FRulerMarkDigit = strip(RulerBk(M), ColorOr(M.Ruler->MarkColor(), M.FontColor));
}

void TEditorMarginPainter::PaintRulerGauge(const TMarginMetrics& M, int BaseWidth)
{
    const int h = std::max(1, M.RulerHeight);
    const int w = 2 * BaseWidth;
    FRulerGauge = QImage(w, h, QImage::Format_RGB32);
    FRulerGauge.fill(RulerBk(M));
    const int range = M.Ruler->GaugeRange();
    const int gw = M.ColWidth * range;
    {
        QPainter p(&FRulerGauge);
        p.setPen(QPen(RulerFg(M), 1));
        for (int i = 0; i < range; ++i) {
            const int y0 = i == 0 ? 0 : i == range / 2 ? 3 : 6;
            p.drawLine(M.ColWidth * i, y0, M.ColWidth * i, h - 1);
        }
        if (M.Ruler->Edge())
            p.drawImage(QPoint(0, h - 2), FRulerEdge, QRect(0, 0, gw, 2));
        else
            p.drawLine(0, h - 1, gw - 1, h - 1);
    }
    QPainter p(&FRulerGauge);
    for (int x = gw; x < w; x += gw)
        p.drawImage(QPoint(x, 0), FRulerGauge, QRect(0, 0, gw, h));
}

void TEditorMarginPainter::SizeRulerBase(int BaseWidth, int Height)
{
    const int w = 2 * BaseWidth;
    const int h = std::max(1, Height);
    FRulerBase = QImage(w, h, QImage::Format_RGB32);
    FRulerMarkBase = QImage(w, h, QImage::Format_RGB32);
}

void TEditorMarginPainter::PaintRulerBase(const TMarginMetrics& M)
{
    if (FRulerBase.isNull() || FRulerGauge.isNull())
        return;
    const int range = M.Ruler->GaugeRange();
    const int gw = M.ColWidth * range;
    const int g = M.TopCol / range;
    const int limit = M.ColumnLimit;
    const int h = FRulerBase.height();
    const int edgeBottom = h - (M.Ruler->Edge() ? 2 : 1);
    const QColor markColor = ColorOr(M.Ruler->MarkColor(), M.FontColor);
    QPainter base(&FRulerBase);
    base.drawImage(0, 0, FRulerGauge);
    FRulerMarkBase.fill(markColor);
    QPainter mark(&FRulerMarkBase);
    auto write = [](QPainter& p, const QImage& digits, int x, int number) {
        for (const QChar ch : QString::number(number)) {
            const int d = ch.digitValue();
            const int w = d == 1 ? RulerDigitWidth - 2 : RulerDigitWidth;
            p.drawImage(QPoint(x, 0), digits, QRect(d * RulerDigitWidth, 0, w, RulerDigitHeight));
            x += w;
        }
    };
    int number = g * range;
    for (int x = 0; x < FRulerBase.width(); x += gw, number += range) {
        if (number >= limit) {
            base.fillRect(QRect(x, 0, FRulerBase.width() - x, edgeBottom), RulerBk(M));
            mark.fillRect(QRect(x, 0, FRulerMarkBase.width() - x, edgeBottom), markColor);
            write(base, FRulerDigit, x + 1, number);
            write(mark, FRulerMarkDigit, x + 1, number);
            break;
        }
        write(base, FRulerDigit, x + 1, number);
        write(mark, FRulerMarkDigit, x + 1, number);
    }
}

void TEditorMarginPainter::DrawRuler(QPainter& P, const TMarginMetrics& M, int ViewWidth) const
{
    const int sx = (M.TopCol % M.Ruler->GaugeRange()) * M.ColWidth;
    P.drawImage(QPoint(M.LeftMargin, 0), FRulerBase, QRect(sx, 0, ViewWidth - M.LeftMargin, M.RulerHeight));
}

void TEditorMarginPainter::DrawRulerMark(QPainter& P, const TMarginMetrics& M, int ACol) const
{
    const int x = M.ColWidth * (ACol - M.TopCol) + M.LeftMargin + 1;
    const int sx = M.ColWidth * (ACol - M.TopCol + M.TopCol % M.Ruler->GaugeRange()) + 1;
    const int h = M.RulerHeight - (M.Ruler->Edge() ? 2 : 1);
    P.drawImage(QPoint(x, 0), FRulerMarkBase, QRect(sx, 0, M.ColWidth - 1, h));
}
