#include "platform/db/sample/commands/sampleblock.h"

#include "platform/db/sample/plsql/plsqlinterpreter.h"

namespace sample {

bool IsAnonymousBlock(const QString& sql)
{
    const QString start = sql.trimmed().left(8).toUpper();
    return start.startsWith(QLatin1String("BEGIN")) || start.startsWith(QLatin1String("DECLARE")) ||
           start.startsWith(QLatin1String("<<"));
}

void CheckAnonymousBlock(SampleSession& session, const QString& sql)
{
    plsql::CheckBlock(session, sql);
}

void RunAnonymousBlock(SampleSession& session, const QString& sql,
                       const std::vector<qzdb::BindVariable>& binds, int row, SampleSession::Result& result)
{
    plsql::RunBlock(session, sql, binds, row, result);
}

} // namespace sample
