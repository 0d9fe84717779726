// DBMS_SESSION.SLEEP and DBMS_LOCK.SLEEP: they sleep for fractions of a second, check their
// argument as Oracle does, and end at once when the call is broken.

#include "sampletestenv.h"

#include "platform/db/sample/sampledatabase.h"

#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <thread>

namespace {

class Sleep : public dbtest::SampleFixture
{
};

} // namespace

TEST_F(Sleep, SleepWaitsForFractionsOfASecond)
{
    for (const char* call : {"DBMS_SESSION.SLEEP(0.2)", "SYS.DBMS_LOCK.SLEEP(seconds => 0.2)"}) {
        SCOPED_TRACE(call);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(error(QStringLiteral("BEGIN %1; END;").arg(QLatin1String(call))), "");
        EXPECT_GE(elapsed.elapsed(), 190);
    }
    EXPECT_EQ(error("BEGIN DBMS_LOCK.SLEEP(0); DBMS_SESSION.SLEEP('0.01'); END;"), "");
}

TEST_F(Sleep, SleepArgumentErrors)
{
    struct Case
    {
        const char* block;
        const char* error; // in its text; empty: none
    };
    const Case cases[] = {
        {"BEGIN DBMS_SESSION.SLEEP(NULL); END;", "ORA-38148: invalid time limit specified"},
        {"BEGIN DBMS_LOCK.SLEEP(NULL); END;", "ORA-38148: invalid time limit specified"},
        {"BEGIN DBMS_SESSION.SLEEP(-0.5); END;", "ORA-38148: invalid time limit specified"},
        {"BEGIN DBMS_LOCK.SLEEP(-1); END;", "ORA-38148: invalid time limit specified"},
        {"BEGIN DBMS_SESSION.SLEEP(3601); END;", "ORA-38148: invalid time limit specified"},
        {"BEGIN DBMS_SESSION.SLEEP('soon'); END;",
         "ORA-06502: PL/SQL: numeric or value error: character to number conversion error"},
        {"BEGIN DBMS_LOCK.SLEEP(1, 2); END;",
         "PLS-00306: wrong number or types of arguments in call to 'SLEEP'"},
        {"BEGIN DBMS_LOCK.SLEEP; END;", "PLS-00306: wrong number or types of arguments in call to 'SLEEP'"},
        {"BEGIN DBMS_LOCK.SLEEP(secs => 1); END;",
         "PLS-00306: wrong number or types of arguments in call to 'SLEEP'"},
        {"DECLARE c NUMBER; BEGIN DBMS_LOCK.SLEEP(-1); EXCEPTION WHEN OTHERS THEN c := SQLCODE; "
         "IF c = -38148 THEN NULL; END IF; END;",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const QString failure = error(QString::fromUtf8(c.block));
        if (*c.error)
            EXPECT_TRUE(failure.contains(QLatin1String(c.error))) << failure.toStdString();
        else
            EXPECT_EQ(failure, "");
    }

    // DBMS_SESSION has it from 18c only; DBMS_LOCK on every version.
    sample::Knobs knobs = database->knobs();
    knobs.version = QStringLiteral("12.2.0.1.0");
    database->setKnobs(knobs);
    const QString old = error("BEGIN DBMS_SESSION.SLEEP(0); END;");
    EXPECT_TRUE(old.contains("PLS-00302: component 'SLEEP' must be declared")) << old.toStdString();
    EXPECT_EQ(error("BEGIN DBMS_LOCK.SLEEP(0); END;"), "");
}

// The break of the program's stop button, from another thread once the session is seen running.
TEST_F(Sleep, ABreakEndsASleepAtOnce)
{
    auto watcher = connect(QStringLiteral("ADMIN"));
    const QString sid = rows("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    QThread* breaker = QThread::create([&] {
        while (rows(*watcher, QStringLiteral("SELECT STATUS FROM V$SESSION WHERE SID = %1").arg(sid)) !=
               QStringList{"ACTIVE"})
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        main->breakExecution();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    breaker->start();
    const QString message = error("BEGIN DBMS_SESSION.SLEEP(60); END;");
    breaker->wait();
    delete breaker;
    EXPECT_EQ(message.section(QLatin1Char('\n'), 0, 0),
              "ORA-01013: user requested cancel of current operation");
    EXPECT_LT(elapsed.elapsed(), 60000);
    EXPECT_EQ(rows("SELECT 'awake' FROM DUAL"), QStringList{"awake"});
}
