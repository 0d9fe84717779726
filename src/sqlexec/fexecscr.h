#pragma once

// The script runner "スクリプト実行": collects SQL script files into a run list, from a file
// browser or dropped onto the window, and runs them one after the other on the window's
// connection, statement by statement, logging each file and each statement's outcome.

#include "shell/qzforms.h"

#include <QStringList>

class QAction;
class QComboBox;
class QFileSystemModel;
class QListWidget;
class QSplitter;
class QTreeView;
class TqzMemo;

class TfrmExecScript : public TqzForm
{
    Q_OBJECT

public:
    // `owner` is the connection window the new window starts on.
    explicit TfrmExecScript(QWidget* owner);
    ~TfrmExecScript() override;

    static TfrmExecScript* ShowWindow(IObjectWindow* owner);

    QListWidget* lstScript() const { return m_lstScript; }
    QTreeView* lstFile() const { return m_lstFile; }
    QComboBox* cmbFolder() const { return m_cmbFolder; }
    QComboBox* cmbDBName() const { return m_cmbDBName; }
    TqzMemo* txtLog() const { return m_txtLog; }
    QAction* actExec() const { return m_actExec; }
    QAction* actSelect() const { return m_actSelect; }
    QAction* actUp() const { return m_actUp; }
    QAction* actDown() const { return m_actDown; }
    QAction* actDelete() const { return m_actDelete; }
    QAction* actExit() const { return m_actExit; }

    // The run list: full paths, and the finished flag of each entry (1 ran without error or
    // is running, 0 failed or not run yet).
    QStringList ScriptPaths() const;
    int FinishedFlag(int entry) const;
    // Appends the files, sorted by name (dropped files, the browser's selection).
    void AddScripts(QStringList paths);
    // Shows a folder in the file browser; a folder that cannot be shown is ignored.
    void ShowFolder(const QString& folder);
    QString CurrentFolder() const;

    void actExecExecute();
    void actSelectExecute();
    void actUpExecute();
    void actDownExecute();
    void actDeleteExecute();
    void actExitExecute();
    void UpdateActions();
    void cmbDBNameChange();
    void lstFileDblClick();
    void lstScriptDblClick();

    void DBChange(QObject* sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // Exchanges the one selected entry with its neighbour above (-1) or below (1).
    void moveSelected(int step);
    // One statement of the buffer; true when the run is to stop.
    bool ExecuteScriptStatement(QStringList& buffer, int entry);
    void FinishScriptRun(bool escaped);
    void log(const QString& line, bool error = false);
    void logEnd();
    void showProgress(int entry);
    void setFinished(int entry, int flag);

    QComboBox* m_cmbDBName;
    QListWidget* m_lstScript;
    QSplitter* m_spl1;
    QSplitter* m_spl2;
    QWidget* m_pnlHeader;
    QComboBox* m_cmbFolder;
    QTreeView* m_lstFile;
    QFileSystemModel* m_files;
    TqzMemo* m_txtLog;
    QAction* m_actExec;
    QAction* m_actSelect;
    QAction* m_actUp;
    QAction* m_actDown;
    QAction* m_actDelete;
    QAction* m_actExit;
    TqzQuery* m_qryExec;
    int m_errorCount = 0;
};

// Makes the main window's script command open the window.
void RegisterScriptRunner();
