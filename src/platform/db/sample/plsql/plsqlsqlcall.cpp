#include "platform/db/sample/plsql/plsqlinterpreter.h"

#include "platform/db/sample/samplefunctions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

namespace sample::plsql {

namespace {

QString textOf(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

QVariant valueOf(sqlite3_value* v)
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

// ora_plsql_call(owner, package, name, arguments...); ora_plsql_call_named has the
// arguments' names as one list after the name.
void call(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool named)
{
    auto* session = static_cast<SampleSession*>(sqlite3_user_data(ctx));
    try {
        std::vector<QVariant> args;
        const int first = named ? 4 : 3;
        for (int i = first; i < argc; ++i)
            args.push_back(valueOf(argv[i]));
        QStringList names;
        if (named && argc > 3)
            names = textOf(argv[3]).split(QLatin1Char(','));
        const QVariant v =
            CallStoredFunction(*session, textOf(argv[0]), textOf(argv[1]), textOf(argv[2]), args, names);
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
            const QDateTime dt = v.toDateTime();
            const QByteArray text =
                (dt.time().msec() != 0 ? CanonicalTimestamp(dt) : CanonicalDate(dt)).toUtf8();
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
    } catch (const EDatabaseError& e) {
        const QByteArray u = e.message().toUtf8();
        sqlite3_result_error(ctx, u.constData(), u.size());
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
            args.push_back(valueOf(argv[i]));
        QJsonArray out;
        for (const std::vector<QVariant>& row :
             CallTableFunction(*session, textOf(argv[0]), textOf(argv[1]), textOf(argv[2]), args)) {
            QJsonArray cells;
            for (const QVariant& v : row) {
                switch (v.typeId()) {
                case QMetaType::UnknownType:
                    cells.append(QJsonValue());
                    break;
                case QMetaType::LongLong:
                case QMetaType::Int:
                    cells.append(QJsonValue(v.toLongLong()));
                    break;
                case QMetaType::Double:
                    cells.append(v.toDouble());
                    break;
                case QMetaType::QDateTime: {
                    const QDateTime dt = v.toDateTime();
                    cells.append(dt.time().msec() != 0 ? CanonicalTimestamp(dt) : CanonicalDate(dt));
                    break;
                }
                default:
                    cells.append(v.toString());
                }
            }
            out.append(cells);
        }
        const QByteArray text = QJsonDocument(out).toJson(QJsonDocument::Compact);
        sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } catch (const EDatabaseError& e) {
        const QByteArray u = e.message().toUtf8();
        sqlite3_result_error(ctx, u.constData(), static_cast<int>(u.size()));
    }
}

} // namespace

void RegisterSqlCalls(sqlite3* db, SampleSession* session)
{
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
