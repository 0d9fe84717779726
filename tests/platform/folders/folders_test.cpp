#include "platform/folders/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

int modeOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

class DataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        saved = qgetenv("QUILLSTONE_DATA_DIR");
        qputenv("QUILLSTONE_DATA_DIR", QFile::encodeName(dataPath()));
        Folders::takeDataDirNotice();
    }
    void TearDown() override
    {
        if (QFileInfo::exists(dataPath()))
            ::chmod(QFile::encodeName(dataPath()).constData(), 0700);
        if (saved.isNull())
            qunsetenv("QUILLSTONE_DATA_DIR");
        else
            qputenv("QUILLSTONE_DATA_DIR", saved);
    }

    QString dataPath() const { return root.path() + QStringLiteral("/share/Harrowgate/DO14V"); }

    QTemporaryDir root;
    QByteArray saved;
};

TEST_F(DataFolderTest, MadeForItsOwnerOnlyWithoutANotice)
{
    EXPECT_EQ(Folders::dataDir(), dataPath());
    EXPECT_EQ(modeOf(dataPath()), 0700);
    EXPECT_TRUE(Folders::takeDataDirNotice().isEmpty());
}

TEST_F(DataFolderTest, GroupAndOthersLoseTheirPermissionsAndTheOwnerKeepsExactlyHis)
{
    const struct
    {
        int before;
        int after;
        bool notice;
    } cases[] = {
        {0755, 0700, true},
        {0777, 0700, true},
        {0750, 0700, true},
        // A folder the owner made read-only stays read-only.
        {0555, 0500, true},
        {0500, 0500, false},
        {0700, 0700, false},
        {0300, 0300, false},
    };
    for (const auto& c : cases) {
        QDir().mkpath(dataPath());
        ASSERT_EQ(::chmod(QFile::encodeName(dataPath()).constData(), static_cast<mode_t>(c.before)), 0);

        EXPECT_EQ(Folders::dataDir(), dataPath());
        EXPECT_EQ(modeOf(dataPath()), c.after) << std::oct << c.before;
        const QString notice = Folders::takeDataDirNotice();
        EXPECT_EQ(!notice.isEmpty(), c.notice) << std::oct << c.before;
        if (c.notice) {
            EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(dataPath()))) << notice.toStdString();
        }

        // Told once: the next look finds nothing left to take away.
        Folders::dataDir();
        EXPECT_TRUE(Folders::takeDataDirNotice().isEmpty()) << std::oct << c.before;
    }
}

TEST(PrivateFolder, NewFoldersAreForTheOwnerAndExistingOnesAreLeftAlone)
{
    QTemporaryDir root;
    const QString made = root.path() + QStringLiteral("/a/b/temp/");
    ASSERT_TRUE(Folders::ensurePrivateDir(made));
    EXPECT_EQ(modeOf(root.path() + QStringLiteral("/a/b/temp")), 0700);

    // The user's own folder chosen as the work folder keeps what the user gave it.
    const QString shared = root.path() + QStringLiteral("/shared");
    QDir().mkpath(shared);
    ::chmod(QFile::encodeName(shared).constData(), 0755);
    EXPECT_TRUE(Folders::ensurePrivateDir(shared));
    EXPECT_EQ(modeOf(shared), 0755);

    EXPECT_FALSE(Folders::ensurePrivateDir(QString()));
}

} // namespace
