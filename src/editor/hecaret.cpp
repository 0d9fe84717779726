/*
 * Draws a blinking block by inverting pixels and asks for a repaint of its rectangle at each
 * change. Create comes first, then Show; position changes made while hidden are just stored.
 */
#include "editor/hecaret.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>

TEditorSystemCaret::TEditorSystemCaret(std::function<void(const QRect&)> Repaint)
    : FRepaint(std::move(Repaint))
{
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers one lit and one dark phase, so 1000 ms gives a 500 ms timer.
    FTimer.setInterval(flash > 0 ? flash / 2 : 500);
    QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Blink(); });
}

void TEditorSystemCaret::Create(int Width, int Height)
{
    Destroy();
    FExists = true;
    FShowing = false;
    FWidth = Width;
    FHeight = Height;
}

void TEditorSystemCaret::Destroy()
{
    // Tested before the flags are cleared, or the old rectangle would never be repainted.
    if (Showing())
        FRepaint(Rect());
    FExists = false;
    FShowing = false;
    FTimer.stop();
}

void TEditorSystemCaret::SetPos(int X, int Y)
{
    if (X == FX && Y == FY)
        return;
    // The old place is reported before FX and FY change, the new one afterwards.
    if (Showing())
        FRepaint(Rect());
    FX = X;
    FY = Y;
    if (Showing()) {
        Restart();
        FRepaint(Rect());
    }
}

void TEditorSystemCaret::Show()
{
    if (!FExists || FShowing)
        return;
    FShowing = true;
    Restart();
    FRepaint(Rect());
}

void TEditorSystemCaret::Hide()
{
    if (!Showing())
        return;
    FShowing = false;
    FTimer.stop();
    FRepaint(Rect());
}

void TEditorSystemCaret::Restart()
{
    // A caret that just moved is lit, so it never vanishes while the user types.
    FLit = true;
    if (FTimer.interval() > 0)
        FTimer.start();
}

void TEditorSystemCaret::Blink()
{
    if (!Showing())
        return;
    FLit = !FLit;
    FRepaint(Rect());
}

void TEditorSystemCaret::Paint(QPainter& P) const
{
    if (!Lit())
        return;
    P.save();
    // XOR with white inverts each colour: black turns white.
    P.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    P.fillRect(Rect(), Qt::white);
    P.restore();
}
