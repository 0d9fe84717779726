#pragma once

#include "grid/rdatahost.h"
#include "shell/qzforms.h"
#include "transfer/datagenmodel.h"

#include <QList>
#include <QString>

class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDataGenModePanel;
class TDataGenRulePanel;
class TfraData;
class TfrmObject;
class TqzQuery;

// The test-data generator: fills one table (or updatable view) with generated rows, adds
// child rows for the rows of a parent table, or updates existing rows by their primary key.
// Each column gets a rule in the panel under the column list.
class TfrmDataGenerate : public TqzForm, public IDataFrameHost
{
    Q_OBJECT

public:
    TfrmDataGenerate(TfrmObject& owner, const QString& schema, const QString& table);
    ~TfrmDataGenerate() override;

    // Opens the window modally for schema.objectName; returns when it has closed.
    static void ShowWindow(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);
    // The window while it is open (it is modal, so at most one).
    static TfrmDataGenerate* Current();

    // IDataFrameHost
    TDataHostKind DataHostKind() const override { return TDataHostKind::Other; }
    IObjectWindow* ObjectWindow() const override { return OwnerForm(); }
    void ReloadData() override {}

    // Commands.
    void btnExecClick();
    void btnTestClick();
    void rdoNormalClick();
    void cmbMasterTableSelect();
    void lstColumnSelectItem();
    void cmbSetTypeSelect();
    // Ends the operation quietly after saying what is wrong.
    void InputCheck();

    const QList<TDataGenColumn>& DataGenColumns() const { return m_columns; }
    const TDataGenKeys& Keys() const { return m_keys; }

    QTabWidget* pagMain() const { return m_pagMain; }
    TDataGenModePanel* grpMode() const { return m_grpMode; }
    QTreeWidget* lstColumn() const { return m_lstColumn; }
    TDataGenRulePanel* pnlRule() const { return m_pnlRule; }
    QPlainTextEdit* txtLog() const { return m_txtLog; }
    TfraData* fraData() const { return m_fraData; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    QWidget* buildOptionPage();
    QWidget* buildRulePanel();
    TfrmObject* Owner() const;
    void LoadColumns();
    void RefreshRows();
    void LoadSettings();
    void SaveSettings();
    void LoadRulePanel();
    void StoreColumnRule();
    void OnChange() override;
    int SelectedRecord() const;
    QTreeWidgetItem* RowOfRecord(int record) const;
    QVector<int> ListOrder() const;
    void FocusRow(int record);
    void ShowLog();
    // Whether SELECT expression FROM DUAL runs, inside a savepoint rolled back.
    bool FixedValueWorks(const TDataGenColumn& column);
    void FillParentColumns();
    // The users (without PUBLIC) and the objects of types of a schema, for the drop-downs.
    QStringList Users() const;
    QStringList Objects(const QString& schema, const QStringList& types) const;
    void FillDropDown(QComboBox* box, const QStringList& items);

    QString m_schema;
    QString m_table;
    bool m_isSJIS = false;
    bool m_changing = false;
    bool m_activated = false;
    QList<TDataGenColumn> m_columns;
    TDataGenKeys m_keys;
    TqzQuery* m_qryDict = nullptr;

    QTabWidget* m_pagMain = nullptr;
    TDataGenModePanel* m_grpMode = nullptr;
    QTreeWidget* m_lstColumn = nullptr;
    TDataGenRulePanel* m_pnlRule = nullptr;
    QPlainTextEdit* m_txtLog = nullptr;
    TfraData* m_fraData = nullptr;
};
