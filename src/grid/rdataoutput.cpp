#include "grid/rdataoutput.h"

#include "common/qzsubwidgets.h"
#include "grid/qzdbgridrecordtext.h"
#include "platform/db/qzquery.h"
#include "shell/fmain.h"

#include <QCoreApplication>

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

} // namespace

QString OutputValueText(TqzField& field)
{
    const TFieldType type = field.dataType();
    if (IsLargeValueType(type))
        return QString();
    if (type == TFieldType::ftBytes || type == TFieldType::ftVarBytes)
        return QString::fromLatin1(field.asBytes().toHex().toUpper());
    return field.asString();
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
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u',':
        case u'"':
        case u' ':
        case u'\t':
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case 0x3000:
            return true;
        default:
            break;
        }
    }
    return false;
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
    query.fetchAll();
    progress.total = query.recordCount();
    query.first();
    for (int number = 0; !query.eof(); ++number) {
        if (number % statusEvery == 0) {
            if (frmMain)
                frmMain->SetLoopMessage(number, progress.total);
            QCoreApplication::processEvents();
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
        writeBytes(encoding.preamble());
}

TStreamTextFile::~TStreamTextFile()
{
    if (!m_committed)
        m_file.cancelWriting();
}

void TStreamTextFile::write(const QString& text)
{
    if (m_encoding.kind() == TextEncodingKind::Utf8)
        writeBytes(text.toUtf8());
    else
        writeBytes(m_encoding.encode(text));
}

void TStreamTextFile::writeBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_file.write(bytes) != bytes.size())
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
