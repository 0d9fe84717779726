#pragma once

// The INDEX editor: shows, creates, alters, re-creates and drops one index of a table or a
// cluster, with its storage and partitioning on the storage frame. Only the visibility and the
// storage attributes can be altered; any other change drops the index and creates it again.

#include "editors/table/indexmodel.h"
#include "editors/table/qzobjeditor.h"

class QIODevice;
class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;
class TfraMemo;
class TfraStorage;
class TqzCheckBox;

class TfrmIndex : public TqzObjEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of an index (empty name: a new one in `schema`, on `tableName` when given).
    // When a window of that index is open already it comes to the front and the call ends
    // with the quiet stop.
    static TfrmIndex* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode,
                             const QString& tableName = QString());
    // Writes the CREATE statement of the index as the dictionary holds it; nothing for an
    // index that does not exist.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);

    TqzComboBox* cmbIndexType() const { return m_cmbIndexType; }
    TqzDropDownComboBox* cmbTableOwner() const { return m_cmbTableOwner; }
    TqzDropDownComboBox* cmbTableName() const { return m_cmbTableName; }
    QLabel* lblTableName() const { return m_lblTableName; }
    TqzCheckBox* chkUnique() const { return m_chkUnique; }
    TqzCheckBox* chkBitmap() const { return m_chkBitmap; }
    TqzCheckBox* chkReverse() const { return m_chkReverse; }
    TqzCheckBox* chkVisibility() const { return m_chkVisibility; }
    QStackedWidget* pagIndexType() const { return m_pagIndexType; }
    QWidget* tabNormal() const { return m_tabNormal; }
    QWidget* tabCluster() const { return m_tabCluster; }
    QWidget* tabFunc() const { return m_tabFunc; }
    QListWidget* lstTabCol() const { return m_lstTabCol; }
    QListWidget* lstIdxCol() const { return m_lstIdxCol; }
    QLineEdit* txtTFind() const { return m_txtTFind; }
    QToolButton* btnIns() const { return m_btnIns; }
    QToolButton* btnDel() const { return m_btnDel; }
    TfraMemo* fraFuncMemo() const { return m_fraFuncMemo; }
    QWidget* tabStorage() const { return m_tabStorage; }
    TfraStorage* fraStorage() const { return m_fraStorage; }
    QAction* actOutput() const { return m_actOutput; }
    QAction* actPrint() const { return m_actPrint; }
    QAction* actSave() const { return m_actSave; }

    TIndexKind GetIndexKind() const;
    // The definition as the controls hold it now.
    TqzIndexDef Edited() const;

    void ShowTableColumns();
    void cmbIndexTypeSelect(bool byUser);
    void cmbTableOwnerExit();
    void cmbTableNameExit();
    void cmbTableOwnerDropDown();
    void cmbTableNameDropDown();
    void chkUniqueClick();
    void chkBitmapClick();
    void btnInsClick();
    void btnDelClick();
    void btnTFindClick();
    void actPrintExecute();
    void actSaveExecute();
    // Saves the CREATE text into a file without asking for its name (the save action's end).
    void SaveToFile(const QString& fileName);
    void UpdateActions() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Preset(const QString& schema) override;
    bool LoadDefine() override;
    bool IsCreate() const override;
    bool DropsBeforeCreate() const override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;
    QList<QWidget*> DefinitionPages() const override;

private:
    friend class TqzObjEditor;
    explicit TfrmIndex(TfrmObject& owner);
    void BuildDefinePage();
    QWidget* BuildColumnPanel();
    void BuildOutputActions();
    void ResetControls();
    void ShowDef(const TqzIndexDef& def);
    void LoadStorageRow(const TqzIndexRow& row);
    void SelectKind(TIndexKind kind);
    // Leaving the owner or the table box: a new table's columns and local partitions.
    void TableChanged(bool ownerChanged);
    void LayoutColumnPanel();
    QStringList FuncLines() const;

    QString m_tableName;   // preselected table of a new index
    TqzIndexDef m_loaded;  // what the controls showed after the last load
    QString m_loadedOwner; // owner and table whose columns the list shows
    QString m_loadedTable;

    TqzComboBox* m_cmbIndexType = nullptr;
    TqzDropDownComboBox* m_cmbTableOwner = nullptr;
    TqzDropDownComboBox* m_cmbTableName = nullptr;
    QLabel* m_lblTableName = nullptr;
    TqzCheckBox* m_chkUnique = nullptr;
    TqzCheckBox* m_chkBitmap = nullptr;
    TqzCheckBox* m_chkReverse = nullptr;
    TqzCheckBox* m_chkVisibility = nullptr;
    QStackedWidget* m_pagIndexType = nullptr;
    QWidget* m_tabNormal = nullptr;
    QWidget* m_tabCluster = nullptr;
    QWidget* m_tabFunc = nullptr;
    QWidget* m_pnlNormalBody = nullptr;
    QLabel* m_lblTabCol = nullptr;
    QLabel* m_lblIdxCol = nullptr;
    QWidget* m_pnlFind = nullptr;
    QListWidget* m_lstTabCol = nullptr;
    QListWidget* m_lstIdxCol = nullptr;
    QLineEdit* m_txtTFind = nullptr;
    QWidget* m_tolMove = nullptr;
    QToolButton* m_btnIns = nullptr;
    QToolButton* m_btnDel = nullptr;
    TfraMemo* m_fraFuncMemo = nullptr;
    QWidget* m_tabStorage = nullptr;
    TfraStorage* m_fraStorage = nullptr;
    QAction* m_actOutput = nullptr;
    QAction* m_actPrint = nullptr;
    QAction* m_actSave = nullptr;
};
