#include "sqlldrrecords.h"

#include <QIODevice>

#include <algorithm>

namespace {

// Searches that take the usual one-character delimiters as characters.
qsizetype IndexOf(QStringView text, const QString& needle, qsizetype from)
{
    return needle.size() == 1 ? text.indexOf(needle.front(), from) : text.indexOf(needle, from);
}

bool StartsAt(QStringView text, qsizetype pos, const QString& needle)
{
    return pos < text.size() && text.at(pos) == needle.front() &&
           (needle.size() == 1 || text.mid(pos).startsWith(needle));
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsWhitespace(QChar c)
{
    return IsBlank(c) || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

bool AllBlank(const TLoaderValue& value)
{
    if (!value)
        return true;
    for (const QChar c : *value)
        if (!IsWhitespace(c))
            return false;
    return true;
}

// Whether the condition holds for the fields read so far (a field not read yet is NULL).
bool Holds(const TLoaderCondition& c, const TLoaderTable& table, const std::vector<TLoaderValue>& values)
{
    TLoaderValue value;
    for (qsizetype i = 0; i < table.Fields.size() && i < static_cast<qsizetype>(values.size()); ++i)
        if (table.Fields.at(i).Name == c.Field)
            value = values.at(i);
    const bool equal = c.Blanks ? AllBlank(value) : value && *value == c.Value;
    return c.NotEqual ? !equal : equal;
}

} // namespace

TLoaderRecordSplitter::TLoaderRecordSplitter(const QString& text, const QString& separator,
                                             const TLoaderTable* layout)
    : m_text(text)
    , m_separator(separator)
{
    SetLayout(layout);
}

TLoaderRecordSplitter::TLoaderRecordSplitter(QIODevice& device, QStringDecoder decoder,
                                             const QString& separator, const TLoaderTable* layout)
    : m_device(&device)
    , m_decoder(std::move(decoder))
    , m_atEnd(false)
    , m_separator(separator)
{
    SetLayout(layout);
}

void TLoaderRecordSplitter::SetLayout(const TLoaderTable* layout)
{
    if (layout && layout->Enclosure.IsSet() && !layout->Terminator.Whitespace) {
        m_terminator = layout->Terminator.Text;
        m_open = layout->Enclosure.Text;
        m_close = layout->ClosingEnclosure.isEmpty() ? m_open : layout->ClosingEnclosure;
    }
}

bool TLoaderRecordSplitter::ReadMore()
{
    if (m_atEnd)
        return false;
    constexpr qint64 kLoaderBlockBytes = 1 << 20;
    m_text.remove(0, m_pos);
    m_pos = 0;
    const QByteArray block = m_device->read(kLoaderBlockBytes);
    if (block.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    m_text += m_decoder.decode(block);
    return true;
}

qsizetype TLoaderRecordSplitter::EndOfRecord(qsizetype from, qsizetype& endLength, bool& unsure) const
{
    const QStringView text(m_text);
    unsure = false;
    if (!m_separator.isEmpty()) {
        const qsizetype at = IndexOf(text, m_separator, from);
        endLength = at < 0 ? 0 : m_separator.size();
        unsure = at < 0;
        return at < 0 ? text.size() : at;
    }
    if (m_open.isEmpty()) {
        const qsizetype at = text.indexOf(QLatin1Char('\n'), from);
        endLength = at < 0 ? 0 : 1;
        unsure = at < 0;
        return at < 0 ? text.size() : at;
    }
    // Field by field: an enclosure opens only where a field starts.
    qsizetype pos = from;
    bool fieldStart = true;
    while (pos < text.size()) {
        if (fieldStart) {
            while (pos < text.size() && IsBlank(text.at(pos)))
                ++pos;
            fieldStart = false;
            if (StartsAt(text, pos, m_open)) {
                pos += m_open.size();
                while (true) {
                    const qsizetype close = IndexOf(text, m_close, pos);
                    if (close < 0) {
                        // No second enclosure: the line ends the record, which is then refused.
                        unsure = true;
                        pos = text.size();
                        const qsizetype at = text.indexOf(QLatin1Char('\n'), from);
                        endLength = at < 0 ? 0 : 1;
                        return at < 0 ? text.size() : at;
                    }
                    pos = close + m_close.size();
                    if (!StartsAt(text, pos, m_close))
                        break;
                    pos += m_close.size();
                }
                continue;
            }
        }
        const QChar c = text.at(pos);
        if (c == QLatin1Char('\n')) {
            endLength = 1;
            return pos;
        }
        if (!m_terminator.isEmpty() && StartsAt(text, pos, m_terminator)) {
            pos += m_terminator.size();
            fieldStart = true;
            continue;
        }
        ++pos;
    }
    endLength = 0;
    unsure = true;
    return text.size();
}

bool TLoaderRecordSplitter::Next(QStringView& record, QStringView& end)
{
    while (m_pos >= m_text.size())
        if (!ReadMore())
            return false;
    qsizetype endLength = 0;
    bool unsure = false;
    qsizetype at = EndOfRecord(m_pos, endLength, unsure);
    // A record cut by the end of the block: the scan again with more of the file.
    while (unsure && ReadMore())
        at = EndOfRecord(m_pos, endLength, unsure);
    qsizetype recordEnd = at;
    qsizetype endStart = at;
    // CR LF ends a line as LF does.
    if (m_separator.isEmpty() && endLength == 1 && at > m_pos && m_text.at(at - 1) == QLatin1Char('\r')) {
        --recordEnd;
        --endStart;
        ++endLength;
    }
    record = QStringView(m_text).mid(m_pos, recordEnd - m_pos);
    end = QStringView(m_text).mid(endStart, endLength);
    m_pos = at + (endLength > 0 ? (m_separator.isEmpty() ? 1 : endLength) : 0);
    if (endLength == 0)
        m_pos = m_text.size();
    return true;
}

std::optional<TLoaderFieldError> ReadLoaderFields(QStringView record, const TLoaderTable& table,
                                                  std::vector<TLoaderValue>& values)
{
    values.assign(table.Fields.size(), std::nullopt);
    qsizetype pos = 0;
    for (qsizetype i = 0; i < table.Fields.size(); ++i) {
        const TLoaderField& field = table.Fields.at(i);
        TLoaderValue& value = values[i];
        if (field.Constant) {
            value = *field.Constant;
            continue;
        }
        if (pos > record.size()) {
            if (table.TrailingNullCols)
                continue;
            return TLoaderFieldError{
                field.Name,
                QStringLiteral("Column not found before end of logical record (use TRAILING NULLCOLS)")};
        }
        const TLoaderDelimiter term = field.Terminator ? *field.Terminator : table.Terminator;
        const TLoaderDelimiter encl = field.Enclosure ? *field.Enclosure : table.Enclosure;
        const bool optional = field.Enclosure ? field.OptionallyEnclosed : table.OptionallyEnclosed;
        QString close = field.Enclosure ? field.ClosingEnclosure : table.ClosingEnclosure;
        if (close.isEmpty())
            close = encl.Text;

        qsizetype start = pos;
        if (term.Whitespace || (encl.IsSet() && optional))
            while (start < record.size() && IsBlank(record.at(start)))
                ++start;
        if (encl.IsSet() && StartsAt(record, start, encl.Text)) {
            QString text;
            qsizetype p = start + encl.Text.size();
            while (true) {
                const qsizetype at = IndexOf(record, close, p);
                if (at < 0)
                    return TLoaderFieldError{field.Name,
                                             QStringLiteral("second enclosure string not present")};
                text += record.mid(p, at - p);
                p = at + close.size();
                if (!StartsAt(record, p, close))
                    break;
                text += close;
                p += close.size();
            }
            while (p < record.size() && IsBlank(record.at(p)))
                ++p;
            if (p >= record.size()) {
                pos = record.size() + 1;
            } else if (term.Whitespace) {
                pos = p;
            } else if (term.IsSet() && StartsAt(record, p, term.Text)) {
                pos = p + term.Text.size();
            } else {
                return TLoaderFieldError{
                    field.Name, QStringLiteral("no terminator found after TERMINATED and ENCLOSED field")};
            }
            value = text;
        } else {
            if (encl.IsSet() && !optional)
                return TLoaderFieldError{field.Name, QStringLiteral("Initial enclosure character not found")};
            qsizetype end = record.size();
            if (term.Whitespace) {
                end = start;
                while (end < record.size() && !IsWhitespace(record.at(end)))
                    ++end;
                pos = end;
                while (pos < record.size() && IsWhitespace(record.at(pos)))
                    ++pos;
                if (pos >= record.size())
                    pos = record.size() + 1;
            } else if (term.IsSet()) {
                const qsizetype at = IndexOf(record, term.Text, start);
                end = at < 0 ? record.size() : at;
                pos = at < 0 ? record.size() + 1 : at + term.Text.size();
            } else {
                pos = record.size() + 1;
            }
            qsizetype last = end;
            while (last > start && IsBlank(record.at(last - 1)))
                --last;
            if (last > start)
                value = record.mid(start, last - start).toString();
        }
        if (value && value->size() > field.MaxLength)
            return TLoaderFieldError{field.Name, QStringLiteral("Field in data file exceeds maximum length")};
        if (value && value->isEmpty())
            value.reset();
    }
    const bool conditions = std::any_of(table.Fields.cbegin(), table.Fields.cend(),
                                        [](const TLoaderField& f) { return f.NullIf || f.DefaultIf; });
    if (!conditions)
        return std::nullopt;
    // The conditions read the values as the data gave them.
    const std::vector<TLoaderValue> read = values;
    for (qsizetype i = 0; i < table.Fields.size(); ++i) {
        const TLoaderField& field = table.Fields.at(i);
        if (field.NullIf && Holds(*field.NullIf, table, read))
            values[i].reset();
        else if (field.DefaultIf && Holds(*field.DefaultIf, table, read))
            values[i] = field.Type == TLoaderFieldType::Integer || field.Type == TLoaderFieldType::Decimal ||
                                field.Type == TLoaderFieldType::Float
                            ? TLoaderValue(QStringLiteral("0"))
                            : std::nullopt;
    }
    return std::nullopt;
}
