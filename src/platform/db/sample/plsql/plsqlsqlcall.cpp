#include "platform/db/sample/plsql/plsqlinterpreter.h"

#include "platform/db/sample/plsql/plsqlcollectionrows.h"

#include "platform/db/sample/instance/samplerdsfiles.h"

#include "platform/db/sample/samplefunctions.h"

#include <QSet>

#include <sqlite3.h>

namespace sample::plsql {

namespace {

QString textOf(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

} // namespace

QVariant SqliteArgument(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return textOf(v);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        return QVariant();
    }
}

void SqliteResult(sqlite3_context* ctx, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_result_null(ctx);
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
        sqlite3_result_int64(ctx, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, v.toDouble());
        break;
    case QMetaType::QDateTime: {
        const QByteArray text = DateTimeText(v.toDateTime()).toUtf8();
        sqlite3_result_text(ctx, text.constData(), text.size(), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        sqlite3_result_blob(ctx, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_result_text(ctx, text.constData(), text.size(), SQLITE_TRANSIENT);
    }
    }
}

namespace {

// ora_plsql_call(owner, package, name, arguments...); ora_plsql_call_named has the
// arguments' names as one list after the name.
void call(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool named)
{
    auto* session = static_cast<SampleSession*>(sqlite3_user_data(ctx));
    try {
        std::vector<QVariant> args;
        const int first = named ? 4 : 3;
        for (int i = first; i < argc; ++i)
            args.push_back(SqliteArgument(argv[i]));
        QStringList names;
        if (named && argc > 3)
            names = textOf(argv[3]).split(QLatin1Char(','));
        SqliteResult(ctx, CallStoredFunction(*session, textOf(argv[0]), textOf(argv[1]), textOf(argv[2]),
                                             args, names));
    } catch (const std::exception& e) {
        ResultError(ctx, e);
    }
}

// ora_plsql_rows(owner, package, name, arguments...): the rows of TABLE(f(...)) as a JSON
// array of arrays, dates in their stored text form.
void rows(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* session = static_cast<SampleSession*>(sqlite3_user_data(ctx));
    try {
        std::vector<QVariant> args;
        for (int i = 3; i < argc; ++i)
            args.push_back(SqliteArgument(argv[i]));
        const QString owner = textOf(argv[0]);
        const QString package = textOf(argv[1]);
        const QString name = textOf(argv[2]);
        const QByteArray text = RowsAsJson(IsRdsFileFunction(owner, package, name)
                                               ? RdsFileRows(*session, name, args)
                                               : CallTableFunction(*session, owner, package, name, args));
        sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } catch (const std::exception& e) {
        ResultError(ctx, e);
    }
}

// The names a unit's text uses, each once in double quotes, as the debugger reads them from
// SYS.ORA_KGLR7_IDL_CHAR: words and quoted names outside strings and comments, without
// PL/SQL's reserved words.
void identifiers(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    static const QSet<QString> reserved = {
        QStringLiteral("AND"),       QStringLiteral("AS"),       QStringLiteral("BEGIN"),
        QStringLiteral("BODY"),      QStringLiteral("BY"),       QStringLiteral("CASE"),
        QStringLiteral("CLOSE"),     QStringLiteral("CONSTANT"), QStringLiteral("CURSOR"),
        QStringLiteral("DECLARE"),   QStringLiteral("DEFAULT"),  QStringLiteral("DELETE"),
        QStringLiteral("ELSE"),      QStringLiteral("ELSIF"),    QStringLiteral("END"),
        QStringLiteral("EXCEPTION"), QStringLiteral("EXIT"),     QStringLiteral("FETCH"),
        QStringLiteral("FOR"),       QStringLiteral("FROM"),     QStringLiteral("FUNCTION"),
        QStringLiteral("IF"),        QStringLiteral("IN"),       QStringLiteral("INSERT"),
        QStringLiteral("INTO"),      QStringLiteral("IS"),       QStringLiteral("LOOP"),
        QStringLiteral("NOT"),       QStringLiteral("NULL"),     QStringLiteral("OF"),
        QStringLiteral("OPEN"),      QStringLiteral("OR"),       QStringLiteral("OTHERS"),
        QStringLiteral("OUT"),       QStringLiteral("PACKAGE"),  QStringLiteral("PROCEDURE"),
        QStringLiteral("RAISE"),     QStringLiteral("RETURN"),   QStringLiteral("SELECT"),
        QStringLiteral("SET"),       QStringLiteral("THEN"),     QStringLiteral("TYPE"),
        QStringLiteral("UPDATE"),    QStringLiteral("VALUES"),   QStringLiteral("WHEN"),
        QStringLiteral("WHERE"),     QStringLiteral("WHILE"),
    };
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    QStringList names;
    QSet<QString> seen;
    auto add = [&](const QString& name) {
        if (!name.isEmpty() && !reserved.contains(name) && !seen.contains(name)) {
            seen.insert(name);
            names << QLatin1Char('"') + name + QLatin1Char('"');
        }
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n &&
                   !(text[i] == QLatin1Char('\'') && (i + 1 >= n || text[i + 1] != QLatin1Char('\''))))
                i += text[i] == QLatin1Char('\'') ? 2 : 1;
            ++i;
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = text.indexOf(QLatin1Char('"'), i + 1);
            add(text.mid(i + 1, (end < 0 ? n : end) - i - 1));
            i = end < 0 ? n : end + 1;
        } else if (c.isLetter()) {
            const qsizetype start = i;
            while (i < n && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_') ||
                             text[i] == QLatin1Char('$') || text[i] == QLatin1Char('#')))
                ++i;
            add(text.mid(start, i - start).toUpper());
        } else if (c.isDigit()) {
            while (i < n && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('.')))
                ++i;
        } else {
            ++i;
        }
    }
    const QByteArray out = names.join(QString()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

} // namespace

void RegisterSqlCalls(sqlite3* db, SampleSession* session)
{
    RegisterObjectMethodCalls(db, session);
    sqlite3_create_function_v2(db, "ora_plsql_identifiers", 1,
                               SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC, nullptr, identifiers,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_plsql_rows", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, session, rows,
                               nullptr, nullptr, nullptr);
    // Innocuous: views and triggers may call stored functions (trusted_schema is off).
    sqlite3_create_function_v2(
        db, "ora_plsql_call", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, session,
        [](sqlite3_context* ctx, int argc, sqlite3_value** argv) { call(ctx, argc, argv, false); }, nullptr,
        nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "ora_plsql_call_named", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, session,
        [](sqlite3_context* ctx, int argc, sqlite3_value** argv) { call(ctx, argc, argv, true); }, nullptr,
        nullptr, nullptr);
}

} // namespace sample::plsql
