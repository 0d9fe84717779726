#pragma once

// The PROGRAM editor: a program's type and action (a block or script, a stored procedure of a
// schema or package, a remote procedure or an executable), its enabled flag and comment, and
// on the argument page its arguments, read from the program or from the chosen procedure's
// parameters.

#include "scheduler/windows/qzjobactionpanel.h"
#include "scheduler/windows/qzjobargumentpage.h"
#include "scheduler/windows/qzjobeditor.h"

class QAction;
class QLabel;
class QToolBar;
class TfraMemo;
class TqzCheckBox;
class TqzComboBox;
class TqzDropDownComboBox;
class TqzJobActionView;
class TqzRadioButton;
class TqzStrEdit;
class TqzStringGrid;

class TfrmJobProgram : public TqzJobRecordEditor<TProgramInf>
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();
    static TfrmJobProgram* Create(TfrmObject& owner, const QString& schema, const QString& name,
                                  TOpenMode mode);

    TqzComboBox* cmbType() const { return m_cmbType; }
    TqzCheckBox* chkEnabled() const { return m_chkEnabled; }
    TqzStrEdit* txtComment() const { return m_txtComment; }
    TfraMemo* fraPLSQL() const { return m_action->fraPLSQL(); }
    TqzRadioButton* rdoProcedure() const { return m_action->rdoProcedure(); }
    TqzRadioButton* rdoPackage() const { return m_action->rdoPackage(); }
    TqzRadioButton* rdoRemote() const { return m_action->rdoRemote(); }
    TqzDropDownComboBox* cmbObjSchema() const { return m_action->cmbObjSchema(); }
    TqzDropDownComboBox* cmbObjPackage() const { return m_action->cmbObjPackage(); }
    TqzDropDownComboBox* cmbObjObject() const { return m_action->cmbObjObject(); }
    TqzStrEdit* txtRemote() const { return m_action->txtRemote(); }
    TqzStrEdit* txtFile() const { return m_action->txtFile(); }
    QWidget* tabArgument() const { return m_tabArgument; }
    void UpdateActions() override;
    TqzStringGrid* grdArgument() const { return m_grdArgument; }
    QToolBar* tolInsDel() const { return m_tabArgument->tolInsDel(); }
    QAction* actArgInsert() const { return m_tabArgument->actArgInsert(); }
    QAction* actArgDelete() const { return m_tabArgument->actArgDelete(); }
    QAction* actArgUp() const { return m_tabArgument->actArgUp(); }
    QAction* actArgDown() const { return m_tabArgument->actArgDown(); }
    // The note shown when a package procedure has overloads (empty otherwise).
    QLabel* lblOverload() const { return m_tabArgument->lblOverload(); }

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    QList<QWidget*> DefinitionPages() const override;
    void ShowPageData() override;
    void CheckCompile() override;
    QString AlterText() override;

private:
    friend class TqzObjEditor;
    explicit TfrmJobProgram(TfrmObject& owner);
    void BuildDefinePage();
    void BuildArgumentPage();
    QString TypeText() const;
    bool IsScriptType(const QString& type) const;
    void ShowPanels();
    void TypeChanged();
    void PageChanged(int index);
    void ShowArgumentHeader();
    void RebuildGrid();
    int ReadProgramArguments();
    int ReadProcedureParameters();
    bool ReadsProcedureParameters();
    void SelectCell();
    TProgramInf Current() const override;
    TProgramInf Saved() const override;
    TActionInf Action(bool saved) const;
    TArgumentInf Arguments() const;
    int GetStoredArgumentCount();
    QString SavedSQL() const { return m_savedSQL; }
    QString SQLText() const;

    TqzComboBox* m_cmbType = nullptr;
    TqzCheckBox* m_chkEnabled = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
    TqzJobActionPanel* m_action = nullptr;

    TqzJobArgumentPage* m_tabArgument = nullptr;
    TqzJobActionView* m_argTarget = nullptr;
    TqzStringGrid* m_grdArgument = nullptr;

    QString m_savedSQL;
    // The type or action was edited since the grid was last built.
    bool m_typeChange = false;
    bool m_loading = false;
};
