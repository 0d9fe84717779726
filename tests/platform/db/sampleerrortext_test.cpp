// Error texts of the sample database: names shown as they are, and the error that really
// happened.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

#include <QtGlobal>

#include <csignal>

#include <sys/resource.h>

using namespace dbtest;

namespace {

class ErrorTexts : public SampleFixture
{
};

// Collects Qt's warnings while it lives.
class WarningCatcher
{
public:
    WarningCatcher()
    {
        s_caught.clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_caught << text; });
    }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    QStringList caught() const { return s_caught; }

private:
    static inline QStringList s_caught;
    QtMessageHandler m_previous;
};

} // namespace

TEST_F(ErrorTexts, NamesHoldingPlaceholdersStayWhole)
{
    exec("CREATE TABLE \"T%2\" (\"C%1\" VARCHAR2(3), \"R%3\" RAW(2))");
    EXPECT_EQ(error("INSERT INTO \"T%2\" (\"C%1\") VALUES ('abcd')"),
              "ORA-12899: value too large for column \"SCOTT\".\"T%2\".\"C%1\" (actual: 4, maximum: 3)");
    EXPECT_EQ(error("INSERT INTO \"T%2\" (\"R%3\") VALUES (HEXTORAW('010203'))"),
              "ORA-12899: value too large for column \"SCOTT\".\"T%2\".\"R%3\" (actual: 3, maximum: 2)");
}

TEST_F(ErrorTexts, DropOfAMissingObjectWarnsNothing)
{
    WarningCatcher warnings;
    EXPECT_EQ(error("DROP SEQUENCE NO_SUCH_SEQ"), "ORA-02289: sequence does not exist");
    EXPECT_EQ(error("DROP VIEW NO_SUCH_VIEW"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error("DROP PROCEDURE \"P%1\""), "ORA-04043: object P%1 does not exist");
    EXPECT_EQ(warnings.caught(), QStringList());
}

TEST_F(ErrorTexts, FailedCommitReportsItsOwnError)
{
    exec("CREATE TABLE BIG (V VARCHAR2(4000))");
    TqzQuery insert;
    insert.setConnection(main.get());
    insert.setSQL(QStringLiteral("INSERT INTO BIG (V) VALUES (:V)"));
    insert.setArraySize(200);
    for (int i = 0; i < 200; ++i)
        insert.params()[0].setValueAt(i, QString(4000, QLatin1Char('a' + i % 26)));
    insert.execute(200);
    ASSERT_TRUE(main->inTransaction());

    // The files may not grow: the commit's write fails, as on a full disk.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    QString message;
    try {
        main->commit();
    } catch (const EDatabaseError& e) {
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(message.startsWith(QLatin1String("ORA-00600"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("cannot rollback"))) << message.toStdString();
    EXPECT_FALSE(main->inTransaction());
    auto other = connect(QStringLiteral("SCOTT"));
    EXPECT_EQ(rows(*other, "SELECT COUNT(*) FROM BIG"), QStringList{"0"});
    // The session goes on.
    exec("INSERT INTO BIG VALUES ('after')");
    main->commit();
    EXPECT_EQ(rows(*other, "SELECT V FROM BIG"), QStringList{"after"});
}
