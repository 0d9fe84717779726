#pragma once

// What the performance window reads and shows besides the snapshots: the statements of its
// pages, the statistic classes, the search over statistic names and the descriptions of
// well-known statistics.

#include <QString>
#include <QStringList>

extern const QString kSysStatSQL;
extern const QString kSGAStatSQL;
extern const QString kPGAStatSQL;

// The segment statistics offered on the I/O page, in their order.
const QStringList& SegmentStatisticNames();
// The I/O page's statement for the grouping (0 by statistic, 1 by tablespace, 2 each segment)
// over the checked statistic names, with the binds :OWNER, :NAME and :TBS; empty when no name
// is checked.
QString SegmentStatisticsSQL(int grouping, const QStringList& checkedNames);
// A filter box's text as a LIKE pattern: as typed, or "%" when blank.
QString LikePattern(const QString& text);

// The statistic number as the list shows it: right-aligned in four characters.
QString StatisticNumberText(qint64 number);
// The classes of a statistic's CLASS bits: "USER ", "REDO ", ... in bit order.
QString StatClassText(qint64 statClass);
// Whether the name holds the search text; ASCII letters match either case.
bool MatchesSearch(const QString& name, const QString& search);

// The statistics that have a description: keys into value, descriptions (lines joined by
// CR LF) into desc at the same index.
void GetItemDescTable(QStringList& value, QStringList& desc);
// The description of a row's key (compared without regard to case), or empty.
QString ItemDescription(const QStringList& value, const QStringList& desc, const QString& key);
