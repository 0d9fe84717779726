#pragma once
// The margins of an editor: the image bar of row marks, the line-number bar, the ruler and
// the origin block where the bars meet. The painter keeps the off-screen pieces they are
// drawn from (the bar edge, the origin block, the ruler's gauge, digits and bases) and draws
// the margins onto any painter from the editor's settings and metrics; it knows nothing of
// windows, so the widget only decides when and where.

#include "editor/herender.h"
#include "editor/herows.h"
#include "editor/hesettings.h"

#include <QColor>
#include <QImage>
#include <QList>

class QPainter;

// What the margins are drawn from, taken from the editor at each call.
struct TMarginMetrics
{
    const TEditorImagebar* Imagebar = nullptr; // the editor's settings, not owned
    const TEditorLeftbar* Leftbar = nullptr;
    const TEditorRuler* Ruler = nullptr;
    QColor Color;     // the editor's background
    QColor FontColor; // its text colour
    int ColWidth = 12;
    int RowHeight = 12;
    int TopRow = 0;
    int TopCol = 0;
    int LeftMargin = 0;
    int TopMargin = 0;
    int ImagebarWidth = 0;
    int LeftbarWidth = 0;
    int LeftbarColumn = 4;
    int RulerHeight = 0;
    // The ruler's last number: the wrap width with word wrap.
    int ColumnLimit = 10000;
};

class TEditorMarginPainter
{
public:
    static constexpr int RulerDigitHeight = 9;
    static constexpr int RulerDigitWidth = 5;

    // --- the off-screen pieces ---
    void CreateRulerDigitMask();
    void PaintRulerEdge();
    void PaintLeftbarEdge(const TMarginMetrics& M);
    void PaintOrigin(const TMarginMetrics& M);
    void ColorRulerDigits(const TMarginMetrics& M);
    void PaintRulerGauge(const TMarginMetrics& M, int BaseWidth);
    void SizeRulerBase(int BaseWidth, int Height);
    // The ruler's numbers for the horizontal scroll position, plain and marked.
    void PaintRulerBase(const TMarginMetrics& M);
    void Free();

    // --- drawing ---
    void DrawOrigin(QPainter& P) const;
    // Rows Row1..Row2 of the image bar; an image missing from Digits (marks 0..9) or Marks
    // (10..15) comes from the shared set.
    void DrawImagebar(QPainter& P, const TMarginMetrics& M, const TEditorScreenStrings& List, int Row1,
                      int Row2, const QList<QImage>& Digits, const QList<QImage>& Marks) const;
    void DrawLeftbar(QPainter& P, const TMarginMetrics& M, const TEditorScreenStrings& List,
                     const TEditorRenderer& Renderer, int Row1, int Row2) const;
    void DrawRuler(QPainter& P, const TMarginMetrics& M, int ViewWidth) const;
    // The caret's column marked on the ruler.
    void DrawRulerMark(QPainter& P, const TMarginMetrics& M, int ACol) const;

    static QColor LeftbarBk(const TMarginMetrics& M);
    static QColor RulerBk(const TMarginMetrics& M);
    static QColor RulerFg(const TMarginMetrics& M);

private:
    QImage FLeftbarEdge;
    QImage FOriginBase;
    QImage FRulerBase;
    QImage FRulerMarkBase;
    QImage FRulerGauge;
    QImage FRulerDigitMask;
    QImage FRulerDigit;
    QImage FRulerMarkDigit;
    QImage FRulerEdge;
};
