#pragma once

#include "grid/rdatahost.h"
#include "shell/qzforms.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TfraData;
class TfraExplan;
class TqzMemo;
class TfraMemo;
class TqzSQLBuildPane;
class TqzParams;
class TqzQuery;
class TqzStringGrid;

// How the statements of one run are told apart: the tip of 実行, and the hint an error of a
// ";" inside a statement gets.
inline const QString kStatementSeparatorHint =
    QStringLiteral("複数のSQLを実行する場合は/(スラッシュ)行で区切ります。");

// "SQL 実行": the window in which the user types SQL and runs it on one connection, switched
// in its connection box. A run cuts the text into statements at "/" lines, shows each query
// in a result tab of its own, reports what other statements did and marks where a failing
// one went wrong; the window also walks the SQL history, opens and saves script files,
// shows execution plans and hands its text to SQL*Plus.
class TfrmSQL : public TqzForm, public IDataFrameHost
{
    Q_OBJECT

public:
    // `owner` is the main window or a connection window; the window works on the main
    // window's current connection and shows itself.
    explicit TfrmSQL(QWidget* owner);
    ~TfrmSQL() override;

    // The SQL editor, inside the source frame.
    TqzMemo* txtSQL() const { return m_txtSQL; }
    TfraMemo* fraMemo() const { return m_fraMemo; }
    // The query builder's pane above the editor.
    TqzSQLBuildPane* pnlBuild() const { return m_pnlBuild; }

    // One run of the editor's text (or of its selection); failures are shown, never passed
    // on, except a history entry that cannot be written.
    void actExecExecute(QObject* sender = nullptr);
    void actPrevExecute();
    void actNextExecute();
    void actLogExecute();
    void actOpenExecute();
    void actSaveExecute();
    void actExitExecute();
    void actSQLPlusExecute();
    void actHideResultExecute();
    void cmbDBNameSelect();
    void btnExplanClick();
    // The actions' enabled states, as the platform's idle updates ask for them: also run
    // after every edit and load and on a short timer, so that text put into the editor by
    // other windows enables them too.
    void actExecUpdate();
    void actSaveUpdate();
    void actHideResultUpdate();
    // Loads dropped files into the editor, sorted by their full paths.
    void DropFiles(const QStringList& paths);

    // Refills the connection box; closes the window when its connection is gone.
    void DBChange(QObject* sender) override;

    // IDataFrameHost: the first result frame runs the window's text again when it re-reads.
    TDataHostKind DataHostKind() const override { return TDataHostKind::SQLWindow; }
    IObjectWindow* ObjectWindow() const override { return OwnerForm(); }
    void ReloadData() override { actExecExecute(nullptr); }

    QAction* actExec() const { return m_actExec; }
    QAction* actPrev() const { return m_actPrev; }
    QAction* actNext() const { return m_actNext; }
    QAction* actLog() const { return m_actLog; }
    QAction* actOpen() const { return m_actOpen; }
    QAction* actSave() const { return m_actSave; }
    QAction* actExit() const { return m_actExit; }
    QAction* actSQLPlus() const { return m_actSQLPlus; }
    QAction* actHideResult() const { return m_actHideResult; }
    QToolButton* btnExplan() const { return m_btnExplan; }
    QComboBox* cmbDBName() const { return m_cmbDBName; }
    QMenu* mnuSQL() const { return m_mnuSQL; }
    TqzStringGrid* grdParam() const { return m_grdParam; }
    QTabWidget* pagData() const { return m_pagData; }
    QTabWidget* pagExplan() const { return m_pagExplan; }
    TfraData* fraData() const { return m_fraData; }
    TfraExplan* fraExplan() const { return m_fraExplan; }
    TqzQuery* qrySQL() const { return m_qrySQL; }
    QWidget* pnlSQL() const { return m_pnlSQL; }

    // The history position shown in the editor: -1 for a new text.
    int Log() const { return FLog; }
    // The result frames of the last run by statement number, and how many statements ran.
    QList<TfraData*> ResultFrames() const;
    int SQLCount() const { return FSQLCount; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void SaveWindowSize() override;

private:
    class TRun;
    friend class TRun;

    void CreateActions();
    void CreateControls();
    QTabWidget* CreateResultPages();
    void CreateEditor();
    // Gives a shown builder its usual height in the window.
    void FitBuilder();
    void CreateBindGrid();
    void FillConnectionBox();
    void RebindQueries();
    void UpdateActions();
    bool EditorHasText() const;
    // Shows the loaded text as unmodified, with no undo history and the caret at the start.
    void ShowLoadedText(const QStringList& lines);
    void LoadHistoryEntry(char page, int index);
    void AppendFile(const QString& path);
    void ReplaceTextByFiles(QStringList paths);
    // The lines a run or a hand-over works on: the selection when the option asks, else all.
    QStringList RunLines() const;
    // The editor row of the first line of RunLines().
    int RunLinesOffset() const;
    QStringList EditorLines() const;
    void ShowStatusText(const QString& text);

    // Layout helpers of the runs.
    void ShowResultPane(bool visible);
    void ShowBindGrid(bool visible);
    void ResetSelectionMode();
    // Builds or checks the bind grid for the parameters and assigns its values to them; a
    // quiet stop (EAbort) after it asked for values.
    void BindParameters(TqzParams& params);
    // The bind grid for these names (those of every statement of a run); a quiet stop (EAbort)
    // when it had to ask for values.
    void AskForBindValues(const QStringList& names);
    // The grid's values given to the parameters of the same names.
    void AssignBindValues(TqzParams& params);
    void FreeLastResults();
    TfraData* NewResultFrame();

    // Fields of the runs.
    int FLog = -1;
    QList<QPointer<TfraData>> fraDatas;
    int FSQLCount = 0;
    bool FIsSelect = false;
    int FTab = 0;
    int L_nResultTabHeight = 0;
    bool m_shown = false;

    QAction* m_actExec = nullptr;
    QAction* m_actPrev = nullptr;
    QAction* m_actNext = nullptr;
    QAction* m_actLog = nullptr;
    QAction* m_actOpen = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actExit = nullptr;
    QAction* m_actSQLPlus = nullptr;
    QAction* m_actHideResult = nullptr;
    QMenu* m_mnuSQL = nullptr;

    QToolBar* m_tolCmd = nullptr;
    QToolButton* m_btnExplan = nullptr;
    QComboBox* m_cmbDBName = nullptr;
    QSplitter* m_splResult = nullptr;
    QWidget* m_pnlSQL = nullptr;
    TfraMemo* m_fraMemo = nullptr;
    TqzMemo* m_txtSQL = nullptr; // the frame's editor
    QSplitter* m_splBuild = nullptr;
    TqzSQLBuildPane* m_pnlBuild = nullptr;
    TqzStringGrid* m_grdParam = nullptr;
    QTabWidget* m_pagData = nullptr;
    QTabWidget* m_pagExplan = nullptr;
    TfraData* m_fraData = nullptr;
    TfraExplan* m_fraExplan = nullptr;
    TqzQuery* m_qrySQL = nullptr;
    // The host of the frames a run makes for its second and later queries: re-reading them
    // keeps the data they hold (running the text again would free them).
    std::unique_ptr<IDataFrameHost> m_laterFramesHost;
};

// Registers the SQL window for the main window's command.
void RegisterSqlExecWindows();
