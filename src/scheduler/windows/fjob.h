#pragma once

// The JOB editor: one job of the scheduler with its type and action (a block or script in the
// SQL editor frame, a stored or package procedure, a remote procedure, a named program, a
// chain or an executable), its class, its run time, style, flags and comment, and on the
// argument page the values of its arguments. It creates, alters, runs, stops and drops the
// job; the statements come from the rules of jobsql.h.

#include "scheduler/windows/jobsql.h"
#include "scheduler/windows/qzjobactionpanel.h"
#include "scheduler/windows/qzjobargumentpage.h"
#include "scheduler/windows/qzjobeditor.h"
#include "scheduler/windows/qzjobruntimepanel.h"
#include "scheduler/windows/schemaobjectgroup.h"

class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class TfraMemo;
class TqzCheckBox;
class TqzComboBox;
class TqzDropDownComboBox;
class TqzRadioButton;
class TqzStrEdit;
class TqzStringGrid;

class TfrmJob : public TqzJobEditor
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();
    static TfrmJob* Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode);

    QLabel* lblState() const { return m_lblState; }
    QLabel* lblArgNum() const { return m_lblArgNum; }
    TqzComboBox* cmbType() const { return m_cmbType; }
    TqzDropDownComboBox* cmbClsSchema() const { return m_grpClass->cmbSchema(); }
    TqzDropDownComboBox* cmbClsObject() const { return m_grpClass->cmbObject(); }
    TfraMemo* fraPLSQL() const { return m_action->fraPLSQL(); }
    TqzRadioButton* rdoProcedure() const { return m_action->rdoProcedure(); }
    TqzRadioButton* rdoPackage() const { return m_action->rdoPackage(); }
    TqzRadioButton* rdoRemote() const { return m_action->rdoRemote(); }
    TqzRadioButton* rdoName() const { return m_action->rdoName(); }
    TqzDropDownComboBox* cmbObjSchema() const { return m_action->cmbObjSchema(); }
    TqzDropDownComboBox* cmbObjPackage() const { return m_action->cmbObjPackage(); }
    TqzDropDownComboBox* cmbObjObject() const { return m_action->cmbObjObject(); }
    TqzStrEdit* txtRemote() const { return m_action->txtRemote(); }
    TqzStrEdit* txtFile() const { return m_action->txtFile(); }
    TqzComboBox* cmbRunTimeType() const { return m_runTime->cmbRunTimeType(); }
    TqzStrEdit* txtRepeat() const { return m_runTime->txtRepeat(); }
    TqzStrEdit* txtStDate() const { return m_runTime->txtStDate(); }
    TqzStrEdit* txtEdDate() const { return m_runTime->txtEdDate(); }
    TqzStrEdit* txtCond() const { return m_runTime->txtCond(); }
    TqzDropDownComboBox* cmbSchSchema() const { return m_runTime->cmbSchSchema(); }
    TqzDropDownComboBox* cmbSchObject() const { return m_runTime->cmbSchObject(); }
    TqzComboBox* cmbStyle() const { return m_cmbStyle; }
    TqzCheckBox* chkEnabled() const { return m_chkEnabled; }
    TqzCheckBox* chkAutoDrop() const { return m_chkAutoDrop; }
    TqzStrEdit* txtComment() const { return m_txtComment; }
    QAction* actRun() const { return m_actRun; }
    QAction* actStop() const { return m_actStop; }
    QWidget* tabArgument() const { return m_tabArgument; }
    TqzStrEdit* txtFncName() const { return m_txtFncName; }
    QToolBar* tolInsDel() const { return m_tabArgument->tolInsDel(); }
    TqzStringGrid* grdArgument() const { return m_grdArgument; }
    QAction* actArgInsert() const { return m_tabArgument->actArgInsert(); }
    QAction* actArgDelete() const { return m_tabArgument->actArgDelete(); }
    QAction* actArgUp() const { return m_tabArgument->actArgUp(); }
    QAction* actArgDown() const { return m_tabArgument->actArgDown(); }
    // The note shown when a package procedure has overloads (hidden otherwise).
    QLabel* lblOverload() const { return m_tabArgument->lblOverload(); }
    // The grid's column of the value, the name, the data type and the default (-1: none).
    int ValueColumn() const { return m_colValue; }

    void UpdateActions() override;
    void actDeleteExecute() override;
    void actRunExecute();
    void actStopExecute();

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    QList<QWidget*> DefinitionPages() const override;
    void ShowPageData() override;
    void CheckCompile() override;
    QString CreateText() override;
    QString AlterText() override;
    QString DropText(bool force) override;

private:
    friend class TqzObjEditor;
    explicit TfrmJob(TfrmObject& owner);
    void BuildDefinePage();
    QWidget* BuildItems(QWidget* parent);
    QWidget* BuildAction(QWidget* parent);
    void BuildArgumentPage();
    void BuildJobActions();
    QString TypeText() const;
    void ShowPanels();
    void ActionEdited();
    void SetRunTimeControls();
    void PageChanged();
    void FillDropDowns();

    // The job as the controls hold it, as they stand or as last loaded.
    TJobInf Job(bool saved) const;
    TJobCall Call(bool saved) const;
    QList<TqzJobArgumentRow> ArgumentRows() const;
    int GetStoredArgumentCount(const QString& schema, const QString& name);

    // The argument page.
    void RebuildArguments();
    // The columns of a layout; only the value column takes input.
    void SetGridLayout(const QStringList& headers);
    void AddArgumentRow(const QString& name, const QString& type, const QString& def, const QString& value);
    void ReadExecutableValues(const QString& action);
    void ReadProgramArguments(bool withValues);
    void ReadProcedureArguments(bool withValues);
    // The job's stored values by position.
    QMap<int, QString> StoredValues();
    void SelectCell();
    // The default an empty value cell shows greyed; empty for any other cell.
    QString DefaultShownAt(int col, int row) const;

    QLabel* m_lblState = nullptr;
    QLabel* m_lblArgNum = nullptr;
    TqzComboBox* m_cmbType = nullptr;
    TqzSchemaObjectGroup* m_grpClass = nullptr;
    TqzJobActionPanel* m_action = nullptr;
    TqzJobRunTimePanel* m_runTime = nullptr;
    QLabel* m_lblStyle = nullptr;
    TqzComboBox* m_cmbStyle = nullptr;
    TqzCheckBox* m_chkEnabled = nullptr;
    TqzCheckBox* m_chkAutoDrop = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
    QAction* m_actRun = nullptr;
    QAction* m_actStop = nullptr;

    TqzJobArgumentPage* m_tabArgument = nullptr;
    TqzStrEdit* m_txtFncName = nullptr;
    TqzStringGrid* m_grdArgument = nullptr;
    int m_colName = -1;
    int m_colType = -1;
    int m_colDefault = -1;
    int m_colValue = -1;
    int m_gridRows = 0;

    QString m_savedSQL;
    // The type, the choice or the action was edited since the grid was last built.
    bool m_typeChange = false;
    bool m_loading = false;
};
