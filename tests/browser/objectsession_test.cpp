// The sessions, facts and SQL services of a logon, against the sample database.

#include "browserfixture.h"

#include "common/qzsubdialogs.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"

#include <QDialog>
#include <QLabel>
#include <QTimer>

namespace {

QString ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return {};
}

QString Scalar(TqzObjectSession& session, const QString& sql)
{
    TqzQuery* query = session.OpenSQL(sql);
    const QString value = query->eof() ? QStringLiteral("<none>") : query->fields(0).asString();
    query->close();
    return value;
}

} // namespace

TEST(ParseDBVersion, ReadsFiveDottedParts)
{
    struct Case
    {
        const char* text;
        int dbVer;
        int dbVerEx;
        bool ok;
    };
    const Case cases[] = {
        {"12.1.0.2.0", 120100, 12010002, true},  {"19.0.0.0.0", 190000, 19000000, true},
        {"9.2.0.8.0", 90200, 9020008, true},     {"11.2.0.4.0.1", 110200, 11020004, true},
        {"12.1.0.2", 999999, 99999999, false}, // four parts
        {"12.x.0.2.0", 999999, 99999999, false}, {"", 999999, 99999999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int ver = -1, verEx = -1;
        EXPECT_EQ(ParseDBVersion(QString::fromLatin1(c.text), &ver, &verEx), c.ok);
        EXPECT_EQ(ver, c.dbVer);
        EXPECT_EQ(verEx, c.dbVerEx);
    }
}

TEST_F(SampleLogonTest, VersionFactsFollowTheServerTextOrTheForcedVersion)
{
    struct Case
    {
        const char* server;
        bool unreadable;
        int forced;
        int dbVer;
        int dbVerEx;
    };
    const Case cases[] = {
        {"12.1.0.2.0", false, 0, 120100, 12010002},
        {"19.0.0.0.0", false, 0, 190000, 19000000},
        {"10.2.0.5.0", false, 0, 100200, 10020005},
        {"12.1.0.2", false, 0, 999999, 99999999},      // cannot be parsed
        {"19.0.0.0.0", true, 0, 0, 0},                 // cannot be read: the logon still succeeds
        {"19.0.0.0.0", false, 120100, 120100, 120100}, // forced: the server is not asked
        {"19.0.0.0.0", true, 112040, 112040, 112040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + (c.unreadable ? " unreadable" : "") + " forced " +
                     std::to_string(c.forced));
        sample::Knobs knobs = database->knobs();
        knobs.version = QString::fromLatin1(c.server);
        knobs.versionUnreadable = c.unreadable;
        database->setKnobs(knobs);
        TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
        logon.ForcedVersion = c.forced;
        auto session = Open(logon);
        EXPECT_TRUE(session->dbsMain->connected());
        EXPECT_EQ(session->DBVer, c.dbVer);
        EXPECT_EQ(session->DBVerEx, c.dbVerEx);
    }
}

TEST_F(SampleLogonTest, FactsOfAnAdministratorAndOfAPlainUser)
{
    auto admin = Open(QStringLiteral("QSADMIN"));
    EXPECT_TRUE(admin->DBAMODE);
    EXPECT_GT(admin->MYSID, 0);
    EXPECT_EQ(QString::number(admin->MYSID),
              Scalar(*admin, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL"));
    EXPECT_FALSE(admin->dbsMain->param("Instance").isEmpty()) << "the instance name is read from V$INSTANCE";
    EXPECT_EQ(admin->G_sCharSet, "UTF8");
    EXPECT_EQ(admin->G_nAcsPoint, 0);

    auto plain = Open(QStringLiteral("TEASHOP"));
    EXPECT_FALSE(plain->DBAMODE);
    EXPECT_GT(plain->MYSID, 0);
    EXPECT_NE(plain->MYSID, admin->MYSID);
    EXPECT_EQ(plain->dbsMain->param("Instance"), "") << "no access to V$INSTANCE does not stop the logon";
}

TEST_F(SampleLogonTest, MainSessionParametersNameTheSessionUserAndHoldNoPassword)
{
    TqzObjectLogon logon = Logon(QStringLiteral("teashop"));
    logon.Mode = lmNormal;
    auto session = Open(logon);
    EXPECT_EQ(session->UserName(), "TEASHOP") << "the session user as the server reports it";
    EXPECT_EQ(session->dbsMain->param("MetadefSchema"), "teashop");
    EXPECT_EQ(session->dbsMain->param("AuthMode"), "Normal");
    EXPECT_EQ(session->dbsMain->param("OSAuthent"), "No");
    EXPECT_EQ(session->dbsMain->param("CharacterSet"), "UTF8");
    for (TqzConnection* c : {session->dbsMain, session->dbsBG, session->dbsTrace}) {
        EXPECT_FALSE(c->params().join('\n').contains("teashop", Qt::CaseSensitive) &&
                     c->params().join('\n').contains("Password", Qt::CaseInsensitive))
            << c->params().join(", ").toStdString();
        EXPECT_EQ(c->param("Password"), "");
    }
    EXPECT_EQ(session->ConnectString(), "TEASHOP/teashop@" + identifier);
    EXPECT_EQ(session->dbsTrace->param("AuthMode"), "SysDBA");
    EXPECT_EQ(session->dbsBG->param("AuthMode"), "Normal");
}

TEST_F(SampleLogonTest, AFailedLogonThrowsTheServerError)
{
    TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
    logon.Password = QStringLiteral("wrong");
    TqzObjectSession session;
    const QString error = ErrorOf([&] { session.Logon(logon); });
    EXPECT_TRUE(error.startsWith("ORA-01017")) << error.toStdString();
    EXPECT_FALSE(session.dbsMain->connected());
    EXPECT_EQ(session.dbsMain->param("Password"), "") << "the password does not stay behind";
}

TEST_F(SampleLogonTest, OnlyTheMainSessionConnectsTheOthersOnDemand)
{
    auto session = Open(QStringLiteral("SYSTEM"));
    EXPECT_FALSE(session->dbsBG->connected());
    EXPECT_FALSE(session->dbsTrace->connected());

    session->OpenBackground();
    ASSERT_TRUE(session->dbsBG->connected());
    session->qryExecBG->setSQL("SELECT USER FROM DUAL");
    session->qryExecBG->open();
    EXPECT_EQ(session->qryExecBG->fields(0).asString(), "SYSTEM");
    session->qryExecBG->close();

    // SYSTEM is not in the sample's password file: its own credential is refused as SYSDBA,
    // another user's is taken.
    EXPECT_TRUE(ErrorOf([&] { session->LogonSysDBA(); }).startsWith("ORA-01031"));
    EXPECT_FALSE(session->dbsTrace->connected());
    sample::UserOptions sysdba;
    sysdba.sysdba = true;
    database->createUser(QStringLiteral("TRACER"), QStringLiteral("tracer"), sysdba);
    session->LogonSysDBA(QStringLiteral("TRACER"), QStringLiteral("tracer"));
    EXPECT_TRUE(session->dbsTrace->connected());
    EXPECT_EQ(session->dbsTrace->param("User_Name"), "TRACER");
    EXPECT_EQ(session->dbsTrace->param("Password"), "");

    session->CloseSessions();
    EXPECT_FALSE(session->dbsMain->connected());
    EXPECT_FALSE(session->dbsBG->connected());
    EXPECT_FALSE(session->dbsTrace->connected());
}

TEST_F(SampleLogonTest, ContainerTypeFromVersion12)
{
    struct Case
    {
        const char* version;
        const char* container;
        TDBType type;
    };
    const Case cases[] = {
        {"19.0.0.0.0", "none", dbtNomal},
        {"19.0.0.0.0", "root", dbtCDB},
        {"19.0.0.0.0", "pdb", dbtPDB},
        {"11.2.0.4.0", "root", dbtNomal}, // not asked before 12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.container);
        sample::Knobs knobs = database->knobs();
        knobs.version = QString::fromLatin1(c.version);
        knobs.container = QString::fromLatin1(c.container);
        database->setKnobs(knobs);
        EXPECT_EQ(Open(QStringLiteral("QSADMIN"))->G_wDBType, c.type);
    }
}

TEST_F(SampleLogonTest, WideClobRuleDependsOnVersionAndCharacterSet)
{
    struct Case
    {
        const char* version;
        const char* charSet;
        bool rule;
    };
    const Case cases[] = {
        {"10.2.0.5.0", "AL32UTF8", false}, {"11.2.0.4.0", "UTF8", false},   {"11.2.0.4.0", "AL32UTF8", true},
        {"11.2.0.4.0", "", true},          {"8.1.7.4.0", "JA16SJIS", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.charSet);
        database->setVersion(QString::fromLatin1(c.version));
        TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
        logon.CharSet = QString::fromLatin1(c.charSet);
        auto session = Open(logon);
        EXPECT_EQ(session->dbsMain->mapFieldType(TFieldType::ftMemo) == TFieldType::ftWideMemo, c.rule);
    }
}

TEST_F(SampleLogonTest, DateFormatOptionIsAppliedToTheSession)
{
    sample::Knobs knobs = database->knobs();
    knobs.statementLog = true;
    database->setKnobs(knobs);
    AppOption.DateFormat = QStringLiteral("yyyy/MM/dd");
    AppOption.TimeOracle = QStringLiteral("hh24:mi:ss");
    for (int option : {0, 1, 2}) {
        AppOption.NLSDateFormat = option;
        Open(QStringLiteral("TEASHOP"));
    }
    QStringList alters;
    for (const QString& entry : database->statementLog())
        if (entry.contains("NLS_DATE_FORMAT"))
            alters << entry.mid(entry.indexOf(": ") + 2);
    EXPECT_EQ(alters, (QStringList{"ALTER SESSION SET NLS_DATE_FORMAT = 'yyyy/MM/dd hh24:mi:ss'",
                                   "ALTER SESSION SET NLS_DATE_FORMAT = 'yyyy/MM/dd'"}));
}

TEST_F(SampleLogonTest, KeepAliveFollowsTheOptionsAndStopsWithoutASession)
{
    AppOption.KeepAliveEnabled = true;
    AppOption.KeepAliveInterval = 180;
    auto session = Open(QStringLiteral("TEASHOP"));
    EXPECT_TRUE(session->tmrConnect->isActive()) << "applied after the main session connected";
    EXPECT_EQ(session->tmrConnect->interval(), 180000);

    sample::Knobs knobs = database->knobs();
    knobs.statementLog = true;
    database->setKnobs(knobs);
    session->tmrConnectTimer();
    EXPECT_TRUE(database->statementLog().join('\n').contains("SELECT 1 FROM DUAL"))
        << database->statementLog().join('\n').toStdString();

    AppOption.KeepAliveEnabled = false;
    session->SetOptionKeepAlive();
    EXPECT_FALSE(session->tmrConnect->isActive());

    AppOption.KeepAliveEnabled = true;
    session->SetOptionKeepAlive();
    session->dbsMain->close();
    session->tmrConnectTimer();
    EXPECT_FALSE(session->tmrConnect->isActive()) << "a tick without a session switches the timer off";
}

// ---------------------------------------------------------------------------------------
// Services

class Services : public SampleLogonTest
{
protected:
    void SetUp() override
    {
        SampleLogonTest::SetUp();
        session = Open(QStringLiteral("TEASHOP"));
        session->ExecuteSQL("CREATE TABLE LOGBOOK (ID NUMBER, TXT VARCHAR2(100))");
    }
    void TearDown() override
    {
        session.reset();
        SampleLogonTest::TearDown();
    }
    QString Rows(const QString& sql)
    {
        QStringList out;
        TqzQuery* query = session->OpenSQL(sql);
        while (!query->eof()) {
            out << query->fields(0).asString();
            query->next();
        }
        query->close();
        return out.join(',');
    }
    std::unique_ptr<TqzObjectSession> session;
};

TEST_F(Services, ExecuteSQLRunsStatementsAndOpensQueriesWithoutReadingThem)
{
    session->ExecuteSQL("INSERT INTO LOGBOOK VALUES (1, 'one')");
    EXPECT_TRUE(session->dbsMain->inTransaction()) << "statements do not commit";
    session->ExecuteSQL("SELECT * FROM LOGBOOK");
    EXPECT_FALSE(session->qryExec->active());
    EXPECT_EQ(Rows("SELECT TXT FROM LOGBOOK"), "one");

    const QString error = ErrorOf([&] { session->ExecuteSQL("INSERT INTO NO_SUCH_TABLE VALUES (1)"); });
    EXPECT_TRUE(error.startsWith("ORA-00942")) << error.toStdString();
    EXPECT_FALSE(session->qryExec->active());

    session->ExecuteSQLWithParams("INSERT INTO LOGBOOK VALUES (:ID, :TXT)", {"2", "two"});
    EXPECT_EQ(Rows("SELECT TXT FROM LOGBOOK ORDER BY ID"), "one,two");
}

TEST_F(Services, ColonAndAmpersandTextReachTheServerUnchanged)
{
    sample::Knobs knobs = database->knobs();
    knobs.statementLog = true;
    database->setKnobs(knobs);
    // What matters is that the block arrives as written and no parameter is made of ":NEW":
    // the sample engine then keeps the trigger.
    const QString trigger = "CREATE OR REPLACE TRIGGER LOGBOOK_BI BEFORE INSERT ON LOGBOOK FOR EACH ROW\n"
                            "BEGIN\n  :NEW.TXT := UPPER(:NEW.TXT);\nEND;\n";
    const QString error = ErrorOf([&] { session->ExecuteSQL(trigger); });
    EXPECT_EQ(error, "") << error.toStdString();
    EXPECT_TRUE(session->qryExec->params().isEmpty());
    EXPECT_TRUE(database->statementLog().join('\n').contains(trigger))
        << database->statementLog().join('\n').toStdString();

    // The literal arrives unchanged and the trigger upper-cases it.
    session->ExecuteSQL("INSERT INTO LOGBOOK VALUES (1, 'tea &x and {y} !z :v')");
    EXPECT_EQ(Rows("SELECT TXT FROM LOGBOOK"), "TEA &X AND {Y} !Z :V");
    EXPECT_EQ(Rows("SELECT 'a&b' FROM DUAL"), "a&b");
}

TEST_F(Services, OpenSQLWithParamsBindsInOrderOfFirstAppearance)
{
    session->ExecuteSQL("INSERT INTO LOGBOOK VALUES (1, 'one')");
    session->ExecuteSQL("INSERT INTO LOGBOOK VALUES (2, 'two')");
    TqzQuery* query =
        session->OpenSQLWithParams("SELECT TXT || :SEP || :SEP FROM LOGBOOK WHERE ID = :ID", {"-", "2"});
    ASSERT_FALSE(query->eof());
    EXPECT_EQ(query->fields(0).asString(), "two--");
    query->next();
    EXPECT_TRUE(query->eof());

    // The next call closes the previous result.
    session->OpenSQL("SELECT 1 FROM DUAL");
    EXPECT_EQ(query->fields(0).asString(), "1");
    session->qryExec->close();

    query = session->OpenSQLNoBlobs("SELECT TXT FROM LOGBOOK ORDER BY ID", true);
    EXPECT_FALSE(query->fetchBlobs());
    EXPECT_EQ(query->fields(0).asString(), "one");
    query->close();
}

TEST_F(Services, ScriptsSplitOnLinesHoldingOnlyASlash)
{
    struct Case
    {
        const char* name;
        QStringList script;
        QString rows;
    };
    const Case cases[] = {
        {"last block without slash",
         {"INSERT INTO LOGBOOK VALUES (1, 'a')", "/", "INSERT INTO LOGBOOK VALUES (2, 'b')"},
         "a,b"},
        {"only slashes", {"/", "  /", "/"}, ""},
        {"blanks around the slash",
         {"INSERT INTO LOGBOOK VALUES (1, 'a')", " / ", "INSERT INTO LOGBOOK VALUES (2, 'b')", "/"},
         "a,b"},
        {"a statement keeps its lines",
         {"INSERT INTO LOGBOOK", "  VALUES (1, 'x", "/ y')", "/", "", "  ", "/"},
         "x\n/ y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->ExecuteSQL("DELETE FROM LOGBOOK");
        session->ExecuteSQLScript(c.script, false);
        EXPECT_EQ(Rows("SELECT TXT FROM LOGBOOK ORDER BY ID"), c.rows);
    }

    // A slash followed by a comment is part of the statement, which then fails.
    session->ExecuteSQL("DELETE FROM LOGBOOK");
    const QString error = ErrorOf([&] {
        session->ExecuteSQLScript(
            {"INSERT INTO LOGBOOK VALUES (1, 'a')", "/ -- done", "INSERT INTO LOGBOOK VALUES (2, 'b')"},
            false);
    });
    EXPECT_TRUE(error.startsWith("ORA-")) << "one block holding both statements fails";
    EXPECT_EQ(Rows("SELECT TXT FROM LOGBOOK ORDER BY ID"), "");
}

TEST_F(Services, ScriptErrorsStopOrAreSkipped)
{
    const QStringList script = {"INSERT INTO LOGBOOK VALUES (1, 'a')", "/",
                                "INSERT INTO NO_SUCH VALUES (1)",      "/",
                                "INSERT INTO LOGBOOK VALUES (3, 'c')", "/"};
    const QString error = ErrorOf([&] { session->ExecuteSQLScript(script, false); });
    EXPECT_TRUE(error.startsWith("ORA-00942")) << error.toStdString();
    EXPECT_EQ(Rows("SELECT TXT FROM LOGBOOK ORDER BY ID"), "a") << "the rest of the script does not run";

    session->ExecuteSQL("DELETE FROM LOGBOOK");
    EXPECT_EQ(ErrorOf([&] { session->ExecuteSQLScript(script, true); }), "");
    EXPECT_EQ(Rows("SELECT TXT FROM LOGBOOK ORDER BY ID"), "a,c");
}

TEST_F(Services, VerStrComparesShortVersionsWithDBVerAndLongOnesWithDBVerEx)
{
    struct Case
    {
        const char* server;
        int forced;
        int version;
        bool first;
    };
    const Case cases[] = {
        {"12.1.0.2.0", 0, 12010002, true},    {"12.1.0.1.0", 0, 12010002, false},
        {"12.1.0.1.0", 0, 120100, true}, // six digits: the patch level does not count
        {"12.1.0.2.0", 0, 120200, false},     {"19.0.0.0.0", 90200, 100000, false},
        {"19.0.0.0.0", 100100, 100000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " " + std::to_string(c.forced) + " " +
                     std::to_string(c.version));
        database->setVersion(QString::fromLatin1(c.server));
        TqzObjectLogon logon = Logon(QStringLiteral("TEAREAD"));
        logon.ForcedVersion = c.forced;
        EXPECT_EQ(Open(logon)->VerStr(c.version, "S1", "S2"), c.first ? "S1" : "S2");
    }
}

TEST_F(Services, GetObjectFallsBackToAnyOwnerAndType)
{
    session->ExecuteSQL("CREATE VIEW LOGVIEW AS SELECT * FROM LOGBOOK");
    QStringList list{"stale"};
    session->GetObject(list, "TEASHOP", "VIEW");
    EXPECT_TRUE(list.contains("LOGVIEW"));
    EXPECT_FALSE(list.contains("LOGBOOK"));
    EXPECT_FALSE(list.contains("stale")) << "the list is cleared first";

    session->GetObject(list, "  ", "");
    EXPECT_TRUE(list.contains("LOGVIEW"));
    EXPECT_TRUE(list.contains("LOGBOOK"));
    EXPECT_TRUE(list.contains("DUAL")) << "objects of every owner the user can see";
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));

    session->GetObjectSchemaRequired(list, " ", "VIEW");
    EXPECT_TRUE(list.isEmpty());
    session->GetObjectSchemaRequired(list, "TEASHOP", " ");
    EXPECT_TRUE(list.contains("LOGVIEW"));
}

TEST_F(Services, GetObjectHidesRecycleBinObjectsFromVersion10)
{
    session->ExecuteSQL("CREATE TABLE SCRAP (ID NUMBER)");
    session->ExecuteSQL("DROP TABLE SCRAP");
    auto binNames = [](const QStringList& list) {
        QStringList bin;
        for (const QString& name : list)
            if (name.startsWith("BIN$"))
                bin << name;
        return bin;
    };

    QStringList list;
    session->GetObject(list, "TEASHOP", "TABLE");
    EXPECT_FALSE(list.contains("SCRAP"));
    EXPECT_TRUE(binNames(list).isEmpty()) << binNames(list).join(' ').toStdString();

    auto admin = Open(QStringLiteral("QSADMIN"));
    ASSERT_TRUE(admin->DBAMODE);
    admin->GetObject(list, "TEASHOP", "TABLE");
    EXPECT_TRUE(binNames(list).isEmpty()) << "a DBA reads DBA_RECYCLEBIN";
    EXPECT_TRUE(list.contains("LOGBOOK"));

    // Before 10 there is no recycle bin to consult: a 9.2 server has none of its views.
    database->setVersion(QStringLiteral("9.2.0.8.0"));
    auto nine = Open(QStringLiteral("TEASHOP"));
    ASSERT_EQ(nine->DBVer, 90200);
    database->setKnobs([&] {
        sample::Knobs k = database->knobs();
        k.statementLog = true;
        return k;
    }());
    nine->GetObject(list, "TEASHOP", "TABLE");
    EXPECT_TRUE(list.contains("LOGBOOK"));
    EXPECT_FALSE(database->statementLog().join('\n').contains("RECYCLEBIN"));

    database->setVersion(QStringLiteral("10.1.0.5.0"));
    auto ten = Open(QStringLiteral("TEASHOP"));
    ten->GetObject(list, "TEASHOP", "TABLE");
    EXPECT_TRUE(list.contains("LOGBOOK"));
    EXPECT_TRUE(binNames(list).isEmpty());
    EXPECT_TRUE(database->statementLog().join('\n').contains("USER_RECYCLEBIN"));
}

TEST_F(Services, ListLookupsByPrivilege)
{
    QStringList list{"x"};
    session->GetRBS(list);
    EXPECT_TRUE(list.isEmpty());
    session->GetProfile(list);
    EXPECT_TRUE(list.isEmpty());
    session->GetRole(list);
    EXPECT_TRUE(list.isEmpty());

    session->GetUser(list, true);
    EXPECT_TRUE(list.contains("TEASHOP"));
    EXPECT_EQ(list.last(), "PUBLIC");
    session->GetUser(list, false);
    EXPECT_FALSE(list.contains("PUBLIC"));
    EXPECT_FALSE(session->chkDirObjGrant()) << "no access to DBA_DIRECTORIES is a plain no";
    EXPECT_FALSE(session->qryExec->active());

    auto admin = Open(QStringLiteral("QSADMIN"));
    admin->GetRole(list);
    EXPECT_TRUE(list.contains("DBA"));
    EXPECT_TRUE(list.contains("TEASHOP_READER"));
    admin->GetTBS(list);
    EXPECT_TRUE(list.contains("SYSTEM"));
    EXPECT_TRUE(list.contains("TEA_DATA"));
    admin->GetDBLink(list);
    EXPECT_TRUE(list.contains("TEA_ARCHIVE_LINK")) << list.join(',').toStdString();

    // A view the server lacks: the error reaches the caller and the query is closed.
    const QString error = ErrorOf([&] { admin->GetProfile(list); });
    EXPECT_TRUE(error.isEmpty() || error.startsWith("ORA-00942")) << error.toStdString();
    EXPECT_FALSE(admin->qryExec->active());
}

TEST_F(Services, DataTypesByObjectTypeAndVersion)
{
    const QStringList basic = {"CHAR",     "VARCHAR2", "NUMBER", "DATE",     "FLOAT",
                               "MLSLABEL", "RAW",      "NCHAR",  "NVARCHAR2"};
    QStringList list;
    session->GetDataType(list, 46); // index
    EXPECT_EQ(list, basic);
    session->GetDataType(list, 47); // view
    EXPECT_EQ(list, basic);

    // Version 7.3: no national types, no user-defined types asked for.
    TqzObjectLogon seven = Logon(QStringLiteral("TEASHOP"));
    seven.ForcedVersion = 70300;
    Open(seven)->GetDataType(list, 45);
    EXPECT_EQ(list, (QStringList{"CHAR", "VARCHAR2", "NUMBER", "DATE", "FLOAT", "MLSLABEL", "RAW", "LONG",
                                 "LONG RAW", "CLOB", "NCLOB", "BLOB", "BFILE", "ROWID"}));

    // On 19 the list goes on with the user-defined types; a server that cannot list them
    // leaves the built-in names in the list and reports the error.
    QStringList table = basic;
    table << "LONG"
          << "LONG RAW"
          << "VIRTUAL"
          << "CLOB"
          << "NCLOB"
          << "BLOB"
          << "BFILE"
          << "ROWID"
          << "TIMESTAMP(6)"
          << "TIMESTAMP(6) WITH TIME ZONE"
          << "TIMESTAMP(6) WITH LOCAL TIME ZONE"
          << "INTERVAL YEAR(2) TO MONTH"
          << "INTERVAL DAY(2) TO SECOND(6)"
          << "BINARY_FLOAT"
          << "BINARY_DOUBLE";
    try {
        session->GetDataType(list, 45);
    } catch (const EDatabaseError&) {
    }
    ASSERT_GE(list.size(), table.size());
    EXPECT_EQ(list.mid(0, table.size()), table);

    TqzObjectLogon old = Logon(QStringLiteral("TEASHOP"));
    old.ForcedVersion = 90200;
    auto nine = Open(old);
    try {
        nine->GetDataType(list, 55); // type on 9.2: no VIRTUAL, LONG or binary floats
    } catch (const EDatabaseError&) {
    }
    EXPECT_FALSE(list.contains("LONG"));
    EXPECT_FALSE(list.contains("BINARY_FLOAT"));
    EXPECT_TRUE(list.contains("TIMESTAMP(6)"));
}

TEST_F(Services, TraceFileNames)
{
    auto admin = Open(QStringLiteral("QSADMIN"));
    TrcOption.Path = QStringList{"OTHER=/x/", identifier + "=/traces/"};
    EXPECT_EQ(admin->GetTraceFileName(99999, 1), "/traces/.trc") << "an unknown session names no file";

    const QString serial =
        Scalar(*admin, "SELECT SERIAL# FROM V$SESSION WHERE SID = SYS_CONTEXT('USERENV', 'SID')");
    const QString spid = Scalar(*admin, "SELECT A.SPID FROM V$PROCESS A, V$SESSION B WHERE A.ADDR = B.PADDR "
                                        "AND B.SID = SYS_CONTEXT('USERENV', 'SID')");
    const QString dbName = Scalar(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name'");
    EXPECT_EQ(admin->GetTraceFileName(admin->MYSID, serial.toInt()),
              "/traces/" + dbName + "_ora_" + spid.trimmed() + ".trc");

    const QString error = ErrorOf([&] { session->GetTraceFileName(1, 1); });
    EXPECT_TRUE(error.startsWith("ORA-")) << "errors reach the caller";
}

TEST_F(SampleLogonTest, AmazonRdsSessionsReconnectAndRecommendAutoCommit)
{
    TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
    logon.AcsPoint = apAmazonRDS;
    auto session = Open(logon);
    EXPECT_EQ(session->G_nAcsPoint, 1);
    for (TqzConnection* c : {session->dbsMain, session->dbsBG, session->dbsTrace})
        EXPECT_TRUE(c->autoReconnect());

    QStringList shown;
    SetPrompter([&](QDialog& dialog) {
        shown << dialog.findChild<QLabel*>(QStringLiteral("Message"))->text();
        return IDOK;
    });
    AppOption.UpdateToCommit = true;
    session->dbsMain->reconnect();
    EXPECT_TRUE(shown.isEmpty());
    AppOption.UpdateToCommit = false;
    session->dbsMain->reconnect();
    SetPrompter({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Amazon RDSへの接続が切断され再接続されました。"))
        << shown[0].toStdString();
    EXPECT_EQ(Scalar(*session, "SELECT USER FROM DUAL"), "TEASHOP");
}

TEST_F(SampleLogonTest, SysDBALogonGoesThroughTheRegisteredDialog)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    EXPECT_FALSE(RequestSysDBALogon(*session, true)) << "no logon dialog: no logon";

    sample::UserOptions sysdba;
    sysdba.sysdba = true;
    database->createUser(QStringLiteral("TRACER"), QStringLiteral("tracer"), sysdba);
    bool autoSeen = true;
    SetSysDBALogon([&](TqzObjectSession& s, bool autoConnect) {
        autoSeen = autoConnect;
        s.LogonSysDBA(QStringLiteral("TRACER"), QStringLiteral("tracer"));
        return s.dbsTrace->connected();
    });
    EXPECT_TRUE(RequestSysDBALogon(*session, false));
    SetSysDBALogon({});
    EXPECT_FALSE(autoSeen);
    session->qryExecTrace->setSQL("SELECT USER FROM DUAL");
    session->qryExecTrace->open();
    EXPECT_EQ(session->qryExecTrace->fields(0).asString(), "SYS") << "a SYSDBA session works as SYS";
    session->qryExecTrace->close();
}

// Sessions of TEASHOP, whose profile allows a few failed logons in a row (one more locks the
// account), beside an administrator's session.
class CredentialTest : public SampleLogonTest
{
protected:
    void SetUp() override
    {
        SampleLogonTest::SetUp();
        admin = Open(QStringLiteral("QSADMIN"));
    }
    void AllowFailedLogons(int tries)
    {
        admin->ExecuteSQL(
            QStringLiteral("CREATE PROFILE QS_FEW_TRIES LIMIT FAILED_LOGIN_ATTEMPTS %1").arg(tries));
        admin->ExecuteSQL(QStringLiteral("ALTER USER TEASHOP PROFILE QS_FEW_TRIES"));
    }
    QString AccountStatus()
    {
        return Scalar(*admin, "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'TEASHOP'");
    }
    void Kill(TqzObjectSession& session)
    {
        const QString sid = QString::number(session.MYSID);
        const QString serial = Scalar(*admin, "SELECT SERIAL# FROM V$SESSION WHERE SID = " + sid);
        admin->ExecuteSQL(QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'").arg(sid, serial));
    }
    static QString Run(TqzConnection* connection)
    {
        return ErrorOf([&] {
            TqzQuery query;
            query.setConnection(connection);
            query.setSQL(QStringLiteral("SELECT USER FROM DUAL"));
            query.open();
        });
    }

    std::unique_ptr<TqzObjectSession> admin;
};

// A session whose password the connection gave up is not logged on by a statement: the
// statement is told there is no session, and nothing reaches the server.
TEST_F(CredentialTest, AStatementOnASessionWithoutItsPasswordSendsNoLogon)
{
    AllowFailedLogons(1);
    auto session = Open(QStringLiteral("TEASHOP"));
    session->dbsMain->close();
    const struct
    {
        const char* name;
        TqzConnection* connection;
    } cases[] = {
        {"main, closed", session->dbsMain},
        {"background, never opened", session->dbsBG},
        {"SYSDBA, never opened", session->dbsTrace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Run(c.connection), "ORA-01012: not logged on");
        EXPECT_FALSE(c.connection->connected());
    }
    EXPECT_EQ(ErrorOf([&] { session->ExecuteSQL(QStringLiteral("BEGIN NULL; END;")); }),
              "ORA-01012: not logged on");
    EXPECT_EQ(AccountStatus(), "OPEN");
    // The credential the program kept logs the other sessions on.
    session->OpenBackground();
    EXPECT_EQ(Run(session->dbsBG), QString());
}

// A session that logs on again by itself (Amazon RDS) does so once with the password it holds;
// a logon that fails there is not repeated by the later statements.
TEST_F(CredentialTest, AnAutomaticLogonThatFailedIsNotRepeated)
{
    AllowFailedLogons(2);
    TqzObjectLogon logon = Logon(QStringLiteral("TEASHOP"));
    logon.AcsPoint = apAmazonRDS;
    AppOption.UpdateToCommit = true;
    auto session = Open(logon);
    Kill(*session);
    EXPECT_EQ(Scalar(*session, "SELECT USER FROM DUAL"), "TEASHOP") << "logged on again";
    session->MYSID = Scalar(*session, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").toInt();
    admin->ExecuteSQL(QStringLiteral("ALTER USER TEASHOP IDENTIFIED BY \"Changed1\""));
    Kill(*session);
    EXPECT_TRUE(Run(session->dbsMain).startsWith("ORA-01017")) << "the one automatic logon";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Run(session->dbsMain), "ORA-01012: not logged on");
    EXPECT_EQ(AccountStatus(), "OPEN") << "one failed logon of the two allowed";
}
