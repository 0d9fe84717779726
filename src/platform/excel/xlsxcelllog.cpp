/*
 * Keeps cells as one stream of binary records, whose older part may lie in a temporary file and
 * whose newest part is in m_tail. append encodes a cell and calls spill when the tail is large;
 * offsets count through file and tail as if they were one, and read joins the two. Reader decodes
 * records in order, and find starts a Reader at the nearest indexed row. The index search and the
 * early stop in find rely on cells being appended in rising order. A Reader refers to its log,
 * which must outlive it.
 */
#include "platform/excel/xlsxcelllog.h"

#include "platform/excel/excelerror.h"

#include <QTemporaryFile>
#include <QTimeZone>

#include <algorithm>
#include <cstring>

namespace {

// Above this many bytes in memory the records go to the temporary file.
constexpr qsizetype kSpillBytes = 4 * 1024 * 1024;
constexpr qsizetype kReadChunk = 1024 * 1024;
// Rows held under one index entry: a larger number shrinks the index but lengthens the scan in
// find.
constexpr int kRowsPerIndex = 256;

// Empty, False and True say everything in the tag; no bytes follow them. Reader::next must match
// what append writes for each tag.
enum Tag : char { Empty, Text, Number, Date, LocalDateTime, UtcDateTime, False, True };

template <typename T> void put(QByteArray& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Copies the bytes because records are packed: a value can start at an address not aligned for its
// type.
template <typename T> T take(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Row, column and tag: 4 + 4 + 1 = 9 bytes.
constexpr qsizetype kHeader = 2 * sizeof(qint32) + 1;

} // namespace

XlsxCellLog::XlsxCellLog() = default;
// Defined here, where QTemporaryFile is a complete type, as the unique_ptr needs to delete it.
XlsxCellLog::~XlsxCellLog() = default;

void XlsxCellLog::append(int row, int column, const ExcelValue& value)
{
    if (empty() || row != m_lastRow) {
        if (empty() || ++m_rowsSinceIndex >= kRowsPerIndex) {
            // Taken before the record is written, so the offset is that of the row's first cell.
            // With 600 rows, the 1st, 257th and 513th get an entry.
            m_index.emplace_back(row, m_fileSize + m_tail.size());
            m_rowsSinceIndex = 0;
        }
    }
    put<qint32>(m_tail, row);
    put<qint32>(m_tail, column);
    if (const auto* text = std::get_if<QString>(&value)) {
        m_tail.append(Text);
        // The length counts UTF-16 units, not bytes.
        put<qint32>(m_tail, qint32(text->size()));
        m_tail.append(reinterpret_cast<const char*>(text->utf16()),
                      text->size() * qsizetype(sizeof(char16_t)));
    } else if (const auto* number = std::get_if<double>(&value)) {
        m_tail.append(Number);
        put<double>(m_tail, *number);
    } else if (const auto* date = std::get_if<QDate>(&value)) {
        m_tail.append(Date);
        put<qint64>(m_tail, date->toJulianDay());
    } else if (const auto* dateTime = std::get_if<QDateTime>(&value)) {
        // The date and time as they read, which is all a cell keeps of them.
        m_tail.append(dateTime->timeSpec() == Qt::UTC ? UtcDateTime : LocalDateTime);
        put<qint64>(m_tail, dateTime->date().toJulianDay());
        put<qint32>(m_tail, dateTime->time().msecsSinceStartOfDay());
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        m_tail.append(*flag ? True : False);
    } else {
        m_tail.append(Empty);
    }
    // The first cell sets the bounds; otherwise the initial 0 would remain the smallest column.
    // m_count rises only afterwards, since empty() must still mean "before this cell" here.
    if (empty()) {
        m_firstRow = row;
        m_minColumn = m_maxColumn = column;
    }
    m_minColumn = std::min(m_minColumn, column);
    m_maxColumn = std::max(m_maxColumn, column);
    m_lastRow = row;
    m_lastColumn = column;
    ++m_count;
    if (m_tail.size() >= kSpillBytes)
        spill();
}

void XlsxCellLog::spill()
{
    const auto failed = [](const QString& reason) {
        return EExcelError(EExcelError::Kind::SaveFailed,
                           QStringLiteral("作業用の一時ファイルに書き込めませんでした。\n%1").arg(reason));
    };
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>();
        if (!m_file->open())
            throw failed(m_file->errorString());
    }
    // The seek is needed because reads move the file position. flush brings out write errors here,
    // while m_tail still holds the records; m_fileSize grows only after success, so another
    // attempt writes at the same place.
    if (!m_file->seek(m_fileSize) || m_file->write(m_tail) != m_tail.size() || !m_file->flush())
        throw failed(m_file->errorString());
    m_fileSize += m_tail.size();
    m_tail.clear();
}

// Returns fewer bytes than asked only at the end of the log. With 100 bytes in the file and 50 in
// the tail, 40 bytes from offset 80 are 20 from the file and 20 from the tail. It seeks each time,
// so several Readers can take turns.
qint64 XlsxCellLog::read(qint64 offset, char* into, qint64 bytes) const
{
    qint64 copied = 0;
    if (offset < m_fileSize) {
        const qint64 fromFile = std::min(bytes, m_fileSize - offset);
        if (!m_file->seek(offset) || m_file->read(into, fromFile) != fromFile)
            throw EExcelError(
                EExcelError::Kind::SaveFailed,
                QStringLiteral("作業用の一時ファイルを読めませんでした。\n%1").arg(m_file->errorString()));
        copied = fromFile;
    }
    const qint64 tailOffset = offset + copied - m_fileSize;
    if (copied < bytes && tailOffset < m_tail.size()) {
        const qint64 fromTail = std::min(bytes - copied, m_tail.size() - tailOffset);
        std::memcpy(into + copied, m_tail.constData() + tailOffset, size_t(fromTail));
        copied += fromTail;
    }
    return copied;
}

std::optional<ExcelValue> XlsxCellLog::find(int row, int column) const
{
    // Beyond saving a scan, this ensures that `row` is not before the first index entry, so
    // std::prev below has an entry to step back to.
    if (empty() || row < m_firstRow || row > m_lastRow || column < m_minColumn || column > m_maxColumn)
        return std::nullopt;
    auto at = std::upper_bound(m_index.begin(), m_index.end(), row,
                               [](int r, const std::pair<int, qint64>& entry) { return r < entry.first; });
    Reader reader(*this, std::prev(at)->second);
    int r = 0;
    int c = 0;
    ExcelValue value;
    while (reader.next(r, c, value)) {
        // Cells rise in order, so the first one past the target proves it absent.
        if (r > row || (r == row && c > column))
            break;
        if (r == row && c == column)
            return value;
    }
    return std::nullopt;
}

XlsxCellLog::Reader::Reader(const XlsxCellLog& log, qint64 offset)
    : m_log(log)
    , m_offset(offset)
{
}

// Makes `bytes` unread bytes available at m_at, dropping those already used and reading a chunk or
// more. The buffer may move, so pointers into it are invalid afterwards; next calls constData()
// again after each call.
bool XlsxCellLog::Reader::ensure(qsizetype bytes)
{
    if (m_buffer.size() - m_at >= bytes)
        return true;
    m_buffer.remove(0, m_at);
    m_at = 0;
    const qsizetype have = m_buffer.size();
    const qsizetype want = std::max(bytes - have, kReadChunk);
    m_buffer.resize(have + want);
    const qint64 got = m_log.read(m_offset, m_buffer.data() + have, want);
    m_buffer.resize(have + got);
    m_offset += got;
    return m_buffer.size() >= bytes;
}

bool XlsxCellLog::Reader::next(int& row, int& column, ExcelValue& value)
{
    // Running out here is the normal end; running out after a header means a damaged record and
    // throws.
    if (!ensure(kHeader))
        return false;
    const char* at = m_buffer.constData() + m_at;
    row = take<qint32>(at);
    column = take<qint32>(at + sizeof(qint32));
    const char tag = at[2 * sizeof(qint32)];
    m_at += kHeader;
    const auto broken = [] {
        return EExcelError(EExcelError::Kind::SaveFailed,
                           QStringLiteral("作業用の一時ファイルが壊れています。"));
    };
    switch (tag) {
    case Text: {
        if (!ensure(sizeof(qint32)))
            throw broken();
        const qint32 length = take<qint32>(m_buffer.constData() + m_at);
        m_at += sizeof(qint32);
        const qsizetype bytes = qsizetype(length) * qsizetype(sizeof(char16_t));
        // A negative length is refused before it can size a read or a string.
        if (length < 0 || !ensure(bytes))
            throw broken();
        QString text(length, Qt::Uninitialized);
        std::memcpy(text.data(), m_buffer.constData() + m_at, size_t(bytes));
        m_at += bytes;
        value = std::move(text);
        break;
    }
    case Number:
        if (!ensure(sizeof(double)))
            throw broken();
        value = take<double>(m_buffer.constData() + m_at);
        m_at += sizeof(double);
        break;
    case Date:
        if (!ensure(sizeof(qint64)))
            throw broken();
        value = QDate::fromJulianDay(take<qint64>(m_buffer.constData() + m_at));
        m_at += sizeof(qint64);
        break;
    case LocalDateTime:
    case UtcDateTime: {
        if (!ensure(sizeof(qint64) + sizeof(qint32)))
            throw broken();
        const QDate date = QDate::fromJulianDay(take<qint64>(m_buffer.constData() + m_at));
        const QTime time =
            QTime::fromMSecsSinceStartOfDay(take<qint32>(m_buffer.constData() + m_at + sizeof(qint64)));
        m_at += sizeof(qint64) + sizeof(qint32);
        value = tag == UtcDateTime ? QDateTime(date, time, QTimeZone::utc()) : QDateTime(date, time);
        break;
    }
    case Empty:
        value = std::monostate();
        break;
    case False:
    case True:
        value = tag == True;
        break;
    default:
        throw broken();
    }
    return true;
}
