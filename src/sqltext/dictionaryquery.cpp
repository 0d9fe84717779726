#include "dictionaryquery.h"

#include "common/qzoracle.h"
#include "platform/db/qzquery.h"

void OpenDictionaryQuery(TqzQuery& query, const QString& sql, std::initializer_list<TqzDictionaryBind> binds)
{
    query.close();
    // The same text again keeps the prepared statement and its parameters.
    if (query.sql() != sql || !query.paramCreate()) {
        query.setParamCreate(true);
        query.setSQL(sql);
    }
    const bool wide = OCIVersion >= 900000000;
    for (const TqzDictionaryBind& bind : binds) {
        TqzParam& param = query.paramByName(QString::fromLatin1(bind.first));
        if (wide)
            param.setAsWideString(bind.second);
        else
            param.setAsString(bind.second);
    }
    query.open();
}

bool DictionaryHasRow(TqzQuery& query, const QString& sql, std::initializer_list<TqzDictionaryBind> binds)
{
    OpenDictionaryQuery(query, sql, binds);
    return !query.eof();
}
