#pragma once

// The SYNONYM editor: shows, creates, re-creates and drops a private or public synonym, and
// opens the editor of the object it stands for. A synonym cannot be altered: a change
// replaces it (or, on servers before 9.2, drops it and creates it again).

#include "editors/schema/synonymmodel.h"
#include "editors/table/qzobjeditor.h"

class QIODevice;
class TqzCheckBox;
class TqzPublicOwner;

class TfrmSynonym : public TqzObjEditor
{
    Q_OBJECT

public:
    ~TfrmSynonym() override;
    static const TqzEditorKind& EditorKind();
    // The editor of a synonym (empty name: a new one in `schema`, preset to the target given
    // by the last three arguments when a target name is given). When a window of that synonym
    // is open already it comes to the front and the call ends with the quiet stop.
    static TfrmSynonym* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode,
                               const QString& tableSchema = QString(), const QString& tableName = QString(),
                               const QString& objectType = QString());
    // Writes the CREATE statement of the synonym as the dictionary holds it; nothing for a
    // synonym that does not exist.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);

    TqzCheckBox* chkPublic() const { return m_chkPublic; }
    TqzDropDownComboBox* cmbTableOwner() const { return m_cmbTableOwner; }
    TqzDropDownComboBox* cmbType() const { return m_cmbType; }
    TqzDropDownComboBox* cmbTableName() const { return m_cmbTableName; }
    TqzDropDownComboBox* cmbDBLink() const { return m_cmbDBLink; }
    QAction* actOpen() const { return m_actOpen; }

    // The definition as the controls hold it now.
    TqzSynonymDef Edited() const;

    // Opens the editor of the synonym's target; a target behind a database link cannot be
    // opened.
    void actOpenExecute();
    void chkPublicClick();
    void cmbTableOwnerDropDown();
    void cmbTableNameDropDown();
    void cmbDBLinkDropDown();
    void UpdateActions() override;
    void ChangedIsNew() override;

protected:
    void PrepareQueries() override;
    void Preset(const QString& schema) override;
    bool LoadDefine() override;
    bool IsCreate() const override { return true; }
    bool DropsBeforeCreate() const override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void AfterCompile() override;

private:
    friend class TqzObjEditor;
    explicit TfrmSynonym(TfrmObject& owner);
    void BuildDefinePage();
    // The synonym is replaced rather than dropped first.
    bool Replaces() const;

    TqzCheckBox* m_chkPublic = nullptr;
    std::unique_ptr<TqzPublicOwner> m_public;
    TqzDropDownComboBox* m_cmbTableOwner = nullptr;
    TqzDropDownComboBox* m_cmbType = nullptr;
    TqzDropDownComboBox* m_cmbTableName = nullptr;
    TqzDropDownComboBox* m_cmbDBLink = nullptr;
    QAction* m_actOpen = nullptr;
};
