#include "platform/db/sample/instance/samplesqltrace.h"

#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/samplesql.h"
#include "platform/folders/folders.h"
#include "sqltext/lexer/sqlsecrets.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <chrono>

namespace sample::instance {

namespace {

QString stamp(SampleSession& session)
{
    return session.database().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

QString TraceFolder(const SampleDatabase& database)
{
    const QFileInfo file(database.uri());
    return file.absolutePath() + QLatin1Char('/') + file.fileName() + QStringLiteral("-trace");
}

QString ServerProcessId(int sid, int serial)
{
    // A slot's serial# only grows while its side file lives: slot and serial# together name
    // one session.
    const qint64 slot = sid - FirstSid;
    return QString::number(20000 + (std::max(serial, 1) - 1LL) * SlotCount + slot);
}

QString TraceFilePath(const SampleDatabase& database, const QString& dbName, int sid, int serial)
{
    return QStringLiteral("%1/%2_ora_%3.trc")
        .arg(TraceFolder(database), dbName, ServerProcessId(sid, serial));
}

QString MaskedSqlText(const QString& sql)
{
    return MaskSqlSecrets(sql, SqlSecretMask::Star);
}

qint64 SqlTraceWriter::now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SqlTraceWriter::SqlTraceWriter(SampleSession& session)
    : m_session(session)
{
    const SessionContext& c = session.context();
    // Statements hold the data they work on: the folder and its files are the owner's only,
    // those an earlier build made too.
    const QString folder = TraceFolder(session.database());
    if (!Folders::ensurePrivateDir(folder) ||
        !QFile::setPermissions(folder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return;
    m_file.setFileName(TraceFilePath(session.database(), c.dbName, c.sid, c.serial));
    const bool fresh = !m_file.exists();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString version = session.database().knobs().version;
    const QString host = QSysInfo::machineHostName();
    if (fresh)
        write(QStringLiteral("Trace file %1\n"
                             "Oracle Database Enterprise Edition Release %2 - Production\n"
                             "ORACLE_HOME = /u01/app/oracle/product/%3/dbhome_1\n"
                             "System name:\tLinux\n"
                             "Node name:\t%4\n"
                             "Instance name: %5\n"
                             "Redo thread mounted by this instance: 1\n"
                             "Oracle process number: %6\n"
                             "Unix process pid: %7, image: oracle@%4\n\n")
                  .arg(m_file.fileName(), version,
                       version.section(QLatin1Char('.'), 0, 1) + QStringLiteral(".0.0"), host, c.instanceName)
                  .arg(c.sid)
                  .arg(ServerProcessId(c.sid, c.serial)));
    const QString stamped = stamp(session);
    write(QStringLiteral("\n*** %1\n*** SESSION ID:(%2.%3) %1\n*** SERVICE NAME:(SYS$USERS) %1\n\n")
              .arg(stamped)
              .arg(c.sid)
              .arg(c.serial));
}

void SqlTraceWriter::write(const QString& text)
{
    if (!m_file.isOpen())
        return;
    m_file.write(text.toUtf8());
    m_file.flush();
}

void SqlTraceWriter::statement(const QString& text, quint64 hash, int command, bool nested)
{
    const bool first = !m_cursors.contains(hash);
    if (first)
        m_cursors.insert(hash, static_cast<int>(m_cursors.size()) + 1);
    const int cursor = m_cursors.value(hash);
    const int depth = nested ? 1 : 0;
    const qint64 start = now();
    const qint64 user = m_session.context().userId;
    const QString masked = MaskedSqlText(text);
    write(QStringLiteral(
              "=====================\n"
              "PARSING IN CURSOR #%1 len=%2 dep=%3 uid=%4 oct=%5 lid=%4 tim=%6 hv=%7 ad='%8' sqlid='%9'\n")
              .arg(cursor)
              .arg(masked.toUtf8().size())
              .arg(depth)
              .arg(user)
              .arg(command)
              .arg(start)
              .arg(HashValue(hash))
              .arg(QStringLiteral("%1").arg(0x6C0000000LL + static_cast<qint64>(hash & 0xFFFFF) * 0x1000, 0,
                                            16))
              .arg(SqlId(hash)) +
          masked +
          QStringLiteral(
              "\nEND OF STMT\nPARSE #%1:c=0,e=%2,p=0,cr=0,cu=0,mis=%3,r=0,dep=%4,og=1,plh=0,tim=%5\n")
              .arg(cursor)
              .arg(first ? 120 : 15)
              .arg(first ? 1 : 0)
              .arg(depth)
              .arg(start));
    m_running.push_back({cursor, depth, start, m_session.counters().values()});
}

void SqlTraceWriter::callEnded(qint64 rows)
{
    const SessionStatistics::Values counters = m_session.counters().values();
    const qint64 end = now();
    const int error = std::exchange(m_error, 0);
    while (!m_running.empty()) {
        const Running r = m_running.back();
        m_running.pop_back();
        const qint64 elapsed = std::max<qint64>(1, end - r.startUs);
        write(QStringLiteral("EXEC #%1:c=%2,e=%3,p=0,cr=%4,cu=%5,mis=0,r=%6,dep=%7,og=1,plh=0,tim=%8\n")
                  .arg(r.cursor)
                  .arg(elapsed)
                  .arg(elapsed)
                  .arg(counters[SessionStatistics::ConsistentGets] -
                       r.counters[SessionStatistics::ConsistentGets])
                  .arg(counters[SessionStatistics::DbBlockGets] - r.counters[SessionStatistics::DbBlockGets])
                  .arg(r.depth || error ? 0 : rows)
                  .arg(r.depth)
                  .arg(end));
        if (error && m_running.empty())
            write(QStringLiteral("ERROR #%1:err=%2 tim=%3\n").arg(r.cursor).arg(error).arg(end));
    }
}

void SqlTraceWriter::parseError(const QString& text, quint64 hash, int command, int code)
{
    if (!m_cursors.contains(hash))
        m_cursors.insert(hash, static_cast<int>(m_cursors.size()) + 1);
    const QString masked = MaskedSqlText(text);
    write(QStringLiteral(
              "=====================\nPARSE ERROR #%1:len=%2 dep=0 uid=%3 oct=%4 lid=%3 tim=%5 err=%6\n")
              .arg(m_cursors.value(hash))
              .arg(masked.toUtf8().size())
              .arg(m_session.context().userId)
              .arg(command)
              .arg(now())
              .arg(code) +
          masked + QLatin1Char('\n'));
}

void SqlTraceWriter::fetch(quint64 hash, qint64 rows, qint64 startUs, const SessionStatistics::Values& before,
                           int error)
{
    // A cursor parsed before the file was begun has no statement here to go with.
    const int cursor = m_cursors.value(hash);
    if (!cursor)
        return;
    const SessionStatistics::Values counters = m_session.counters().values();
    const qint64 end = now();
    const qint64 elapsed = std::max<qint64>(1, end - startUs);
    write(QStringLiteral("FETCH #%1:c=%2,e=%3,p=0,cr=%4,cu=%5,mis=0,r=%6,dep=0,og=1,plh=0,tim=%7\n")
              .arg(cursor)
              .arg(elapsed)
              .arg(elapsed)
              .arg(counters[SessionStatistics::ConsistentGets] - before[SessionStatistics::ConsistentGets])
              .arg(counters[SessionStatistics::DbBlockGets] - before[SessionStatistics::DbBlockGets])
              .arg(rows)
              .arg(end));
    if (error)
        write(QStringLiteral("ERROR #%1:err=%2 tim=%3\n").arg(cursor).arg(error).arg(end));
}

} // namespace sample::instance
