#pragma once

// The DATABASE DESTINATION editor: the agent, connect information, enabled state and comment
// of a remote database destination. An enabled destination is disabled around its changes and
// enabled again after them.

#include "scheduler/windows/qzjobeditor.h"
#include "scheduler/windows/schemaobjectgroup.h"

class TqzCheckBox;
class TqzDropDownComboBox;
class TqzStrEdit;

class TfrmJobDBConnect : public TqzJobRecordEditor<TDBConnectInf>
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();
    static TfrmJobDBConnect* Create(TfrmObject& owner, const QString& schema, const QString& name,
                                    TOpenMode mode);

    TqzDropDownComboBox* cmbAgtSchema() const { return m_grpAgent->cmbSchema(); }
    TqzDropDownComboBox* cmbAgtObject() const { return m_grpAgent->cmbObject(); }
    TqzStrEdit* txtConnect() const { return m_txtConnect; }
    TqzCheckBox* chkEnabled() const { return m_chkEnabled; }
    TqzStrEdit* txtComment() const { return m_txtComment; }

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    void CheckCompile() override;
    bool DeleteHasForce() const override { return false; }

private:
    friend class TqzObjEditor;
    explicit TfrmJobDBConnect(TfrmObject& owner);
    TDBConnectInf Current() const override;
    TDBConnectInf Saved() const override;
    bool AgentSchemaShown() const;

    TqzSchemaObjectGroup* m_grpAgent = nullptr;
    TqzStrEdit* m_txtConnect = nullptr;
    TqzCheckBox* m_chkEnabled = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
};
