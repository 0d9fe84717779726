// libFuzzer target of the sample database: each input is one statement that goes through the
// whole pipeline (lexer, parser, translator, SQLite) on a memory database, as the program
// sends it. Any ORA error is a fine answer; a crash, a sanitizer report or a hang is not.

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Session
{
    std::shared_ptr<sample::SampleDatabase> database;
    std::unique_ptr<TqzConnection> connection;
};

Session& session()
{
    static Session s = [] {
        Session made;
        made.database = sample::SampleDatabase::open(QStringLiteral("sample:memory:fuzz"));
        made.database->createUser(QStringLiteral("SCOTT"), QStringLiteral("scott"));
        made.connection = std::make_unique<TqzConnection>();
        made.connection->setParam(QStringLiteral("User_Name"), QStringLiteral("SCOTT"));
        made.connection->setParam(QStringLiteral("Password"), QStringLiteral("scott"));
        made.connection->setParam(QStringLiteral("Database"), QStringLiteral("sample:memory:fuzz"));
        made.connection->setParam(QStringLiteral("AuthMode"), QStringLiteral("Normal"));
        made.connection->open();
        return made;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qzdb::registerSampleDriver();
    session();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TqzConnection& connection = *session().connection;
    try {
        TqzQuery query;
        query.setConnection(&connection);
        query.setParamCreate(false);
        query.setSQL(sql);
        if (query.commandKind() == qzdb::StatementKind::Select) {
            query.open();
            // A few rows are enough to run the statement; a cross join of every table need
            // not be read to the end.
            for (int row = 0; row < 20 && !query.eof(); ++row)
                query.next();
        } else {
            query.execSQL();
        }
    } catch (const EDatabaseError&) {
    }
    try {
        connection.rollback();
    } catch (const EDatabaseError&) {
    }
    return 0;
}
