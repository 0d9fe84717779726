// COMMENT, GRANT and REVOKE.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/sampleerrors.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace sample::ddl {

namespace {

const QStringList& tablePrivileges()
{
    static const QStringList list = {QStringLiteral("ALTER"),      QStringLiteral("DELETE"),
                                     QStringLiteral("INDEX"),      QStringLiteral("INSERT"),
                                     QStringLiteral("REFERENCES"), QStringLiteral("SELECT"),
                                     QStringLiteral("UPDATE")};
    return list;
}

bool isRole(sqlite3* db, const QString& name)
{
    Sql find(db, QStringLiteral("SELECT 1 FROM \"SYS$USER\" WHERE NAME = ? AND IS_ROLE = 1"));
    find.bind(1, name);
    return find.step();
}

bool userOrRoleExists(sqlite3* db, const QString& name)
{
    Sql find(db, QStringLiteral("SELECT 1 FROM \"SYS$USER\" WHERE NAME = ?"));
    find.bind(1, name);
    return find.step();
}

// Who is recorded as the grantor of a privilege on another user's object: the user who holds
// it with the grant option, else, for a DBA granting by GRANT ANY OBJECT PRIVILEGE, the
// owner (who can then revoke it and whose export carries it). Throws ORA-01031 for anyone else.
QString grantorOnObject(sqlite3* db, const SessionContext& ctx, const Object& object,
                        const QString& privilege, int pos)
{
    if (object.owner == ctx.userName)
        return ctx.userName;
    Sql may(db,
            QStringLiteral("SELECT 1 FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ? AND GRANTEE = ? AND PRIVILEGE = ? "
                           "AND GRANTABLE = 'YES'"));
    may.bind(1, object.id).bind(2, ctx.userName).bind(3, privilege);
    if (may.step())
        return ctx.userName;
    if (ctx.isDba)
        return object.owner;
    throw OraError(1031, QStringLiteral("insufficient privileges"), pos);
}

// Privilege words up to ON or TO: "SELECT", "ON COMMIT REFRESH" ...; a column list after a
// privilege ("UPDATE (A, B)") goes to `columns`, by the privilege's place.
QStringList privilegeList(Cursor& c, std::vector<QStringList>* columns = nullptr)
{
    QStringList out;
    do {
        QStringList words;
        QStringList names;
        while (!c.atEnd() && !c.at(",") && !c.at("TO") && !c.at("FROM")) {
            if (c.at("ON") && !(words.isEmpty() && c.at("COMMIT", 1)))
                break;
            if (c.at("(")) {
                if (!columns)
                    c.fail(1750,
                           QStringLiteral(
                               "UPDATE/REFERENCES may only be REVOKEd from the whole table, not by column"));
                names = c.nameList();
                continue;
            }
            words << c.take().text;
        }
        if (words.isEmpty())
            c.fail(990, QStringLiteral("missing or invalid privilege"));
        out << words.join(QLatin1Char(' '));
        if (columns)
            columns->push_back(names);
    } while (c.accept(","));
    return out;
}

// GRANT INSERT | UPDATE | REFERENCES (columns) ON object: column privileges.
void grantColumns(SampleSession& session, sqlite3* db, const Object& object, const QString& privilege,
                  const QStringList& columns, const QStringList& to, bool grantOption, int pos)
{
    static const QStringList allowed = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                        QStringLiteral("REFERENCES")};
    if (!allowed.contains(privilege))
        throw Unimplemented(QStringLiteral("column privilege ") + privilege, pos);
    for (const QString& column : columns) {
        Sql has(db, QStringLiteral("SELECT 1 FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
        has.bind(1, object.id).bind(2, column);
        if (!has.step())
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(column), pos);
    }
    const SessionContext& ctx = session.context();
    const QString grantor = grantorOnObject(db, ctx, object, privilege, pos);
    CheckViewGrantOption(session, db, object, {privilege}, pos);
    for (const QString& grantee : to) {
        if (!userOrRoleExists(db, grantee))
            throw OraError(1917, QStringLiteral("user or role '%1' does not exist").arg(grantee));
        if (grantee == grantor)
            throw OraError(1749, QStringLiteral("you may not GRANT/REVOKE privileges to/from yourself"));
        for (const QString& column : columns) {
            Sql add(db, QStringLiteral(
                            "INSERT INTO \"SYS$COLPRIV\"(OBJ_ID, COLUMN_NAME, GRANTEE, PRIVILEGE, GRANTOR, "
                            "GRANTABLE) VALUES(?, ?, ?, ?, ?, ?) ON CONFLICT(OBJ_ID, COLUMN_NAME, GRANTEE, "
                            "PRIVILEGE, GRANTOR) DO UPDATE SET GRANTABLE = CASE WHEN excluded.GRANTABLE = "
                            "'YES' THEN 'YES' ELSE GRANTABLE END"));
            add.bind(1, object.id).bind(2, column).bind(3, grantee).bind(4, privilege).bind(5, grantor);
            add.bind(6, grantOption ? QStringLiteral("YES") : QStringLiteral("NO")).run();
        }
    }
}

// A single word that names no system privilege is taken for a role's name.
EDatabaseError unknownPrivilegeOrRole(const QString& privilege)
{
    static const QStringList objectPrivileges = {
        QStringLiteral("ALL"),    QStringLiteral("ALTER"),      QStringLiteral("DEBUG"),
        QStringLiteral("DELETE"), QStringLiteral("EXECUTE"),    QStringLiteral("FLASHBACK"),
        QStringLiteral("INDEX"),  QStringLiteral("INHERIT"),    QStringLiteral("INSERT"),
        QStringLiteral("READ"),   QStringLiteral("REFERENCES"), QStringLiteral("SELECT"),
        QStringLiteral("UNDER"),  QStringLiteral("UPDATE"),     QStringLiteral("USE"),
        QStringLiteral("WRITE")};
    if (privilege.contains(QLatin1Char(' ')) || objectPrivileges.contains(privilege))
        return OraError(990, QStringLiteral("missing or invalid privilege"));
    return OraError(1919, QStringLiteral("role '%1' does not exist").arg(privilege));
}

QStringList grantees(Cursor& c)
{
    QStringList out;
    do {
        if (c.at("PUBLIC"))
            out << c.take().text;
        else
            out << c.name(987);
    } while (c.accept(","));
    return out;
}

// Whether `role` holds `name` through its grants, at any depth (a grant of `role` to `name`
// would close a circle).
bool roleReaches(sqlite3* db, const QString& role, const QString& name)
{
    Sql find(db, QStringLiteral("WITH RECURSIVE R(N) AS (SELECT ? UNION SELECT GRANTED_ROLE FROM "
                                "\"SYS$ROLEPRIV\" JOIN R ON GRANTEE = R.N) SELECT 1 FROM R WHERE N = ?"));
    find.bind(1, role).bind(2, name);
    return find.step();
}

// A revoked object privilege takes the grants its holder made with it, unless the holder
// still has it with the grant option from another grantor; and so on down the chain.
void revokeGrantsMadeWith(sqlite3* db, qint64 objectId, const QString& holder, const QString& privilege)
{
    Sql still(db, QStringLiteral("SELECT 1 FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ? AND GRANTEE = ? AND "
                                 "PRIVILEGE = ? AND GRANTABLE = 'YES'"));
    still.bind(1, objectId).bind(2, holder).bind(3, privilege);
    if (still.step())
        return;
    still.reset();
    Sql made(db, QStringLiteral("SELECT GRANTEE FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ? AND GRANTOR = ? AND "
                                "PRIVILEGE = ?"));
    made.bind(1, objectId).bind(2, holder).bind(3, privilege);
    QStringList grantees;
    while (made.step())
        grantees << made.text(0);
    made.reset();
    for (const char* sql :
         {"DELETE FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ? AND GRANTOR = ? AND PRIVILEGE = ?",
          "DELETE FROM \"SYS$COLPRIV\" WHERE OBJ_ID = ? AND GRANTOR = ? AND PRIVILEGE = ?"}) {
        Sql del(db, QString::fromLatin1(sql));
        del.bind(1, objectId).bind(2, holder).bind(3, privilege).run();
    }
    for (const QString& grantee : grantees)
        if (grantee != holder)
            revokeGrantsMadeWith(db, objectId, grantee, privilege);
}

// Deletes the grant of `privilege` on the object to `grantee` by `grantor`, with its column
// grants; the rows deleted.
int revokeGrantedBy(sqlite3* db, qint64 objectId, const QString& grantee, const QString& privilege,
                    const QString& grantor)
{
    int n = 0;
    for (const char* sql :
         {"DELETE FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ? AND GRANTEE = ? AND PRIVILEGE = ? AND "
          "GRANTOR = ?",
          "DELETE FROM \"SYS$COLPRIV\" WHERE OBJ_ID = ? AND GRANTEE = ? AND PRIVILEGE = ? AND "
          "GRANTOR = ?"}) {
        Sql del(db, QString::fromLatin1(sql));
        del.bind(1, objectId).bind(2, grantee).bind(3, privilege).bind(4, grantor).run();
        n += sqlite3_changes(db);
    }
    return n;
}

struct Target
{
    Object object;
    int pos = 0;
};

Target objectTarget(SampleSession& session, Cursor& c)
{
    Target t;
    t.pos = c.pos();
    if (c.accept("DIRECTORY")) {
        t.pos = c.pos();
        const QString name = c.name();
        const auto directory =
            FindObject(session.connection(), QStringLiteral("SYS"), name, {QStringLiteral("DIRECTORY")});
        if (!directory)
            throw OraError(942, QStringLiteral("table or view does not exist"), t.pos);
        t.object = *directory;
        return t;
    }
    const auto [schema, name] = c.qualified(903);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    const auto object = FindObject(
        session.connection(), owner, name,
        {QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("SEQUENCE"),
         QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"),
         QStringLiteral("TYPE"), QStringLiteral("MATERIALIZED VIEW"), QStringLiteral("LIBRARY"),
         QStringLiteral("JAVA CLASS"), QStringLiteral("JAVA SOURCE"), QStringLiteral("JAVA RESOURCE")});
    if (!object)
        throw OraError(942, QStringLiteral("table or view does not exist"), t.pos);
    t.object = *object;
    return t;
}

QStringList expandAll(const QStringList& privileges, const Object& object)
{
    if (privileges.size() == 1 && (privileges.first() == QLatin1String("ALL") ||
                                   privileges.first() == QLatin1String("ALL PRIVILEGES"))) {
        if (object.type == QLatin1String("SEQUENCE"))
            return {QStringLiteral("ALTER"), QStringLiteral("SELECT")};
        if (object.type == QLatin1String("VIEW"))
            return {QStringLiteral("DELETE"), QStringLiteral("INSERT"), QStringLiteral("REFERENCES"),
                    QStringLiteral("SELECT"), QStringLiteral("UPDATE")};
        if (object.type == QLatin1String("TABLE"))
            return tablePrivileges();
        if (object.type == QLatin1String("DIRECTORY"))
            return {QStringLiteral("EXECUTE"), QStringLiteral("READ"), QStringLiteral("WRITE")};
        return {QStringLiteral("EXECUTE")};
    }
    return privileges;
}

void checkObjectPrivilege(SampleSession& session, const QString& privilege, const Object& object, int pos)
{
    if (object.type == QLatin1String("SEQUENCE")) {
        // KEEP SEQUENCE (for replays of Application Continuity) came with 12.1.
        const bool keep = privilege == QLatin1String("KEEP SEQUENCE") && ServerAtLeast(session, "12.1");
        if (privilege != QLatin1String("SELECT") && privilege != QLatin1String("ALTER") && !keep)
            throw OraError(2205, QStringLiteral("only SELECT and ALTER privileges are valid for sequences"),
                           pos);
        return;
    }
    if (object.type == QLatin1String("DIRECTORY")) {
        if (privilege != QLatin1String("READ") && privilege != QLatin1String("WRITE") &&
            privilege != QLatin1String("EXECUTE"))
            throw OraError(22928, QStringLiteral("invalid privilege on directories"), pos);
        return;
    }
    if (object.type == QLatin1String("TABLE") || object.type == QLatin1String("VIEW") ||
        object.type == QLatin1String("MATERIALIZED VIEW")) {
        static const QStringList extra = {QStringLiteral("READ"), QStringLiteral("DEBUG"),
                                          QStringLiteral("FLASHBACK"), QStringLiteral("ON COMMIT REFRESH"),
                                          QStringLiteral("QUERY REWRITE")};
        if (!tablePrivileges().contains(privilege) && !extra.contains(privilege))
            throw OraError(2224, QStringLiteral("EXECUTE privilege not allowed for tables"), pos);
        return;
    }
    if (privilege != QLatin1String("EXECUTE") && privilege != QLatin1String("DEBUG"))
        throw OraError(2225, QStringLiteral("only EXECUTE and DEBUG privileges are valid for procedures"),
                       pos);
}

// The object a name of a view's query stands for, synonyms followed: resolved in `schema`
// as written, else in the view owner's schema and then among public synonyms. None for a name
// the catalog does not hold (dictionary views) or one reached over a database link.
std::optional<Object> objectReadByView(sqlite3* db, const QString& viewOwner, const QString& schema,
                                       const QString& name)
{
    std::optional<Object> object = FindInNamespace(db, schema.isEmpty() ? viewOwner : schema, name, 1);
    if (!object && schema.isEmpty())
        object = FindObject(db, QStringLiteral("PUBLIC"), name, {QStringLiteral("SYNONYM")});
    for (int links = 0; object && object->type == QLatin1String("SYNONYM"); ++links) {
        if (links >= 10)
            return std::nullopt;
        Sql synonym(db, QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM \"SYS$SYN\" WHERE "
                                       "OBJ_ID = ?"));
        synonym.bind(1, object->id);
        if (!synonym.step() || !synonym.isNull(2))
            return std::nullopt;
        const QString owner =
            synonym.isNull(0) || synonym.text(0).isEmpty() ? object->owner : synonym.text(0);
        const QString target = synonym.text(1);
        synonym.reset();
        object = FindInNamespace(db, owner, target, 1);
    }
    return object;
}

// The privilege the view's owner needs on what the view reads to grant `privilege` on it.
QStringList privilegesBehindView(const QString& privilege)
{
    static const QStringList same = {QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                     QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
    if (same.contains(privilege))
        return {privilege};
    if (privilege == QLatin1String("READ"))
        return {QStringLiteral("READ"), QStringLiteral("SELECT")};
    // Other privileges on a view (FLASHBACK, DEBUG, REFERENCES ...) still show its rows.
    return {QStringLiteral("SELECT")};
}

} // namespace

void CheckViewGrantOption(SampleSession& session, sqlite3* db, const Object& view,
                          const QStringList& privileges, int pos)
{
    if (view.type != QLatin1String("VIEW"))
        return;
    // Held by the owner itself with the grant option (a role's grant or a system privilege
    // such as SELECT ANY TABLE gives none), or granted to PUBLIC by SYS (DUAL), which Oracle
    // grants with the grant option.
    Sql grantable(db, QStringLiteral("SELECT 1 FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ?1 AND PRIVILEGE = ?2 "
                                     "AND ((GRANTEE = ?3 AND GRANTABLE = 'YES') OR (GRANTEE = 'PUBLIC' AND "
                                     "(GRANTABLE = 'YES' OR GRANTOR = 'SYS')))"));
    std::vector<Object> work{view};
    QSet<qint64> seen{view.id};
    while (!work.empty()) {
        const Object current = work.back();
        work.pop_back();
        Sql text(db, QStringLiteral("SELECT TEXT FROM \"SYS$VIEW\" WHERE OBJ_ID = ?"));
        text.bind(1, current.id);
        if (!text.step())
            continue;
        const auto names = session.database().viewNames().namesOf(current.id, text.text(0));
        text.reset();
        if (!names)
            continue;
        for (const auto& [schema, name] : *names) {
            const std::optional<Object> read = objectReadByView(db, current.owner, schema, name);
            if (!read || seen.contains(read->id))
                continue;
            seen.insert(read->id);
            if (read->owner == view.owner) {
                if (read->type == QLatin1String("VIEW"))
                    work.push_back(*read);
                continue;
            }
            for (const QString& privilege : privileges) {
                bool held = false;
                for (const QString& needed : privilegesBehindView(privilege)) {
                    grantable.bind(1, read->id).bind(2, needed).bind(3, view.owner);
                    held = held || grantable.step();
                    grantable.reset();
                }
                if (!held)
                    throw OraError(1720,
                                   QStringLiteral("grant option does not exist for '%1.%2'")
                                       .arg(read->owner, read->name),
                                   pos);
            }
        }
    }
}

void Comment(SampleSession& session, Cursor& c)
{
    c.expect("ON");
    const bool column = c.accept("COLUMN");
    if (!column) {
        if (c.at("MATERIALIZED") && c.at("VIEW", 1)) {
            c.take();
            c.take();
        } else {
            c.expect("TABLE");
        }
    }
    const int pos = c.pos();
    QStringList parts{c.name(903)};
    while (c.accept("."))
        parts << c.name();
    c.expect("IS");
    if (c.peek().kind != TokenKind::String && c.peek().kind != TokenKind::NString)
        c.fail(1780, QStringLiteral("string literal required"));
    const QString text = c.take().text;
    c.expectEnd();
    QString schema, table, col;
    if (column) {
        if (parts.size() < 2 || parts.size() > 3)
            throw OraError(904, QStringLiteral("invalid identifier"), pos);
        col = parts.takeLast();
    } else if (parts.size() > 2) {
        throw OraError(933, QStringLiteral("SQL command not properly ended"), pos);
    }
    table = parts.takeLast();
    schema = parts.isEmpty() ? session.context().schema : parts.first();
    InDdl(session, [&](sqlite3* db) {
        const auto object = FindObject(
            db, schema, table,
            {QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("MATERIALIZED VIEW")});
        if (!object)
            throw OraError(942, QStringLiteral("table or view does not exist"), pos);
        CheckSchemaRights(session, schema, pos);
        if (column) {
            Sql has(db, QStringLiteral("SELECT 1 FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
            has.bind(1, object->id).bind(2, col);
            if (!has.step())
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(col), pos);
        }
        // An empty comment removes it: Oracle stores '' as NULL.
        Sql set(db,
                QStringLiteral(
                    "INSERT OR REPLACE INTO \"SYS$COMMENT\"(OBJ_ID, COLUMN_NAME, COMMENTS) VALUES(?, ?, ?)"));
        set.bind(1, object->id)
            .bind(2, column ? col : QString(QLatin1String("")))
            .bind(3, text.isEmpty() ? QString() : text)
            .run();
    });
}

void Grant(SampleSession& session, Cursor& c)
{
    std::vector<QStringList> columns;
    QStringList privileges = privilegeList(c, &columns);
    const SessionContext& ctx = session.context();
    if (c.accept("ON")) {
        const Target target = objectTarget(session, c);
        c.expect("TO");
        const QStringList to = grantees(c);
        bool grantOption = false;
        if (c.accept("WITH")) {
            if (c.accept("HIERARCHY")) {
                c.expect("OPTION");
            } else {
                c.expect("GRANT");
                c.expect("OPTION");
                grantOption = true;
            }
        }
        c.expectEnd();
        // Column privileges apart from the table's.
        std::vector<std::pair<QString, QStringList>> columnGrants;
        for (size_t i = 0; i < columns.size(); ++i)
            if (!columns[i].isEmpty())
                columnGrants.emplace_back(privileges[static_cast<qsizetype>(i)], columns[i]);
        for (const auto& [privilege, names] : columnGrants)
            privileges.removeOne(privilege);
        if (!columnGrants.empty() && privileges.isEmpty()) {
            return InDdl(session, [&](sqlite3* db) {
                for (const auto& [privilege, names] : columnGrants)
                    grantColumns(session, db, target.object, privilege, names, to, grantOption, target.pos);
            });
        }
        const QStringList list = expandAll(privileges, target.object);
        for (const QString& p : list)
            checkObjectPrivilege(session, p, target.object, target.pos);
        InDdl(session, [&](sqlite3* db) {
            for (const auto& [privilege, names] : columnGrants)
                grantColumns(session, db, target.object, privilege, names, to, grantOption, target.pos);
            QHash<QString, QString> grantors;
            for (const QString& p : list)
                grantors.insert(p, grantorOnObject(db, ctx, target.object, p, target.pos));
            CheckViewGrantOption(session, db, target.object, list, target.pos);
            for (const QString& grantee : to) {
                if (!userOrRoleExists(db, grantee))
                    throw OraError(1917, QStringLiteral("user or role '%1' does not exist").arg(grantee));
                if (grantors.values().contains(grantee))
                    throw OraError(1749,
                                   QStringLiteral("you may not GRANT/REVOKE privileges to/from yourself"));
                for (const QString& p : list) {
                    Sql add(db,
                            QStringLiteral(
                                "INSERT INTO \"SYS$TABPRIV\"(OBJ_ID, GRANTEE, PRIVILEGE, GRANTOR, GRANTABLE) "
                                "VALUES(?, ?, ?, ?, ?) ON CONFLICT(OBJ_ID, GRANTEE, PRIVILEGE, GRANTOR) DO "
                                "UPDATE "
                                "SET GRANTABLE = CASE WHEN excluded.GRANTABLE = 'YES' THEN 'YES' ELSE "
                                "GRANTABLE END"));
                    add.bind(1, target.object.id).bind(2, grantee).bind(3, p).bind(4, grantors.value(p));
                    add.bind(5, grantOption ? QStringLiteral("YES") : QStringLiteral("NO")).run();
                }
            }
        });
        return;
    }
    // System privileges and roles.
    c.expect("TO");
    const QStringList to = grantees(c);
    bool adminOption = false;
    if (c.accept("WITH")) {
        c.expect("ADMIN");
        c.expect("OPTION");
        adminOption = true;
    }
    c.expectEnd();
    InDdl(session, [&](sqlite3* db) {
        for (const QString& grantee : to)
            if (!userOrRoleExists(db, grantee))
                throw OraError(1917, QStringLiteral("user or role '%1' does not exist").arg(grantee));
        for (const QString& p : privileges) {
            const bool role = isRole(db, p);
            if (!role && !IsSystemPrivilege(p))
                throw unknownPrivilegeOrRole(p);
            if (!MayGrantSystem(session, p, role))
                throw OraError(role ? 1932 : 1031,
                               role ? QStringLiteral("ADMIN option not granted for role '%1'").arg(p)
                                    : QStringLiteral("insufficient privileges"));
            for (const QString& grantee : to) {
                if (role && (grantee == p || roleReaches(db, p, grantee)))
                    throw OraError(1934, QStringLiteral("circular role grant detected"));
                Sql add(
                    db,
                    role
                        ? QStringLiteral(
                              "INSERT INTO \"SYS$ROLEPRIV\"(GRANTEE, GRANTED_ROLE, ADMIN_OPTION, "
                              "DEFAULT_ROLE) "
                              "VALUES(?, ?, ?, 'YES') ON CONFLICT(GRANTEE, GRANTED_ROLE) DO UPDATE SET "
                              "ADMIN_OPTION = CASE WHEN excluded.ADMIN_OPTION = 'YES' THEN 'YES' ELSE "
                              "ADMIN_OPTION END")
                        : QStringLiteral(
                              "INSERT INTO \"SYS$SYSPRIV\"(GRANTEE, PRIVILEGE, ADMIN_OPTION) VALUES(?, ?, ?) "
                              "ON CONFLICT(GRANTEE, PRIVILEGE) DO UPDATE SET "
                              "ADMIN_OPTION = CASE WHEN excluded.ADMIN_OPTION = 'YES' THEN 'YES' ELSE "
                              "ADMIN_OPTION END"));
                add.bind(1, grantee)
                    .bind(2, p)
                    .bind(3, adminOption ? QStringLiteral("YES") : QStringLiteral("NO"))
                    .run();
                // SYSDBA and SYSOPER put the user into the password file.
                if (p == QLatin1String("SYSDBA") || p == QLatin1String("SYSOPER")) {
                    Sql file(db,
                             QStringLiteral("UPDATE \"SYS$USER\" SET %1 = 1 WHERE NAME = ? AND IS_ROLE = 0")
                                 .arg(p));
                    file.bind(1, grantee).run();
                }
            }
        }
    });
}

void Revoke(SampleSession& session, Cursor& c)
{
    const QStringList privileges = privilegeList(c);
    const SessionContext& ctx = session.context();
    if (c.accept("ON")) {
        const Target target = objectTarget(session, c);
        c.expect("FROM");
        const QStringList from = grantees(c);
        if (c.accept("CASCADE"))
            c.expect("CONSTRAINTS");
        c.accept("FORCE");
        c.expectEnd();
        const bool all = privileges.size() == 1 && (privileges.first() == QLatin1String("ALL") ||
                                                    privileges.first() == QLatin1String("ALL PRIVILEGES"));
        InDdl(session, [&](sqlite3* db) {
            for (const QString& grantee : from) {
                if (!userOrRoleExists(db, grantee))
                    throw OraError(1917, QStringLiteral("user or role '%1' does not exist").arg(grantee));
                const QStringList list = all ? expandAll(privileges, target.object) : privileges;
                int revoked = 0;
                for (const QString& p : list) {
                    // The revoker's own grants go; failing those, a DBA takes the grants recorded
                    // as the owner's (GRANT ANY OBJECT PRIVILEGE), never another grantee's.
                    int n = revokeGrantedBy(db, target.object.id, grantee, p, ctx.userName);
                    if (n == 0 && ctx.isDba && target.object.owner != ctx.userName)
                        n = revokeGrantedBy(db, target.object.id, grantee, p, target.object.owner);
                    revoked += n;
                    if (n > 0)
                        revokeGrantsMadeWith(db, target.object.id, grantee, p);
                    if (n == 0 && !all)
                        throw OraError(1927, QStringLiteral("cannot REVOKE privileges you did not grant"),
                                       target.pos);
                }
                if (revoked == 0)
                    throw OraError(1927, QStringLiteral("cannot REVOKE privileges you did not grant"),
                                   target.pos);
            }
        });
        return;
    }
    c.expect("FROM");
    const QStringList from = grantees(c);
    c.expectEnd();
    InDdl(session, [&](sqlite3* db) {
        for (const QString& p : privileges) {
            const bool role = isRole(db, p);
            if (!role && !IsSystemPrivilege(p))
                throw unknownPrivilegeOrRole(p);
            if (!MayGrantSystem(session, p, role))
                throw OraError(role ? 1932 : 1031,
                               role ? QStringLiteral("ADMIN option not granted for role '%1'").arg(p)
                                    : QStringLiteral("insufficient privileges"));
            for (const QString& grantee : from) {
                if (!userOrRoleExists(db, grantee))
                    throw OraError(1917, QStringLiteral("user or role '%1' does not exist").arg(grantee));
                Sql del(db, role ? QStringLiteral(
                                       "DELETE FROM \"SYS$ROLEPRIV\" WHERE GRANTEE = ? AND GRANTED_ROLE = ?")
                                 : QStringLiteral(
                                       "DELETE FROM \"SYS$SYSPRIV\" WHERE GRANTEE = ? AND PRIVILEGE = ?"));
                del.bind(1, grantee).bind(2, p).run();
                if (sqlite3_changes(db) == 0) {
                    if (role)
                        throw OraError(1951, QStringLiteral("ROLE '%1' not granted to '%2'").arg(p, grantee));
                    throw OraError(1952,
                                   QStringLiteral("system privileges not granted to '%1'").arg(grantee));
                }
            }
        }
    });
}

} // namespace sample::ddl
