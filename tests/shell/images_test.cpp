#include "shell/qzimages.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Every index of the list is told apart by its picture, with the icon theme and without it.
TEST(MainImages, EveryIndexHasItsOwnImage)
{
    for (const QString& theme : {QStringLiteral("Adwaita"), QString()}) {
        SCOPED_TRACE(theme.toStdString());
        const TqzImageList list = TqzImageList::Build(theme);
        ASSERT_GE(list.Count(), 173);
        QList<QImage> images;
        for (int i = 0; i < list.Count(); ++i) {
            const QImage image = list.Pixmap(i).toImage();
            ASSERT_FALSE(image.isNull()) << i;
            for (int j = 0; j < images.size(); ++j)
                ASSERT_NE(image, images[j]) << "indexes " << j << " and " << i << " look the same";
            images << image;
        }
    }
    EXPECT_TRUE(TqzImageList::instance().Icon(-1).isNull());
    EXPECT_TRUE(TqzImageList::instance().Icon(10000).isNull());
}

// Making the list draws nothing; an image is drawn once per size of the list, when it is first
// shown at that size, and looks the same as when it is drawn again by a fresh list.
TEST(MainImages, ImagesAreDrawnWhenFirstShown)
{
    const TqzImageList list = TqzImageList::Build(QStringLiteral("Adwaita"));
    EXPECT_EQ(list.DrawnCount(), 0);

    const QIcon icon = list.Icon(23);
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(list.DrawnCount(), 0);

    const QImage small = icon.pixmap(16, 16).toImage();
    EXPECT_EQ(small.size(), QSize(16, 16));
    EXPECT_EQ(list.DrawnCount(), 1);
    icon.pixmap(16, 16);
    icon.pixmap(QSize(16, 16), QIcon::Disabled);
    EXPECT_EQ(list.DrawnCount(), 1) << "a size already drawn is not drawn again";

    // 20 pixels come from the 24-pixel image, as from an icon holding all three sizes.
    EXPECT_EQ(icon.pixmap(20, 20).size(), QSize(20, 20));
    EXPECT_EQ(list.DrawnCount(), 2);
    EXPECT_EQ(icon.actualSize(QSize(48, 48)), QSize(32, 32));
    EXPECT_EQ(icon.pixmap(48, 48).size(), QSize(32, 32));
    EXPECT_EQ(list.DrawnCount(), 3);

    // Painting goes through the same images.
    QImage canvas(24, 24, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        icon.paint(&painter, QRect(0, 0, 24, 24));
    }
    EXPECT_EQ(list.DrawnCount(), 3);
    EXPECT_NE(canvas, QImage(24, 24, QImage::Format_ARGB32_Premultiplied));

    const TqzImageList again = TqzImageList::Build(QStringLiteral("Adwaita"));
    EXPECT_EQ(again.Pixmap(23).toImage(), small);

    // A disabled look is made from the drawn image: greyer, not the same.
    EXPECT_NE(icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage(), small);
}

} // namespace
