#include "platform/db/sample/plsql/plsqlbindvalue.h"

#include "platform/db/sample/samplecaseless.h"
#include "platform/db/sample/sampledatetime.h"

namespace sample::plsql {

qzdb::BindVariable BindOfValue(const QString& name, const QVariant& value)
{
    qzdb::BindVariable b;
    SetBindValue(b, name, value);
    return b;
}

void SetBindValue(qzdb::BindVariable& b, const QString& name, QVariant value)
{
    if (!SameTextData(b.name, name))
        b.name = name; // a statement run again binds the same names

    b.direction = qzdb::BindDirection::In;
    b.maxSize = 0;
    b.values.resize(1);
    if (value.typeId() == qMetaTypeId<OraInterval>()) {
        b.type = qzdb::OraType::Varchar2;
        b.values.front() = IntervalText(value.value<OraInterval>());
        return;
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
    b.values.front() = std::move(value);
}

} // namespace sample::plsql
