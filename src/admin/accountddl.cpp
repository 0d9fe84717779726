#include "admin/accountddl.h"

#include "common/qzsub.h"

namespace {

const QString kStatementEnd = QStringLiteral("/");
const QString kIdentifiedByWords = QStringLiteral("IDENTIFIED BY");

QString AdminSuffix(bool admin)
{
    return admin ? QStringLiteral(" WITH ADMIN OPTION") : QString();
}

// The grant and revoke lines of the changed lines of one list; `name` writes a line's name.
void AppendAlterLines(QStringList& s, const QString& grantee, const QList<TqzGrantTick>& ticks,
                      QString (*name)(const QString&))
{
    for (const TqzGrantTick& t : ticks) {
        if (!t.Changed())
            continue;
        const QString what = name(t.Name);
        if (!t.Granted || (t.WasGranted && t.WasAdmin && !t.Admin)) {
            s << QStringLiteral("REVOKE ") + what + QStringLiteral(" FROM ") + grantee << kStatementEnd;
            if (!t.Granted)
                continue;
        }
        s << QStringLiteral("GRANT ") + what + QStringLiteral(" TO ") + grantee + AdminSuffix(t.Admin)
          << kStatementEnd;
    }
}

QString AsListed(const QString& privilege)
{
    return privilege;
}

bool IsPositiveInteger(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return !ok || value >= 1; // a number too long for 64 bits is still a positive integer
}

} // namespace

const QString kPasswordPlaceholder = QString(10, QLatin1Char(' '));

QString IdentifiedByClause(const QString& password)
{
    return kIdentifiedByWords + QStringLiteral(" \"") + password + QLatin1Char('"');
}

bool HasMissingPassword(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (!line.contains(kIdentifiedByWords, Qt::CaseInsensitive))
            continue;
        QString rest = line;
        rest.remove(kIdentifiedByWords, Qt::CaseInsensitive);
        rest = rest.trimmed();
        if (rest.size() >= 2 && rest.startsWith(QLatin1Char('"')) && rest.endsWith(QLatin1Char('"')))
            rest = rest.mid(1, rest.size() - 2).trimmed();
        if (rest.isEmpty())
            return true;
    }
    return false;
}

QString ObjPrivLineText(const QString& owner, const QString& tableName, const QString& privilege,
                        const QString& type)
{
    const QString trimmed = privilege.trimmed();
    if (type == QLatin1String("DIRECTORY"))
        return trimmed + QStringLiteral(" ON ") + type + QLatin1Char(' ') + QuoteIdentifier(tableName);
    return trimmed + QStringLiteral(" ON ") + QuoteIdentifier(owner) + QLatin1Char('.') +
           QuoteIdentifier(tableName);
}

QStringList GranteeCreateLines(const QString& grantee, const QList<TqzGrantTick>& roles,
                               const QList<TqzGrantTick>& privileges, const QList<TqzObjPrivLine>& objects)
{
    const QString to = QStringLiteral(" TO ") + QuoteIdentifier(grantee);
    QStringList s;
    for (const TqzGrantTick& t : roles)
        if (t.Granted)
            s << QStringLiteral("GRANT ") + QuoteIdentifier(t.Name) + to + AdminSuffix(t.Admin)
              << kStatementEnd;
    for (const TqzGrantTick& t : privileges)
        if (t.Granted)
            s << QStringLiteral("GRANT ") + t.Name + to + AdminSuffix(t.Admin) << kStatementEnd;
    for (const TqzObjPrivLine& line : objects)
        s << QStringLiteral("GRANT ") + line.Text + to +
                 (line.Grantable ? QStringLiteral(" WITH GRANT OPTION") : QString())
          << kStatementEnd;
    return s;
}

QStringList GranteeAlterLines(const QString& grantee, const QList<TqzGrantTick>& roles,
                              const QList<TqzGrantTick>& privileges)
{
    QStringList s;
    const QString quoted = QuoteIdentifier(grantee);
    AppendAlterLines(s, quoted, roles, &QuoteIdentifier);
    AppendAlterLines(s, quoted, privileges, &AsListed);
    return s;
}

QString ObjPrivRevokeStatement(const QString& line, const QString& grantee, bool cascadeConstraints,
                               bool force)
{
    QString sql = QStringLiteral("REVOKE ") + line + QStringLiteral(" FROM ") + QuoteIdentifier(grantee);
    if (cascadeConstraints)
        sql += QStringLiteral(" CASCADE CONSTRAINTS");
    if (force)
        sql += QStringLiteral(" FORCE");
    return sql;
}

QString QuotaClause(const QString& size, const QString& tablespace)
{
    const QString unit = IsPositiveInteger(size) ? QStringLiteral("K") : QString();
    return QStringLiteral("QUOTA ") + size + unit + QStringLiteral(" ON ") + QuoteIdentifier(tablespace);
}

QString UserAuthClause(const TqzUserDef& def)
{
    switch (def.Auth) {
    case TqzUserAuth::External:
        return QStringLiteral("IDENTIFIED EXTERNALLY");
    case TqzUserAuth::Global:
        return QStringLiteral("IDENTIFIED GLOBALLY AS ") + QuoteLiteral(def.ExternalName);
    case TqzUserAuth::Password:
        break;
    }
    return IdentifiedByClause(def.Password);
}

bool UserAuthChanged(const TqzUserDef& loaded, const TqzUserDef& now)
{
    return loaded.Auth != now.Auth || loaded.Password != now.Password ||
           loaded.ExternalName != now.ExternalName;
}

QStringList UserCreateLines(const TqzUserDef& def)
{
    QStringList s{QStringLiteral("CREATE USER ") + QuoteIdentifier(def.Name), UserAuthClause(def)};
    if (!def.DefaultTablespace.isEmpty())
        s << QStringLiteral("DEFAULT TABLESPACE ") + QuoteIdentifier(def.DefaultTablespace);
    if (!def.TemporaryTablespace.isEmpty())
        s << QStringLiteral("TEMPORARY TABLESPACE ") + QuoteIdentifier(def.TemporaryTablespace);
    if (!def.Profile.isEmpty())
        s << QStringLiteral("PROFILE ") + QuoteIdentifier(def.Profile);
    if (def.Lock)
        s << QStringLiteral("ACCOUNT LOCK");
    if (def.Expire)
        s << QStringLiteral("PASSWORD EXPIRE");
    if (def.QuotaEditable)
        for (const TqzQuotaRow& row : def.Quotas)
            if (!row.Size.isEmpty())
                s << QuotaClause(row.Size, row.Tablespace);
    s << kStatementEnd;
    return s;
}

QStringList UserAlterLines(const TqzUserDef& loaded, const TqzUserDef& now)
{
    QStringList clauses;
    if (UserAuthChanged(loaded, now))
        clauses << UserAuthClause(now);
    const auto combo = [&clauses](const char* keyword, const QString& before, const QString& after) {
        if (before != after && !after.isEmpty())
            clauses << QString::fromLatin1(keyword) + QuoteIdentifier(after);
    };
    combo("DEFAULT TABLESPACE ", loaded.DefaultTablespace, now.DefaultTablespace);
    combo("TEMPORARY TABLESPACE ", loaded.TemporaryTablespace, now.TemporaryTablespace);
    combo("PROFILE ", loaded.Profile, now.Profile);
    if (loaded.Lock != now.Lock)
        clauses << (now.Lock ? QStringLiteral("ACCOUNT LOCK") : QStringLiteral("ACCOUNT UNLOCK"));
    if (!loaded.Expire && now.Expire)
        clauses << QStringLiteral("PASSWORD EXPIRE");
    for (const TqzQuotaRow& row : now.Quotas) {
        if (row.Size.isEmpty())
            continue;
        QString before;
        for (const TqzQuotaRow& old : loaded.Quotas)
            if (old.Tablespace == row.Tablespace)
                before = old.Size;
        if (before != row.Size)
            clauses << QuotaClause(row.Size, row.Tablespace);
    }
    if (clauses.isEmpty())
        return {};
    QStringList s{QStringLiteral("ALTER USER ") + QuoteIdentifier(now.Name)};
    s << clauses << kStatementEnd;
    return s;
}

QStringList UserDropLines(const QString& name)
{
    return {QStringLiteral("DROP USER ") + QuoteIdentifier(name), kStatementEnd};
}

QString UserDeleteStatement(const QString& name, bool cascade)
{
    return QStringLiteral("DROP USER ") + QuoteIdentifier(name) +
           (cascade ? QStringLiteral(" CASCADE") : QString());
}

QString RoleAuthClause(TqzRoleAuth auth, const QString& password)
{
    switch (auth) {
    case TqzRoleAuth::None:
        return QStringLiteral("NOT IDENTIFIED");
    case TqzRoleAuth::External:
        return QStringLiteral("IDENTIFIED EXTERNALLY");
    case TqzRoleAuth::Global:
        return QStringLiteral("IDENTIFIED GLOBALLY");
    case TqzRoleAuth::Password:
        break;
    }
    return IdentifiedByClause(password);
}

QStringList RoleCreateLines(const QString& name, TqzRoleAuth auth, const QString& password)
{
    return {QStringLiteral("CREATE ROLE ") + QuoteIdentifier(name), RoleAuthClause(auth, password),
            kStatementEnd};
}

QStringList RoleAlterLines(const QString& name, TqzRoleAuth loadedAuth, TqzRoleAuth auth,
                           bool passwordChanged, const QString& password)
{
    if (loadedAuth == auth && !passwordChanged)
        return {};
    return {QStringLiteral("ALTER ROLE ") + QuoteIdentifier(name), RoleAuthClause(auth, password),
            kStatementEnd};
}

QStringList RoleDropLines(const QString& name)
{
    return {QStringLiteral("DROP ROLE ") + QuoteIdentifier(name), kStatementEnd};
}
