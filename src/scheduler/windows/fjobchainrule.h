#pragma once

// The RULE editor: one rule of a chain, its condition, action and comment. A rule has no
// alter: an existing one is dropped and defined again in one script, and when that script
// fails after the drop the old rule is defined again.

#include "scheduler/windows/qzchainitemeditor.h"

class TfrmJobRule : public TqzChainItemEditor
{
    Q_OBJECT

public:
    static const TqzJobEditorKind& Kind();

    TqzStrEdit* txtCondition() const { return m_txtCondition; }
    TqzStrEdit* txtAction() const { return m_txtAction; }
    TqzStrEdit* txtComment() const { return m_txtComment; }

    QStringList BuildScript() override;

protected:
    void InitControls() override;
    void LoadRow(TqzQuery& row) override;
    QList<QWidget*> TrackedControls() const override;
    void CheckCompile() override;
    QString DropText(bool force) override;
    void CompileFailed() override;

private:
    friend class TqzChainItemEditor;
    TfrmJobRule(TfrmObject& owner, const QString& chain);
    TChainRuleInf Current() const;
    TChainRuleInf Saved() const;

    TqzStrEdit* m_txtCondition = nullptr;
    TqzStrEdit* m_txtAction = nullptr;
    TqzStrEdit* m_txtComment = nullptr;
};
