// The instance as its administration windows change it: ALTER SYSTEM SET and RESET with
// V$PARAMETER and V$SPPARAMETER, the redo log groups with SWITCH LOGFILE and ADD / DROP
// LOGFILE, and the memory views.

#include "sampletestenv.h"

#include <QFile>
#include <QRegularExpression>

using namespace dbtest;

namespace {

class Instance : public SeedUsersFixture
{
protected:
    QString parameter(const char* name, const char* columns = "VALUE, DISPLAY_VALUE, ISDEFAULT, ISMODIFIED")
    {
        return rows(*admin, QStringLiteral("SELECT %1 FROM V$PARAMETER WHERE NAME = '%2'")
                                .arg(QLatin1String(columns), QLatin1String(name)))
            .value(0);
    }
    // A session's trace file, named as the trace window names it.
    QString traceOf(TqzConnection& traced)
    {
        const QString folder =
            rows(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest'").value(0);
        const QString dbName = rows(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name'").value(0);
        const QString sid = rows(traced, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
        const QString spid = rows(*admin, QStringLiteral("SELECT P.SPID FROM V$PROCESS P, V$SESSION S WHERE "
                                                         "P.ADDR = S.PADDR AND S.SID = %1")
                                              .arg(sid))
                                 .value(0);
        QFile file(QStringLiteral("%1/%2_ora_%3.trc").arg(folder, dbName, spid));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }
    QString spfile(const char* name)
    {
        return rows(*admin, QStringLiteral(
                                "SELECT VALUE, ISSPECIFIED, UPDATE_COMMENT FROM V$SPPARAMETER WHERE NAME = "
                                "'%1'")
                                .arg(QLatin1String(name)))
            .value(0);
    }
};

} // namespace

TEST_F(Instance, AlterSystemSetFollowsItsScope)
{
    EXPECT_EQ(parameter("open_cursors"), "300|300|FALSE|FALSE");
    EXPECT_EQ(spfile("open_cursors"), "300|TRUE|<null>");

    exec(*admin, "ALTER SYSTEM SET open_cursors = 500 SCOPE = MEMORY");
    EXPECT_EQ(parameter("open_cursors"), "500|500|FALSE|SYSTEM_MOD");
    EXPECT_EQ(spfile("open_cursors"), "300|TRUE|<null>");

    exec(*admin, "ALTER SYSTEM SET open_cursors = 800 COMMENT = '負荷試験' SCOPE = SPFILE");
    EXPECT_EQ(parameter("open_cursors"), "500|500|FALSE|SYSTEM_MOD");
    EXPECT_EQ(spfile("open_cursors"), "800|TRUE|負荷試験");

    // BOTH is the default; sizes are kept in bytes and shown as written.
    exec(*admin, "alter system set pga_aggregate_target=1G");
    EXPECT_EQ(parameter("pga_aggregate_target"), "1073741824|1G|FALSE|SYSTEM_MOD");
    EXPECT_EQ(spfile("pga_aggregate_target"), "1G|TRUE|<null>");

    exec(*admin, "ALTER SYSTEM SET cursor_sharing = force");
    EXPECT_EQ(parameter("cursor_sharing", "VALUE"), "FORCE");
    // Another session sees the change at once, without a new logon.
    std::unique_ptr<TqzConnection> other = connect(QStringLiteral("SYSTEM"));
    EXPECT_EQ(rows(*other, "SELECT VALUE FROM V$SYSTEM_PARAMETER WHERE NAME = 'cursor_sharing'"),
              QStringList{"FORCE"});

    exec(*other, "ALTER SYSTEM RESET open_cursors SCOPE = BOTH");
    EXPECT_EQ(parameter("open_cursors"), "300|300|FALSE|FALSE");
    EXPECT_EQ(spfile("open_cursors"), "<null>|FALSE|<null>");
}

TEST_F(Instance, AlterSystemSetRefusals)
{
    const std::vector<SqlCase> cases = {
        {"ALTER SYSTEM SET no_such_parameter = 1", {}, "ORA-02065: illegal option for ALTER SYSTEM"},
        {"ALTER SYSTEM SET processes = 500",
         {},
         "ORA-02095: specified initialization parameter cannot be modified"},
        {"ALTER SYSTEM SET sessions = 600",
         {},
         "ORA-02095: specified initialization parameter cannot be modified"},
        {"ALTER SYSTEM SET open_cursors = 'many'", {}, "ORA-02017: integer value required"},
        {"ALTER SYSTEM SET sql_trace = maybe", {}, "ORA-00096: invalid value MAYBE for parameter sql_trace"},
        {"ALTER SYSTEM SET open_cursors = 400 SCOPE = EVERYWHERE", {}, "ORA-00905: missing keyword"},
        {"ALTER SYSTEM SET open_cursors = 400 NOW", {}, "ORA-00933: SQL command not properly ended"},
    };
    expectCases(*admin, cases);
    exec(*admin, "ALTER SYSTEM SET processes = 500 SCOPE = SPFILE");
    EXPECT_EQ(spfile("processes"), "500|TRUE|<null>");
    EXPECT_EQ(parameter("processes", "VALUE"), "300");
    EXPECT_EQ(error(*owner, "ALTER SYSTEM SET open_cursors = 400"), "ORA-01031: insufficient privileges");

    exec(*admin, "ALTER SYSTEM RESET processes SCOPE = SPFILE");
    EXPECT_EQ(spfile("processes"), "<null>|FALSE|<null>");
}

TEST_F(Instance, RedoLogGroupsSwitchAndChange)
{
    const QString groups = "SELECT GROUP#, SEQUENCE#, MEMBERS, STATUS FROM V$LOG ORDER BY GROUP#";
    EXPECT_EQ(rows(*admin, groups), QStringList({"1|41|2|INACTIVE", "2|42|2|INACTIVE", "3|43|2|CURRENT"}));
    EXPECT_EQ(rows(*admin, "SELECT MEMBER FROM V$LOGFILE WHERE GROUP# = 1 ORDER BY MEMBER"),
              QStringList({"/u01/oradata/QSDEMO/redo01a.log", "/u01/oradata/QSDEMO/redo01b.log"}));

    exec(*admin, "ALTER SYSTEM SWITCH LOGFILE");
    EXPECT_EQ(rows(*admin, groups), QStringList({"1|44|2|CURRENT", "2|42|2|INACTIVE", "3|43|2|ACTIVE"}));
    EXPECT_EQ(rows(*admin, "SELECT FIRST_TIME FROM V$LOG WHERE GROUP# = 1"),
              QStringList{"2026-12-14 10:30:15"});

    exec(*admin, "ALTER DATABASE ADD LOGFILE GROUP 4 ('/u01/oradata/QSDEMO/redo04a.log', "
                 "'/u01/oradata/QSDEMO/redo04 b''s.log') SIZE 100M");
    exec(*admin, "ALTER DATABASE ADD LOGFILE MEMBER '/u02/redo02c.log' TO GROUP 2");
    EXPECT_EQ(
        rows(*admin, "SELECT GROUP#, BYTES, MEMBERS, STATUS FROM V$LOG WHERE GROUP# IN (2, 4) ORDER BY 1"),
        QStringList({"2|209715200|3|INACTIVE", "4|104857600|2|UNUSED"}));
    EXPECT_EQ(rows(*admin, "SELECT MEMBER FROM V$LOGFILE WHERE GROUP# = 4 ORDER BY MEMBER"),
              QStringList({"/u01/oradata/QSDEMO/redo04 b's.log", "/u01/oradata/QSDEMO/redo04a.log"}));

    const std::vector<SqlCase> refused = {
        {"ALTER DATABASE DROP LOGFILE GROUP 1", {}, "ORA-01623: log 1 is current log for instance qsdemo"},
        {"ALTER DATABASE DROP LOGFILE GROUP 3",
         {},
         "ORA-01624: log 3 needed for crash recovery of instance qsdemo"},
        {"ALTER DATABASE DROP LOGFILE GROUP 9", {}, "ORA-01185: logfile group number 9 is invalid"},
        {"ALTER DATABASE ADD LOGFILE GROUP 2 ('/x.log')", {}, "ORA-01184: logfile group 2 already exists"},
        {"ALTER DATABASE ADD LOGFILE MEMBER '/u02/redo02c.log' TO GROUP 4",
         {},
         "ORA-01577: cannot add log file '/u02/redo02c.log' - file already part of database"},
        {"ALTER DATABASE DROP LOGFILE MEMBER '/u01/oradata/QSDEMO/redo01a.log'",
         {},
         "ORA-01609: log 1 is the current log for thread 1 - cannot drop members"},
        {"ALTER DATABASE DROP LOGFILE MEMBER '/nowhere.log'", {}, "ORA-01516: nonexistent log file"},
    };
    expectCases(*admin, refused);
    EXPECT_EQ(error(*owner, "ALTER SYSTEM SWITCH LOGFILE"), "ORA-01031: insufficient privileges");

    exec(*admin, "ALTER DATABASE DROP LOGFILE MEMBER '/u02/redo02c.log'");
    exec(*admin, "ALTER DATABASE DROP LOGFILE GROUP 2");
    EXPECT_EQ(rows(*admin, "SELECT GROUP# FROM V$LOG ORDER BY 1"), QStringList({"1", "3", "4"}));
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM V$LOGFILE"), QStringList{"6"});

    sample::Knobs knobs = database->knobs();
    knobs.rds = true;
    database->setKnobs(knobs);
    EXPECT_EQ(error(*admin, "ALTER SYSTEM SWITCH LOGFILE"), "ORA-01031: insufficient privileges");
}

TEST_F(Instance, MemoryViewsHoldFiguresThatFitTheParameters)
{
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*), SUM(VALUE) FROM V$SGA"), QStringList{"4|1610369344"});
    EXPECT_EQ(
        rows(*admin, "SELECT COUNT(*) FROM V$SGASTAT WHERE POOL = 'shared pool' AND NAME = 'free memory'"),
        QStringList{"1"});
    EXPECT_EQ(rows(*admin, "SELECT VALUE FROM V$PGASTAT WHERE NAME = 'aggregate PGA target parameter'"),
              QStringList{"536870912"});
    for (const char* view : {"V$SHARED_POOL_ADVICE", "V$DB_CACHE_ADVICE", "V$PGA_TARGET_ADVICE"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(rows(*admin, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(view))),
                  QStringList{"11"});
    }
    EXPECT_EQ(rows(*admin, "SELECT ESTD_PHYSICAL_READ_FACTOR FROM V$DB_CACHE_ADVICE WHERE SIZE_FACTOR = 1"),
              QStringList{"1"});
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM V$SGA"), "ORA-00942: table or view does not exist");
}

TEST_F(Instance, SqlTraceWritesTheStatementsInOraclesLayout)
{
    std::unique_ptr<TqzConnection> dba = connect(QStringLiteral("SYSTEM"));
    exec(*dba, "ALTER SESSION SET SQL_TRACE = TRUE");
    const QString sid = rows(*dba, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT SQL_TRACE FROM V$SESSION WHERE SID = %1").arg(sid)),
              QStringList{"ENABLED"});
    const QString update = "UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID IN (1, 2)";
    exec(*dba, update);
    exec(*dba, "ALTER USER TEAREAD IDENTIFIED BY \"Secret#1\"");
    exec(*dba, "ALTER SESSION SET SQL_TRACE = FALSE");
    exec(*dba, "SELECT 'after' FROM DUAL");
    EXPECT_EQ(rows(*admin, QStringLiteral("SELECT SQL_TRACE FROM V$SESSION WHERE SID = %1").arg(sid)),
              QStringList{"DISABLED"});

    const QString trace = traceOf(*dba);
    const QString serial =
        rows(*admin, QStringLiteral("SELECT SERIAL# FROM V$SESSION WHERE SID = %1").arg(sid)).value(0);
    EXPECT_TRUE(trace.startsWith("Trace file ")) << trace.left(200).toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("*** SESSION ID:(%1.%2) ").arg(sid, serial)));
    const QRegularExpression statement(
        QStringLiteral(
            R"(\n=====================\nPARSING IN CURSOR #(\d+) len=%1 dep=0 uid=\d+ oct=6 lid=\d+ )"
            R"(tim=\d+ hv=\d+ ad='[0-9a-f]+' sqlid='[0-9a-z]{13}'\n%2\n)"
            R"(END OF STMT\nPARSE #\1:c=\d+,e=\d+,p=0,cr=0,cu=0,mis=1,r=0,dep=0,og=1,plh=0,tim=\d+\n)"
            R"(EXEC #\1:c=\d+,e=\d+,p=0,cr=\d+,cu=2,mis=0,r=2,dep=0,og=1,plh=0,tim=\d+\n)")
            .arg(update.size())
            .arg(QRegularExpression::escape(update)));
    EXPECT_TRUE(statement.match(trace).hasMatch()) << trace.toStdString();
    // The password is not kept, and nothing after tracing stopped.
    EXPECT_FALSE(trace.contains("Secret#1"));
    EXPECT_TRUE(trace.contains("\nALTER USER TEAREAD IDENTIFIED BY *\nEND OF STMT\n"));
    EXPECT_FALSE(trace.contains("'after'"));
    EXPECT_EQ(rows(*admin, "SELECT SQL_TEXT FROM V$SQL WHERE SQL_TEXT LIKE 'ALTER USER TEAREAD%'"),
              QStringList{"ALTER USER TEAREAD IDENTIFIED BY *"});
}

TEST_F(Instance, SqlTraceWritesFetchesAndFailures)
{
    std::unique_ptr<TqzConnection> dba = connect(QStringLiteral("SYSTEM"));
    exec(*dba, "ALTER SESSION SET SQL_TRACE = TRUE");
    const QString query = "SELECT CUSTOMER_ID FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID <= 3";
    EXPECT_EQ(rows(*dba, query).size(), 3);
    const QString duplicate = "INSERT INTO TEASHOP.TEA_CUSTOMER SELECT * FROM TEASHOP.TEA_CUSTOMER WHERE "
                              "CUSTOMER_ID = 1";
    EXPECT_EQ(error(*dba, duplicate).left(9), "ORA-00001");
    const QString missing = "SELECT * FROM TEASHOP.NO_SUCH_TABLE";
    EXPECT_EQ(error(*dba, missing).left(9), "ORA-00942");
    exec(*dba, "ALTER SESSION SET SQL_TRACE = FALSE");
    const QString trace = traceOf(*dba);

    // The query's rows come with its fetches.
    const QRegularExpression queryBlock(
        QStringLiteral(R"(PARSING IN CURSOR #(\d+) [^\n]*\n%1\nEND OF STMT\nPARSE #\1:[^\n]*\n)"
                       R"(EXEC #\1:[^\n]*,r=0,[^\n]*\n((?:FETCH #\1:[^\n]*\n)+))")
            .arg(QRegularExpression::escape(query)));
    const QRegularExpressionMatch block = queryBlock.match(trace);
    ASSERT_TRUE(block.hasMatch()) << trace.toStdString();
    qint64 fetched = 0;
    const QRegularExpression rowsOf(QStringLiteral(",r=(\\d+),"));
    for (auto it = rowsOf.globalMatch(block.captured(2)); it.hasNext();)
        fetched += it.next().captured(1).toLongLong();
    EXPECT_EQ(fetched, 3) << block.captured(2).toStdString();

    // A statement that fails at its execution: PARSE, EXEC and the error.
    const QRegularExpression failedBlock(
        QStringLiteral(R"(PARSING IN CURSOR #(\d+) [^\n]*\n%1\nEND OF STMT\nPARSE #\1:[^\n]*\n)"
                       R"(EXEC #\1:[^\n]*\nERROR #\1:err=1 tim=\d+\n)")
            .arg(QRegularExpression::escape(duplicate)));
    EXPECT_TRUE(failedBlock.match(trace).hasMatch()) << trace.toStdString();
    // One that cannot be parsed: its error with its text.
    const QRegularExpression parseError(
        QStringLiteral(R"(\n=====================\nPARSE ERROR #\d+:len=%1 dep=0 uid=\d+ oct=3 lid=\d+ )"
                       R"(tim=\d+ err=942\n%2\n)")
            .arg(missing.size())
            .arg(QRegularExpression::escape(missing)));
    EXPECT_TRUE(parseError.match(trace).hasMatch()) << trace.toStdString();
}

TEST_F(Instance, DbmsSystemTracesAnotherSessionForSys)
{
    std::unique_ptr<TqzConnection> sys = connect(QStringLiteral("QSADMIN"), QStringLiteral("SysDBA"));
    const QString id =
        rows(*admin, "SELECT SID || ', ' || SERIAL# FROM V$SESSION WHERE USERNAME = 'TEAREAD'").value(0);
    EXPECT_TRUE(
        error(*admin,
              QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(%1, TRUE); END;").arg(id))
            .contains("PLS-00201: identifier 'DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION' must be declared"));
    EXPECT_TRUE(error(*sys, "BEGIN DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(9999, 1, TRUE); END;")
                    .contains("ORA-00030: User session ID does not exist."));

    exec(*sys, QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(%1, TRUE); END;").arg(id));
    rows(*reader, "SELECT NAME FROM TEASHOP.TEA_SHOP WHERE ROWNUM = 1");
    exec(*sys, QStringLiteral("BEGIN DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(%1, FALSE); END;").arg(id));
    const QString trace = traceOf(*reader);
    EXPECT_TRUE(trace.contains("\nSELECT NAME FROM TEASHOP.TEA_SHOP WHERE ROWNUM = 1\nEND OF STMT\n"))
        << trace.toStdString();
}

TEST_F(Instance, RdsProceduresAddDropAndSwitchRedoLogs)
{
    sample::Knobs knobs = database->knobs();
    knobs.rds = true;
    database->setKnobs(knobs);
    exec(*admin, "BEGIN RDSADMIN.RDSADMIN_UTIL.ADD_LOGFILE(104857600); END;");
    EXPECT_EQ(rows(*admin, "SELECT GROUP#, BYTES, MEMBERS, STATUS FROM V$LOG WHERE GROUP# = 4"),
              QStringList{"4|104857600|1|UNUSED"});
    EXPECT_EQ(rows(*admin, "SELECT MEMBER FROM V$LOGFILE WHERE GROUP# = 4"),
              QStringList{"/rdsdbdata/db/QSDEMO_A/onlinelog/o1_mf_4_rds.log"});
    exec(*admin, "BEGIN RDSADMIN.RDSADMIN_UTIL.DROP_LOGFILE(4); END;");
    EXPECT_EQ(rows(*admin, "SELECT GROUP# FROM V$LOG ORDER BY 1"), QStringList({"1", "2", "3"}));
    exec(*admin, "BEGIN RDSADMIN.RDSADMIN_UTIL.SWITCH_LOGFILE; END;");
    EXPECT_EQ(rows(*admin, "SELECT GROUP# FROM V$LOG WHERE STATUS = 'CURRENT'"), QStringList{"1"});
    // The procedures' own refusals come back as the statements' errors.
    EXPECT_TRUE(error(*admin, "BEGIN RDSADMIN.RDSADMIN_UTIL.DROP_LOGFILE(1); END;").contains("ORA-01623"));

    knobs.rds = false;
    database->setKnobs(knobs);
    EXPECT_TRUE(error(*admin, "BEGIN RDSADMIN.RDSADMIN_UTIL.SWITCH_LOGFILE; END;").contains("PLS-00201"));
}
