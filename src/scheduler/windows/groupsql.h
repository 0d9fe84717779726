#pragma once

// The GROUP editor's rules apart from its window: a member's text split into its credential
// and member parts, the member picker's reorders, the query of the members a group type can
// take, and the alter that removes the members taken away and adds the new ones.

#include "scheduler/qzjob.h"

#include <QList>
#include <QString>

// A member text as the dictionary shows it:
// [[credential owner "."] credential name "@"] [member owner "."] member name, each name bare
// or in double quotes; "." and "@" inside quotes belong to the name.
TMemberDetails SplitMember(const QString& text);
// The same text back from the four parts, names quoted where needed (the credential part only
// with a credential name).
QString MemberText(const TMemberDetails& member);

// The picker's reorders: the new order of the rows as old row indices, from the rows' selection.
QList<int> OrderToTop(const QList<bool>& selected);
QList<int> OrderUp(const QList<bool>& selected);
QList<int> OrderDown(const QList<bool>& selected);
QList<int> OrderToBottom(const QList<bool>& selected);

// The members a group of the type can take: OWNER and name columns; with HasOwner the text
// takes :OWNER (the view has an owner column from 12.1.0.2 only).
struct TqzGroupAvailableQuery
{
    QString Sql;
    bool HasOwner = false;
    bool HasLocal = false; // "LOCAL" is offered before the rows
};
TqzGroupAvailableQuery GroupAvailableQuery(const QString& groupType, int dbVerEx);

// The members of now not in old (Added) and of old not in now (Removed), each in its list's
// order; a member counts as often as it is listed.
struct TqzGroupMemberDiff
{
    TMemberInf Removed;
    TMemberInf Added;
};
TqzGroupMemberDiff GroupMemberDiff(const TMemberInf& old, const TMemberInf& now);

// The alter of a group: REMOVE_GROUP_MEMBER of the removed members, ADD_GROUP_MEMBER of the
// new ones, then the enabled state and the comment where they changed. Blank: nothing changed.
QString GroupAlterText(const TGroupInf& now, const TGroupInf& old, int dbVerEx);
