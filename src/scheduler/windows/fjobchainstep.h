#pragma once

// The STEP editor: one step of a chain, what it runs (a program, an event schedule or another
// chain), its credential and destination and its five flags. A new step is defined and then
// given its attributes; an existing one changes only its flags, credential and destination.

#include "scheduler/windows/qzchainitemeditor.h"
#include "scheduler/windows/schemaobjectgroup.h"

class TqzCheckBox;
class TqzComboBox;
class TqzDropDownComboBox;

class TfrmJobStep : public TqzChainItemEditor
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();

    TqzComboBox* cmbStepType() const { return m_cmbStepType; }
    QGroupBox* grpProgram() const { return m_grpProgram; }
    QGroupBox* grpCredential() const { return m_grpCredential; }
    QGroupBox* grpDestination() const { return m_grpDestination; }
    TqzDropDownComboBox* cmbProgramSchema() const { return m_grpProgram->cmbSchema(); }
    TqzDropDownComboBox* cmbProgramObject() const { return m_grpProgram->cmbObject(); }
    TqzDropDownComboBox* cmbCreSchema() const { return m_grpCredential->cmbSchema(); }
    TqzDropDownComboBox* cmbCreObject() const { return m_grpCredential->cmbObject(); }
    TqzDropDownComboBox* cmbDesSchema() const { return m_grpDestination->cmbSchema(); }
    TqzDropDownComboBox* cmbDesObject() const { return m_grpDestination->cmbObject(); }
    TqzCheckBox* chkSkip() const { return m_chkSkip; }
    TqzCheckBox* chkPause() const { return m_chkPause; }
    TqzCheckBox* chkPauseBefore() const { return m_chkPauseBefore; }
    TqzCheckBox* chkRestartOnRecovery() const { return m_chkRestartOnRecovery; }
    TqzCheckBox* chkRestartOnFailure() const { return m_chkRestartOnFailure; }

    void ChangedIsNew() override;
    QStringList BuildScript() override;
    // The names a drop-down of the target, credential or destination name box offers now.
    QStringList TargetNames() const;
    QStringList CredentialNames() const;
    QStringList DestinationNames() const;

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    void CheckCompile() override;
    QString DropText(bool force) override;

private:
    friend class TqzChainItemEditor;
    TfrmJobStep(TfrmObject& owner, const QString& chain);
    void ShowStepType();
    QStringList Names(const QString& sql, const QString& owner) const;
    TChainStepInf Current() const;
    TChainStepInf Saved() const;

    TqzComboBox* m_cmbStepType = nullptr;
    TqzSchemaObjectGroup* m_grpProgram = nullptr;
    TqzSchemaObjectGroup* m_grpCredential = nullptr;
    TqzSchemaObjectGroup* m_grpDestination = nullptr;
    TqzCheckBox* m_chkSkip = nullptr;
    TqzCheckBox* m_chkPause = nullptr;
    TqzCheckBox* m_chkPauseBefore = nullptr;
    TqzCheckBox* m_chkRestartOnRecovery = nullptr;
    TqzCheckBox* m_chkRestartOnFailure = nullptr;
};
