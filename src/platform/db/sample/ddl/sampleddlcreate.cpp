// CREATE of views, synonyms, database links, directories and libraries: catalog rows as
// Oracle keeps them.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/ddl/sampleownerddl.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesequenceplacement.h"
#include "platform/db/sample/sampletranslator.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <sqlite3.h>

namespace sample::ddl {

namespace {

// The view's columns as Oracle derives them from its query, or an error of the query; the
// object type of each column in `objects`.
std::vector<qzdb::ColumnInfo> viewColumns(SampleSession& session, const QString& owner, const QString& query,
                                          std::vector<QString>& objects)
{
    SessionContext context = session.context();
    context.schema = owner;
    const auto translation = Translate(query, session.database(), context);
    if (translation->type != StatementType::Select)
        throw OraError(928, QStringLiteral("missing SELECT keyword"));
    // A view's query takes no sequence value, not even in its select list.
    RunWithNestingRoom([&] { CheckNoSequenceValue(*ParseStatement(query)->select); });
    objects = translation->columnObjects;
    return translation->columns;
}

} // namespace

void CreateView(SampleSession& session, Cursor& c, bool orReplace, bool force)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    CheckNameLength(session, name, pos);
    const QString owner = CreationSchema(session, schema, QStringLiteral("VIEW"), pos);
    QStringList aliases;
    if (c.at("("))
        aliases = c.nameList();
    c.expect("AS");
    const int queryPos = c.pos();
    const QString query = c.rawUntil({QStringLiteral("WITH")});
    if (query.isEmpty())
        c.fail(928, QStringLiteral("missing SELECT keyword"));
    QString option;
    if (c.accept("WITH")) {
        if (c.at("READ") && c.at("ONLY", 1)) {
            c.take();
            c.take();
            option = QStringLiteral("O");
        } else {
            c.expect("CHECK");
            c.expect("OPTION");
            option = QStringLiteral("V");
        }
    }
    c.expectEnd();

    std::vector<qzdb::ColumnInfo> columns;
    std::vector<QString> objects;
    QString status = QStringLiteral("VALID");
    try {
        columns = viewColumns(session, owner, query, objects);
    } catch (const EDatabaseError& e) {
        if (!force) {
            EDatabaseError moved = e;
            moved.setErrorOffset(e.errorOffset() > 0 ? e.errorOffset() + queryPos - 1 : 0);
            throw moved;
        }
        // FORCE: the view is made invalid, and the statement succeeds with Oracle's warning.
        status = QStringLiteral("INVALID");
        session.noteCompilationErrors();
    }
    if (!columns.empty() && !aliases.isEmpty() && static_cast<int>(columns.size()) != aliases.size())
        throw OraError(1730, QStringLiteral("invalid number of column names specified"));
    QSet<QString> seen;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!aliases.isEmpty())
            columns[i].name = aliases[static_cast<int>(i)];
        if (seen.contains(columns[i].name))
            throw OraError(957, QStringLiteral("duplicate column name"));
        seen.insert(columns[i].name);
    }

    InDdl(session, [&](sqlite3* db) {
        qint64 id = 0;
        if (const auto existing = FindInNamespace(db, owner, name, 1)) {
            if (existing->type != QLatin1String("VIEW") || !orReplace)
                throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
            id = existing->id;
            InvalidateDependentViews(session, db, owner, name);
            for (const char* sql :
                 {"DELETE FROM \"SYS$COL\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$VIEW\" WHERE OBJ_ID = ?",
                  "DELETE FROM \"SYS$CON\" WHERE OBJ_ID = ?"}) {
                Sql del(db, QString::fromLatin1(sql));
                del.bind(1, id).run();
            }
            Sql touch(
                db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ?, STATUS = ? WHERE OBJ_ID = ?"));
            touch.bind(1, Now(session)).bind(2, status).bind(3, id).run();
        } else {
            id = AddObject(session, owner, name, QStringLiteral("VIEW"), 1, status);
        }
        Sql text(db, QStringLiteral("INSERT INTO \"SYS$VIEW\"(OBJ_ID, TEXT, READ_ONLY) VALUES(?, ?, ?)"));
        text.bind(1, id)
            .bind(2, query)
            .bind(3, option == QLatin1String("O") ? QStringLiteral("Y") : QStringLiteral("N"))
            .run();
        // A replaced view keeps its grants: its new query must be one they may hand on.
        QStringList granted;
        Sql grants(db, QStringLiteral("SELECT PRIVILEGE FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ?1 UNION "
                                      "SELECT PRIVILEGE FROM \"SYS$COLPRIV\" WHERE OBJ_ID = ?1"));
        grants.bind(1, id);
        while (grants.step())
            granted << grants.text(0);
        grants.reset();
        if (!granted.isEmpty())
            CheckViewGrantOption(session, db, Object{id, owner, name, QStringLiteral("VIEW"), status},
                                 granted, pos);
        for (size_t i = 0; i < columns.size(); ++i) {
            InsertResultColumn(db, id, static_cast<int>(i) + 1, columns[i], !columns[i].nullable);
            if (i < objects.size() && !objects[i].isEmpty())
                RecordObjectColumn(db, id, columns[i].name, objects[i]);
        }
        if (!option.isEmpty()) {
            Sql con(db,
                    QStringLiteral("INSERT INTO \"SYS$CON\"(OWNER, NAME, TYPE, OBJ_ID) VALUES(?, ?, ?, ?)"));
            con.bind(1, owner)
                .bind(2, session.database().nextConstraintName(db))
                .bind(3, option)
                .bind(4, id)
                .run();
        }
    });
}

namespace {

QString linkName(Cursor& c)
{
    QString name = c.name();
    while (c.accept("."))
        name += QLatin1Char('.') + c.name();
    return name;
}

} // namespace

void CreateSynonym(SampleSession& session, Cursor& c, bool orReplace, bool isPublic)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    CheckNameLength(session, name, pos);
    QString owner;
    if (isPublic) {
        if (!schema.isEmpty())
            c.fail(933, QStringLiteral("SQL command not properly ended"));
        RequireSystemPrivilege(session, {QStringLiteral("CREATE PUBLIC SYNONYM")}, pos);
        owner = QStringLiteral("PUBLIC");
    } else {
        owner = CreationSchema(session, schema, QStringLiteral("SYNONYM"), pos);
    }
    c.expect("FOR");
    auto [targetSchema, targetName] = c.qualified(903);
    QString link;
    if (c.accept("@"))
        link = linkName(c);
    c.expectEnd();
    if (targetSchema.isEmpty() && link.isEmpty())
        targetSchema = session.context().schema;
    InDdl(session, [&](sqlite3* db) {
        qint64 id = 0;
        if (const auto existing = FindInNamespace(db, owner, name, 1)) {
            if (existing->type != QLatin1String("SYNONYM") || !orReplace)
                throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
            id = existing->id;
            Sql del(db, QStringLiteral("DELETE FROM \"SYS$SYN\" WHERE OBJ_ID = ?"));
            del.bind(1, id).run();
            Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
            touch.bind(1, Now(session)).bind(2, id).run();
        } else {
            id = AddObject(session, owner, name, QStringLiteral("SYNONYM"), 1);
        }
        Sql syn(db,
                QStringLiteral(
                    "INSERT INTO \"SYS$SYN\"(OBJ_ID, TABLE_OWNER, TABLE_NAME, DB_LINK) VALUES(?, ?, ?, ?)"));
        syn.bind(1, id).bind(2, targetSchema).bind(3, targetName).bind(4, link).run();
    });
}

void CreateDatabaseLink(SampleSession& session, Cursor& c, bool isPublic)
{
    const int pos = c.pos();
    const QString name = linkName(c);
    QString user;
    QString host;
    QString passwordValues; // the password as the catalog keeps it, never in clear
    if (c.accept("CONNECT")) {
        c.expect("TO");
        if (c.accept("CURRENT_USER")) {
            // The dictionary names a current-user link's user so.
            user = QStringLiteral("CURRENT_USER");
        } else {
            user = c.name();
            c.expect("IDENTIFIED");
            c.expect("BY");
            if (c.at("VALUES") && c.peek(1).kind == TokenKind::String) {
                c.take();
                passwordValues = c.take().text;
                if (!IsLinkPasswordValues(passwordValues))
                    c.fail(2153, QStringLiteral("invalid VALUES password string"));
            } else {
                const Token password = c.take();
                if (password.kind != TokenKind::Ident && password.kind != TokenKind::QuotedIdent)
                    c.fail(988, QStringLiteral("missing or invalid password(s)"));
                passwordValues = LinkPasswordValues(session.database(),
                                                    password.kind == TokenKind::QuotedIdent ? password.text
                                                                                            : password.raw());
            }
        }
    }
    if (c.accept("USING")) {
        if (c.peek().kind != TokenKind::String)
            c.fail(933, QStringLiteral("SQL command not properly ended"));
        host = c.take().text;
    }
    c.expectEnd();
    RequireSystemPrivilege(
        session,
        {isPublic ? QStringLiteral("CREATE PUBLIC DATABASE LINK") : QStringLiteral("CREATE DATABASE LINK")},
        pos);
    const QString owner = isPublic ? QStringLiteral("PUBLIC") : session.context().userName;
    InDdl(session, [&](sqlite3* db) {
        if (FindInNamespace(db, owner, name, 10))
            throw OraError(2011, QStringLiteral("duplicate database link name"), pos);
        const qint64 id = AddObject(session, owner, name, QStringLiteral("DATABASE LINK"), 10);
        Sql link(db, QStringLiteral("INSERT INTO \"SYS$LINK\"(OBJ_ID, USERNAME, HOST) VALUES(?, ?, ?)"));
        link.bind(1, id).bind(2, user).bind(3, host).run();
        if (!passwordValues.isEmpty()) {
            Sql password(db, QStringLiteral("INSERT INTO \"SYS$LINKPWD\"(OBJ_ID, PASSWORDX) VALUES(?, ?)"));
            password.bind(1, id).bind(2, passwordValues).run();
        }
    });
}

namespace {

// A directory object owned by SYS: its path recorded (nothing on the file system is touched)
// and, for a creator other than SYS, READ and WRITE with the grant option, as on Oracle.
void storeDirectory(SampleSession& session, const QString& name, const QString& path, bool orReplace, int pos)
{
    InDdl(session, [&](sqlite3* db) {
        if (const auto existing =
                FindObject(db, QStringLiteral("SYS"), name, {QStringLiteral("DIRECTORY")})) {
            if (!orReplace)
                throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
            Sql update(db, QStringLiteral("UPDATE \"SYS$DIR\" SET PATH = ? WHERE OBJ_ID = ?"));
            update.bind(1, path).bind(2, existing->id).run();
            Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
            touch.bind(1, Now(session)).bind(2, existing->id).run();
            return;
        }
        const qint64 id = AddObject(session, QStringLiteral("SYS"), name, QStringLiteral("DIRECTORY"), 9);
        Sql dir(db, QStringLiteral("INSERT INTO \"SYS$DIR\"(OBJ_ID, PATH) VALUES(?, ?)"));
        dir.bind(1, id).bind(2, path).run();
        const QString creator = session.context().userName;
        if (creator != QLatin1String("SYS")) {
            for (const char* privilege : {"READ", "WRITE"}) {
                Sql grant(db,
                          QStringLiteral(
                              "INSERT INTO \"SYS$TABPRIV\"(OBJ_ID, GRANTEE, PRIVILEGE, GRANTOR, GRANTABLE) "
                              "VALUES(?, ?, ?, 'SYS', 'YES')"));
                grant.bind(1, id).bind(2, creator).bind(3, QString::fromLatin1(privilege)).run();
            }
        }
    });
}

} // namespace

void CreateDirectory(SampleSession& session, Cursor& c, bool orReplace)
{
    const int pos = c.pos();
    const QString name = c.name();
    CheckNameLength(session, name, pos);
    c.expect("AS");
    if (c.peek().kind != TokenKind::String)
        c.fail(1780, QStringLiteral("string literal required"));
    const QString path = c.take().text;
    c.expectEnd();
    // CREATE ANY DIRECTORY comes with the DBA role.
    if (!session.context().isDba)
        throw OraError(1031, QStringLiteral("insufficient privileges"), pos);
    storeDirectory(session, name, path, orReplace, pos);
}

void CreateRdsDirectory(SampleSession& session, const QString& name)
{
    CheckNameLength(session, name, 1);
    // A new folder under RDS's user directories; an existing directory keeps its own.
    QString path;
    {
        sqlite3* db = session.connection();
        if (const auto existing =
                FindObject(db, QStringLiteral("SYS"), name, {QStringLiteral("DIRECTORY")})) {
            Sql find(db, QStringLiteral("SELECT PATH FROM \"SYS$DIR\" WHERE OBJ_ID = ?"));
            find.bind(1, existing->id);
            path = find.step() ? find.text(0) : QString();
        } else {
            Sql count(db, QStringLiteral(
                              "SELECT COUNT(*) FROM \"SYS$DIR\" WHERE PATH LIKE '/rdsdbdata/userdirs/%'"));
            count.step();
            path =
                QStringLiteral("/rdsdbdata/userdirs/%1").arg(count.integer(0) + 1, 2, 10, QLatin1Char('0'));
        }
    }
    storeDirectory(session, name, path, true, 1);
}

void CreateLibrary(SampleSession& session, Cursor& c, bool orReplace)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(904);
    CheckNameLength(session, name, pos);
    if (!c.accept("IS"))
        c.expect("AS");
    if (c.peek().kind != TokenKind::String)
        c.fail(1780, QStringLiteral("string literal required"));
    const QString file = c.take().text;
    QString agent;
    if (c.accept("AGENT")) {
        if (c.peek().kind != TokenKind::String)
            c.fail(1780, QStringLiteral("string literal required"));
        agent = c.take().text;
    }
    c.expectEnd();
    const QString owner = CreationSchema(session, schema, QStringLiteral("LIBRARY"), pos);
    // Only the file's name is kept: nothing is loaded or looked for.
    InDdl(session, [&](sqlite3* db) {
        qint64 id = 0;
        if (const auto existing = FindInNamespace(db, owner, name, 1)) {
            if (!orReplace || existing->type != QLatin1String("LIBRARY"))
                throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
            id = existing->id;
            Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
            touch.bind(1, Now(session)).bind(2, id).run();
        } else {
            id = AddObject(session, owner, name, QStringLiteral("LIBRARY"), 1);
        }
        Sql library(
            db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$LIBRARY\"(OBJ_ID, FILE_SPEC, DYNAMIC, AGENT) "
                               "VALUES(?, ?, 'Y', ?)"));
        library.bind(1, id).bind(2, file).bind(3, agent.isEmpty() ? QString() : agent).run();
    });
}

} // namespace sample::ddl
