/*
 * Builds the PL/SQL texts that create, destroy, remake and run an Oracle refresh group through
 * SYS.DBMS_REFRESH. Creating and remaking share MakeCall, so both pass the same arguments in the
 * same order. Names are quoted twice over: first as identifiers, then the whole as a string
 * literal, because the package takes names as text and parses them itself. Nothing is executed
 * here; callers get lines or a single statement.
 */
#include "editors/schema/refgroupddl.h"

#include "common/qzsub.h"

namespace {

QString Blank(const QString& text)
{
    return TrimBlanksAndControls(text);
}

QString Bool(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// The result is the bare comma-separated list; MakeCall turns it into one literal, since MAKE
// takes all members in a single string. An empty list gives an empty text.
QString MemberList(const QList<TqzMViewRef>& members)
{
    QStringList entries;
    for (const TqzMViewRef& member : members)
        entries << QuoteIdentifier(member.Owner.trimmed()) + QLatin1Char('.') +
                       QuoteIdentifier(member.Name.trimmed());
    return entries.join(QStringLiteral(", "));
}

// The MAKE call, its lines indented by `indent` blanks.
QStringList MakeCall(const QString& groupName, const QList<TqzMViewRef>& members,
                     const TqzRefreshGroupDef& def, int indent)
{
    const QString head(indent, QLatin1Char(' '));
    const QString arg = head + QStringLiteral("  ");
    // The arguments are positional, so their order must stay that of MAKE's parameters: name,
    // list, next date, interval, implicit destroy, lax, job, rollback segment, push deferred RPC,
    // refresh after errors. With an indent of 2 the call starts after two blanks and its arguments
    // after four. The interval goes in as a literal, unlike the start date, because the package
    // stores its text and evaluates it at later refreshes.
    return {head + QStringLiteral("SYS.DBMS_REFRESH.MAKE("), arg + QuoteLiteral(groupName) + QLatin1Char(','),
            arg + QuoteLiteral(MemberList(members)) + QLatin1Char(','),
            // The start date is an SQL expression as typed.
            arg + (Blank(def.StartDate).isEmpty() ? QStringLiteral("NULL") : def.StartDate) +
                QLatin1Char(','),
            arg + QuoteLiteral(def.Interval) + QLatin1Char(','),
            // No implicit destroy; lax: members of another group move into this one; no job.
            arg + QStringLiteral("FALSE,"), arg + QStringLiteral("TRUE,"), arg + QStringLiteral("0,"),
            arg +
                (Blank(def.RollbackSegment).isEmpty() ? QStringLiteral("NULL")
                                                      : QuoteLiteral(def.RollbackSegment)) +
                QLatin1Char(','),
            arg + Bool(def.PushDeferredRpc) + QLatin1Char(','), arg + Bool(def.RefreshAfterErrors),
            head + QStringLiteral(");")};
}

} // namespace

QString RefreshGroupLiteral(const QString& owner, const QString& name)
{
    return QuoteLiteral(QuoteIdentifier(owner) + QLatin1Char('.') + QuoteIdentifier(name));
}

// The group name must come without literal quotes, as MakeCall adds them; a result of
// RefreshGroupLiteral would be quoted twice.
QStringList RefreshMakeLines(const QString& groupName, const QList<TqzMViewRef>& members,
                             const TqzRefreshGroupDef& def)
{
    return QStringList{QStringLiteral("BEGIN")} + MakeCall(groupName, members, def, 2) +
           QStringList{QStringLiteral("END;"), QStringLiteral("/")};
}

QStringList RefreshDestroyLines(const QString& owner, const QString& name)
{
    return {QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(") + RefreshGroupLiteral(owner, name) +
                QStringLiteral(");END;"),
            QStringLiteral("/")};
}

// DESTROY has to come first, because MAKE fails while a group of that name exists. The old group
// is addressed by owner and name and the new one by groupName. COMMIT stays last, so an error in
// MAKE leaves the block before anything is made permanent.
QStringList RefreshRemakeLines(const QString& owner, const QString& name, const QString& groupName,
                               const QList<TqzMViewRef>& members, const TqzRefreshGroupDef& def)
{
    return QStringList{QStringLiteral("BEGIN"), QStringLiteral("  SYS.DBMS_REFRESH.DESTROY(") +
                                                    RefreshGroupLiteral(owner, name) + QStringLiteral(");")} +
           MakeCall(groupName, members, def, 2) +
           QStringList{QStringLiteral("  COMMIT;"), QStringLiteral("END;"), QStringLiteral("/")};
}

// One statement without a closing "/" line, unlike the line lists above.
QString RefreshNowStatement(const QString& owner, const QString& name)
{
    return QStringLiteral("BEGIN SYS.DBMS_REFRESH.REFRESH(") + RefreshGroupLiteral(owner, name) +
           QStringLiteral(");COMMIT;END;");
}

QString RefreshDeleteStatement(const QString& owner, const QString& name)
{
    return QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(") + RefreshGroupLiteral(owner, name) +
           QStringLiteral(");COMMIT;END;");
}
