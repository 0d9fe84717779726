#pragma once

// The base of the administration editors (users, roles, profiles, rollback segments,
// tablespaces): object editors of objects that belong to no schema. On top of the object
// editor protocol it deletes at once through the object window, without preview or backup,
// after a question that may carry option boxes, and it refuses a typed script whose
// IDENTIFIED BY lacks a password before anything runs. After a compile or delete that failed
// part way it says which statements ran, brings back online what the run took offline, and goes
// on with the object as it now stands.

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

    // An editor without edits follows a change of its object made from another window (taken
    // online or offline from the storage window, say); its own notices pass it by.
    bool ListsObjects(int objType) const override;
    void CheckCompile() override;
    void GetSourceDrop(QStringList& s) override;
    void AfterCompile() override;
    void CompileFailed() override;
    // Tells the windows of the connection that list objects of the editor's type.
    void NotifyChanged();
    // The DROP statement of a re-create.
    virtual QStringList DropLines() const = 0;
    // A dictionary query with the bind :NAME that returns a row while the object exists.
    virtual QString ExistenceQuery() const = 0;
    // A re-create or delete that takes the object offline first: the statement that does it and
    // the one that brings the object back (empty when it was offline as loaded). None by default.
    struct TqzOfflineStep
    {
        QString Offline;
        QString Online;
    };
    virtual TqzOfflineStep RecreateOffline() const { return {}; }
    bool ObjectExists() const;
    // After a run that failed part way (with the error when the editor ran it itself): says
    // which statements ran and brings back online what the run took offline. Tells the lists;
    // returns whether the object still exists.
    bool ReportPartialRun(const QStringList& ran, const QString& error, bool deleting);

private:
    int NotifiedType() const;

    bool m_notifying = false;
};
