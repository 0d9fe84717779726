// The views of the instance's sessions, locks, waits and shared statements. Their rows come
// from the instance tables when the statement runs, so they show every process on the
// database as it stands.

#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/instance/sampleinstanceviews.h"

namespace sample::dictionary {

namespace {

void addInstanceView(DictionaryRegistry& registry, const char* name, const char* columns, const char* table)
{
    QStringList names;
    for (const ColumnDef& c : Columns(columns))
        names << SqliteQuote(c.name);
    AddView(registry, name, columns,
            QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), QLatin1String(table)),
            true);
}

} // namespace

void RegisterSessionViews(DictionaryRegistry& registry)
{
    namespace v = instance::views;
    addInstanceView(registry, "V$SESSION", v::session, "QS_SESSION");
    addInstanceView(registry, "V$PROCESS", v::process, "QS_PROCESS");
    addInstanceView(registry, "V$LOCK", v::lock, "QS_LOCK");
    addInstanceView(registry, "V$LOCKED_OBJECT", v::lockedObject, "QS_LOCKED_OBJECT");
    addInstanceView(registry, "V$SESSION_WAIT", v::sessionWait, "QS_SESSION_WAIT");
    addInstanceView(registry, "V$SQL", v::sql, "QS_SQL");
    addInstanceView(registry, "V$SQLAREA", v::sqlArea, "QS_SQLAREA");
    addInstanceView(registry, "V$SQLTEXT", v::sqlText, "QS_SQLTEXT");
    addInstanceView(registry, "V$SQLTEXT_WITH_NEWLINES", v::sqlText, "QS_SQLTEXT");
    addInstanceView(registry, "V$OPEN_CURSOR", v::openCursor, "QS_OPEN_CURSOR");
}

} // namespace sample::dictionary
