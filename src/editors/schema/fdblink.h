#pragma once

// The DATABASE LINK editor: shows, creates, re-creates, drops and tests a private or public
// database link. A link cannot be altered: any change of an existing link drops it and
// creates it again. Only the login user's own links and public links can be changed. The
// password is never read back: a loaded link shows ten blanks in its place.

#include "editors/schema/dblinkmodel.h"
#include "editors/table/qzobjeditor.h"

class QIODevice;
class TqzCheckBox;
class TqzPublicOwner;

class TfrmDBLink : public TqzObjEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a link (empty name: a new one); an open window of that link comes to the
    // front instead and the call ends with the quiet stop.
    ~TfrmDBLink() override;
    static TfrmDBLink* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode);
    // Writes the CREATE statement of the link as the dictionary holds it, with a placeholder
    // for the password; nothing for a link that does not exist.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);

    TqzCheckBox* chkPublic() const { return m_chkPublic; }
    TqzDropDownComboBox* cmbUser() const { return m_cmbUser; }
    TqzStrEdit* txtPassword() const { return m_txtPassword; }
    TqzStrEdit* txtUsing() const { return m_txtUsing; }
    QAction* actOpen() const { return m_actOpen; }

    // The definition as the controls hold it now.
    TqzDBLinkDef Edited() const;

    // The connection test.
    void actOpenExecute();
    void chkPublicClick();
    void cmbUserDropDown();
    void UpdateActions() override;
    void ChangedIsNew() override;

protected:
    void Preset(const QString& schema) override;
    bool LoadDefine() override;
    bool IsCreate() const override { return true; }
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void AfterCompile() override;

private:
    friend class TqzObjEditor;
    explicit TfrmDBLink(TfrmObject& owner);
    void BuildDefinePage();
    // Ends the compile with the window closed and nothing reloaded.
    [[noreturn]] void CloseAfterCompile();

    TqzCheckBox* m_chkPublic = nullptr;
    std::unique_ptr<TqzPublicOwner> m_public;
    TqzDropDownComboBox* m_cmbUser = nullptr;
    TqzStrEdit* m_txtPassword = nullptr;
    TqzStrEdit* m_txtUsing = nullptr;
    QAction* m_actOpen = nullptr;
};
