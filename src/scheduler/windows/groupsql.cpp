#include "scheduler/windows/groupsql.h"

#include "common/qzsub.h"
#include "scheduler/windows/qzjobshared.h"

#include <algorithm>

namespace {

// The first sep outside double quotes; -1 when there is none.
qsizetype FindOutsideQuotes(const QString& text, QChar sep)
{
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && text.at(i) == sep)
            return i;
    }
    return -1;
}

// A name as written: a quoted name without its quotes (a doubled quote read as one), a bare
// name as it stands.
QString Unquoted(const QString& part)
{
    if (!part.contains(QLatin1Char('"')))
        return part;
    QString name;
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (part.at(i) != QLatin1Char('"'))
            name += part.at(i);
        else if (i + 1 < part.size() && part.at(i + 1) == QLatin1Char('"') && i > 0 && i + 2 < part.size())
            name += part.at(++i);
    }
    return name;
}

// "a.b" split at the first "." outside quotes; no ".": the whole text is the name.
void SplitOwner(const QString& text, QString& owner, QString& name)
{
    const qsizetype dot = FindOutsideQuotes(text, QLatin1Char('.'));
    if (dot < 0) {
        name = Unquoted(text);
        return;
    }
    owner = Unquoted(text.left(dot));
    name = Unquoted(text.mid(dot + 1));
}

QString Joined(const QString& owner, const QString& name)
{
    return MakeQualifiedName(owner, name, true);
}

bool SameMember(const TMemberDetails& a, const TMemberDetails& b)
{
    return a.sCreSchema == b.sCreSchema && a.sCreObject == b.sCreObject && a.sSchema == b.sSchema &&
           a.sObject == b.sObject;
}

TMemberDetailsInf Listed(const TMemberInf& members)
{
    return members.wDetails.mid(0, qMax(0, qMin<qsizetype>(members.iMemberNum, members.wDetails.size())));
}

// The members of from that are not matched, one by one, by a member of against.
TMemberInf Unmatched(const TMemberDetailsInf& from, TMemberDetailsInf against)
{
    TMemberInf rest;
    for (const TMemberDetails& member : from) {
        const auto it = std::find_if(against.begin(), against.end(),
                                     [&](const TMemberDetails& m) { return SameMember(m, member); });
        if (it != against.end())
            against.erase(it);
        else
            rest.wDetails << member;
    }
    rest.iMemberNum = int(rest.wDetails.size());
    return rest;
}

} // namespace

TMemberDetails SplitMember(const QString& text)
{
    TMemberDetails member;
    QString rest = text;
    const qsizetype at = FindOutsideQuotes(text, QLatin1Char('@'));
    if (at >= 0) {
        SplitOwner(text.left(at), member.sCreSchema, member.sCreObject);
        rest = text.mid(at + 1);
    }
    SplitOwner(rest, member.sSchema, member.sObject);
    return member;
}

QString MemberText(const TMemberDetails& member)
{
    QString text;
    if (!member.sCreObject.isEmpty())
        text = Joined(member.sCreSchema, member.sCreObject) + QLatin1Char('@');
    return text + Joined(member.sSchema, member.sObject);
}

QList<int> OrderToTop(const QList<bool>& selected)
{
    QList<int> order;
    for (int pass : {1, 0})
        for (int i = 0; i < selected.size(); ++i)
            if (selected.at(i) == bool(pass))
                order << i;
    return order;
}

QList<int> OrderToBottom(const QList<bool>& selected)
{
    QList<int> order;
    for (int pass : {0, 1})
        for (int i = 0; i < selected.size(); ++i)
            if (selected.at(i) == bool(pass))
                order << i;
    return order;
}

QList<int> OrderUp(const QList<bool>& selected)
{
    // A run of selected rows swaps places with the unselected row directly above it.
    QList<int> order;
    int held = -1;
    const int n = int(selected.size());
    for (int i = 0; i < n; ++i) {
        if (!selected.at(i) && i + 1 < n && selected.at(i + 1)) {
            held = i;
            continue;
        }
        order << i;
        if (selected.at(i) && (i + 1 == n || !selected.at(i + 1)) && held >= 0) {
            order << held;
            held = -1;
        }
    }
    return order;
}

QList<int> OrderDown(const QList<bool>& selected)
{
    // A run of selected rows swaps places with the unselected row directly below it.
    QList<int> order;
    QList<int> run;
    for (int i = 0; i < selected.size(); ++i) {
        if (selected.at(i)) {
            run << i;
            continue;
        }
        order << i << run;
        run.clear();
    }
    return order << run;
}

TqzGroupAvailableQuery GroupAvailableQuery(const QString& groupType, int dbVerEx)
{
    TqzGroupAvailableQuery query;
    const bool owners = dbVerEx >= kVer12102;
    if (groupType == QLatin1String("WINDOW")) {
        query.Sql = GetJobSQL(sqlSelWindows, TJobStructure(), dbVerEx);
        query.HasOwner = owners;
    } else if (groupType == QLatin1String("EXTERNAL_DEST")) {
        query.Sql = GetJobSQL(sqlSelExternalDests, TJobStructure(), dbVerEx);
        query.HasLocal = true;
    } else {
        query.Sql = GetJobSQL(sqlSelDBDests, TJobStructure(), dbVerEx);
        query.HasOwner = owners;
        query.HasLocal = true;
    }
    query.Sql += QStringLiteral("\r\n");
    if (query.HasOwner)
        query.Sql += QStringLiteral(" WHERE OWNER = :OWNER");
    query.Sql += groupType == QLatin1String("WINDOW") ? QStringLiteral(" ORDER BY WINDOW_NAME")
                                                      : QStringLiteral(" ORDER BY DESTINATION_NAME");
    return query;
}

TqzGroupMemberDiff GroupMemberDiff(const TMemberInf& old, const TMemberInf& now)
{
    const TMemberDetailsInf olds = Listed(old);
    const TMemberDetailsInf news = Listed(now);
    return {Unmatched(olds, news), Unmatched(news, olds)};
}

QString GroupAlterText(const TGroupInf& now, const TGroupInf& old, int dbVerEx)
{
    // The library removes the whole old list and adds the whole new one when they differ:
    // handing it only the difference keeps the members that stay.
    const TqzGroupMemberDiff diff = GroupMemberDiff(old.wMemberInf, now.wMemberInf);
    TJobStructure job;
    TGroupInf n = now;
    n.wMemberInf = diff.Added;
    TGroupInf o = old;
    o.wMemberInf = diff.Removed;
    job.GroupInf << n;
    job.GroupInfOld << o;
    return GetJobSQL(sqlAlterGroup, job, dbVerEx);
}
