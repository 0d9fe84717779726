#include "platform/db/sample/plsql/plsqlinterpreter_p.h"

#include "platform/db/sample/sampleobjectvalue.h"

#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/sampletimezone.h"

#include <sqlite3.h>

namespace sample::plsql {

namespace detail {

QVariant Interpreter::objectText(const Value& v, const Type& type)
{
    if (!v.record)
        return QVariant();
    std::vector<ObjectItem> items;
    for (size_t i = 0; i < type.fields.size() && i < v.record->values.size(); ++i) {
        const Value& field = v.record->values[i];
        const Type& fieldType = *type.fields[i].second;
        ObjectItem item;
        if (field.record && fieldType.object) {
            item = {ObjectItem::Kind::Object, objectText(field, fieldType).toString()};
        } else if (field.record || field.collection) {
            throw oraRaised(902, QStringLiteral("invalid datatype"));
        } else if (!field.scalar.isValid()) {
            item.kind = ObjectItem::Kind::Null;
        } else if (field.scalar.typeId() == QMetaType::LongLong || field.scalar.typeId() == QMetaType::Int) {
            item = {ObjectItem::Kind::Number, OraNumberText(field.scalar.toLongLong())};
        } else if (field.scalar.typeId() == QMetaType::Double) {
            item = {ObjectItem::Kind::Number, OraNumberText(field.scalar.toDouble())};
        } else if (field.scalar.typeId() == QMetaType::QDateTime) {
            item = {ObjectItem::Kind::Text, DateTimeText(field.scalar.toDateTime())};
        } else {
            item = {ObjectItem::Kind::Text, field.scalar.toString()};
        }
        items.push_back(std::move(item));
    }
    return ObjectText(type.name, items);
}

Value Interpreter::objectValue(const QString& text, const TypeP& type)
{
    const std::optional<ObjectParts> parts = ParseObjectText(text);
    if (!parts || parts->items.size() != type->fields.size())
        throw oraRaised(
            932,
            QStringLiteral("inconsistent datatypes: expected %1.%2 got CHAR").arg(type->owner, type->name));
    Value out = DefaultValue(type);
    if (!out.record) {
        // An object type's default is atomically null: a record of NULL attributes instead.
        out.record = std::make_shared<RecordData>();
        for (const auto& [name, fieldType] : type->fields) {
            out.record->names.push_back(name);
            out.record->values.push_back(DefaultValue(fieldType));
        }
    }
    for (size_t i = 0; i < parts->items.size(); ++i) {
        const ObjectItem& item = parts->items[i];
        const TypeP& fieldType = type->fields[i].second;
        switch (item.kind) {
        case ObjectItem::Kind::Null:
            out.record->values[i] = DefaultValue(fieldType);
            break;
        case ObjectItem::Kind::Object:
            out.record->values[i] = objectValue(item.text, fieldType);
            break;
        case ObjectItem::Kind::Number:
            out.record->values[i] = convert(scalar(item.text.toDouble()), fieldType);
            break;
        case ObjectItem::Kind::Text:
            out.record->values[i] = convert(scalar(item.text), fieldType);
            break;
        }
    }
    return out;
}

} // namespace detail

namespace {

QString methodText(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// ora_plsql_method(owner, type, method, object, arguments...): NULL on a NULL object, as
// Oracle gives a member function called in SQL.
void method(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc < 4 || sqlite3_value_type(argv[3]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto* session = static_cast<SampleSession*>(sqlite3_user_data(ctx));
    try {
        std::vector<QVariant> args;
        for (int i = 4; i < argc; ++i)
            args.push_back(SqliteArgument(argv[i]));
        SqliteResult(ctx, CallMemberFunction(*session, methodText(argv[0]), methodText(argv[1]),
                                             methodText(argv[2]), methodText(argv[3]), args));
    } catch (const std::exception& e) {
        ResultError(ctx, e);
    }
}

} // namespace

void RegisterObjectMethodCalls(sqlite3* db, SampleSession* session)
{
    RegisterObjectFunctions(db);
    sqlite3_create_function_v2(db, "ora_plsql_method", -1, SQLITE_UTF8 | SQLITE_INNOCUOUS, session, method,
                               nullptr, nullptr, nullptr);
}

} // namespace sample::plsql
