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

namespace {

// A scalar type as an attribute declares it: NUMBER(10,2), VARCHAR2(30).
QString declaredText(const Type& type)
{
    if (type.length > 0)
        return QStringLiteral("%1(%2)").arg(type.base).arg(type.length);
    if (type.precision > 0)
        return QStringLiteral("%1(%2,%3)").arg(type.base).arg(type.precision).arg(std::max(type.scale, 0));
    return type.base;
}

} // namespace

size_t PlsqlRowShape(SessionContext& context, const Type& collection)
{
    std::vector<std::pair<QString, QString>> columns;
    const TypeP& element = collection.element;
    if (element && element->kind == Type::Kind::Record) {
        for (const auto& [name, type] : element->fields)
            columns.emplace_back(name, type ? declaredText(*type) : QString());
    } else {
        columns.emplace_back(QStringLiteral("COLUMN_VALUE"), element ? declaredText(*element) : QString());
    }
    auto& shapes = context.plsqlRowShapes;
    const auto found = std::find(shapes.begin(), shapes.end(), columns);
    if (found != shapes.end())
        return static_cast<size_t>(found - shapes.begin());
    shapes.push_back(std::move(columns));
    return shapes.size() - 1;
}

bool InsideTable(const QString& source, int pos)
{
    int at = pos - 1;
    while (at >= 0 && source[at].isSpace())
        --at;
    if (at < 0 || source[at] != QLatin1Char('('))
        return false;
    --at;
    while (at >= 0 && source[at].isSpace())
        --at;
    const int end = at + 1;
    while (at >= 0 && (source[at].isLetterOrNumber() || source[at] == QLatin1Char('_')))
        --at;
    return source.mid(at + 1, end - at - 1).compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0;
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
