/*
 * Reads refresh groups, their members and the visible snapshots from the Oracle dictionary, and
 * prepares them for the group editor. The query texts are separate from the loaders, which bind
 * owner and name, copy the rows out and close the query. The next refresh date is turned into an
 * SQL expression, since the editor and the MAKE call treat the start date as SQL text.
 */
#include "editors/schema/refgroupmodel.h"

#include "browser/qzobjectsession.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

namespace {

constexpr int kOptionsVersion = 70200;

// Expects the owner in column 0 and the name in column 1, and closes the query it is given, so the
// caller must not read from it afterwards.
QList<TqzMViewRef> ReadRefs(TqzQuery* query)
{
    QList<TqzMViewRef> refs;
    for (; !query->eof(); query->next())
        refs << TqzMViewRef{query->fields(0).asString(), query->fields(1).asString()};
    query->close();
    return refs;
}

} // namespace

// Below the threshold, placeholders keep the five column positions; the loader turns them into an
// empty rollback segment and two false options.
QString RefreshGroupQuery(int dbVer)
{
    return QStringLiteral("SELECT NEXT_DATE, INTERVAL, ") +
           (dbVer >= kOptionsVersion
                ? QStringLiteral("ROLLBACK_SEG, PUSH_DEFERRED_RPC,REFRESH_AFTER_ERRORS ")
                : QStringLiteral("' ' ROLLBACK_SEG, 0 PUSH_DEFERRED_RPC, 0 REFRESH_AFTER_ERRORS ")) +
           QStringLiteral("FROM ALL_REFRESH WHERE ROWNER = :OWNER AND RNAME = :NAME");
}

QString RefreshChildrenQuery()
{
    return QStringLiteral(
        "SELECT RTRIM(OWNER), NAME FROM ALL_REFRESH_CHILDREN WHERE ROWNER = :OWNER AND RNAME= :NAME");
}

// The owner is right-trimmed here as in the children query, so that AvailableSnapshots can match
// the two lists by plain equality.
QString RefreshSnapshotsQuery()
{
    return QStringLiteral("SELECT RTRIM(OWNER), NAME FROM ALL_SNAPSHOTS");
}

QString StartDateExpression(const QDateTime& next, const QString& dateFormat, const QString& timeFormat,
                            const QString& timeOracle)
{
    if (!next.isValid())
        return {};
    // Midnight is written without a time, as TO_DATE fills in midnight when the format has none.
    const QString text = next.time() == QTime(0, 0)
                             ? next.toString(dateFormat)
                             : next.toString(dateFormat + QLatin1Char(' ') + timeFormat);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A text longer than the date format carries a time of day, which the format keeps.
    const QString format =
        trimmed.size() <= dateFormat.size() ? dateFormat : dateFormat + QLatin1Char(' ') + timeOracle;
    return QStringLiteral("TO_DATE(") + QuoteLiteral(trimmed) + QStringLiteral(", ") + QuoteLiteral(format) +
           QLatin1Char(')');
}

std::optional<TqzRefreshGroupDef> LoadRefreshGroup(TqzObjectSession& session, const QString& owner,
                                                   const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(RefreshGroupQuery(session.DBVer), {owner, name});
    std::optional<TqzRefreshGroupDef> def;
    if (!query->eof()) {
        def.emplace();
        const TqzField& next = query->fields(0);
        // A null next date leaves StartDate empty, which the MAKE call writes as NULL.
        if (!next.isNull())
            def->StartDate = StartDateExpression(next.asDateTime(), AppOption.DateFormat,
                                                 AppOption.TimeFormat, AppOption.TimeOracle);
        def->Interval = query->fields(1).asString();
        def->RollbackSegment = query->fields(2).asString().trimmed();
        def->PushDeferredRpc = query->fields(3).asString() == QLatin1String("Y");
        def->RefreshAfterErrors = query->fields(4).asString() == QLatin1String("Y");
    }
    query->close();
    return def;
}

QList<TqzMViewRef> LoadRefreshMembers(TqzObjectSession& session, const QString& owner, const QString& name)
{
    return ReadRefs(session.OpenSQLWithParams(RefreshChildrenQuery(), {owner, name}));
}

QList<TqzMViewRef> LoadSnapshots(TqzObjectSession& session)
{
    return ReadRefs(session.OpenSQL(RefreshSnapshotsQuery()));
}

// The list comes by value, so the caller's own stays whole. From A, B, C with members B and D, A
// and C remain: D is not found and is passed over.
QList<TqzMViewRef> AvailableSnapshots(QList<TqzMViewRef> all, const QList<TqzMViewRef>& members)
{
    for (const TqzMViewRef& member : members) {
        const qsizetype index = all.indexOf(member);
        if (index >= 0)
            all.removeAt(index);
    }
    return all;
}
