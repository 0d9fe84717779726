// The instance's sessions as the monitoring windows read them: V$SESSION, V$PROCESS, V$SQL
// and its relatives, V$LOCK and V$LOCKED_OBJECT between sessions of one process and of two,
// and ALTER SYSTEM KILL SESSION.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"
#include "platform/db/sample/instance/samplesessionpresence.h"
#include "platform/db/sample/samplesession.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

#include <array>
#include <csignal>
#include <functional>
#include <thread>

using namespace dbtest;

namespace {

class Sessions : public SeedUsersFixture
{
protected:
    int sidOf(TqzConnection& c)
    {
        return rows(c, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0).toInt();
    }
    QString sessionRow(int sid, const char* columns)
    {
        return rows(*admin, QStringLiteral("SELECT %1 FROM V$SESSION WHERE SID = %2")
                                .arg(QLatin1String(columns))
                                .arg(sid))
            .value(0);
    }
    // Waits (without a time limit of its own: the test's timeout ends a hang) until a query
    // of the admin's session gives a row.
    QStringList waitForRows(TqzConnection& c, const QString& sql)
    {
        for (;;) {
            const QStringList found = rows(c, sql);
            if (!found.isEmpty())
                return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    qint64 objectId(const char* table)
    {
        return rows(*admin, QStringLiteral("SELECT OBJECT_ID FROM DBA_OBJECTS WHERE OWNER = 'TEASHOP' AND "
                                           "OBJECT_NAME = '%1' AND OBJECT_TYPE = 'TABLE'")
                                .arg(QLatin1String(table)))
            .value(0)
            .toLongLong();
    }
};

} // namespace

TEST_F(Sessions, EverySessionIsListedWithItsProgramStatusAndStatement)
{
    const int ownerSid = sidOf(*owner);
    const int readerSid = sidOf(*reader);
    const int adminSid = sidOf(*admin);
    EXPECT_EQ(rows(*admin, "SELECT COUNT(DISTINCT SID) FROM V$SESSION WHERE TYPE = 'USER'"),
              QStringList{"4"});

    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(sessionRow(ownerSid, "USERNAME, SCHEMANAME, STATUS, COMMAND, PROGRAM, MACHINE, PROCESS, TYPE"),
              QStringLiteral("TEASHOP|TEASHOP|INACTIVE|0|%1|%2|%3|USER")
                  .arg(program, QSysInfo::machineHostName())
                  .arg(QCoreApplication::applicationPid()));
    // The session asking is running a SELECT.
    EXPECT_EQ(sessionRow(adminSid, "STATUS, COMMAND, EVENT"), "ACTIVE|3|SQL*Net message to client");
    EXPECT_EQ(sessionRow(readerSid, "STATUS, EVENT, WAIT_CLASS, STATE"),
              "INACTIVE|SQL*Net message from client|Idle|WAITING");

    // The statement a session ran last, through V$SQL and V$SQLTEXT.
    exec(*owner, "UPDATE TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 1");
    const QString prev = sessionRow(ownerSid, "PREV_SQL_ID");
    EXPECT_EQ(prev.size(), 13);
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT SQL_TEXT, COMMAND_TYPE, PARSING_SCHEMA_NAME, EXECUTIONS, "
                                          "ROWS_PROCESSED FROM V$SQL WHERE SQL_ID = '%1'")
                               .arg(prev)),
              QStringList{"UPDATE TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 1|6|TEASHOP|1|1"});
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT HASH_VALUE FROM V$SQLAREA WHERE SQL_ID = '%1'").arg(prev)),
              QStringList{sessionRow(ownerSid, "PREV_HASH_VALUE")});
    EXPECT_EQ(sessionRow(ownerSid, "NVL2(TADDR, 'Y', 'N')"), "Y");

    // A session that logs off leaves no row.
    reader.reset();
    EXPECT_EQ(sessionRow(readerSid, "COUNT(*)"), "0");
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM V$PROCESS P, V$SESSION S WHERE P.ADDR = "
                                          "S.PADDR AND S.SID = %1 AND P.TRACEFILE LIKE '%_ora_' || P.SPID || "
                                          "'.trc'")
                               .arg(ownerSid)),
              QStringList{"1"});
}

TEST_F(Sessions, StatementsCountTheirRunsAndShowTheirTextInPieces)
{
    const QString text = QStringLiteral("SELECT CUSTOMER_ID, NAME FROM TEA_CUSTOMER WHERE CUSTOMER_ID < 3 "
                                        "ORDER BY NAME DESC /* カスタマー */");
    for (int i = 0; i < 3; ++i)
        rows(*owner, text);
    const QStringList found =
        rows(*admin,
             QStringLiteral("SELECT SQL_ID, EXECUTIONS, PARSE_CALLS, SORTS FROM V$SQL WHERE SQL_TEXT = '%1'")
                 .arg(QString(text).replace(QLatin1Char('\''), QLatin1String("''"))));
    ASSERT_EQ(found.size(), 1);
    const QString sqlId = found[0].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(found[0].section(QLatin1Char('|'), 1), "3|3|3");

    // 64-character pieces that put together give the text.
    const QStringList pieces = rows(
        *admin, QStringLiteral("SELECT PIECE, SQL_TEXT FROM V$SQLTEXT WHERE SQL_ID = '%1' ORDER BY PIECE")
                    .arg(sqlId));
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_TRUE(pieces[0].startsWith("0|"));
    EXPECT_EQ(pieces[0].section(QLatin1Char('|'), 1).size(), 64);
    EXPECT_EQ(pieces[0].section(QLatin1Char('|'), 1) + pieces[1].section(QLatin1Char('|'), 1), text);

    // The session's cursor, and the first 60 characters of its text.
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT USER_NAME, SQL_TEXT FROM V$OPEN_CURSOR WHERE SID = %1 AND "
                                          "SQL_ID = '%2'")
                               .arg(sidOf(*owner))
                               .arg(sqlId)),
              QStringList{QStringLiteral("TEASHOP|") + text.left(60)});
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM V$SQL"), "ORA-00942: table or view does not exist");
}

TEST_F(Sessions, ABlockedUpdateShowsItsRequestAndTheHoldersBlock)
{
    database->setLockTimeout(60000);
    const int ownerSid = sidOf(*owner);
    std::unique_ptr<TqzConnection> waiter = connect(QStringLiteral("QSADMIN"));
    const int waiterSid = sidOf(*waiter);
    const qint64 customer = objectId("TEA_CUSTOMER");

    exec(*owner, "UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID = 1");
    const QStringList held =
        rows(*admin, QStringLiteral("SELECT TYPE, ID1, LMODE, REQUEST, BLOCK FROM V$LOCK "
                                    "WHERE SID = %1 ORDER BY TYPE")
                         .arg(ownerSid));
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held[0], QStringLiteral("TM|%1|3|0|0").arg(customer));
    EXPECT_TRUE(held[1].startsWith("TX|")) << held[1].toStdString();
    EXPECT_TRUE(held[1].endsWith("|6|0|0")) << held[1].toStdString();
    EXPECT_EQ(
        rows(*admin, QStringLiteral("SELECT SESSION_ID, ORACLE_USERNAME, LOCKED_MODE FROM V$LOCKED_OBJECT "
                                    "WHERE OBJECT_ID = %1")
                         .arg(customer)),
        QStringList{QStringLiteral("%1|TEASHOP|3").arg(ownerSid)});

    std::thread blocked(
        [&] { exec(*waiter, "UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = 0 WHERE CUSTOMER_ID = 1"); });
    const QStringList request = waitForRows(
        *admin, QStringLiteral("SELECT L.ID1, L.ID2 FROM V$LOCK L WHERE L.SID = %1 AND L.TYPE = 'TX' "
                               "AND L.REQUEST = 6 AND L.LMODE = 0")
                    .arg(waiterSid));
    // The request names the holder's transaction, and the holder now blocks.
    EXPECT_EQ(
        rows(*admin, QStringLiteral("SELECT ID1 || ',' || ID2, BLOCK FROM V$LOCK WHERE SID = %1 AND TYPE "
                                    "= 'TX'")
                         .arg(ownerSid)),
        QStringList{QString(request[0]).replace(QLatin1Char('|'), QLatin1Char(',')) + QStringLiteral("|1")});
    EXPECT_EQ(
        sessionRow(waiterSid, "STATUS, EVENT, BLOCKING_SESSION, BLOCKING_SESSION_STATUS, ROW_WAIT_OBJ#"),
        QStringLiteral("ACTIVE|enq: TX - row lock contention|%1|VALID|%2").arg(ownerSid).arg(customer));
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT EVENT FROM V$SESSION_WAIT WHERE SID = %1").arg(waiterSid)),
              QStringList{"enq: TX - row lock contention"});

    exec(*owner, "COMMIT");
    blocked.join();
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM V$LOCK WHERE SID = %1").arg(ownerSid)),
              QStringList{"0"});
    EXPECT_EQ(
        rows(*admin, QStringLiteral("SELECT TYPE, LMODE, BLOCK FROM V$LOCK WHERE SID = %1 ORDER BY TYPE")
                         .arg(waiterSid)),
        QStringList({"TM|3|0", "TX|6|0"}));
    exec(*waiter, "ROLLBACK");
}

// A write is shown waiting for a row lock only once it found the lock held, so that a wait
// seen is always counted: one that found the lock free at its first try never waited.
TEST_F(Sessions, ARowLockWaitIsShownOnlyOnceTheLockWasFoundHeld)
{
    sample::LogonInfo who;
    who.userName = QStringLiteral("SYS");
    who.dba = true;
    sample::SampleSession session(database, who);
    const int sid = session.context().sid;
    const QString event = QStringLiteral("enq: TX - row lock contention");
    const QString waits =
        QStringLiteral("SELECT NVL(SUM(TOTAL_WAITS), 0) FROM V$SYSTEM_EVENT WHERE EVENT = '%1'").arg(event);
    const qint64 before = rows(*admin, waits).value(0).toLongLong();
    sample::instance::SessionPresence& presence = session.presence();

    presence.waitBegun();
    EXPECT_NE(sessionRow(sid, "EVENT"), event);
    presence.waitEnded();
    EXPECT_EQ(rows(*admin, waits).value(0).toLongLong(), before);

    presence.waitBegun();
    presence.waitContended();
    EXPECT_EQ(sessionRow(sid, "EVENT"), event);
    presence.waitEnded();
    EXPECT_NE(sessionRow(sid, "EVENT"), event);
    EXPECT_EQ(rows(*admin, waits).value(0).toLongLong(), before + 1);
}

TEST_F(Sessions, KillSessionEndsTheTargetsTransaction)
{
    const int ownerSid = sidOf(*owner);
    const QString serial = sessionRow(ownerSid, "SERIAL#");
    const QStringList points = rows(*admin, "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 1");
    exec(*owner, "UPDATE TEA_CUSTOMER SET POINTS = -7 WHERE CUSTOMER_ID = 1");

    const std::vector<SqlCase> refused = {
        {"ALTER SYSTEM KILL SESSION '1'", {}, "ORA-00026: missing or invalid session ID"},
        {"ALTER SYSTEM KILL SESSION 'x,y'", {}, "ORA-00026: missing or invalid session ID"},
        {"ALTER SYSTEM KILL SESSION '9999,1'", {}, "ORA-00030: User session ID does not exist."},
        {"ALTER SYSTEM KILL SESSION '20,1' NOW", {}, "ORA-00933: SQL command not properly ended"},
    };
    expectCases(*admin, refused);
    EXPECT_EQ(
        error(*admin,
              QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'").arg(ownerSid).arg(serial.toInt() + 1)),
        "ORA-00030: User session ID does not exist.");
    EXPECT_EQ(error(*reader, QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'").arg(ownerSid).arg(serial)),
              "ORA-01031: insufficient privileges");
    const int adminSid = sidOf(*admin);
    EXPECT_EQ(error(*admin, QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'")
                                .arg(adminSid)
                                .arg(sessionRow(adminSid, "SERIAL#"))),
              "ORA-00027: cannot kill current session");

    EXPECT_EQ(error(*admin,
                    QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2' IMMEDIATE").arg(ownerSid).arg(serial)),
              "");
    EXPECT_EQ(error(*owner, "SELECT 1 FROM DUAL").left(9), "ORA-00028");
    // Its update is gone and its lock released.
    EXPECT_EQ(rows(*admin, "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 1"), points);
    EXPECT_EQ(exec(*admin, "UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 1"), 1);
    exec(*admin, "ROLLBACK");
    owner.reset();
    EXPECT_EQ(sessionRow(ownerSid, "COUNT(*)"), "0");
}

// A statement that meets a C++ fault inside the database fails alone with ORA-00600, wherever
// the fault comes from (the statement, a trigger it fires, a function its query calls, a block's
// own statement): its work is undone, the work before it stays pending, the session goes on.
TEST_F(Sessions, AStatementThatMeetsAFaultFailsAloneAndTheSessionGoesOn)
{
    const QString fault = QString::fromLatin1(TestEnv::kFaultText);
    // Dynamic SQL that holds the text, written in two parts.
    const QString faulting =
        QStringLiteral("EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM DUAL WHERE ''%1' || '%2'' IS NULL' INTO N;")
            .arg(fault.left(7), fault.mid(7));
    exec(*owner, "CREATE TABLE F_ROWS (N NUMBER)");
    exec(*owner, "CREATE TABLE F_FIRES (N NUMBER)");
    exec(*owner,
         QStringLiteral("CREATE TRIGGER F_FIRES_AI AFTER INSERT ON F_FIRES FOR EACH ROW DECLARE N NUMBER; "
                        "BEGIN INSERT INTO F_ROWS VALUES (:NEW.N); %1 END;")
             .arg(faulting));
    exec(*owner, QStringLiteral("CREATE FUNCTION F_FAULT RETURN NUMBER AS N NUMBER; BEGIN %1 RETURN N; END;")
                     .arg(faulting));
    const QString statements[] = {
        QStringLiteral("SELECT '%1' FROM DUAL").arg(fault),
        QStringLiteral("INSERT INTO F_ROWS SELECT 2 FROM DUAL WHERE '%1' IS NOT NULL").arg(fault),
        QStringLiteral("INSERT INTO F_FIRES VALUES (2)"),
        QStringLiteral("INSERT INTO F_ROWS SELECT F_FAULT FROM DUAL"),
        QStringLiteral("SELECT F_FAULT FROM DUAL"),
        QStringLiteral("DECLARE N NUMBER; BEGIN INSERT INTO F_ROWS VALUES (2); %1 END;").arg(faulting),
    };
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        exec(*owner, "INSERT INTO F_ROWS VALUES (1)");
        EXPECT_EQ(error(*owner, statement).section(QLatin1Char('\n'), 0, 0),
                  QLatin1String(TestEnv::kFaultError));
        EXPECT_EQ(rows(*owner, "SELECT N FROM F_ROWS UNION ALL SELECT N FROM F_FIRES"), QStringList({"1"}));
        EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM TEASHOP.F_ROWS"), QStringList({"0"}));
        exec(*owner, "ROLLBACK");
    }
}

TEST_F(Sessions, AManagedInstancesKillBlockEndsTheTargetsTransaction)
{
    const int ownerSid = sidOf(*owner);
    const QString serial = sessionRow(ownerSid, "SERIAL#");
    const QString kill = QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.KILL( %1,%2 ); END;").arg(ownerSid);
    // Not a managed instance: the package does not exist. On one, a DBA may kill through it.
    EXPECT_EQ(error(*admin, kill.arg(serial)).left(9), "ORA-06550");
    sample::Knobs knobs = database->knobs();
    knobs.rds = true;
    database->setKnobs(knobs);
    const QStringList points = rows(*admin, "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 1");
    exec(*owner, "UPDATE TEA_CUSTOMER SET POINTS = -7 WHERE CUSTOMER_ID = 1");
    // Whole numbers only: a text cannot reach the statement the block runs.
    const struct
    {
        const char* sql;
        const char* code;
    } refused[] = {
        {"BEGIN RDSADMIN.RDSADMIN_UTIL.KILL( 1 ); END;", "ORA-06550"},
        {"BEGIN RDSADMIN.RDSADMIN_UTIL.KILL( '1'',2', 1 ); END;", "ORA-00026"},
        {"BEGIN RDSADMIN.RDSADMIN_UTIL.KILL( 9999, 1 ); END;", "ORA-00030"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(error(*admin, QString::fromUtf8(c.sql)).left(9), QLatin1String(c.code)) << c.sql;
    EXPECT_EQ(error(*reader, kill.arg(serial)).left(9), "ORA-01031");
    EXPECT_EQ(error(*admin, kill.arg(serial)), "");
    EXPECT_EQ(error(*owner, "SELECT 1 FROM DUAL").left(9), "ORA-00028");
    EXPECT_EQ(rows(*admin, "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 1"), points);
}

namespace {

// A sample file reached by this process and by quillstone-sql processes.
class SessionsOfTwoProcesses : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        identifier = QStringLiteral("sample:") + folders.root() + QStringLiteral("/shared.db");
        admin = connect(QStringLiteral("QSADMIN"));
    }
    void TearDown() override
    {
        admin.reset();
        SampleFixture::TearDown();
    }

    // Starts the tool as TEASHOP; it runs each statement written to it as it comes.
    void start(QProcess& tool)
    {
        tool.start(QStringLiteral(QS_SQL_TOOL),
                   {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@") + identifier});
        ASSERT_TRUE(tool.waitForStarted());
    }
    // Writes a statement and waits for the answer holding `answer`.
    QString run(QProcess& tool, const QByteArray& statement, const QString& answer)
    {
        tool.write(statement + "\n");
        QString output;
        while (!output.contains(answer)) {
            if (!tool.waitForReadyRead(60000))
                break;
            output += QString::fromUtf8(tool.readAllStandardOutput());
        }
        return output;
    }
    // A live session's trace file, named as the trace window names it.
    QString traceFile(const QString& sid)
    {
        return rows(*admin,
                    QStringLiteral("SELECT (SELECT VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest') "
                                   "|| '/' || (SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name') || "
                                   "'_ora_' || P.SPID || '.trc' FROM V$PROCESS P, V$SESSION S WHERE "
                                   "P.ADDR = S.PADDR AND S.SID = %1")
                        .arg(sid))
            .value(0);
    }
    static QString readTrace(const QString& file)
    {
        QFile trace(file);
        return trace.open(QIODevice::ReadOnly) ? QString::fromUtf8(trace.readAll()) : QString();
    }
    QString toolRow(QProcess& tool, const char* columns)
    {
        return rows(*admin, QStringLiteral("SELECT %1 FROM V$SESSION WHERE PROCESS = '%2'")
                                .arg(QLatin1String(columns))
                                .arg(tool.processId()))
            .join(QLatin1Char('\n'));
    }

    TestEnv::TempFolders folders;
    std::unique_ptr<TqzConnection> admin;
};

} // namespace

TEST_F(SessionsOfTwoProcesses, AnotherProcessSessionsLocksAndCountersAreSeenAndGoWithIt)
{
    QProcess tool;
    start(tool);
    EXPECT_TRUE(run(tool, "UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID = 2;", "updated")
                    .contains("1 row updated"));

    EXPECT_EQ(toolRow(tool, "USERNAME, STATUS, PROGRAM, MACHINE"),
              QStringLiteral("TEASHOP|INACTIVE|quillstone-sql|%1").arg(QSysInfo::machineHostName()));
    const QString sid = toolRow(tool, "SID");
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT Q.SQL_TEXT FROM V$SESSION S, V$SQL Q WHERE S.SID = %1 AND "
                                          "Q.SQL_ID = S.PREV_SQL_ID")
                               .arg(sid)),
              QStringList{"UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID = 2"});
    // Its transaction's locks and its counters.
    EXPECT_EQ(
        rows(*admin, QStringLiteral("SELECT TYPE, LMODE FROM V$LOCK WHERE SID = %1 ORDER BY TYPE").arg(sid)),
        QStringList({"TM|3", "TX|6"}));
    EXPECT_EQ(
        rows(*admin, QStringLiteral("SELECT S.VALUE FROM V$SESSTAT S, V$STATNAME N WHERE S.SID = %1 AND "
                                    "N.STATISTIC# = S.STATISTIC# AND N.NAME = 'db block changes'")
                         .arg(sid)),
        QStringList{"2"});

    // A process that dies leaves no session behind, and its lock goes with it.
    tool.kill();
    tool.waitForFinished();
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM V$SESSION WHERE SID = %1").arg(sid)),
              QStringList{"0"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM V$LOCK WHERE TYPE = 'TX'"), QStringList{"0"});
    EXPECT_EQ(exec(*admin, "UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = 0 WHERE CUSTOMER_ID = 2"), 1);
    exec(*admin, "ROLLBACK");
}

TEST_F(SessionsOfTwoProcesses, ASessionOfAnotherProcessIsKilled)
{
    const QStringList points = rows(*admin, "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 3");
    QProcess tool;
    start(tool);
    run(tool, "UPDATE TEA_CUSTOMER SET POINTS = -5 WHERE CUSTOMER_ID = 3;", "updated");
    const QString id = toolRow(tool, "SID || ',' || SERIAL#");
    EXPECT_EQ(error(*admin, QStringLiteral("ALTER SYSTEM KILL SESSION '%1'").arg(id)), "");
    EXPECT_TRUE(run(tool, "SELECT 1 FROM DUAL;", "ORA-").contains("ORA-00028: your session has been killed"));
    tool.closeWriteChannel();
    tool.waitForFinished();
    EXPECT_EQ(rows(*admin, "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 3"), points);
}

TEST_F(SessionsOfTwoProcesses, AnotherProcessMovesSegmentCountersAndWaits)
{
    database->setLockTimeout(60000);
    const QString changes =
        "SELECT VALUE FROM V$SEGMENT_STATISTICS WHERE OWNER = 'TEASHOP' AND OBJECT_NAME = "
        "'TEA_CUSTOMER' AND STATISTIC_NAME = '%1'";
    const qint64 before = rows(*admin, changes.arg("db block changes")).value(0).toLongLong();
    const QString waits =
        "SELECT NVL(SUM(TOTAL_WAITS), 0) FROM V$SYSTEM_EVENT WHERE EVENT = 'enq: TX - row lock "
        "contention'";
    const qint64 waitsBefore = rows(*admin, waits).value(0).toLongLong();

    // This process holds the row; the tool's update waits for it.
    exec(*admin, "UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 4");
    QProcess tool;
    start(tool);
    tool.write("UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID = 4;\n");
    ASSERT_TRUE(tool.waitForBytesWritten(60000));
    const QString sid = [&] {
        for (;;) {
            const QString found =
                rows(*admin, QStringLiteral("SELECT SID FROM V$SESSION WHERE PROCESS = '%1' "
                                            "AND EVENT = 'enq: TX - row lock contention'")
                                 .arg(tool.processId()))
                    .value(0);
            if (!found.isEmpty())
                return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }();
    exec(*admin, "COMMIT");
    EXPECT_TRUE(run(tool, "COMMIT;", "Commit complete.").contains("Commit complete."));

    EXPECT_EQ(rows(*admin, waits).value(0).toLongLong(), waitsBefore + 1);
    EXPECT_EQ(rows(*admin, changes.arg("db block changes")).value(0).toLongLong(), before + 4);
    EXPECT_GE(rows(*admin, changes.arg("row lock waits")).value(0).toLongLong(), 1);
    EXPECT_EQ(
        rows(*admin,
             QStringLiteral("SELECT OBJECT FROM V$ACCESS WHERE SID = %1 AND OWNER = 'TEASHOP'").arg(sid)),
        QStringList{"TEA_CUSTOMER"});
    tool.closeWriteChannel();
    tool.waitForFinished();
}

// The counters of a session of another process move with its work: ten full scans of a
// 200-row table read 2000 rows.
TEST_F(SessionsOfTwoProcesses, AnotherProcessScansAreCountedRowByRow)
{
    QProcess tool;
    start(tool);
    run(tool, "CREATE TABLE SCAN_HEAP AS SELECT LEVEL N FROM DUAL CONNECT BY LEVEL <= 200;", "created");
    const QString sid = toolRow(tool, "SID");
    const auto gotten = [&] {
        return rows(*admin,
                    QStringLiteral("SELECT S.VALUE FROM V$SESSTAT S, V$STATNAME N WHERE S.SID = %1 AND "
                                   "N.STATISTIC# = S.STATISTIC# AND N.NAME = 'table scan rows gotten'")
                        .arg(sid))
            .value(0)
            .toLongLong();
    };
    const qint64 before = gotten();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(run(tool, "SELECT COUNT(*) FROM SCAN_HEAP;", "200").contains("200"));
    run(tool, "SELECT 'scanned' FROM DUAL;", "scanned");
    EXPECT_EQ(gotten() - before, 2000);
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
}

// Ctrl+C in the tool cancels the statement running (an endless block, one that catches every
// error), not the tool: the session and its earlier work stay, and the next statement runs.
TEST_F(SessionsOfTwoProcesses, AnInterruptCancelsTheToolsRunningCallOnly)
{
    QProcess tool;
    start(tool);
    run(tool, "UPDATE TEA_CUSTOMER SET POINTS = 41 WHERE CUSTOMER_ID = 5;", "updated");
    const QByteArray blocks[] = {
        "BEGIN LOOP NULL; END LOOP; END;\n/",
        "BEGIN UPDATE TEA_CUSTOMER SET POINTS = 0 WHERE CUSTOMER_ID = 5; LOOP BEGIN NULL; "
        "EXCEPTION WHEN OTHERS THEN NULL; END; END LOOP; END;\n/",
    };
    for (const QByteArray& block : blocks) {
        tool.write(block + "\n");
        ASSERT_TRUE(tool.waitForBytesWritten(60000));
        // Running once the monitor shows its session active.
        for (;;) {
            if (toolRow(tool, "STATUS") == QLatin1String("ACTIVE"))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
        QString output;
        while (!output.contains("ORA-01013") && tool.waitForReadyRead(60000))
            output += QString::fromUtf8(tool.readAllStandardOutput());
        EXPECT_TRUE(output.contains("ORA-01013: user requested cancel of current operation"))
            << output.toStdString();
        EXPECT_EQ(tool.state(), QProcess::Running);
    }
    EXPECT_TRUE(run(tool, "SELECT 'points ' || POINTS FROM TEA_CUSTOMER WHERE CUSTOMER_ID = 5;", "points 4")
                    .contains("points 41"));
    tool.write("ROLLBACK;\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
}

// A long sleep of the tool's session ends as soon as it is interrupted (ORA-01013, the tool
// goes on) or killed from this process (ORA-00028), long before its time is up.
TEST_F(SessionsOfTwoProcesses, ASleepOfAnotherProcessEndsOnInterruptOrKill)
{
    QProcess tool;
    start(tool);
    run(tool, "SELECT 'ready' FROM DUAL;", "ready");
    const auto sleepUntil = [&](const QByteArray& call, const std::function<void()>& stop,
                                const char* answer) {
        QElapsedTimer elapsed;
        elapsed.start();
        tool.write(call + "\n");
        EXPECT_TRUE(tool.waitForBytesWritten(60000));
        while (toolRow(tool, "STATUS") != QLatin1String("ACTIVE"))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop();
        QString output;
        while (!output.contains(QLatin1String(answer)) && tool.waitForReadyRead(60000))
            output += QString::fromUtf8(tool.readAllStandardOutput());
        EXPECT_TRUE(output.contains(QLatin1String(answer))) << output.toStdString();
        EXPECT_LT(elapsed.elapsed(), 60000);
    };
    sleepUntil(
        "EXEC DBMS_SESSION.SLEEP(60)", [&] { ::kill(static_cast<pid_t>(tool.processId()), SIGINT); },
        "ORA-01013: user requested cancel of current operation");
    EXPECT_TRUE(run(tool, "SELECT 'awake' FROM DUAL;", "awake").contains("awake"));
    const QString id = toolRow(tool, "SID || ',' || SERIAL#");
    sleepUntil(
        "EXEC DBMS_LOCK.SLEEP(60)",
        [&] { EXPECT_EQ(error(*admin, QStringLiteral("ALTER SYSTEM KILL SESSION '%1'").arg(id)), ""); },
        "ORA-00028: your session has been killed");
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
}

// An idle session of another process holding a row is killed: its process rolls its work back
// at once, so that a waiter gets the row without the victim calling again. V$SESSION shows it
// KILLED until its next call (ORA-00028), which takes it out; later calls get ORA-01012.
TEST_F(SessionsOfTwoProcesses, AnIdleBlockerOfAnotherProcessIsKilledAndItsLockFreedAtOnce)
{
    const QStringList points = rows(*admin, "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 6");
    QProcess tool;
    start(tool);
    run(tool, "UPDATE TEA_CUSTOMER SET POINTS = -6 WHERE CUSTOMER_ID = 6;", "updated");
    const QString sid = toolRow(tool, "SID");
    const QString id = toolRow(tool, "SID || ',' || SERIAL#");
    EXPECT_EQ(error(*admin, QStringLiteral("ALTER SYSTEM KILL SESSION '%1' IMMEDIATE").arg(id)), "");
    EXPECT_EQ(toolRow(tool, "STATUS"), QStringLiteral("KILLED"));
    // The waiter's update gets the row within the lock timeout, the victim still idle.
    EXPECT_EQ(exec(*admin, "UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 6"), 1);
    EXPECT_EQ(rows(*admin, "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 6"), points);
    exec(*admin, "ROLLBACK");
    EXPECT_EQ(toolRow(tool, "STATUS"), QStringLiteral("KILLED"));

    EXPECT_TRUE(run(tool, "SELECT 1 FROM DUAL;", "ORA-").contains("ORA-00028: your session has been killed"));
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM V$SESSION WHERE SID = %1").arg(sid)),
              QStringList{"0"});
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM V$LOCK WHERE SID = %1").arg(sid)),
              QStringList{"0"});
    tool.closeWriteChannel();
    tool.waitForFinished();
}

namespace {

// A job of TEASHOP that spins in PL/SQL until it is stopped, run in a tool's session.
class JobsOfTwoProcesses : public SessionsOfTwoProcesses
{
protected:
    void SetUp() override
    {
        SessionsOfTwoProcesses::SetUp();
        // Enabled, next due in a year: between runs it is SCHEDULED.
        exec(*admin, "BEGIN DBMS_SCHEDULER.CREATE_JOB('TEASHOP.SPIN', 'PLSQL_BLOCK', 'DECLARE N NUMBER := 0; "
                     "BEGIN LOOP N := N + 1; END LOOP; END;', start_date => SYSTIMESTAMP + 365, "
                     "repeat_interval => 'FREQ=YEARLY', enabled => TRUE); END;");
    }
    // Starts the job in the tool's session and waits until another process sees it run.
    void runJob(QProcess& tool)
    {
        tool.write("EXEC DBMS_SCHEDULER.RUN_JOB('SPIN', TRUE)\n");
        ASSERT_TRUE(tool.waitForBytesWritten(60000));
        waitFor("SELECT COUNT(*) FROM DBA_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = 'SPIN'", "1");
    }
    void waitFor(const char* sql, const char* value)
    {
        while (rows(*admin, QString::fromLatin1(sql)) != QStringList{QString::fromLatin1(value)})
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    QStringList stops()
    {
        return rows(*admin, "SELECT STATUS, ADDITIONAL_INFO FROM DBA_SCHEDULER_JOB_RUN_DETAILS WHERE "
                            "JOB_NAME = 'SPIN' ORDER BY LOG_ID");
    }
};

} // namespace

// STOP_JOB breaks the run in the other process wherever it is and returns once it has ended:
// the run is logged STOPPED with its reason, the job goes back to its schedule, and the tool's
// session goes on.
TEST_F(JobsOfTwoProcesses, StopJobStopsASpinningRunOfAnotherProcess)
{
    QProcess tool;
    start(tool);
    runJob(tool);
    EXPECT_EQ(error(*admin, "BEGIN DBMS_SCHEDULER.STOP_JOB('TEASHOP.SPIN'); END;"), "");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = 'SPIN'"),
              QStringList{"0"});
    EXPECT_EQ(stops(), QStringList{"STOPPED|REASON=\"Stop job called by user\""});
    EXPECT_EQ(rows(*admin, "SELECT STATE FROM DBA_SCHEDULER_JOBS WHERE JOB_NAME = 'SPIN'"),
              QStringList{"SCHEDULED"});
    EXPECT_TRUE(run(tool, "SELECT 'alive' AS A FROM DUAL;", "alive").contains("alive"));
    tool.closeWriteChannel();
    tool.waitForFinished();
}

// A process that does not answer (stopped) leaves STOP_JOB with an error, not a success; once
// it goes on, the request still stops the run.
TEST_F(JobsOfTwoProcesses, StopJobThatCannotStopTheRunFails)
{
    QProcess tool;
    start(tool);
    runJob(tool);
    sample::SampleDatabase::open(identifier)->setLockTimeout(1000);
    ::kill(static_cast<pid_t>(tool.processId()), SIGSTOP);
    EXPECT_EQ(error(*admin, "BEGIN DBMS_SCHEDULER.STOP_JOB('TEASHOP.SPIN'); END;").left(9), "ORA-27365");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = 'SPIN'"),
              QStringList{"1"});
    ::kill(static_cast<pid_t>(tool.processId()), SIGCONT);
    waitFor("SELECT COUNT(*) FROM DBA_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = 'SPIN'", "0");
    EXPECT_EQ(stops(), QStringList{"STOPPED|REASON=\"Stop job called by user\""});
    tool.closeWriteChannel();
    tool.waitForFinished();
}

// The process running a job dies: the next process to look ends the run FAILED with the
// reason, and the job is back on its schedule.
TEST_F(JobsOfTwoProcesses, ARunWhoseProcessDiedEndsFailedAndTheJobGoesBackToItsSchedule)
{
    QProcess tool;
    start(tool);
    runJob(tool);
    tool.kill();
    tool.waitForFinished();
    // Every reader sees the run ended at once, before a scheduler call writes its end.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = 'SPIN'"),
              QStringList{"0"});
    EXPECT_EQ(rows(*admin, "SELECT STATE FROM DBA_SCHEDULER_JOBS WHERE JOB_NAME = 'SPIN'"),
              QStringList{"SCHEDULED"});
    EXPECT_EQ(error(*admin, "BEGIN DBMS_SCHEDULER.STOP_JOB('TEASHOP.SPIN'); END;").left(9), "ORA-27366");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = 'SPIN'"),
              QStringList{"0"});
    EXPECT_EQ(stops(), QStringList{"FAILED|REASON=\"Job slave process was terminated\""});
    EXPECT_EQ(rows(*admin,
                   "SELECT STATE, RUN_COUNT, FAILURE_COUNT FROM DBA_SCHEDULER_JOBS WHERE JOB_NAME = 'SPIN'"),
              QStringList{"SCHEDULED|1|1"});
}

// DROP_JOB(force) stops the run in the other process as STOP_JOB does and drops the job only
// once the run has ended; a process that does not answer leaves the drop with ORA-27365 and the
// job in place.
TEST_F(JobsOfTwoProcesses, AForcedDropStopsTheRunOfAnotherProcessFirst)
{
    QProcess tool;
    start(tool);
    runJob(tool);
    sample::SampleDatabase::open(identifier)->setLockTimeout(1000);
    ::kill(static_cast<pid_t>(tool.processId()), SIGSTOP);
    const char* drop = "BEGIN DBMS_SCHEDULER.DROP_JOB('TEASHOP.SPIN', force => TRUE); END;";
    EXPECT_EQ(error(*admin, drop).left(9), "ORA-27365");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = 'SPIN'"),
              QStringList{"1"});
    ::kill(static_cast<pid_t>(tool.processId()), SIGCONT);
    waitFor("SELECT COUNT(*) FROM DBA_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = 'SPIN'", "0");
    EXPECT_EQ(stops(), QStringList{"STOPPED|REASON=\"Stop job called by user\""});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_SCHEDULER_JOBS WHERE JOB_NAME = 'SPIN'"),
              QStringList{"1"});

    // Running again: the drop returns once the run has stopped, and only then is the job gone.
    sample::SampleDatabase::open(identifier)->setLockTimeout(10000);
    runJob(tool);
    EXPECT_EQ(error(*admin, drop), "");
    EXPECT_EQ(stops(), QStringList({"STOPPED|REASON=\"Stop job called by user\"",
                                    "STOPPED|REASON=\"Stop job called by user\""}));
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_SCHEDULER_JOBS WHERE JOB_NAME = 'SPIN'"),
              QStringList{"0"});
    EXPECT_TRUE(run(tool, "SELECT 'alive' AS A FROM DUAL;", "alive").contains("alive"));
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
}

// quillstone-sql takes no scheduled run from a file other programs share: a run due while it
// passes is neither started nor cut, and waits for a program that runs jobs.
TEST_F(SessionsOfTwoProcesses, AShortQueryLeavesADueRunAlone)
{
    // This process looks at the jobs on a clock of its own, long past: the run is due only to
    // the tool.
    sample::SampleDatabase::open(identifier)
        ->setClock(QDateTime(QDate(2026, 12, 14), QTime(10, 30, 15), Qt::UTC));
    const QString now = QDateTime::currentDateTimeUtc().addSecs(-1).toString("yyyy-MM-dd HH:mm:ss");
    exec(*admin,
         QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB('TEASHOP.DUE_JOB', 'PLSQL_BLOCK', "
                        "'DBMS_SESSION.SLEEP(5);', start_date => TO_TIMESTAMP_TZ('%1 +00:00', "
                        "'YYYY-MM-DD HH24:MI:SS TZH:TZM'), repeat_interval => 'FREQ=DAILY', enabled => "
                        "TRUE); END;")
             .arg(now));
    const QStringList before = rows(*admin, "SELECT RUN_COUNT, STATE, NEXT_RUN_DATE FROM DBA_SCHEDULER_JOBS "
                                            "WHERE JOB_NAME = 'DUE_JOB'");
    ASSERT_EQ(before.size(), 1);
    EXPECT_TRUE(before.front().startsWith("0|SCHEDULED|")) << before.front().toStdString();
    QProcess tool;
    start(tool);
    EXPECT_TRUE(run(tool, "SELECT 'passing' FROM DUAL;", "passing").contains("passing"));
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0);
    EXPECT_EQ(rows(*admin, "SELECT RUN_COUNT, STATE, NEXT_RUN_DATE FROM DBA_SCHEDULER_JOBS WHERE JOB_NAME = "
                           "'DUE_JOB'"),
              before);
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_SCHEDULER_JOB_LOG WHERE JOB_NAME = 'DUE_JOB'"),
              QStringList{"0"});
}

// A run quillstone-sql started in the background is not cut by its end: the tool says on
// standard error that it waits and ends once the run has, which keeps its own outcome (a
// failure its error, counted); Ctrl+C then stops the run, logged as stopped by the program's end.
TEST_F(SessionsOfTwoProcesses, TheToolWaitsAtItsEndForTheRunsItStarted)
{
    exec(*admin, "BEGIN DBMS_SCHEDULER.CREATE_JOB('TEASHOP.NAP_JOB', 'PLSQL_BLOCK', 'DBMS_SESSION.SLEEP(1); "
                 "UPDATE TEA_CUSTOMER SET POINTS = 77 WHERE CUSTOMER_ID = 7; COMMIT;'); END;");
    exec(*admin, "BEGIN DBMS_SCHEDULER.CREATE_JOB('TEASHOP.FAIL_JOB', 'PLSQL_BLOCK', 'DBMS_SESSION.SLEEP(1); "
                 "UPDATE TEA_CUSTOMER SET POINTS = 55 WHERE CUSTOMER_ID = 5; "
                 "RAISE_APPLICATION_ERROR(-20042, ''failed on its own'');'); END;");
    exec(*admin, "BEGIN DBMS_SCHEDULER.CREATE_JOB('TEASHOP.LONG_JOB', 'PLSQL_BLOCK', "
                 "'DBMS_SESSION.SLEEP(600);'); END;");
    const auto runs = [&](const char* job) {
        return rows(*admin, QStringLiteral("SELECT STATUS, ERROR#, ADDITIONAL_INFO FROM "
                                           "DBA_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME = '%1'")
                                .arg(QLatin1String(job)));
    };
    const auto points = [&](int customer) {
        return rows(*admin, QStringLiteral("SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = %1")
                                .arg(customer))
            .value(0);
    };
    const QString unchanged = points(5);
    const struct
    {
        const char* job;
        QString run;    // status, error and the first line of the additional info
        QString counts; // RUN_COUNT, FAILURE_COUNT
        int customer;   // whose points the run sets
        QString points; // after the run
    } waited[] = {
        {"NAP_JOB", "SUCCEEDED|0|<null>", "1|0", 7, "77"},
        {"FAIL_JOB", "FAILED|20042|ORA-20042: failed on its own", "1|1", 5, unchanged},
    };
    for (const auto& c : waited) {
        SCOPED_TRACE(c.job);
        QProcess tool;
        start(tool);
        tool.write(QStringLiteral("EXEC DBMS_SCHEDULER.RUN_JOB('%1', use_current_session => FALSE)\nEXIT\n")
                       .arg(QLatin1String(c.job))
                       .toUtf8());
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError())
                        .contains("quillstone-sql: waiting for 1 job run to end (Ctrl+C stops it)"));
        const QStringList run = runs(c.job);
        ASSERT_EQ(run.size(), 1);
        EXPECT_EQ(run.front().section(QLatin1Char('\n'), 0, 0), c.run);
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT RUN_COUNT, FAILURE_COUNT FROM DBA_SCHEDULER_JOBS WHERE "
                                              "JOB_NAME = '%1'")
                                   .arg(QLatin1String(c.job))),
                  QStringList{c.counts});
        EXPECT_EQ(points(c.customer), c.points);
    }
    QProcess tool;
    start(tool);
    tool.write("EXEC DBMS_SCHEDULER.RUN_JOB('LONG_JOB', use_current_session => FALSE)\n");
    tool.closeWriteChannel();
    QString said;
    tool.setReadChannel(QProcess::StandardError);
    while (!said.contains("waiting") && tool.waitForReadyRead(60000))
        said += QString::fromUtf8(tool.readAllStandardError());
    ASSERT_TRUE(said.contains("waiting for 1 job run")) << said.toStdString();
    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains("job runs stopped"));
    EXPECT_EQ(runs("LONG_JOB"),
              QStringList{"STOPPED|1014|REASON=\"ORA-01014: ORACLE shutdown in progress\""});
    EXPECT_EQ(rows(*admin, "SELECT STATE, FAILURE_COUNT FROM DBA_SCHEDULER_JOBS WHERE JOB_NAME = 'LONG_JOB'"),
              QStringList{"DISABLED|0"});
}

// A run started in the background belongs to the database, not to the session that started
// it: CONNECT and DISCONNECT of the tool do not cut it, and EXIT while no longer connected
// still waits for it.
TEST_F(SessionsOfTwoProcesses, ABackgroundRunGoesOnAcrossConnectAndDisconnect)
{
    exec(*admin, "BEGIN DBMS_SCHEDULER.CREATE_JOB('TEASHOP.BATCH_JOB', 'PLSQL_BLOCK', "
                 "'DBMS_SESSION.SLEEP(2); UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID = 6; "
                 "COMMIT;'); END;");
    const QString points = "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 6";
    const qint64 before = rows(*admin, points).value(0).toLongLong();
    const QByteArray logon = ("TEASHOP/teashop@" + identifier).toUtf8();
    const QByteArray reader = ("TEAREAD/tearead@" + identifier).toUtf8();
    const struct
    {
        const char* name;
        QByteArray after; // what the tool does while the run goes on
    } cases[] = {
        {"connect", "CONNECT " + reader + "\nSELECT USER FROM DUAL;\n"},
        {"disconnect and connect", "DISCONNECT\nCONNECT " + logon + "\n"},
        {"disconnect", "DISCONNECT\n"},
    };
    qint64 runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess tool;
        start(tool);
        tool.write("EXEC DBMS_SCHEDULER.RUN_JOB('BATCH_JOB', use_current_session => FALSE)\n" + c.after +
                   "EXIT\n");
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 0);
        const QString said = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_TRUE(said.contains("quillstone-sql: job runs ended")) << said.toStdString();
        ++runs;
        EXPECT_EQ(rows(*admin, "SELECT STATUS, ERROR# FROM DBA_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME = "
                               "'BATCH_JOB' ORDER BY LOG_ID DESC")
                      .value(0),
                  "SUCCEEDED|0");
        EXPECT_EQ(rows(*admin, points).value(0).toLongLong(), before + runs);
    }
    EXPECT_EQ(rows(*admin, "SELECT RUN_COUNT, FAILURE_COUNT FROM DBA_SCHEDULER_JOBS WHERE JOB_NAME = "
                           "'BATCH_JOB'"),
              QStringList{QStringLiteral("%1|0").arg(runs)});
}

// This process has the file open and takes its scheduled runs: jobs another program makes, or
// makes and enables later, run when they are due, without this process calling the scheduler.
TEST_F(SessionsOfTwoProcesses, JobsAnotherProgramMakesRunWhenDue)
{
    exec(*admin, "CREATE TABLE TEASHOP.TICKS (NAME VARCHAR2(30), AT DATE)");
    QProcess tool;
    start(tool);
    // Without a start date a job is due when it is enabled (a start date already past when the
    // job is enabled makes its first run the next one of the calendar, tomorrow).
    const auto job = [](const char* name, const char* enabled) {
        return QStringLiteral(
                   "EXEC DBMS_SCHEDULER.CREATE_JOB(job_name => '%1', job_type => 'PLSQL_BLOCK', "
                   "job_action => 'BEGIN INSERT INTO TICKS VALUES (''%1'', SYSDATE); COMMIT; END;', "
                   "repeat_interval => 'FREQ=DAILY', enabled => %2)")
            .arg(QLatin1String(name), QLatin1String(enabled))
            .toUtf8();
    };
    EXPECT_TRUE(run(tool, job("TICK", "TRUE") + "\nSELECT 'made' AS M FROM DUAL;", "made").contains("made"));
    EXPECT_TRUE(
        run(tool, job("LATER", "FALSE") + "\nSELECT 'made' AS M FROM DUAL;", "made").contains("made"));
    EXPECT_TRUE(run(tool, "EXEC DBMS_SCHEDULER.ENABLE('LATER')\nSELECT 'enabled' AS E FROM DUAL;", "enabled")
                    .contains("enabled"));
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString ran =
        "SELECT JOB_NAME, STATUS FROM DBA_SCHEDULER_JOB_RUN_DETAILS WHERE OWNER = 'TEASHOP' AND "
        "JOB_NAME IN ('TICK', 'LATER') ORDER BY JOB_NAME";
    QElapsedTimer waited;
    waited.start();
    while (rows(*admin, ran).size() < 2 && waited.elapsed() < 120000)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rows(*admin, ran), QStringList({"LATER|SUCCEEDED", "TICK|SUCCEEDED"}));
    EXPECT_EQ(rows(*admin, "SELECT NAME, COUNT(*) FROM TEASHOP.TICKS GROUP BY NAME ORDER BY NAME"),
              QStringList({"LATER|1", "TICK|1"}));
    EXPECT_EQ(rows(*admin, "SELECT JOB_NAME, RUN_COUNT, STATE FROM DBA_SCHEDULER_JOBS WHERE JOB_NAME IN "
                           "('TICK', 'LATER') ORDER BY JOB_NAME"),
              QStringList({"LATER|1|SCHEDULED", "TICK|1|SCHEDULED"}));
}

// Jobs another program makes whose PL/SQL calls collection methods wrongly: this process,
// which holds the file and takes its scheduled runs, runs each when due; each run fails with
// its error and is counted, and this process and its scheduler go on.
TEST_F(SessionsOfTwoProcesses, ScheduledRunsOfFaultyCollectionCallsFailAndTheProgramGoesOn)
{
    const struct
    {
        const char* job;
        const char* body;
        const char* outcome; // STATUS|ERROR#
        const char* error;   // in the run's ADDITIONAL_INFO
    } cases[] = {
        {"C_NEXT", "N := X.NEXT();", "FAILED|6550",
         "PLS-00306: wrong number or types of arguments in call to 'NEXT'"},
        {"C_PRIOR", "N := X.PRIOR;", "FAILED|6550",
         "PLS-00306: wrong number or types of arguments in call to 'PRIOR'"},
        {"C_EXISTS", "IF X.EXISTS THEN N := 1; END IF;", "FAILED|6550",
         "PLS-00306: wrong number or types of arguments in call to 'EXISTS'"},
        {"C_DELETED", "X.DELETE(1); X.EXTEND(1, 1);", "FAILED|1403", "ORA-01403: no data found"},
        {"C_MISSING", "X.EXTEND(1, 9);", "FAILED|6533", "ORA-06533: Subscript beyond count"},
        {"C_RIGHT", "X.EXTEND(1, 2); N := X.NEXT(X.FIRST);", "SUCCEEDED|0", ""},
    };
    QStringList jobs, expected, counted;
    QProcess tool;
    start(tool);
    for (const auto& c : cases) {
        const QByteArray create =
            QStringLiteral(
                "EXEC DBMS_SCHEDULER.CREATE_JOB(job_name => '%1', job_type => 'PLSQL_BLOCK', "
                "job_action => 'DECLARE TYPE T IS TABLE OF NUMBER; X T := T(1, 2); N NUMBER; BEGIN "
                "%2 END;', start_date => SYSTIMESTAMP, repeat_interval => 'FREQ=DAILY', "
                "enabled => TRUE)")
                .arg(QLatin1String(c.job), QLatin1String(c.body))
                .toUtf8();
        EXPECT_TRUE(run(tool, create + "\nSELECT 'made' AS M FROM DUAL;", "made").contains("made")) << c.job;
        jobs << QStringLiteral("'%1'").arg(QLatin1String(c.job));
        expected << QStringLiteral("%1|%2").arg(QLatin1String(c.job), QLatin1String(c.outcome));
        counted << QStringLiteral("%1|1|%2|SCHEDULED")
                       .arg(QLatin1String(c.job))
                       .arg(QString::fromLatin1(c.outcome).startsWith(QLatin1String("FAILED")) ? 1 : 0);
    }
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
    expected.sort();
    counted.sort();
    const QString ran =
        QStringLiteral("SELECT JOB_NAME, STATUS, ERROR# FROM DBA_SCHEDULER_JOB_RUN_DETAILS WHERE "
                       "OWNER = 'TEASHOP' AND JOB_NAME IN (%1) ORDER BY JOB_NAME")
            .arg(jobs.join(QLatin1Char(',')));
    QElapsedTimer waited;
    waited.start();
    while (rows(*admin, ran).size() < expected.size() && waited.elapsed() < 120000)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rows(*admin, ran), expected);
    for (const auto& c : cases)
        EXPECT_TRUE(rows(*admin, QStringLiteral("SELECT ADDITIONAL_INFO FROM DBA_SCHEDULER_JOB_RUN_DETAILS "
                                                "WHERE JOB_NAME = '%1'")
                                     .arg(QLatin1String(c.job)))
                        .value(0)
                        .contains(QLatin1String(c.error)))
            << c.job;
    EXPECT_EQ(rows(*admin,
                   QStringLiteral("SELECT JOB_NAME, RUN_COUNT, FAILURE_COUNT, STATE FROM DBA_SCHEDULER_JOBS "
                                  "WHERE JOB_NAME IN (%1) ORDER BY JOB_NAME")
                       .arg(jobs.join(QLatin1Char(',')))),
              counted);
}

// A run cut because its program was killed is logged FAILED by this process, which has the
// file open, without a scheduler call of anyone: within seconds, also while a long scheduled
// run of this process goes on (a file's scheduled runs go one after another).
TEST_F(SessionsOfTwoProcesses, ARunCutByAKilledProgramIsLoggedFailed)
{
    const auto count = [&](const QString& sql) { return rows(*admin, sql).value(0); };
    const auto waitFor = [&](const QString& sql, const char* value) {
        QElapsedTimer waited;
        waited.start();
        while (count(sql) != QLatin1String(value) && waited.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return count(sql);
    };
    // Running in its session (before, the run is only claimed).
    const auto running = [](const char* job) {
        return QStringLiteral("SELECT COUNT(*) FROM DBA_SCHEDULER_RUNNING_JOBS WHERE JOB_NAME = '%1' AND "
                              "SESSION_ID IS NOT NULL")
            .arg(QLatin1String(job));
    };
    const struct
    {
        const char* job;
        bool besideAScheduledRun;
    } cases[] = {{"CUT_ALONE", false}, {"CUT_BESIDE", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        exec(*admin, QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB('TEASHOP.%1', 'PLSQL_BLOCK', "
                                    "'DBMS_SESSION.SLEEP(600);'); END;")
                         .arg(QLatin1String(c.job)));
        if (c.besideAScheduledRun) {
            // Due now: this process runs it.
            exec(*admin, "BEGIN DBMS_SCHEDULER.CREATE_JOB('TEASHOP.LONG_SCHEDULED', 'PLSQL_BLOCK', "
                         "'DBMS_SESSION.SLEEP(600);', start_date => SYSTIMESTAMP, enabled => TRUE); END;");
            ASSERT_EQ(waitFor(running("LONG_SCHEDULED"), "1"), "1");
        }
        QProcess tool;
        start(tool);
        EXPECT_TRUE(run(tool,
                        QStringLiteral("EXEC DBMS_SCHEDULER.RUN_JOB('%1', use_current_session => FALSE)\n"
                                       "SELECT 'started' AS S FROM DUAL;")
                            .arg(QLatin1String(c.job))
                            .toUtf8(),
                        "started")
                        .contains("started"));
        ASSERT_EQ(waitFor(running(c.job), "1"), "1");
        tool.kill();
        ASSERT_TRUE(tool.waitForFinished(60000));
        const QString logged =
            QStringLiteral(
                "SELECT STATUS, ADDITIONAL_INFO FROM DBA_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME = "
                "'%1'")
                .arg(QLatin1String(c.job));
        QElapsedTimer waited;
        waited.start();
        while (rows(*admin, logged).isEmpty() && waited.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(rows(*admin, logged), QStringList{"FAILED|REASON=\"Job slave process was terminated\""});
        EXPECT_EQ(
            rows(*admin, QStringLiteral("SELECT RUN_COUNT, FAILURE_COUNT, STATE FROM DBA_SCHEDULER_JOBS "
                                        "WHERE JOB_NAME = '%1'")
                             .arg(QLatin1String(c.job))),
            QStringList{"1|1|DISABLED"});
        if (c.besideAScheduledRun) {
            EXPECT_EQ(count(running("LONG_SCHEDULED")), "1");
            EXPECT_EQ(error(*admin, "BEGIN DBMS_SCHEDULER.STOP_JOB('TEASHOP.LONG_SCHEDULED'); END;"), "");
        }
    }
}

// A job due while a session holds the file's write lock (one of this program's, or another
// program's) and the program logging off while its scheduler waits for the lock: the logoff
// does not wait for the scheduler, and the run is not lost: it is made once, by the program
// that has the file next.
TEST_F(SessionsOfTwoProcesses, ARunDueAtALogoffDuringALockWaitRunsLaterOnce)
{
    exec(*admin, "CREATE TABLE TEASHOP.TICKS (NAME VARCHAR2(30))");
    const int lockTimeoutMs = 20000;
    const struct
    {
        const char* job;
        const char* repeat; // none: a one-time job
        bool otherProgram;  // holds the lock; else a session of this program
        const char* after;  // STATE and whether a next run is set, after the run
    } cases[] = {
        {"ONCE_OWN", nullptr, false, "COMPLETED|0"},
        {"DAILY_OWN", "FREQ=DAILY", false, "SCHEDULED|1"},
        {"ONCE_OTHER", nullptr, true, "COMPLETED|0"},
        {"DAILY_OTHER", "FREQ=DAILY", true, "SCHEDULED|1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const QString job = QLatin1String(c.job);
        sample::SampleDatabase::open(identifier)->setLockTimeout(lockTimeoutMs);
        const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(3);
        exec(*admin,
             QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB('TEASHOP.%1', 'PLSQL_BLOCK', 'INSERT INTO "
                            "TICKS VALUES (''%1'');', start_date => TO_TIMESTAMP_TZ('%2 +00:00', "
                            "'YYYY-MM-DD HH24:MI:SS TZH:TZM'), repeat_interval => %3, enabled => TRUE, "
                            "auto_drop => FALSE); END;")
                 .arg(job, due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      c.repeat ? QStringLiteral("'%1'").arg(QLatin1String(c.repeat))
                               : QStringLiteral("NULL")));
        QProcess tool;
        std::unique_ptr<TqzConnection> holder;
        if (c.otherProgram) {
            start(tool);
            ASSERT_TRUE(
                run(tool, "UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID = 3;", "updated")
                    .contains("1 row updated"));
        } else {
            holder = connect(QStringLiteral("TEASHOP"));
            exec(*holder, "UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID = 3");
        }
        // Due, and this program's scheduler waits for the lock.
        while (QDateTime::currentDateTimeUtc() < due.addMSecs(1500))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QElapsedTimer logoff;
        logoff.start();
        admin.reset();
        holder.reset(); // its work is rolled back
        EXPECT_LT(logoff.elapsed(), lockTimeoutMs / 2);
        if (c.otherProgram) {
            EXPECT_TRUE(run(tool, "ROLLBACK;", "Rollback").contains("Rollback complete"));
            tool.closeWriteChannel();
            ASSERT_TRUE(tool.waitForFinished(60000));
        }

        admin = connect(QStringLiteral("QSADMIN"));
        const QString ran =
            QStringLiteral("SELECT COUNT(*) FROM DBA_SCHEDULER_JOB_LOG WHERE JOB_NAME = '%1'").arg(job);
        QElapsedTimer waited;
        waited.start();
        while (rows(*admin, ran) != QStringList{"1"} && waited.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(
            rows(*admin, QStringLiteral("SELECT STATUS FROM DBA_SCHEDULER_JOB_RUN_DETAILS WHERE JOB_NAME = "
                                        "'%1'")
                             .arg(job)),
            QStringList{"SUCCEEDED"});
        EXPECT_EQ(
            rows(*admin, QStringLiteral("SELECT COUNT(*) FROM TEASHOP.TICKS WHERE NAME = '%1'").arg(job)),
            QStringList{"1"});
        EXPECT_EQ(rows(*admin,
                       QStringLiteral(
                           "SELECT RUN_COUNT, STATE, CASE WHEN NEXT_RUN_DATE IS NULL THEN 0 ELSE 1 END FROM "
                           "DBA_SCHEDULER_JOBS WHERE JOB_NAME = '%1'")
                           .arg(job)),
                  QStringList{QStringLiteral("1|%1").arg(QLatin1String(c.after))});
    }
}

TEST_F(SessionsOfTwoProcesses, TheWholeInstanceIsTracedWhileSqlTraceIsOn)
{
    const auto traceOf = [&](const QString& sid) { return readTrace(traceFile(sid)); };
    // A session of another process that was there before, and one that comes after.
    QProcess tool;
    start(tool);
    run(tool, "SELECT 'before' FROM DUAL;", "before");
    const QString toolSid = toolRow(tool, "SID");
    exec(*admin, "ALTER SYSTEM SET SQL_TRACE = TRUE");
    EXPECT_EQ(rows(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'"), QStringList{"TRUE"});
    run(tool, "SELECT COUNT(*) FROM TEA_SHOP WHERE SHOP_CODE = 'TKY1';", "COUNT");
    std::unique_ptr<TqzConnection> later = connect(QStringLiteral("TEAREAD"));
    rows(*later, "SELECT SHOP_CODE FROM TEASHOP.TEA_SHOP WHERE SHOP_CODE = 'TKY1'");
    const QString laterSid = rows(*later, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    exec(*admin, "ALTER SYSTEM SET SQL_TRACE = FALSE");
    run(tool, "SELECT 'after' FROM DUAL;", "after");
    rows(*later, "SELECT 'later after' FROM DUAL");

    const struct
    {
        QString sid;
        QString traced;
        QString untraced;
    } cases[] = {
        {toolSid, "SELECT COUNT(*) FROM TEA_SHOP WHERE SHOP_CODE = 'TKY1'", "'after'"},
        {laterSid, "SELECT SHOP_CODE FROM TEASHOP.TEA_SHOP WHERE SHOP_CODE = 'TKY1'", "'later after'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sid.toStdString());
        const QString trace = traceOf(c.sid);
        // The statement with its one row fetched.
        const QRegularExpression fetched(
            QStringLiteral(
                R"(PARSING IN CURSOR #(\d+) [^\n]*\n%1\nEND OF STMT\nPARSE #\1:[^\n]*\nEXEC #\1:[^\n]*)"
                R"(\nFETCH #\1:c=\d+,e=\d+,p=0,cr=\d+,cu=0,mis=0,r=1,dep=0,)")
                .arg(QRegularExpression::escape(c.traced)));
        EXPECT_TRUE(fetched.match(trace).hasMatch()) << trace.toStdString();
        EXPECT_FALSE(trace.contains(c.untraced)) << trace.toStdString();
    }
    tool.closeWriteChannel();
    tool.waitForFinished();
}

// A process that ends and a later one whose session gets the same SID: each session has a
// server process and a trace file of its own.
TEST_F(SessionsOfTwoProcesses, ALaterSessionOnTheSameSidTracesToAFileOfItsOwn)
{
    struct Traced
    {
        QString sid, spid, file;
    };
    const auto traceSession = [&](const QByteArray& marker) {
        QProcess tool;
        start(tool);
        run(tool, "ALTER SESSION SET SQL_TRACE = TRUE;", "altered");
        run(tool, "SELECT '" + marker + "' FROM DUAL;", QString::fromLatin1(marker));
        Traced t;
        t.sid = toolRow(tool, "SID");
        t.spid = rows(*admin, QStringLiteral("SELECT P.SPID FROM V$PROCESS P, V$SESSION S WHERE P.ADDR = "
                                             "S.PADDR AND S.SID = %1")
                                  .arg(t.sid))
                     .value(0);
        t.file = traceFile(t.sid);
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished());
        return t;
    };
    const Traced first = traceSession("first session");
    const Traced second = traceSession("second session");
    ASSERT_EQ(first.sid, second.sid);
    EXPECT_NE(first.spid, second.spid);
    ASSERT_NE(first.file, second.file);
    const QString firstTrace = readTrace(first.file);
    const QString secondTrace = readTrace(second.file);
    EXPECT_TRUE(firstTrace.contains("'first session'")) << firstTrace.toStdString();
    EXPECT_FALSE(firstTrace.contains("'second session'")) << firstTrace.toStdString();
    EXPECT_TRUE(secondTrace.contains("'second session'")) << secondTrace.toStdString();
    EXPECT_FALSE(secondTrace.contains("'first session'")) << secondTrace.toStdString();
    EXPECT_TRUE(secondTrace.contains(QStringLiteral("Unix process pid: %1,").arg(second.spid)))
        << secondTrace.toStdString();
}

// The library and dictionary caches and the redo size move with the work of another process:
// a text parsed the first time misses, again it hits, each run pins it and the tables it uses;
// DDL changes the dictionary; redo grows by the bytes the rows changed.
TEST_F(SessionsOfTwoProcesses, CachesAndRedoMoveWithAnotherProcessWork)
{
    QProcess tool;
    start(tool);
    run(tool, "CREATE TABLE T_REDO (N NUMBER, S VARCHAR2(500));", "created");
    enum { Gets, GetHits, Pins, PinHits, TablePins, DictGets, DictMisses, DictChanges, Redo, Count };
    const QString read = QStringLiteral(
        "SELECT L.GETS, L.GETHITS, L.PINS, L.PINHITS, T.PINS, R.GETS, R.GETMISSES, R.MODIFICATIONS, S.VALUE "
        "FROM V$LIBRARYCACHE L, V$LIBRARYCACHE T, V$ROWCACHE R, V$SYSSTAT S WHERE L.NAMESPACE = 'SQL AREA' "
        "AND T.NAMESPACE = 'TABLE/PROCEDURE' AND R.PARAMETER = 'dc_objects' AND S.NAME = 'redo size'");
    const auto figures = [&] {
        std::array<qint64, Count> out{};
        const QStringList cells = rows(*admin, read).value(0).split(QLatin1Char('|'));
        for (int i = 0; i < Count; ++i)
            out[i] = cells.value(i).toLongLong();
        return out;
    };
    figures(); // the reading's own text is loaded once
    const struct
    {
        const char* statement;
        const char* answer;
        // What the statement adds (the reading itself adds one hit and one pin hit of its text);
        // -1: grows.
        std::array<qint64, Count> delta;
    } cases[] = {
        // A text new to the instance is a miss of the library cache and of the dictionary; the
        // table it reads (DUAL) is looked up and pinned.
        {"SELECT 'first' AS W FROM DUAL;", "first", {1, 0, 1, 0, 1, 2, 1, 0, 0}},
        // Parsed again: hits.
        {"SELECT 'first' AS W FROM DUAL;", "first", {1, 1, 1, 1, 1, 1, 0, 0, 0}},
        // A row inserted (its table looked up and pinned): its values' bytes with a length byte each (a
        // number as 8 bytes), a
        // header for the row and one for the statement.
        {"INSERT INTO T_REDO VALUES (1, RPAD('x', 100, 'x'));",
         "created",
         {1, 0, 1, 0, 1, 2, 1, 0, 100 + 60 + 9 + 101}},
        {"INSERT INTO T_REDO VALUES (2, RPAD('x', 400, 'x'));",
         "created",
         {1, 0, 1, 0, 1, 2, 1, 0, 100 + 60 + 9 + 401}},
        // Only the changed column: its old and new value, on each row.
        {"UPDATE T_REDO SET N = N + 10;", "updated", {1, 0, 1, 0, 1, 2, 1, 0, 100 + 2 * (60 + 9 + 9)}},
        {"UPDATE T_REDO SET S = 'y' WHERE N = 11;", "updated", {1, 0, 1, 0, 1, 2, 1, 0, 100 + 60 + 101 + 2}},
        // A deleted row's image.
        {"DELETE FROM T_REDO WHERE N = 12;", "deleted", {1, 0, 1, 0, 1, 2, 1, 0, 100 + 60 + 9 + 401}},
        {"CREATE INDEX T_REDO_N ON T_REDO (N);", "created", {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const auto before = figures();
        const QString said = run(tool, c.statement, QString::fromLatin1(c.answer));
        ASSERT_TRUE(said.contains(QLatin1String(c.answer))) << said.toStdString();
        const auto after = figures();
        for (int i = 0; i < Count; ++i) {
            SCOPED_TRACE(i);
            const qint64 own = i == GetHits || i == PinHits || i == Gets || i == Pins ? 1 : 0;
            if (c.delta[i] >= 0)
                EXPECT_EQ(after[i] - before[i], c.delta[i] + own);
        }
        if (c.delta[DictChanges] < 0)
            EXPECT_GE(after[DictChanges] - before[DictChanges], 1);
    }
}

TEST_F(SessionsOfTwoProcesses, AnAutonomousCommitReachesAnotherProcessWithoutTheCallersWork)
{
    exec(*admin, "CREATE TABLE TEASHOP.DATA_T (N NUMBER)");
    exec(*admin, "CREATE TABLE TEASHOP.LOG_T (MSG VARCHAR2(100))");
    exec(*admin, "CREATE OR REPLACE PROCEDURE TEASHOP.LOG_IT(p VARCHAR2) IS PRAGMA AUTONOMOUS_TRANSACTION; "
                 "BEGIN\n  INSERT INTO LOG_T VALUES (p);\n  COMMIT;\nEND;");
    QProcess tool;
    start(tool);
    EXPECT_TRUE(run(tool, "EXEC LOG_IT('from the tool')", "completed")
                    .contains("PL/SQL procedure successfully completed"));
    EXPECT_TRUE(run(tool, "INSERT INTO DATA_T VALUES (1);", "created").contains("1 row created"));
    // The tool's autonomous commit is here, its pending row is not.
    EXPECT_EQ(rows(*admin, "SELECT MSG FROM TEASHOP.LOG_T"), QStringList{"from the tool"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM TEASHOP.DATA_T"), QStringList{"0"});
    EXPECT_TRUE(run(tool, "ROLLBACK;", "Rollback").contains("Rollback complete"));
    // Here the caller's own pending row holds the write lock; with none, the autonomous commit
    // reaches the tool.
    auto owner = connect(QStringLiteral("TEASHOP"));
    EXPECT_EQ(error(*owner, "BEGIN INSERT INTO DATA_T VALUES (9); LOG_IT('here'); END;"),
              "ORA-00060: deadlock detected while waiting for resource\n"
              "ORA-06512: at \"TEASHOP.LOG_IT\", line 2\nORA-06512: at line 1");
    EXPECT_EQ(error(*owner, "BEGIN LOG_IT('here'); END;"), "");
    EXPECT_TRUE(run(tool, "SELECT MSG FROM LOG_T ORDER BY MSG;", "here").contains("here"));
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(60000));
}

// Two processes inserting into one table in turn, row by row from PL/SQL, each committing
// before the other goes on: every row has a rowid of its own.
TEST_F(SessionsOfTwoProcesses, RowsTwoProcessesInsertInTurnHaveRowidsOfTheirOwn)
{
    exec(*admin, "CREATE TABLE TEASHOP.TURNS (ID NUMBER, BY_WHOM VARCHAR2(10))");
    auto owner = connect(QStringLiteral("TEASHOP"));
    QProcess tool;
    start(tool);
    const QString block =
        QStringLiteral("BEGIN FOR i IN 1 .. 3 LOOP INSERT INTO TURNS VALUES (%1 + i, '%2'); "
                       "END LOOP; COMMIT; END;");
    for (int turn = 0; turn < 3; ++turn) {
        EXPECT_EQ(error(*owner, block.arg(turn * 20).arg(QStringLiteral("here"))), "");
        EXPECT_TRUE(
            run(tool, block.arg(turn * 20 + 10).arg(QStringLiteral("tool")).toUtf8() + "\n/", "completed")
                .contains("PL/SQL procedure successfully completed"));
    }
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) || '/' || COUNT(DISTINCT ROWID) FROM TURNS"),
              QStringList{"18/18"});
    // A row read by its ROWID is the row that had it.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM TURNS T WHERE (SELECT U.ID FROM TURNS U WHERE U.ROWID = "
                           "T.ROWID) = T.ID"),
              QStringList{"18"});
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(60000));
}
