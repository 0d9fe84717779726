#pragma once

// The text of fetched values as fields show them: integers in full, other numbers with up to
// 15 significant digits (what a double holds reliably), dates as "yyyy/MM/dd" with
// " H:mm:ss" unless at midnight. The character forms write ASCII into a buffer for output built
// in UTF-8, and give the same characters as the QString forms.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace qzdb {

// Room that every character form below fits in.
constexpr int kValueTextChars = 40;

QString NumberText(double value);
// Each writes at `out` and returns the number of characters written.
int NumberTextChars(double value, char* out);
int IntegerTextChars(qint64 value, char* out);

QString DateTimeText(const QDateTime& value);
int DateTimeTextChars(const QDateTime& value, char* out);

// A TIMESTAMP WITH TIME ZONE value typed as text: the date and time in the zone named after
// the last blank (a region or "+hh:mm"), or in the zone of `zoneOf` when the text names none.
// Invalid when the date and time or the zone cannot be read.
QDateTime ZonedDateTimeFromText(const QString& text, const QDateTime& zoneOf);
// Regions as Qt carries them: Qt's own "UTC" zone is how a wall time without a zone travels,
// so the zone database's region "UTC" goes as "Etc/UTC" and reads back as "UTC".
QTimeZone RegionTimeZone(const QString& region);
QString RegionName(const QTimeZone& zone);

// A date and time with its zone, as a grid shows it and ZonedDateTimeFromText reads it back:
// DateTimeText's form, a blank and the zone ("+09:00", "Asia/Tokyo").
QString ZonedDateTimeText(const QDateTime& value);

} // namespace qzdb
