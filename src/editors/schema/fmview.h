#pragma once

// The MATERIALIZED VIEW editor: shows one materialized view with its refresh settings,
// defining query, storage, privileges, In-Memory settings and rows; creates a new one, alters
// or re-creates an existing one (keeping its privileges), refreshes it on demand and drops it.

#include "editors/schema/mviewddl.h"
#include "editors/schema/mviewmodel.h"
#include "editors/table/qzobjeditor.h"
#include "editors/table/rinmemoryhost.h"
#include "grid/rdatahost.h"

class QIODevice;
class QPushButton;
class QSplitter;
class TfraData;
class TfraGrant;
class TfraInMemory;
class TfraMemo;
class TfraStorage;
class TfraWhere;
class TqzCheckBox;
class TqzComboBox;
class TqzRadioButton;
class TqzStrEdit;

class TfrmMView : public TqzObjEditor, public IInMemoryHost, public IDataFrameHost
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a materialized view (empty name: a new one in `schema`); an open window
    // of the same view comes to the front instead and the call ends with the quiet stop.
    static TfrmMView* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode,
                             int defTopRecord = 0);
    // Writes the CREATE statement of the view as the dictionary holds it; nothing when the
    // view does not exist.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);
    ~TfrmMView() override;

    TqzComboBox* cmbType() const { return m_cmbType; }
    TqzRadioButton* rdoCommit() const { return m_rdoCommit; }
    TqzRadioButton* rdoDemand() const { return m_rdoDemand; }
    TqzRadioButton* rdoStatement() const { return m_rdoStatement; }
    TqzCheckBox* chkUpdate() const { return m_chkUpdate; }
    TqzCheckBox* chkQueryComputation() const { return m_chkQueryComputation; }
    TqzStrEdit* txtStartDate() const { return m_txtStartDate; }
    TqzStrEdit* txtNextDate() const { return m_txtNextDate; }
    QPushButton* btnRefresh() const { return m_btnRefresh; }
    QAction* actMVRefresh() const { return m_actMVRefresh; }
    TfraMemo* fraQueryMemo() const { return m_fraQueryMemo; }
    TfraMemo* fraSourceMemo() const { return fraMemo(); }
    QWidget* tabData() const { return m_tabData; }
    TfraWhere* fraWhere() const { return m_fraWhere; }
    TfraData* fraData() const { return m_fraData; }
    QWidget* tabStorage() const { return m_tabStorage; }
    TfraStorage* fraStorage() const { return m_fraStorage; }
    QWidget* tabGrant() const { return m_tabGrant; }
    TfraGrant* fraGrant() const { return m_fraGrant; }
    QWidget* tabInMemory() const { return m_tabInMemory; }
    TfraInMemory* fraInMemory() const { return m_fraInMemory; }

    // The definition as the controls hold it now.
    TqzMViewDef Edited() const;

    void actMVRefreshExecute();
    void UpdateActions() override;
    void ChangedIsNew() override;

    // IInMemoryHost
    QString InMemorySchema() const override { return Schema(); }
    QString InMemoryObjectName() const override { return ObjectName(); }
    bool InMemorySourcePageActive() const override { return IsActive(tabSource()); }
    // IDataFrameHost
    TDataHostKind DataHostKind() const override { return TDataHostKind::MViewEditor; }
    QString RecordLimitText() const override;
    IObjectWindow* ObjectWindow() const override;
    void ReloadData() override { Reload(this); }

protected:
    QWidget* OpeningPage(TOpenMode mode) const override;
    QList<QWidget*> ExistingOnlyPages() const override;
    bool LoadDefine() override;
    void ShowPageData() override;
    bool IsCreate() const override;
    QList<QWidget*> DefinitionPages() const override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void GetSourcePrivileges(QStringList& s) override;
    void GetSourceGrant(QStringList& s) override;
    void AfterCompile() override;
    void ResetShownColumns() override;

private:
    friend class TqzObjEditor;
    explicit TfrmMView(TfrmObject& owner);
    void BuildDefinePage();
    void BuildPages();
    void ShowDef(const TqzMViewDef& def);
    void SaveControls();
    // Enables the schedule, query computation and statement-level mode by the mode and method.
    void RefreshStates();
    void RefreshChanged();
    void CheckDefinition();
    void ShowInMemory();
    QString QueryText() const;
    TqzMViewTextFormat TextFormat() const;

    QString m_querySave; // the query as last loaded
    TqzComboBox* m_cmbType = nullptr;
    TqzRadioButton* m_rdoCommit = nullptr;
    TqzRadioButton* m_rdoDemand = nullptr;
    TqzRadioButton* m_rdoStatement = nullptr;
    TqzCheckBox* m_chkUpdate = nullptr;
    TqzCheckBox* m_chkQueryComputation = nullptr;
    TqzStrEdit* m_txtStartDate = nullptr;
    TqzStrEdit* m_txtNextDate = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QAction* m_actMVRefresh = nullptr;
    TfraMemo* m_fraQueryMemo = nullptr;
    QWidget* m_tabData = nullptr;
    QSplitter* m_splWhere = nullptr;
    TfraWhere* m_fraWhere = nullptr;
    TfraData* m_fraData = nullptr;
    QWidget* m_tabStorage = nullptr;
    TfraStorage* m_fraStorage = nullptr;
    QWidget* m_tabGrant = nullptr;
    TfraGrant* m_fraGrant = nullptr;
    QWidget* m_tabInMemory = nullptr;
    TfraInMemory* m_fraInMemory = nullptr;
};
