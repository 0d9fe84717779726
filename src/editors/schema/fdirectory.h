#pragma once

// The DIRECTORY editor: shows a directory object (a name for a server folder), creates a new
// one, points an existing one at another folder, grants and revokes its privileges and drops
// it. Directories belong to no schema. On an Amazon RDS connection the folder is RDS's own:
// the editor makes the directory by its name through RDSADMIN and never writes a folder.

#include "editors/table/qzobjeditor.h"

class QIODevice;
class QLabel;
class TfraGrant;

class TfrmDir : public TqzObjEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a directory (empty name: a new one); it always opens on the definition
    // page. An open window of that directory comes to the front instead.
    static TfrmDir* Create(TfrmObject& owner, const QString& name, TOpenMode mode);
    // Writes the directory's CREATE OR REPLACE statement (the RDSADMIN block on Amazon RDS);
    // nothing for a directory that does not exist.
    static void GetScript(TfrmObject& owner, const QString& name, QIODevice& stream);

    TqzStrEdit* txtDir() const { return m_txtDir; }
    QLabel* libDir() const { return m_libDir; }
    QWidget* tabGrant() const { return m_tabGrant; }
    TfraGrant* fraGrant() const { return m_fraGrant; }

protected:
    QWidget* OpeningPage(TOpenMode mode) const override;
    QList<QWidget*> ExistingOnlyPages() const override;
    bool LoadDefine() override;
    void ShowPageData() override;
    bool IsCreate() const override { return true; }
    bool DropsBeforeCreate() const override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void GetSourcePrivileges(QStringList& s) override;

private:
    friend class TqzObjEditor;
    explicit TfrmDir(TfrmObject& owner);
    void BuildDefinePage();
    // The connection goes through Amazon RDS.
    bool IsRds() const;

    TqzStrEdit* m_txtDir = nullptr;
    QLabel* m_libDir = nullptr;
    QWidget* m_tabGrant = nullptr;
    TfraGrant* m_fraGrant = nullptr;
};
