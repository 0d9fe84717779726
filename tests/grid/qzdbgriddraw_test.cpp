// The cell text painter, the shared cell bitmap and the grid error.

#include "grid/qzdbgriddraw.h"

#include "gridfixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Left-most and right-most columns holding a dark pixel inside the rectangle.
std::pair<int, int> inkColumns(const QImage& image, const QRect& area)
{
    // -1 in both results means that no dark pixel was found, which the clipping check uses as its
    // answer.
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                // Columns are visited from left to right, so first is set once and last is
                // overwritten by each further column with ink. The break leaves only the vertical
                // scan, since one dark pixel is enough for a column.
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Draws one text on a white image of 200 by 40 with a fixed font and 2-pixel margins, so the
// results differ only by text, alignment, cell and format.
QImage paint(const QString& text, TAlignment alignment, const QRect& cell, QImage::Format format)
{
    QImage image(200, 40, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(255, 255, 255));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    PaintCellText(painter, cell, 2, 2, text, alignment, false);
    return image;
}

} // namespace

TEST(CellText, AlignsInsideTheCellAndClipsAtItsEdges)
{
    // The cell covers x = 20 to 119, as QRect::right() is the last pixel inside. Left-aligned ink
    // must therefore begin at 22 to 24, and right-aligned ink must end at 114 to 116, which leaves
    // some room for the blank edge of the glyph.
    const QRect cell(20, 5, 100, 20);
    const auto [leftFirst, leftLast] =
        inkColumns(paint("WWW", TAlignment::taLeftJustify, cell, QImage::Format_RGB32), QRect(0, 0, 200, 40));
    EXPECT_GE(leftFirst, cell.left() + 2);
    EXPECT_LE(leftFirst, cell.left() + 4);
    const auto [rightFirst, rightLast] = inkColumns(
        paint("WWW", TAlignment::taRightJustify, cell, QImage::Format_RGB32), QRect(0, 0, 200, 40));
    EXPECT_LE(rightLast, cell.right() - 3);
    EXPECT_GE(rightLast, cell.right() - 5);
    EXPECT_GT(rightFirst, leftLast) << "right-aligned text sits at the right";

    // Forty letters are far wider than the 100-pixel cell. The scan covers x = 120 to 199, and a
    // first column of -1 says that it found no ink there.
    const QString longText(40, QLatin1Char('W'));
    const QImage clipped = paint(longText, TAlignment::taLeftJustify, cell, QImage::Format_RGB32);
    EXPECT_EQ(inkColumns(clipped, QRect(cell.right() + 1, 0, 200 - cell.right() - 1, 40)).first, -1)
        << "nothing is drawn beyond the cell";
}

TEST(CellText, ColoursTheTargetCannotShowGoThroughTheSharedBitmapWrapped)
{
    // No grid exists in this test to hold the shared bitmap, so the test takes its own hold and
    // gives it back at the end.
    AcquireCellBitmap();
    QImage image(200, 60, QImage::Format_RGB16);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setPen(Qt::black);
        // Red has five bits in this format, and the levels around 250 expand to 247 and 255, so
        // the colour can't be kept exactly and the text has to take the route through the bitmap.
        painter.setBrush(QColor(250, 251, 253)); // not exact in 16 bits
        PaintCellText(painter, QRect(10, 5, 60, 50), 2, 2, "word word word", TAlignment::taLeftJustify,
                      false);
    }
    ASSERT_NE(CellBitmap(), nullptr);
    // The bitmap must cover the whole 60 by 50 cell, but may be larger, so the checks set a lower
    // bound.
    EXPECT_GE(CellBitmap()->width(), 60);
    EXPECT_GE(CellBitmap()->height(), 50);
    const QImage narrow = image.copy(10, 5, 60, 50);
    int inkRows = 0;
    // Counts the pixel rows that hold any ink. The break makes a row count once however many dark
    // pixels it has, and more than 20 such rows out of 50 is taken as proof of several lines.
    for (int y = 0; y < narrow.height(); ++y)
        for (int x = 0; x < narrow.width(); ++x)
            if (qGray(narrow.pixel(x, y)) < 128) {
                ++inkRows;
                break;
            }
    EXPECT_GT(inkRows, 20) << "the words wrap onto several lines";
    ReleaseCellBitmap();
}

TEST(CellText, ANullIsMarkedInBlueAtTheLeft)
{
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect cell(20, 5, 120, 20);
    {
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        PaintNullMark(painter, cell, 2, 2);
    }
    // leftmost starts at the image width of 200, so if no blue were found the position check would
    // fail too.
    int bluish = 0, leftmost = image.width();
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Strong blue with weak red and green leaves out both the white ground and any dark or
            // grey pixel.
            if (c.blue() > 200 && c.red() < 100 && c.green() < 100) {
                ++bluish;
                leftmost = std::min(leftmost, x);
            }
        }
    EXPECT_GT(bluish, 10);
    EXPECT_LE(leftmost, cell.left() + 5);
}

TEST(CellBitmap, LivesWhileAnyGridHoldsIt)
{
    // Counts are compared with the number of holders at the start, since something else in the
    // process may hold the bitmap already. For the same reason the bitmap is expected to vanish
    // only if that number was 0.
    const int before = CellBitmapUsers();
    auto first = std::make_unique<gridtest::RecordingGrid>();
    auto second = std::make_unique<gridtest::RecordingGrid>();
    EXPECT_EQ(CellBitmapUsers(), before + 2);
    first.reset();
    // The second grid still has its hold, so destroying the first must not free the bitmap.
    EXPECT_NE(CellBitmap(), nullptr);
    second.reset();
    EXPECT_EQ(CellBitmapUsers(), before);
    if (before == 0) {
        EXPECT_EQ(CellBitmap(), nullptr);
    }
}

TEST(GridError, CarriesItsText)
{
    try {
        ThrowGridOperationError(QString::fromUtf8("グリッドの 256 カラム数の限界を超えました"));
        // Reached only if the call returns normally, so a missing exception fails the test instead
        // of passing unnoticed.
        FAIL();
    } catch (const EInvalidGridOperation& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("グリッドの 256 カラム数の限界を超えました"));
    }
}

TEST(PendingMessage, OneKindIsDiscardedOthersStay)
{
    // Records the type of each event it receives and reports it as handled, without passing
    // anything to QObject.
    class Counter : public QObject
    {
    public:
        QList<int> seen;
        bool event(QEvent* e) override
        {
            seen << e->type();
            return true;
        }
    } counter;
    const auto deferredLayout = static_cast<QEvent::Type>(QEvent::User + 1);
    QCoreApplication::postEvent(&counter, new QEvent(deferredLayout));
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    // Both events are still queued here, as posted events wait until sendPostedEvents(). Only the
    // named type may be removed: dropping everything for this receiver would leave the list empty.
    DiscardPendingMessage(&counter, deferredLayout);
    QCoreApplication::sendPostedEvents(&counter);
    EXPECT_EQ(counter.seen, QList<int>({QEvent::User}));
}
