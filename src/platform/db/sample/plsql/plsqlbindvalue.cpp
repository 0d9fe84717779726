#include "platform/db/sample/plsql/plsqlbindvalue.h"

#include "platform/db/sample/sampledatetime.h"

namespace sample::plsql {

qzdb::BindVariable BindOfValue(const QString& name, const QVariant& value)
{
    qzdb::BindVariable b;
    b.name = name;
    if (value.typeId() == qMetaTypeId<OraInterval>()) {
        b.type = qzdb::OraType::Varchar2;
        b.values = {IntervalText(value.value<OraInterval>())};
        return b;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        b.type = qzdb::OraType::Number;
        break;
    case QMetaType::QDateTime:
        b.type = qzdb::OraType::Date;
        break;
    case QMetaType::QByteArray:
        b.type = qzdb::OraType::Raw;
        break;
    default:
        b.type = qzdb::OraType::Varchar2;
    }
    b.values = {value};
    return b;
}

} // namespace sample::plsql
