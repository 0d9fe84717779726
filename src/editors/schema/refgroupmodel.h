#pragma once

// A refresh group as the dictionary holds it and as the refresh group editor shows it: its
// schedule, rollback segment, two refresh options and its member materialized views.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class TqzObjectSession;

struct TqzRefreshGroupDef
{
    QString StartDate; // the next refresh as an SQL date expression, empty for none
    QString Interval;  // the interval expression as text
    QString RollbackSegment;
    bool PushDeferredRpc = true;
    bool RefreshAfterErrors = false;

    bool operator==(const TqzRefreshGroupDef&) const = default;
};

// A materialized view by owner and name: a member of a group or one that could be.
struct TqzMViewRef
{
    QString Owner;
    QString Name;

    bool operator==(const TqzMViewRef&) const = default;
};

// The group's settings; servers before 7.2 give neither rollback segment nor options.
QString RefreshGroupQuery(int dbVer);
QString RefreshChildrenQuery();
QString RefreshSnapshotsQuery();

// The next date as the expression the editor shows: TO_DATE of its text in the program's
// date format, with the time format too when the text shows a time of day. `dateFormat` and
// `timeFormat` are the program's (Qt) formats, `timeOracle` the time format in Oracle's
// notation; the date format reads the same in both.
QString StartDateExpression(const QDateTime& next, const QString& dateFormat, const QString& timeFormat,
                            const QString& timeOracle);

// The group, or nothing when there is none of that owner and name.
std::optional<TqzRefreshGroupDef> LoadRefreshGroup(TqzObjectSession& session, const QString& owner,
                                                   const QString& name);
QList<TqzMViewRef> LoadRefreshMembers(TqzObjectSession& session, const QString& owner, const QString& name);
// Every materialized view the login user can see.
QList<TqzMViewRef> LoadSnapshots(TqzObjectSession& session);
// The views that are not members yet: `all` without the first entry equal to each member.
QList<TqzMViewRef> AvailableSnapshots(QList<TqzMViewRef> all, const QList<TqzMViewRef>& members);
