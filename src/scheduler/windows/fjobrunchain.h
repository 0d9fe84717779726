#pragma once

// The run-chain dialog: whether a chain runs now, from chosen steps or from mid-way with steps
// given as SUCCEEDED or FAILED, and the name of the job the run gets. The dialog runs nothing;
// its callers, the job information window and the chain editor, read it into the run-chain
// option and run the statement (helpers below).

#include "scheduler/qzjob.h"
#include "scheduler/windows/answerbuttons.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TfrmObject;
class TqzListView;
class TqzStepPicker;
class TqzStringGrid;

class TfrmJobRunMsg : public QDialog
{
    Q_OBJECT

public:
    // The steps are read on the connection's main session.
    TfrmJobRunMsg(TfrmObject& connection, QWidget* parent);

    void SetOwnerName(const QString& owner) { m_ownerName = owner; }
    void SetChainName(const QString& chain) { m_chainName = chain; }
    // Fills the dialog for the chain; called once before it is shown.
    void ShowData();

    // 0: chosen steps; 1: from mid-way.
    int RunType() const;
    void SetRunType(int index);
    // The run-chain option of the dialog's state, for the chain.
    TRunChainOption Option(const QString& schema, const QString& chain) const;

    QLabel* lblMsg() const { return m_lblMsg; }
    QRadioButton* rdoRunType(int index) const;
    QLineEdit* txtJobName() const { return m_txtJobName; }
    TqzStepPicker* pnlSpecify() const { return m_pnlSpecify; }
    QWidget* pnlMiddle() const { return m_pnlMiddle; }
    TqzStringGrid* grdSelect() const { return m_grdSelect; }
    QPushButton* btnYes() const { return m_answers->btnYes(); }
    QPushButton* btnNo() const { return m_answers->btnNo(); }
    QPushButton* btnCancel() const { return m_answers->btnCancel(); }

    void rdoRunTypeClick();
    void btnYesClick();

protected:
    void reject() override;

private:
    QWidget* BuildMiddle();
    void EndCellEdit();
    // Asks, then sets the column of every step row to the value.
    void FillColumn(int column, const QString& question, const QString& value);

    TfrmObject& m_connection;
    QString m_ownerName;
    QString m_chainName;
    QStringList m_stateList;
    QLabel* m_lblMsg = nullptr;
    QButtonGroup* m_rdoRunType = nullptr;
    QLineEdit* m_txtJobName = nullptr;
    TqzStepPicker* m_pnlSpecify = nullptr;
    QWidget* m_pnlMiddle = nullptr;
    TqzStringGrid* m_grdSelect = nullptr;
    TqzAnswerButtons* m_answers = nullptr;
};

// Asks about one chain in the dialog; on Yes (IDYES) the option holds the dialog's choices.
// Returns IDYES, IDNO or IDCANCEL (also for the close box).
int AskRunChain(QWidget* parent, TfrmObject& connection, const QString& schema, const QString& chain,
                TRunChainOption& option);

// The chain editor's run: asks, runs, and tells the outcome in a message.
void RunChainFromEditor(QWidget* parent, TfrmObject& connection, const QString& schema, const QString& chain);

// The job information window's run of the chains selected in its list, in list order: one
// question each; No goes on, Cancel or Escape ends the walk, a failing run ends it with its
// error. `reload` runs after the walk, also when a run failed.
void RunSelectedChains(QWidget* parent, TfrmObject& connection, const QString& schema, TqzListView& list,
                       const std::function<void()>& reload);
