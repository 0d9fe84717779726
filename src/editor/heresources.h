#pragma once
// Drawing resources the editor units share: the box-selection clipboard format, the row-mark
// images and the two cursor shapes of the editor. Made once per process on first use.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <vector>

// A color of the settings, or the fallback where it is not set.
inline QColor ColorOr(const QColor& c, const QColor& fallback)
{
    return c.isValid() ? c : fallback;
}

// The clipboard format that marks a box (rectangular) selection.
QString BoxTypeClipboardFormat();

// Digits 0..9 (8 by 11 pixels) drawn for the marks rm0..rm9.
const std::vector<QImage>& SharedDigitImages();
// Glyphs (11 by 11 pixels) of the marks rm10..rm15: a small blue dot, a red disc with a
// yellow cross, a yellow-and-green arrow pointing right, a red disc, a grey ring, a yellow face.
const std::vector<QImage>& SharedMarkImages();

struct TEditorCursorShape
{
    QImage Image;
    QPoint HotSpot;
};
// The arrow over the left margin (pointing right) and the one shown while a selection is
// dragged to be copied.
const TEditorCursorShape& RightArrowCursor();
const TEditorCursorShape& DragSelCopyCursor();
