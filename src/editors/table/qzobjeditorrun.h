#pragma once

// What every object editor does with the statements it built, kept apart from the window so
// that the order of preview, backups, run and reload can be tested with a fake runner: the
// runner is the one seam between an editor and the database windows.

#include "browser/objectgrant.h"
#include "shell/ddlscript.h"
#include "shell/qzforms.h"

#include <QString>
#include <QStringList>

class QIODevice;
class TfrmObject;
class TqzObjectSession;

// The object a script changes, as the preview and the source backups name it.
struct TqzScriptTarget
{
    QString Schema;
    QString Name;
    int ObjType = 0;
    bool Existing = false; // only an existing object gets a backup before the change
};

// The windows and services a compile goes through, in the order the compile calls them.
class TqzDDLRunner
{
public:
    virtual ~TqzDDLRunner() = default;
    // Shows the script when previews are on; false when the user cancelled.
    virtual bool Preview(const QStringList& script, const TqzScriptTarget& target) = 0;
    virtual void SaveBefore(const TqzScriptTarget& target) = 0;
    // Runs the script (consumed) and returns once the run is over.
    virtual TqzDDLOutcome Execute(QStringList& script) = 0;
    virtual void SaveAfter(const TqzScriptTarget& target) = 0;
};

// The real thing: the preview window, the object window's source backups and the execution
// window on the object window's main session.
class TqzWindowDDLRunner : public TqzDDLRunner
{
public:
    explicit TqzWindowDDLRunner(TfrmObject& owner)
        : m_owner(owner)
    {
    }
    bool Preview(const QStringList& script, const TqzScriptTarget& target) override;
    void SaveBefore(const TqzScriptTarget& target) override;
    TqzDDLOutcome Execute(QStringList& script) override;
    void SaveAfter(const TqzScriptTarget& target) override;

private:
    TfrmObject& m_owner;
};

enum class TqzCompileResult {
    NothingToRun, // the script holds only blanks
    Cancelled,    // the preview was cancelled: nothing ran
    Failed,       // a statement failed or the run was stopped: no after-backup
    Applied,      // every statement ran
};

// Takes a built script through preview, the backup before the change, the run and the backup
// after it. A failure of any step but the run raises and ends the sequence there. `outcome`,
// when given, receives what the run came to (nothing ran: no blocks).
TqzCompileResult RunCompileScript(QStringList script, const TqzScriptTarget& target, TqzDDLRunner& runner,
                                  TqzDDLOutcome* outcome = nullptr);
// The statements of `script` that a run with that outcome sent and that raised no error, each
// block's lines joined by "\n".
QStringList StatementsRun(QStringList script, const TqzDDLOutcome& outcome);
// The opening lines of what is said after a run that failed part way: the heading, then the
// first line of each statement that ran, indented, secrets masked.
QStringList PartialRunLines(const QStringList& ran);

// Writes an editor's script-output lines into a stream: empty lines removed when the script
// options ask for it, each line ended by CR LF, in the stream's encoding (WriteScriptText).
void WriteEditorScript(QIODevice& stream, QStringList lines);

// The schema prefixes of script output. Names follow the same rules as in an editor window
// in script mode, so a plain form in that mode gives them (the rules live in TqzForm).
class TqzScriptNaming
{
public:
    explicit TqzScriptNaming(TfrmObject& owner);
    // The prefix of the object's own name.
    QString Prefix(const QString& schema) const { return m_form.GetSchemaPrefix(schema); }
    // The prefix of a name the object refers to, owned by `schema`, the object being owned by
    // `baseSchema`.
    QString RefPrefix(const QString& schema, const QString& baseSchema) const
    {
        return m_form.GetRefSchemaPrefix(schema, baseSchema);
    }

private:
    TqzForm m_form;
};

// The object privileges granted on an object, read before a re-create so that they can be
// granted again: from DBA_TAB_PRIVS for a DBA, else from ALL_TAB_PRIVS.
QList<TqzGrantRow> LoadObjectGrants(TqzObjectSession& session, const QString& schema, const QString& name);
