#pragma once

// The ROLE editor: creates a role, chooses how it is enabled (no authentication, a password,
// external or global authentication), grants and revokes roles and system privileges to it,
// revokes its object privileges, drops it, or re-runs its whole DDL from the source page.

#include "admin/accountddl.h"
#include "admin/qzaccounteditor.h"

class QIODevice;
class TqzRadioButton;

class TfrmRole : public TqzAccountEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a role (empty name: a new one); an open window of that role comes to the
    // front instead and the call ends with the quiet stop.
    static TfrmRole* Create(TfrmObject& owner, const QString& name, TOpenMode mode);
    // Writes the role's CREATE ROLE script; nothing for a role that does not exist.
    static void GetScript(TfrmObject& owner, const QString& name, QIODevice& stream);

    TqzRadioButton* rdoPassNo() const { return m_rdoPassNo; }
    TqzRadioButton* rdoPassYes() const { return m_rdoPassYes; }
    TqzRadioButton* rdoExternally() const { return m_rdoExternally; }
    TqzRadioButton* rdoGlobally() const { return m_rdoGlobally; }
    TqzStrEdit* txtPassword1() const { return m_txtPassword1; }
    TqzStrEdit* txtPassword2() const { return m_txtPassword2; }

    TqzRoleAuth Auth() const;
    void rdoPassClick() override;

protected:
    void PrepareQueries() override;
    bool LoadDefine() override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    QStringList DropLines() const override;
    QString ExistenceQuery() const override;
    QString DeleteStatement(const QList<bool>& options) const override;
    bool CarriesPasswords() const override { return true; }

private:
    friend class TqzObjEditor;
    explicit TfrmRole(TfrmObject& owner);
    void BuildDefinePage();

    TqzRadioButton* m_rdoPassNo = nullptr;
    TqzRadioButton* m_rdoPassYes = nullptr;
    TqzRadioButton* m_rdoExternally = nullptr;
    TqzRadioButton* m_rdoGlobally = nullptr;
    TqzStrEdit* m_txtPassword1 = nullptr;
    TqzStrEdit* m_txtPassword2 = nullptr;
    TqzRoleAuth m_loadedAuth = TqzRoleAuth::None;
};
