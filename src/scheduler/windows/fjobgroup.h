#pragma once

// The GROUP editor: a group of database destinations, external destinations or windows, its
// members chosen in a picker (available objects left, chosen members right, in the order they
// are written), its enabled state and comment. Members change by difference: the members
// taken away are removed and the new ones added. A window group belongs to SYS.

#include "scheduler/windows/qzjobeditor.h"
#include "scheduler/windows/schemaobjectgroup.h"

class QLineEdit;
class QToolBar;
class TqzCheckBox;
class TqzComboBox;
class TqzDropDownComboBox;
class TqzListView;
class TqzStrEdit;

class TfrmJobGroup : public TqzJobRecordEditor<TGroupInf>
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();
    static TfrmJobGroup* Create(TfrmObject& owner, const QString& schema, const QString& name,
                                TOpenMode mode);

    TqzComboBox* cmbType() const { return m_cmbType; }
    TqzCheckBox* chkEnabled() const { return m_chkEnabled; }
    TqzStrEdit* txtComment() const { return m_txtComment; }
    QGroupBox* grpCredentials() const { return m_grpCredentials; }
    TqzDropDownComboBox* cmbCreSchema() const { return m_grpCredentials->cmbSchema(); }
    TqzDropDownComboBox* cmbCreObject() const { return m_grpCredentials->cmbObject(); }
    TqzListView* lstAll() const { return m_lstAll; }
    TqzListView* lstSelect() const { return m_lstSelect; }
    // The chosen rows as members, in their order.
    TMemberInf ChosenMembers() const;

    void btnInsAllClick();
    void btnInsClick();
    void btnDelClick();
    void btnDelAllClick();
    void btnUpTopClick();
    void btnUpClick();
    void btnDownClick();
    void btnDownLastClick();

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    void CheckCompile() override;
    QString AlterText() override;
    void AfterCompile() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzObjEditor;
    explicit TfrmJobGroup(TfrmObject& owner);
    bool IsWindowGroup() const;
    void TypeChanged();
    void SetMemberList();
    void AppendChosen(const TMemberDetails& member);
    void InsertRows(bool all);
    void Reorder(QList<int> (*order)(const QList<bool>&));
    TGroupInf Current() const override;
    TGroupInf Saved() const override;

    QString m_schema; // the schema the editor was opened with
    TMemberInf m_loaded;
    bool m_closeAfterCreate = false;
    TqzComboBox* m_cmbType = nullptr;
    TqzCheckBox* m_chkEnabled = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
    TqzSchemaObjectGroup* m_grpCredentials = nullptr;
    QLineEdit* m_txtAllFind = nullptr;
    QLineEdit* m_txtSelFind = nullptr;
    TqzListView* m_lstAll = nullptr;
    TqzListView* m_lstSelect = nullptr;
    QToolBar* m_tolUpDown = nullptr;
};
