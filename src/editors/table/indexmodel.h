#pragma once

// An index as the dictionary holds it and as the INDEX editor shows it: the index's own row,
// the columns of its table, its key columns and the expressions of a function-based key.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TqzObjectSession;

// The kinds of the editor's type box, in the box's order; the item's data.
enum TIndexKind { ikTable = 0, ikCluster = 1, ikFunction = 2 };

// The type box's caption of a kind.
QString IndexKindCaption(TIndexKind kind);

// One row of the index query, every value as text (blank where the version lacks it).
struct TqzIndexRow
{
    QString Uniqueness;
    QString TableType;
    QString IndexType;
    QString TableOwner;
    QString TableName;
    QString PctFree;
    QString IniTrans;
    QString MaxTrans;
    QString TablespaceName;
    QString InitialExtent;
    QString NextExtent;
    QString MinExtents;
    QString MaxExtents;
    QString PctIncrease;
    QString FreeLists;
    QString FreeListGroups;
    QString BufferPool;
    QString Logging;
    QString Duration;
    QString Visibility;
};

// What the definition page shows; the storage page's values live in the storage frame.
struct TqzIndexDef
{
    TIndexKind Kind = ikTable;
    bool Unique = false;
    bool Bitmap = false;
    bool Reverse = false;
    bool Visible = true;
    QString TableOwner;
    QString TableName;       // the cluster of a cluster index
    QStringList Columns;     // key columns of a table index, in key order
    QStringList Expressions; // lines of a function index's key

    bool operator==(const TqzIndexDef&) const = default;
};

// Picks the text for the database version: the first from `version` on, else the second.
using TqzVersionText = std::function<QString(int version, const QString& from, const QString& older)>;

// The index query: the columns older versions lack read as blanks; DBA_INDEXES for a DBA,
// else ALL_INDEXES. Binds :OWNER and :NAME.
QString IndexQuery(const TqzVersionText& verStr, bool dbaMode);
QString IndexColumnQuery();
QString IndexExpressionQuery();

// The kind a dictionary row stands for: a cluster's index, a function-based or domain index,
// else a table index.
TIndexKind IndexKindOf(const QString& tableType, const QString& indexType);
// The kind, flags and table of a row; key columns and expressions come separately.
TqzIndexDef IndexDefFromRow(const TqzIndexRow& row);

// The index's row; nothing when there is no such index.
std::optional<TqzIndexRow> LoadIndexRow(TqzObjectSession& session, const QString& schema,
                                        const QString& name);
// The key column names of an index in key order.
QStringList LoadIndexColumns(TqzObjectSession& session, const QString& schema, const QString& name);
// The key of a function index, a line per key column: a plain column as its quoted name, a
// hidden SYS_NC column as its expression (" DESC" after a descending one); a hidden column
// without an expression row gives no line.
QStringList LoadIndexExpressions(TqzObjectSession& session, const QString& schema, const QString& name);
