#pragma once

// Result rows in a packed byte form. A fetched value costs a tag byte and its data, with no
// heap object of its own: drivers write rows this way straight from their fetch buffers, and
// the data set keeps every fetched record so (see PackedRowStore), making a QVariant only of
// the values a control reads.

#include "platform/db/qzdbdriver.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QStringView>
#include <QVariant>

#include <vector>

namespace qzdb {

class PackedRows
{
public:
    // A row is its values in column order, then endRow().
    void addNull();
    void addInteger(qint64 value);
    void addDouble(double value);
    void addUtf8(const char* text, qsizetype bytes); // character data as the driver reads it
    void addText(QStringView text);
    void addDateTime(const QDateTime& value);
    void addBytes(const char* data, qsizetype size);
    void addLob(const LobLocator& locator);
    // Any value of the driver contract, read back as the same type and value.
    void addValue(const QVariant& value);
    void endRow();
    void appendRow(QByteArrayView row); // a row of another block

    int rowCount() const { return static_cast<int>(m_rowEnds.size()); }
    bool isEmpty() const { return m_rowEnds.empty(); }
    qsizetype byteSize() const { return static_cast<qsizetype>(m_bytes.size()); }
    // Memory held, for a budget.
    qsizetype footprint() const;
    QByteArrayView row(int index) const;
    void clear();
    void reserve(qsizetype bytes, int rows);
    void truncate(int rows); // drops the rows from `rows` on, and any unfinished row

    // The raw form, for writing a block out and reading it back.
    const std::vector<char>& bytes() const { return m_bytes; }
    const std::vector<quint32>& rowEnds() const { return m_rowEnds; }
    static PackedRows fromRaw(std::vector<char> bytes, std::vector<quint32> rowEnds);

private:
    void putTag(quint8 tag) { m_bytes.push_back(static_cast<char>(tag)); }
    void putVarint(quint64 value);
    void put(const char* data, qsizetype size) { m_bytes.insert(m_bytes.end(), data, data + size); }

    std::vector<char> m_bytes;
    std::vector<quint32> m_rowEnds; // offset after each row
};

// The value in `column` of a packed row; invalid when the row has fewer columns.
QVariant UnpackValue(QByteArrayView row, int column);
// Every value of a packed row.
std::vector<QVariant> UnpackRow(QByteArrayView row);

// A value where it lies in a packed row, for readers that want its text or number without
// making a QVariant of it. Values of other kinds are read through UnpackValue.
struct PackedValueView
{
    enum class Kind : quint8 { Null, Integer, Double, Utf8, Utf16, DateTime, Other };
    Kind kind = Kind::Null;
    qint64 integer = 0; // Integer: the value; DateTime: milliseconds since the epoch
    double real = 0;
    QByteArrayView data; // Utf8: the bytes; Utf16: the units, two bytes each in machine order;
                         // DateTime: the id of its zone, when it has one of its own
    quint8 timeKind = 0; // DateTime: how the value was kept (read it with ViewDateTime)
    int offsetSeconds = 0;
};
// Every value of a packed row, into `values` (reused from row to row).
void ViewRow(QByteArrayView row, std::vector<PackedValueView>& values);
// The value in `column` of a packed row (Null when the row has fewer columns).
void ViewValue(QByteArrayView row, int column, PackedValueView& value);
// The text of a Utf8 or Utf16 view, as UnpackValue gives it.
QString ViewText(const PackedValueView& value);
// The QDateTime of a DateTime view, as UnpackValue gives it.
QDateTime ViewDateTime(const PackedValueView& value);

} // namespace qzdb
