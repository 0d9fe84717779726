#include "platform/db/sample/samplecursor.h"

#include "platform/db/qzpackedrows.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/sampletimezone.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace sample {

std::optional<QDateTime> ReadCanonicalDateTime(const char* text, int size)
{
    if (size != 19 && !(size > 20 && text[19] == '.'))
        return std::nullopt;
    bool ok = true;
    auto number = [&](int at, int count) {
        int value = 0;
        for (int i = at; i < at + count; ++i) {
            ok = ok && text[i] >= '0' && text[i] <= '9';
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    int msec = 0;
    if (size > 20) {
        const int digits = std::min(3, size - 20);
        msec = number(20, digits);
        for (int i = digits; i < 3; ++i)
            msec *= 10;
    }
    if (!ok || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

namespace {

// Reads one column of the current row into a sink: a QVariant for single values, or a packed
// row for fetched results, which so take the common values (numbers, text, bytes) without a
// QVariant or a QString in between.
template <typename Sink>
void readColumn(sqlite3_stmt* stmt, int column, const qzdb::ColumnInfo& info, const SessionContext& context,
                Sink& sink)
{
    using qzdb::OraType;
    // One call into the statement per column; the value's own accessors skip the statement's
    // bookkeeping each sqlite3_column_* call repeats (the session's connection serves one
    // thread at a time, so the unprotected value is safe to read here).
    sqlite3_value* const cell = sqlite3_column_value(stmt, column);
    const int type = sqlite3_value_type(cell);
    if (type == SQLITE_NULL)
        return sink.null();
    // The pointer before the length, as SQLite asks.
    auto text = [&] {
        const char* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        return QString::fromUtf8(utf8, sqlite3_value_bytes(cell));
    };
    switch (info.type) {
    case OraType::Number:
    case OraType::Float:
    case OraType::BinaryDouble:
    case OraType::BinaryFloat: {
        if (type == SQLITE_INTEGER)
            return sink.integer(sqlite3_value_int64(cell));
        if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(cell);
            if (d == std::floor(d) && std::fabs(d) < 9.0e15)
                return sink.integer(static_cast<qint64>(d));
            return sink.real(d);
        }
        const QString digits = text();
        // Dictionary numbers beyond a double's 15 digits (MAX_VALUE of a sequence) stay exact.
        static const QRegularExpression wide(QStringLiteral("^-?[0-9]{16,}$"));
        if (wide.match(digits).hasMatch())
            return sink.value(digits);
        try {
            return sink.value(ParseOraNumber(digits));
        } catch (const EDatabaseError&) {
            return sink.value(digits);
        }
    }
    case OraType::TimestampTz:
    case OraType::TimestampLtz: {
        // With its own zone; WITH LOCAL TIME ZONE as the wall time of the session's.
        const QString canonical = text();
        const ZonedTimestamp zoned = ReadZoned(canonical, context.timeZone);
        if (!zoned.isValid())
            return sink.value(canonical);
        if (info.type == OraType::TimestampTz)
            return sink.value(zoned.zoned());
        const ZonedTimestamp local = AtZone(zoned, context.timeZone);
        return sink.dateTime(local.wall.addMSecs(local.micros / 1000));
    }
    case OraType::Date:
    case OraType::Timestamp: {
        if (type == SQLITE_TEXT) {
            const char* canonical = reinterpret_cast<const char*>(sqlite3_value_text(cell));
            if (const std::optional<QDateTime> dt =
                    ReadCanonicalDateTime(canonical, sqlite3_value_bytes(cell)))
                return sink.dateTime(*dt);
        }
        const QString canonical = text();
        const QDateTime dt = FromCanonical(canonical);
        if (!dt.isValid())
            return sink.value(canonical);
        return sink.value(dt);
    }
    case OraType::Raw:
    case OraType::LongRaw:
    case OraType::Blob:
    case OraType::BFile: {
        const char* data = static_cast<const char*>(sqlite3_value_blob(cell));
        return sink.bytes(data, sqlite3_value_bytes(cell));
    }
    default:
        if (type == SQLITE_INTEGER)
            return sink.value(OraNumberText(static_cast<qint64>(sqlite3_value_int64(cell))));
        if (type == SQLITE_FLOAT)
            return sink.value(OraNumberText(sqlite3_value_double(cell)));
        if (type == SQLITE_BLOB) {
            const void* p = sqlite3_value_blob(cell);
            return sink.value(QString::fromLatin1(
                QByteArray(static_cast<const char*>(p), sqlite3_value_bytes(cell)).toHex().toUpper()));
        }
        const char* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        return sink.utf8(utf8, sqlite3_value_bytes(cell));
    }
}

struct VariantSink
{
    QVariant result;
    void null() { result = QVariant(); }
    void integer(qint64 v) { result = QVariant::fromValue<qlonglong>(v); }
    void real(double v) { result = v; }
    void utf8(const char* text, int bytes) { result = QString::fromUtf8(text, bytes); }
    void bytes(const char* data, int size) { result = QByteArray(data, size); }
    void dateTime(const QDateTime& v) { result = v; }
    void value(const QVariant& v) { result = v; }
};

struct PackSink
{
    qzdb::PackedRows& rows;
    void null() { rows.addNull(); }
    void integer(qint64 v) { rows.addInteger(v); }
    void real(double v) { rows.addDouble(v); }
    void utf8(const char* text, int bytes) { rows.addUtf8(text, bytes); }
    void bytes(const char* data, int size) { rows.addBytes(data, size); }
    void dateTime(const QDateTime& v) { rows.addDateTime(v); } // no QVariant per date of a large result
    void value(const QVariant& v) { rows.addValue(v); }
};

} // namespace

QVariant SampleColumnValue(sqlite3_stmt* stmt, int column, const qzdb::ColumnInfo& info,
                           const SessionContext& context)
{
    VariantSink sink;
    readColumn(stmt, column, info, context, sink);
    return sink.result;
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
                           std::shared_ptr<SessionText> text, sqlite3_stmt* stmt)
    : m_session(session)
    , m_translation(std::move(translation))
    , m_text(std::move(text))
    , m_stmt(stmt)
    , m_statementTime(session->context().statementTime)
{
}

SampleCursor::~SampleCursor()
{
    release();
}

bool SampleCursor::advance()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        release();
        return false;
    }
    const EDatabaseError e =
        m_session->mapError(sqlite3_extended_errcode(m_session->connection()), *m_translation);
    release();
    throw e;
}

void SampleCursor::packRow(qzdb::PackedRows& rows)
{
    const std::vector<qzdb::ColumnInfo>& columns = m_translation->columns;
    PackSink sink{rows};
    for (size_t c = 0; c < columns.size(); ++c)
        readColumn(m_stmt, static_cast<int>(c), columns[c], m_session->context(), sink);
    rows.endRow();
}

bool SampleCursor::step(qzdb::PackedRows& rows)
{
    if (!advance())
        return false;
    packRow(rows);
    return true;
}

bool SampleCursor::takePendingRow(qzdb::PackedRows& rows)
{
    if (!m_rowPending)
        return false;
    m_rowPending = false;
    packRow(rows);
    return true;
}

void SampleCursor::readFirstRow()
{
    // The open has just set the session's statement time to the cursor's.
    m_rowPending = advance();
}

template <typename Take> int SampleCursor::takeBuffered(int maxRows, Take take)
{
    int taken = 0;
    if (!m_buffered)
        return taken;
    while (taken < maxRows && m_nextBuffered < m_buffered->rowCount()) {
        take(m_buffered->row(m_nextBuffered++));
        ++taken;
    }
    if (m_nextBuffered == m_buffered->rowCount()) {
        m_buffered.reset();
        m_nextBuffered = 0;
    }
    return taken;
}

int SampleCursor::fetchPacked(qzdb::PackedRows& rows, int maxRows)
{
    int taken = takeBuffered(maxRows, [&](QByteArrayView row) { rows.appendRow(row); });
    if (taken < maxRows && m_pendingError) {
        const EDatabaseError e = *m_pendingError;
        m_pendingError.reset();
        throw e;
    }
    if (!readsFromSession())
        return taken;
    StatementTimeScope time(m_session->context(), m_statementTime);
    if (taken < maxRows && takePendingRow(rows))
        ++taken;
    while (taken < maxRows && step(rows))
        ++taken;
    return taken;
}

int SampleCursor::fetch(std::vector<std::vector<QVariant>>& rows, int maxRows)
{
    // Rows read ahead (or their error) come packed; rows still in SQLite are read straight
    // into values, never packed and unpacked.
    if (m_buffered || m_pendingError || !readsFromSession()) {
        // Rows read ahead are unpacked from the store itself; an error after them takes
        // back the rows of this fetch, as the packed path gives none of them.
        const size_t first = rows.size();
        try {
            int taken =
                takeBuffered(maxRows, [&](QByteArrayView row) { rows.push_back(qzdb::UnpackRow(row)); });
            if (taken < maxRows) {
                qzdb::PackedRows packed;
                const int more = fetchPacked(packed, maxRows - taken);
                for (int r = 0; r < more; ++r)
                    rows.push_back(qzdb::UnpackRow(packed.row(r)));
                taken += more;
            }
            return taken;
        } catch (...) {
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end());
            throw;
        }
    }
    StatementTimeScope time(m_session->context(), m_statementTime);
    const std::vector<qzdb::ColumnInfo>& columns = m_translation->columns;
    auto readRow = [&] {
        std::vector<QVariant> row;
        row.reserve(columns.size());
        VariantSink sink;
        for (size_t c = 0; c < columns.size(); ++c) {
            readColumn(m_stmt, static_cast<int>(c), columns[c], m_session->context(), sink);
            row.push_back(std::move(sink.result));
        }
        rows.push_back(std::move(row));
    };
    // A row's error takes back the rows of this fetch, as the packed path gives none of them.
    const size_t first = rows.size();
    int taken = 0;
    try {
        if (maxRows > 0 && std::exchange(m_rowPending, false)) {
            readRow();
            ++taken;
        }
        while (taken < maxRows && advance()) {
            readRow();
            ++taken;
        }
    } catch (...) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end());
        throw;
    }
    return taken;
}

void SampleCursor::detach()
{
    // The rest goes to a row store, which keeps a large remainder out of memory.
    StatementTimeScope time(m_session->context(), m_statementTime);
    bufferPendingRow();
    qzdb::PackedRowStore& buffered = *m_buffered;
    try {
        while (step(buffered.openChunk()))
            buffered.appended();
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
    m_session->cursorFinished(this, m_text.get(), m_translation->sql, stmt);
}

void SampleCursor::bufferPendingRow()
{
    if (!m_buffered)
        m_buffered = std::make_unique<qzdb::PackedRowStore>();
    if (takePendingRow(m_buffered->openChunk()))
        m_buffered->appended();
}

void SampleCursor::abandon()
{
    if (m_stmt) {
        // The row read at the open still comes before the error.
        bufferPendingRow();
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        EDatabaseError e = OraError(3114, QStringLiteral("not connected to ORACLE"));
        e.setConnectionLost(true);
        m_pendingError = e;
    }
    m_session = nullptr;
}

} // namespace sample
