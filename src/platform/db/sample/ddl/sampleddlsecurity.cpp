// Users, roles and profiles: ALTER and DROP USER, CREATE, ALTER and DROP ROLE, CREATE,
// ALTER and DROP PROFILE. Passwords are kept only as salted hashes.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"

#include <sqlite3.h>

#include <cmath>
#include <iterator>

namespace sample::ddl {

namespace {

// Runs the statements that manage accounts, roles and profiles against catalog tables held in
// SQLite. A statement function reads its operands from a Cursor, checks the session's rights, then
// changes the SYS$ tables in the callback it hands to InDdl; the helpers in the unnamed namespace
// do the parsing, the existence checks and the single-table writes. Users and roles share
// SYS$USER, told apart by IS_ROLE, with further attributes by name in SYS$USERX and grants in
// SYS$ROLEPRIV, so a change to one statement often touches rows another relies on. SetRole
// differs: it reads the grants but changes just the session's context.
EDatabaseError insufficient(int pos = 0)
{
    return OraError(1031, QStringLiteral("insufficient privileges"), pos);
}

// The password after IDENTIFIED BY, with its case kept as typed (quoted or not).
QString passwordOperand(Cursor& c)
{
    const Token t = c.take();
    if (t.kind != TokenKind::Ident && t.kind != TokenKind::QuotedIdent)
        c.fail(988, QStringLiteral("missing or invalid password(s)"));
    // The two kinds of token keep the typed spelling in different places: a quoted word in its
    // text, an unquoted one in raw(). Taking text for both would lose the case of an unquoted
    // password.
    return t.kind == TokenKind::QuotedIdent ? t.text : t.raw();
}

// Stores a salted hash of the password on the user's or role's row.
void storePassword(SampleSession& session, sqlite3* db, const QString& name, const QString& password)
{
    // The row must exist before this is called: an UPDATE that matches no row still ends in
    // SQLITE_DONE, so a missing name would pass unnoticed. That is why CreateRole inserts the role
    // first and AlterUser checks the user first.
    const auto [salt, hash] = session.database().passwordRecord(password);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "UPDATE \"SYS$USER\" SET SALT = ?, HASH = ? WHERE NAME = ?", -1, &stmt, nullptr);
    const QByteArray key = name.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the bindings don't depend
    // on how long these buffers live.
    sqlite3_bind_blob(stmt, 1, salt.constData(), static_cast<int>(salt.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(stmt, 2, hash.constData(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    // The result code is kept and the statement finalized before the check, so the statement is
    // released on the throwing path as well.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw SqliteError(db, QStringLiteral("sample password"));
}

// The salt and hash of a role that needs a password; none for a role without one.
std::optional<std::pair<QByteArray, QByteArray>> passwordOf(sqlite3* db, const QString& role)
{
    // Three things must hold for a role to ask for a password: a row in SYS$USERX,
    // PASSWORD_REQUIRED set to YES there, and a hash in SYS$USER. AlterRole therefore changes the
    // flag and the hash together, and a role created without a password, which gets no SYS$USERX
    // row, falls out at the join.
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT U.SALT, U.HASH FROM \"SYS$USER\" U JOIN \"SYS$USERX\" X ON X.NAME = U.NAME "
                       "WHERE U.NAME = ? AND X.PASSWORD_REQUIRED = 'YES' AND U.HASH IS NOT NULL",
                       -1, &stmt, nullptr);
    const QByteArray key = role.toUtf8();
    sqlite3_bind_text(stmt, 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<std::pair<QByteArray, QByteArray>> out;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        // QByteArray copies the bytes here. The pointer from sqlite3_column_blob is valid only
        // until the statement is stepped, reset or finalized, so the copies must be made before
        // the finalize below.
        auto blob = [&](int i) {
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                              sqlite3_column_bytes(stmt, i));
        };
        out = std::make_pair(blob(0), blob(1));
    }
    sqlite3_finalize(stmt);
    return out;
}

// Looks a name up as one kind of principal: isRole is 0 for a user and 1 for a role, matched
// against IS_ROLE. A name that exists as the other kind counts as absent.
bool principalExists(sqlite3* db, const QString& name, int isRole)
{
    Sql find(db, QStringLiteral("SELECT 1 FROM \"SYS$USER\" WHERE NAME = ? AND IS_ROLE = ?"));
    find.bind(1, name).bind(2, isRole);
    return find.step();
}

// Throws ORA-01918 at pos unless the name is a user. A role's name gives the same error, since the
// lookup asks for IS_ROLE = 0.
void requireUser(sqlite3* db, const QString& name, int pos)
{
    if (!principalExists(db, name, 0))
        throw OraError(1918, QStringLiteral("user '%1' does not exist").arg(name), pos);
}

// Throws ORA-01919 at pos unless the name is a role that can be altered or dropped. PUBLIC is
// refused even when it has a role row, because grants to everyone hang on that name.
void requireRole(sqlite3* db, const QString& name, int pos)
{
    if (!principalExists(db, name, 1) || name == QLatin1String("PUBLIC"))
        throw OraError(1919, QStringLiteral("role '%1' does not exist").arg(name), pos);
}

// Throws ORA-02380 when the profile has no row in SYS$PROFILE. A profile has one row per resource,
// so finding the first is enough. The error carries no position, unlike those of requireUser and
// requireRole.
void requireProfile(sqlite3* db, const QString& name)
{
    Sql known(db, QStringLiteral("SELECT 1 FROM \"SYS$PROFILE\" WHERE PROFILE = ?"));
    known.bind(1, name);
    if (!known.step())
        throw OraError(2380, QStringLiteral("profile %1 does not exist").arg(name));
}

// A profile's name: DEFAULT is a reserved word and a profile name.
QString profileName(Cursor& c)
{
    if (c.at("DEFAULT"))
        return c.take().text;
    return c.name();
}

// Gives the CONTENTS value of a tablespace after CheckTablespace has looked at the name, or an
// empty string when no row is found. checkUserTablespaces compares the result with TEMPORARY.
QString tablespaceContents(sqlite3* db, const QString& name)
{
    CheckTablespace(db, name);
    Sql find(db, QStringLiteral("SELECT CONTENTS FROM \"SYS$TS\" WHERE NAME = ?"));
    find.bind(1, name);
    return find.step() ? find.text(0) : QString();
}

// A quota after QUOTA: a size or UNLIMITED (-1), then ON tablespace. A quota is kept in
// whole blocks, a part of a block counting as one.
std::pair<qint64, QString> parseQuota(Cursor& c)
{
    // Rounds up by adding a block less one byte before the integer division: 10000 bytes give
    // 18191 / 8192 = 2 blocks, so 16384 is kept, while exactly 8192 stays 8192 and 0 stays 0.
    constexpr qint64 kBlock = 8192;
    // Stays -1 when UNLIMITED is read; the rounding is applied to a written size alone, so the
    // marker reaches SYS$QUOTA unchanged.
    qint64 bytes = -1;
    if (!c.accept("UNLIMITED"))
        bytes = (ParseSize(c) + kBlock - 1) / kBlock * kBlock;
    c.expect("ON");
    return {bytes, c.name()};
}

// The clauses CREATE USER and ALTER USER share, as written.
struct UserClauses
{
    // An empty optional means the clause was not written, which is how ALTER USER knows to leave
    // that column alone. A clause written twice overwrites the first value, while each QUOTA
    // clause is added to the list.
    std::optional<QString> defaultTablespace, temporaryTablespace, profile;
    std::vector<std::pair<qint64, QString>> quotas;
    // Three states: true for ACCOUNT LOCK, false for ACCOUNT UNLOCK, empty when neither was
    // written. Test the optional itself for presence and its value for the direction.
    std::optional<bool> lock;
    bool expire = false;
};

// Reads one shared clause other than DEFAULT TABLESPACE (after DEFAULT, ALTER USER also takes
// ROLE); false when none starts here.
bool acceptUserClause(Cursor& c, UserClauses& clauses)
{
    // Each branch starts with accept, so when no keyword matches the cursor has not moved and the
    // caller can still report the word that stopped it.
    if (c.accept("TEMPORARY")) {
        c.expect("TABLESPACE");
        clauses.temporaryTablespace = c.name();
    } else if (c.accept("QUOTA")) {
        clauses.quotas.push_back(parseQuota(c));
    } else if (c.accept("PROFILE")) {
        clauses.profile = profileName(c);
    } else if (c.accept("PASSWORD")) {
        c.expect("EXPIRE");
        clauses.expire = true;
    } else if (c.accept("ACCOUNT")) {
        // Anything other than LOCK stores false for the moment; the check that follows then
        // insists on UNLOCK, so a misspelt word ends in an error and not in an unlocked account.
        clauses.lock = c.accept("LOCK");
        if (!*clauses.lock)
            c.expect("UNLOCK");
    } else {
        return false;
    }
    return true;
}

// A user's default and temporary tablespaces must exist and be of the right kind.
void checkUserTablespaces(sqlite3* db, const std::optional<QString>& defaultTablespace,
                          const std::optional<QString>& temporaryTablespace)
{
    // The two tests treat an empty CONTENTS differently: it passes as a default tablespace, but is
    // refused as a temporary one, because only the exact value TEMPORARY is accepted there. A
    // tablespace that was not written is not looked at.
    if (defaultTablespace && tablespaceContents(db, *defaultTablespace) == QLatin1String("TEMPORARY"))
        throw OraError(12910, QStringLiteral("cannot specify temporary tablespace as default tablespace"));
    if (temporaryTablespace && tablespaceContents(db, *temporaryTablespace) != QLatin1String("TEMPORARY"))
        throw OraError(12911, QStringLiteral("permanent tablespace cannot be temporary tablespace"));
}

// Writes one quota, replacing the limit when the user already has one on that tablespace. When one
// statement names a tablespace twice, the later clause wins because the callers store the quotas
// in the order written.
void storeQuota(sqlite3* db, const QString& user, qint64 bytes, const QString& tablespace)
{
    Sql quota(db, QStringLiteral("INSERT INTO \"SYS$QUOTA\"(USERNAME, TABLESPACE_NAME, MAX_BYTES) "
                                 "VALUES(?, ?, ?) ON CONFLICT(USERNAME, TABLESPACE_NAME) DO UPDATE "
                                 "SET MAX_BYTES = excluded.MAX_BYTES"));
    quota.bind(1, user).bind(2, tablespace).bind(3, bytes).run();
}

// The session holds the role with the admin option (directly or through a role it holds).
bool holdsWithAdmin(SampleSession& session, const QString& role, bool isRole)
{
    // R starts with the user and PUBLIC and grows by the roles granted to any name already in it.
    // UNION drops repeated names, so the recursion ends even if roles are granted in a circle. For
    // example, a user who holds A, where A was granted B with the admin option, passes for B.
    // isRole picks whether the grant is sought among role grants or system privileges.
    Sql held(session.connection(),
             QStringLiteral("WITH RECURSIVE R(NAME) AS (SELECT ? UNION SELECT 'PUBLIC' UNION "
                            "SELECT GRANTED_ROLE FROM \"SYS$ROLEPRIV\" JOIN R ON GRANTEE = R.NAME) "
                            "SELECT 1 FROM \"%1\" WHERE %2 = ? AND ADMIN_OPTION = 'YES' AND "
                            "GRANTEE IN (SELECT NAME FROM R)")
                 .arg(isRole ? QStringLiteral("SYS$ROLEPRIV") : QStringLiteral("SYS$SYSPRIV"),
                      isRole ? QStringLiteral("GRANTED_ROLE") : QStringLiteral("PRIVILEGE")));
    held.bind(1, session.context().userName).bind(2, role);
    return held.step();
}

// Demands the ANY privilege or the admin option on this very role, and throws ORA-01031 otherwise.
// Since CreateRole gives the creator the admin option, creators can alter and drop their own roles
// without an ANY privilege.
void requireRoleRights(SampleSession& session, const QString& role, const QString& anyPrivilege, int pos)
{
    if (!HasSystemPrivilege(session, anyPrivilege) && !holdsWithAdmin(session, role, true))
        throw insufficient(pos);
}

// The account status with the flags changed: OPEN, LOCKED, EXPIRED, EXPIRED & LOCKED.
QString accountStatus(bool expired, bool locked)
{
    // The combined state must be tested first, or an expired and locked account would be stored as
    // just LOCKED. AlterUser reads these strings back by searching for EXPIRED and LOCKED, so any
    // new wording must keep both words recognisable.
    if (expired && locked)
        return QStringLiteral("EXPIRED & LOCKED");
    if (locked)
        return QStringLiteral("LOCKED");
    if (expired)
        return QStringLiteral("EXPIRED");
    return QStringLiteral("OPEN");
}

// DEFAULT ROLE ALL [EXCEPT r, ...] | NONE | r, ...: the DEFAULT_ROLE flag of each role granted
// to the user; a role named that is not granted gives ORA-01955.
void setDefaultRoles(sqlite3* db, const QString& user, const QString& mode, const QStringList& roles)
{
    // Every named role is checked before the first flag is written, whether the names come from a
    // plain list or from EXCEPT.
    for (const QString& role : roles) {
        Sql granted(db,
                    QStringLiteral("SELECT 1 FROM \"SYS$ROLEPRIV\" WHERE GRANTEE = ? AND GRANTED_ROLE = ?"));
        granted.bind(1, user).bind(2, role);
        if (!granted.step())
            throw OraError(1955, QStringLiteral("DEFAULT ROLE '%1' not granted to user").arg(role));
    }
    // The granted roles are read into a list first, so that the updates below do not change
    // SYS$ROLEPRIV while a query is still walking over it.
    Sql all(db, QStringLiteral("SELECT GRANTED_ROLE FROM \"SYS$ROLEPRIV\" WHERE GRANTEE = ?"));
    all.bind(1, user);
    QStringList granted;
    while (all.step())
        granted << all.text(0);
    for (const QString& role : granted) {
        // NONE matches neither test and leaves the flag false for each role. With A, B and C
        // granted, ALL EXCEPT B gives YES, NO, YES, and the list B gives NO, YES, NO. Every
        // granted role is rewritten, so flags from an earlier statement do not linger.
        bool isDefault = false;
        if (mode == QLatin1String("ALL"))
            isDefault = !roles.contains(role);
        else if (mode == QLatin1String("LIST"))
            isDefault = roles.contains(role);
        Sql set(db, QStringLiteral("UPDATE \"SYS$ROLEPRIV\" SET DEFAULT_ROLE = ? WHERE GRANTEE = ? AND "
                                   "GRANTED_ROLE = ?"));
        set.bind(1, isDefault ? QStringLiteral("YES") : QStringLiteral("NO"))
            .bind(2, user)
            .bind(3, role)
            .run();
    }
}

// Turns a catalog name into a quoted identifier for use in SQL text, doubling any quote inside it:
// a"b becomes "a""b". Names taken from the catalog keep their exact case this way.
QString quoted(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The DROP statement of one of a schema's objects, as DROP USER ... CASCADE runs it; empty
// for objects that go with another (bodies, LOBs, partitions, a table's indexes and triggers).
QString dropStatement(const QString& owner, const QString& name, const QString& type)
{
    // Both parts are quoted because the statement is parsed again as text; a lower-case or unusual
    // name would otherwise be read as a different one.
    const QString object = quoted(owner) + QLatin1Char('.') + quoted(name);
    if (type == QLatin1String("TABLE"))
        return QStringLiteral("DROP TABLE %1 CASCADE CONSTRAINTS PURGE").arg(object);
    // The clauses added for clusters, tables and types make the drop take dependents along, so
    // that one object of the schema does not block another. PURGE also keeps the dropped table out
    // of the recycle bin.
    if (type == QLatin1String("CLUSTER"))
        return QStringLiteral("DROP CLUSTER %1 INCLUDING TABLES CASCADE CONSTRAINTS").arg(object);
    if (type == QLatin1String("TYPE"))
        return QStringLiteral("DROP TYPE %1 FORCE").arg(object);
    // The type goes into the statement as it stands, so this list may hold only types whose
    // catalog name is also the keyword after DROP. A type left out gives an empty string, which
    // DropUser skips and later removes by deleting the catalog rows.
    static const QStringList plain = {
        QStringLiteral("VIEW"),      QStringLiteral("SEQUENCE"),          QStringLiteral("SYNONYM"),
        QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"),          QStringLiteral("PACKAGE"),
        QStringLiteral("TRIGGER"),   QStringLiteral("MATERIALIZED VIEW"), QStringLiteral("INDEX"),
        QStringLiteral("LIBRARY"),   QStringLiteral("JAVA SOURCE")};
    if (plain.contains(type))
        return QStringLiteral("DROP %1 %2").arg(type, object);
    return {};
}

// The objects a schema holds outside the recycle bin, by the order DROP takes them in
// (materialized views before their container tables, tables before what they hold).
std::vector<std::pair<QString, QString>> schemaObjects(sqlite3* db, const QString& owner)
{
    // Rows with a SUBNAME are left out, so an object is listed once under its own name. Within one
    // type OBJ_ID sets the order, which puts lower ids first and makes the order repeatable.
    Sql find(db,
             QStringLiteral("SELECT NAME, TYPE FROM \"SYS$OBJ\" O WHERE OWNER = ? AND SUBNAME IS NULL "
                            "AND NOT EXISTS (SELECT 1 FROM \"SYS$RECYCLEBIN\" R WHERE R.OBJ_ID = O.OBJ_ID) "
                            "ORDER BY CASE TYPE WHEN 'MATERIALIZED VIEW' THEN 0 WHEN 'CLUSTER' THEN 1 "
                            "WHEN 'TABLE' THEN 2 WHEN 'VIEW' THEN 3 ELSE 4 END, OBJ_ID"));
    find.bind(1, owner);
    // The whole result is copied out so that DropUser can run its DROP statements without an open
    // query on SYS$OBJ, the table they change.
    std::vector<std::pair<QString, QString>> out;
    while (find.step())
        out.emplace_back(find.text(0), find.text(1));
    return out;
}

// Runs a statement whose one parameter is a name. The parameter may appear several times if it is
// written ?1, since one binding then fills every place; a statement with a second distinct
// parameter does not fit here.
void runWithName(sqlite3* db, const char* sql, const QString& name)
{
    Sql del(db, QString::fromLatin1(sql));
    del.bind(1, name).run();
}

// A resource limit after its name: an integer (or a fraction of days for the password
// times), UNLIMITED or DEFAULT; PASSWORD_VERIFY_FUNCTION takes a function name or NULL.
QString limitValue(Cursor& c, const QString& resource)
{
    // UNLIMITED and DEFAULT are tried before the resource is looked at, so they are accepted for
    // every resource, PASSWORD_VERIFY_FUNCTION and PRIVATE_SGA included.
    if (c.accept("UNLIMITED"))
        return QStringLiteral("UNLIMITED");
    if (c.accept("DEFAULT"))
        return QStringLiteral("DEFAULT");
    if (resource == QLatin1String("PASSWORD_VERIFY_FUNCTION")) {
        // NULL is kept as the word NULL, not as an SQL null, so the stored limit remains a
        // readable text like the others.
        if (c.accept("NULL"))
            return QStringLiteral("NULL");
        return c.name();
    }
    if (c.peek().kind != TokenKind::Number)
        c.fail(2377, QStringLiteral("invalid resource limit"));
    // PRIVATE_SGA is a size: a whole number with K, M, G or T after it; kept in bytes.
    if (resource == QLatin1String("PRIVATE_SGA"))
        return QString::number(ParseSize(c));
    // The number is read as a double so that a quotient keeps its fraction. The slash is accepted
    // for any resource that gets this far, not just for the password times.
    const QString number = c.take().text;
    double value = number.toDouble();
    if (c.accept("/")) {
        if (c.peek().kind != TokenKind::Number)
            c.fail(2377, QStringLiteral("invalid resource limit"));
        const double denominator = c.take().text.toDouble();
        // Checked before dividing, since a double division by zero would give infinity, which
        // passes the test for positive values below.
        if (denominator == 0)
            c.fail(2377, QStringLiteral("invalid resource limit"));
        value /= denominator;
    }
    if (value <= 0)
        c.fail(2377, QStringLiteral("invalid resource limit"));
    // A whole result is written without decimals, also when it comes from a division: 48/24 is
    // stored as 2.
    if (value == std::floor(value))
        return QString::number(static_cast<qint64>(value));
    // A fraction of a day (1/24) shows with four decimals, cut, as Oracle shows it: .0416.
    QString text = QString::number(std::floor(value * 10000) / 10000, 'f', 4);
    // Strips the padding zeros of the four-decimal form: 1/2 is first 0.5000, then 0.5, and the
    // step below makes it .5.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // Drops the zero before the point for values under one; 1.5 does not start with "0." and stays
    // as it is.
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return text;
}

// LIMIT resource value ... of CREATE and ALTER PROFILE.
std::vector<std::pair<QString, QString>> parseLimits(Cursor& c)
{
    std::vector<std::pair<QString, QString>> out;
    c.expect("LIMIT");
    // The loop body runs at least once, so LIMIT with nothing after it ends in ORA-02376 and an
    // empty list is not returned.
    do {
        // A token that is not a plain word becomes an empty name, which matches no entry of
        // ProfileResources and so fails in the same way as an unknown resource.
        const QString resource = c.peek().kind == TokenKind::Ident ? c.take().text : QString();
        const auto known = std::find_if(std::begin(ProfileResources), std::end(ProfileResources),
                                        [&](const char* r) { return resource == QLatin1String(r); });
        if (known == std::end(ProfileResources))
            c.fail(2376, QStringLiteral("invalid or redundant resource"));
        // A resource named twice is refused, so storeLimits can write the pairs in any order
        // without one overwriting another.
        for (const auto& [name, value] : out)
            if (name == resource)
                c.fail(2376, QStringLiteral("invalid or redundant resource"));
        out.emplace_back(resource, limitValue(c, resource));
    } while (!c.atEnd());
    return out;
}

// Writes the given limits and leaves the profile's other rows alone, which is what ALTER PROFILE
// needs. INSERT OR REPLACE covers both a new row and a changed one.
void storeLimits(sqlite3* db, const QString& profile, const std::vector<std::pair<QString, QString>>& limits)
{
    for (const auto& [resource, value] : limits) {
        Sql set(db,
                QStringLiteral("INSERT OR REPLACE INTO \"SYS$PROFILE\"(PROFILE, RESOURCE_NAME, LIMIT_VALUE) "
                               "VALUES(?, ?, ?)"));
        set.bind(1, profile).bind(2, resource).bind(3, value).run();
    }
}

} // namespace

// Reads what follows IDENTIFIED, for both CREATE and ALTER USER. The result names one of three
// kinds, PASSWORD, EXTERNAL or GLOBAL; the password is filled in for the first, and the external
// name only when AS was written for one of the other two.
UserIdentification ParseUserIdentification(Cursor& c)
{
    UserIdentification out;
    // at looks at GLOBALLY without consuming it, so the accept on the next line can tell the two
    // words apart.
    if (c.accept("EXTERNALLY") || c.at("GLOBALLY")) {
        out.authentication = c.accept("GLOBALLY") ? QStringLiteral("GLOBAL") : QStringLiteral("EXTERNAL");
        if (c.accept("AS")) {
            if (c.peek().kind != TokenKind::String)
                c.fail(1780, QStringLiteral("string literal required"));
            out.externalName = c.take().text;
        }
        return out;
    }
    c.expect("BY");
    out.authentication = QStringLiteral("PASSWORD");
    out.password = passwordOperand(c);
    return out;
}

// Records how a user is identified and starts the failed login count at zero again. The password
// hash is not written here: CreateUser passes the password to insertUser, and AlterUser calls
// storePassword. PASSWORD_DATE is set for a password and left without a date for the other kinds.
void RecordUserIdentification(SampleSession& session, sqlite3* db, const QString& user,
                              const UserIdentification& identification)
{
    const bool password = identification.authentication == QLatin1String("PASSWORD");
    // The numbered parameters are used both in the VALUES list and in the update part, so each
    // value is bound once and the two paths cannot drift apart.
    Sql set(db,
            QStringLiteral("INSERT INTO \"SYS$USERAUTH\"(NAME, AUTHENTICATION, EXTERNAL_NAME, PASSWORD_DATE, "
                           "FAILED_LOGINS) VALUES(?1, ?2, ?3, ?4, 0) ON CONFLICT(NAME) DO UPDATE SET "
                           "AUTHENTICATION = ?2, EXTERNAL_NAME = ?3, PASSWORD_DATE = ?4, FAILED_LOGINS = 0"));
    set.bind(1, user)
        .bind(2, identification.authentication)
        .bind(3, identification.externalName.isEmpty() ? QString() : identification.externalName)
        .bind(4, password ? Now(session) : QString())
        .run();
    // Clears a hash left from password identification, so a user switched to EXTERNALLY or
    // GLOBALLY has no old password on its row. The SYS$USER row has to exist by now for this to
    // take effect.
    if (!password)
        runWithName(db, "UPDATE \"SYS$USER\" SET SALT = NULL, HASH = NULL WHERE NAME = ?", user);
}

// Decides whether the session may grant a system privilege or a role. The role flag selects both
// the ANY privilege to look for and the table holdsWithAdmin searches; either of the two is
// enough. The flag also matters for SYSDBA and SYSOPER, which are special only as privileges.
bool MayGrantSystem(SampleSession& session, const QString& privilegeOrRole, bool role)
{
    // SYSDBA and SYSOPER are granted and revoked only on a SYSDBA session.
    if (!role && (privilegeOrRole == QLatin1String("SYSDBA") || privilegeOrRole == QLatin1String("SYSOPER")))
        return session.context().sysdba;
    return HasSystemPrivilege(session, role ? QStringLiteral("GRANT ANY ROLE")
                                            : QStringLiteral("GRANT ANY PRIVILEGE")) ||
           holdsWithAdmin(session, privilegeOrRole, role);
}

// Creates a user in two stages: the whole statement is parsed into local values, then the callback
// checks the tablespaces and profile and writes the rows. Nothing reaches the catalog until the
// last clause has been read.
void CreateUser(SampleSession& session, Cursor& c)
{
    // The position is taken before the name is read, so that errors about the user point at the
    // name and not past it.
    const int pos = c.pos();
    const QString name = c.name();
    CheckNameLength(session, name, pos);
    RequireSystemPrivilege(session, {QStringLiteral("CREATE USER")}, pos);
    c.expect("IDENTIFIED");
    // EXTERNALLY or GLOBALLY [AS 'name']: no password; such a user cannot log on here.
    const UserIdentification identification = ParseUserIdentification(c);
    UserOptions options;
    options.createSession = false;
    options.developer = false;
    UserClauses clauses;
    while (!c.atEnd()) {
        // DEFAULT is handled here because acceptUserClause leaves it to its callers: in this
        // statement it can only begin DEFAULT TABLESPACE, while ALTER USER also allows DEFAULT
        // ROLE.
        if (c.accept("DEFAULT")) {
            c.expect("TABLESPACE");
            clauses.defaultTablespace = c.name();
        } else if (!acceptUserClause(c, clauses)) {
            c.fail(922, QStringLiteral("missing or invalid option"));
        }
    }
    options.expired = clauses.expire;
    // An account is open unless ACCOUNT LOCK was written; here a missing clause and ACCOUNT UNLOCK
    // come to the same thing.
    options.locked = clauses.lock.value_or(false);
    const std::optional<QString>& defaultTablespace = clauses.defaultTablespace;
    const std::optional<QString>& temporaryTablespace = clauses.temporaryTablespace;
    const QString profile = clauses.profile.value_or(QStringLiteral("DEFAULT"));
    const std::vector<std::pair<qint64, QString>>& quotas = clauses.quotas;
    // One transaction: a failure part-way leaves no part of the user behind.
    InDdl(session, [&](sqlite3* db) {
        checkUserTablespaces(db, defaultTablespace, temporaryTablespace);
        for (const auto& quota : quotas)
            CheckTablespace(db, quota.second);
        requireProfile(db, profile);
        session.database().insertUser(db, name, identification.password, options);
        // Has to follow insertUser: for EXTERNALLY and GLOBALLY it clears SALT and HASH on the new
        // user's row, which is not there earlier.
        RecordUserIdentification(session, db, name, identification);
        // A new user holds no role and no privilege until granted.
        runWithName(db, "DELETE FROM \"SYS$ROLEPRIV\" WHERE GRANTEE = ?", name);
        Sql x(db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$USERX\"(NAME, DEFAULT_TABLESPACE, "
                                 "TEMPORARY_TABLESPACE, PROFILE) VALUES(?, ?, ?, ?)"));
        // Without a clause, the user gets USERS and TEMP. These two fallback names do not pass
        // through checkUserTablespaces, which sees only what was written.
        x.bind(1, name).bind(2, defaultTablespace.value_or(QStringLiteral("USERS")));
        x.bind(3, temporaryTablespace.value_or(QStringLiteral("TEMP"))).bind(4, profile).run();
        for (const auto& [bytes, tablespace] : quotas)
            storeQuota(db, name, bytes, tablespace);
    });
}

// Changes just the attributes the statement names. All clauses are gathered first because the
// right to run the statement depends on the whole set: changing one's own password or own default
// roles needs no privilege, but adding any other clause does.
void AlterUser(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const QString name = c.name();
    const SessionContext& ctx = session.context();
    std::optional<UserIdentification> identification;
    UserClauses clauses;
    QString defaultRoleMode; // ALL, NONE or LIST
    QStringList defaultRoles;
    // At least one clause is required; the loop below would otherwise accept a bare ALTER USER
    // name and do nothing.
    if (c.atEnd())
        c.fail(922, QStringLiteral("missing or invalid option"));
    while (!c.atEnd()) {
        if (c.accept("IDENTIFIED")) {
            identification = ParseUserIdentification(c);
            if (identification->authentication == QLatin1String("PASSWORD") && c.accept("REPLACE"))
                passwordOperand(c);
        } else if (c.accept("DEFAULT")) {
            if (c.accept("ROLE")) {
                if (c.accept("NONE")) {
                    defaultRoleMode = QStringLiteral("NONE");
                } else if (c.accept("ALL")) {
                    // Without EXCEPT the list stays empty, and setDefaultRoles then makes every
                    // granted role a default.
                    defaultRoleMode = QStringLiteral("ALL");
                    if (c.accept("EXCEPT"))
                        do
                            defaultRoles << c.name();
                        while (c.accept(","));
                } else {
                    // Any word that is neither NONE nor ALL starts a list of role names; whether
                    // those roles are granted is checked later, in setDefaultRoles.
                    defaultRoleMode = QStringLiteral("LIST");
                    do
                        defaultRoles << c.name();
                    while (c.accept(","));
                }
            } else {
                c.expect("TABLESPACE");
                clauses.defaultTablespace = c.name();
            }
        } else if (!acceptUserClause(c, clauses)) {
            c.fail(922, QStringLiteral("missing or invalid option"));
        }
    }
    const std::optional<QString>& defaultTablespace = clauses.defaultTablespace;
    const std::optional<QString>& temporaryTablespace = clauses.temporaryTablespace;
    const std::optional<QString>& profile = clauses.profile;
    const std::vector<std::pair<qint64, QString>>& quotas = clauses.quotas;
    const std::optional<bool> lock = clauses.lock;
    const bool expire = clauses.expire;
    std::optional<QString> password;
    if (identification && identification->authentication == QLatin1String("PASSWORD"))
        password = identification->password;
    // A user may change only its own password without ALTER USER.
    const bool ownPassword = name == ctx.userName && password && !defaultTablespace && !temporaryTablespace &&
                             !profile && quotas.empty() && !lock && !expire && defaultRoleMode.isEmpty();
    // The same rule for one's own default roles. !lock asks whether an ACCOUNT clause is absent,
    // not whether it says UNLOCK, so a user who adds ACCOUNT UNLOCK to either form needs ALTER
    // USER. So does one who combines a new password with DEFAULT ROLE, as each test excludes the
    // other's clause. A new clause must be added to both tests.
    const bool ownRoles = name == ctx.userName && defaultRoleMode.size() > 0 && !identification &&
                          !defaultTablespace && !temporaryTablespace && !profile && quotas.empty() && !lock &&
                          !expire;
    if (!ownPassword && !ownRoles)
        RequireSystemPrivilege(session, {QStringLiteral("ALTER USER")}, pos);
    InDdl(session, [&](sqlite3* db) {
        // The user, tablespaces and profile are checked before the first write, so the common
        // mistakes are reported before anything has changed.
        requireUser(db, name, pos);
        checkUserTablespaces(db, defaultTablespace, temporaryTablespace);
        for (const auto& quota : quotas)
            CheckTablespace(db, quota.second);
        if (profile)
            requireProfile(db, *profile);
        // The column updates below are plain UPDATE statements and would silently change nothing
        // without a row, so one is made sure of first. IGNORE keeps an existing row and its
        // values.
        Sql ensure(db, QStringLiteral("INSERT OR IGNORE INTO \"SYS$USERX\"(NAME) VALUES(?)"));
        ensure.bind(1, name).run();
        // A column name cannot be a bound parameter, so it is put into the SQL text. Pass literals
        // from this function and nothing taken from the statement; the value itself is bound.
        auto setColumn = [&](const char* column, const QString& value) {
            Sql set(
                db,
                QStringLiteral("UPDATE \"SYS$USERX\" SET %1 = ? WHERE NAME = ?").arg(QLatin1String(column)));
            set.bind(1, value).bind(2, name).run();
        };
        if (defaultTablespace)
            setColumn("DEFAULT_TABLESPACE", *defaultTablespace);
        if (temporaryTablespace)
            setColumn("TEMPORARY_TABLESPACE", *temporaryTablespace);
        if (profile)
            setColumn("PROFILE", *profile);
        for (const auto& [bytes, tablespace] : quotas)
            storeQuota(db, name, bytes, tablespace);
        if (!defaultRoleMode.isEmpty())
            setDefaultRoles(db, name, defaultRoleMode, defaultRoles);
        if (identification)
            RecordUserIdentification(session, db, name, *identification);
        // Unlocking also forgets the failed logins, so the count starts from zero for the account
        // that has just been opened.
        if (lock && !*lock)
            runWithName(db, "UPDATE \"SYS$USERAUTH\" SET FAILED_LOGINS = 0 WHERE NAME = ?", name);
        // The status is worked out again from the stored one, so a flag the statement does not
        // mention survives: a new password turns EXPIRED & LOCKED into LOCKED, and ACCOUNT UNLOCK
        // turns it into EXPIRED.
        if (password || lock || expire) {
            Sql status(db, QStringLiteral("SELECT ACCOUNT_STATUS FROM \"SYS$USER\" WHERE NAME = ?"));
            status.bind(1, name);
            status.step();
            const QString now = status.text(0);
            // Ends the read of SYS$USER before the same row is updated further down.
            status.reset();
            bool expired = now.contains(QLatin1String("EXPIRED"));
            bool locked = now.contains(QLatin1String("LOCKED"));
            // As with SYS$USERX, the date updates below need a row to act on.
            Sql dates(db, QStringLiteral("INSERT OR IGNORE INTO \"SYS$USERDATE\"(NAME) VALUES(?)"));
            dates.bind(1, name).run();
            if (password) {
                storePassword(session, db, name, *password);
                // A new password opens an expired account and starts its lifetime anew.
                expired = false;
                runWithName(db, "UPDATE \"SYS$USERDATE\" SET EXPIRY_DATE = NULL WHERE NAME = ?", name);
            }
            // Comes after the password step on purpose: with IDENTIFIED BY and PASSWORD EXPIRE in
            // one statement the account ends up expired, in whichever order the two were written.
            if (expire) {
                expired = true;
                Sql at(db, QStringLiteral("UPDATE \"SYS$USERDATE\" SET EXPIRY_DATE = ? WHERE NAME = ?"));
                at.bind(1, Now(session)).bind(2, name).run();
            }
            if (lock) {
                // Locking an account that is already locked keeps its first LOCK_DATE; unlocking
                // clears the date whatever the state was.
                if (*lock && !locked) {
                    Sql at(db, QStringLiteral("UPDATE \"SYS$USERDATE\" SET LOCK_DATE = ? WHERE NAME = ?"));
                    at.bind(1, Now(session)).bind(2, name).run();
                } else if (!*lock) {
                    runWithName(db, "UPDATE \"SYS$USERDATE\" SET LOCK_DATE = NULL WHERE NAME = ?", name);
                }
                locked = *lock;
            }
            Sql set(db, QStringLiteral("UPDATE \"SYS$USER\" SET ACCOUNT_STATUS = ? WHERE NAME = ?"));
            set.bind(1, accountStatus(expired, locked)).bind(2, name).run();
        }
    });
}

// Drops a user and, with CASCADE, everything in its schema. The work goes from the outside in:
// objects by their own DROP statements, then binned tables, then leftover catalog rows, and the
// user's own row last.
void DropUser(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const QString name = c.name();
    const bool cascade = c.accept("CASCADE");
    c.expectEnd();
    // Existence is tested before the privilege, so an unknown name gives ORA-01918 even to a
    // session without DROP USER.
    requireUser(session.connection(), name, pos);
    RequireSystemPrivilege(session, {QStringLiteral("DROP USER")}, pos);
    // SYS and the session's own user are refused here without asking about other sessions;
    // userConnected is consulted for the remaining names.
    if (name == QLatin1String("SYS") || name == session.context().userName ||
        session.database().userConnected(name, session.context().sid))
        throw OraError(1940, QStringLiteral("cannot drop a user that is currently connected"), pos);
    // One transaction: a failure part-way leaves the user and every object as they were.
    InDdl(session, [&](sqlite3* db) {
        auto objects = schemaObjects(db, name);
        if (!objects.empty() && !cascade)
            throw OraError(1922, QStringLiteral("CASCADE must be specified to drop '%1'").arg(name), pos);
        // Each object goes by its own DROP, so that what depends on it follows it; an object an
        // earlier DROP took with it is skipped.
        for (int round = 0; round < 3 && !objects.empty(); ++round) {
            for (const auto& [object, type] : objects) {
                const QString sql = dropStatement(name, object, type);
                // Both cases are skipped without an error: a type that has no DROP of its own, and
                // an object that went along with one dropped earlier in this round, whose entry in
                // the list is out of date.
                if (sql.isEmpty() || !FindObject(db, name, object, {type}))
                    continue;
                // Stands outside the try block, so an error thrown here ends the whole DROP USER
                // at once and is not put off to a later round.
                FailIfInjected(session, sql);
                try {
                    ExecuteInterpretedDdl(session, sql);
                } catch (const EDatabaseError&) {
                    if (round == 2)
                        throw;
                }
            }
            // Read afresh, because a round may have removed more than it named or left some
            // objects standing.
            objects = schemaObjects(db, name);
        }
        // The dropped tables of the schema go from the recycle bin too.
        Sql binned(
            db, QStringLiteral("SELECT OBJ_ID FROM \"SYS$RECYCLEBIN\" WHERE OWNER = ? AND TYPE = 'TABLE'"));
        binned.bind(1, name);
        // The ids are collected and the query reset before purging, so that no read of
        // SYS$RECYCLEBIN is open while its tables are purged.
        std::vector<qint64> tables;
        while (binned.step())
            tables.push_back(binned.integer(0));
        binned.reset();
        for (qint64 table : tables)
            PurgeTable(session, db, table);
        // What no DROP took (catalog-only kinds) leaves the catalog with its user.
        Sql tablesLeft(db, QStringLiteral("SELECT 1 FROM \"SYS$OBJ\" WHERE OWNER = ? AND TYPE = 'TABLE'"));
        tablesLeft.bind(1, name);
        if (tablesLeft.step())
            throw OraError(1922, QStringLiteral("CASCADE must be specified to drop '%1'").arg(name), pos);
        tablesLeft.reset();
        // The order matters: the first four deletes find their rows through the owner's OBJ_IDs in
        // SYS$OBJ, so they must run before the owner's rows there are removed. Privileges the user
        // granted to others go too, through GRANTOR.
        for (const char* sql :
             {"DELETE FROM \"SYS$SOURCE\" WHERE OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE OWNER = ?1)",
              "DELETE FROM \"SYS$ERROR\" WHERE OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE OWNER = ?1)",
              "DELETE FROM \"SYS$DEP\" WHERE OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE OWNER = ?1)",
              "DELETE FROM \"SYS$TABPRIV\" WHERE OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE OWNER = ?1)",
              "DELETE FROM \"SYS$OBJ\" WHERE OWNER = ?1",
              "DELETE FROM \"SYS$TABPRIV\" WHERE GRANTEE = ?1 OR GRANTOR = ?1",
              "DELETE FROM \"SYS$COLPRIV\" WHERE GRANTEE = ?1 OR GRANTOR = ?1",
              "DELETE FROM \"SYS$SYSPRIV\" WHERE GRANTEE = ?1",
              "DELETE FROM \"SYS$ROLEPRIV\" WHERE GRANTEE = ?1",
              "DELETE FROM \"SYS$QUOTA\" WHERE USERNAME = ?1", "DELETE FROM \"SYS$USERX\" WHERE NAME = ?1",
              "DELETE FROM \"SYS$USERDATE\" WHERE NAME = ?1", "DELETE FROM \"SYS$USERAUTH\" WHERE NAME = ?1",
              "DELETE FROM \"SYS$USER\" WHERE NAME = ?1"})
            runWithName(db, sql, name);
    });
}

// Creates a role as a SYS$USER row with IS_ROLE = 1 and grants it to its creator. The password is
// optional, and NOT IDENTIFIED means the same as leaving the clause out.
void CreateRole(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const QString name = c.name();
    CheckNameLength(session, name, pos);
    std::optional<QString> password;
    if (c.accept("NOT")) {
        c.expect("IDENTIFIED");
    } else if (c.accept("IDENTIFIED")) {
        if (!c.accept("BY"))
            throw Unimplemented(QStringLiteral("IDENTIFIED ") + c.peek().text, c.pos());
        password = passwordOperand(c);
    }
    c.expectEnd();
    RequireSystemPrivilege(session, {QStringLiteral("CREATE ROLE")}, pos);
    InDdl(session, [&](sqlite3* db) {
        {
            // The search ignores IS_ROLE, because users and roles share one set of names: a role
            // may not take the name of a user either.
            Sql exists(db, QStringLiteral("SELECT 1 FROM \"SYS$USER\" WHERE NAME = ?"));
            exists.bind(1, name);
            if (exists.step())
                throw OraError(
                    1921, QStringLiteral("role name '%1' conflicts with another user or role name").arg(name),
                    pos);
        }
        Sql next(db, QStringLiteral("SELECT MAX(USER_ID) + 1 FROM \"SYS$USER\""));
        next.step();
        // Ids start at 100 and then follow the highest in use: a maximum of 57 gives 100, a
        // maximum of 140 gives 141.
        const qint64 id = std::max<qint64>(100, next.integer(0));
        next.reset();
        Sql add(db, QStringLiteral("INSERT INTO \"SYS$USER\"(USER_ID, NAME, ACCOUNT_STATUS, CREATED, "
                                   "IS_ROLE) VALUES(?, ?, 'OPEN', ?, 1)"));
        add.bind(1, id).bind(2, name).bind(3, Now(session)).run();
        // Runs after the insert because storePassword updates an existing row. The flag in
        // SYS$USERX is needed as well, or passwordOf would not find the password.
        if (password) {
            storePassword(session, db, name, *password);
            Sql x(db, QStringLiteral(
                          "INSERT OR REPLACE INTO \"SYS$USERX\"(NAME, PASSWORD_REQUIRED) VALUES(?, 'YES')"));
            x.bind(1, name).run();
        }
        // The creator holds the new role with the admin option, as on Oracle.
        Sql grant(db, QStringLiteral("INSERT INTO \"SYS$ROLEPRIV\"(GRANTEE, GRANTED_ROLE, ADMIN_OPTION, "
                                     "DEFAULT_ROLE) VALUES(?, ?, 'YES', 'YES')"));
        // This grant is also what lets the creator pass requireRoleRights later without ALTER ANY
        // ROLE or DROP ANY ROLE.
        grant.bind(1, session.context().userName).bind(2, name).run();
    });
}

// Changes whether a role needs a password. Unlike in CREATE ROLE one of the clauses must be
// written; an empty password after parsing stands for NOT IDENTIFIED.
void AlterRole(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const QString name = c.name();
    std::optional<QString> password;
    if (c.accept("NOT")) {
        c.expect("IDENTIFIED");
    } else {
        c.expect("IDENTIFIED");
        if (!c.accept("BY"))
            throw Unimplemented(QStringLiteral("IDENTIFIED ") + c.peek().text, c.pos());
        password = passwordOperand(c);
    }
    c.expectEnd();
    // The role is looked up before the rights, so an unknown role gives ORA-01919 and not a
    // complaint about privileges.
    requireRole(session.connection(), name, pos);
    requireRoleRights(session, name, QStringLiteral("ALTER ANY ROLE"), pos);
    InDdl(session, [&](sqlite3* db) {
        if (password) {
            storePassword(session, db, name, *password);
        } else {
            Sql clear(db, QStringLiteral("UPDATE \"SYS$USER\" SET SALT = NULL, HASH = NULL WHERE NAME = ?"));
            clear.bind(1, name).run();
        }
        // The flag is written in both cases to agree with the hash set or cleared above. REPLACE
        // puts a fresh row in place of the old one, so any other SYS$USERX column of the role
        // returns to its default.
        Sql x(db,
              QStringLiteral("INSERT OR REPLACE INTO \"SYS$USERX\"(NAME, PASSWORD_REQUIRED) VALUES(?, ?)"));
        x.bind(1, name).bind(2, password ? QStringLiteral("YES") : QStringLiteral("NO")).run();
    });
}

// Removes a role together with its grants. It needs DROP ANY ROLE or the admin option on the role,
// and takes the role away from those who hold it without asking for CASCADE.
void DropRole(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const QString name = c.name();
    c.expectEnd();
    requireRole(session.connection(), name, pos);
    requireRoleRights(session, name, QStringLiteral("DROP ANY ROLE"), pos);
    InDdl(session, [&](sqlite3* db) {
        // SYS$ROLEPRIV is cleared in both directions: roles granted to this one, and this one
        // granted to users or other roles. The last delete also tests IS_ROLE, so it can remove
        // nothing but a role.
        for (const char* sql :
             {"DELETE FROM \"SYS$ROLEPRIV\" WHERE GRANTEE = ?1 OR GRANTED_ROLE = ?1",
              "DELETE FROM \"SYS$SYSPRIV\" WHERE GRANTEE = ?1",
              "DELETE FROM \"SYS$TABPRIV\" WHERE GRANTEE = ?1",
              "DELETE FROM \"SYS$COLPRIV\" WHERE GRANTEE = ?1", "DELETE FROM \"SYS$USERX\" WHERE NAME = ?1",
              "DELETE FROM \"SYS$USER\" WHERE NAME = ?1 AND IS_ROLE = 1"})
            runWithName(db, sql, name);
    });
}

// Runs both CREATE and ALTER PROFILE, which share their syntax; alter picks the privilege, whether
// the profile must exist or must not, and whether missing resources are filled in.
void CreateProfile(SampleSession& session, Cursor& c, bool alter)
{
    const int pos = c.pos();
    const QString name = profileName(c);
    const auto limits = parseLimits(c);
    RequireSystemPrivilege(session,
                           {alter ? QStringLiteral("ALTER PROFILE") : QStringLiteral("CREATE PROFILE")}, pos);
    InDdl(session, [&](sqlite3* db) {
        Sql exists(db, QStringLiteral("SELECT 1 FROM \"SYS$PROFILE\" WHERE PROFILE = ?"));
        exists.bind(1, name);
        const bool found = exists.step();
        // Ends the read of SYS$PROFILE before rows are written to the same table.
        exists.reset();
        if (alter && !found)
            throw OraError(2380, QStringLiteral("profile %1 does not exist").arg(name), pos);
        if (!alter && found)
            throw OraError(2379, QStringLiteral("profile %1 already exists").arg(name), pos);
        // The DEFAULT profile cannot take DEFAULT: it is what DEFAULT refers to.
        if (name == QLatin1String("DEFAULT"))
            for (const auto& limit : limits)
                if (limit.second == QLatin1String("DEFAULT"))
                    throw OraError(2377, QStringLiteral("invalid resource limit"), pos);
        // The given limits must go in before the filling step: INSERT OR IGNORE then skips the
        // resources that already have a row and adds DEFAULT for the others. With ALTER, resources
        // not named keep their present limit.
        storeLimits(db, name, limits);
        // A new profile lists every resource; those not given read DEFAULT.
        if (!alter)
            for (const char* resource : ProfileResources) {
                Sql rest(db, QStringLiteral("INSERT OR IGNORE INTO \"SYS$PROFILE\"(PROFILE, RESOURCE_NAME, "
                                            "LIMIT_VALUE) VALUES(?, ?, 'DEFAULT')"));
                rest.bind(1, name).bind(2, QString::fromLatin1(resource)).run();
            }
    });
}

// Drops a profile. Users who have it block the drop unless CASCADE is given, in which case they
// move to DEFAULT.
void DropProfile(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const QString name = profileName(c);
    const bool cascade = c.accept("CASCADE");
    c.expectEnd();
    RequireSystemPrivilege(session, {QStringLiteral("DROP PROFILE")}, pos);
    InDdl(session, [&](sqlite3* db) {
        requireProfile(db, name);
        if (name == QLatin1String("DEFAULT"))
            throw OraError(2381, QStringLiteral("cannot drop PUBLIC_DEFAULT profile"), pos);
        // The join leaves roles out, since they can have SYS$USERX rows too and a role's row
        // should not count as a user of the profile.
        Sql used(db, QStringLiteral("SELECT 1 FROM \"SYS$USERX\" X JOIN \"SYS$USER\" U ON U.NAME = X.NAME "
                                    "WHERE X.PROFILE = ? AND U.IS_ROLE = 0"));
        used.bind(1, name);
        const bool inUse = used.step();
        used.reset();
        if (inUse && !cascade)
            throw OraError(
                2382, QStringLiteral("profile %1 has users assigned, cannot drop without CASCADE").arg(name),
                pos);
        // Done before the profile's rows are deleted, so that no user is left pointing at a
        // profile that is gone. Without users on the profile it finds none to move.
        runWithName(db, "UPDATE \"SYS$USERX\" SET PROFILE = 'DEFAULT' WHERE PROFILE = ?", name);
        runWithName(db, "DELETE FROM \"SYS$PROFILE\" WHERE PROFILE = ?", name);
    });
}

} // namespace sample::ddl

namespace sample {

// Chooses which roles are enabled in this session. It writes no table: the outcome is a mode and a
// list of names in the session's context, where the list means the roles to enable for Only and
// the roles to leave out for AllExcept.
void SetRole(SampleSession& session, const QString& sql)
{
    using namespace ddl;
    using RoleSet = SessionContext::RoleSet;
    Cursor c(sql);
    c.expect("SET");
    c.expect("ROLE");
    struct Listed
    {
        // One role as written in the statement. The position is kept because the checks run after
        // parsing, and an error should still point at the role concerned.
        QString role;
        std::optional<QString> password;
        int pos = 0;
    };
    std::vector<Listed> listed;
    // Only is the starting value, so the plain list form in the last branch needs no assignment of
    // its own.
    RoleSet set = RoleSet::Only;
    if (c.accept("NONE")) {
        set = RoleSet::None;
    } else if (c.accept("ALL")) {
        set = RoleSet::AllExcept;
        if (c.accept("EXCEPT"))
            do {
                // No password is read here, as these roles are being left out; an IDENTIFIED after
                // one of them stops at expectEnd.
                Listed entry;
                entry.pos = c.pos();
                entry.role = c.name();
                listed.push_back(entry);
            } while (c.accept(","));
    } else {
        do {
            Listed entry;
            entry.pos = c.pos();
            entry.role = c.name();
            if (c.accept("IDENTIFIED")) {
                c.expect("BY");
                entry.password = passwordOperand(c);
            }
            listed.push_back(entry);
        } while (c.accept(","));
    }
    c.expectEnd();
    sqlite3* db = session.connection();
    const QString user = session.context().userName;
    QStringList roles;
    for (const Listed& entry : listed) {
        // Held by the user (for EXCEPT: directly), or by PUBLIC.
        Sql held(
            db,
            set == RoleSet::AllExcept
                ? QStringLiteral("SELECT 1 FROM \"SYS$ROLEPRIV\" WHERE GRANTEE = ?1 AND GRANTED_ROLE = ?2")
                : QStringLiteral("WITH RECURSIVE G(N) AS (SELECT ?1 UNION SELECT 'PUBLIC' UNION "
                                 "SELECT GRANTED_ROLE FROM \"SYS$ROLEPRIV\" JOIN G ON GRANTEE = G.N) "
                                 "SELECT 1 FROM G WHERE N = ?2 AND N NOT IN (?1, 'PUBLIC')"));
        // In the recursive form UNION drops repeated names, so roles granted in a circle do not
        // loop for ever. The starting names, the user and PUBLIC, are excluded at the end, so
        // neither can be given as a role.
        held.bind(1, user).bind(2, entry.role);
        if (!held.step())
            throw OraError(1924, QStringLiteral("role '%1' not granted or does not exist").arg(entry.role),
                           entry.pos);
        held.reset();
        // Passwords matter only for roles being enabled by name. A role without a stored password
        // passes whatever was typed after IDENTIFIED BY, while one with a password fails if it is
        // missing or does not match.
        if (set == RoleSet::Only) {
            const auto secret = passwordOf(db, entry.role);
            if (secret && (!entry.password ||
                           !SampleDatabase::passwordMatches(secret->first, secret->second, *entry.password)))
                throw OraError(1979,
                               QStringLiteral("missing or invalid password for role '%1'").arg(entry.role),
                               entry.pos);
        }
        roles << entry.role;
    }
    // The context is changed only after every listed role has passed, so an error on any of them
    // leaves the roles enabled so far as they were. For NONE the list is empty.
    SessionContext& ctx = session.context();
    ctx.roleSet = set;
    ctx.roleList = roles;
    // The privileges the session holds change: its translations are made again.
    session.database().catalogChanged();
}

} // namespace sample
