#include "grid/rdataoutput.h"

#include "common/qzsubwidgets.h"
#include "grid/qzdbgridrecordtext.h"
#include "platform/db/qzquery.h"
#include "platform/db/qzvaluetext.h"
#include "shell/fmain.h"


#include <algorithm>

namespace {

bool IsLargeValueType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftOraBlob:
    case TFieldType::ftOraClob:
    case TFieldType::ftBlob: // LONG RAW: raw bytes are no text either
        return true;
    default:
        return false;
    }
}

// The data set's controls hear nothing until the scope ends, however it ends.
class DetachedControls
{
public:
    explicit DetachedControls(TqzQuery& query)
        : m_query(query)
    {
        m_query.disableControls();
    }
    ~DetachedControls() { m_query.enableControls(); }
    DetachedControls(const DetachedControls&) = delete;
    DetachedControls& operator=(const DetachedControls&) = delete;

private:
    TqzQuery& m_query;
};

// Every record is read: rows come from the driver in large batches while the scope lasts (a
// batch is a driver call, and in the program a call through the call runner).
class LargeBatches
{
public:
    explicit LargeBatches(TqzQuery& query)
        : m_query(query)
        , m_rowsetSize(query.rowsetSize())
    {
        m_query.setRowsetSize(std::max(m_rowsetSize, 1000));
    }
    ~LargeBatches() { m_query.setRowsetSize(m_rowsetSize); }
    LargeBatches(const LargeBatches&) = delete;
    LargeBatches& operator=(const LargeBatches&) = delete;

private:
    TqzQuery& m_query;
    int m_rowsetSize;
};

// Digits of the fraction of a second a TIMESTAMP column shows (its declared scale), else 0.
int FractionDigits(const TqzField& field)
{
    const qzdb::OraType type = field.oracleType();
    if (type != qzdb::OraType::Timestamp && type != qzdb::OraType::TimestampLtz)
        return 0;
    return field.scale() < 0 ? 6 : std::min(field.scale(), 9);
}

// "." and the fraction in `digits` digits; the value holds milliseconds, so further digits
// are zeros. Empty for a value at midnight, which shows as a date alone.
QByteArray FractionText(const QTime& time, int digits)
{
    if (digits <= 0 || time == QTime(0, 0))
        return {};
    QByteArray fraction = QByteArray::number(time.msec()).rightJustified(3, '0');
    fraction = digits <= 3 ? fraction.left(digits) : fraction + QByteArray(digits - 3, '0');
    return '.' + fraction;
}

} // namespace

QString OutputValueText(TqzField& field)
{
    const TFieldType type = field.dataType();
    if (IsLargeValueType(type))
        return QString();
    if (type == TFieldType::ftBytes || type == TFieldType::ftVarBytes)
        return QString::fromLatin1(field.asBytes().toHex().toUpper());
    if (const int digits = FractionDigits(field); digits > 0 && !field.isNull()) {
        const QDateTime value = field.asDateTime();
        if (value.isValid())
            return qzdb::DateTimeText(value) + QString::fromLatin1(FractionText(value.time(), digits));
    }
    return field.asString();
}

void AppendOutputValueUtf8(std::string& out, TqzField& field, const qzdb::PackedValueView* value)
{
    using Kind = qzdb::PackedValueView::Kind;
    const TFieldType type = field.dataType();
    if (IsLargeValueType(type))
        return;
    char text[qzdb::kValueTextChars];
    if (value && type != TFieldType::ftBytes && type != TFieldType::ftVarBytes) {
        switch (value->kind) {
        case Kind::Null:
            return;
        case Kind::Integer:
            out.append(text, static_cast<size_t>(qzdb::IntegerTextChars(value->integer, text)));
            return;
        case Kind::Double:
            out.append(text, static_cast<size_t>(qzdb::NumberTextChars(value->real, text)));
            return;
        case Kind::Utf8:
            // Bytes that are no UTF-8 were read as replacement characters: the same here.
            if (value->data.isValidUtf8()) {
                out.append(value->data.data(), static_cast<size_t>(value->data.size()));
            } else {
                const QByteArray mended = QString::fromUtf8(value->data).toUtf8();
                out.append(mended.constData(), static_cast<size_t>(mended.size()));
            }
            return;
        case Kind::Utf16: {
            const QByteArray utf8 =
                QStringView(reinterpret_cast<const char16_t*>(value->data.data()), value->data.size() / 2)
                    .toUtf8();
            out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
            return;
        }
        case Kind::DateTime: {
            const QDateTime dateTime = qzdb::ViewDateTime(*value);
            if (const int size = qzdb::DateTimeTextChars(dateTime, text)) {
                out.append(text, static_cast<size_t>(size));
                const QByteArray fraction = FractionText(dateTime.time(), FractionDigits(field));
                out.append(fraction.constData(), static_cast<size_t>(fraction.size()));
                return;
            }
            break;
        }
        case Kind::Other:
            break;
        }
    }
    // Bytes, LOB locators, dates beyond four-digit years and the like: the field's own way.
    const QByteArray utf8 = OutputValueText(field).toUtf8();
    out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
}

bool IsOutputStringType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftFixedChar ||
           type == TFieldType::ftWideString || type == TFieldType::ftFixedWideChar;
}

QString QuotedCsvText(const QString& text)
{
    return CsvValue(text, TCsvQuotation::All, true);
}

bool CsvTextNeedsQuotes(const QString& text)
{
    // The class [,"\s\x{3000}\r\n], where \s is the ASCII white space of PCRE.
    static const QString quoted = QStringLiteral(",\" \t\n\v\f\r\u3000");
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return quoted.contains(c); });
}

void AppendCsvValue(QString& out, const QString& text, TCsvQuotation mode, bool quotable)
{
    const bool quoted = mode == TCsvQuotation::All || (mode == TCsvQuotation::StringTypes && quotable) ||
                        (mode == TCsvQuotation::WhenNeeded && CsvTextNeedsQuotes(text));
    if (!quoted) {
        out += text;
        return;
    }
    out += u'"';
    if (!text.contains(u'"')) {
        out += text;
    } else {
        for (const QChar c : text) {
            if (c == u'"')
                out += u'"';
            out += c;
        }
    }
    out += u'"';
}

bool CsvUtf8NeedsQuotes(std::string_view text)
{
    // As CsvTextNeedsQuotes; U+3000 is E3 80 80 in UTF-8, and no other character has those bytes.
    for (size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case ',':
        case '"':
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
            return true;
        case '\xE3':
            if (text.size() - i >= 3 && text[i + 1] == '\x80' && text[i + 2] == '\x80')
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

void AppendCsvValueUtf8(std::string& out, std::string_view text, TCsvQuotation mode, bool quotable)
{
    const bool quoted = mode == TCsvQuotation::All || (mode == TCsvQuotation::StringTypes && quotable) ||
                        (mode == TCsvQuotation::WhenNeeded && CsvUtf8NeedsQuotes(text));
    if (!quoted) {
        out += text;
        return;
    }
    out += '"';
    for (size_t from = 0;;) {
        const size_t quote = text.find('"', from);
        if (quote == std::string_view::npos) {
            out += text.substr(from);
            break;
        }
        out += text.substr(from, quote + 1 - from);
        out += '"';
        from = quote + 1;
    }
    out += '"';
}

QString CsvValue(const QString& text, TCsvQuotation mode, bool quotable)
{
    QString value;
    AppendCsvValue(value, text, mode, quotable);
    return value;
}

QString ClipboardValue(const QString& text, bool commaSeparated)
{
    QString value = RecordTextValue(text);
    // With the comma separator a comma would split the value into two.
    if (commaSeparated && value.size() == text.size() && text.contains(u','))
        value = QuotedCsvText(text);
    return value;
}

QList<TqzField*> OutputFields(TqzQuery& query)
{
    QList<TqzField*> fields;
    for (int i = 0; i < query.fieldCount(); ++i)
        if (query.fields(i).visible())
            fields << &query.fields(i);
    return fields;
}

QString HeadingText(TqzField& field, TTitleMode mode, const QList<TDataHostColumn>& columns,
                    THeadingLookup lookup)
{
    const QString name = field.displayName();
    if (mode != tmComment)
        return name;
    QString comment;
    if (lookup == THeadingLookup::ByPosition) {
        const int index = field.index();
        if (index >= 0 && index < columns.size())
            comment = columns.at(index).comment;
    } else {
        for (const TDataHostColumn& column : columns)
            if (column.name == name)
                comment = column.comment;
    }
    return comment.isEmpty() ? name : comment;
}

TOutputProgress WalkRecords(TqzQuery& query, int statusEvery, const std::function<void(int number)>& record)
{
    TOutputProgress progress;
    const DetachedControls detached(query);
    {
        const LargeBatches batches(query);
        query.fetchAll();
    }
    progress.total = query.recordCount();
    query.first();
    for (int number = 0; !query.eof(); ++number) {
        if (number % statusEvery == 0) {
            if (frmMain)
                frmMain->SetLoopMessage(number, progress.total);
            ProcessLoopEvents();
            if (IsEscapePressed()) {
                progress.stopped = true;
                break;
            }
        }
        record(number);
        ++progress.done;
        query.next();
    }
    query.first();
    return progress;
}

QString OutputCountLine(const TOutputProgress& progress)
{
    return QStringLiteral("（完了 %1 件／失敗 0 件／未処理 %2 件）")
        .arg(progress.done)
        .arg(progress.total - progress.done);
}

// --- TStreamTextFile -------------------------------------------------------------------------

TStreamTextFile::TStreamTextFile(const QString& path, const TqzTextEncoding& encoding)
    : m_file(path)
    , m_encoding(encoding)
{
    if (!m_file.open(QIODevice::WriteOnly))
        throw ETextFileError(m_file.errorString());
    // A UTF-8 file starts with its text; the UTF-16 ones need their mark to be read.
    if (encoding.kind() != TextEncodingKind::Utf8)
        writeEncoded(encoding.preamble());
}

TStreamTextFile::~TStreamTextFile()
{
    if (!m_committed)
        m_file.cancelWriting();
}

void TStreamTextFile::write(const QString& text)
{
    if (m_encoding.kind() == TextEncodingKind::Utf8)
        writeEncoded(text.toUtf8());
    else
        writeEncoded(m_encoding.encode(text));
}

void TStreamTextFile::writeEncoded(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        throw ETextFileError(m_file.errorString());
    m_bytes += bytes.size();
}

void TStreamTextFile::commit()
{
    // A short final write can leave commit() renaming a truncated file, so every byte is
    // pushed out and counted first.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError || m_file.size() != m_bytes)
        throw ETextFileError(m_file.errorString());
    if (!m_file.commit())
        throw ETextFileError(m_file.errorString());
    m_committed = true;
}
