#include "editor/heresources.h"

#include <QPainter>
#include <QPolygon>
#include <QTransform>

QString BoxTypeClipboardFormat()
{
    return QStringLiteral("TEditor Box Type");
}

namespace {

// Digits as 5 by 7 dot patterns, one row a byte (bit 4 the left column).
constexpr unsigned char DigitDots[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

QImage DigitImage(int digit)
{
    QImage image(8, 11, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 128));
    for (int x = 0; x < 8; ++x) {
        image.setPixelColor(x, 0, Qt::white);
        image.setPixelColor(x, 10, QColor(128, 128, 128));
    }
    for (int y = 0; y < 11; ++y) {
        image.setPixelColor(0, y, Qt::white);
        image.setPixelColor(7, y, QColor(128, 128, 128));
    }
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (DigitDots[digit][row] & (0x10 >> col))
                image.setPixelColor(1 + col, 2 + row, Qt::cyan);
    return image;
}

QImage MarkImage(int mark)
{
    QImage image(11, 11, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (mark) {
    case 0: // small blue dot
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::blue);
        p.drawEllipse(QRect(3, 3, 5, 5));
        break;
    case 1: // red disc with a yellow cross
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QRect(0, 0, 11, 11));
        p.setPen(QPen(Qt::yellow, 2));
        p.drawLine(3, 3, 7, 7);
        p.drawLine(7, 3, 3, 7);
        break;
    case 2: { // yellow-and-green arrow pointing right
        p.setPen(Qt::darkGreen);
        p.setBrush(Qt::yellow);
        const QPolygon arrow({QPoint(0, 3), QPoint(5, 3), QPoint(5, 0), QPoint(10, 5), QPoint(5, 10),
                              QPoint(5, 7), QPoint(0, 7)});
        p.drawPolygon(arrow);
        break;
    }
    case 3: // red disc
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QRect(0, 0, 11, 11));
        break;
    case 4: // grey ring
        p.setPen(QPen(Qt::gray, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(1, 1, 9, 9));
        break;
    default: // yellow face
        p.setPen(Qt::black);
        p.setBrush(Qt::yellow);
        p.drawEllipse(QRect(0, 0, 10, 10));
        p.drawPoint(3, 4);
        p.drawPoint(7, 4);
        p.drawLine(3, 7, 7, 7);
        break;
    }
    return image;
}

QImage ArrowImage(bool pointsRight)
{
    // The standard arrow, 12 by 19 within a 32 by 32 image.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPolygon arrow({QPoint(0, 0), QPoint(0, 15), QPoint(4, 11), QPoint(7, 18), QPoint(9, 17), QPoint(6, 10),
                    QPoint(11, 10)});
    if (pointsRight)
        arrow = QTransform(-1, 0, 0, 1, 31, 0).map(arrow);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    return image;
}

} // namespace

const std::vector<QImage>& SharedDigitImages()
{
    static const std::vector<QImage> images = [] {
        std::vector<QImage> v;
        for (int d = 0; d < 10; ++d)
            v.push_back(DigitImage(d));
        return v;
    }();
    return images;
}

const std::vector<QImage>& SharedMarkImages()
{
    static const std::vector<QImage> images = [] {
        std::vector<QImage> v;
        for (int m = 0; m < 6; ++m)
            v.push_back(MarkImage(m));
        return v;
    }();
    return images;
}

const TEditorCursorShape& RightArrowCursor()
{
    static const TEditorCursorShape shape{ArrowImage(true), QPoint(31, 0)};
    return shape;
}

const TEditorCursorShape& DragSelCopyCursor()
{
    static const TEditorCursorShape shape = [] {
        TEditorCursorShape s{ArrowImage(false), QPoint(0, 0)};
        // A small box with a plus below the arrow's tail.
        QPainter p(&s.Image);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(QRect(14, 19, 10, 10));
        p.drawLine(17, 24, 21, 24);
        p.drawLine(19, 22, 19, 26);
        return s;
    }();
    return shape;
}
