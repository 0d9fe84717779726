#pragma once

// Time zones of TIMESTAMP WITH TIME ZONE values: an offset ("+09:00") or a region of the zone
// database ("Asia/Tokyo", "UTC"). A value is kept as text, the wall time of its zone followed by
// the zone: "2026-01-01 10:00:00.000000 Asia/Tokyo".

#include <QDateTime>
#include <QString>

namespace sample {

// The zone a text names, as it is kept: "+09:00" for an offset ("+9:00", "-05:30"), the
// region as the zone database spells it (any case given). ORA-01874 / ORA-01875 for an
// offset's hour or minute out of range, ORA-01857 for a malformed offset, ORA-01882 for a
// region the database lacks.
QString ZoneName(const QString& text);
bool IsRegion(const QString& zone);
// "+09:00" of seconds east of UTC.
QString OffsetText(int seconds);
// Seconds east of UTC of a kept zone at an instant (UTC), and for a wall time in it.
int ZoneOffsetAt(const QString& zone, const QDateTime& utc);
int ZoneOffsetOfWall(const QString& zone, const QDateTime& wall);
// The zone's abbreviation at an instant (TZD: "JST", "EST"); empty for an offset.
QString ZoneAbbreviation(const QString& zone, const QDateTime& utc);

struct ZonedTimestamp
{
    QDateTime wall; // the wall time of `zone` to the second, carried as UTC; invalid for none
    int micros = 0; // the fraction of the second
    QString zone;

    bool isValid() const { return wall.isValid(); }
    QDateTime instant() const; // UTC, to the millisecond
    // The wall time in its zone, for formatting: an offset, or the region itself.
    QDateTime zoned() const;
};

// The stored form back: "YYYY-MM-DD HH24:MI:SS[.ffffff][ zone]", `zone` when it names none;
// invalid for another text.
ZonedTimestamp ReadZoned(const QString& text, const QString& zone);
QString ZonedText(const ZonedTimestamp& value);
// A date and time as Qt carries it: its own zone (an offset, a region), or `zone` for a time
// carried as UTC wall time.
ZonedTimestamp ZonedOf(const QDateTime& value, int micros, const QString& zone);
// The same instant in another zone.
ZonedTimestamp AtZone(const ZonedTimestamp& value, const QString& zone);
// Whether Qt carries a date and time with a zone (an offset, a region) rather than as wall time.
bool HasZone(const QDateTime& value);
// The stored form of a date and time as Qt carries it: with its zone when it has one, else a
// DATE's, or a TIMESTAMP's when it has a fraction.
QString DateTimeText(const QDateTime& value);
// Text that orders as the instants do: UTC with nine fraction digits.
QString InstantText(const ZonedTimestamp& value);

} // namespace sample
