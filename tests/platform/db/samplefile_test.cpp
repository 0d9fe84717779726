// A sample database file shared with other processes, and the files behind "sample:memory".

#include "sampletestenv.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/sample/dictionary/samplecatalog.h"

#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dbtest;

namespace {

// A sample file in a temporary folder, reached by this process and by quillstone-sql.
class SharedFile : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        path = folders.root() + QStringLiteral("/shared.db");
        identifier = QStringLiteral("sample:") + path; // for connect()
    }
    void TearDown() override
    {
        mine.reset();
        SampleFixture::TearDown();
    }

    // Runs a script in another process, as `user` (TEASHOP by default) on the file by the name
    // `identifier` gives; returns its output.
    QString otherProcess(const QByteArray& script, const QString& user = QStringLiteral("TEASHOP"))
    {
        QProcess tool;
        tool.start(
            QStringLiteral(QS_SQL_TOOL),
            {QStringLiteral("-S"), user + QLatin1Char('/') + user.toLower() + QLatin1Char('@') + identifier});
        EXPECT_TRUE(tool.waitForStarted());
        tool.write(script);
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(60000));
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    TestEnv::TempFolders folders;
    QString path;
    std::unique_ptr<TqzConnection> mine;
};

mode_t permissions(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

} // namespace

TEST_F(SharedFile, SchemaChangesOfAnotherProcessAreSeen)
{
    mine = connect(QStringLiteral("TEASHOP"));
    exec(*mine, "CREATE TABLE T1 (A NUMBER)");
    exec(*mine, "INSERT INTO T1 VALUES (1)");
    exec(*mine, "COMMIT");
    ASSERT_EQ(rows(*mine, "SELECT A FROM T1"), QStringList{"1"});

    const QString output = otherProcess(
        "DROP TABLE T1;\nCREATE TABLE T1 (B VARCHAR2(5));\nINSERT INTO T1 VALUES ('new');\nCOMMIT;\n");
    ASSERT_FALSE(output.contains(QLatin1String("ORA-"))) << output.toStdString();
    EXPECT_EQ(rows(*mine, "SELECT * FROM T1"), QStringList{"new"});
    exec(*mine, "INSERT INTO T1 VALUES ('mine')");
    exec(*mine, "COMMIT");
    EXPECT_EQ(rows(*mine, "SELECT B FROM T1 ORDER BY B"), (QStringList{"mine", "new"}));

    EXPECT_FALSE(otherProcess("DROP TABLE T1 PURGE;\n").contains(QLatin1String("ORA-")));
    EXPECT_TRUE(error(*mine, "SELECT * FROM T1").startsWith(QLatin1String("ORA-00942")));
    EXPECT_TRUE(error(*mine, "INSERT INTO T1 VALUES ('x')").startsWith(QLatin1String("ORA-00942")));
}

// Commits that do not wait for the disk are commits all the same: seen by other processes and
// kept when the session goes back to waiting; only Oracle's three values are taken.
TEST_F(SharedFile, CommitsThatDoNotWaitAreKeptAndSeenByOtherProcesses)
{
    mine = connect(QStringLiteral("TEASHOP"));
    exec(*mine, "CREATE TABLE T3 (A NUMBER)");
    const struct
    {
        const char* value;
        const char* error; // the start of the error, none when taken
    } cases[] = {{"NOWAIT", nullptr},
                 {"wait", nullptr},
                 {"'FORCE_WAIT'", nullptr},
                 {"'NOWAIT'", nullptr},
                 {"SOMETIMES", "ORA-00096: invalid value SOMETIMES for parameter commit_wait"},
                 {"''", "ORA-00096"}};
    for (const auto& c : cases) {
        const QString sql = QStringLiteral("ALTER SESSION SET COMMIT_WAIT = ") + QString::fromLatin1(c.value);
        EXPECT_EQ(error(*mine, sql).left(c.error ? int(qstrlen(c.error)) : -1),
                  c.error ? QString::fromLatin1(c.error) : QString())
            << c.value;
    }
    // Still NOWAIT, with a format set beside it in one statement.
    exec(*mine, "ALTER SESSION SET COMMIT_WAIT = NOWAIT NLS_DATE_FORMAT = 'YYYY/MM/DD'");
    EXPECT_EQ(rows(*mine, "SELECT TO_CHAR(DATE '2024-01-02') FROM DUAL"), QStringList{"2024/01/02"});
    exec(*mine, "INSERT INTO T3 VALUES (1)");
    exec(*mine, "COMMIT");
    EXPECT_EQ(otherProcess("SELECT 'N=' || COUNT(*) FROM T3;\n").count(QStringLiteral("N=1")), 1);
    exec(*mine, "INSERT INTO T3 VALUES (2)");
    exec(*mine, "COMMIT");
    exec(*mine, "INSERT INTO T3 VALUES (3)");
    exec(*mine, "ALTER SESSION SET COMMIT_WAIT = WAIT");
    exec(*mine, "COMMIT");
    exec(*mine, "ALTER SESSION SET COMMIT_WAIT = NOWAIT");
    exec(*mine, "INSERT INTO T3 VALUES (4)");
    exec(*mine, "COMMIT");
    exec(*mine, "ALTER SESSION SET COMMIT_WAIT = WAIT");
    EXPECT_EQ(
        otherProcess("SELECT 'N=' || COUNT(*) || ',' || SUM(A) FROM T3;\n").count(QStringLiteral("N=4,10")),
        1);
}

TEST_F(SharedFile, LogonDoesNotWaitForAnotherWritersPendingWork)
{
    // Made from the seed, then closed again.
    connect(QStringLiteral("TEASHOP")).reset();

    // Another connection holds uncommitted changes (and so the write lock).
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; UPDATE \"SYS$CONFIG\" SET VALUE = VALUE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    try {
        mine = connect(QStringLiteral("TEASHOP"));
        EXPECT_EQ(rows(*mine, "SELECT COUNT(*) FROM TEA_SHOP").size(), 1);
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

// A wrong password while another session's pending work holds the file: refused at once and
// counted, in this process and in others, up to the profile's lock; the count reaches the file
// once it is free.
TEST_F(SharedFile, WrongPasswordsUnderAnotherSessionsPendingWorkAreRefusedAndCounted)
{
    auto admin = connect(QStringLiteral("QSADMIN"));
    exec(*admin, "CREATE PROFILE P_TRIES LIMIT FAILED_LOGIN_ATTEMPTS 4 PASSWORD_LOCK_TIME 1");
    exec(*admin, "CREATE USER U_TRIES IDENTIFIED BY u_tries PROFILE P_TRIES");
    exec(*admin, "GRANT CREATE SESSION TO U_TRIES");
    mine = connect(QStringLiteral("TEASHOP"));
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = UNIT_PRICE + 1 WHERE PRODUCT_ID = 3");

    const auto logonOf = [&](const QString& password) {
        QProcess tool;
        tool.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("-S"), QStringLiteral("U_TRIES/") + password +
                                                                           QLatin1Char('@') + identifier});
        EXPECT_TRUE(tool.waitForStarted());
        tool.write("SELECT 'IN' FROM DUAL;\n");
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(60000));
        const QString output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        if (output.contains(QLatin1String("ORA-")))
            return output.mid(output.indexOf(QLatin1String("ORA-")), 9);
        return output.contains(QLatin1String("IN")) ? QStringLiteral("IN") : output;
    };
    const auto logonHere = [&](const QString& password) {
        TqzConnection connection;
        connection.setParam(QStringLiteral("User_Name"), QStringLiteral("U_TRIES"));
        connection.setParam(QStringLiteral("Password"), password);
        connection.setParam(QStringLiteral("Database"), identifier);
        try {
            connection.open();
            return QString();
        } catch (const EDatabaseError& e) {
            return e.message().left(9);
        }
    };
    EXPECT_EQ(logonOf(QStringLiteral("bad")), "ORA-01017");
    EXPECT_EQ(logonHere(QStringLiteral("bad")), "ORA-01017");
    EXPECT_EQ(logonOf(QStringLiteral("bad")), "ORA-01017");
    EXPECT_EQ(logonOf(QStringLiteral("u_tries")), "IN"); // below the limit a right one clears
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(logonOf(QStringLiteral("bad")), "ORA-01017") << i;
    EXPECT_EQ(logonHere(QStringLiteral("bad")), "ORA-01017");
    // The fourth in a row locked the account.
    EXPECT_EQ(logonOf(QStringLiteral("u_tries")), "ORA-28000");
    EXPECT_EQ(logonHere(QStringLiteral("u_tries")), "ORA-28000");
    // Once the file is free, an unlock comes after the attempts.
    exec(*mine, "ROLLBACK");
    exec(*admin, "ALTER USER U_TRIES ACCOUNT UNLOCK");
    EXPECT_EQ(logonOf(QStringLiteral("u_tries")), "IN");

    // The next writer, whoever it is, writes the attempts into the file.
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = UNIT_PRICE + 1 WHERE PRODUCT_ID = 3");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(logonOf(QStringLiteral("bad")), "ORA-01017") << i;
    exec(*mine, "ROLLBACK");
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = UNIT_PRICE + 1 WHERE PRODUCT_ID = 4");
    exec(*mine, "ROLLBACK");
    EXPECT_EQ(rows(*admin, "SELECT ACCOUNT_STATUS || NVL2(LOCK_DATE, ':L', ':-') FROM DBA_USERS "
                           "WHERE USERNAME = 'U_TRIES'"),
              QStringList{"LOCKED(TIMED):L"});
}

// Closing any descriptor of the -shm file ends the process's POSIX locks on it, SQLite's write
// lock among them: the pending change is then rolled back at its COMMIT, with an error, rather
// than written over what another process committed meanwhile. Whatever the process writes
// after that could vanish with no error: every later write of any of its sessions on the file
// is refused until they have logged off and a new logon opens the file afresh.
TEST_F(SharedFile, AfterTheWriteLockWasLostTheProcessWritesNothingUntilItLogsOnAgain)
{
    mine = connect(QStringLiteral("TEASHOP"));
    std::unique_ptr<TqzConnection> older = connect(QStringLiteral("QSADMIN"));
    exec(*mine, "CREATE TABLE T_KEPT (A NUMBER)");
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 111.5 WHERE PRODUCT_ID = 3");
    {
        QFile stray(path + QStringLiteral("-shm"));
        ASSERT_TRUE(stray.open(QIODevice::ReadOnly));
    }
    const QString other =
        otherProcess("UPDATE TEA_PRODUCT SET UNIT_PRICE = 487.5 WHERE PRODUCT_ID = 5;\nCOMMIT;\n");
    ASSERT_TRUE(other.contains(QLatin1String("Commit complete"))) << other.toStdString();
    const QLatin1String lost("ORA-02091: transaction rolled back");
    EXPECT_TRUE(error(*mine, "COMMIT").startsWith(lost));

    // Every kind of write, on the session that found the loss and on another one of the process,
    // old or new; reads go on. A COMMIT with nothing pending commits nothing.
    std::unique_ptr<TqzConnection> later = connect(QStringLiteral("TEASHOP"));
    const char* const writes[] = {
        "UPDATE TEA_PRODUCT SET UNIT_PRICE = 222.5 WHERE PRODUCT_ID = 3",
        "INSERT INTO T_KEPT VALUES (1)",
        "DELETE FROM T_KEPT",
        "SELECT * FROM TEA_PRODUCT WHERE PRODUCT_ID = 3 FOR UPDATE",
        "LOCK TABLE T_KEPT IN EXCLUSIVE MODE",
        "CREATE TABLE T_LOST (A NUMBER)",
        "DROP TABLE T_KEPT",
        "BEGIN INSERT INTO T_KEPT VALUES (2); COMMIT; END;",
        "CREATE SEQUENCE S_LOST",
    };
    for (TqzConnection* session : {mine.get(), later.get()}) {
        for (const char* sql : writes) {
            SCOPED_TRACE(sql);
            const QString refused = error(*session, QString::fromUtf8(sql));
            EXPECT_TRUE(refused.startsWith(lost)) << refused.toStdString();
            EXPECT_EQ(error(*session, "COMMIT"), QString());
        }
        EXPECT_EQ(rows(*session, "SELECT COUNT(*) FROM T_KEPT"), QStringList{"0"});
    }
    const QString refused =
        error(*older, "UPDATE TEASHOP.TEA_PRODUCT SET UNIT_PRICE = 1 WHERE PRODUCT_ID = 4");
    EXPECT_TRUE(refused.startsWith(lost)) << refused.toStdString();

    const char* const state =
        "SELECT PRODUCT_ID || '=' || UNIT_PRICE FROM TEA_PRODUCT WHERE PRODUCT_ID IN (3, 5) "
        "UNION ALL SELECT 'KEPT=' || COUNT(*) FROM T_KEPT "
        "UNION ALL SELECT 'TABLES=' || COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'T_LOST' "
        "UNION ALL SELECT 'SEQUENCES=' || COUNT(*) FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'S_LOST' "
        "ORDER BY 1";
    const QString seen = otherProcess(QByteArray(state) + ";\n");
    for (const char* expected : {"5=487.5", "KEPT=0", "TABLES=0", "SEQUENCES=0"})
        EXPECT_TRUE(seen.contains(QLatin1String(expected))) << expected << seen.toStdString();
    EXPECT_FALSE(seen.contains(QLatin1String("3=111.5"))) << seen.toStdString();
    EXPECT_FALSE(seen.contains(QLatin1String("3=222.5"))) << seen.toStdString();

    // Once every session of the process has logged off, a new logon writes, and what it
    // commits is kept for everyone.
    mine.reset();
    older.reset();
    later.reset();
    mine = connect(QStringLiteral("TEASHOP"));
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 333.5 WHERE PRODUCT_ID = 3");
    exec(*mine, "INSERT INTO T_KEPT VALUES (3)");
    exec(*mine, "COMMIT");
    const QString after = otherProcess(QByteArray(state) + ";\n");
    for (const char* expected : {"3=333.5", "5=487.5", "KEPT=1", "TABLES=0"})
        EXPECT_TRUE(after.contains(QLatin1String(expected))) << expected << after.toStdString();
}

namespace {

// The descriptor this process has of `file` open for reading only: the write lock's probe (SQLite
// opens the file for reading and writing). -1 when there is none.
int readOnlyDescriptorOf(const QString& file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    for (const QString& entry :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        if (QFileInfo(QStringLiteral("/proc/self/fd/") + entry).symLinkTarget() != target)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + entry);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("flags:") &&
                (line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE) == O_RDONLY)
                return entry.toInt();
    }
    return -1;
}

} // namespace

// The write lock's probe whose own descriptor was closed elsewhere in the process (which ends the
// process's locks on the -shm file, as any close does) cannot vouch for the lock: the pending
// change is rolled back at its COMMIT with ORA-02091, as is every later write, rather than
// committed over what other processes may have written meanwhile.
TEST_F(SharedFile, AProbeThatCannotLookCountsTheWriteLockLost)
{
    mine = connect(QStringLiteral("TEASHOP"));
    // The first COMMIT that wrote opens the probe.
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 101.5 WHERE PRODUCT_ID = 3");
    exec(*mine, "COMMIT");
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 111.5 WHERE PRODUCT_ID = 3");
    const int probe = readOnlyDescriptorOf(path + QStringLiteral("-shm"));
    ASSERT_GE(probe, 0);
    ASSERT_EQ(::close(probe), 0);
    const QLatin1String lost("ORA-02091: transaction rolled back");
    const QString committed = error(*mine, "COMMIT");
    EXPECT_TRUE(committed.startsWith(lost)) << committed.toStdString();
    const QString next = error(*mine, "INSERT INTO TEA_PRODUCT (PRODUCT_ID) VALUES (9001)");
    EXPECT_TRUE(next.startsWith(lost)) << next.toStdString();
    mine.reset();

    const QString seen = otherProcess("SELECT 'P=' || UNIT_PRICE FROM TEA_PRODUCT WHERE PRODUCT_ID = 3;\n"
                                      "SELECT 'N=' || COUNT(*) FROM TEA_PRODUCT WHERE PRODUCT_ID = 9001;\n");
    EXPECT_TRUE(seen.contains(QLatin1String("P=101.5"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QLatin1String("N=0"))) << seen.toStdString();
}

// A file reached through a symbolic link is known by its real name: its changes are kept, and
// a process naming the real file shares its sessions, its locks and its trace folder, with
// nothing kept beside the link.
TEST_F(SharedFile, AFileReachedThroughALinkIsOneDatabaseWithTheRealFile)
{
    connect(QStringLiteral("TEASHOP")).reset(); // made under its real name
    const QString realIdentifier = identifier;
    const QString link = folders.root() + QStringLiteral("/link.db");
    ASSERT_TRUE(QFile::link(path, link));
    identifier = QStringLiteral("sample:") + link;
    mine = connect(QStringLiteral("TEASHOP"));
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 123.5 WHERE PRODUCT_ID = 3");
    exec(*mine, "COMMIT");
    exec(*mine, "CREATE TABLE T_LINKED (A NUMBER)");
    exec(*mine, "UPDATE TEA_PRODUCT SET UNIT_PRICE = 124.5 WHERE PRODUCT_ID = 4");
    const QString sid = rows(*mine, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("QSADMIN"));
    const QString traceFolder = QFileInfo(path).canonicalFilePath() + QStringLiteral("-trace");
    EXPECT_EQ(rows(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest'"),
              QStringList{traceFolder});

    identifier = realIdentifier;
    const QString seen = otherProcess(
        QStringLiteral("SELECT 'PRICE=' || UNIT_PRICE FROM TEASHOP.TEA_PRODUCT WHERE PRODUCT_ID = 3;\n"
                       "SELECT 'TABLES=' || COUNT(*) FROM DBA_TABLES WHERE TABLE_NAME = 'T_LINKED';\n"
                       "SELECT 'SESSION=' || USERNAME || ':' || PROCESS FROM V$SESSION WHERE SID = %1;\n"
                       "SELECT 'LOCK=' || TYPE FROM V$LOCK WHERE SID = %1;\n"
                       "SELECT 'DEST=' || VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest';\n"
                       "SELECT UNIT_PRICE FROM TEASHOP.TEA_PRODUCT WHERE PRODUCT_ID = 4 FOR UPDATE NOWAIT;\n")
            .arg(sid)
            .toUtf8(),
        QStringLiteral("QSADMIN"));
    for (const QString& expected :
         {QStringLiteral("PRICE=123.5"), QStringLiteral("TABLES=1"),
          QStringLiteral("SESSION=TEASHOP:%1").arg(QCoreApplication::applicationPid()),
          QStringLiteral("LOCK=TM"), QStringLiteral("LOCK=TX"), QStringLiteral("DEST=") + traceFolder,
          QStringLiteral("ORA-00054")})
        EXPECT_TRUE(seen.contains(expected)) << expected.toStdString() << "\n" << seen.toStdString();

    // The lock goes with the transaction, for both names.
    exec(*mine, "ROLLBACK");
    const QString free =
        otherProcess("UPDATE TEA_PRODUCT SET UNIT_PRICE = 125.5 WHERE PRODUCT_ID = 4;\nCOMMIT;\n");
    EXPECT_TRUE(free.contains(QLatin1String("Commit complete"))) << free.toStdString();
    EXPECT_EQ(rows(*mine, "SELECT UNIT_PRICE FROM TEA_PRODUCT WHERE PRODUCT_ID = 4"), QStringList{"125.5"});
    admin.reset();
    mine.reset();
    for (const char* suffix : {"-wal", "-shm", "-instance", "-trace", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(link + QLatin1String(suffix))) << suffix;
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-instance")));
}

TEST_F(SharedFile, FileOfAnEarlierBuildGetsItsConstraintsEnforced)
{
    connect(QStringLiteral("TEASHOP")).reset();
    // As a build that did not enforce constraints left the file: no triggers behind them.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QStringList triggers;
    sqlite3_stmt* find = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name GLOB 'K$*'",
                                 -1, &find, nullptr),
              SQLITE_OK);
    while (sqlite3_step(find) == SQLITE_ROW)
        triggers << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find, 0)));
    sqlite3_finalize(find);
    ASSERT_FALSE(triggers.isEmpty());
    for (const QString& name : triggers)
        ASSERT_EQ(sqlite3_exec(db, ("DROP TRIGGER \"" + name.toUtf8() + "\"").constData(), nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM \"SYS$CONFIG\" WHERE NAME = 'CONSTRAINT_TRIGGERS'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    mine = connect(QStringLiteral("TEASHOP"));
    EXPECT_EQ(error(*mine, "UPDATE TEA_ORDER SET STATUS = 'BOGUS' WHERE ORDER_ID = 1"),
              "ORA-02290: check constraint (TEASHOP.TEA_ORDER_STATUS_CK) violated");
    EXPECT_EQ(
        error(*mine, "DELETE FROM TEA_CUSTOMER WHERE CUSTOMER_ID = 61"),
        "ORA-02292: integrity constraint (TEASHOP.TEA_ORDER_CUSTOMER_FK) violated - child record found");
}

TEST_F(SharedFile, FileOfAnEarlierBuildChecksUniqueKeysWhenTheStatementHasRun)
{
    mine = connect(QStringLiteral("TEASHOP"));
    exec(*mine, "CREATE TABLE SEATS (ID NUMBER CONSTRAINT SEATS_PK PRIMARY KEY)");
    exec(*mine, "INSERT INTO SEATS SELECT CATEGORY_ID FROM TEA_CATEGORY");
    exec(*mine, "COMMIT");
    mine.reset();
    // As an earlier build left the file: a unique SQLite index refusing duplicates row by row.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QByteArray index;
    sqlite3_stmt* find = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT I.SQLITE_NAME, M.SQL FROM \"SYS$IND\" I JOIN \"SYS$OBJ\" O "
                                 "ON O.OBJ_ID = I.OBJ_ID JOIN sqlite_master M ON M.NAME = I.SQLITE_NAME "
                                 "WHERE O.NAME = 'SEATS_PK'",
                                 -1, &find, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(find), SQLITE_ROW);
    const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(find, 0));
    const QByteArray sql = reinterpret_cast<const char*>(sqlite3_column_text(find, 1));
    sqlite3_finalize(find);
    ASSERT_TRUE(sql.startsWith("CREATE INDEX"));
    const QByteArray legacy = "DROP INDEX \"" + name + "\"; CREATE UNIQUE INDEX" + sql.mid(12) +
                              "; DELETE FROM \"SYS$CONFIG\" WHERE NAME = 'DEFERRED_UNIQUE_KEYS'";
    ASSERT_EQ(sqlite3_exec(db, legacy.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    mine = connect(QStringLiteral("TEASHOP"));
    EXPECT_EQ(error(*mine, "UPDATE SEATS SET ID = ID + 1"), "");
    EXPECT_EQ(error(*mine, "UPDATE SEATS SET ID = 1"),
              "ORA-00001: unique constraint (TEASHOP.SEATS_PK) violated");
}

TEST_F(SharedFile, FileOfAnEarlierBuildIsUpgradedOnce)
{
    connect(QStringLiteral("TEASHOP")).reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TABLE \"SYS$INDEX_STATS\"; DROP INDEX \"SYS$CON_OBJ\"; "
                           "DELETE FROM \"SYS$PROFILE\" WHERE "
                           "PROFILE = 'DEFAULT' AND RESOURCE_NAME = 'IDLE_TIME'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    mine = connect(QStringLiteral("QSADMIN"));
    EXPECT_EQ(rows(*mine, "SELECT \"LIMIT\" FROM DBA_PROFILES WHERE PROFILE = 'DEFAULT' AND "
                          "RESOURCE_NAME = 'IDLE_TIME'"),
              QStringList{"UNLIMITED"});
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('SYS$INDEX_STATS', 'SYS$CON_OBJ')",
                       -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(check, 0), 2);
    sqlite3_finalize(check);
    sqlite3_close(db);
}

// The catalog's own indexes speed up its look-ups and change no answer: the dictionary views
// (in the order they give without ORDER BY, as tools read them) and the keys enforced are the
// same with the indexes and without them.
TEST_F(SharedFile, CatalogIndexesChangeNoAnswer)
{
    mine = connect(QStringLiteral("TEASHOP"));
    for (const char* ddl : {
             "CREATE TABLE IX_PARENT (ID NUMBER PRIMARY KEY, CODE VARCHAR2(10) UNIQUE, "
             "QTY NUMBER CHECK (QTY > 0))",
             "CREATE TABLE IX_CHILD (ID NUMBER CONSTRAINT IX_CHILD_PK PRIMARY KEY, PARENT_ID NUMBER "
             "CONSTRAINT IX_CHILD_FK REFERENCES IX_PARENT(ID), NOTE VARCHAR2(20) NOT NULL)",
             "CREATE INDEX IX_CHILD_NOTE ON IX_CHILD (NOTE)",
             "CREATE UNIQUE INDEX IX_PARENT_QTY ON IX_PARENT (QTY, CODE)",
             "CREATE TRIGGER IX_CHILD_TRG BEFORE INSERT ON IX_CHILD FOR EACH ROW BEGIN NULL; END;",
             "CREATE TABLE IX_OTHER (A NUMBER, B NUMBER, CONSTRAINT IX_OTHER_PK PRIMARY KEY (B, A))",
             "ALTER TABLE IX_OTHER ADD CONSTRAINT IX_OTHER_FK FOREIGN KEY (A) REFERENCES IX_PARENT(ID)",
         })
        ASSERT_EQ(error(*mine, ddl), QString()) << ddl;
    const QStringList queries = {
        "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, R_CONSTRAINT_NAME, INDEX_NAME FROM "
        "USER_CONSTRAINTS WHERE TABLE_NAME LIKE 'IX\\_%' ESCAPE '\\'",
        "SELECT CONSTRAINT_NAME, COLUMN_NAME, POSITION FROM USER_CONS_COLUMNS WHERE TABLE_NAME LIKE 'IX%'",
        "SELECT INDEX_NAME, TABLE_NAME, UNIQUENESS FROM USER_INDEXES WHERE TABLE_NAME LIKE 'IX%'",
        "SELECT INDEX_NAME, COLUMN_NAME, COLUMN_POSITION FROM USER_IND_COLUMNS WHERE TABLE_NAME LIKE 'IX%'",
        "SELECT TRIGGER_NAME, TABLE_NAME, STATUS FROM USER_TRIGGERS WHERE TABLE_NAME LIKE 'IX%'",
        "SELECT TABLE_NAME, CONSTRAINT_NAME FROM USER_CONSTRAINTS WHERE CONSTRAINT_TYPE = 'R'",
    };
    std::vector<QStringList> with;
    for (const QString& query : queries) {
        with.push_back(rows(*mine, query));
        EXPECT_FALSE(with.back().isEmpty()) << qPrintable(query);
    }
    const auto keyErrors = [&] {
        return QStringList{error(*mine, "INSERT INTO IX_PARENT VALUES (1, 'A', 1)"),
                           error(*mine, "INSERT INTO IX_PARENT VALUES (1, 'B', 2)"),
                           error(*mine, "INSERT INTO IX_CHILD VALUES (1, 7, 'x')"),
                           error(*mine, "DELETE FROM IX_PARENT"), error(*mine, "ROLLBACK")};
    };
    const QStringList errorsWith = keyErrors();
    EXPECT_TRUE(errorsWith.at(1).startsWith("ORA-00001: unique constraint (TEASHOP.SYS_C"))
        << qPrintable(errorsWith.join('\n'));
    EXPECT_TRUE(errorsWith.at(2).startsWith("ORA-02291")) << qPrintable(errorsWith.join('\n'));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const char* const indexes[] = {"SYS$CON_OBJ", "SYS$CONX_REF", "SYS$IND_TABLE", "SYS$TRIGGER_BASE"};
    for (const char* index : indexes)
        EXPECT_EQ(sqlite3_exec(db, (QByteArrayLiteral("DROP INDEX \"") + index + '"').constData(), nullptr,
                               nullptr, nullptr),
                  SQLITE_OK)
            << index;
    sqlite3_close(db);

    for (qsizetype i = 0; i < queries.size(); ++i)
        EXPECT_EQ(rows(*mine, queries.at(i)), with.at(static_cast<size_t>(i))) << qPrintable(queries.at(i));
    EXPECT_EQ(keyErrors(), errorsWith);
}

// The stored password hashes are part of the file: a file written by any build logs on with
// the passwords it was made with. The hashes here were computed outside the program.
TEST_F(SharedFile, StoredPasswordHashesKeepTheirMeaning)
{
    connect(QStringLiteral("TEASHOP")).reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE \"SYS$USER\" SET SALT = x'000102030405060708090a0b0c0d0e0f', HASH = "
                           "x'f5c21cc68400d5605c3613234a4a822c25bb80fdd5f2760f487074487ecbb581' "
                           "WHERE NAME = 'TEASHOP';"
                           "UPDATE \"SYS$USER\" SET SALT = x'101112131415161718191a1b1c1d1e1f', HASH = "
                           "x'38654e58aca90ef7aa0c8708cc07d406a4e1367509eb483bafedcb7735456a34' "
                           "WHERE NAME = 'TEAREAD'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const auto logonError = [&](const QString& user, const QString& password) {
        TqzConnection connection;
        connection.setParam(QStringLiteral("User_Name"), user);
        connection.setParam(QStringLiteral("Password"), password);
        connection.setParam(QStringLiteral("Database"), identifier);
        try {
            connection.open();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return QString();
    };
    const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    EXPECT_EQ(logonError("TEASHOP", "teashop"), QString());
    EXPECT_EQ(logonError("TEASHOP", "teashop "), denied);
    // Salt, password and hash together longer than one block of the hash.
    EXPECT_EQ(logonError("TEAREAD", "パスワードが長いと一回では収まらない"), QString());
    EXPECT_EQ(logonError("TEAREAD", "tearead"), denied);
}

// A new file, the files beside it and the trace folder are the owner's alone, whatever the
// process's umask lets through; a credential's password, like a user's, reaches neither the
// trace file, V$SQL nor the side file V$SQL is read from.
TEST_F(SharedFile, FilesAreTheOwnersAndKeepNoPassword)
{
    const mode_t savedMask = ::umask(022);
    mine = connect(QStringLiteral("QSADMIN"));
    exec(*mine, "ALTER SESSION SET SQL_TRACE = TRUE");
    const struct
    {
        const char* Sql;
        const char* Kept;
    } cases[] = {
        {"BEGIN DBMS_SCHEDULER.CREATE_CREDENTIAL('QS_CRED1', 'oracle', 'Cred#Secret1'); END;",
         "BEGIN DBMS_SCHEDULER.CREATE_CREDENTIAL('QS_CRED1', 'oracle', *); END;"},
        {"begin dbms_credential.create_credential(password => q'[Cred#Secret2]', "
         "credential_name => 'QS_CRED2', username => 'batch'); end;",
         "begin dbms_credential.create_credential(password => *, credential_name => 'QS_CRED2', "
         "username => 'batch'); end;"},
        {"BEGIN DBMS_CREDENTIAL.UPDATE_CREDENTIAL('QS_CRED2', 'PASSWORD', 'Cred#Secret3'); END;",
         "BEGIN DBMS_CREDENTIAL.UPDATE_CREDENTIAL('QS_CRED2', 'PASSWORD', *); END;"},
        {"ALTER USER TEAREAD IDENTIFIED BY \"Cred#Secret4\"", "ALTER USER TEAREAD IDENTIFIED BY *"},
        // A statement run by EXECUTE IMMEDIATE, and a password held in a variable.
        {"BEGIN EXECUTE IMMEDIATE 'CREATE USER PWU2 IDENTIFIED BY Cred#Secret5'; END;",
         "BEGIN EXECUTE IMMEDIATE 'CREATE USER PWU2 IDENTIFIED BY *'; END;"},
        {"DECLARE v_pw VARCHAR2(30) := 'Cred#Secret6'; BEGIN "
         "DBMS_SCHEDULER.CREATE_CREDENTIAL('QS_CRED3', 'batch', v_pw); END;",
         "DECLARE v_pw VARCHAR2(30) := *; BEGIN DBMS_SCHEDULER.CREATE_CREDENTIAL('QS_CRED3', 'batch', *); "
         "END;"},
        // What is not a password stays as written.
        {"BEGIN DBMS_CREDENTIAL.UPDATE_CREDENTIAL('QS_CRED2', 'USERNAME', 'batch2'); END;",
         "BEGIN DBMS_CREDENTIAL.UPDATE_CREDENTIAL('QS_CRED2', 'USERNAME', 'batch2'); END;"},
    };
    for (const auto& c : cases)
        exec(*mine, QString::fromUtf8(c.Sql));
    const QString sid = rows(*mine, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    const QString folder =
        rows(*mine, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest'").value(0);
    const QString trace =
        QStringLiteral("%1/%2_ora_%3.trc")
            .arg(folder, rows(*mine, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name'").value(0),
                 rows(*mine, QStringLiteral("SELECT P.SPID FROM V$PROCESS P, V$SESSION S WHERE "
                                            "P.ADDR = S.PADDR AND S.SID = %1")
                                 .arg(sid))
                     .value(0));
    const QStringList kept =
        rows(*mine,
             "SELECT SQL_TEXT FROM V$SQL WHERE SQL_TEXT LIKE '%CREDENTIAL%' OR SQL_TEXT LIKE '%credential%' "
             "OR SQL_TEXT LIKE 'ALTER USER TEAREAD%' OR SQL_TEXT LIKE '%EXECUTE IMMEDIATE%'");
    const QByteArray traceText = TestEnv::readFile(trace);
    ASSERT_FALSE(traceText.isEmpty()) << trace.toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        EXPECT_TRUE(kept.contains(QString::fromUtf8(c.Kept))) << kept.join('\n').toStdString();
        EXPECT_TRUE(traceText.contains(QByteArray("\n") + c.Kept + "\nEND OF STMT\n"))
            << traceText.constData();
    }
    for (const QString& file : {trace, path + QStringLiteral("-instance")}) {
        const QByteArray bytes = TestEnv::readFile(file);
        EXPECT_FALSE(bytes.isEmpty()) << file.toStdString();
        EXPECT_FALSE(bytes.contains("Cred#Secret")) << file.toStdString();
    }

    EXPECT_EQ(permissions(path), 0600u);
    EXPECT_EQ(permissions(path + QStringLiteral("-wal")), 0600u);
    EXPECT_EQ(permissions(path + QStringLiteral("-instance")), 0600u);
    EXPECT_EQ(permissions(folder), 0700u);
    EXPECT_EQ(permissions(trace), 0600u);
    ::umask(savedMask);
}

// A new file named through links that point nowhere yet is made where the last one points, and
// every name of it opens the one database.
TEST(SampleFileNames, ANewFileThroughADanglingLinkIsMadeAtItsTarget)
{
    TestEnv::TempFolders folders;
    const QString target = folders.root() + QStringLiteral("/made.db");
    const QString first = folders.root() + QStringLiteral("/first.db");
    const QString second = folders.root() + QStringLiteral("/second.db");
    ASSERT_TRUE(QFile::link(target, second));
    ASSERT_TRUE(QFile::link(second, first));
    const auto database = sample::SampleDatabase::open(QStringLiteral("sample:") + first);
    EXPECT_EQ(database->uri(), QFileInfo(target).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(first).isSymLink());
    EXPECT_TRUE(QFileInfo(second).isSymLink());
    for (const QString& name : {target, second, folders.root() + QStringLiteral("//./first.db")})
        EXPECT_EQ(sample::SampleDatabase::open(QStringLiteral("sample:") + name), database)
            << name.toStdString();
}

// A database lacking any one table or index of the catalog extension, or a row of the DEFAULT
// profile, is taken for a file of an earlier build; a complete one is not.
TEST(CatalogExtension, AnyMissingPartIsNoticed)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const auto exec = [db](const QString& sql) {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    };
    // The extension indexes a table of the base catalog too.
    ASSERT_EQ(exec(QStringLiteral("CREATE TABLE \"SYS$CON\"(CON_ID INTEGER PRIMARY KEY, OBJ_ID INTEGER)")),
              SQLITE_OK);
    sample::EnsureCatalogExtension(db);
    EXPECT_FALSE(sample::CatalogExtensionMissing(db));

    const auto names = [db](const char* type) {
        QStringList out;
        sqlite3_stmt* list = nullptr;
        const QByteArray sql = QByteArrayLiteral("SELECT name FROM sqlite_master WHERE type = '") + type +
                               QByteArrayLiteral("' AND name NOT LIKE 'sqlite%' AND name <> 'SYS$CON'");
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &list, nullptr) == SQLITE_OK)
            while (sqlite3_step(list) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        sqlite3_finalize(list);
        return out;
    };
    const QStringList tables = names("table");
    ASSERT_GT(tables.size(), 20);
    const QStringList indexes = names("index");
    ASSERT_GE(indexes.size(), 4);

    QStringList losses;
    for (const QString& table : tables)
        losses << QStringLiteral("DROP TABLE \"%1\"").arg(table);
    for (const QString& index : indexes)
        losses << QStringLiteral("DROP INDEX \"%1\"").arg(index);
    losses << QStringLiteral(
        "DELETE FROM \"SYS$PROFILE\" WHERE PROFILE = 'DEFAULT' AND RESOURCE_NAME = 'IDLE_TIME'");
    for (const QString& loss : losses) {
        SCOPED_TRACE(loss.toStdString());
        ASSERT_EQ(exec(QStringLiteral("SAVEPOINT loss; ") + loss), SQLITE_OK);
        EXPECT_TRUE(sample::CatalogExtensionMissing(db));
        ASSERT_EQ(exec(QStringLiteral("ROLLBACK TO loss; RELEASE loss")), SQLITE_OK);
        EXPECT_FALSE(sample::CatalogExtensionMissing(db));
    }
    sqlite3_close(db);
}

TEST(SampleMemoryFiles, LiveInTheRuntimeFolderReadableByTheOwnerOnly)
{
    TestEnv::TempFolders folders;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = folders.root() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:owner-only"));
    const QString file = database->uri();
    EXPECT_EQ(QFileInfo(file).absolutePath(), runtime + QStringLiteral("/quillstone-sample"));
    EXPECT_EQ(permissions(QFileInfo(file).absolutePath()), 0700u);
    EXPECT_EQ(permissions(file), 0600u);
    database->createUser(QStringLiteral("SCOTT"), QStringLiteral("scott")); // the WAL file appears
    EXPECT_EQ(permissions(file + QStringLiteral("-wal")), 0600u);

    database.reset();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(SampleMemoryFiles, LeftoversOfDeadProcessesAreRemoved)
{
    // Run in a process of its own: leftovers are looked for once per process.
    if (qEnvironmentVariableIsSet("QS_LEFTOVER_CHILD")) {
        auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:after-a-crash"));
        std::printf("%s\n", qPrintable(database->uri()));
        std::fflush(stdout);
        return;
    }
    TestEnv::TempFolders folders;
    const QString runtime = folders.root() + QStringLiteral("/run");
    const QString folder = runtime + QStringLiteral("/quillstone-sample");
    QDir().mkpath(folder);

    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished());
    const QString dead = QString::number(gone.processId() > 0 ? gone.processId() : 999999999);
    const QString live = QString::number(QCoreApplication::applicationPid());
    const QStringList planted = {dead + QStringLiteral("-1-0000abcd.db"),
                                 dead + QStringLiteral("-1-0000abcd.db-wal"),
                                 live + QStringLiteral("-7-0000abcd.db")};
    for (const QString& name : planted)
        TestEnv::writeFile(folder + QLatin1Char('/') + name, "x");

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QS_LEFTOVER_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SampleMemoryFiles.LeftoversOfDeadProcessesAreRemoved")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);

    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + planted[0]));
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + planted[1]));
    EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + planted[2])); // this process lives
    // The child's own file went with its last session.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{planted[2]});
}
