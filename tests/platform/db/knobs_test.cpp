// Knobs of the sample database and what they change.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

#include <QThread>

using namespace dbtest;

class Knobs : public SampleFixture
{
};

TEST_F(Knobs, VersionDecidesServerVersionAndIdentifierLength)
{
    EXPECT_EQ(main->serverVersion(), "19.0.0.0.0");
    const QString longName = QString(31, QLatin1Char('A'));
    EXPECT_TRUE(error(QStringLiteral("CREATE TABLE %1 (X NUMBER)").arg(longName)).isEmpty());
    database->setVersion(QStringLiteral("12.1.0.2.0"));
    EXPECT_EQ(main->serverVersion(), "12.1.0.2.0");
    EXPECT_EQ(error(QStringLiteral("SELECT * FROM %1").arg(longName)), "ORA-00972: identifier is too long");
    EXPECT_EQ(error(QStringLiteral("CREATE TABLE B%1 (X NUMBER)").arg(longName)),
              "ORA-00972: identifier is too long");
}

TEST_F(Knobs, IdentifierOptionsSetKnobsForManualUse)
{
    auto db =
        sample::SampleDatabase::open(QStringLiteral("sample:memory:opts?version=11.2.0.4.0&cdb=root&rds=1"));
    const sample::Knobs k = db->knobs();
    EXPECT_EQ(k.version, "11.2.0.4.0");
    EXPECT_EQ(k.container, "root");
    EXPECT_TRUE(k.rds);
}

TEST_F(Knobs, InjectedErrorsCountDown)
{
    sample::InjectedError injected;
    injected.pattern = QStringLiteral("lob_probe");
    injected.code = 22290;
    injected.text = QStringLiteral("operation would exceed the maximum number of opened files or LOBs");
    injected.count = 2;
    database->injectError(injected);
    const QString sql = QStringLiteral("SELECT 'lob_probe' FROM DUAL");
    const QString expected = "ORA-22290: operation would exceed the maximum number of opened files or LOBs";
    EXPECT_EQ(error(sql), expected);
    EXPECT_EQ(error(sql), expected);
    EXPECT_EQ(rows(sql), QStringList{"lob_probe"});
    EXPECT_EQ(rows("SELECT 1 FROM DUAL"), QStringList{"1"});
}

TEST_F(Knobs, StatementLogRecordsSessionAndText)
{
    sample::Knobs k = database->knobs();
    k.statementLog = true;
    database->setKnobs(k);
    rows("SELECT 1 FROM DUAL");
    const QString sid = rows("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").first();
    const QStringList log = database->statementLog();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.first(), sid + QStringLiteral(": SELECT 1 FROM DUAL"));
}

TEST_F(Knobs, ClockIsOneValuePerStatement)
{
    database->setClock(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC));
    exec("CREATE TABLE C (X NUMBER)");
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO C VALUES (%1)").arg(i));
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS')) FROM C"),
              QStringList{"1"});
    EXPECT_EQ(rows("SELECT TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL"),
              QStringList{"2030-01-02 03:04:05"});
}

TEST_F(Knobs, DictionaryViewsPlugInThroughTheRegistry)
{
    sample::DictionaryView view;
    view.name = QStringLiteral("QS_TEST_USER_LIST");
    sample::ColumnDef name;
    name.name = QStringLiteral("USERNAME");
    name.type = sample::SqlType::varchar2(128);
    view.columns.push_back(name);
    view.body = QStringLiteral("SELECT NAME AS \"USERNAME\" FROM \"SYS$USER\" WHERE IS_ROLE = 0");
    view.privileged = true;
    sample::DictionaryRegistry::instance().add(view);
    EXPECT_EQ(error("SELECT USERNAME FROM QS_TEST_USER_LIST"), "ORA-00942: table or view does not exist");
    auto admin = connect(QStringLiteral("ADMIN"));
    EXPECT_EQ(rows(*admin, "SELECT USERNAME FROM SYS.QS_TEST_USER_LIST WHERE USERNAME LIKE 'SC%'"),
              QStringList{"SCOTT"});
}

TEST_F(Knobs, BreakStopsARunningStatement)
{
    exec("CREATE TABLE BIG (X NUMBER)");
    TqzQuery fill;
    fill.setConnection(main.get());
    fill.setSQL("INSERT INTO BIG VALUES (:X)");
    fill.setArraySize(400);
    for (int i = 0; i < 400; ++i)
        fill.params()[0].setValueAt(i, i);
    fill.execute();
    exec("COMMIT");
    QThread* breaker = QThread::create([this] {
        QThread::msleep(200);
        main->breakExecution();
    });
    breaker->start();
    const QString message = error("SELECT COUNT(*) FROM BIG A, BIG B, BIG C WHERE A.X + B.X + C.X < 0");
    breaker->wait();
    delete breaker;
    EXPECT_EQ(message, "ORA-01013: user requested cancel of current operation");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM BIG"), QStringList{"400"});
}
