#pragma once

// SQL trace of a session (ALTER SESSION SET SQL_TRACE, DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION):
// a file per session in the instance's user_dump_dest, in the layout of Oracle's trace files.

#include "platform/db/sample/stats/samplestatistics.h"

#include <QFile>
#include <QHash>
#include <QString>

#include <vector>

namespace sample {

class SampleDatabase;
class SampleSession;

namespace instance {

// user_dump_dest: a folder beside the database's file.
QString TraceFolder(const SampleDatabase& database);

// V$PROCESS.SPID of a session's dedicated server, and the trace file named after it
// ("<db_name>_ora_<spid>.trc" in user_dump_dest). Each session (SID and serial#) has a
// process of its own, so a later session on the same SID writes a file of its own.
QString ServerProcessId(int sid, int serial);
QString TraceFilePath(const SampleDatabase& database, const QString& dbName, int sid, int serial);

// A statement's text with each password operand (IDENTIFIED BY, a credential's password)
// replaced by "*": what the instance keeps of a statement (V$SQL, trace files) never holds
// a password.
QString MaskedSqlText(const QString& sql);

class SqlTraceWriter
{
public:
    explicit SqlTraceWriter(SampleSession& session);
    QString path() const { return m_file.fileName(); }

    // A statement starts (nested: run by one still running) and the call ends.
    void statement(const QString& text, quint64 hash, int command, bool nested);
    // The call failed with ORA-code: its EXEC line is followed by an ERROR line.
    void failed(int code) { m_error = code; }
    void callEnded(qint64 rows);
    // A statement that failed before it was parsed (its text is kept with the error).
    void parseError(const QString& text, quint64 hash, int command, int code);
    // A fetch call of a cursor parsed in this file: the rows it returned and its work since
    // startUs and the counters then.
    void fetch(quint64 hash, qint64 rows, qint64 startUs, const SessionStatistics::Values& before, int error);
    static qint64 now();

private:
    void write(const QString& text);
    struct Running
    {
        int cursor;
        int depth;
        qint64 startUs;
        SessionStatistics::Values counters;
    };
    SampleSession& m_session;
    QFile m_file;
    QHash<quint64, int> m_cursors;
    std::vector<Running> m_running;
    int m_error = 0;
};

} // namespace instance
} // namespace sample
