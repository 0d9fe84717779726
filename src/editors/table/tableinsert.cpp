/*
 * Writes the rows of an open query as INSERT statements. TInsertStatementBuilder fixes the head of
 * the statement once, and Statement then walks the fields of the current row, skips virtual
 * columns and asks InsertValueText for the SQL text of each remaining value. Character values go
 * on to InsertTextValue, which cuts them at line breaks and at the literal limit. The caller moves
 * the query from row to row; fields and columns are matched purely by position, so both must have
 * the same order.
 */
#include "editors/table/tableinsert.h"

#include "common/qzsub.h"
#include "platform/db/qzquery.h"

#include <QDateTime>

namespace {

// Fixed masks, so that the script reads back the same whatever the display options are.
const QString kDateMask = QStringLiteral("YYYY/MM/DD");
// The masks have counterparts in the Qt formats of dateValue and timestampValue, here "yyyy/MM/dd
// HH:mm:ss". Change both together, or the server cannot read the text.
const QString kDateTimeMask = QStringLiteral("YYYY/MM/DD HH24:MI:SS");
const QString kTimestampMask = QStringLiteral("YYYY/MM/DD HH24:MI:SS.FF");

// Types listed here are written as quoted text, intervals included. A type that is missing falls
// through to the date, raw or unquoted branches of InsertValueText.
bool isTextField(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftOraClob:
    case TFieldType::ftOraInterval:
        return true;
    default:
        return false;
    }
}

// Splits text into pieces of at most kMaxLiteralBytes UTF-8 bytes, never inside a character.
QStringList byteSizedPieces(const QString& text)
{
    QStringList pieces;
    QString piece;
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two QChars. They are measured and moved as
        // one, since half a pair cannot be encoded in UTF-8.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString character = pair ? text.mid(i, 2) : QString(text.at(i));
        const int size = static_cast<int>(character.toUtf8().size());
        // The test comes before the character is added: with 3999 bytes collected, a character of
        // 3 bytes would make 4002, so the piece ends at 3999. A character has at most 4 bytes, so
        // no empty piece arises here.
        if (bytes + size > kMaxLiteralBytes) {
            pieces << piece;
            piece.clear();
            bytes = 0;
        }
        piece += character;
        bytes += size;
        if (pair)
            ++i;
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

QString dateValue(const QDateTime& value, TFieldType type)
{
    // Times are handled before the midnight test, otherwise the time 00:00:00 would be written as
    // a bare date.
    if (type == TFieldType::ftTime)
        return QStringLiteral("to_date('%1', 'HH24:MI:SS')")
            .arg(value.time().toString(QStringLiteral("HH:mm:ss")));
    // The time can be dropped at midnight because to_date sets it to midnight when the mask has
    // none.
    if (value.time() == QTime(0, 0))
        return QStringLiteral("to_date('%1', '%2')")
            .arg(value.toString(QStringLiteral("yyyy/MM/dd")), kDateMask);
    return QStringLiteral("to_date('%1', '%2')")
        .arg(value.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), kDateTimeMask);
}

QString timestampValue(const QDateTime& value, bool withZone)
{
    const QString text = value.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
    if (!withZone)
        return QStringLiteral("TO_TIMESTAMP('%1', '%2')").arg(text, kTimestampMask);
    // The offset is in seconds. -12600 gives 210 minutes and so "-03:30"; the sign is taken from
    // the offset itself, as the division works on the absolute value.
    const int offset = value.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    const QString zone = QStringLiteral("%1%2:%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("TO_TIMESTAMP_TZ('%1 %2', '%3 TZH:TZM')").arg(text, zone, kTimestampMask);
}

} // namespace

QString InsertColumnList(const QList<TInsertColumn>& columns)
{
    // One virtual column is enough to require the name list, because VALUES then has fewer values
    // than the table has columns.
    bool hasVirtual = false;
    QStringList names;
    for (const TInsertColumn& column : columns) {
        if (column.Virtual)
            hasVirtual = true;
        else
            names << QuoteIdentifier(column.Name);
    }
    return hasVirtual ? QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')') : QString();
}

QString InsertTextValue(const QString& text, bool lob)
{
    // Oracle reads an empty literal as null, so the single blank keeps an empty text from becoming
    // null.
    if (text.isEmpty())
        return lob ? QStringLiteral("EMPTY_CLOB()") : QStringLiteral("' '");
    // Line breaks go between the literals, everything else into literals of a bounded size.
    QStringList parts;
    int valueBytes = 0;
    QString run;
    auto flushRun = [&] {
        for (const QString& piece : byteSizedPieces(run)) {
            valueBytes += static_cast<int>(piece.toUtf8().size());
            parts << QuoteLiteral(piece);
        }
        run.clear();
    };
    // "a", CR, LF, "b" becomes 'a'||CHR(13)||CHR(10)||'b' and counts 4 bytes. An empty run between
    // two breaks adds no piece.
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            flushRun();
            ++valueBytes;
            parts << (c == QLatin1Char('\r') ? QStringLiteral("CHR(13)") : QStringLiteral("CHR(10)"));
        } else {
            run += c;
        }
    }
    // Writes the text after the last break. As the text is not empty, parts has at least one
    // element from here on, which first() relies on.
    flushRun();
    // Beyond the literal limit only a CLOB operand keeps the concatenation from overflowing.
    if (lob && valueBytes > kMaxLiteralBytes)
        parts.first() = QStringLiteral("TO_CLOB(%1)").arg(parts.first());
    return parts.join(QStringLiteral("||"));
}

bool IsSkippedBinaryField(const TqzField& field)
{
    return field.dataType() == TFieldType::ftOraBlob || field.dataType() == TFieldType::ftBlob;
}

QString InsertValueText(const TqzField& field)
{
    // Nulls leave here, so the branches below can rely on a value.
    if (field.isNull() || IsSkippedBinaryField(field))
        return QStringLiteral("null");
    const TFieldType type = field.dataType();
    if (isTextField(type)) {
        const bool lob = type == TFieldType::ftOraClob;
        return InsertTextValue(field.asString(), lob);
    }
    switch (type) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftOraTimeStamp: {
        const QDateTime value = field.asDateTime();
        // A value that does not convert to a valid date and time is written as its quoted text.
        if (!value.isValid())
            return QuoteLiteral(field.asString());
        // The field type does not tell whether a timestamp has a zone, so the Oracle type is
        // asked.
        if (type == TFieldType::ftTimeStamp || type == TFieldType::ftOraTimeStamp)
            return timestampValue(value, field.oracleType() == qzdb::OraType::TimestampTz);
        return dateValue(value, type);
    }
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        return QStringLiteral("HEXTORAW('%1')").arg(QString::fromLatin1(field.asBytes().toHex().toUpper()));
    default:
        // What remains, such as numbers, is written without quotes.
        return field.asString();
    }
}

TInsertStatementBuilder::TInsertStatementBuilder(const QString& target, const QList<TInsertColumn>& columns)
    : m_head(QStringLiteral("INSERT INTO ") + target + InsertColumnList(columns) + QStringLiteral(" VALUES("))
    , m_columns(columns)
{
}

bool TInsertStatementBuilder::isVirtual(int fieldIndex) const
{
    // A field beyond the end of the column list counts as not virtual and gets a value.
    return fieldIndex < m_columns.size() && m_columns.at(fieldIndex).Virtual;
}

QString TInsertStatementBuilder::SkippedColumnsNote(TqzQuery& query) const
{
    // The note goes by field types, not by values, so it names a BLOB column even if all its rows
    // are null. Virtual columns are left out because the statements do not mention them.
    QStringList names;
    for (int i = 0; i < query.fieldCount(); ++i)
        if (!isVirtual(i) && IsSkippedBinaryField(query.fields(i)))
            names << query.fields(i).fieldName();
    if (names.isEmpty())
        return QString();
    return QStringLiteral("-- BLOB 列の値は出力していません (NULL): ") + names.join(QLatin1Char(','));
}

QStringList TInsertStatementBuilder::Statement(TqzQuery& query) const
{
    QStringList lines{m_head};
    const int count = query.fieldCount();
    // The comma depends on the last column that takes a value, not on the last field. With A, B
    // and a virtual C, lastValued is 1, so a comma follows A but not B.
    int lastValued = -1;
    for (int i = 0; i < count; ++i)
        if (!isVirtual(i))
            lastValued = i;
    for (int i = 0; i < count; ++i) {
        if (isVirtual(i))
            continue;
        // The reference is fetched anew for each value, because appending to lines may move the
        // strings.
        QString& line = lines.last();
        line += InsertValueText(query.fields(i));
        if (i < lastValued)
            line += QLatin1Char(',');
        // This also applies after the last value, in which case the closing bracket stands on a
        // line of its own.
        if (line.size() > kInsertLineWidth)
            lines << QString();
    }
    lines.last() += QLatin1Char(')');
    lines << QStringLiteral("/");
    return lines;
}
