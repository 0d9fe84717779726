#include "platform/db/sample/program/samplejava.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/program/sampleprogramunits.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"

#include <QStringList>

#include <tuple>

namespace sample {

namespace {

using ddl::Cursor;
using ddl::Sql;

// Oracle keeps the three kinds apart: a source and the class compiled from it share a name.
int javaNamespace(const QString& type)
{
    if (type == QLatin1String("JAVA SOURCE"))
        return 13;
    if (type == QLatin1String("JAVA RESOURCE"))
        return 14;
    return 1;
}

struct JavaDecl
{
    QString type; // JAVA SOURCE, JAVA CLASS, JAVA RESOURCE
    bool orReplace = false;
    bool resolve = false;
    QString schema;
    QString name;
    int namePos = 1;
    QString text; // AS ...: the source or resource as written
    QString directory;
    int directoryPos = 1;
    QString fileName;
};

bool isWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char('$') ||
           ch == QLatin1Char('#');
}

// Where the statement's head ends: at the first AS or USING outside quotes and comments. The
// text after AS is Java, which Oracle's tokens do not describe.
qsizetype headEnd(const QString& sql)
{
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = sql[i];
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const qsizetype close = sql.indexOf(ch, i + 1);
            if (close < 0)
                return n;
            i = close;
        } else if (ch == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype line = sql.indexOf(QLatin1Char('\n'), i);
            if (line < 0)
                return n;
            i = line;
        } else if (ch == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                return n;
            i = close + 1;
        } else if (isWordChar(ch) && (i == 0 || !isWordChar(sql[i - 1]))) {
            qsizetype end = i;
            while (end < n && isWordChar(sql[end]))
                ++end;
            const QString word = sql.mid(i, end - i).toUpper();
            if (word == QLatin1String("AS") || word == QLatin1String("USING"))
                return i;
            i = end - 1;
        }
    }
    return n;
}

JavaDecl parseJava(const QString& sql)
{
    JavaDecl d;
    const qsizetype split = headEnd(sql);
    Cursor c(sql.left(split));
    c.expect("CREATE");
    if (c.accept("OR")) {
        c.expect("REPLACE");
        d.orReplace = true;
    }
    if (c.accept("AND")) {
        if (!c.accept("RESOLVE"))
            c.expect("COMPILE");
        d.resolve = true;
    }
    c.accept("NOFORCE");
    c.expect("JAVA");
    if (c.accept("SOURCE") || c.at("RESOURCE")) {
        d.type = c.accept("RESOURCE") ? QStringLiteral("JAVA RESOURCE") : QStringLiteral("JAVA SOURCE");
        c.expect("NAMED");
        d.namePos = c.pos();
        std::tie(d.schema, d.name) = c.qualified(904);
    } else {
        c.expect("CLASS");
        d.type = QStringLiteral("JAVA CLASS");
        if (c.accept("SCHEMA"))
            d.schema = c.name();
    }
    if (c.accept("AUTHID")) {
        if (!c.accept("CURRENT_USER"))
            c.expect("DEFINER");
    }
    // Oracle keeps the RESOLVER clause for resolving; nothing here resolves.
    if (c.accept("RESOLVER"))
        c.parenthesized();
    c.expectEnd();

    const int tailPos = static_cast<int>(split) + 1;
    if (split >= sql.size())
        throw OraError(905, QStringLiteral("missing keyword"), tailPos);
    if (sql.mid(split, 2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
        if (d.type == QLatin1String("JAVA CLASS"))
            throw Unimplemented(QStringLiteral("JAVA CLASS given as text"), tailPos);
        d.text = sql.mid(split + 2);
        while (!d.text.isEmpty() && d.text.front().isSpace())
            d.text.remove(0, 1);
        while (!d.text.isEmpty() && d.text.back().isSpace())
            d.text.chop(1);
        if (d.text.isEmpty())
            throw OraError(905, QStringLiteral("missing keyword"), tailPos);
        return d;
    }
    Cursor using_(sql.mid(split));
    using_.expect("USING");
    if (!using_.at("BFILE") || !using_.at("(", 1) || using_.at("SELECT", 2))
        throw Unimplemented(QStringLiteral("JAVA loaded from a LOB or a query"), tailPos);
    using_.take();
    using_.expect("(");
    d.directoryPos = tailPos + using_.pos() - 1;
    d.directory = using_.name();
    using_.expect(",");
    if (using_.peek().kind != TokenKind::String)
        using_.fail(1780, QStringLiteral("string literal required"));
    d.fileName = using_.take().text;
    using_.expect(")");
    using_.expectEnd();
    // The sample database reads no files: a source has no text to keep from one.
    if (d.type == QLatin1String("JAVA SOURCE"))
        throw Unimplemented(QStringLiteral("JAVA SOURCE read from a file"), tailPos);
    if (d.type == QLatin1String("JAVA CLASS")) {
        // Oracle names a class from its class file; with no file read, the file's name stands
        // in for it (TeaTax.class: TeaTax).
        QString base = d.fileName.section(QLatin1Char('/'), -1);
        if (base.endsWith(QLatin1String(".class"), Qt::CaseInsensitive))
            base.chop(6);
        d.name = base;
        d.namePos = d.directoryPos;
        if (d.name.isEmpty())
            throw OraError(22285, QStringLiteral("non-existent directory or file for FILEOPEN operation"),
                           d.directoryPos);
    } else {
        d.name = d.name.isEmpty() ? d.fileName : d.name;
    }
    return d;
}

// The top-level classes, interfaces and enums of a Java source, with their package as
// Oracle names classes (com/tea/TeaTax).
QStringList declaredClasses(const QString& source)
{
    QStringList names;
    QString package;
    int depth = 0;
    QString previous;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = source[i];
        if (ch == QLatin1Char('/') && i + 1 < n && source[i + 1] == QLatin1Char('/')) {
            i = source.indexOf(QLatin1Char('\n'), i);
            if (i < 0)
                break;
        } else if (ch == QLatin1Char('/') && i + 1 < n && source[i + 1] == QLatin1Char('*')) {
            i = source.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0)
                break;
            ++i;
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            for (++i; i < n && source[i] != ch; ++i)
                if (source[i] == QLatin1Char('\\'))
                    ++i;
        } else if (ch == QLatin1Char('{')) {
            ++depth;
        } else if (ch == QLatin1Char('}')) {
            --depth;
        } else if (isWordChar(ch) || ch == QLatin1Char('.')) {
            qsizetype end = i;
            while (end < n && (isWordChar(source[end]) || source[end] == QLatin1Char('.')))
                ++end;
            const QString word = source.mid(i, end - i);
            if (depth == 0 && previous == QLatin1String("package"))
                package = word;
            else if (depth == 0 &&
                     (previous == QLatin1String("class") || previous == QLatin1String("interface") ||
                      previous == QLatin1String("enum")))
                names << QString(package.isEmpty() ? word : package + QLatin1Char('.') + word)
                             .replace(QLatin1Char('.'), QLatin1Char('/'));
            previous = word;
            i = end - 1;
        }
    }
    return names;
}

// The objects a compiled source made: replaced or dropped with it.
std::vector<qint64> classesOf(sqlite3* db, qint64 sourceId)
{
    return ddl::SelectIds(db, QStringLiteral("SELECT OBJ_ID FROM \"SYS$JAVA\" WHERE SOURCE_OBJ_ID = ?"),
                          sourceId);
}

void recordFile(sqlite3* db, qint64 id, qint64 sourceId, const QString& directory, const QString& file)
{
    Sql row(db,
            QStringLiteral("INSERT OR REPLACE INTO \"SYS$JAVA\"(OBJ_ID, SOURCE_OBJ_ID, DIRECTORY, FILE_NAME) "
                           "VALUES(?, ?, ?, ?)"));
    row.bind(1, id);
    sourceId ? row.bind(2, sourceId) : row.bindNull(2);
    row.bind(3, directory).bind(4, file).run();
}

void dropClassesOf(sqlite3* db, qint64 sourceId)
{
    for (qint64 derived : classesOf(db, sourceId))
        for (const char* table : {"SYS$TABPRIV", "SYS$JAVA", "SYS$OBJ"}) {
            Sql drop(db, QStringLiteral("DELETE FROM \"%1\" WHERE OBJ_ID = ?").arg(QLatin1String(table)));
            drop.bind(1, derived).run();
        }
}

// Compiling a source makes one class per top-level class of its text.
void compileSource(SampleSession& session, sqlite3* db, const QString& owner, qint64 sourceId,
                   const QString& sourceName, const QString& text, int pos)
{
    dropClassesOf(db, sourceId);
    const int ns = javaNamespace(QStringLiteral("JAVA CLASS"));
    for (const QString& name : declaredClasses(text)) {
        // A class loaded on its own keeps its name; the source does not replace it.
        if (ddl::FindInNamespace(db, owner, name, ns))
            throw OraError(
                29533,
                QStringLiteral("attempt to overwrite class or resource %1 while defining or compiling %2.%3")
                    .arg(name, owner, sourceName),
                pos);
        const qint64 classId = ddl::AddObject(session, owner, name, QStringLiteral("JAVA CLASS"), ns);
        recordFile(db, classId, sourceId, QString(), QString());
    }
}

void storeJava(SampleSession& session, sqlite3* db, const JavaDecl& d, const QString& owner)
{
    if (!d.directory.isEmpty() &&
        !ddl::FindObject(db, QStringLiteral("SYS"), d.directory, {QStringLiteral("DIRECTORY")}))
        throw OraError(22285, QStringLiteral("non-existent directory or file for FILEOPEN operation"),
                       d.directoryPos);
    // Loaded classes stay INVALID until resolved; a source until compiled; a resource is data.
    const bool valid = d.resolve || d.type == QLatin1String("JAVA RESOURCE");
    const QString status = valid ? QStringLiteral("VALID") : QStringLiteral("INVALID");
    const int ns = javaNamespace(d.type);
    qint64 id = 0;
    if (const auto existing = ddl::FindInNamespace(db, owner, d.name, ns)) {
        if (!d.orReplace || existing->type != d.type)
            throw OraError(955, QStringLiteral("name is already used by an existing object"), d.namePos);
        id = existing->id;
        Sql touch(db,
                  QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ?, STATUS = ? WHERE OBJ_ID = ?"));
        touch.bind(1, ddl::Now(session)).bind(2, status).bind(3, id).run();
        dropClassesOf(db, id);
    } else {
        id = ddl::AddObject(session, owner, d.name, d.type, ns, status);
    }
    Sql clear(db, QStringLiteral("DELETE FROM \"SYS$SOURCE\" WHERE OBJ_ID = ?"));
    clear.bind(1, id).run();
    recordFile(db, id, 0, d.directory, d.fileName);
    if (d.type != QLatin1String("JAVA SOURCE"))
        return;
    WriteSource(db, id, d.text);
    if (d.resolve)
        compileSource(session, db, owner, id, d.name, d.text, d.namePos);
}

} // namespace

void CheckJavaStatement(SampleSession&, const QString& sql)
{
    parseJava(sql);
}

void CreateJava(SampleSession& session, const QString& sql)
{
    const JavaDecl d = parseJava(sql);
    // Java objects are created under the procedure privileges, as Oracle does.
    const QString owner = ddl::CreationSchema(session, d.schema, QStringLiteral("PROCEDURE"), d.namePos);
    ddl::InDdl(session, [&](sqlite3* db) { storeJava(session, db, d, owner); });
}

std::vector<qint64> JavaClassesOfSource(sqlite3* db, qint64 sourceId)
{
    return classesOf(db, sourceId);
}

void CompileJavaSource(SampleSession& session, sqlite3* db, qint64 sourceId, const QString& owner,
                       const QString& name, int pos)
{
    compileSource(session, db, owner, sourceId, name, StoredSource(db, sourceId), pos);
}

} // namespace sample
