#include "platform/db/sample/instance/samplerdsfiles.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesession.h"

#include <QDateTime>

namespace sample {

namespace {

const QString kRdsAdmin = QStringLiteral("RDSADMIN");
const QString kFileUtil = QStringLiteral("RDS_FILE_UTIL");
const QString kListDir = QStringLiteral("LISTDIR");
const QString kReadTextFile = QStringLiteral("READ_TEXT_FILE");

// A directory object's name as a string argument gives it.
QString DirectoryName(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t.toUpper();
}

// The directory the session may read; ORA-29280 otherwise, as for a missing one.
QString ReadableDirectory(SampleSession& session, const QVariant& argument)
{
    const QString name = DirectoryName(argument.toString());
    const auto object =
        ddl::FindObject(session.connection(), QStringLiteral("SYS"), name, {QStringLiteral("DIRECTORY")});
    const SessionContext& context = session.context();
    if (!object ||
        !(context.isDba || session.database().hasTablePrivilege(context, object->id, QStringLiteral("READ"))))
        throw OraError(29280, QStringLiteral("invalid directory object"));
    return name;
}

} // namespace

bool IsRdsFileFunction(const QString& owner, const QString& package, const QString& name)
{
    return owner == kRdsAdmin && package == kFileUtil && (name == kListDir || name == kReadTextFile);
}

std::vector<std::pair<QString, QString>> RdsFileFunctionColumns(const QString& name)
{
    if (name == kListDir)
        return {{QStringLiteral("FILENAME"), QStringLiteral("VARCHAR2(4000)")},
                {QStringLiteral("TYPE"), QStringLiteral("VARCHAR2(9)")},
                {QStringLiteral("FILESIZE"), QStringLiteral("NUMBER")},
                {QStringLiteral("MTIME"), QStringLiteral("DATE")}};
    return {{QStringLiteral("TEXT"), QStringLiteral("VARCHAR2(4000)")}};
}

std::vector<std::vector<QVariant>> RdsFileRows(SampleSession& session, const QString& name,
                                               const std::vector<QVariant>& args)
{
    // A translation made while the knob was on may outlive it.
    if (!session.database().knobs().rds)
        throw OraError(904,
                       QStringLiteral("\"RDSADMIN\".\"RDS_FILE_UTIL\".\"%1\": invalid identifier").arg(name));
    const size_t wanted = name == kListDir ? 1 : 2;
    if (args.size() != wanted)
        throw OraError(
            6553, QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'").arg(name));
    const QString directory = ReadableDirectory(session, args[0]);
    std::vector<std::vector<QVariant>> rows;
    if (name == kListDir) {
        ddl::Sql files(session.connection(),
                       QStringLiteral("SELECT FILENAME, LENGTH(CAST(TEXT AS BLOB)), MTIME FROM "
                                      "\"SYS$RDSFILE\" WHERE DIRECTORY_NAME = ? ORDER BY FILENAME"));
        files.bind(1, directory);
        while (files.step())
            rows.push_back({files.text(0), QStringLiteral("file"), files.integer(1),
                            QDateTime::fromString(files.text(2), QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        return rows;
    }
    ddl::Sql file(
        session.connection(),
        QStringLiteral("SELECT TEXT FROM \"SYS$RDSFILE\" WHERE DIRECTORY_NAME = ? AND FILENAME = ?"));
    file.bind(1, directory).bind(2, args[1].toString());
    if (!file.step())
        throw OraError(29283, QStringLiteral("invalid file operation"));
    QString text = file.text(0);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        rows.push_back({line});
    }
    return rows;
}

void PutRdsFile(sqlite3* db, const QString& directory, const QString& file, const QString& text)
{
    ddl::Sql put(
        db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$RDSFILE\"(DIRECTORY_NAME, FILENAME, TEXT, MTIME) "
                           "VALUES(?, ?, ?, ?)"));
    put.bind(1, directory).bind(2, file).bind(3, text).bind(4, QStringLiteral("2026-04-01 10:00:00"));
    put.run();
}

void PutRdsFile(const std::shared_ptr<SampleDatabase>& database, const QString& directory,
                const QString& file, const QString& text)
{
    LogonInfo sys;
    sys.userName = QStringLiteral("SYS");
    sys.dba = true;
    sys.sysdba = true;
    sys.dictionary = true;
    SampleSession session(database, sys);
    PutRdsFile(session.connection(), directory, file, text);
}

void SeedRdsFiles(sqlite3* db)
{
    PutRdsFile(
        db, QStringLiteral("DATA_PUMP_DIR"), QStringLiteral("EXPDPDAT.LOG"),
        QStringLiteral("Export: Release 19.0.0.0.0 - Production on Wed Apr 1 10:00:00 2026\n"
                       "Starting \"QSADMIN\".\"SYS_EXPORT_SCHEMA_01\":  QSADMIN/******** "
                       "DUMPFILE=EXPDPDAT.DMP SCHEMAS=TEASHOP\n"
                       "Master table \"QSADMIN\".\"SYS_EXPORT_SCHEMA_01\" successfully loaded/unloaded\n"
                       "Job \"QSADMIN\".\"SYS_EXPORT_SCHEMA_01\" successfully completed at Wed Apr 1 "
                       "10:00:42 2026 elapsed 0 00:00:42\n"));
    PutRdsFile(db, QStringLiteral("DATA_PUMP_DIR"), QStringLiteral("EXPDPDAT.SQL"),
               QStringLiteral(
                   "-- CONNECT QSADMIN\n"
                   "-- new object type path: SCHEMA_EXPORT/TABLE/TABLE\n"
                   "CREATE TABLE \"TEASHOP\".\"TEA_CATEGORY\" \n   (\t\"CATEGORY_ID\" NUMBER(4,0)\n   ) ;\n"
                   "CREATE TABLE \"TEASHOP\".\"TEA_SHOP\" \n   (\t\"SHOP_CODE\" CHAR(4)\n   ) ;\n"));
}

} // namespace sample
