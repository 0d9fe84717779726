#include "platform/db/sample/plsql/plsqlbulk.h"

namespace sample::plsql {

namespace {

TypeP bulkIntegerType()
{
    auto t = std::make_shared<Type>();
    t->base = t->name = QStringLiteral("PLS_INTEGER");
    return t;
}

TypeP bulkIndexBy(const QString& name, TypeP element)
{
    auto t = std::make_shared<Type>();
    t->kind = Type::Kind::Collection;
    t->name = name;
    t->element = std::move(element);
    t->collection = Declaration::Collection::IndexBy;
    return t;
}

Value bulkInteger(qint64 n)
{
    Value v;
    v.scalar = QVariant::fromValue<qlonglong>(n);
    return v;
}

} // namespace

const TypeP& BulkResults::rowCountType()
{
    static const TypeP type = bulkIndexBy(QStringLiteral("BULK_ROWCOUNT"), bulkIntegerType());
    return type;
}

const TypeP& BulkResults::exceptionType()
{
    static const TypeP type = [] {
        auto record = std::make_shared<Type>();
        record->kind = Type::Kind::Record;
        record->name = QStringLiteral("BULK_EXCEPTION");
        record->fields = {{QStringLiteral("ERROR_INDEX"), bulkIntegerType()},
                          {QStringLiteral("ERROR_CODE"), bulkIntegerType()}};
        return bulkIndexBy(QStringLiteral("BULK_EXCEPTIONS"), std::move(record));
    }();
    return type;
}

Value BulkResults::rowCountTable() const
{
    Value v = DefaultValue(rowCountType());
    for (const auto& [index, rows] : rowCounts)
        v.collection->items.emplace(Key{index, {}}, bulkInteger(rows));
    return v;
}

Value BulkResults::exceptionTable() const
{
    Value v = DefaultValue(exceptionType());
    qint64 k = 0;
    for (const Failure& f : failures) {
        Value record = DefaultValue(exceptionType()->element);
        record.record->values[0] = bulkInteger(f.iteration);
        record.record->values[1] = bulkInteger(f.code);
        v.collection->items.emplace(Key{++k, {}}, std::move(record));
    }
    return v;
}

} // namespace sample::plsql
