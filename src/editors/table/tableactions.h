#pragma once

// The table editor's commands on its table and on the nodes of its constraint tree: which
// commands the tree's popup offers, the statement, question and message of each, the DROP of
// the table, and the script of a move to new segments. Statements are text; the runs go
// through the object window or the editors' runner.

#include "editors/table/tabledata.h"
#include "editors/table/tablemodel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TfrmObject;
class QWidget;
class TqzDDLRunner;

// The node images of the constraint tree.
inline constexpr int kConstraintImage = TableImage::Constraint;
inline constexpr int kIndexImage = TableImage::Index;
inline constexpr int kInvisibleIndexImage = TableImage::InvisibleIndex;
inline constexpr int kTriggerImage = TableImage::Trigger;

// One node of the constraint tree: level 0 are the groups, level 1 the objects.
struct TConstNode
{
    int Level = 0;
    int Image = -1;
    QString Name;
    QString Status; // ENABLED/DISABLED, or for indexes VISIBLE/INVISIBLE
    QString Owner;
};

struct TConstMenuState
{
    bool Open = false;
    bool Delete = false;
    bool New = false;
    bool Enable = false;
    bool Disable = false;
    int NewImage = -1; // the image the New item shows; -1 none
};

// The popup's items for the selected node (none: null) of an existing table or a new one.
// Index visibility exists from 11.0 on.
TConstMenuState ConstPopupState(bool tableExists, const TConstNode* node, int dbVer);

// A command on a node: the question asked first (empty: none), whether No is its default,
// the statement and the message after it (empty: none).
struct TConstCommand
{
    QString Question;
    bool NoByDefault = false;
    QString Statement;
    QString DoneMessage;
};
enum class TConstAction { Delete, Enable, Disable };
// The command for a level-1 node of the table schema.table; none when the node's kind has no
// such command.
std::optional<TConstCommand> ConstNodeCommand(TConstAction action, const TConstNode& node,
                                              const QString& schema, const QString& table);
// Asks the command's question, runs its statement on the window's main session and shows its
// message. False when the user said No. Database errors propagate.
bool RunConstCommand(TfrmObject& owner, const TConstCommand& command);

// DROP TABLE schema.table with CASCADE CONSTRAINTS and PURGE as chosen.
QString DropTableStatement(const QString& schema, const QString& table, bool cascade, bool purge);
// Asks whether to drop the table, with the CASCADE CONSTRAINTS choice and, from 10.0 on, the
// PURGE choice; Yes drops it and tells so. True when the table was dropped.
bool DeleteTable(TfrmObject& owner, const QString& schema, const QString& table);

// Asks for a file (offered as schema.table.sql in the folder of the last save) and saves the
// table's CREATE lines there without a byte-order mark, ".sql" added to a name without a
// known extension; the folder is kept for the next save. False when the user cancelled.
// File errors propagate and leave an existing file as it was.
bool SaveTableScript(QWidget* parent, const QString& schema, const QString& table, const QStringList& lines);

// The choices of the move dialog.
enum class TIndexMove { Rebuild = 0, RebuildOnline = 1, Keep = 2 };
struct TMoveChoice
{
    bool Online = false;
    TIndexMove Indexes = TIndexMove::Keep;
};

// The move script: the storage frame's MOVE lines closed by "/", then, unless the indexes
// are kept, ALTER INDEX ... REBUILD [ONLINE] of each index, each closed by "/". Empty when
// the MOVE lines are empty.
QStringList MoveTableScript(QStringList moveLines, const QList<TTableIndexRef>& indexes,
                            TIndexMove indexMove);

// Previews and runs a move script through the runner, without source backups. True when it
// ran (whatever its outcome), so that the editor reloads.
bool RunMoveScript(const QStringList& script, const QString& schema, const QString& table,
                   TqzDDLRunner& runner);
