#pragma once

// Drawing and error routines shared by the record grids.

#include "platform/db/qzfieldtype.h"

#include <QImage>
#include <QString>

#include <stdexcept>

class QObject;
class QPainter;
class QRect;
class TqzField;

// The grids' error.
class EInvalidGridOperation : public std::runtime_error
{
public:
    explicit EInvalidGridOperation(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

[[noreturn]] void ThrowGridOperationError(const QString& message);

// One off-screen image for all grids, for cell colours the target cannot show exactly: it
// exists while a grid holds it and only ever grows.
void AcquireCellBitmap();
void ReleaseCellBitmap();
QImage* CellBitmap(); // null while no grid holds it
int CellBitmapUsers();

// Removes one pending event of the given type posted to a grid (a deferred layout that an
// immediate layout makes unnecessary).
void DiscardPendingMessage(QObject* window, int eventType);

// The text a grid shows, edits and copies for a field: its own, a TIMESTAMP WITH TIME ZONE
// with its zone ("2026/01/01 10:00:00 Asia/Tokyo"), which an edit reads back.
QString CellFieldText(const TqzField& field);

// Draws one cell's text over the cell's background (the painter's brush), clipped to the
// cell: left-aligned text starts dx pixels in, right-aligned text ends 3 pixels before the
// right edge, centred text is centred; dy pixels from the top. A painter mirrored for
// right-to-left swaps left and right unless rightToLeft is set. A brush colour the target
// cannot show exactly is drawn through the shared cell bitmap, word-wrapped.
void PaintCellText(QPainter& painter, const QRect& cell, int dx, int dy, const QString& text,
                   TAlignment alignment, bool rightToLeft);

// The mark of a NULL value: "(NULL)" in blue at the left of the cell.
void PaintNullMark(QPainter& painter, const QRect& cell, int dx, int dy);

// The indicator figures, black on white in a 6 by 11 box: drawn in the palette's text
// colour, centred on the cell. Lying, they are turned a quarter clockwise into an 11 by 6
// box (the arrow then points down), as the transposed grid shows them.
enum class TIndicatorImage { iiArrow, iiEdit, iiInsert, iiMultiDot, iiMultiArrow };
void PaintIndicator(QPainter& painter, const QRect& cell, TIndicatorImage image, bool lying = false);
