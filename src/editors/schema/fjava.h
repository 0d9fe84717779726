#pragma once

// The JAVA CLASS and JAVA RESOURCE editors: load a class or a resource into the database from
// a file of a directory object, replace it, drop it, and grant and revoke the privileges on
// it. An existing object is never dropped for a change: it is replaced. The dictionary gives
// neither the file nor the directory back, so an existing object cannot be loaded.

#include "editors/table/qzobjeditor.h"

class QGridLayout;
class TfraGrant;
class TqzCheckBox;

class TfrmJavaObject : public TqzObjEditor
{
    Q_OBJECT

public:
    TqzDropDownComboBox* cmbDirectory() const { return m_cmbDirectory; }
    TqzStrEdit* txtFileName() const { return m_txtFileName; }
    QWidget* tabGrant() const { return m_tabGrant; }
    TfraGrant* fraGrant() const { return m_fraGrant; }

    void cmbDirectoryDropDown();

protected:
    TfrmJavaObject(TfrmObject& owner, const TqzEditorKind& kind);
    // The definition page's grid, for the class editor's compile box.
    QGridLayout* DefineGrid() const { return m_grid; }

    QList<QWidget*> ExistingOnlyPages() const override;
    bool LoadDefine() override;
    void ShowPageData() override;
    bool IsCreate() const override { return true; }
    bool DropsBeforeCreate() const override { return false; }
    void CheckCompile() override;
    void GetSourceDrop(QStringList& s) override;
    void GetSourcePrivileges(QStringList& s) override;

private:
    void BuildDefinePage();

    TqzDropDownComboBox* m_cmbDirectory = nullptr;
    TqzStrEdit* m_txtFileName = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_tabGrant = nullptr;
    TfraGrant* m_fraGrant = nullptr;
};

class TfrmJavaC : public TfrmJavaObject
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a class (empty name: a new one). An existing class opens although its
    // definition cannot be read, showing only its schema and name.
    static TfrmJavaC* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode);

    TqzCheckBox* chkCompile() const { return m_chkCompile; }

protected:
    bool LoadDefine() override;
    void GetSourceCreate(QStringList& s) override;

private:
    friend class TqzObjEditor;
    explicit TfrmJavaC(TfrmObject& owner);

    TqzCheckBox* m_chkCompile = nullptr;
    bool m_firstLoad = false;
};

class TfrmJavaR : public TfrmJavaObject
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a resource (empty name: a new one). An existing resource cannot be
    // loaded, so its window does not open.
    static TfrmJavaR* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode);

protected:
    void GetSourceCreate(QStringList& s) override;

private:
    friend class TqzObjEditor;
    explicit TfrmJavaR(TfrmObject& owner);
};
