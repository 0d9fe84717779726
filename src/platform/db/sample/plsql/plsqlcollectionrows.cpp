#include "platform/db/sample/plsql/plsqlcollectionrows.h"

#include "platform/db/sample/samplefunctions.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sample::plsql {

std::vector<std::vector<QVariant>> CollectionRows(const Value& collection)
{
    std::vector<std::vector<QVariant>> rows;
    if (!collection.collection || collection.collection->atomicNull)
        return rows;
    const TypeP& type = collection.collection->type;
    const TypeP element = type ? type->element : nullptr;
    const bool object = element && element->kind == Type::Kind::Record;
    for (const auto& [key, item] : collection.collection->items) {
        std::vector<QVariant> row;
        if (item.record)
            for (const Value& field : item.record->values)
                row.push_back(field.scalar);
        else if (object)
            row.resize(element->fields.size());
        else
            row.push_back(item.scalar);
        rows.push_back(std::move(row));
    }
    return rows;
}

QByteArray RowsAsJson(const std::vector<std::vector<QVariant>>& rows)
{
    QJsonArray out;
    for (const std::vector<QVariant>& row : rows) {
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
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

} // namespace sample::plsql
