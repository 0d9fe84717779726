// A sample database file's folder listed by the program's file dialogs, and its files asked for
// as text, while another process writes to the same file.

#include "sampletestenv.h"
#include "testprompter.h"

#include "common/qzconst.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "grid/qzdbgridcolumns.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/qzsqlrunner.h"

#include "support/testenv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTextStream>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace dbtest;

namespace {

const char* const kSuffixes[] = {"", "-wal", "-shm", "-instance"};

class SampleFilesInDialogs : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        InitializeCommonServices();
        folder = folders.root() + QStringLiteral("/sample");
        QDir().mkpath(folder);
        path = folder + QStringLiteral("/db.db");
        identifier = QStringLiteral("sample:") + path; // for connect()
    }
    void TearDown() override
    {
        mine.reset();
        FinalizeCommonServices();
        SampleFixture::TearDown();
    }

    // Runs a script in another process, as TEASHOP; returns its output.
    QString otherProcess(const QByteArray& script)
    {
        return SqlToolOutput(QStringLiteral(QS_SQL_TOOL), identifier, folders.root(), script);
    }

    // The locks this process holds on a file of the database, as the system's lock table shows
    // them: "WRITE 120" per lock (the registry's own locks belong to no process there).
    QStringList heldLocks(const char* suffix) const
    {
        struct stat info
        {
        };
        if (::stat(QFile::encodeName(path + QLatin1String(suffix)).constData(), &info) != 0)
            return {};
        QFile table(QStringLiteral("/proc/locks"));
        EXPECT_TRUE(table.open(QIODevice::ReadOnly));
        const QString pid = QString::number(::getpid());
        QStringList held;
        for (const QByteArray& line : table.readAll().split('\n')) {
            // "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 120 120"
            const QStringList f = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (f.size() < 8 || f.at(1) == QLatin1String("->"))
                continue;
            if (f.at(5).section(QLatin1Char(':'), 2).toULongLong() == info.st_ino &&
                (f.at(4) == pid || f.at(1) == QLatin1String("OFDLCK")))
                held << f.at(3) + QLatin1Char(' ') + f.at(6);
        }
        return held;
    }

    // Lists the sample's folder in a file dialog made as `run` makes it, until each of its
    // `shown` entries has its type (one batch with the rest), then cancels it.
    void listFolder(int shown, const std::function<void()>& run)
    {
        int listed = 0;
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto* files = dialog.findChild<QFileSystemModel*>();
            EXPECT_NE(files, nullptr);
            if (!files)
                return 0;
            auto* fileDialog = static_cast<QFileDialog*>(&dialog);
            fileDialog->setDirectory(folder);
            const QModelIndex parent = files->index(folder);
            const QDeadlineTimer deadline(30000);
            while (!deadline.hasExpired()) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                if (files->rowCount(parent) < shown)
                    continue;
                bool typed = true;
                for (int row = 0; row < files->rowCount(parent); ++row) {
                    typed = typed && !files->data(files->index(row, 2, parent)).toString().isEmpty();
                    files->data(files->index(row, 0, parent), Qt::DecorationRole);
                }
                if (typed)
                    break;
            }
            listed = files->rowCount(parent);
            return static_cast<int>(QDialog::Rejected);
        });
        run();
        EXPECT_EQ(prompter.count(), 1);
        EXPECT_EQ(listed, shown);
    }

    TestEnv::TempFolders folders;
    QString folder;
    QString path;
    std::unique_ptr<TqzConnection> mine;
};

} // namespace

// The folder listed in an open, a save and a folder dialog and every file asked for as text
// or a script: nothing of it ends this process's locks, so another process still waits for
// this one's pending change and neither change is lost.
TEST_F(SampleFilesInDialogs, ListingAndRefusedOpensKeepTheLocksAndBothCommitsSurvive)
{
    mine = connect(QStringLiteral("TEASHOP"));
    const int sid = rows(*mine, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0).toInt();
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 111.5 WHERE PRODUCT_ID = 3");
    // SQLite's write lock of the WAL, and the session's slot in the registry.
    const QString writeLock = QStringLiteral("WRITE 120");
    const QString slotLock = QStringLiteral("WRITE %1").arg(0x40000000 + sid - 20);
    ASSERT_TRUE(heldLocks("-shm").contains(writeLock))
        << heldLocks("-shm").join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(heldLocks("-instance").contains(slotLock));

    // The database's four files and a folder; the folder dialog shows the folder only.
    QDir(folder).mkdir(QStringLiteral("scripts"));
    listFolder(5, [&] { AskOpenFileName(nullptr, QStringLiteral("open"), SFilterAllFiles, path); });
    listFolder(5, [&] { AskSaveFileName(nullptr, {.Filter = SFilterAllFiles, .Folder = folder}); });
    listFolder(1, [&] { AskFolderName(nullptr, QStringLiteral("folder"), folder); });
    EXPECT_TRUE(heldLocks("-shm").contains(writeLock));
    EXPECT_TRUE(heldLocks("-instance").contains(slotLock));

    // Each file by its own name and by another name for the same file.
    QFile::link(path + QStringLiteral("-wal"), folders.root() + QStringLiteral("/other-name.txt"));
    QStringList names = {folders.root() + QStringLiteral("/other-name.txt")};
    for (const char* suffix : kSuffixes)
        names << path + QLatin1String(suffix);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(qzdb::isOpenDatabaseFile(name));
        try {
            LoadLinesFromFile(name, TqzTextEncoding(TextEncodingKind::Utf8));
            ADD_FAILURE() << "read";
        } catch (const ETextFileError& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), qzdb::databaseFileRefusal(name));
        }
        EXPECT_THROW(
            SaveLinesToFile({QStringLiteral("x")}, name, TqzTextEncoding(TextEncodingKind::Utf8), false),
            ETextFileError);
        // A grid's column settings, kept in a file the user names.
        TDBGridColumns columns(nullptr);
        EXPECT_THROW(columns.LoadFromFile(name), std::runtime_error);
        EXPECT_THROW(columns.SaveToFile(name), std::runtime_error);
        QString output;
        QTextStream out(&output);
        TqzSqlRunner runner(*mine);
        runner.run(QStringLiteral("@") + name + QLatin1Char('\n'), out);
        out.flush();
        EXPECT_TRUE(output.contains(QLatin1String("SP2-0310"))) << output.toStdString();
    }
    EXPECT_TRUE(heldLocks("-shm").contains(writeLock));
    EXPECT_TRUE(heldLocks("-instance").contains(slotLock));
    // A file beside them is no database file.
    TestEnv::writeFile(folder + QStringLiteral("/notes.txt"), "a\r\nb\r\n");
    EXPECT_EQ(
        LoadLinesFromFile(folder + QStringLiteral("/notes.txt"), TqzTextEncoding(TextEncodingKind::Utf8)),
        (QStringList{"a", "b"}));

    // The other process finds the pending change's lock still held.
    const QString waited =
        otherProcess("SELECT PRODUCT_ID FROM TEA_PRODUCT WHERE PRODUCT_ID = 3 FOR UPDATE NOWAIT;\n"
                     "UPDATE TEA_PRODUCT SET UNIT_PRICE = 487.5 WHERE PRODUCT_ID = 5;\n"
                     "COMMIT;\n");
    EXPECT_TRUE(waited.contains(QLatin1String("ORA-00054"))) << waited.toStdString();
    exec(*mine, "COMMIT");
    const QString other =
        otherProcess("UPDATE TEA_PRODUCT SET UNIT_PRICE = 487.5 WHERE PRODUCT_ID = 5;\nCOMMIT;\n");
    EXPECT_FALSE(other.contains(QLatin1String("ORA-"))) << other.toStdString();
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 222.5 WHERE PRODUCT_ID = 4");
    exec(*mine, "COMMIT");
    EXPECT_EQ(rows(*mine,
                   "SELECT PRODUCT_ID || '=' || UNIT_PRICE FROM TEA_PRODUCT WHERE PRODUCT_ID IN (3, 4, 5) "
                   "ORDER BY 1"),
              (QStringList{"3=111.5", "4=222.5", "5=487.5"}));
    EXPECT_TRUE(otherProcess("SELECT 'P=' || UNIT_PRICE FROM TEA_PRODUCT WHERE PRODUCT_ID = 5;\n")
                    .contains(QLatin1String("P=487.5")));
}

// A window writes over no file of another program's database, whatever it connects to: text, a
// grid's column settings and a SPOOL refuse another program's sample file, its -wal, -shm,
// -instance and the -journal beside it, by any name. That program lives on, its files keep every
// byte and its pending change commits.
TEST_F(SampleFilesInDialogs, NoWindowWritesOverTheFilesOfAnotherProgramsDatabase)
{
    mine = connect(QStringLiteral("TEASHOP"));
    const QString held = folders.root() + QStringLiteral("/other/held.db");
    HeldSampleFile holder(QStringLiteral(QS_SQL_TOOL), held);
    ASSERT_TRUE(holder.holding());
    const QString before = FileChecksums(held);
    ASSERT_TRUE(QFile::link(held + QStringLiteral("-shm"), folders.root() + QStringLiteral("/soft-shm.txt")));
    ASSERT_TRUE(QFile::link(held + QStringLiteral("-journal"), folders.root() + QStringLiteral("/soft.txt")));
    ASSERT_TRUE(QFile::link(folders.root() + QStringLiteral("/soft.txt"),
                            folders.root() + QStringLiteral("/chain.txt")));

    QStringList names = {folders.root() + QStringLiteral("/soft-shm.txt"),
                         folders.root() + QStringLiteral("/chain.txt")};
    for (const char* suffix : {"", "-wal", "-shm", "-instance", "-journal"})
        names << held + QLatin1String(suffix);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString refusal = QStringLiteral("ファイル ") + name +
                                QStringLiteral(" はデータベースのファイルです。上書きすることはできません。");
        EXPECT_FALSE(qzdb::isOpenDatabaseFile(name));
        EXPECT_EQ(qzdb::databaseFileWriteRefusal(name), refusal);
        try {
            SaveLinesToFile({QStringLiteral("x")}, name, TqzTextEncoding(TextEncodingKind::Utf8), false);
            ADD_FAILURE() << "written";
        } catch (const ETextFileError& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), refusal);
        }
        TDBGridColumns columns(nullptr);
        EXPECT_THROW(columns.SaveToFile(name), std::runtime_error);
        QString output;
        QTextStream out(&output);
        TqzSqlRunner runner(*mine);
        runner.run(QStringLiteral("SPOOL \"%1\"\nSELECT 'SPOOLED' FROM DUAL;\nSPOOL OFF\n").arg(name), out);
        out.flush();
        EXPECT_TRUE(output.contains(QStringLiteral("SP2-0606: Cannot create SPOOL file \"%1\"").arg(name)))
            << output.toStdString();
    }
    EXPECT_EQ(FileChecksums(held), before);
    EXPECT_FALSE(QFileInfo::exists(held + QStringLiteral("-journal")));
    // A file that merely lies beside it, or is named like a side file of no database, is written.
    for (const QString& name : {folders.root() + QStringLiteral("/other/notes.txt"),
                                folders.root() + QStringLiteral("/none.db-wal")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_NO_THROW(
            SaveLinesToFile({QStringLiteral("x")}, name, TqzTextEncoding(TextEncodingKind::Utf8), false));
        EXPECT_EQ(LoadLinesFromFile(name, TqzTextEncoding(TextEncodingKind::Utf8)), QStringList{"x"});
    }

    ASSERT_TRUE(holder.holding());
    const QString said = holder.finish();
    EXPECT_TRUE(said.contains(QLatin1String("Commit complete."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("P=99.5"))) << said.toStdString();
}
