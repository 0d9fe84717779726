#pragma once

// The CREDENTIAL editor: the user name, password, database role, Windows domain, enabled
// state and comment of a scheduler credential (through DBMS_CREDENTIAL from 12.1.0.2). The
// password is never read back: a loaded credential shows a placeholder, which sends nothing
// while it stands.

#include "scheduler/windows/qzjobeditor.h"

class TqzCheckBox;
class TqzComboBox;
class TqzStrEdit;

class TfrmJobCredentials : public TqzJobRecordEditor<TCredentialInf>
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();
    static TfrmJobCredentials* Create(TfrmObject& owner, const QString& schema, const QString& name,
                                      TOpenMode mode);

    TqzStrEdit* txtUserName() const { return m_txtUserName; }
    TqzStrEdit* txtPassword() const { return m_txtPassword; }
    TqzComboBox* cmbDBRole() const { return m_cmbDBRole; }
    TqzStrEdit* txtWinDomain() const { return m_txtWinDomain; }
    TqzCheckBox* chkEnabled() const { return m_chkEnabled; }
    TqzStrEdit* txtComment() const { return m_txtComment; }

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    void CheckCompile() override;

private:
    friend class TqzObjEditor;
    explicit TfrmJobCredentials(TfrmObject& owner);
    TCredentialInf Current() const override;
    TCredentialInf Saved() const override;

    TqzStrEdit* m_txtUserName = nullptr;
    TqzStrEdit* m_txtPassword = nullptr;
    TqzComboBox* m_cmbDBRole = nullptr;
    TqzStrEdit* m_txtWinDomain = nullptr;
    TqzCheckBox* m_chkEnabled = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
};
