// Settings files that cannot be written: the old file stays whole, the changes stay in
// memory for the next attempt, and whoever handles failures is told.

#include "platform/settings/settingsstore.h"

#include "constrainedfolder.h"
#include "support/testenv.h"

#include <QDir>

namespace {

const QString kKey = QStringLiteral("Software\\Harrowgate\\DO14V\\DATABASE\\DB000");

class SettingsFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        SettingsStore::setWriteFailureHandler([this](const QString& file, const QString& reason) {
            failures << file + QStringLiteral(": ") + reason;
        });
    }
    void TearDown() override { SettingsStore::setWriteFailureHandler(nullptr); }

    QString path() const { return folder.path() + QStringLiteral("/settings.json"); }

    // Enough values for a file of about `bytes` bytes.
    static void fill(SettingsStore& store, int bytes)
    {
        for (int i = 0; i < bytes / 80; ++i)
            store.setValue(kKey + QStringLiteral("\\LIST"),
                           QStringLiteral("Item%1").arg(i, 4, 10, QLatin1Char('0')),
                           SettingsValue::fromString(QStringLiteral("value %1").arg(i)));
    }

    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    ConstrainedFolder folder;
    QStringList failures;
};

TEST_F(SettingsFailureTest, ANearlyFullDiskKeepsTheOldFileAndTheChanges)
{
    // 8 KiB free: smaller than the new file, so its write comes up short; once at the final
    // flush of the write buffer, once in the write itself.
    for (const int size : {12 * 1024, 40 * 1024}) {
        ConstrainedFolder disk;
        ASSERT_TRUE(disk.isValid());
        const QString file = disk.path() + QStringLiteral("/settings.json");
        {
            SettingsStore seed(file, SettingsStore::Access::ReadWrite);
            seed.setValue(kKey, QStringLiteral("UserID"), SettingsValue::fromString(QStringLiteral("SCOTT")));
            ASSERT_TRUE(seed.flush());
        }
        const QByteArray good = TestEnv::readFile(file);

        SettingsStore store(file, SettingsStore::Access::ReadWrite);
        fill(store, size);
        store.setValue(kKey, QStringLiteral("Comment"), SettingsValue::fromString(QStringLiteral("本番")));
        disk.leaveFree(8 * 1024);
        failures.clear();
        EXPECT_FALSE(store.flush()) << size;
        disk.release();

        EXPECT_EQ(TestEnv::readFile(file), good) << size;
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.json")})
            << size;
        ASSERT_EQ(failures.size(), 1) << size;
        EXPECT_TRUE(failures.first().startsWith(file)) << failures.first().toStdString();
        EXPECT_TRUE(SettingsStore(file, SettingsStore::Access::ReadOnly).takeLoadWarning().isEmpty()) << size;

        // The program goes on with what it holds, and the next write brings it all out.
        EXPECT_TRUE(store.isDirty());
        EXPECT_EQ(store.value(kKey, QStringLiteral("Comment"))->string, QStringLiteral("本番"));
        ASSERT_TRUE(store.flush()) << size;
        const SettingsStore reread(file, SettingsStore::Access::ReadOnly);
        EXPECT_EQ(reread.value(kKey, QStringLiteral("UserID"))->string, QStringLiteral("SCOTT"));
        EXPECT_EQ(reread.value(kKey, QStringLiteral("Comment"))->string, QStringLiteral("本番"));
    }
}

TEST_F(SettingsFailureTest, AReadOnlyFolderKeepsTheChangesInMemory)
{
    {
        SettingsStore seed(path(), SettingsStore::Access::ReadWrite);
        seed.setValue(kKey, QStringLiteral("UserID"), SettingsValue::fromString(QStringLiteral("SCOTT")));
        ASSERT_TRUE(seed.flush());
    }
    const QByteArray good = TestEnv::readFile(path());
    if (!folder.makeReadOnly())
        GTEST_SKIP() << "this process writes through read-only permissions";

    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    EXPECT_TRUE(store.takeLoadWarning().isEmpty());
    EXPECT_TRUE(store.setValue(kKey, QStringLiteral("Mode"), SettingsValue::fromDWord(1)));
    EXPECT_TRUE(store.createKey(kKey + QStringLiteral("\\NEW")));
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(store.value(kKey, QStringLiteral("Mode"))->dword, 1u);
    EXPECT_EQ(TestEnv::readFile(path()), good);

    folder.makeWritable();
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(
        SettingsStore(path(), SettingsStore::Access::ReadOnly).value(kKey, QStringLiteral("Mode"))->dword,
        1u);
}

TEST_F(SettingsFailureTest, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder in place of the file: nothing to read, and nothing may replace it.
    ASSERT_TRUE(QDir().mkpath(path()));
    SettingsStore store(path(), SettingsStore::Access::ReadWrite);
    store.setValue(kKey, QStringLiteral("UserID"), SettingsValue::fromString(QStringLiteral("SCOTT")));
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(failures.size(), 1);
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_EQ(store.value(kKey, QStringLiteral("UserID"))->string, QStringLiteral("SCOTT"));
}

} // namespace
