#pragma once

// The LIBRARY editor: shows, creates, replaces and drops a library (the schema object that
// names an external file), and grants and revokes the privileges on it. A library is never
// dropped for a change: an existing one is replaced.

#include "editors/table/qzobjeditor.h"

class QIODevice;
class TfraGrant;

class TfrmLibrary : public TqzObjEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a library (empty name: a new one); an open window of that library comes
    // to the front instead and the call ends with the quiet stop.
    static TfrmLibrary* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode);
    // Writes the CREATE OR REPLACE statement of the library as the dictionary holds it;
    // nothing for a library that does not exist.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);

    TqzStrEdit* txtFileName() const { return m_txtFileName; }
    QWidget* tabGrant() const { return m_tabGrant; }
    TfraGrant* fraGrant() const { return m_fraGrant; }

protected:
    bool LoadDefine() override;
    void ShowPageData() override;
    bool IsCreate() const override { return true; }
    bool DropsBeforeCreate() const override { return false; }
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void GetSourcePrivileges(QStringList& s) override;

private:
    friend class TqzObjEditor;
    explicit TfrmLibrary(TfrmObject& owner);
    void BuildDefinePage();

    TqzStrEdit* m_txtFileName = nullptr;
    QWidget* m_tabGrant = nullptr;
    TfraGrant* m_fraGrant = nullptr;
};
