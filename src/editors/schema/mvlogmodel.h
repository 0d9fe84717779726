#pragma once

// A materialized view log as the dictionary holds it and as its editor shows it. A log is
// named by its master table; what it records is one choice of three before 12.2 and a set of
// five marks with a list of recorded columns from 12.2 on.

#include "editors/schema/mviewstorage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TfrmObject;

// The marks of what a 12.2 log records, in list order.
enum TMViewLogKey { lkObjectId, lkPrimaryKey, lkRowid, lkSequence, lkCommitScn, lkCount };

struct TqzMViewLogDef
{
    QString LogTable;
    // Before 12.2: 0 PRIMARY KEY, 1 ROWID, 2 both, -1 none.
    int Key = 0;
    // From 12.2: the marks by TMViewLogKey, the recorded columns and the new values.
    QList<bool> Keys = QList<bool>(lkCount, false);
    QString KeyColumns;
    bool NewValues = false;

    bool operator==(const TqzMViewLogDef&) const = default;
};

struct TqzMViewLogLoad
{
    TqzMViewLogDef Def;
    TqzSegmentAttrs Storage;
};

// The captions of the key choice and of the marks, in their order.
QStringList MViewLogKeyChoices();
QStringList MViewLogKeyMarks();

// The log of a master table: from DBA_MVIEW_LOGS for a DBA, else from USER_MVIEW_LOGS, so
// that without DBA mode only the logs of the user's own tables are found. Binds :OWNER and
// :NAME (owner and master table).
QString MViewLogQuery(const TfrmObject& owner);

// The columns a 12.2 log records besides the key: the master's columns that its log table
// holds too, for this owner only. The log table is the one the dictionary named (a long
// master name is cut in it). Binds :OWNER, :NAME and :LOGTABLE (owner, master, log table).
QString MViewLogColumnQuery();
// The recorded-column text from the rows of that query (name, constraint type): quoted
// names separated by ", ", leaving out primary key columns while the key is recorded.
QString MViewLogColumnList(const QList<QStringList>& rows, bool primaryKey);

// The log of the master table; nothing when it has none that this user may see.
std::optional<TqzMViewLogLoad> LoadMViewLog(TfrmObject& owner, const QString& schema, const QString& table);
