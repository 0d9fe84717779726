// The reader on the sample database's own trace files: a session traced through
// DBMS_SYSTEM from a SYSDBA session runs a few statements, and its file gives them back.

#include "monitor/tracereader.h"

#include "sampletestenv.h"

#include <QFileInfo>

using namespace dbtest;

namespace {

// Both helpers query through the admin connection and take the first value with value(0), so a
// query without rows gives an empty string, which databaseNow turns into an invalid QDateTime.
class TraceOfSession : public SeedUsersFixture
{
protected:
    // The database clock, as the time lines of its trace files are written.
    QDateTime databaseNow()
    {
        return QDateTime::fromString(
            rows(*admin, "SELECT TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL").value(0),
            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    QString parameter(const char* name)
    {
        return rows(
                   *admin,
                   QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = '%1'").arg(QLatin1String(name)))
            .value(0);
    }
};

TEST_F(TraceOfSession, TheStatementsOfATracedSessionAreListedWithTheirCounts)
{
    // Two clocks are needed: the time lines inside the file follow the database, while the
    // modification time of the file is compared with this machine's clock. The second taken off
    // covers SYSDATE having no fractions.
    const QDateTime since = databaseNow().addSecs(-1);
    const QDateTime filesSince = QDateTime::currentDateTime().addSecs(-1);
    std::unique_ptr<TqzConnection> sys = connect(QStringLiteral("QSADMIN"), QStringLiteral("SysDBA"));
    const QString sid = rows(*reader, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    // Gives both leading arguments of the procedure in one string: SID 42 with serial 77 becomes
    // "42, 77", and the call reads (42, 77, TRUE).
    const QString id =
        rows(*admin, QStringLiteral("SELECT SID || ', ' || SERIAL# FROM V$SESSION WHERE SID = %1").arg(sid))
            .value(0);
    const QString shop = QStringLiteral("SELECT NAME FROM TEASHOP.TEA_SHOP WHERE ROWNUM = 1");
    const QString customers = QStringLiteral("SELECT COUNT(*) FROM TEASHOP.TEA_PRODUCT WHERE PRODUCT_ID < 3");
    const QString lower = QStringLiteral("select count(*) from teashop.tea_product where product_id < 5");

    // Runs before tracing is on, as the 'after' query runs once it is off. If either got into the
    // file, the count of three below would fail.
    rows(*reader, "SELECT 'before' FROM DUAL");
    exec(*sys, QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(%1, TRUE); END;").arg(id));
    rows(*reader, shop);
    rows(*reader, customers);
    rows(*reader, shop);
    rows(*reader, lower);
    exec(*sys, QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(%1, FALSE); END;").arg(id));
    rows(*reader, "SELECT 'after' FROM DUAL");

    // The trace file is named after the server process of the traced session, not after its SID:
    // database orcl and process 4711 give orcl_ora_4711.trc.
    const QString spid =
        rows(*admin, QStringLiteral(
                         "SELECT P.SPID FROM V$PROCESS P, V$SESSION S WHERE P.ADDR = S.PADDR AND S.SID = %1")
                         .arg(sid))
            .value(0);
    const QString name = QStringLiteral("%1_ora_%2.trc").arg(parameter("db_name"), spid);
    const QStringList files = TraceFilesSince(parameter("user_dump_dest"), filesSince);
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    // Stops here when the file is absent, since indexOf would give -1 and an empty path would be
    // read below.
    ASSERT_TRUE(names.contains(name)) << names.join(QLatin1Char(' ')).toStdString();
    const QString file = files.value(names.indexOf(name));

    TTraceList list;
    ReadTraceCalls(file, since, true, list);
    // Four executions make three entries, because summarising joins the two runs of the shop
    // query. The two product counts stay apart, as their texts differ.
    ASSERT_EQ(list.Count(), 3);
    const struct
    {
        QString sql;
        qint64 execs;
    } expected[] = {{shop, 2}, {customers, 1}, {lower, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.GetSQL(i), expected[i].sql);
        EXPECT_EQ(list.GetExecCount(i), expected[i].execs);
        EXPECT_EQ(list.GetSID(i), sid);
        EXPECT_GT(list.GetElapsed(i), 0);
    }

    // Read again after the whole session: nothing of the threshold's future.
    TTraceList later;
    ReadTraceCalls(file, since.addDays(1), true, later);
    EXPECT_EQ(later.Count(), 0);

    // Normalising turns the literals 1, 3 and 5 into 0. The product counts then differ only in
    // case, and the spelling met first is kept.
    QStringList texts;
    ReadTraceStatements(file, since, true, texts);
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("SELECT NAME FROM TEASHOP.TEA_SHOP WHERE ROWNUM = 0"),
                           QStringLiteral("SELECT COUNT(*) FROM TEASHOP.TEA_PRODUCT WHERE PRODUCT_ID < 0")}))
        << "the two counts differ only by letter case and literal";
}

} // namespace
