#pragma once

// A PRIMARY KEY, UNIQUE, FOREIGN KEY or CHECK constraint as the dictionary holds it and as
// the constraint editor shows it, and the dictionary reads behind that editor.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TqzObjectSession;

// The kinds in the order of the editor's type box.
enum class TConstKind { Primary = 0, Unique = 1, Foreign = 2, Check = 3 };

// ON DELETE of a foreign key, in the order of the editor's radio group.
enum class TDeleteAction { Cascade = 0, SetNull = 1, NoAction = 2 };

// One key column of a foreign key: the parent's column and the constrained table's column.
struct TForeignColumn
{
    QString Parent;
    QString Child;
    bool operator==(const TForeignColumn&) const = default;
};

struct TqzConstraintDef
{
    QString Table;
    TConstKind Kind = TConstKind::Primary;
    bool Enabled = true;
    QString Condition;   // CHECK
    QStringList Columns; // PRIMARY KEY and UNIQUE, in key order
    QString RefOwner;    // FOREIGN KEY: the parent's owner
    QString RefTable;    // the parent table
    QString RefKey;      // the referenced constraint (loaded) or index (chosen)
    TDeleteAction DeleteAction = TDeleteAction::Cascade;
    QList<TForeignColumn> ForeignColumns; // in key order

    bool operator==(const TqzConstraintDef&) const = default;
};

// The kind of a dictionary CONSTRAINT_TYPE ("P", "U", "R", "C"); nothing for the others.
std::optional<TConstKind> ConstKindOfType(const QString& constraintType);
// The action of a DELETE_RULE: CASCADE, SET NULL, anything else NO ACTION.
TDeleteAction DeleteActionOfRule(const QString& deleteRule);

// The constraint with its key columns, or its parent key and both column lists; nothing when
// there is no such constraint or it is of another kind (NOT NULL and the like show as CHECK).
std::optional<TqzConstraintDef> LoadConstraint(TqzObjectSession& session, const QString& schema,
                                               const QString& name);

// The columns of a constraint in key position order, with the table they belong to.
struct TConstraintColumns
{
    QString Table;
    QStringList Columns;
};
TConstraintColumns LoadConstraintColumns(TqzObjectSession& session, const QString& owner,
                                         const QString& name);

// The index names of a table, in the order the dictionary returns them.
QStringList LoadTableIndexes(TqzObjectSession& session, const QString& owner, const QString& table);

// The attributes of the index that carries a key, looked up under the constraint's own name;
// texts as the dictionary gives them (sizes in bytes).
struct TConstraintIndex
{
    QString PctFree, IniTrans, MaxTrans, Tablespace, Initial, Next, MinExtents, MaxExtents, PctIncrease,
        FreeLists, FreeListGroups, BufferPool, Logging, Duration;
};
// The dictionary statement, by the database version and the DBA mode; binds :OWNER, :NAME.
QString ConstraintIndexQuery(const TqzObjectSession& session);
std::optional<TConstraintIndex> LoadConstraintIndex(TqzObjectSession& session, const QString& schema,
                                                    const QString& name);
