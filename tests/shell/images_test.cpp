#include "shell/qzimages.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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

// Images shown by a run that uses the cache file: three of them at 16 pixels, one at 32.
constexpr int kShownIndexes[] = {0, 23, 45};

QList<QImage> ShowSome(const TqzImageList& list)
{
    QList<QImage> shown;
    for (const int index : kShownIndexes) {
        shown << list.Pixmap(index, 16).toImage();
        shown << list.Icon(index).pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    }
    shown << list.Pixmap(23, 32).toImage();
    return shown;
}

// The permissions of a file for its owner, its group and others (not those of this user).
QFile::Permissions OwnerGroupOther(const QString& path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

class ImageCache : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // In a folder that does not exist yet: the save makes it.
    const QString file = dir.filePath(QStringLiteral("cache/images.cache"));
    const QString theme = QStringLiteral("Adwaita");
    const QString version = QStringLiteral("1.2.3");
};

// A run draws what it shows and keeps it in the cache file, readable by the user only; the
// next run takes the same pixels from there and draws nothing it has seen, only new images.
TEST_F(ImageCache, NextRunTakesTheImagesFromTheFile)
{
    const TqzImageList first = TqzImageList::Build(theme, file, version);
    const QList<QImage> drawn = ShowSome(first);
    EXPECT_EQ(first.DrawnCount(), 4);
    EXPECT_FALSE(QFileInfo::exists(file)) << "written only when asked to";
    ASSERT_TRUE(first.SaveCache());
    EXPECT_EQ(OwnerGroupOther(file), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(OwnerGroupOther(QFileInfo(file).absolutePath()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const TqzImageList second = TqzImageList::Build(theme, file, version);
    EXPECT_EQ(ShowSome(second), drawn);
    EXPECT_EQ(second.DrawnCount(), 0);
    const QByteArray saved = TestEnv::readFile(file);
    ASSERT_TRUE(second.SaveCache());
    EXPECT_EQ(TestEnv::readFile(file), saved) << "nothing new, nothing written";

    EXPECT_EQ(second.Pixmap(46, 16).toImage(), TqzImageList::Build(theme).Pixmap(46, 16).toImage());
    EXPECT_EQ(second.DrawnCount(), 1);
    ASSERT_TRUE(second.SaveCache());
    const TqzImageList third = TqzImageList::Build(theme, file, version);
    ShowSome(third);
    third.Pixmap(46, 16);
    EXPECT_EQ(third.DrawnCount(), 0) << "the file holds the old images and the new one";
}

// A list that draws nothing writes no file.
TEST_F(ImageCache, NothingDrawnNothingWritten)
{
    const TqzImageList list = TqzImageList::Build(theme, file, version);
    list.Icon(23);
    EXPECT_TRUE(list.SaveCache());
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The file serves only a list of the same program version and theme; another one draws its
// images afresh and its save replaces the file.
TEST_F(ImageCache, AnotherVersionOrThemeDrawsAfresh)
{
    const struct
    {
        const char* Name;
        QString Theme;
        QString Version;
    } others[] = {
        {"newer version", theme, QStringLiteral("1.2.4")},
        {"no version", theme, QString()},
        {"no theme", QString(), version},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.Name);
        const TqzImageList mine = TqzImageList::Build(theme, file, version);
        const QList<QImage> drawn = ShowSome(mine);
        ASSERT_TRUE(mine.SaveCache());

        const TqzImageList list = TqzImageList::Build(other.Theme, file, other.Version);
        EXPECT_EQ(list.Pixmap(0, 16).toImage(), drawn.first());
        EXPECT_EQ(list.DrawnCount(), 1);
        ASSERT_TRUE(list.SaveCache());
        const TqzImageList again = TqzImageList::Build(other.Theme, file, other.Version);
        again.Pixmap(0, 16);
        EXPECT_EQ(again.DrawnCount(), 0);
        const TqzImageList mineAgain = TqzImageList::Build(theme, file, version);
        mineAgain.Pixmap(0, 16);
        EXPECT_EQ(mineAgain.DrawnCount(), 1) << "the file is the other list's now";
    }
}

// A damaged file is ignored, wholly or the damaged images in it: they are drawn as without a
// file, and the next save replaces the file with a sound one.
TEST_F(ImageCache, DamagedFileIsIgnoredAndRebuilt)
{
    const auto flip = [](QByteArray b, qsizetype at) {
        b[at] = char(b[at] ^ 0x20);
        return b;
    };
    const struct
    {
        const char* Name;
        std::function<QByteArray(QByteArray)> Damage;
        int Drawn; // of the four images shown
    } damages[] = {
        {"cut in half", [](QByteArray b) { return b.left(b.size() / 2); }, 4},
        {"last byte missing", [](QByteArray b) { return b.left(b.size() - 1); }, 4},
        {"byte added", [](QByteArray b) { return b + "x"; }, 4},
        {"empty", [](QByteArray) { return QByteArray(); }, 4},
        {"all bits set", [](QByteArray b) { return QByteArray(b.size(), '\xff'); }, 4},
        {"header bit flipped", [&](QByteArray b) { return flip(b, 20); }, 4},
        {"pixel bit flipped", [&](QByteArray b) { return flip(b, b.size() - 5); }, 1},
    };
    const TqzImageList sound = TqzImageList::Build(theme, file, version);
    const QList<QImage> drawn = ShowSome(sound);
    ASSERT_TRUE(sound.SaveCache());
    const QByteArray good = TestEnv::readFile(file);
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.Name);
        TestEnv::writeFile(file, damage.Damage(good));
        const TqzImageList list = TqzImageList::Build(theme, file, version);
        EXPECT_EQ(ShowSome(list), drawn);
        EXPECT_EQ(list.DrawnCount(), damage.Drawn);
        ASSERT_TRUE(list.SaveCache());
        EXPECT_EQ(TestEnv::readFile(file).size(), good.size());
        const TqzImageList rebuilt = TqzImageList::Build(theme, file, version);
        EXPECT_EQ(ShowSome(rebuilt), drawn);
        EXPECT_EQ(rebuilt.DrawnCount(), 0);
    }
}

// The images the file holds and a run does not show stay in the file it writes.
TEST_F(ImageCache, ImagesNotShownAreKept)
{
    const TqzImageList first = TqzImageList::Build(theme, file, version);
    const QList<QImage> drawn = ShowSome(first);
    ASSERT_TRUE(first.SaveCache());

    const TqzImageList second = TqzImageList::Build(theme, file, version);
    second.Pixmap(100, 24);
    EXPECT_EQ(second.DrawnCount(), 1);
    ASSERT_TRUE(second.SaveCache());

    const TqzImageList third = TqzImageList::Build(theme, file, version);
    EXPECT_EQ(ShowSome(third), drawn);
    third.Pixmap(100, 24);
    EXPECT_EQ(third.DrawnCount(), 0);
}

// A cache file that cannot be written is no failure of the images: they are still shown.
TEST_F(ImageCache, UnwritableFolderLeavesTheImagesAsDrawn)
{
    TestEnv::writeFile(dir.filePath(QStringLiteral("cache")), "a file where the folder should be");
    const TqzImageList list = TqzImageList::Build(theme, file, version);
    EXPECT_FALSE(list.Pixmap(23, 16).isNull());
    EXPECT_FALSE(list.SaveCache());
    EXPECT_EQ(list.Pixmap(23, 16).toImage(), TqzImageList::Build(theme).Pixmap(23, 16).toImage());
}

} // namespace
