#pragma once

// The statements of the USER and ROLE editors and of their privilege panels: pure text, each
// statement followed by a line "/". A password is always written in double quotes with its
// case kept, as the operand of IDENTIFIED BY, which the preview and the log mask.

#include <QList>
#include <QString>
#include <QStringList>

// What a loaded account shows in place of the password it never reads.
extern const QString kPasswordPlaceholder;

// "IDENTIFIED BY" and the quoted password.
QString IdentifiedByClause(const QString& password);
// A line of a typed script whose IDENTIFIED BY has no password after it, or only a quoted
// blank one (the placeholder of a loaded account).
bool HasMissingPassword(const QStringList& lines);

// --- privilege panels ---

// A line of the role or system privilege list: its ticks now and at the load.
struct TqzGrantTick
{
    QString Name;
    bool Granted = false;
    bool Admin = false;
    bool WasGranted = false;
    bool WasAdmin = false;
    bool Changed() const { return Granted != WasGranted || Admin != WasAdmin; }
};

// A line of the object privilege list: the privilege clause and the grant option.
struct TqzObjPrivLine
{
    QString Text;
    bool Grantable = false;
};

// The privilege clause of a row of DBA_TAB_PRIVS: "READ ON DIRECTORY D" for a directory, else
// the privilege on the owner's object.
QString ObjPrivLineText(const QString& owner, const QString& tableName, const QString& privilege,
                        const QString& type);
// The GRANT statements of a new grantee: roles (quoted), system privileges (as listed), object
// privileges.
QStringList GranteeCreateLines(const QString& grantee, const QList<TqzGrantTick>& roles,
                               const QList<TqzGrantTick>& privileges, const QList<TqzObjPrivLine>& objects);
// One GRANT or REVOKE per changed line; an admin option taken away alone is revoked with the
// grant and the plain grant given again.
QStringList GranteeAlterLines(const QString& grantee, const QList<TqzGrantTick>& roles,
                              const QList<TqzGrantTick>& privileges);
// The REVOKE of one object privilege line.
QString ObjPrivRevokeStatement(const QString& line, const QString& grantee, bool cascadeConstraints,
                               bool force);

// --- users ---

enum class TqzUserAuth { Password, External, Global };

// A tablespace row of the quota grid: the size as typed ("" none, "UNLIMITED", "100", "10M").
struct TqzQuotaRow
{
    QString Tablespace;
    QString Size;
    QString Used;
};

struct TqzUserDef
{
    QString Name;
    TqzUserAuth Auth = TqzUserAuth::Password;
    QString Password;
    QString ExternalName;
    QString DefaultTablespace;
    QString TemporaryTablespace;
    QString Profile;
    bool Lock = false;
    bool Expire = false;
    bool QuotaEditable = false; // false while the user holds UNLIMITED TABLESPACE
    QList<TqzQuotaRow> Quotas;
};

// "QUOTA 100K ON USERS" for a plain number, else the size as typed ("QUOTA 10M ON USERS").
QString QuotaClause(const QString& size, const QString& tablespace);
QString UserAuthClause(const TqzUserDef& def);
// The alter script writes the authentication clause: the method, the password or the external
// name changed.
bool UserAuthChanged(const TqzUserDef& loaded, const TqzUserDef& now);
// CREATE USER with every account clause, then "/".
QStringList UserCreateLines(const TqzUserDef& def);
// ALTER USER with the changed clauses only, "/"; nothing when nothing changed. Emptied combos
// and cleared quota cells write nothing, and a cleared expiry cannot be undone.
QStringList UserAlterLines(const TqzUserDef& loaded, const TqzUserDef& now);
QStringList UserDropLines(const QString& name);
QString UserDeleteStatement(const QString& name, bool cascade);

// --- roles ---

enum class TqzRoleAuth { None, Password, External, Global };

QString RoleAuthClause(TqzRoleAuth auth, const QString& password);
QStringList RoleCreateLines(const QString& name, TqzRoleAuth auth, const QString& password);
// ALTER ROLE when the authentication or the password changed; nothing otherwise.
QStringList RoleAlterLines(const QString& name, TqzRoleAuth loadedAuth, TqzRoleAuth auth,
                           bool passwordChanged, const QString& password);
QStringList RoleDropLines(const QString& name);
