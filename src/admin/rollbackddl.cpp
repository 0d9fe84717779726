#include "admin/rollbackddl.h"

#include "common/qzsqlclause.h"
#include "common/qzsub.h"

namespace {

const QString kEnd = QStringLiteral("/");

QString Sized(const TqzRollbackSize& size)
{
    return size.Text + SizeClauseLetter(size.Unit);
}

} // namespace

QString RollbackStatusStatement(const QString& name, bool online)
{
    return QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteIdentifier(name) +
           (online ? QStringLiteral(" ONLINE") : QStringLiteral(" OFFLINE"));
}

QStringList RollbackCreateLines(const TqzRollbackValues& v, bool tablespace, bool storage)
{
    QStringList s;
    s << (v.Public ? QStringLiteral("CREATE PUBLIC ROLLBACK SEGMENT ")
                   : QStringLiteral("CREATE ROLLBACK SEGMENT ")) +
             QuoteIdentifier(v.Name);
    if (tablespace && !v.Tablespace.trimmed().isEmpty())
        s << QStringLiteral("TABLESPACE ") + QuoteIdentifier(v.Tablespace);
    if (storage) {
        QString clause;
        if (!v.Initial.Text.isEmpty())
            clause += QStringLiteral("INITIAL ") + Sized(v.Initial);
        if (!v.Next.Text.isEmpty())
            clause += QStringLiteral(" NEXT ") + Sized(v.Next);
        if (!v.MinExtents.isEmpty())
            clause += QStringLiteral(" MINEXTENTS ") + v.MinExtents;
        if (!v.MaxExtents.isEmpty())
            clause += QStringLiteral(" MAXEXTENTS ") + v.MaxExtents;
        if (v.Optimal.Text.toDouble() > 0)
            clause += QStringLiteral(" OPTIMAL ") + Sized(v.Optimal);
        if (!clause.isEmpty())
            s << QStringLiteral("STORAGE(") + clause + QLatin1Char(')');
    }
    s << kEnd;
    if (v.Online)
        s << RollbackStatusStatement(v.Name, true) << kEnd;
    return s;
}

QStringList RollbackAlterLines(const TqzRollbackValues& v)
{
    QStringList s;
    if (v.OnlineChanged && v.Online)
        s << RollbackStatusStatement(v.Name, true) << kEnd;
    QString clause;
    if (v.Initial.Changed && !v.Initial.Text.isEmpty())
        clause += QStringLiteral("INITIAL ") + Sized(v.Initial);
    if (v.Next.Changed && !v.Next.Text.isEmpty())
        clause += QStringLiteral(" NEXT ") + Sized(v.Next);
    if (v.MinExtentsChanged && !v.MinExtents.isEmpty())
        clause += QStringLiteral(" MINEXTENTS ") + v.MinExtents;
    if (v.MaxExtentsChanged && !v.MaxExtents.isEmpty())
        clause += QStringLiteral(" MAXEXTENTS ") + v.MaxExtents;
    if (v.Optimal.Changed)
        clause += v.Optimal.Text.isEmpty() ? QStringLiteral(" OPTIMAL NULL")
                                           : QStringLiteral(" OPTIMAL ") + Sized(v.Optimal);
    if (!clause.isEmpty())
        s << QStringLiteral("ALTER ROLLBACK SEGMENT ") + QuoteIdentifier(v.Name)
          << QStringLiteral("STORAGE(") + clause + QLatin1Char(')') << kEnd;
    if (v.OnlineChanged && !v.Online)
        s << RollbackStatusStatement(v.Name, false) << kEnd;
    return s;
}
