#include "platform/db/qzpackedrows.h"

#include "platform/db/qzdberror.h"

#include <QDataStream>
#include <QIODevice>
#include <QTimeZone>

#include <cstring>
#include <limits>

namespace qzdb {

namespace {

// What follows a tag byte.
enum Tag : quint8 {
    TagNull,
    TagInteger,  // zigzag varint
    TagDouble,   // 8 bytes
    TagUtf8,     // varint byte count, bytes
    TagUtf16,    // varint unit count, 2 bytes a unit
    TagDateTime, // kind byte, zigzag varint milliseconds [, zigzag varint offset seconds [, zone id]]
    TagBytes,    // varint byte count, bytes
    TagLob,      // varint id, type byte
    TagStreamed  // varint byte count, the value as QDataStream writes it (types beyond the contract)
};

// DateTimeZone: a zone of its own, its offset then its id as counted bytes.
enum DateTimeKind : quint8 { DateTimeInvalid, DateTimeUtc, DateTimeOffset, DateTimeLocal, DateTimeZone };

quint64 zigzag(qint64 value)
{
    return (static_cast<quint64>(value) << 1) ^ static_cast<quint64>(value >> 63);
}

qint64 unzigzag(quint64 value)
{
    return static_cast<qint64>(value >> 1) ^ -static_cast<qint64>(value & 1);
}

// A zone by its id, or one made of that name and offset when the zone database lacks the id (a
// custom zone, such as one named by its offset).
QTimeZone ZoneOfId(QByteArrayView id, int offsetSeconds)
{
    QTimeZone zone(id.toByteArray());
    if (zone.isValid())
        return zone;
    const QString name = QString::fromLatin1(id);
    return QTimeZone(id.toByteArray(), offsetSeconds, name, name);
}

QDateTime MakeDateTime(quint8 kind, qint64 msecs, int offsetSeconds, QByteArrayView zoneId = {})
{
    switch (kind) {
    case DateTimeZone:
        return QDateTime::fromMSecsSinceEpoch(msecs, ZoneOfId(zoneId, offsetSeconds));
    case DateTimeUtc:
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    case DateTimeOffset:
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetSeconds);
    default:
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    }
}

// Reads a packed row value by value.
class Reader
{
public:
    explicit Reader(QByteArrayView row)
        : m_at(reinterpret_cast<const uchar*>(row.data()))
        , m_end(m_at + row.size())
    {
    }

    bool atEnd() const { return m_at >= m_end; }

    void skip()
    {
        switch (tag()) {
        case TagNull:
            break;
        case TagInteger:
            varint();
            break;
        case TagDouble:
            take(sizeof(double));
            break;
        case TagUtf16:
            take(varint() * 2);
            break;
        case TagDateTime:
            if (const quint8 kind = byte(); kind != DateTimeInvalid) {
                varint();
                if (kind == DateTimeOffset || kind == DateTimeZone)
                    varint();
                if (kind == DateTimeZone)
                    take(varint());
            }
            break;
        case TagLob:
            varint();
            byte();
            break;
        default: // counted bytes
            take(varint());
            break;
        }
    }

    QVariant value()
    {
        const uchar* start = m_at;
        switch (tag()) {
        case TagNull:
            return QVariant();
        case TagInteger:
            return QVariant::fromValue<qlonglong>(unzigzag(varint()));
        case TagDouble: {
            double d = 0;
            std::memcpy(&d, take(sizeof d), sizeof d);
            return d;
        }
        case TagUtf8:
        case TagUtf16:
            m_at = start;
            return ViewText(view());
        case TagDateTime:
            return dateTime();
        case TagBytes: {
            const qsizetype size = static_cast<qsizetype>(varint());
            return QByteArray(reinterpret_cast<const char*>(take(size)), size);
        }
        case TagLob: {
            LobLocator locator;
            locator.id = static_cast<qint64>(varint());
            locator.type = static_cast<OraType>(byte());
            return QVariant::fromValue(locator);
        }
        case TagStreamed: {
            const qsizetype size = static_cast<qsizetype>(varint());
            QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(take(size)), size);
            QDataStream stream(bytes);
            QVariant v;
            stream >> v;
            return v;
        }
        default:
            corrupt();
        }
    }

    PackedValueView view()
    {
        PackedValueView v;
        const uchar* start = m_at;
        switch (tag()) {
        case TagNull:
            v.kind = PackedValueView::Kind::Null;
            return v;
        case TagInteger:
            v.kind = PackedValueView::Kind::Integer;
            v.integer = unzigzag(varint());
            return v;
        case TagDouble:
            v.kind = PackedValueView::Kind::Double;
            std::memcpy(&v.real, take(sizeof v.real), sizeof v.real);
            return v;
        case TagUtf8: {
            v.kind = PackedValueView::Kind::Utf8;
            const qsizetype size = static_cast<qsizetype>(varint());
            v.data = QByteArrayView(take(size), size);
            return v;
        }
        case TagUtf16: {
            v.kind = PackedValueView::Kind::Utf16;
            const qsizetype units = static_cast<qsizetype>(varint());
            v.data = QByteArrayView(take(units * 2), units * 2);
            return v;
        }
        case TagDateTime: {
            const quint8 kind = byte();
            if (kind == DateTimeInvalid)
                break;
            v.kind = PackedValueView::Kind::DateTime;
            v.timeKind = kind;
            v.integer = unzigzag(varint());
            if (kind == DateTimeOffset || kind == DateTimeZone)
                v.offsetSeconds = static_cast<int>(unzigzag(varint()));
            if (kind == DateTimeZone) {
                const qsizetype size = static_cast<qsizetype>(varint());
                v.data = QByteArrayView(take(size), size);
            }
            return v;
        }
        default:
            break;
        }
        m_at = start;
        skip();
        v.kind = PackedValueView::Kind::Other;
        return v;
    }

private:
    [[noreturn]] static void corrupt()
    {
        throw EDatabaseError(0, QStringLiteral("A fetched record could not be read back."),
                             EDatabaseError::Kind::Layer);
    }

    quint8 byte()
    {
        if (m_at >= m_end)
            corrupt();
        return *m_at++;
    }
    quint8 tag() { return byte(); }

    const uchar* take(quint64 size)
    {
        if (size > static_cast<quint64>(m_end - m_at))
            corrupt();
        const uchar* start = m_at;
        m_at += size;
        return start;
    }

    quint64 varint()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            value |= static_cast<quint64>(b & 0x7f) << shift;
            if (!(b & 0x80))
                return value;
        }
        corrupt();
    }

    QVariant dateTime()
    {
        const quint8 kind = byte();
        if (kind == DateTimeInvalid)
            return QDateTime();
        const qint64 msecs = unzigzag(varint());
        const int offset =
            kind == DateTimeOffset || kind == DateTimeZone ? static_cast<int>(unzigzag(varint())) : 0;
        if (kind == DateTimeZone) {
            const qsizetype size = static_cast<qsizetype>(varint());
            return MakeDateTime(kind, msecs, offset, QByteArrayView(take(size), size));
        }
        return MakeDateTime(kind, msecs, offset);
    }

    const uchar* m_at;
    const uchar* m_end;
};

} // namespace

void PackedRows::putVarint(quint64 value)
{
    char buffer[10];
    int n = 0;
    while (value >= 0x80) {
        buffer[n++] = static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    buffer[n++] = static_cast<char>(value);
    put(buffer, n);
}

void PackedRows::addNull()
{
    putTag(TagNull);
}

void PackedRows::addInteger(qint64 value)
{
    putTag(TagInteger);
    putVarint(zigzag(value));
}

void PackedRows::addDouble(double value)
{
    putTag(TagDouble);
    put(reinterpret_cast<const char*>(&value), sizeof value);
}

void PackedRows::addUtf8(const char* text, qsizetype bytes)
{
    putTag(TagUtf8);
    putVarint(static_cast<quint64>(bytes));
    put(text, bytes);
}

void PackedRows::addText(QStringView text)
{
    putTag(TagUtf16);
    putVarint(static_cast<quint64>(text.size()));
    put(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

void PackedRows::addDateTime(const QDateTime& value)
{
    putTag(TagDateTime);
    if (!value.isValid()) {
        m_bytes.push_back(static_cast<char>(DateTimeInvalid));
        return;
    }
    switch (value.timeSpec()) {
    case Qt::UTC:
        m_bytes.push_back(static_cast<char>(DateTimeUtc));
        putVarint(zigzag(value.toMSecsSinceEpoch()));
        return;
    case Qt::LocalTime:
        m_bytes.push_back(static_cast<char>(DateTimeLocal));
        putVarint(zigzag(value.toMSecsSinceEpoch()));
        return;
    case Qt::TimeZone:
        if (value.timeZone() != QTimeZone::utc()) {
            // A zone of its own (a region) keeps its id.
            const QByteArray id = value.timeZone().id();
            m_bytes.push_back(static_cast<char>(DateTimeZone));
            putVarint(zigzag(value.toMSecsSinceEpoch()));
            putVarint(zigzag(value.offsetFromUtc()));
            putVarint(static_cast<quint64>(id.size()));
            put(id.constData(), id.size());
            return;
        }
        [[fallthrough]];
    default: // an offset
        m_bytes.push_back(static_cast<char>(DateTimeOffset));
        putVarint(zigzag(value.toMSecsSinceEpoch()));
        putVarint(zigzag(value.offsetFromUtc()));
        return;
    }
}

void PackedRows::addBytes(const char* data, qsizetype size)
{
    putTag(TagBytes);
    putVarint(static_cast<quint64>(size));
    put(data, size);
}

void PackedRows::addLob(const LobLocator& locator)
{
    putTag(TagLob);
    putVarint(static_cast<quint64>(locator.id));
    m_bytes.push_back(static_cast<char>(locator.type));
}

void PackedRows::addValue(const QVariant& value)
{
    if (!value.isValid()) {
        addNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
        addInteger(value.toLongLong());
        return;
    case QMetaType::Double:
        addDouble(value.toDouble());
        return;
    case QMetaType::QString: {
        const QString text = value.toString();
        addText(text);
        return;
    }
    case QMetaType::QDateTime:
        addDateTime(value.toDateTime());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        addBytes(bytes.constData(), bytes.size());
        return;
    }
    default:
        break;
    }
    if (value.userType() == qMetaTypeId<LobLocator>()) {
        addLob(value.value<LobLocator>());
        return;
    }
    // Not a type drivers give; kept exactly all the same.
    QByteArray streamed;
    {
        QDataStream stream(&streamed, QIODevice::WriteOnly);
        stream << value;
    }
    putTag(TagStreamed);
    putVarint(static_cast<quint64>(streamed.size()));
    put(streamed.constData(), streamed.size());
}

void PackedRows::endRow()
{
    Q_ASSERT(static_cast<quint64>(m_bytes.size()) <= std::numeric_limits<quint32>::max());
    m_rowEnds.push_back(static_cast<quint32>(m_bytes.size()));
}

void PackedRows::appendRow(QByteArrayView row)
{
    put(row.data(), row.size());
    endRow();
}

qsizetype PackedRows::footprint() const
{
    return static_cast<qsizetype>(m_bytes.capacity() + m_rowEnds.capacity() * sizeof(quint32));
}

QByteArrayView PackedRows::row(int index) const
{
    const quint32 start = index == 0 ? 0 : m_rowEnds[static_cast<size_t>(index) - 1];
    const quint32 end = m_rowEnds[static_cast<size_t>(index)];
    return QByteArrayView(m_bytes.data() + start, end - start);
}

void PackedRows::clear()
{
    m_bytes.clear();
    m_rowEnds.clear();
}

void PackedRows::truncate(int rows)
{
    if (rows < rowCount())
        m_rowEnds.resize(static_cast<size_t>(rows));
    m_bytes.resize(rows == 0 ? 0 : m_rowEnds.back());
}

void PackedRows::reserve(qsizetype bytes, int rows)
{
    m_bytes.reserve(static_cast<size_t>(bytes));
    m_rowEnds.reserve(static_cast<size_t>(rows));
}

PackedRows PackedRows::fromRaw(std::vector<char> bytes, std::vector<quint32> rowEnds)
{
    PackedRows rows;
    rows.m_bytes = std::move(bytes);
    rows.m_rowEnds = std::move(rowEnds);
    return rows;
}

QVariant UnpackValue(QByteArrayView row, int column)
{
    Reader reader(row);
    for (int c = 0; c < column; ++c) {
        if (reader.atEnd())
            return QVariant();
        reader.skip();
    }
    return reader.atEnd() ? QVariant() : reader.value();
}

std::vector<QVariant> UnpackRow(QByteArrayView row)
{
    std::vector<QVariant> values;
    Reader reader(row);
    while (!reader.atEnd())
        values.push_back(reader.value());
    return values;
}

void ViewValue(QByteArrayView row, int column, PackedValueView& value)
{
    Reader reader(row);
    for (int c = 0; c < column; ++c) {
        if (reader.atEnd())
            break;
        reader.skip();
    }
    value = reader.atEnd() ? PackedValueView() : reader.view();
}

QString ViewText(const PackedValueView& value)
{
    if (value.kind == PackedValueView::Kind::Utf8)
        return QString::fromUtf8(value.data.data(), value.data.size());
    const qsizetype units = value.data.size() / 2;
    QString text(units, Qt::Uninitialized);
    std::memcpy(text.data(), value.data.data(), static_cast<size_t>(units) * 2);
    return text;
}

QDateTime ViewDateTime(const PackedValueView& value)
{
    return MakeDateTime(value.timeKind, value.integer, value.offsetSeconds, value.data);
}

void ViewRow(QByteArrayView row, std::vector<PackedValueView>& values)
{
    values.clear();
    Reader reader(row);
    while (!reader.atEnd())
        values.push_back(reader.view());
}

} // namespace qzdb
