#include "platform/folders/wholefilesave.h"

#include "constrainedfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(WholeFileSave, ReplacesTheFileAndCanMakeItPrivate)
{
    ConstrainedFolder folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + QStringLiteral("/list.txt");
    QString error;
    ASSERT_TRUE(SaveWholeFile(path, "old", SavedFileAccess::Keep, &error)) << error.toStdString();
    ASSERT_TRUE(SaveWholeFile(path, "new", SavedFileAccess::OwnerOnly, &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), "new");
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("list.txt")});
}

TEST(WholeFileSave, AFullDiskKeepsTheOldFileWholeAndSaysSo)
{
    // Below the write buffer the bytes only reach the disk at the final flush; above it
    // the write itself comes up short. Both must fail.
    for (const qsizetype size : {qsizetype(12 * 1024), qsizetype(40 * 1024)}) {
        ConstrainedFolder folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.path() + QStringLiteral("/settings.json");
        const QByteArray old(3000, 'o');
        QString error;
        ASSERT_TRUE(SaveWholeFile(path, old, SavedFileAccess::OwnerOnly, &error));

        folder.leaveFree(8 * 1024);
        error.clear();
        EXPECT_FALSE(SaveWholeFile(path, QByteArray(size, 'n'), SavedFileAccess::OwnerOnly, &error)) << size;
        folder.release();

        EXPECT_FALSE(error.isEmpty()) << size;
        EXPECT_EQ(readAll(path), old) << size;
        EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("settings.json")}) << size;
    }
}

TEST(WholeFileSave, AReadOnlyFolderKeepsTheOldFile)
{
    ConstrainedFolder folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + QStringLiteral("/h.ini");
    QString error;
    ASSERT_TRUE(SaveWholeFile(path, "old", SavedFileAccess::Keep, &error));
    if (!folder.makeReadOnly())
        GTEST_SKIP() << "this process writes through read-only permissions";
    EXPECT_FALSE(SaveWholeFile(path, "new", SavedFileAccess::Keep, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), "old");
}

} // namespace
