#pragma once

// The DDL of an object as the actions on the object list use it: whether its type has a
// script writer at all, its text, its lines, and which objects write no script of their own.

#include <QString>
#include <QStringList>

class TfrmObject;

// Whether an editor that writes scripts is registered for the objects of the type code.
bool HasScriptWriter(int objectType);

// The object's DDL as the window's script writers produce it (empty when there is none);
// written, when given, tells whether the writer wrote the script (TfrmObject::OutputScript).
QString OutputScriptText(TfrmObject& window, int objectType, const QString& schema, const QString& objectName,
                         const QString& newSchema = QString(), const QString& newObjectName = QString(),
                         bool* written = nullptr);

// The lines of a script text; a line break at its end starts no further line.
QStringList ScriptLines(const QString& text);

// Whether the index implements a primary key or unique constraint of the same owner and
// name: its DDL is written with the table's constraint.
bool IsKeyConstraintIndex(TfrmObject& window, const QString& owner, const QString& name);
// Whether a list item of the type and name writes no script of its own: partitions, and the
// indexes of primary keys and unique constraints.
bool WritesNoOwnScript(TfrmObject& window, int objectType, const QString& owner, const QString& name);
