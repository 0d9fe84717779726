#pragma once

// The base of the scheduler object editors: one scheduler object of one connection, read from
// the scheduler views and changed through one anonymous block of package calls that the
// statement library builds from the editor's values against the values of its last load. An
// editor gives its controls, its load and its statements through the hooks; the base holds
// the rest of the frame (duplicate test, captions, load with its "not found" stop, apply with
// the no-change message, delete with its question, window size). Editors are found by object
// type code through TqzJobEditors.

#include "editors/table/qzobjeditor.h"
#include "scheduler/qzjob.h"
#include "scheduler/qzjobrecord.h"

#include <functional>

class QCheckBox;
class TqzQuery;
class TqzStrEdit;

// What a scheduler editor tells the base about itself.
struct TqzJobEditorKind
{
    TqzEditorKind Editor;
    QString MenuCaption; // the menu's text before "(&O)"
    QString ObjectWord;  // the delete question's and message's object: "ジョブクラス"
    TJobSQLType LoadKind;
};

class TqzJobEditor : public TqzObjEditor
{
    Q_OBJECT

public:
    const TqzJobEditorKind& JobKind() const { return m_jobKind; }
    void actDeleteExecute() override;

protected:
    TqzJobEditor(TfrmObject& owner, const TqzJobEditorKind& kind);

    // --- hooks ---
    // Every definition control to its default for a new object (with the version's gates).
    virtual void InitControls() = 0;
    // The load query's parameters by position: schema and name.
    virtual QStringList LoadParams() const { return {Schema(), ObjectName()}; }
    // The load row into the controls.
    virtual void LoadRow(TqzQuery& row) = 0;
    // The controls whose values an alter compares with the values of the last load.
    virtual QList<QWidget*> TrackedControls() const = 0;
    // The library's text of the create and of the alter (blank: nothing changed).
    virtual QString CreateText() = 0;
    virtual QString AlterText() = 0;
    // The drop; force from the question's box when the editor offers one.
    virtual QString DropText(bool force) = 0;
    // The delete asks with the "FORCE オプション" box.
    virtual bool DeleteHasForce() const { return true; }

    // A record of the kind for the library, filled with the schema and name.
    template <class Inf> Inf NamedRecord() const
    {
        Inf inf;
        inf.sSchema = Schema();
        inf.sObject = ObjectName();
        return inf;
    }
    // A tracked control: a change marks the editor modified, a load saves its value.
    template <class W> W* Track(W* control)
    {
        WatchChanges(control);
        return control;
    }
    int DBVerEx() const;
    // Refuses an end date at or before the start date, when either is new or changed.
    void CheckDateOrder(const TqzStrEdit* start, TqzStrEdit* end);
    static bool Checked(const QCheckBox* box);
    static bool SavedChecked(const QCheckBox* box);

    bool LoadDefine() final;
    void GetSourceCreate(QStringList& s) final;
    void GetSourceAlter(QStringList& s) final;
    void GetSourceDrop(QStringList& /*s*/) final {}
    bool DropsBeforeCreate() const final { return false; }
    QList<QWidget*> ExistingOnlyPages() const final { return {}; }

private:
    static void AddBlock(QStringList& s, const QString& text);

    TqzJobEditorKind m_jobKind;
};

// An editor whose create, alter and drop are those of its record kind: it gives the record
// of its controls as they stand and as last loaded.
template <class Inf> class TqzJobRecordEditor : public TqzJobEditor
{
protected:
    using TqzJobEditor::TqzJobEditor;

    virtual Inf Current() const = 0;
    virtual Inf Saved() const = 0;

    QString CreateText() override { return TJobRecord<Inf>::Create(Current(), DBVerEx()); }
    QString AlterText() override { return TJobRecord<Inf>::Alter(Current(), Saved(), DBVerEx()); }
    QString DropText(bool force) override
    {
        return TJobRecord<Inf>::Drop(NamedRecord<Inf>(), force, DBVerEx());
    }
};

// The scheduler editors by object type code: the job information window opens them through
// it, and every editor registers itself.
class TqzJobEditors
{
public:
    using Opener = std::function<QWidget*(TfrmObject& owner, const QString& schema, const QString& name,
                                          TOpenMode mode)>;
    static void Register(int objectType, Opener opener);
    static void Unregister(int objectType);
    // The editor of the type for the object; null when no editor serves the type.
    static QWidget* Open(int objectType, TfrmObject& owner, const QString& schema, const QString& name,
                         TOpenMode mode);
    static bool Has(int objectType);
};
