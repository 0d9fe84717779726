#pragma once

// The CLUSTER editor: shows one cluster with its key columns, kind, size, cache setting,
// storage and the tables stored in it; creates a cluster, alters its size and storage,
// re-creates it for any other change and drops it, with or without its tables.

#include "editors/schema/clusterddl.h"
#include "editors/schema/clustermodel.h"
#include "editors/table/qzobjeditor.h"

class QIODevice;
class QLabel;
class TfraStorage;
class TqzCheckBox;
class TqzComboBox;
class TqzListView;
class TqzNumEdit;
class TqzRadioButton;
class TqzStrEdit;
class TqzStringGrid;

class TfrmCluster : public TqzObjEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    static TfrmCluster* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode);
    // Writes the CREATE statement of the cluster; nothing when it does not exist.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);

    TqzRadioButton* rdoIndex() const { return m_rdoIndex; }
    TqzRadioButton* rdoHash() const { return m_rdoHash; }
    TqzNumEdit* txtHashKey() const { return m_txtHashKey; }
    TqzStrEdit* txtHashis() const { return m_txtHashis; }
    TqzNumEdit* txtSize() const { return m_txtSize; }
    TqzComboBox* cmbSize() const { return m_cmbSize; }
    TqzCheckBox* chkCache() const { return m_chkCache; }
    TqzStringGrid* grdColumn() const { return m_grdColumn; }
    QAction* actColUp() const { return m_actColUp; }
    QAction* actColDown() const { return m_actColDown; }
    QWidget* tabStorage() const { return m_tabStorage; }
    TfraStorage* fraStorage() const { return m_fraStorage; }
    QWidget* tabTable() const { return m_tabTable; }
    TqzListView* lstTable() const { return m_lstTable; }

    // The cluster as the controls describe it now, and as last loaded.
    TqzClusterDef Edited() const;
    const TqzClusterDef& Loaded() const { return m_loaded; }

    void rdoHashClick();
    void btnInsClick();
    void btnDelClick();
    void actColUpExecute();
    void actColDownExecute();
    void ShowTables();
    void actDeleteExecute() override;
    void UpdateActions() override;
    void ChangedIsNew() override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

protected:
    QList<QWidget*> ExistingOnlyPages() const override;
    bool LoadDefine() override;
    void ShowPageData() override;
    bool IsCreate() const override;
    QList<QWidget*> DefinitionPages() const override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TqzObjEditor;
    explicit TfrmCluster(TfrmObject& owner);
    void BuildDefinePage();
    void BuildGrid();
    void BuildPages();
    // The hash key count and the hash function, with their labels, only for a hash cluster.
    void EnableHashControls(bool hash);
    void ShowColumns(const QList<TqzClusterColumn>& columns);
    QList<TqzClusterColumn> GridRows() const;
    void SaveControls();
    void grdColumnSelectCell(int col, int row);
    void grdColumnSetEditText(int col, int row, const QString& value);
    void MoveCurrentRow(int step);

    TqzClusterDef m_loaded;
    TqzRadioButton* m_rdoIndex = nullptr;
    TqzRadioButton* m_rdoHash = nullptr;
    QLabel* m_lblHashKey = nullptr;
    TqzNumEdit* m_txtHashKey = nullptr;
    QLabel* m_lblHashis = nullptr;
    TqzStrEdit* m_txtHashis = nullptr;
    TqzNumEdit* m_txtSize = nullptr;
    TqzComboBox* m_cmbSize = nullptr;
    TqzCheckBox* m_chkCache = nullptr;
    TqzStringGrid* m_grdColumn = nullptr;
    QAction* m_actColUp = nullptr;
    QAction* m_actColDown = nullptr;
    QWidget* m_tabStorage = nullptr;
    TfraStorage* m_fraStorage = nullptr;
    QWidget* m_tabTable = nullptr;
    TqzListView* m_lstTable = nullptr;
};
