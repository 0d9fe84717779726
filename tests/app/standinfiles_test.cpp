// The stand-ins never open a file of the database they connect to: its file, -wal, -shm,
// -instance and -journal named for a tool's output, log or input, directly or by another name,
// are refused before anything is opened, while this process holds the database with a change
// not yet committed. Nor do they write over a file of another program's database, nor open a
// sample file that has a second hard-link name. The files the tools write are their owner's
// alone.

#include "standinexpfixture.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

using namespace standintest;

namespace {

const char* const kSuffixes[] = {"", "-wal", "-shm", "-instance"};

class StandInDatabaseFiles : public StandInExport
{
protected:
    void SetUp() override
    {
        StandInExport::SetUp();
        folder = folders.root() + QStringLiteral("/sample");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The database lives in a folder of its own, reached as well through ".." and "//".
        path = folder + QStringLiteral("/db.db");
        identifier = QStringLiteral("sample:") + path;
        {
            std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
            exec(*admin, QStringLiteral("CREATE DIRECTORY QS_DB_DIR AS '%1'").arg(folder));
            exec(*admin, QStringLiteral("CREATE DIRECTORY QS_DOTS_DIR AS '%1/..//sample'").arg(folder));
            exec(*admin, QStringLiteral("CREATE DIRECTORY QS_OUT_DIR AS '%1'").arg(folders.root()));
        }
        // This process holds the database: a change waits uncommitted.
        mine = connect(QStringLiteral("TEASHOP"));
        exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 111.5 WHERE PRODUCT_ID = 3");
        // The side files get a second hard-link name; the database file, which no program opens
        // under two names, a link to a link.
        for (const char* suffix : kSuffixes) {
            const QString file = path + QLatin1String(suffix);
            ASSERT_TRUE(QFileInfo(file).isFile()) << suffix;
            ASSERT_TRUE(QFile::link(file, folder + QStringLiteral("/soft.db") + QLatin1String(suffix)));
            if (*suffix)
                ASSERT_EQ(
                    ::link(QFile::encodeName(file).constData(),
                           QFile::encodeName(folder + QStringLiteral("/hard.db") + QLatin1String(suffix))
                               .constData()),
                    0);
        }
        ASSERT_TRUE(QFile::link(folder + QStringLiteral("/soft.db"), folder + QStringLiteral("/hard.db")));
        ASSERT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
        ASSERT_TRUE(
            QFile::link(path + QStringLiteral("-journal"), folder + QStringLiteral("/soft.db-journal")));
        ASSERT_TRUE(QFile::link(folder + QStringLiteral("/soft.db-journal"),
                                folders.root() + QStringLiteral("/chain.db-journal")));
        control = folders.root() + QStringLiteral("/load.ctl");
        WriteFile(control,
                  QStringLiteral("LOAD DATA INFILE * INTO TABLE TEA_PRODUCT FIELDS TERMINATED BY ','\n"
                                 "(PRODUCT_ID)\nBEGINDATA\n3\n"));
    }
    void TearDown() override
    {
        mine.reset();
        StandInExport::TearDown();
    }

    // Each of the database's files by each name: its own, a hard link (for the database file a
    // link to a link), a symbolic link and a path through ".." and "//". For a Data Pump tool,
    // as DIRECTORY:file.
    QStringList Names(bool dataPump) const
    {
        QStringList names;
        for (const char* suffix : kSuffixes) {
            const QString s = QLatin1String(suffix);
            if (dataPump)
                names << QStringLiteral("QS_DB_DIR:db.db") + s << QStringLiteral("QS_DB_DIR:hard.db") + s
                      << QStringLiteral("QS_DB_DIR:soft.db") + s << QStringLiteral("QS_DOTS_DIR:db.db") + s;
            else
                names << path + s << folder + QStringLiteral("/hard.db") + s
                      << folder + QStringLiteral("/soft.db") + s
                      << folder + QStringLiteral("/..//sample/db.db") + s;
        }
        // The -journal that a database in WAL mode does not have: by its place, and through a
        // link and a link to a link (in another folder) that lead nowhere yet.
        if (dataPump)
            names << QStringLiteral("QS_DB_DIR:db.db-journal") << QStringLiteral("QS_DB_DIR:soft.db-journal")
                  << QStringLiteral("QS_DOTS_DIR:db.db-journal")
                  << QStringLiteral("QS_OUT_DIR:chain.db-journal");
        else
            names << path + QStringLiteral("-journal") << folder + QStringLiteral("/soft.db-journal")
                  << folder + QStringLiteral("/..//sample/db.db-journal")
                  << folders.root() + QStringLiteral("/chain.db-journal");
        return names;
    }

    QString folder;
    QString control;
    std::unique_ptr<TqzConnection> mine;
};

// Every file parameter of every tool refuses each of the database's files by each name: the
// tool ends with a failure of its own that names the file, every byte of the database's files
// stays, and the change this process holds keeps its lock and reaches the file at its commit.
TEST_F(StandInDatabaseFiles, EveryToolRefusesTheFilesOfItsDatabaseByAnyName)
{
    const QString dump = folders.root() + QStringLiteral("/ok.dmp");
    const QString before = FileChecksums(path);
    const qint64 instanceSize = QFileInfo(path + QStringLiteral("-instance")).size();
    const QString admin = Logon(QStringLiteral("QSADMIN"));
    // A logon that fails does not let a log be written either.
    const QString badLogon = QStringLiteral("QSADMIN/wrong@") + identifier;
    const struct
    {
        const char* tool;
        QStringList arguments; // %1: the name
        QString logon;
        const char* failure;   // the line before the reason; %1: the file
        bool everyName = true; // else one name of each kind, each for another file
    } cases[] = {
        {"exp", {"FILE=%1", "OWNER=TEASHOP"}, admin, "EXP-00028: failed to open %1 for write"},
        {"exp", {"LOG=%1", "FILE=" + dump, "OWNER=TEASHOP"}, admin, "EXP-00002: failed to open %1 for write"},
        {"exp",
         {"LOG=%1", "FILE=" + dump, "OWNER=TEASHOP"},
         badLogon,
         "EXP-00002: failed to open %1 for write",
         false},
        {"imp", {"FILE=%1", "FULL=Y"}, admin, "IMP-00002: failed to open %1 for read", false},
        {"imp", {"LOG=%1", "FILE=" + dump, "FULL=Y"}, admin, "IMP-00002: failed to open %1 for write"},
        {"imp",
         {"INDEXFILE=%1", "FILE=" + dump, "FULL=Y"},
         admin,
         "IMP-00002: failed to open %1 for write",
         false},
        {"sqlldr", {"CONTROL=" + control, "LOG=%1"}, admin, "SQL*Loader-522: lfiopn failed for file (%1)"},
        {"sqlldr",
         {"CONTROL=" + control, "LOG=%1"},
         badLogon,
         "SQL*Loader-522: lfiopn failed for file (%1)",
         false},
        {"sqlldr", {"CONTROL=" + control, "BAD=%1"}, admin, "SQL*Loader-522: lfiopn failed for file (%1)"},
        {"sqlldr",
         {"CONTROL=" + control, "DISCARD=%1"},
         admin,
         "SQL*Loader-522: lfiopn failed for file (%1)"},
        {"sqlldr",
         {"CONTROL=" + control, "DATA=%1"},
         admin,
         "SQL*Loader-500: Unable to open file (%1)",
         false},
        {"sqlldr", {"CONTROL=%1"}, admin, "SQL*Loader-500: Unable to open file (%1)", false},
        {"expdp",
         {"DUMPFILE=%1", "REUSE_DUMPFILES=YES", "NOLOGFILE=YES", "SCHEMAS=TEASHOP"},
         admin,
         "ORA-39002: invalid operation"},
        {"expdp",
         {"LOGFILE=%1", "DUMPFILE=QS_OUT_DIR:ok_dp.dmp", "SCHEMAS=TEASHOP"},
         admin,
         "ORA-39070: Unable to open the log file."},
        {"impdp", {"DUMPFILE=%1", "NOLOGFILE=YES"}, admin, "ORA-39002: invalid operation"},
        {"impdp",
         {"LOGFILE=%1", "DUMPFILE=QS_OUT_DIR:ok_dp.dmp"},
         admin,
         "ORA-39070: Unable to open the log file."},
        {"impdp",
         {"SQLFILE=%1", "DUMPFILE=QS_OUT_DIR:ok_dp.dmp", "NOLOGFILE=YES"},
         admin,
         "ORA-39002: invalid operation",
         false},
    };
    for (const auto& c : cases) {
        const QString tool = QString::fromLatin1(c.tool);
        const bool dataPump = tool.endsWith(QLatin1String("dp"));
        // The names of a case run side by side: each is refused before it touches anything.
        std::vector<std::unique_ptr<QProcess>> processes;
        QStringList names = Names(dataPump);
        if (!c.everyName)
            names = {names[0], names[5], names[10], names[15]};
        for (const QString& name : names) {
            QStringList arguments;
            for (const QString& a : c.arguments)
                arguments << QString(a).replace(QStringLiteral("%1"), name);
            auto& process = processes.emplace_back(std::make_unique<QProcess>());
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(kToolsDir + QLatin1Char('/') + tool, arguments);
            process->write((c.logon + QLatin1Char('\n')).toUtf8());
            process->closeWriteChannel();
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            QProcess& process = *processes[i];
            SCOPED_TRACE((tool + QLatin1Char(' ') + process.arguments().join(QLatin1Char(' ')) +
                          QStringLiteral(" as ") + c.logon.section(QLatin1Char('@'), 0, 0))
                             .toStdString());
            ASSERT_TRUE(process.waitForFinished(-1));
            const QString said = QString::fromUtf8(process.readAll());
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 1) << said.toStdString();
            // The file as the tool names it: a Data Pump file in its directory object's folder.
            const QString directory = name.section(QLatin1Char(':'), 0, 0);
            const QString file = !dataPump ? name
                                           : QDir(directory == QLatin1String("QS_DOTS_DIR")
                                                      ? folder + QStringLiteral("/..//sample")
                                                  : directory == QLatin1String("QS_OUT_DIR") ? folders.root()
                                                                                             : folder)
                                                 .filePath(name.section(QLatin1Char(':'), 1));
            const QString failure = QString::fromLatin1(c.failure).replace(QStringLiteral("%1"), file);
            EXPECT_TRUE(
                said.contains(failure + QLatin1Char('\n') + file +
                              QStringLiteral(" is a file of the database this tool connects to: it is "
                                             "not opened.")))
                << said.toStdString();
            EXPECT_FALSE(said.contains(QLatin1String("terminated successfully"))) << said.toStdString();
        }
        // A Data Pump tool finds its directory objects' folders once it has logged on, which
        // enters its session in the database's registry (-instance) and ends it.
        const QString after = FileChecksums(path);
        if (dataPump) {
            EXPECT_EQ(after.section(QLatin1Char('\n'), 0, 2), before.section(QLatin1Char('\n'), 0, 2))
                << c.tool;
            EXPECT_EQ(QFileInfo(path + QStringLiteral("-instance")).size(), instanceSize) << c.tool;
        } else {
            EXPECT_EQ(after, before) << c.tool;
        }
    }
    EXPECT_FALSE(QFile::exists(dump));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));

    // The pending change kept its lock: another process waits for it, and after the commit
    // finds it in the file.
    const QString waited =
        SqlToolOutput(QStringLiteral(QS_SQL_TOOL), identifier, folders.root(),
                      "SELECT PRODUCT_ID FROM TEA_PRODUCT WHERE PRODUCT_ID = 3 FOR UPDATE NOWAIT;\n");
    EXPECT_TRUE(waited.contains(QLatin1String("ORA-00054"))) << waited.toStdString();
    exec(*mine, "COMMIT");
    const QString read = SqlToolOutput(QStringLiteral(QS_SQL_TOOL), identifier, folders.root(),
                                       "SELECT 'P=' || UNIT_PRICE FROM TEA_PRODUCT WHERE PRODUCT_ID = 3;\n");
    EXPECT_TRUE(read.contains(QLatin1String("P=111.5"))) << read.toStdString();
}

// Dumps, logs, the loader's files and tkprof's report are readable and writable by their owner
// alone, those that were there before as well; a file beside the database's is written as any
// other.
TEST_F(StandInDatabaseFiles, TheFilesTheToolsWriteAreTheirOwnersAlone)
{
    exec(*mine, "ROLLBACK");
    const QString root = folders.root();
    // One of them there already, readable by all.
    WriteFile(root + QStringLiteral("/exp.log"), QStringLiteral("old"));
    ASSERT_TRUE(QFile::setPermissions(root + QStringLiteral("/exp.log"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString admin = Logon(QStringLiteral("QSADMIN"));
    const ToolRun exported =
        RunTool(QStringLiteral("exp"),
                {QStringLiteral("FILE=%1/exp.dmp").arg(root), QStringLiteral("LOG=%1/exp.log").arg(root),
                 QStringLiteral("OWNER=TEASHOP")},
                admin);
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const ToolRun imported =
        RunTool(QStringLiteral("imp"),
                {QStringLiteral("FILE=%1/exp.dmp").arg(root), QStringLiteral("LOG=%1/imp.log").arg(root),
                 QStringLiteral("INDEXFILE=%1/index.sql").arg(root), QStringLiteral("FULL=Y")},
                admin);
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const ToolRun pumped =
        RunTool(QStringLiteral("expdp"),
                {QStringLiteral("DUMPFILE=QS_DB_DIR:beside.dmp"),
                 QStringLiteral("LOGFILE=QS_OUT_DIR:expdp.log"), QStringLiteral("SCHEMAS=TEASHOP")},
                admin);
    ASSERT_EQ(pumped.exitCode, 0) << pumped.err.toStdString();
    const ToolRun listed = RunTool(QStringLiteral("impdp"),
                                   {QStringLiteral("DUMPFILE=QS_DB_DIR:beside.dmp"),
                                    QStringLiteral("LOGFILE=QS_OUT_DIR:impdp.log"),
                                    QStringLiteral("SQLFILE=QS_OUT_DIR:impdp.sql")},
                                   admin);
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // A row the table refuses goes to the bad file, one without a value to the discard file.
    WriteFile(control,
              QStringLiteral("LOAD DATA INFILE * APPEND INTO TABLE TEA_PRODUCT FIELDS TERMINATED BY ','\n"
                             "(PRODUCT_ID)\nBEGINDATA\n3\n,\n"));
    const ToolRun loaded = RunTool(
        QStringLiteral("sqlldr"),
        {QStringLiteral("CONTROL=") + control, QStringLiteral("LOG=%1/load.log").arg(root),
         QStringLiteral("BAD=%1/load.bad").arg(root), QStringLiteral("DISCARD=%1/load.dsc").arg(root)},
        Logon(QStringLiteral("TEASHOP")));
    EXPECT_EQ(loaded.exitCode, 2) << loaded.out.toStdString();
    WriteFile(root + QStringLiteral("/empty.trc"), QString());
    const ToolRun profiled =
        RunTool(QStringLiteral("tkprof"),
                {root + QStringLiteral("/empty.trc"), root + QStringLiteral("/empty.prf")}, {});
    EXPECT_EQ(profiled.exitCode, 0) << profiled.err.toStdString();
    const QStringList written = {root + QStringLiteral("/exp.dmp"),      root + QStringLiteral("/exp.log"),
                                 root + QStringLiteral("/imp.log"),      root + QStringLiteral("/index.sql"),
                                 folder + QStringLiteral("/beside.dmp"), root + QStringLiteral("/expdp.log"),
                                 root + QStringLiteral("/impdp.log"),    root + QStringLiteral("/impdp.sql"),
                                 root + QStringLiteral("/load.log"),     root + QStringLiteral("/load.bad"),
                                 root + QStringLiteral("/load.dsc"),     root + QStringLiteral("/empty.prf")};
    for (const QString& file : written) {
        SCOPED_TRACE(file.toStdString());
        const QFileInfo info(file);
        ASSERT_TRUE(info.isFile());
        EXPECT_GT(info.size(), 0);
        EXPECT_EQ(info.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    EXPECT_FALSE(ReadAll(root + QStringLiteral("/exp.log")).startsWith("old"));
}

// A sample file in a folder of its own that this process holds, and the tools run on it: the
// refusals that need none of the fixture above.
class SampleFileTools : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        folder = root.path() + QStringLiteral("/sample");
        ASSERT_TRUE(QDir().mkpath(folder));
        path = folder + QStringLiteral("/db.db");
        identifier = QStringLiteral("sample:") + path;
        mine = connect(QStringLiteral("TEASHOP"));
    }
    void TearDown() override
    {
        mine.reset();
        SampleFixture::TearDown();
    }

    QString Logon(const QString& user) const
    {
        return user + QLatin1Char('/') + user.toLower() + QLatin1Char('@') + identifier;
    }

    // quillstone-sql on the file by `name`, running `script`; all it said.
    static QString SqlTool(const QString& name, const QByteArray& script)
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(QS_SQL_TOOL),
                   {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@sample:") + name});
        EXPECT_TRUE(tool.waitForStarted());
        tool.write(script);
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(120000));
        return QString::fromUtf8(tool.readAll());
    }

    QTemporaryDir root;
    QString folder;
    QString path;
    std::unique_ptr<TqzConnection> mine;
};

// A second name of the database's folder made by a bind mount is no symbolic link: the folder
// is known by its device and inode, and every file in it, the -journal not there yet too, is
// refused by that name as well.
TEST_F(SampleFileTools, TheFilesThroughASecondMountOfTheirFolderAreRefused)
{
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 111.5 WHERE PRODUCT_ID = 3");
    const QString bound = root.path() + QStringLiteral("/bound");
    ASSERT_TRUE(QDir().mkpath(bound));
    if (::mount(QFile::encodeName(folder).constData(), QFile::encodeName(bound).constData(), nullptr, MS_BIND,
                nullptr) != 0)
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(bound)};
    const QString before = FileChecksums(path);
    const QString dump = root.path() + QStringLiteral("/ok.dmp");
    for (const char* suffix : {"", "-wal", "-shm", "-instance", "-journal"}) {
        const QString name = bound + QStringLiteral("/db.db") + QLatin1String(suffix);
        SCOPED_TRACE(name.toStdString());
        const ToolRun run = RunTool(
            QStringLiteral("exp"),
            {QStringLiteral("LOG=") + name, QStringLiteral("FILE=") + dump, QStringLiteral("OWNER=TEASHOP")},
            Logon(QStringLiteral("QSADMIN")));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(
            run.err.contains(name + QStringLiteral(" is a file of the database this tool connects to")))
            << run.err.toStdString();
    }
    EXPECT_EQ(FileChecksums(path), before);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(dump));
}

// A tool writes over no file of another program's database, whatever it connects to: logged on
// to this database, or to none (tkprof), it refuses another program's sample file, its -wal,
// -shm, -instance and the -journal beside it. That program lives on with every byte of its
// files, and its pending change commits.
TEST_F(SampleFileTools, NoToolWritesOverTheFilesOfAnotherProgramsDatabase)
{
    const QString control = root.path() + QStringLiteral("/load.ctl");
    WriteFile(control, QStringLiteral("LOAD DATA INFILE * INTO TABLE TEA_PRODUCT FIELDS TERMINATED BY ','\n"
                                      "(PRODUCT_ID)\nBEGINDATA\n3\n"));
    const QString held = root.path() + QStringLiteral("/other/held.db");
    HeldSampleFile holder(QStringLiteral(QS_SQL_TOOL), held);
    ASSERT_TRUE(holder.holding());
    const QString before = FileChecksums(held);
    WriteFile(root.path() + QStringLiteral("/empty.trc"), QString());
    const QString dump = root.path() + QStringLiteral("/ok.dmp");
    const struct
    {
        const char* tool;
        QStringList arguments; // %1: the file
        bool logon;
        const char* failure; // %1: the file
        bool reason;         // whether the tool says why
    } cases[] = {
        {"exp",
         {"LOG=%1", "FILE=" + dump, "OWNER=TEASHOP"},
         true,
         "EXP-00002: failed to open %1 for write",
         true},
        {"exp", {"FILE=%1", "OWNER=TEASHOP"}, true, "EXP-00028: failed to open %1 for write", true},
        {"sqlldr",
         {"CONTROL=" + control, "LOG=%1"},
         true,
         "SQL*Loader-522: lfiopn failed for file (%1)",
         true},
        {"tkprof", {root.path() + "/empty.trc", "%1"}, false, "could not open output file %1", false},
    };
    for (const auto& c : cases) {
        for (const char* suffix : {"", "-wal", "-shm", "-instance", "-journal"}) {
            const QString file = held + QLatin1String(suffix);
            QStringList arguments;
            for (const QString& a : c.arguments)
                arguments << QString(a).replace(QStringLiteral("%1"), file);
            SCOPED_TRACE(
                (QLatin1String(c.tool) + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).toStdString());
            const ToolRun run = RunTool(QString::fromLatin1(c.tool), arguments,
                                        c.logon ? Logon(QStringLiteral("QSADMIN")) : QString());
            const QString output = run.out + run.err;
            EXPECT_EQ(run.exitCode, 1) << output.toStdString();
            EXPECT_TRUE(output.contains(QString::fromLatin1(c.failure).replace(QStringLiteral("%1"), file)))
                << output.toStdString();
            if (c.reason)
                EXPECT_TRUE(
                    output.contains(file + QStringLiteral(" is a file of a database: it is not opened.")))
                    << output.toStdString();
        }
    }
    EXPECT_EQ(FileChecksums(held), before);
    EXPECT_FALSE(QFileInfo::exists(held + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(dump));

    // The holder lives, and its change reaches the file.
    ASSERT_TRUE(holder.holding());
    const QString said = holder.finish();
    EXPECT_TRUE(said.contains(QLatin1String("Commit complete."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QLatin1String("P=99.5"))) << said.toStdString();
}

// A sample file under two hard-link names would be two databases, each writing over the other's
// commits (SQLite keeps the -wal and -shm files beside the name it is given). A program that
// opens the file anew refuses it under either name, saying why: quillstone-sql, a tool and the
// program itself. The program that had it open before the second name came keeps its work.
TEST_F(SampleFileTools, AFileWithASecondHardLinkNameIsOpenedUnderNeither)
{
    const QString first = path;
    const QString second = root.path() + QStringLiteral("/x/hard.db");
    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/x")));
    exec(*mine, "CREATE TABLE T_NAMES (A NUMBER)");
    for (int i = 1; i <= 3; ++i)
        exec(*mine, QStringLiteral("INSERT INTO T_NAMES VALUES (%1)").arg(i));
    exec(*mine, "COMMIT");
    ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);

    const QString refused =
        QStringLiteral("ORA-01034: ORACLE not available (sample database %1 has 2 hard-link names");
    const QString dump = root.path() + QStringLiteral("/names.dmp");
    for (const QString& name : {second, first}) {
        SCOPED_TRACE(name.toStdString());
        const QString real = QFileInfo(name).canonicalFilePath();
        const QString said = SqlTool(name, "INSERT INTO T_NAMES VALUES (9);\nCOMMIT;\n");
        EXPECT_TRUE(said.contains(refused.arg(real))) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("Commit complete"))) << said.toStdString();
        const ToolRun exported =
            RunTool(QStringLiteral("exp"), {QStringLiteral("FILE=") + dump, QStringLiteral("OWNER=TEASHOP")},
                    QStringLiteral("TEASHOP/teashop@sample:") + name);
        EXPECT_EQ(exported.exitCode, 1);
        EXPECT_TRUE((exported.out + exported.err).contains(refused.arg(real))) << exported.err.toStdString();
        EXPECT_FALSE(QFile::exists(dump));
    }
    // The program: a logon by the second name is refused; the first is open here already.
    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:") + second);
    try {
        connection.open();
        ADD_FAILURE() << "opened by its second name";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(refused.arg(QFileInfo(second).canonicalFilePath())))
            << e.message().toStdString();
    }
    for (const char* suffix : {"-wal", "-shm", "-journal", "-instance", "-trace"})
        EXPECT_FALSE(QFileInfo::exists(second + QLatin1String(suffix))) << suffix;
    for (int i = 4; i <= 6; ++i)
        exec(*mine, QStringLiteral("INSERT INTO T_NAMES VALUES (%1)").arg(i));
    exec(*mine, "COMMIT");

    // Once it has one name again, another program finds every row committed.
    mine.reset();
    ASSERT_TRUE(QFile::remove(second));
    const QString counted = SqlTool(first, "SELECT 'N=' || COUNT(*) || ',' || SUM(A) FROM T_NAMES;\n");
    EXPECT_TRUE(counted.contains(QLatin1String("N=6,21"))) << counted.toStdString();
}

} // namespace
