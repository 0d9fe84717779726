#pragma once

// The stored program execution window: runs one procedure, function or package subprogram
// with the values the user types into its parameter tree, on the object window's main
// session, and lists what came back (the parameters after the call, a table function's or a
// REF CURSOR's rows, the DBMS_OUTPUT lines, the error of a failed run).

#include "shell/qzforms.h"

#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;
class QThread;
class QTreeWidgetItem;
class TfrmDebug;
class TfrmObject;
class TqzComboBox;
class TqzDataSource;
class TqzLocalWait;
class TqzDBGridV;
class TqzQuery;
class TqzStrEdit;
class TqzTreeView;

enum TExecStatus { esRunning, esEndComplite, esEndError };

class TfrmExecProc : public TqzForm
{
    Q_OBJECT

public:
    // Opens the window for the program; an open window of it comes to the front instead and
    // the call ends with the quiet stop. A dictionary query that fails ends the opening with
    // its error and no window.
    static TfrmExecProc* Create(TfrmObject& owner, const QString& schema, const QString& objectName,
                                int objectType);
    ~TfrmExecProc() override;

    // Written by the debug run's worker and, on abort, by the debugger.
    std::atomic<TExecStatus> ExecStatus{esRunning};
    QStringList L_DebugErrors;
    // DBMS_DEBUG's version as probed at opening: major + minor / 10 (0 when unknown).
    double DebugVersion() const { return FMajor + FMinor / 10.0; }
    // The debugger of a running debug run, or none.
    TfrmDebug* Debugger() const;
    // Whether a debug run's worker is running.
    bool DebugRunning() const { return m_worker != nullptr; }

    QToolButton* btnExec() const { return m_btnExec; }
    QToolButton* btnDebug() const { return m_btnDebug; }
    QToolButton* btnExit() const { return m_btnExit; }
    TqzComboBox* cmbSchema() const { return m_cmbSchema; }
    TqzStrEdit* txtName() const { return m_txtName; }
    QWidget* pnlObj() const { return m_pnlObj; }
    TqzComboBox* cmbObj() const { return m_cmbObj; }
    TqzTreeView* lstParam() const { return m_lstParam; }
    TqzStrEdit* txtParam() const { return m_txtParam; }
    QPlainTextEdit* txtOutput() const { return m_txtOutput; }
    TqzDBGridV* grdCursor() const { return m_grdCursor; }
    TqzQuery* qryExec() const { return m_qryExec; }
    // The overload number of the selected subprogram (0 when its name is not overloaded).
    int SelectedOverload() const;

    void btnExecClick();
    void btnDebugClick();
    // Recompiles with debug information: the program alone, or with all it depends on.
    void CompileForDebug(bool recompile, bool compileAll);
    void cmbObjChange();
    void lstParamChange(QTreeWidgetItem* node);
    void pnlParamResize();
    void ShowResult();

    void LoadWindowSize() override;
    void SaveWindowSize() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmExecProc(TfrmObject& owner, const QString& schema, const QString& objectName, int objectType);
    void BuildControls();
    void GetSubPrograms(const QString& schema, const QString& objectName, QStringList& list);
    void ShowParams();
    void CommitValue();
    void PlaceEditor();
    // Lists the rows of the executed statement under the node's display name.
    void ListRows(const QString& name);
    // Shows the grid of a REF CURSOR's rows with room for a few rows.
    void ShowCursorGrid();
    bool IsPackage() const;
    void ProbeDebugVersion();
    // The debug run's call on a worker thread of the main session; a statement that does not
    // switch debugging off itself (a query) is followed by the switch.
    void StartDebugWorker(bool opensRows, bool debugOffAfter);
    void DebugWorkerEnded();

    TfrmObject& m_owner;
    int FObjType = 0;
    QString m_schema;
    QString m_objectName;
    QTreeWidgetItem* FPreNode = nullptr;
    int m_outputHeight = 165;
    bool m_building = false;

    QToolBar* m_tolCmd = nullptr;
    QToolButton* m_btnExec = nullptr;
    QToolButton* m_btnDebug = nullptr;
    QToolButton* m_btnExit = nullptr;
    QWidget* m_pnlPersonalColor = nullptr;
    TqzComboBox* m_cmbSchema = nullptr;
    TqzStrEdit* m_txtName = nullptr;
    QWidget* m_pnlObj = nullptr;
    TqzComboBox* m_cmbObj = nullptr;
    QSplitter* m_spl1 = nullptr;
    TqzTreeView* m_lstParam = nullptr;
    TqzStrEdit* m_txtParam = nullptr;
    QPlainTextEdit* m_txtOutput = nullptr;
    TqzDBGridV* m_grdCursor = nullptr;
    TqzDataSource* m_dsrCursor = nullptr;
    TqzQuery* m_qryExec = nullptr;
    TqzQuery* m_qryOutput = nullptr;
    TqzQuery* m_qryVarray = nullptr;
    TqzQuery* m_qryObjectType = nullptr;
    TqzQuery* m_qryLenSem = nullptr;
    int FMajor = 0;
    int FMinor = 0;
    QPointer<TfrmDebug> FDebug;
    // The debug run as work that goes on: a window's close asked for meanwhile ends the run
    // first, as the debugger's 終了 does, and runs once the run has ended.
    std::unique_ptr<TqzLocalWait> m_debugWait;
    QThread* m_worker = nullptr;
    std::atomic<bool> m_workerDone{false};
    QString m_workerWarning; // written by the worker, read once it has ended
    QString m_workerError;
    bool m_keepSession = false; // the failed debug run left its session sound
};
