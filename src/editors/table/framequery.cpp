/*
 * Runs a frame's parameterised statement on a query that may be reused.
 */
#include "editors/table/framequery.h"

#include "common/qzoracle.h"
#include "platform/db/qzquery.h"

void OpenFrameQuery(TqzQuery& query, const QString& sql, const QStringList& values)
{
    query.close();
    // An unchanged text keeps its parameters; otherwise parameter creation is switched on before
    // the text is set.
    if (query.sql() != sql || !query.paramCreate()) {
        query.setParamCreate(true);
        query.setSQL(sql);
    }
    const bool wide = OCIVersion >= 900000000;
    TqzParams& params = query.params();
    for (int i = 0; i < params.count() && i < values.size(); ++i) {
        if (wide)
            params[i].setAsWideString(values[i]);
        else
            params[i].setAsString(values[i]);
    }
    query.open();
}
