/*
 * Cuts loader data into records, reads each record into one value per field, and keeps texts that
 * would otherwise be overwritten. Next hands out views into the text the splitter holds, and Read
 * makes values that are mostly views into such a record. Only a text with doubled enclosures is
 * built in a buffer of its field, which a later record reuses, so TLoaderBatchText copies that one
 * and refers to the others where they lie. A record's views therefore last only until the splitter
 * moves its text to read more. Both the splitter and the field reader have a quick path for
 * one-character delimiters beside a general one.
 */
#include "platform/db/standins/sqlldrrecords.h"

#include <QIODevice>

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first `a` or `b` in [from, end), or end: eight characters at a time where the machine has
// SSE2. Scanning the characters is most of what reading a record costs.
const char16_t* FindLoaderDelimiter(const char16_t* from, const char16_t* end, char16_t a, char16_t b)
{
#if defined(__SSE2__)
    if (end - from >= 8) {
        const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
        const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
        auto matches = [&](const char16_t* at) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            // The mask has two bits for each character, which is why the position of the lowest
            // set bit is halved below.
            return static_cast<unsigned>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi16(chars, wantA), _mm_cmpeq_epi16(chars, wantB))));
        };
        for (; end - from >= 8; from += 8)
            if (const unsigned mask = matches(from))
                return from + std::countr_zero(mask) / 2;
        if (from == end)
            return end;
        // The last few characters: the eight before the end, less those already seen.
        const unsigned seen = static_cast<unsigned>(8 - (end - from)) * 2;
        // With three characters left, the eight before the end include five already seen, so ten
        // bits are shifted out and bit 0 stands for `from` again. Reading back stays inside the
        // text because at least eight characters were there at the start.
        const unsigned mask = matches(end - 8) >> seen;
        return mask ? from + std::countr_zero(mask) / 2 : end;
    }
#endif
    for (; from < end; ++from)
        if (*from == a || *from == b)
            return from;
    return end;
}

// Searches that take the usual one-character delimiters as characters: fields are short, and
// the library's search costs more in its call than in its scan.
qsizetype IndexOf(QStringView text, const QString& needle, qsizetype from)
{
    if (needle.size() != 1)
        return text.indexOf(needle, from);
    const char16_t c = needle.front().unicode();
    const char16_t* const chars = text.utf16();
    const char16_t* const end = chars + text.size();
    // A start beyond the text is moved to its end, which finds nothing and gives -1.
    const char16_t* const at = FindLoaderDelimiter(chars + std::min(from, text.size()), end, c, c);
    return at == end ? -1 : at - chars;
}

// The needle must not be empty, as its first character is read; callers test for that or pass a
// delimiter known to be set. Comparing that character first spares most positions the longer
// comparison.
bool StartsAt(QStringView text, qsizetype pos, const QString& needle)
{
    return pos < text.size() && text.at(pos) == needle.front() &&
           (needle.size() == 1 || text.mid(pos).startsWith(needle));
}

// Blanks are what is trimmed around fields and skipped beside enclosures; a line break is not one
// of them, so it stays part of the text.
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsWhitespace(QChar c)
{
    return IsBlank(c) || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// A value that tests false counts as blank, and so does one made up only of line breaks, which an
// enclosed field can hold.
bool AllBlank(const TLoaderValue& value)
{
    if (!value)
        return true;
    for (const QChar c : value.Text)
        if (!IsWhitespace(c))
            return false;
    return true;
}

} // namespace

TLoaderRecordSplitter::TLoaderRecordSplitter(const QString& text, const QString& separator,
                                             const TLoaderTable* layout)
    : m_text(text)
    , m_separator(separator)
{
    SetLayout(layout);
}

// The device is kept by address and must outlive the splitter. The layout is needed only during
// the call, as SetLayout takes the delimiters out of it.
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
    // Without a layout, without an enclosure or with a whitespace terminator, no enclosure is set
    // here, and EndOfRecord then ends a record at the next line break whatever stands before it.
    if (layout && layout->Enclosure.IsSet() && !layout->Terminator.Whitespace) {
        m_terminator = layout->Terminator.Text;
        m_open = layout->Enclosure.Text;
        m_close = layout->ClosingEnclosure.isEmpty() ? m_open : layout->ClosingEnclosure;
        // One-character delimiters, none of them a blank or a line break, and the terminator
        // apart from the enclosures: EndOfSimpleRecord.
        auto plain = [](const QString& d) {
            // Blanks are ruled out because EndOfSimpleRecord steps back over them to find the
            // terminator, the line break because it is searched for together with the opening
            // enclosure, and character 0 because it stands for no terminator.
            return d.size() == 1 && d.front() != QLatin1Char(' ') && d.front() != QLatin1Char('\t') &&
                   d.front() != QLatin1Char('\n') && d.front() != QChar(0);
        };
        // A terminator equal to an enclosure would make a closing one look like the start of the
        // next field. The two enclosures may be the same.
        m_simple = plain(m_open) && plain(m_close) &&
                   (m_terminator.isEmpty() ||
                    (plain(m_terminator) && m_terminator != m_open && m_terminator != m_close));
    }
}

// Drops the text before m_pos and appends the next block, so m_pos becomes 0 and views given out
// earlier no longer hold. Returns false once the device gives nothing more.
bool TLoaderRecordSplitter::ReadMore()
{
    if (m_atEnd)
        return false;
    constexpr qint64 kLoaderBlockBytes = 1 << 20;
    m_text.remove(0, m_pos);
    m_pos = 0;
    const QByteArray block = m_device->read(kLoaderBlockBytes);
    // An empty read, be it the end or a failure, ends the data for good: m_atEnd keeps later calls
    // off the device.
    if (block.isEmpty()) {
        m_atEnd = true;
        return false;
    }
    // The same decoder serves all blocks, so it can complete a character whose bytes are split
    // between two of them.
    m_text += m_decoder.decode(block);
    return true;
}

// Returns where the record starting at `from` ends and sets endLength to the length of what ends
// it, 0 if nothing does. `unsure` means that the held text ran out before the end was certain, so
// that more text could change the answer; Next then reads on and asks again.
qsizetype TLoaderRecordSplitter::EndOfRecord(qsizetype from, qsizetype& endLength, bool& unsure) const
{
    const QStringView text(m_text);
    unsure = false;
    // A separator of its own ends the record wherever it stands, even within enclosures.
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
    if (m_simple)
        return EndOfSimpleRecord(from, endLength, unsure);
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
                    // As `unsure` is set, Next accepts the line break as the end only after the
                    // whole device has been read without finding the closing enclosure.
                    if (close < 0) {
                        // No second enclosure: the line ends the record, which is then refused.
                        unsure = true;
                        pos = text.size();
                        const qsizetype at = text.indexOf(QLatin1Char('\n'), from);
                        endLength = at < 0 ? 0 : 1;
                        return at < 0 ? text.size() : at;
                    }
                    pos = close + m_close.size();
                    // A closing enclosure followed by another is one character of data, so the
                    // field goes on after the pair: in "a""b" the field ends at the last quote,
                    // not the second.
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
        // Tested after the line break, and only outside enclosures, so a terminator inside an
        // enclosed text starts no field.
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

// Gives the same answer as the general scan but jumps between the characters that matter. It only
// ever sets `unsure` to true and relies on EndOfRecord having cleared it.
qsizetype TLoaderRecordSplitter::EndOfSimpleRecord(qsizetype from, qsizetype& endLength, bool& unsure) const
{
    const char16_t* const text = reinterpret_cast<const char16_t*>(m_text.constData());
    const qsizetype size = m_text.size();
    const char16_t* const end = text + size;
    const char16_t open = m_open.front().unicode();
    const char16_t close = m_close.front().unicode();
    const char16_t terminator = m_terminator.isEmpty() ? 0 : m_terminator.front().unicode();
    // From one opening enclosure or line break to the next: an enclosure opens only where a
    // field starts, at the record's start or after a terminator, blanks aside.
    qsizetype pos = from;
    while (true) {
        pos = FindLoaderDelimiter(text + pos, end, u'\n', open) - text;
        if (pos >= size)
            break;
        if (text[pos] == u'\n') {
            endLength = 1;
            return pos;
        }
        qsizetype before = pos;
        while (before > from && (text[before - 1] == u' ' || text[before - 1] == u'\t'))
            --before;
        ++pos;
        // An opening character after anything but a terminator is data. In 5" pipe,"a the first
        // quote follows the 5 and is passed over, while the second follows the comma and opens a
        // field, whose line breaks no longer end the record.
        if (before > from && (terminator == 0 || text[before - 1] != terminator))
            continue;
        while (true) {
            pos = FindLoaderDelimiter(text + pos, end, close, close) - text;
            if (pos >= size) {
                // No second enclosure: the line ends the record, which is then refused.
                unsure = true;
                const qsizetype at = QStringView(m_text).indexOf(QLatin1Char('\n'), from);
                endLength = at < 0 ? 0 : 1;
                return at < 0 ? size : at;
            }
            ++pos;
            // Two closing enclosures in a row are data and the search goes on; a single one, or
            // one at the end of the text, closes the field.
            if (pos >= size || text[pos] != close)
                break;
            ++pos;
        }
    }
    endLength = 0;
    unsure = true;
    return size;
}

// Sets `record` to the record's text and `end` to the characters that ended it, which are empty
// for a last record without a line break. Both are views into m_text, valid until a later call
// reads more.
bool TLoaderRecordSplitter::Next(QStringView& record, QStringView& end)
{
    // A loop, as a block may decode to no characters at all, such as one holding only part of a
    // character. Data that ends with a line break gives no empty record after it.
    while (m_pos >= m_text.size())
        if (!ReadMore())
            return false;
    qsizetype endLength = 0;
    bool unsure = false;
    qsizetype at = EndOfRecord(m_pos, endLength, unsure);
    // A record cut by the end of the block: the scan again with more of the file, and again
    // at the end of the file (ReadMore moved the text held to the record's start).
    while (unsure && !m_atEnd) {
        ReadMore();
        at = EndOfRecord(m_pos, endLength, unsure);
    }
    qsizetype recordEnd = at;
    qsizetype endStart = at;
    // CR LF ends a line as LF does.
    if (m_separator.isEmpty() && endLength == 1 && at > m_pos && m_text.at(at - 1) == QLatin1Char('\r')) {
        // The CR moves from the record to its end: for ab CR LF, `at` is 3, the record is the
        // first two characters and `end` the last two.
        --recordEnd;
        --endStart;
        ++endLength;
    }
    record = QStringView(m_text).mid(m_pos, recordEnd - m_pos);
    end = QStringView(m_text).mid(endStart, endLength);
    // `at` is the LF itself, so one character is passed even where endLength has grown to 2 for CR
    // LF; a separator is passed in full.
    m_pos = at + (endLength > 0 ? (m_separator.isEmpty() ? 1 : endLength) : 0);
    if (endLength == 0)
        m_pos = m_text.size();
    return true;
}

// Works out for each field which delimiters apply and which reader can take it, so that Read
// decides nothing of this per record. The layouts point at the table's fields and constants, so
// the table must outlive the reader and its field list stay unchanged.
TLoaderFieldReader::TLoaderFieldReader(const TLoaderTable& table)
    : m_table(table)
{
    // Gives -1 for a name that no field has, and the last field of that name if there are several.
    auto indexOf = [&table](const QString& name) {
        int index = -1;
        for (qsizetype i = 0; i < table.Fields.size(); ++i)
            if (table.Fields.at(i).Name == name)
                index = static_cast<int>(i);
        return index;
    };
    for (const TLoaderField& field : table.Fields) {
        const TLoaderDelimiter term = field.Terminator ? *field.Terminator : table.Terminator;
        const TLoaderDelimiter encl = field.Enclosure ? *field.Enclosure : table.Enclosure;
        Layout layout;
        layout.Field = &field;
        layout.Constant = field.Constant ? &*field.Constant : nullptr;
        layout.MaxLength = field.MaxLength;
        layout.Terminator = term.Whitespace ? QString() : term.Text;
        layout.WhitespaceTerminated = term.Whitespace;
        if (encl.IsSet()) {
            layout.Open = encl.Text;
            // The closing enclosure and the optional flag come from the same place as the opening
            // one, so a field with its own enclosure takes neither from the table.
            const QString& close = field.Enclosure ? field.ClosingEnclosure : table.ClosingEnclosure;
            layout.Close = close.isEmpty() ? encl.Text : close;
            layout.Optional = field.Enclosure ? field.OptionallyEnclosed : table.OptionallyEnclosed;
        }
        // One-character delimiters, the usual case, are read by ReadSimple.
        auto oneCharacter = [](const QString& d) { return d.size() == 1 && d.front() != QChar(0); };
        layout.Simple = !term.Whitespace &&
                        (layout.Terminator.isEmpty() || oneCharacter(layout.Terminator)) &&
                        (layout.Open.isEmpty() || (oneCharacter(layout.Open) && oneCharacter(layout.Close)));
        if (layout.Simple) {
            layout.TerminatorChar = layout.Terminator.isEmpty() ? 0 : layout.Terminator.front().unicode();
            layout.OpenChar = layout.Open.isEmpty() ? 0 : layout.Open.front().unicode();
            layout.CloseChar = layout.Close.isEmpty() ? 0 : layout.Close.front().unicode();
        }
        if (field.NullIf)
            layout.NullIfField = indexOf(field.NullIf->Field);
        if (field.DefaultIf)
            layout.DefaultIfField = indexOf(field.DefaultIf->Field);
        m_conditions = m_conditions || field.NullIf || field.DefaultIf;
        m_layout.push_back(std::move(layout));
    }
    m_values.resize(m_layout.size());
    m_own.resize(m_layout.size());
}

// Looks at m_read, the values before any condition was applied. A value that tests false equals
// BLANKS but no string, so a "not equal" to a string holds for it.
bool TLoaderFieldReader::Holds(const TLoaderCondition& c, int field) const
{
    const TLoaderValue value = field >= 0 ? m_read[field] : TLoaderValue();
    const bool equal = c.Blanks ? AllBlank(value) : value && value.Text == c.Value;
    return c.NotEqual ? !equal : equal;
}

// Messages of a field that cannot be read.
constexpr char kLoaderNoSecondEnclosure[] = "second enclosure string not present";
constexpr char kLoaderNoTerminator[] = "no terminator found after TERMINATED and ENCLOSED field";
constexpr char kLoaderNoFirstEnclosure[] = "Initial enclosure character not found";

// Reads field i from `pos` and returns null or the message of what is wrong. On success `pos` is
// the start of the next field, or one past the record's size when none follows. A terminator at
// the very end leaves `pos` equal to the size, which still means one more, empty field: A, has two
// fields and A has one.
Q_ALWAYS_INLINE const char* TLoaderFieldReader::ReadSimple(QStringView record, size_t i, qsizetype& pos)
{
    const Layout& layout = m_layout[i];
    TLoaderValue& value = m_values[i];
    const char16_t* const chars = record.utf16();
    const char16_t* const end = chars + record.size();
    const char16_t* p = chars + pos;
    const bool enclosed = layout.OpenChar != 0;
    // Blanks before the enclosure are passed over only where it is optional, and are then also
    // lost from a text without enclosures. A required enclosure must stand exactly at `pos`.
    if (enclosed && layout.Optional)
        while (p < end && (*p == u' ' || *p == u'\t'))
            ++p;
    if (enclosed && p < end && *p == layout.OpenChar) {
        const char16_t close = layout.CloseChar;
        const char16_t* at = FindLoaderDelimiter(++p, end, close, close);
        if (at == end)
            return kLoaderNoSecondEnclosure;
        value.Text = QStringView(p, at);
        p = at + 1;
        if (p < end && *p == close) {
            // Doubled enclosures stand for one: the text made in the field's own buffer.
            QString& own = m_own[i];
            // Emptied rather than replaced, so the buffer's memory serves again for the next
            // record.
            own.resize(0);
            own.append(value.Text);
            while (p < end && *p == close) {
                // For "a""b" the buffer takes a, then one quote, then b.
                own.append(QChar(close));
                at = FindLoaderDelimiter(++p, end, close, close);
                if (at == end)
                    return kLoaderNoSecondEnclosure;
                own.append(QStringView(p, at));
                p = at + 1;
            }
            value.Text = own;
            // Marks the text as lying in m_own, which the next record may overwrite;
            // TLoaderBatchText::Text copies it for that reason.
            value.Own = true;
        }
        while (p < end && (*p == u' ' || *p == u'\t'))
            ++p;
        // After the closing enclosure and blanks only the record's end or a terminator may follow;
        // without a terminator any other character is an error.
        if (p == end)
            pos = record.size() + 1;
        else if (layout.TerminatorChar != 0 && *p == layout.TerminatorChar)
            pos = p + 1 - chars;
        else
            return kLoaderNoTerminator;
        return nullptr;
    }
    if (enclosed && !layout.Optional)
        return kLoaderNoFirstEnclosure;
    const char16_t* last = end;
    if (layout.TerminatorChar != 0) {
        last = FindLoaderDelimiter(p, end, layout.TerminatorChar, layout.TerminatorChar);
        pos = last == end ? record.size() + 1 : last + 1 - chars;
    } else {
        pos = record.size() + 1;
    }
    // Trailing blanks are cut only from a text without enclosures; an enclosed one keeps them.
    while (last > p && (last[-1] == u' ' || last[-1] == u'\t'))
        --last;
    value.Text = QStringView(p, last);
    return nullptr;
}

// Follows the rules of ReadSimple for `pos`, blanks and doubled enclosures, with delimiters of any
// length, and adds fields terminated by whitespace.
const char* TLoaderFieldReader::ReadGeneral(QStringView record, size_t i, qsizetype& pos)
{
    const Layout& layout = m_layout[i];
    TLoaderValue& value = m_values[i];
    const qsizetype size = record.size();
    const bool enclosed = !layout.Open.isEmpty();
    qsizetype start = pos;
    if (layout.WhitespaceTerminated || (enclosed && layout.Optional))
        while (start < size && IsBlank(record.at(start)))
            ++start;
    if (enclosed && StartsAt(record, start, layout.Open)) {
        const QString& close = layout.Close;
        qsizetype p = start + layout.Open.size();
        qsizetype at = IndexOf(record, close, p);
        if (at < 0)
            return kLoaderNoSecondEnclosure;
        value.Text = record.mid(p, at - p);
        p = at + close.size();
        if (StartsAt(record, p, close)) {
            QString& own = m_own[i];
            own.resize(0);
            own.append(value.Text);
            while (StartsAt(record, p, close)) {
                own.append(close);
                p += close.size();
                at = IndexOf(record, close, p);
                if (at < 0)
                    return kLoaderNoSecondEnclosure;
                own.append(record.mid(p, at - p));
                p = at + close.size();
            }
            value.Text = own;
            value.Own = true;
        }
        while (p < size && IsBlank(record.at(p)))
            ++p;
        if (p >= size)
            pos = size + 1;
        else if (layout.WhitespaceTerminated)
            pos = p;
        else if (!layout.Terminator.isEmpty() && StartsAt(record, p, layout.Terminator))
            pos = p + layout.Terminator.size();
        else
            return kLoaderNoTerminator;
        return nullptr;
    }
    if (enclosed && !layout.Optional)
        return kLoaderNoFirstEnclosure;
    qsizetype end = size;
    if (layout.WhitespaceTerminated) {
        end = start;
        while (end < size && !IsWhitespace(record.at(end)))
            ++end;
        pos = end;
        // A whole run of whitespace separates two fields: in a record of A, two blanks and B, the
        // first field ends at 1 and the next starts at 3.
        while (pos < size && IsWhitespace(record.at(pos)))
            ++pos;
        // Whitespace at the end of the record starts no further field, unlike a terminator there.
        if (pos >= size)
            pos = size + 1;
    } else if (!layout.Terminator.isEmpty()) {
        const qsizetype at = IndexOf(record, layout.Terminator, start);
        end = at < 0 ? size : at;
        pos = at < 0 ? size + 1 : at + layout.Terminator.size();
    } else {
        pos = size + 1;
    }
    qsizetype last = end;
    while (last > start && IsBlank(record.at(last - 1)))
        --last;
    value.Text = record.mid(start, last - start);
    return nullptr;
}

// Fills m_values with one value per field or returns the first error. After an error the values
// behind the failed field are still those of an earlier record and must not be used.
std::optional<TLoaderFieldError> TLoaderFieldReader::Read(QStringView record)
{
    const qsizetype size = record.size();
    qsizetype pos = 0;
    for (size_t i = 0; i < m_layout.size(); ++i) {
        const Layout& layout = m_layout[i];
        const TLoaderField& field = *layout.Field;
        TLoaderValue& value = m_values[i];
        // Cleared first, so a field missing under TRAILING NULLCOLS does not keep the value of the
        // record before.
        value = TLoaderValue();
        // A constant takes nothing from the record, so `pos` stays for the next field, and it is
        // not null even when empty.
        if (layout.Constant) {
            value.Text = *layout.Constant;
            value.Null = false;
            continue;
        }
        if (pos > size) {
            if (m_table.TrailingNullCols)
                continue;
            return TLoaderFieldError{
                field.Name,
                QStringLiteral("Column not found before end of logical record (use TRAILING NULLCOLS)")};
        }
        if (const char* error = layout.Simple ? ReadSimple(record, i, pos) : ReadGeneral(record, i, pos))
            return TLoaderFieldError{field.Name, QString::fromLatin1(error)};
        // Measured after enclosures and trimmed blanks are gone, in UTF-16 units.
        if (value.Text.size() > layout.MaxLength)
            return TLoaderFieldError{field.Name, QStringLiteral("Field in data file exceeds maximum length")};
        // An empty text is null, even one given as a pair of enclosures.
        value.Null = value.Text.isEmpty();
    }
    if (!m_conditions)
        return std::nullopt;
    // The conditions read the values as the data gave them.
    m_read = m_values;
    // Static because the values only view their text, which has to outlive this call.
    static const QString zero = QStringLiteral("0");
    for (size_t i = 0; i < m_layout.size(); ++i) {
        const Layout& layout = m_layout[i];
        const TLoaderField& field = *layout.Field;
        if (field.NullIf && Holds(*field.NullIf, layout.NullIfField)) {
            // NULLIF goes first: where both conditions hold, a number becomes null and not 0.
            m_values[i] = TLoaderValue();
        } else if (field.DefaultIf && Holds(*field.DefaultIf, layout.DefaultIfField)) {
            m_values[i] = TLoaderValue();
            // DEFAULTIF gives 0 for the numeric types and null for the others.
            if (field.Type == TLoaderFieldType::Integer || field.Type == TLoaderFieldType::Decimal ||
                field.Type == TLoaderFieldType::Float) {
                m_values[i].Text = zero;
                m_values[i].Null = false;
            }
        }
    }
    return std::nullopt;
}

// Copies the text to the end of the current block and returns a view of the copy, which stays as
// it is until Clear or DropLast gives the space back.
QStringView TLoaderBatchText::Hold(QStringView text)
{
    m_lastBlock = m_block;
    m_lastUsed = m_used;
    const qsizetype n = text.size();
    // A text is not split between blocks: if 10 characters are free and 12 are needed, those 10
    // stay unused and the next block is tried.
    while (m_block < m_blocks.size() && static_cast<qsizetype>(m_blocks[m_block].size()) - m_used < n) {
        ++m_block;
        m_used = 0;
    }
    // A text longer than kBlockChars gets a block of its own length.
    if (m_block == m_blocks.size())
        m_blocks.emplace_back(static_cast<size_t>(std::max(n, kBlockChars)));
    char16_t* const at = m_blocks[m_block].data() + m_used;
    std::copy_n(text.utf16(), n, at);
    m_used += n;
    return QStringView(at, n);
}

// Takes back the last Hold only, as one earlier position is kept; a second call in a row changes
// nothing. A Text that copied nothing made no Hold, so the one taken back may belong to an earlier
// value.
void TLoaderBatchText::DropLast()
{
    m_block = m_lastBlock;
    m_used = m_lastUsed;
}

// The string returned does not own its characters: they lie in a block here or wherever the
// value's view points, and must stay in place as long as it is used.
QString TLoaderBatchText::Text(const TLoaderValue& value)
{
    const QStringView text = value.Own ? Hold(value.Text) : value.Text;
    return QString::fromRawData(text.data(), text.size());
}

// Keeps the blocks for the next batch, whose texts overwrite the old ones, so strings made before
// must no longer be in use.
void TLoaderBatchText::Clear()
{
    m_block = 0;
    m_used = 0;
    m_lastBlock = 0;
    m_lastUsed = 0;
}
