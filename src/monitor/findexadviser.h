#pragma once

// "インデックスアドバイザ": analyses one SQL statement, lists the indexes of its tables marked
// by whether its plan uses them, proposes indexes on the columns of its conditions, and
// creates, renames or cost-tests a proposal. Several may be open for one connection.

#include "browser/qztoolform.h"

#include "monitor/indexadvice.h"

#include <memory>

class QMenu;
class QSplitter;
class TqzMemo;
class TqzMemoCodeAssist;
class TqzNumEdit;
class TqzQuery;
class TqzStringGrid;
class TqzTreeNode;
class TqzTreeView;

class TfrmIndexAdviser : public TqzToolForm
{
    Q_OBJECT

public:
    // A new window for the connection (never an open one).
    static TfrmIndexAdviser* Create(IObjectWindow* owner);
    ~TfrmIndexAdviser() override;

    TqzMemo* txtSQL() const { return m_txtSQL; }
    TqzNumEdit* txtColCount() const { return m_txtColCount; }
    TqzStringGrid* grdParam() const { return m_grdParam; }
    TqzTreeView* lstIndex() const { return m_lstIndex; }
    TqzTreeView* lstNewIndex() const { return m_lstNewIndex; }
    QMenu* popIndex() const { return m_popIndex; }
    QMenu* popNewIndex() const { return m_popNewIndex; }
    int Log() const { return FLog; }

    // The analysis of the editor's statement: both trees.
    void actExecExecute();
    void actTestExecute();
    void actCreateExecute();
    void actNameChangeExecute();
    void actPrevExecute();
    void actNextExecute();
    void actLogExecute();
    void mnuIndexOpenClick();
    void mnuIndexDeleteClick();
    void mnuIndexVisibleClick(bool visible);
    void popIndexPopup();
    void UpdateActions();

    // The connection box: the trees stay until the next analysis.
    void Reload(QObject* sender) override;

protected:
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzToolForm;
    explicit TfrmIndexAdviser(IObjectWindow* owner);
    void BuildControls();
    // Explains the statement into the plan table; false (with the reason shown) when it could not.
    bool ExecutePlan();
    // Shows the bind-variable grid for the names; a quiet stop when values are to be entered.
    void CheckBind(const QStringList& names);
    QString StatementText(bool selectionFirst) const;
    void FillTree(TqzTreeView* tree, const TAdvTree& content, bool proposals);
    void LoadEntry(const QString& fileName);
    TqzTreeNode* SelectedIndexNode() const;
    TqzTreeNode* SelectedProposal() const;

    TqzMemo* m_txtSQL = nullptr;
    TqzNumEdit* m_txtColCount = nullptr;
    TqzStringGrid* m_grdParam = nullptr;
    TqzTreeView* m_lstIndex = nullptr;
    TqzTreeView* m_lstNewIndex = nullptr;
    QMenu* m_popIndex = nullptr;
    QMenu* m_popNewIndex = nullptr;
    int FLog = -1;
    // Asks the dictionary where a failed statement went wrong.
    TqzQuery* m_qrySQL = nullptr;
    std::unique_ptr<TqzMemoCodeAssist> m_codeAssist;
};
