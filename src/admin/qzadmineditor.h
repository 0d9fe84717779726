#pragma once

// The base of the administration editors (users, roles, profiles, rollback segments,
// tablespaces): object editors of objects that belong to no schema. On top of the object
// editor protocol it deletes at once through the object window, without preview or backup,
// after a question that may carry option boxes, and it refuses a typed script whose
// IDENTIFIED BY lacks a password before anything runs.

#include "editors/table/qzobjeditor.h"

#include <QStringList>

class TqzAdminEditor : public TqzObjEditor
{
    Q_OBJECT

public:
    void actDeleteExecute() override;

protected:
    TqzAdminEditor(TfrmObject& owner, const TqzEditorKind& kind);

    // Captions of the check boxes of the delete question ("CASCADE オプション"); none by default.
    virtual QStringList DeleteOptions() const { return {}; }
    // The statement of the delete, given the ticks of the delete question's boxes.
    virtual QString DeleteStatement(const QList<bool>& options) const = 0;
    // The statements of the delete, run in order; the one statement above by default.
    virtual QStringList DeleteStatements(const QList<bool>& options) const
    {
        return {DeleteStatement(options)};
    }
    // The editor's scripts carry passwords: a typed script must give each one.
    virtual bool CarriesPasswords() const { return false; }

    void CheckCompile() override;
    void GetSourceDrop(QStringList& s) override;
    // The DROP statement of a re-create.
    virtual QStringList DropLines() const = 0;
};
