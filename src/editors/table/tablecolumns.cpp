#include "editors/table/tablecolumns.h"

#include "browser/qzobjectsession.h"
#include "platform/db/qzquery.h"

QStringList LoadTableColumns(TqzObjectSession& session, const QString& owner, const QString& table)
{
    TqzQuery* query = session.OpenSQLWithParams(
        QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
                       "ORDER BY COLUMN_ID"),
        {owner, table});
    QStringList columns;
    for (; !query->eof(); query->next())
        columns << query->fields(0).asString();
    query->close();
    return columns;
}
