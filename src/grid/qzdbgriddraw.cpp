#include "grid/qzdbgriddraw.h"

#include "platform/db/qzquery.h"
#include "platform/db/qzvaluetext.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRect>

#include <memory>

namespace {

std::unique_ptr<QImage> g_cellBitmap;
int g_cellBitmapUsers = 0;

// The colour the painter's target really shows for c: targets of fewer than 24 bits per
// pixel round it.
QColor nearestColor(QPainter& painter, const QColor& c)
{
    const auto* image = dynamic_cast<const QImage*>(painter.device());
    if (!image || image->depth() >= 24)
        return c;
    QImage probe(1, 1, image->format());
    probe.fill(c);
    return probe.pixelColor(0, 0);
}

TAlignment mirrored(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taLeftJustify:
        return TAlignment::taRightJustify;
    case TAlignment::taRightJustify:
        return TAlignment::taLeftJustify;
    default:
        return alignment;
    }
}

} // namespace

void ThrowGridOperationError(const QString& message)
{
    throw EInvalidGridOperation(message);
}

void AcquireCellBitmap()
{
    if (g_cellBitmapUsers == 0)
        g_cellBitmap = std::make_unique<QImage>();
    ++g_cellBitmapUsers;
}

void ReleaseCellBitmap()
{
    if (g_cellBitmapUsers == 0)
        return;
    if (--g_cellBitmapUsers == 0)
        g_cellBitmap.reset();
}

QImage* CellBitmap()
{
    return g_cellBitmap.get();
}

int CellBitmapUsers()
{
    return g_cellBitmapUsers;
}

void DiscardPendingMessage(QObject* window, int eventType)
{
    QCoreApplication::removePostedEvents(window, eventType);
}

QString CellFieldText(const TqzField& field)
{
    if (field.oracleType() == qzdb::OraType::TimestampTz) {
        const QVariant v = field.value();
        if (v.typeId() == QMetaType::QDateTime)
            return qzdb::ZonedDateTimeText(v.toDateTime());
    }
    return field.displayText();
}

void PaintCellText(QPainter& painter, const QRect& cell, int dx, int dy, const QString& text,
                   TAlignment alignment, bool rightToLeft)
{
    const bool canvasMirrored = painter.layoutDirection() == Qt::RightToLeft;
    const QColor brush = painter.brush().color();
    if (nearestColor(painter, brush) == brush || !g_cellBitmap) {
        if (canvasMirrored && !rightToLeft)
            alignment = mirrored(alignment);
        const QFontMetrics metrics = painter.fontMetrics();
        const int textWidth = metrics.horizontalAdvance(text);
        int left = cell.left() + dx;
        if (alignment == TAlignment::taRightJustify)
            left = cell.right() + 1 - textWidth - 3;
        else if (alignment == TAlignment::taCenter)
            left = cell.left() + cell.width() / 2 - textWidth / 2;
        painter.save();
        painter.setClipRect(cell, Qt::IntersectClip);
        painter.fillRect(cell, painter.brush());
        painter.drawText(QPoint(left, cell.top() + dy + metrics.ascent()), text);
        painter.restore();
        return;
    }

    // Through the shared bitmap, which only grows.
    QImage& bitmap = *g_cellBitmap;
    if (bitmap.width() < cell.width() || bitmap.height() < cell.height()) {
        QImage larger(std::max(bitmap.width(), cell.width()), std::max(bitmap.height(), cell.height()),
                      QImage::Format_ARGB32_Premultiplied);
        bitmap.swap(larger);
    }
    {
        QPainter onBitmap(&bitmap);
        onBitmap.setFont(painter.font());
        onBitmap.setPen(painter.pen());
        onBitmap.fillRect(QRect(0, 0, cell.width(), cell.height()), QBrush(brush, Qt::SolidPattern));
        if (canvasMirrored)
            alignment = mirrored(alignment);
        int flags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignTop;
        flags |= alignment == TAlignment::taRightJustify ? Qt::AlignRight
                 : alignment == TAlignment::taCenter     ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
        onBitmap.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        onBitmap.drawText(QRect(QPoint(dx, dy), QPoint(cell.width() - 1, cell.height() - 1)), flags, text);
    }
    painter.drawImage(cell.topLeft(), bitmap, QRect(0, 0, cell.width(), cell.height()));
}

void PaintNullMark(QPainter& painter, const QRect& cell, int dx, int dy)
{
    painter.save();
    painter.setPen(QColor(Qt::blue));
    PaintCellText(painter, cell, dx, dy, QStringLiteral("(NULL)"), TAlignment::taLeftJustify, false);
    painter.restore();
}

void PaintIndicator(QPainter& painter, const QRect& cell, TIndicatorImage image, bool lying)
{
    // Each figure in its own 6 x 11 box (11 x 6 lying), placed at the centre of the cell.
    const int boxWidth = lying ? 11 : 6;
    const int boxHeight = lying ? 6 : 11;
    const QPoint origin(cell.left() + (cell.width() - boxWidth) / 2,
                        cell.top() + (cell.height() - boxHeight) / 2);
    const QColor ink = QPalette().color(QPalette::WindowText);
    painter.save();
    painter.translate(origin);
    if (lying) {
        // A quarter turn clockwise about the box's corner: (x, y) goes to (10 - y, x).
        painter.translate(boxWidth - 1, 0);
        painter.rotate(90);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(ink);
    painter.setBrush(ink);
    const auto dot = [&painter] { painter.drawEllipse(QRect(1, 3, 4, 4)); };
    switch (image) {
    case TIndicatorImage::iiArrow: {
        QPainterPath triangle;
        triangle.moveTo(1, 1);
        triangle.lineTo(5, 5);
        triangle.lineTo(1, 9);
        triangle.closeSubpath();
        painter.fillPath(triangle, ink);
        break;
    }
    case TIndicatorImage::iiEdit:
        painter.drawLine(1, 0, 4, 0);
        painter.drawLine(2, 0, 2, 10);
        painter.drawLine(3, 0, 3, 10);
        painter.drawLine(1, 10, 4, 10);
        break;
    case TIndicatorImage::iiInsert:
        painter.drawLine(3, 2, 3, 8);
        painter.drawLine(0, 5, 6, 5);
        painter.drawLine(1, 3, 5, 7);
        painter.drawLine(1, 7, 5, 3);
        break;
    case TIndicatorImage::iiMultiDot:
        dot();
        break;
    case TIndicatorImage::iiMultiArrow:
        painter.drawRect(QRect(0, 4, 1, 1)); // the dot, 2 x 2
        painter.drawLine(2, 2, 5, 5);
        painter.drawLine(5, 5, 2, 8);
        painter.drawLine(3, 2, 5, 4);
        painter.drawLine(5, 6, 3, 8);
        break;
    }
    painter.restore();
}
