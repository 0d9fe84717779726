/*
 * Converts between program values and the forms a workbook stores: cell names, date serials and
 * escaped cell text. Rows and columns count from 1 throughout. Conversions that can fail return
 * nullopt, while escapeText always yields a string, cutting or replacing what cannot be stored.
 */
#include "platform/excel/excelvalue.h"

namespace ExcelCells {

// Letters have no zero, hence the column - 1 in both steps: 28 gives B, then 1 gives A, so "AB".
// Zero or less gives an empty name.
QString columnName(int column)
{
    QString name;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

QString cellName(int row, int column)
{
    return columnName(column) + QString::number(row);
}

std::optional<std::pair<int, int>> parseCellName(QStringView name)
{
    qsizetype i = 0;
    if (i < name.size() && name[i] == u'$')
        ++i;
    int column = 0;
    const qsizetype letters = i;
    while (i < name.size() && name[i].toUpper() >= u'A' && name[i].toUpper() <= u'Z') {
        column = column * 26 + (name[i].toUpper().unicode() - u'A' + 1);
        // Checked within the loop so that a long run of letters stops before the int can overflow.
        if (column > ExcelMaxColumn)
            return std::nullopt;
        ++i;
    }
    if (i == letters)
        return std::nullopt;
    if (i < name.size() && name[i] == u'$')
        ++i;
    bool ok = false;
    const int row = name.mid(i).toInt(&ok);
    // toInt would also take a sign, so the digit test refuses "A+5". It comes last because ok
    // proves that a character exists at i.
    if (!ok || row < 1 || row > ExcelMaxRow || !name[i].isDigit())
        return std::nullopt;
    return std::make_pair(row, column);
}

std::optional<double> serialOf(const QDate& date)
{
    static const QDate firstDay(1900, 1, 1);
    static const QDate leapBugDay(1900, 3, 1);
    if (!date.isValid() || date < firstDay)
        return std::nullopt;
    // Excel counts 1900 as a leap year: from 1 March 1900 on every serial is one higher.
    const qint64 days = firstDay.daysTo(date) + 1;
    // 28 February 1900 gives 59 and 1 March gives 61; 60, Excel's 29 February, is never returned.
    return double(date < leapBugDay ? days : days + 1);
}

std::optional<double> serialOf(const QDateTime& dateTime)
{
    const auto day = serialOf(dateTime.date());
    if (!day)
        return std::nullopt;
    const QTime time = dateTime.time();
    // The time is a fraction of a day, so noon adds 0.5.
    return *day + time.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace ExcelCells

namespace {

// Matches the seven characters of _xHHHH_, with a lower-case x and hex digits in either case.
bool isEscapeAt(QStringView text, qsizetype i)
{
    if (i + 7 > text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        const char16_t c = text[k].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

QString escapeOf(char16_t c)
{
    return QStringLiteral("_x") + QString::number(uint(c), 16).rightJustified(4, u'0').toUpper() + u'_';
}

} // namespace

namespace ExcelCells {

// The limit applies before escaping, so the result can be longer. An underscore that starts a
// literal "_x000D_" is itself escaped, giving "_x005F_x000D_", which unescapeText turns back into
// the same text. A lone surrogate is replaced and cannot be restored.
QString escapeText(const QString& text)
{
    const QString cut = text.size() > ExcelMaxCellText ? text.left(ExcelMaxCellText) : text;
    QString out;
    out.reserve(cut.size());
    for (qsizetype i = 0; i < cut.size(); ++i) {
        const char16_t c = cut[i].unicode();
        const bool pairedHigh =
            QChar::isHighSurrogate(c) && i + 1 < cut.size() && cut[i + 1].isLowSurrogate();
        if (pairedHigh) {
            out += cut[i];
            out += cut[++i];
        } else if (QChar::isSurrogate(c)) {
            out += QChar(QChar::ReplacementCharacter);
        } else if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF) {
            out += escapeOf(c);
        } else if (c == u'_' && isEscapeAt(cut, i)) {
            out += escapeOf(c);
        } else {
            out += cut[i];
        }
    }
    return out;
}

QString unescapeText(const QString& stored)
{
    if (!stored.contains(u"_x"))
        return stored;
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (isEscapeAt(stored, i)) {
            out += QChar(char16_t(stored.mid(i + 2, 4).toUInt(nullptr, 16)));
            // Together with the loop's ++i this skips all seven characters, so a decoded
            // underscore never starts another escape.
            i += 6;
        } else {
            out += stored[i];
        }
    }
    return out;
}

} // namespace ExcelCells
