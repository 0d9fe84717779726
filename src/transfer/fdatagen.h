#pragma once

#include "grid/rdatahost.h"
#include "shell/qzforms.h"
#include "transfer/datagenmodel.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataGenLinkPage;
class TDataGenParentPage;
class TDataGenRulePage;
class TDataGenStringPage;
class TDataGenTemplatePage;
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

    QToolButton* btnExec() const { return m_btnExec; }
    QToolButton* btnTest() const { return m_btnTest; }
    QToolButton* btnExit() const { return m_btnExit; }
    QTabWidget* pagMain() const { return m_pagMain; }
    QRadioButton* rdoNormal() const { return m_rdoNormal; }
    QRadioButton* rdoMaster() const { return m_rdoMaster; }
    QRadioButton* rdoUpdate() const { return m_rdoUpdate; }
    QLineEdit* txtCount() const { return m_txtCount; }
    QLineEdit* txtCountFrom() const { return m_txtCountFrom; }
    QLineEdit* txtCountTo() const { return m_txtCountTo; }
    QComboBox* cmbMasterSchema() const { return m_cmbMasterSchema; }
    QComboBox* cmbMasterTable() const { return m_cmbMasterTable; }
    QPlainTextEdit* txtWhere() const { return m_txtWhere; }
    QTreeWidget* lstColumn() const { return m_lstColumn; }
    QComboBox* cmbSetType() const { return m_cmbSetType; }
    QSpinBox* updNull() const { return m_updNull; }
    QStackedWidget* pagSetType() const { return m_pagSetType; }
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
    int ModeIndex() const;
    void FocusRow(int record);
    void ShowLog();
    // Whether SELECT expression FROM DUAL runs, inside a savepoint rolled back.
    bool FixedValueWorks(const TDataGenColumn& column);
    void FillParentColumns();
    // The users (without PUBLIC) and the objects of types of a schema, for the drop-downs.
    QStringList Users() const;
    QStringList Objects(const QString& schema, const QStringList& types) const;
    void FillDropDown(QComboBox* box, const QStringList& items);
    // The page that shows the parameters of rule.
    TDataGenRulePage* RulePage(int rule) const;

    QString m_schema;
    QString m_table;
    bool m_isSJIS = false;
    bool m_changing = false;
    bool m_activated = false;
    QList<TDataGenColumn> m_columns;
    TDataGenKeys m_keys;
    TqzQuery* m_qryDict = nullptr;

    QToolButton* m_btnExec = nullptr;
    QToolButton* m_btnTest = nullptr;
    QToolButton* m_btnExit = nullptr;
    QTabWidget* m_pagMain = nullptr;
    QWidget* m_tabOption = nullptr;
    QWidget* m_tabLog = nullptr;
    QRadioButton* m_rdoNormal = nullptr;
    QRadioButton* m_rdoMaster = nullptr;
    QRadioButton* m_rdoUpdate = nullptr;
    QLineEdit* m_txtCount = nullptr;
    QLineEdit* m_txtCountFrom = nullptr;
    QLineEdit* m_txtCountTo = nullptr;
    QComboBox* m_cmbMasterSchema = nullptr;
    QComboBox* m_cmbMasterTable = nullptr;
    QPlainTextEdit* m_txtWhere = nullptr;
    QList<QWidget*> m_masterWidgets;
    QTreeWidget* m_lstColumn = nullptr;
    QLabel* m_lblSetType = nullptr;
    QComboBox* m_cmbSetType = nullptr;
    QLabel* m_lblNull = nullptr;
    QSpinBox* m_updNull = nullptr;
    QStackedWidget* m_pagSetType = nullptr;
    // The page of each kind of rule, the one for no rule first.
    QList<TDataGenRulePage*> m_rulePages;
    TDataGenStringPage* m_strPage = nullptr;
    TDataGenTemplatePage* m_templatePage = nullptr;
    TDataGenLinkPage* m_linkPage = nullptr;
    TDataGenParentPage* m_parentPage = nullptr;
    QPlainTextEdit* m_txtLog = nullptr;
    TfraData* m_fraData = nullptr;
};
