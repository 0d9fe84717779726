#pragma once

// The DDL of an object as the actions on the object list use it: whether its type has a
// script writer at all, its text, its lines, and which objects write no script of their own.

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class TfrmObject;

// Scripts written one after another on a window (a comparison of schemas): while a batch is
// open, a script writer may keep what it builds for one script (its hidden editor) and use it
// again for the next; what was kept goes when the batch ends. Batches on one window nest.
class TqzScriptBatch
{
public:
    explicit TqzScriptBatch(TfrmObject& window);
    ~TqzScriptBatch();
    TqzScriptBatch(const TqzScriptBatch&) = delete;
    TqzScriptBatch& operator=(const TqzScriptBatch&) = delete;

    // The innermost batch open on the window; null when there is none.
    static TqzScriptBatch* Of(const TfrmObject& window);

    // Hands over what was kept under the key (null when nothing was): a writer that calls
    // itself again meanwhile finds nothing and builds its own.
    std::unique_ptr<QObject> Take(const QString& key);
    // Keeps the object under the key until the batch ends or it is taken.
    void Keep(const QString& key, std::unique_ptr<QObject> object);

private:
    const TfrmObject& m_window;
    TqzScriptBatch* m_outer;
    std::map<QString, std::unique_ptr<QObject>> m_kept;
};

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
