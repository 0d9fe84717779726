#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

// A cell's value as the layer writes and reads it: empty, text, number, date or date and
// time, or a Boolean (TRUE/FALSE as Excel's own, not as text). Dates are stored as Excel
// serial numbers with a date format; reading a stored date back gives its serial number.
using ExcelValue = std::variant<std::monostate, QString, double, QDate, QDateTime, bool>;

inline constexpr int ExcelMaxRow = 1048576;
inline constexpr int ExcelMaxColumn = 16384;
// Excel keeps at most this many characters in one cell.
inline constexpr int ExcelMaxCellText = 32767;

// A rectangle of cells, 1-based and inclusive, as Excel numbers rows and columns.
struct ExcelRange
{
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;

    bool contains(int row, int column) const
    {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
};

namespace ExcelCells {

// "A", "Z", "AA" ... "XFD" for 1 ... 16384.
QString columnName(int column);
// "B3" for row 3, column 2.
QString cellName(int row, int column);
// The row and column of a reference such as "B3" or "$B$3"; nothing when it is not one.
std::optional<std::pair<int, int>> parseCellName(QStringView name);

// The serial number Excel shows for a day (1900 date system, with its 29 February 1900);
// nothing for days before 1 January 1900, which Excel cannot hold as dates.
std::optional<double> serialOf(const QDate& date);
std::optional<double> serialOf(const QDateTime& dateTime);

} // namespace ExcelCells

namespace ExcelCells {

// Cell text as SpreadsheetML stores it: characters XML cannot carry (control characters,
// a carriage return, lone surrogates) become "_xHHHH_", and so does the "_" of a text that
// already looks like such an escape; texts longer than Excel takes are cut.
QString escapeText(const QString& text);
QString unescapeText(const QString& stored);

} // namespace ExcelCells
