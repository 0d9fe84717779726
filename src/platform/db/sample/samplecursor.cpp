#include "platform/db/sample/samplecursor.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesession.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>

namespace sample {

QVariant SampleColumnValue(sqlite3_stmt* stmt, int column, const qzdb::ColumnInfo& info,
                           const SessionContext& context)
{
    using qzdb::OraType;
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL)
        return QVariant();
    switch (info.type) {
    case OraType::Number:
    case OraType::Float:
    case OraType::BinaryDouble:
    case OraType::BinaryFloat: {
        if (type == SQLITE_INTEGER)
            return QVariant::fromValue<qlonglong>(sqlite3_column_int64(stmt, column));
        if (type == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(stmt, column);
            if (d == std::floor(d) && std::fabs(d) < 9.0e15)
                return QVariant::fromValue<qlonglong>(static_cast<qint64>(d));
            return d;
        }
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
        // Dictionary numbers beyond a double's 15 digits (MAX_VALUE of a sequence) stay exact.
        static const QRegularExpression wide(QStringLiteral("^-?[0-9]{16,}$"));
        if (wide.match(text).hasMatch())
            return text;
        try {
            return ParseOraNumber(text);
        } catch (const EDatabaseError&) {
            return text;
        }
    }
    case OraType::Date:
    case OraType::Timestamp:
    case OraType::TimestampTz:
    case OraType::TimestampLtz: {
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
        QDateTime dt = FromCanonical(text);
        if (!dt.isValid())
            return text;
        if (info.type == OraType::TimestampTz) {
            const QString tz = context.timeZone;
            const int offset = (tz.mid(1, 2).toInt() * 3600 + tz.mid(4, 2).toInt() * 60) *
                               (tz.startsWith(QLatin1Char('-')) ? -1 : 1);
            dt = QDateTime(dt.date(), dt.time(), Qt::OffsetFromUTC, offset);
        }
        return dt;
    }
    case OraType::Raw:
    case OraType::LongRaw:
    case OraType::Blob:
    case OraType::BFile: {
        const void* p = sqlite3_column_blob(stmt, column);
        return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt, column));
    }
    default:
        if (type == SQLITE_INTEGER)
            return OraNumberText(static_cast<qint64>(sqlite3_column_int64(stmt, column)));
        if (type == SQLITE_FLOAT)
            return OraNumberText(sqlite3_column_double(stmt, column));
        if (type == SQLITE_BLOB) {
            const void* p = sqlite3_column_blob(stmt, column);
            return QString::fromLatin1(
                QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt, column))
                    .toHex()
                    .toUpper());
        }
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

namespace {

// The session's statement time set to the cursor's while it steps: functions read it there.
class StatementTimeScope
{
public:
    StatementTimeScope(SessionContext& context, const QDateTime& time)
        : m_context(context)
        , m_saved(context.statementTime)
    {
        m_context.statementTime = time;
    }
    ~StatementTimeScope() { m_context.statementTime = m_saved; }

private:
    SessionContext& m_context;
    QDateTime m_saved;
};

} // namespace

SampleCursor::SampleCursor(SampleSession* session, std::shared_ptr<const Translation> translation,
                           sqlite3_stmt* stmt)
    : m_session(session)
    , m_translation(std::move(translation))
    , m_stmt(stmt)
    , m_statementTime(session->context().statementTime)
{
}

SampleCursor::~SampleCursor()
{
    release();
}

std::optional<std::vector<QVariant>> SampleCursor::step()
{
    if (!m_stmt)
        return std::nullopt;
    StatementTimeScope time(m_session->context(), m_statementTime);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        const std::vector<qzdb::ColumnInfo>& columns = m_translation->columns;
        std::vector<QVariant> values;
        values.reserve(columns.size());
        for (size_t c = 0; c < columns.size(); ++c)
            values.push_back(
                SampleColumnValue(m_stmt, static_cast<int>(c), columns[c], m_session->context()));
        return values;
    }
    if (rc == SQLITE_DONE) {
        release();
        return std::nullopt;
    }
    const EDatabaseError e =
        m_session->mapError(sqlite3_extended_errcode(m_session->connection()), *m_translation);
    release();
    throw e;
}

int SampleCursor::fetch(std::vector<std::vector<QVariant>>& rows, int maxRows)
{
    int taken = 0;
    while (taken < maxRows && !m_buffered.empty()) {
        rows.push_back(std::move(m_buffered.front()));
        m_buffered.pop_front();
        ++taken;
    }
    if (taken < maxRows && m_pendingError) {
        const EDatabaseError e = *m_pendingError;
        m_pendingError.reset();
        throw e;
    }
    while (taken < maxRows) {
        std::optional<std::vector<QVariant>> row = step();
        if (!row)
            break;
        rows.push_back(std::move(*row));
        ++taken;
    }
    return taken;
}

void SampleCursor::detach()
{
    try {
        while (std::optional<std::vector<QVariant>> row = step())
            m_buffered.push_back(std::move(*row));
    } catch (const EDatabaseError& e) {
        m_pendingError = e;
    }
}

void SampleCursor::release()
{
    if (!m_stmt)
        return;
    sqlite3_stmt* stmt = m_stmt;
    m_stmt = nullptr;
    m_session->cursorFinished(this, m_translation->sql, stmt);
}

void SampleCursor::abandon()
{
    if (!m_stmt)
        return;
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    EDatabaseError e = OraError(3114, QStringLiteral("not connected to ORACLE"));
    e.setConnectionLost(true);
    m_pendingError = e;
}

} // namespace sample
