#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>

namespace dbtest {

void SampleFixture::SetUp()
{
    static std::atomic<int> counter{0};
    identifier = QStringLiteral("sample:memory:test%1").arg(++counter);
    database = sample::SampleDatabase::open(identifier);
    QDateTime clock(QDate(2026, 12, 14), QTime(10, 30, 15), Qt::UTC);
    database->setClock(clock);
    database->createUser(QStringLiteral("SCOTT"), QStringLiteral("scott"));
    database->createUser(QStringLiteral("READER"), QStringLiteral("reader"));
    sample::UserOptions admin;
    admin.dba = true;
    admin.sysdba = true;
    database->createUser(QStringLiteral("ADMIN"), QStringLiteral("admin"), admin);
    main = connect(QStringLiteral("SCOTT"));
}

void SampleFixture::TearDown()
{
    main.reset();
    database.reset();
}

std::unique_ptr<TqzConnection> SampleFixture::connect(const QString& user, const QString& authMode)
{
    auto connection = std::make_unique<TqzConnection>();
    connection->setParam(QStringLiteral("User_Name"), user);
    connection->setParam(QStringLiteral("Password"), user.toLower());
    connection->setParam(QStringLiteral("Database"), identifier);
    connection->setParam(QStringLiteral("AuthMode"),
                         authMode.isEmpty() ? QStringLiteral("Normal") : authMode);
    connection->open();
    return connection;
}

qint64 SampleFixture::exec(const QString& sql)
{
    return exec(*main, sql);
}

qint64 SampleFixture::exec(TqzConnection& connection, const QString& sql)
{
    TqzQuery query;
    query.setConnection(&connection);
    query.setParamCreate(false);
    query.setSQL(sql);
    query.execSQL();
    return query.rowsAffected();
}

void SampleFixture::expectCases(const std::vector<SqlCase>& cases)
{
    expectCases(*main, cases);
}

void SampleFixture::expectCases(TqzConnection& connection, const std::vector<SqlCase>& cases)
{
    for (const SqlCase& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        if (c.error) {
            const QString got = error(connection, sql);
            EXPECT_TRUE(got.startsWith(QString::fromUtf8(c.error))) << got.toStdString();
            continue;
        }
        QStringList got;
        try {
            got = rows(connection, sql);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        EXPECT_EQ(got, c.rows) << got.join(QStringLiteral(" / ")).toStdString();
    }
}

QString SampleFixture::inQuery(const QString& expression)
{
    const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(expression);
    const QString failure = error(sql);
    if (!failure.isEmpty())
        return failure.section(QLatin1Char('\n'), 0, 0);
    return rows(sql).value(0);
}

QString SampleFixture::blockResult(const QString& block)
{
    TqzQuery query;
    query.setConnection(main.get());
    query.setSQL(block);
    query.paramByName(QStringLiteral("R")).setParamType(TParamType::ptOutput);
    try {
        query.execSQL();
    } catch (const EDatabaseError& e) {
        return e.message().section(QLatin1Char('\n'), 0, 0);
    }
    return cellText(query.paramByName(QStringLiteral("R")).value());
}

QString cellText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("<null>");
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    return value.toString();
}

QStringList SampleFixture::rows(const QString& sql)
{
    return rows(*main, sql);
}

QStringList SampleFixture::rows(TqzConnection& connection, const QString& sql)
{
    TqzQuery query;
    query.setConnection(&connection);
    query.setParamCreate(false);
    query.setSQL(sql);
    query.open();
    return rowsOf(query);
}

QStringList rowsOf(TqzQuery& query)
{
    QStringList out;
    while (!query.eof()) {
        QStringList cells;
        for (int i = 0; i < query.fieldCount(); ++i)
            cells << cellText(query.fields(i).value());
        out << cells.join(QLatin1Char('|'));
        query.next();
    }
    return out;
}

QString SampleFixture::error(const QString& sql)
{
    return error(*main, sql);
}

QString SampleFixture::error(TqzConnection& connection, const QString& sql)
{
    try {
        TqzQuery query;
        query.setConnection(&connection);
        query.setParamCreate(false);
        query.setSQL(sql);
        if (query.commandKind() == qzdb::StatementKind::Select)
            query.open();
        else
            query.execSQL();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QString();
}

void ExecAsTeashop(const QString& identifier, const QStringList& statements)
{
    auto database = sample::SampleDatabase::open(identifier);
    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
    connection.setParam(QStringLiteral("Database"), identifier);
    connection.open();
    for (const QString& sql : statements) {
        TqzQuery query;
        query.setConnection(&connection);
        query.setSQL(sql);
        query.execSQL();
    }
    connection.close();
}

QString SqlToolOutput(const QString& tool, const QString& identifier, const QString& folder,
                      const QByteArray& script)
{
    const QString path = folder + QStringLiteral("/read.sql");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return QString();
    }
    file.write(script);
    file.close();
    QProcess process;
    process.start(tool, {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@") + identifier, path});
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "quillstone-sql did not finish";
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString FileChecksums(const QString& file)
{
    QStringList files;
    for (const char* suffix : {"", "-wal", "-shm", "-instance"})
        files << file + QLatin1String(suffix);
    QProcess process;
    process.start(QStringLiteral("sha256sum"), files);
    EXPECT_TRUE(process.waitForFinished(60000));
    const QString sums = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(sums.count(QLatin1Char('\n')), 4) << sums.toStdString();
    return sums;
}

HeldSampleFile::HeldSampleFile(const QString& tool, const QString& file)
    : m_process(std::make_unique<QProcess>())
    , m_file(file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(tool, {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@sample:") + file});
    if (!m_process->waitForStarted())
        return;
    m_process->write("UPDATE TEA_PRODUCT SET UNIT_PRICE = 99.5 WHERE PRODUCT_ID = 2;\n");
    while (!m_said.contains(QLatin1String("1 row updated.")) && m_process->waitForReadyRead(120000))
        m_said += QString::fromUtf8(m_process->readAll());
}

HeldSampleFile::~HeldSampleFile()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

bool HeldSampleFile::holding() const
{
    return m_said.contains(QLatin1String("1 row updated.")) && m_process->state() == QProcess::Running;
}

QString HeldSampleFile::finish()
{
    m_process->write("COMMIT;\nSELECT 'P=' || UNIT_PRICE FROM TEA_PRODUCT WHERE PRODUCT_ID = 2;\nEXIT\n");
    m_process->closeWriteChannel();
    EXPECT_TRUE(m_process->waitForFinished(60000));
    m_said += QString::fromUtf8(m_process->readAll());
    EXPECT_EQ(m_process->exitStatus(), QProcess::NormalExit) << m_said.toStdString();
    EXPECT_EQ(m_process->exitCode(), 0) << m_said.toStdString();
    return m_said;
}

} // namespace dbtest
