#include "shell/qzimages.h"

#include <QImage>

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

} // namespace
