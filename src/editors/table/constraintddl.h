#pragma once

// The statements of the constraint editor: pure text, one clause a line, each statement
// followed by a line "/".

#include "editors/table/constraintmodel.h"

#include <QString>
#include <QStringList>

#include <optional>

// The names an ADD statement writes, each already quoted and prefixed as the caller chose.
struct TConstraintTarget
{
    QString Table;    // schema prefix and table
    QString Name;     // the constraint
    QString RefTable; // FOREIGN KEY: referenced prefix and parent table
};

// ALTER TABLE ... ADD CONSTRAINT with the clause of the kind and ENABLE or DISABLE. A key
// given `indexStorage` writes "USING INDEX" and those lines after its column list. A CHECK
// condition keeps its line breaks: a "--" comment or a literal that spans lines stays intact.
QStringList ConstraintAddLines(const TqzConstraintDef& def, const TConstraintTarget& target,
                               const std::optional<QStringList>& indexStorage);
// ALTER TABLE ... DROP CONSTRAINT, always with the schema.
QStringList ConstraintDropLines(const QString& schema, const QString& table, const QString& name);
// ALTER TABLE ... MODIFY CONSTRAINT ... ENABLE or DISABLE, always with the schema.
QStringList ConstraintStatusLines(const QString& schema, const QString& table, const QString& name,
                                  bool enabled);
// Whether the edit changed the enabled state and nothing else of the constraint (its index
// storage being unchanged too).
bool ConstraintStatusOnly(const TqzConstraintDef& loaded, const TqzConstraintDef& edited);
// The lines of an ADD statement after "USING INDEX" up to its "/", each indented by eight
// blanks: what a CREATE TABLE writes after the constraint's own clause.
QStringList ConstraintStorageLines(const QStringList& addLines);
