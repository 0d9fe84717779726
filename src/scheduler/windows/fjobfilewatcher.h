/*
 * Declares an editor on the shared job record template, with TFileWatcherInf as the record that
 * two const overrides return by value. The widget pointers start out null and the accessors hand
 * them out unchecked. Credential and destination each live in a schema and object pair widget, so
 * four accessors forward through those two groups.
 */
#pragma once

// The FILE WATCHER editor: the watched directory and file name, the credential, the
// destination (a remote agent), the minimum file size with its unit, the steady-state period
// (or none), the enabled flag and the comment.

#include "scheduler/windows/qzjobeditor.h"
#include "scheduler/windows/schemaobjectgroup.h"

class QLabel;
class TqzCheckBox;
class TqzComboBox;
class TqzDropDownComboBox;
class TqzNumEdit;
class TqzStrEdit;

class TfrmJobFileWatcher : public TqzJobRecordEditor<TFileWatcherInf>
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();
    static TfrmJobFileWatcher* Create(TfrmObject& owner, const QString& schema, const QString& name,
                                      TOpenMode mode);

    TqzStrEdit* txtDirPath() const { return m_txtDirPath; }
    TqzStrEdit* txtFile() const { return m_txtFile; }
    // Dereferences the group, so this accessor and the three after it may be called only once
    // m_grpCre and m_grpDes are set. The accessors that return a member directly would just give
    // null before that.
    TqzDropDownComboBox* cmbCreSchema() const { return m_grpCre->cmbSchema(); }
    TqzDropDownComboBox* cmbCreObject() const { return m_grpCre->cmbObject(); }
    TqzDropDownComboBox* cmbDesSchema() const { return m_grpDes->cmbSchema(); }
    TqzDropDownComboBox* cmbDesObject() const { return m_grpDes->cmbObject(); }
    TqzNumEdit* txtFileMinSize() const { return m_txtFileMinSize; }
    TqzComboBox* cmbFileMinSize() const { return m_cmbFileMinSize; }
    TqzStrEdit* txtFilePeriodValue() const { return m_txtFilePeriodValue; }
    TqzCheckBox* chkFilePeriod() const { return m_chkFilePeriod; }
    QLabel* lblFilePeriodNull() const { return m_lblFilePeriodNull; }
    TqzCheckBox* chkEnabled() const { return m_chkEnabled; }
    TqzStrEdit* txtComment() const { return m_txtComment; }

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    void CheckCompile() override;

private:
    friend class TqzObjEditor;
    // Private, so other code cannot construct the editor itself: it goes through Create, or
    // through TqzObjEditor, which the friend declaration lets in.
    explicit TfrmJobFileWatcher(TfrmObject& owner);
    void ShowPeriod();
    // Returned by value, so the caller holds a snapshot that later edits in the form do not touch.
    TFileWatcherInf Current() const override;
    TFileWatcherInf Saved() const override;

    TqzStrEdit* m_txtDirPath = nullptr;
    TqzStrEdit* m_txtFile = nullptr;
    TqzSchemaObjectGroup* m_grpCre = nullptr;
    TqzSchemaObjectGroup* m_grpDes = nullptr;
    TqzNumEdit* m_txtFileMinSize = nullptr;
    TqzComboBox* m_cmbFileMinSize = nullptr;
    TqzStrEdit* m_txtFilePeriodValue = nullptr;
    TqzCheckBox* m_chkFilePeriod = nullptr;
    QLabel* m_lblFilePeriodNull = nullptr;
    TqzCheckBox* m_chkEnabled = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
};
