#pragma once

// The CHAIN editor: a chain's evaluation interval, comment and enabled state, and for an
// existing chain the lists of its rules and steps, from which selected items are dropped in
// one block.

#include "scheduler/windows/qzjobeditor.h"

class QAction;
class TqzCheckBox;
class TqzListView;
class TqzStrEdit;

class TfrmJobChain : public TqzJobRecordEditor<TChainInf>
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();
    static TfrmJobChain* Create(TfrmObject& owner, const QString& schema, const QString& name,
                                TOpenMode mode);

    TqzStrEdit* txtEvaluationInterval() const { return m_txtEvaluationInterval; }
    TqzStrEdit* txtComment() const { return m_txtComment; }
    TqzCheckBox* chkEnabled() const { return m_chkEnabled; }
    QWidget* tabRule() const { return m_tabRule; }
    QWidget* tabStep() const { return m_tabStep; }
    TqzStrEdit* txtRuleFind() const { return m_txtRuleFind; }
    TqzStrEdit* txtStepFind() const { return m_txtStepFind; }
    TqzListView* lstRule() const { return m_lstRule; }
    TqzListView* lstStep() const { return m_lstStep; }
    QAction* actlstDelete() const { return m_actlstDelete; }
    QAction* actNew() const { return m_actNew; }
    QAction* actlstOpen() const { return m_actlstOpen; }
    QAction* actRun() const { return m_actRun; }
    QAction* actlstChangeAttribute() const { return m_actlstChangeAttribute; }

    void ChangedIsNew() override;
    void UpdateActions() override;
    // Drops the selected rules or steps of the active page in one block.
    void actlstDeleteExecute();
    // A new rule or step, by the active page.
    void actNewExecute();
    // The editors of the selected rules or steps of the active page.
    void actlstOpenExecute();
    // Applies the active page's find text when it differs from the one last applied.
    void FindExecute();
    // Runs the chain through the run-chain dialog, then reloads.
    void actRunExecute();
    // Sets one attribute of the selected steps through the change-attribute dialog, then reloads.
    void actlstChangeAttributeExecute();

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    void CheckCompile() override;
    void ShowPageData() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzObjEditor;
    explicit TfrmJobChain(TfrmObject& owner);
    QWidget* BuildListPage(const QString& prefix, TqzStrEdit*& find, TqzListView*& list);
    void RebuildRules();
    void RebuildSteps();
    TqzListView* ActiveList() const;
    TqzStrEdit* ActiveFind() const;
    TChainInf Current() const override;
    TChainInf Saved() const override;
    void BuildRunActions();

    TqzStrEdit* m_txtEvaluationInterval = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
    TqzCheckBox* m_chkEnabled = nullptr;
    QWidget* m_tabRule = nullptr;
    QWidget* m_tabStep = nullptr;
    TqzStrEdit* m_txtRuleFind = nullptr;
    TqzStrEdit* m_txtStepFind = nullptr;
    TqzListView* m_lstRule = nullptr;
    TqzListView* m_lstStep = nullptr;
    QAction* m_actlstDelete = nullptr;
    QAction* m_actNew = nullptr;
    QAction* m_actlstOpen = nullptr;
    QAction* m_actRun = nullptr;
    QAction* m_actlstChangeAttribute = nullptr;
};
