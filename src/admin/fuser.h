#pragma once

// The USER editor: creates a user, changes its authentication, tablespaces, profile, account
// lock, password expiry, quotas, roles and system privileges, revokes its object privileges,
// drops it, or re-runs its whole DDL from the source page. The password is never read: a
// loaded user shows ten blanks in its place.

#include "admin/accountddl.h"
#include "admin/qzaccounteditor.h"

class QIODevice;
class TqzCheckBox;
class TqzRadioButton;
class TqzStringGrid;

class TfrmUser : public TqzAccountEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a user (empty name: a new one); an open window of that user comes to the
    // front instead and the call ends with the quiet stop.
    static TfrmUser* Create(TfrmObject& owner, const QString& name, TOpenMode mode);
    // Writes the user's CREATE USER script; nothing for a user that does not exist.
    static void GetScript(TfrmObject& owner, const QString& name, QIODevice& stream);

    TqzRadioButton* rdoPassYes() const { return m_rdoPassYes; }
    TqzRadioButton* rdoExternally() const { return m_rdoExternally; }
    TqzRadioButton* rdoGlobally() const { return m_rdoGlobally; }
    TqzStrEdit* txtPassword1() const { return m_txtPassword1; }
    TqzStrEdit* txtPassword2() const { return m_txtPassword2; }
    TqzStrEdit* txtExternalName() const { return m_txtExternalName; }
    TqzDropDownComboBox* cmbDefault() const { return m_cmbDefault; }
    TqzDropDownComboBox* cmbTemporary() const { return m_cmbTemporary; }
    TqzDropDownComboBox* cmbProfile() const { return m_cmbProfile; }
    TqzCheckBox* chkLock() const { return m_chkLock; }
    TqzCheckBox* chkPass() const { return m_chkPass; }
    TqzStringGrid* grdTBS() const { return m_grdTBS; }
    bool QuotaEditable() const { return FQuota; }
    QString OSPrm() const { return m_osPrm; }

    // The user as the controls hold it now.
    TqzUserDef Edited() const;
    void rdoPassClick() override;

protected:
    void PrepareQueries() override;
    bool LoadDefine() override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    QStringList DropLines() const override;
    QString ExistenceQuery() const override;
    QStringList DeleteOptions() const override;
    QString DeleteStatement(const QList<bool>& options) const override;
    bool CarriesPasswords() const override { return true; }

private:
    friend class TqzObjEditor;
    explicit TfrmUser(TfrmObject& owner);
    void BuildDefinePage();
    void LoadUser();
    void LoadQuotas(qint64 userId);
    void grdTBSSelectCell(int col);

    TqzRadioButton* m_rdoPassYes = nullptr;
    TqzRadioButton* m_rdoExternally = nullptr;
    TqzRadioButton* m_rdoGlobally = nullptr;
    TqzStrEdit* m_txtPassword1 = nullptr;
    TqzStrEdit* m_txtPassword2 = nullptr;
    TqzStrEdit* m_txtExternalName = nullptr;
    QList<QWidget*> m_passwordRows;    // the labels and boxes of both passwords
    QList<QWidget*> m_externalNameRow; // the external name's label and box
    TqzDropDownComboBox* m_cmbDefault = nullptr;
    TqzDropDownComboBox* m_cmbTemporary = nullptr;
    TqzDropDownComboBox* m_cmbProfile = nullptr;
    TqzCheckBox* m_chkLock = nullptr;
    TqzCheckBox* m_chkPass = nullptr;
    TqzStringGrid* m_grdTBS = nullptr;
    bool FQuota = false;
    QString m_osPrm;
    TqzUserDef m_loaded; // the user as the last load left it
};
