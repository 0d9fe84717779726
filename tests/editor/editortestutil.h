#pragma once
// Helpers for the editor widget tests: an editor with SQL colours, its image, and the
// colours found in one grid cell.

#include "editor/heditor.h"

#include <QApplication>
#include <QImage>
#include <QScreen>

#include <cmath>

inline const QColor kReserve(0, 0, 255);
inline const QColor kComment(0, 128, 0);
inline const QColor kString(255, 0, 0);

inline void UseSqlColours(TEditor& ed)
{
    TEditorFountain* f = ed.View()->EditorFountain();
    f->Commenter = QStringLiteral("--");
    f->Quotation = QStringLiteral("'");
    f->DoubleQuotation = QStringLiteral("'");
    TEditorColors* c = ed.View()->Colors();
    c->Reserve()->SetColor(kReserve);
    c->Comment()->SetColor(kComment);
    c->Str()->SetColor(kString);
    ed.SetReserveWordList({QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE")});
}

inline QImage Shot(TEditor& ed)
{
    QApplication::processEvents();
    return ed.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window shows: the pixels the paints so far left on the screen, read back, as
// opposed to Shot, which paints the whole view anew. Null where the platform cannot.
inline QImage ScreenImage(TEditor& ed)
{
    QApplication::processEvents();
    const QPoint origin = ed.viewport()->mapTo(&ed, QPoint(0, 0));
    return ed.screen()
        ->grabWindow(ed.winId(), origin.x(), origin.y(), ed.viewport()->width(), ed.viewport()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline int ColourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The cell of display row Row and column Col in viewport pixels.
inline QRect CellRect(const TEditor& ed, int Row, int Col, int Cells = 1)
{
    return QRect(ed.LeftMargin() + (Col - ed.TopCol()) * ed.ColWidth(),
                 ed.TopMargin() + (Row - ed.TopRow()) * ed.RowHeight(), Cells * ed.ColWidth(),
                 ed.FontHeight());
}

// The background of a cell: its top-left pixel, which no glyph reaches.
inline QColor CellBackground(const QImage& img, const TEditor& ed, int Row, int Col)
{
    const QRect r = CellRect(ed, Row, Col);
    return img.pixelColor(r.left() + 1, r.top() + 1);
}

// Whether the cell holds ink close to Colour (antialiased edges aside, glyph cores are it).
inline bool CellHasInk(const QImage& img, const QRect& r, const QColor& Colour, int Tolerance = 90)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ColourDistance(img.pixelColor(x, y), Colour) <= Tolerance)
                return true;
    return false;
}

// Pixels of the cell that differ from the background by much.
inline int InkPixels(const QImage& img, const QRect& r, const QColor& Background)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ColourDistance(img.pixelColor(x, y), Background) > 200)
                ++n;
    return n;
}

// The most strongly inked pixel of a cell, for failure messages.
inline QString StrongestInk(const QImage& img, const QRect& r, const QColor& Background)
{
    QColor best = Background;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (ColourDistance(img.pixelColor(x, y), Background) > ColourDistance(best, Background))
                best = img.pixelColor(x, y);
    return best.name();
}
