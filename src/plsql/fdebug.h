#pragma once

// The step debugger of a debug run: drives the target session (the object window's main
// session, running the call on a worker thread) from the background session with DBMS_DEBUG,
// shows the source of the unit where the target stopped with its current line and
// breakpoints, the runtime information and call stack, and the variables of the frames and
// packages, which the user can read and change. While it waits for the running target, the
// window stays alive: Escape or 終了 stops the target's call, and so does the close of a window,
// which runs once the run has ended.

#include "common/qzlocalwait.h"
#include "plsql/debugsession.h"

#include <QColor>
#include <QMap>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QToolBar;
class QSplitter;
class QTimer;
class TqzConnection;
class TqzMemo;
class TqzStringGrid;

// The source pane's marks: an arrow on the current line, a red disc on a breakpoint (not the
// editor's numbered bookmarks).
inline constexpr int kCurrentLineMark = 12;
inline constexpr int kBreakpointMark = 13;

class TfrmDebug : public QWidget
{
    Q_OBJECT

public:
    struct TDebugRun
    {
        QString Serial;                    // DBMS_DEBUG.INITIALIZE's id of the target session
        QString SubPrgName;                // the chosen package subprogram, or empty
        double DebugVersion = 0;           // DBMS_DEBUG's version, major + minor / 10
        QColor PersonalColor;              // the connection's identification colour
        std::function<void()> OnAbort;     // marks the run as ended by the user before it stops
        std::function<void()> BreakTarget; // stops the target's running call (any thread)
    };

    // The window on the background session; it attaches when first shown.
    TfrmDebug(TqzConnection& connection, const TDebugRun& run, QWidget* parent = nullptr);
    ~TfrmDebug() override;

    // One resume of the target with the display update.
    void ContinueProgram(int breakFlag);
    void SetBreakPoint();
    void DeleteBreakPoint();
    // Asks, then runs the target out of its units (the call ends without stopping again).
    void AbortRun();
    // Ends the run without asking, as 終了 does once agreed: while the target is waited for its
    // call is stopped; after a command of the window, once that command has ended.
    void EndRun();
    // The run has ended: the window closes without asking.
    void CloseAfterRun();
    // Within one of its commands (its calls on the debug session); CommandEnded follows.
    bool Busy() const { return m_busy > 0; }
    // Waiting for the target to stop or end.
    bool Waiting() const { return m_waiting; }

    int GetValue(const QString& frame, const QString& varName, QString& value);
    int SetValue(const QString& frame, const QString& varName, const QString& value);
    void RefreshVariables();

    const TRInfo& RInfo() const { return FRInfo; }
    const TDepthList& Depth() const { return FDepth; }
    TqzMemo* txtSource() const { return m_txtSource; }
    TqzMemo* txtLog() const { return m_txtLog; }
    TqzStringGrid* grdVariable() const { return m_grdVariable; }
    QAction* action(const QString& name) const;
    QTimer* tmrKeepAlive() const { return m_tmrKeepAlive; }
    // Keeps the debug session alive while the user thinks; stops once the session is closed.
    void tmrKeepAliveTimer();

signals:
    void CommandEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a command of the window; none runs while the target is waited for.
    void Command(const std::function<void()>& effect);
    // 終了 and the window's close: while waiting, the target's call is stopped at once.
    void EndCommand();
    // While the target is waited for, stops its call; false otherwise.
    bool BreakWaitedTarget();
    // One CONTINUE, waited for with the window alive.
    TRInfo ContinueTarget(int breakFlag);
    void SetWaiting(bool waiting);
    // Runs the target out of its units.
    void RunOut();
    void Attach();
    void ShowSource(const QString& owner, const QString& name);
    void ReadBreakpoints();
    void ShowBreakpointMarks();
    void DeleteProgramBreakpoints();
    void WriteLog();
    void RefreshValues();
    void SetRowMark(int row, int mark, bool on);
    QString BreakKey(int row) const;
    void grdVariableSetEditText(int col, int row, const QString& value);
    void LoadWindowSize();
    void SaveWindowSize();

    TqzConnection& m_connection;
    std::unique_ptr<TqzDebugCalls> m_calls;
    TDebugRun m_run;
    TRInfo FRInfo;
    TDepthList FDepth;
    QMap<QString, int> FBreak; // unit + owner + link + row -> the server's number
    TBreakpoints L_wBreakpoints;
    bool m_attached = false;
    bool m_closing = false;
    int m_busy = 0;
    bool m_waiting = false;
    // Set when a window's close came while the target was waited for and stopped it: the close
    // waits for the run's end.
    std::unique_ptr<TqzLocalWait::Hold> m_closeHold;

    QToolBar* m_tolCmd = nullptr;
    TqzMemo* m_txtSource = nullptr;
    TqzMemo* m_txtLog = nullptr;
    TqzStringGrid* m_grdVariable = nullptr;
    QSplitter* m_spl1 = nullptr;
    QSplitter* m_spl2 = nullptr;
    QTimer* m_tmrKeepAlive = nullptr;
};
