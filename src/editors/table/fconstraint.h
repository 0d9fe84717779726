#pragma once

// The CONSTRAINT editor: shows one PRIMARY KEY, UNIQUE, FOREIGN KEY or CHECK constraint of a
// table, adds a new one, replaces an existing one and drops it. An existing constraint is
// dropped and added again on apply, unless only its enabled state changed: that is switched
// in place. A key's index storage lies on the storage page.

#include "editors/table/constraintmodel.h"
#include "editors/table/qzobjeditor.h"

class QButtonGroup;
class QIODevice;
class QListWidget;
class QStackedWidget;
class QToolButton;
class TfraStorage;
class TqzCheckBox;
class TqzRadioButton;
class TqzStringGrid;

class TfrmConst : public TqzObjEditor
{
    Q_OBJECT

public:
    static const TqzEditorKind& EditorKind();
    // The editor of a constraint (empty name: a new one in `schema`, on `tableName` when
    // given). When a window of that constraint is open already it comes to the front and the
    // call ends with the quiet stop.
    static TfrmConst* Create(TfrmObject& owner, const QString& schema, const QString& name,
                             const QString& tableName);
    // Writes the ADD statement of the constraint as the dictionary holds it (never its DROP);
    // nothing for a constraint that does not exist.
    static void GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream);
    // Appends the index storage lines of a PRIMARY KEY or UNIQUE constraint and its ENABLE or
    // DISABLE, each indented by eight blanks, as a CREATE TABLE writes them after the key's
    // clause; nothing for other kinds or when no storage is written in `mode`.
    static void GetStorageScript(TfrmObject& owner, TSourceMode mode, const QString& schema,
                                 const QString& name, QStringList& s);

    TqzCheckBox* chkEnabled() const { return m_chkEnabled; }
    QWidget* pnlObj() const { return m_pnlObj; }
    TqzDropDownComboBox* cmbTableName() const { return m_cmbTableName; }
    TqzComboBox* cmbConstType() const { return m_cmbConstType; }
    QStackedWidget* pagType() const { return m_pagType; }
    QWidget* tabPrimary() const { return m_tabPrimary; }
    QWidget* tabUnique() const { return m_tabUnique; }
    QWidget* tabForeign() const { return m_tabForeign; }
    QWidget* tabCheck() const { return m_tabCheck; }
    QWidget* tabStorage() const { return m_tabStorage; }
    TfraStorage* fraStorage() const { return m_fraStorage; }
    QListWidget* lstIdxCol() const { return m_lstIdxCol; }
    QListWidget* lstTabCol() const { return m_lstTabCol; }
    QToolButton* btnInsAll() const { return m_btnInsAll; }
    QToolButton* btnIns() const { return m_btnIns; }
    QToolButton* btnDel() const { return m_btnDel; }
    QToolButton* btnDelAll() const { return m_btnDelAll; }
    TqzDropDownComboBox* cmbRefSchema() const { return m_cmbRefSchema; }
    TqzDropDownComboBox* cmbRefTable() const { return m_cmbRefTable; }
    TqzDropDownComboBox* cmbRefIndex() const { return m_cmbRefIndex; }
    TqzRadioButton* rdoDeleteAction(TDeleteAction action) const;
    TqzStringGrid* grdForeign() const { return m_grdForeign; }
    TfraMemo* fraCheck() const { return m_fraCheck; }

    // The constraint as the controls hold it now.
    TqzConstraintDef Edited() const;

    void cmbConstTypeChange();
    void cmbTableNameExit();
    void cmbRefSchemaExit();
    void btnInsClick();
    void btnInsAllClick();
    void btnDelClick();
    void btnDelAllClick();
    void btnTFindClick();
    QStringList BuildScript() override;
    void CompileFailed() override;
    void ChangedIsNew() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Preset(const QString& schema) override;
    QList<QWidget*> ExistingOnlyPages() const override;
    bool LoadDefine() override;
    bool IsCreate() const override;
    void CheckCompile() override;
    void GetSourceCreate(QStringList& s) override;
    void GetSourceAlter(QStringList& s) override;
    void GetSourceDrop(QStringList& s) override;

private:
    friend class TqzObjEditor;
    explicit TfrmConst(TfrmObject& owner);
    void BuildDefinePage();
    QWidget* BuildIndexPanel();
    QWidget* BuildForeignPage();
    void BuildStoragePage();
    void ConnectForeignGrid();
    // Loads the constraint into the controls; false when it is not found.
    bool LoadExisting();
    void ShowIndexStorage(const TConstraintIndex& index);
    void ShowTabColumns();
    void ShowIdxColumns();
    void ShowForeignColumns(const QList<TForeignColumn>& columns);
    void SetKind(TConstKind kind);
    TConstKind Kind() const;
    bool IsKey() const;
    // Whether the add statement carries the index storage.
    bool WritesIndexStorage() const;
    QStringList KeyColumns() const;
    // Runs a handler as the user's command: a quiet stop ends it, other errors are shown.
    void Handle(const std::function<void()>& handler);

    TqzConstraintDef m_loaded;
    // The loaded constraint's ADD, for the recovery of a failed change.
    QStringList m_restore;
    QString m_shownTable; // the table whose columns lstTabCol lists
    QString m_shownSchema;
    QString m_shownRefKey; // "owner.key" whose columns the foreign-key grid lists
    TqzCheckBox* m_chkEnabled = nullptr;
    QWidget* m_pnlObj = nullptr;
    TqzDropDownComboBox* m_cmbTableName = nullptr;
    TqzComboBox* m_cmbConstType = nullptr;
    QStackedWidget* m_pagType = nullptr;
    QWidget* m_tabPrimary = nullptr;
    QWidget* m_tabUnique = nullptr;
    QWidget* m_tabForeign = nullptr;
    QWidget* m_tabCheck = nullptr;
    QWidget* m_pnlIndex = nullptr;
    QListWidget* m_lstIdxCol = nullptr;
    QListWidget* m_lstTabCol = nullptr;
    QToolButton* m_btnInsAll = nullptr;
    QToolButton* m_btnIns = nullptr;
    QToolButton* m_btnDel = nullptr;
    QToolButton* m_btnDelAll = nullptr;
    TqzStrEdit* m_txtTFind = nullptr;
    TqzDropDownComboBox* m_cmbRefSchema = nullptr;
    TqzDropDownComboBox* m_cmbRefTable = nullptr;
    TqzDropDownComboBox* m_cmbRefIndex = nullptr;
    QButtonGroup* m_rdoDeleteAction = nullptr;
    TqzStringGrid* m_grdForeign = nullptr;
    TfraMemo* m_fraCheck = nullptr;
    QWidget* m_tabStorage = nullptr;
    TfraStorage* m_fraStorage = nullptr;
};
