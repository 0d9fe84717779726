// The seed image kept on disk between processes: the image a process starts from is exactly
// the one the scripts build, and a cached file is used only whole and only by its own build.

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/seed/sampleseed.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using sample::SeedImageCache;

// The image in use may come from an earlier process's cache: it must equal a build of the
// scripts byte for byte.
TEST(SeedImage, ImageInUseEqualsAFreshBuildOfTheScripts)
{
    const QByteArray& inUse = sample::SeedImage();
    const QByteArray built = sample::BuildSeedImage();
    ASSERT_FALSE(built.isEmpty());
    EXPECT_EQ(inUse.size(), built.size());
    EXPECT_TRUE(inUse == built);
    // And after a trip through a cache file.
    QTemporaryDir dir;
    const SeedImageCache cache(dir.path(), "this-build");
    ASSERT_TRUE(cache.store(inUse));
    EXPECT_TRUE(cache.load() == built);
}

TEST(SeedImage, ThisBuildHasAKey)
{
#if defined(Q_OS_LINUX)
    EXPECT_FALSE(SeedImageCache::currentKey().isEmpty());
#endif
    EXPECT_EQ(SeedImageCache::currentKey(), SeedImageCache::currentKey());
}

TEST(SeedImage, CachedImageComesBackOnlyForItsOwnKeyAndOnlyWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("cache/seed"));
    const QByteArray image = QByteArray("SQLite format 3") + QByteArray(5000, '\x5a');
    const SeedImageCache cache(folder, "build-a");
    EXPECT_TRUE(cache.load().isEmpty()) << "nothing kept yet";
    ASSERT_TRUE(cache.store(image));
    EXPECT_EQ(cache.load(), image);
    EXPECT_EQ(QFile::permissions(cache.path()) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    EXPECT_TRUE(SeedImageCache(folder, "build-b").load().isEmpty()) << "another build's image";
    EXPECT_TRUE(SeedImageCache(folder, QByteArray()).load().isEmpty()) << "no key, no cache";
    EXPECT_FALSE(SeedImageCache(folder, QByteArray()).store(image));

    QFile file(cache.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    file.close();
    struct Damage
    {
        const char* what;
        QByteArray bytes;
    };
    QByteArray flipped = kept;
    flipped[flipped.size() - 100] = '\x00';
    QByteArray otherKey = kept;
    otherKey.replace("build-a", "build-b");
    const std::vector<Damage> damages = {
        {"a changed byte", flipped},
        {"a cut file", kept.left(kept.size() - 1)},
        {"bytes added at the end", kept + QByteArray(8, '\0')},
        {"only the header", kept.left(20)},
        {"an empty file", QByteArray()},
        {"another build's file renamed", otherKey},
    };
    for (const Damage& damage : damages) {
        QFile write(cache.path());
        ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(damage.bytes);
        write.close();
        EXPECT_TRUE(cache.load().isEmpty()) << damage.what;
    }
    ASSERT_TRUE(cache.store(image));
    EXPECT_EQ(cache.load(), image) << "a damaged file is replaced as a whole";
}

// A database opened from the image in use holds the seed.
TEST(SeedImage, MemoryDatabaseOpensFromTheImage)
{
    auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:seedimage"));
    EXPECT_NO_THROW(
        database->logon(QStringLiteral("TEASHOP"), QStringLiteral("teashop"), qzdb::AuthMode::Normal));
}
