// PRAGMA AUTONOMOUS_TRANSACTION on the sample database: its own transaction beside the
// caller's, in procedures, functions, triggers and blocks, seen from another session.

#include "sampletestenv.h"

#include "support/hostilenames.h"

#include <QThread>

#include <atomic>

using dbtest::SampleFixture;

namespace {

class SampleAutonomous : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        createObjects(*main);
    }

    void createObjects(TqzConnection& connection)
    {
        for (const char* sql : {
                 "CREATE TABLE DATA_T (N NUMBER)",
                 "CREATE TABLE LOG_T (N NUMBER, MSG VARCHAR2(100))",
                 "CREATE OR REPLACE PROCEDURE LOG_IT(p VARCHAR2) IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN\n"
                 "  INSERT INTO LOG_T VALUES (1, p);\n"
                 "  COMMIT;\n"
                 "END;",
                 "CREATE OR REPLACE PROCEDURE LEAVE_OPEN IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN\n"
                 "  INSERT INTO LOG_T VALUES (2, 'left');\n"
                 "END;",
                 "CREATE OR REPLACE FUNCTION DATA_COUNT RETURN NUMBER IS PRAGMA AUTONOMOUS_TRANSACTION; "
                 "n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM DATA_T; ROLLBACK; RETURN n; END;",
                 "CREATE OR REPLACE FUNCTION LOG_FN(p VARCHAR2) RETURN VARCHAR2 IS PRAGMA "
                 "AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO LOG_T VALUES (3, p); COMMIT; RETURN 'logged ' || "
                 "p; "
                 "END;",
                 "CREATE OR REPLACE PACKAGE PK IS n NUMBER := 0; PROCEDURE put(p VARCHAR2); END;",
                 "CREATE OR REPLACE PACKAGE BODY PK IS PROCEDURE put(p VARCHAR2) IS PRAGMA "
                 "AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO LOG_T VALUES (6, p); COMMIT; END; END;",
                 "CREATE OR REPLACE PROCEDURE BUMP IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN PK.n := PK.n + 1; "
                 "DBMS_OUTPUT.PUT_LINE('bump ' || PK.n); END;",
             })
            exec(connection, QString::fromUtf8(sql));
        exec(connection, QStringLiteral("COMMIT"));
    }

    // Runs a block with an out bind :R; the bind's text, or the error's.
    QString result(const QString& block)
    {
        TqzQuery query;
        query.setConnection(main.get());
        query.setSQL(block);
        if (block.contains(QLatin1String(":R"))) {
            query.paramByName(QStringLiteral("R")).setParamType(TParamType::ptOutput);
            query.paramByName(QStringLiteral("R")).setDataType(TFieldType::ftWideString);
        }
        try {
            query.execSQL();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return block.contains(QLatin1String(":R")) ? query.paramByName(QStringLiteral("R")).asString()
                                                   : QString();
    }

    struct Case
    {
        const char* block;
        const char* result; // :R, or the error text
        QStringList logged; // LOG_T as another session sees it afterwards, "N|MSG"
        QStringList data;   // DATA_T likewise
    };
    void expectCases(const std::vector<Case>& cases)
    {
        auto other = connect(QStringLiteral("SCOTT"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.block);
            EXPECT_EQ(result(QString::fromUtf8(c.block)), QString::fromUtf8(c.result));
            exec("COMMIT");
            EXPECT_EQ(rows(*other, "SELECT N, MSG FROM LOG_T ORDER BY N, MSG"), c.logged);
            EXPECT_EQ(rows(*other, "SELECT N FROM DATA_T ORDER BY N"), c.data);
            exec("DELETE FROM LOG_T");
            exec("DELETE FROM DATA_T");
            exec("COMMIT");
        }
    }
};

TEST_F(SampleAutonomous, ItsOwnTransactionBesideTheCallers)
{
    expectCases({
        // Its COMMIT is its own: the caller's work still rolls back.
        {"BEGIN LOG_IT('a'); INSERT INTO DATA_T VALUES (1); ROLLBACK; :R := 'done'; END;",
         "done",
         {"1|a"},
         {}},
        // Its reads see what is committed, not the caller's pending rows; its ROLLBACK leaves them.
        {"BEGIN INSERT INTO DATA_T VALUES (7); :R := DATA_COUNT || '/' || SQL%ROWCOUNT; "
         "INSERT INTO DATA_T VALUES (8); END;",
         "0/1",
         {},
         {"7", "8"}},
        // Ending with its transaction open: rolled back, ORA-06519 at its END.
        {"BEGIN\n  LEAVE_OPEN;\nEND;",
         "ORA-06519: active autonomous transaction detected and rolled back\n"
         "ORA-06512: at \"SCOTT.LEAVE_OPEN\", line 3\nORA-06512: at line 2",
         {},
         {}},
        {"BEGIN LEAVE_OPEN; EXCEPTION WHEN OTHERS THEN :R := SQLCODE; END;", "-6519", {}, {}},
        // The caller's pending rows hold the database's write lock: writing would wait on its own
        // caller.
        {"BEGIN INSERT INTO DATA_T VALUES (2); BEGIN LOG_IT('b'); EXCEPTION WHEN OTHERS THEN :R := SQLERRM; "
         "END; END;",
         "ORA-00060: deadlock detected while waiting for resource",
         {},
         {"2"}},
        // A cursor loop keeps the rows of its start while its body's own transactions add to
        // the table it reads.
        {"DECLARE n NUMBER := 0; BEGIN LOG_IT('s1'); LOG_IT('s2'); FOR r IN (SELECT MSG FROM LOG_T) LOOP "
         "LOG_IT(r.MSG || 'x'); n := n + 1; END LOOP; :R := n; END;",
         "2",
         {"1|s1", "1|s1x", "1|s2", "1|s2x"},
         {}},
        // A function of a query may write and commit in its own transaction.
        {"DECLARE v VARCHAR2(20); BEGIN SELECT LOG_FN('q') INTO v FROM DUAL; :R := v; ROLLBACK; END;",
         "logged q",
         {"3|q"},
         {}},
        // A block of its own, its out binds as any block's.
        {"DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO LOG_T VALUES (4, 'anon'); COMMIT; "
         ":R := 'ok'; END;",
         "ok",
         {"4|anon"},
         {}},
        {"BEGIN DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN NULL; END; END;",
         "ORA-06550: line 1, column 15:\nPLS-00710: Pragma AUTONOMOUS_TRANSACTION cannot be specified here\n"
         "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored",
         {},
         {}},
        // A package's subprogram and a block's own.
        {"BEGIN PK.put('pk'); ROLLBACK; END;", "", {"6|pk"}, {}},
        {"DECLARE PROCEDURE put IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO LOG_T VALUES (7, "
         "'local'); "
         "COMMIT; END; BEGIN put; ROLLBACK; END;",
         "",
         {"7|local"},
         {}},
        // Its rows and the caller's take rowids of one series.
        {"BEGIN INSERT INTO LOG_T VALUES (8, 'm1'); COMMIT; LOG_IT('a1'); INSERT INTO LOG_T VALUES (8, "
         "'m2'); "
         "SELECT COUNT(DISTINCT ROWID) || '/' || COUNT(*) INTO :R FROM LOG_T; END;",
         "3/3",
         {"1|a1", "8|m1", "8|m2"},
         {}},
        // Package state and DBMS_OUTPUT are the session's, shared with the caller.
        {"DECLARE l VARCHAR2(100); s NUMBER; BEGIN DBMS_OUTPUT.ENABLE; BUMP; BUMP; "
         "DBMS_OUTPUT.GET_LINE(l, s); :R := PK.n || ' ' || l; DBMS_OUTPUT.DISABLE; END;",
         "2 bump 1",
         {},
         {}},
    });
}

TEST_F(SampleAutonomous, StatementsThatWaitForTheCallersLock)
{
    exec("CREATE OR REPLACE PROCEDURE RUN_AUTO(p VARCHAR2) IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN "
         "EXECUTE IMMEDIATE p; COMMIT; END;");
    const char* const waiting[] = {
        "CREATE TABLE X1 (N NUMBER)",
        "LOCK TABLE LOG_T IN EXCLUSIVE MODE",
        "SELECT N FROM LOG_T FOR UPDATE",
        "DELETE FROM LOG_T",
    };
    for (const char* statement : waiting) {
        SCOPED_TRACE(statement);
        EXPECT_EQ(result(QStringLiteral("BEGIN INSERT INTO DATA_T VALUES (1); RUN_AUTO('%1'); "
                                        "EXCEPTION WHEN OTHERS THEN :R := SQLCODE; ROLLBACK; END;")
                             .arg(QLatin1String(statement))),
                  "-60");
    }
    // Reads do not wait; with the caller holding nothing, its DDL is its own.
    EXPECT_EQ(result("BEGIN INSERT INTO DATA_T VALUES (1); RUN_AUTO('SELECT COUNT(*) FROM LOG_T'); "
                     "ROLLBACK; RUN_AUTO('CREATE TABLE X2 (N NUMBER)'); INSERT INTO DATA_T VALUES (2); "
                     "ROLLBACK; :R := 'ran'; END;"),
              "ran");
    EXPECT_EQ(rows("SELECT TABLE_NAME FROM USER_TABLES WHERE TABLE_NAME LIKE 'X_' ORDER BY 1"),
              QStringList{"X2"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM DATA_T"), QStringList{"0"});
}

TEST_F(SampleAutonomous, TriggersCommitInTheirOwnTransaction)
{
    // A trigger of its own transaction may commit (ORA-04092 otherwise) and reads what is
    // committed; writing while its statement holds the write lock is a deadlock.
    exec("CREATE OR REPLACE TRIGGER DATA_SEEN AFTER INSERT ON DATA_T FOR EACH ROW DECLARE "
         "PRAGMA AUTONOMOUS_TRANSACTION; n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM DATA_T; "
         "PK.n := n; COMMIT; END;");
    EXPECT_EQ(result("BEGIN INSERT INTO DATA_T VALUES (1); INSERT INTO DATA_T VALUES (2); :R := PK.n; END;"),
              "0");
    exec("COMMIT");
    EXPECT_EQ(result("BEGIN INSERT INTO DATA_T VALUES (3); :R := PK.n; END;"), "2");
    exec("CREATE OR REPLACE TRIGGER DATA_SEEN AFTER INSERT ON DATA_T FOR EACH ROW DECLARE "
         "PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO LOG_T VALUES (:NEW.N, 'seen'); COMMIT; END;");
    EXPECT_EQ(error("INSERT INTO DATA_T VALUES (4)"),
              "ORA-00060: deadlock detected while waiting for resource\n"
              "ORA-06512: at \"SCOTT.DATA_SEEN\", line 1\n"
              "ORA-04088: error during execution of trigger 'SCOTT.DATA_SEEN'");
    // The statement failed alone: the rows before it (committed by the DDL) stay.
    exec("ROLLBACK");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM DATA_T"), QStringList{"3"});
}

TEST_F(SampleAutonomous, ACancelOfTheCallReachesItsTransaction)
{
    exec("CREATE OR REPLACE PROCEDURE SPIN IS PRAGMA AUTONOMOUS_TRANSACTION; n NUMBER := 0; BEGIN "
         "INSERT INTO LOG_T VALUES (5, 'started'); COMMIT; INSERT INTO LOG_T VALUES (5, 'spin'); "
         "FOR i IN 1..10000000 LOOP n := n + 1; END LOOP; COMMIT; END;");
    // Once the transaction shows it has started, the break is sent until the call has ended.
    std::atomic<bool> ended{false};
    QThread* breaker = QThread::create([&] {
        auto watcher = connect(QStringLiteral("SCOTT"));
        while (!ended.load()) {
            if (rows(*watcher, "SELECT COUNT(*) FROM LOG_T") != QStringList{"0"})
                main->breakExecution();
            QThread::msleep(20);
        }
    });
    breaker->start();
    const QString message = error("BEGIN SPIN; END;");
    ended.store(true);
    breaker->wait();
    delete breaker;
    EXPECT_EQ(message, "ORA-01013: user requested cancel of current operation\n"
                       "ORA-06512: at \"SCOTT.SPIN\", line 1\nORA-06512: at line 1");
    // Its pending row went with it.
    EXPECT_EQ(rows("SELECT MSG FROM LOG_T"), QStringList{"started"});
}

TEST_F(SampleAutonomous, NamesTakenInQuotes)
{
    // The transaction's session reaches objects by the names the caller's does.
    auto other = connect(QStringLiteral("SCOTT"));
    for (const QString& name : HostileNamesOf(HostileName::Table)) {
        SCOPED_TRACE(name.toStdString());
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
        exec(QStringLiteral("CREATE TABLE %1 (ID NUMBER(5), NOTE VARCHAR2(20))").arg(quoted));
        exec(QStringLiteral("CREATE OR REPLACE PROCEDURE \"put %1\" IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN "
                            "INSERT INTO %2 VALUES (1, 'x'); COMMIT; END;")
                 .arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")), quoted));
        EXPECT_EQ(result(QStringLiteral("BEGIN \"put %1\"; ROLLBACK; END;")
                             .arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")))),
                  "");
        EXPECT_EQ(rows(*other, QStringLiteral("SELECT ID, NOTE FROM %1").arg(quoted)), QStringList{"1|x"});
    }
}

} // namespace
