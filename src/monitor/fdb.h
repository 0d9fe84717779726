#pragma once

// The database information window: the SGA with its tuning indicators, the memory targets,
// the initialization parameters, the redo log files, the version banner, the alert log and
// the logging state of a pluggable database, for one connection at a time. It changes
// parameters, memory targets, redo logs and the pluggable logging settings.

#include "browser/qztoolform.h"

#include <memory>

class QButtonGroup;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidgetItem;
class TclsPdbStatusBase;
class TqzComboBox;
class TqzListView;
class TqzMemo;
class TqzNumEdit;
class TqzQuery;
class TqzStrEdit;
class TqzTreeView;

// Makes the window reachable by its name from the main window's and the object window's
// commands.
void RegisterDatabaseWindow();

class TfrmDB : public TqzToolForm
{
    Q_OBJECT

public:
    static TfrmDB* ShowWindow(IObjectWindow* owner);
    ~TfrmDB() override;

    QTabWidget* pagDB() const { return m_pagDB; }
    TqzListView* lstParameter() const { return m_lstParameter; }
    TqzTreeView* lstLogFile() const { return m_lstLogFile; }
    QMenu* popLogFile() const { return m_popLogFile; }
    const TclsPdbStatusBase& PdbStatus() const { return *m_pdbStatus; }

    void Reload(QObject* sender) override;

    // The parameter page's change of the selected row (double click, Enter).
    void lstParameterDblClick();
    // The log-file page's commands.
    void popLogFilePopup();
    void mnuAddGroupClick();
    void mnuAddMemberClick();
    void mnuDropGroupClick();
    void mnuDropMemberClick();
    void mnuSwitchClick();
    // The memory page.
    void rdoKindClick();
    void btnCommitClick();
    // The pluggable page.
    bool IsPdbLoggingChanged() const;
    void btnPdbCommitClick();
    void actSelectFolderExecute();
    void GetAlertLog();

    // The byte counts of the SGA page's last refresh.
    struct SgaBytes
    {
        double Fixed = 0, Variable = 0, LCBuf = 0, DCBuf = 0, DBBuf = 0, RLBuf = 0, Free = 0, JUsed = 0,
               JFree = 0, IMSize = 0;
    };
    const SgaBytes& Sga() const { return m_sga; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmDB(IObjectWindow* owner);

    void BuildControls();
    QWidget* BuildSgaPage();
    QWidget* BuildMemoryPage();
    QWidget* BuildParameterPage();
    QWidget* BuildLogFilePage();
    QWidget* BuildPdbPage();
    QLabel* ValuePanel(QWidget* parent, const char* name, int width = 110);

    void ReloadSga();
    void ShowSizes();
    void ReloadParameters();
    void ReloadVersion();
    void ReloadMemory();
    void ReloadLogFiles();
    void ReadPdbState();
    void ShowPdbLogging();
    QString SelectedGroup() const;
    void CopyParameterRow();
    void btnSGASizeClick();
    void OpenAdvice(int which);

    // The pages of m_pagDB by their index.
    enum Page { pageSGA, pageMemory, pageParam, pageLogFile, pageVersion, pageAlertLog, pagePdb };

    SgaBytes m_sga;
    std::unique_ptr<TclsPdbStatusBase> m_pdbStatus;

    QAction* m_actSelectFolder = nullptr;
    QTabWidget* m_pagDB = nullptr;
    bool m_pdbShown = true;
    bool m_reloading = false;

    QLabel* m_pnlDBHint = nullptr;

    TqzListView* m_lstParameter = nullptr;
    TqzStrEdit* m_txtFind = nullptr;
    QListWidget* m_lstVersion = nullptr;
    TqzMemo* m_txtLog = nullptr;

    TqzTreeView* m_lstLogFile = nullptr;
    QMenu* m_popLogFile = nullptr;
    QAction* m_mnuAddGroup = nullptr;
    QAction* m_mnuAddMember = nullptr;
    QAction* m_mnuDropGroup = nullptr;
    QAction* m_mnuDropMember = nullptr;
    QAction* m_mnuSwitch = nullptr;

    // The memory page: per row its number edit and unit box.
    struct SizeRow
    {
        TqzNumEdit* Edit = nullptr;
        TqzComboBox* Unit = nullptr;
    };
    SizeRow m_sharedPool, m_bufferCache, m_largePool, m_javaPool, m_sgaSize, m_imSize, m_pga, m_memory,
        m_memoryMax;
    QLabel* m_pnlSharedPoolSize3 = nullptr;
    QLabel* m_pnlLargePoolSize3 = nullptr;
    QLabel* m_pnlJavaPoolSize3 = nullptr;
    QLabel* m_pnlSGAUsed2 = nullptr;
    QPushButton* m_btnSharedPoolSize = nullptr;
    QPushButton* m_btnBufferCacheSize = nullptr;
    QPushButton* m_btnSGASize = nullptr;
    QPushButton* m_btnPGAAggregateTarget = nullptr;
    QButtonGroup* m_rdoKind = nullptr;
    QPushButton* m_btnCommit = nullptr;

    // The pluggable page.
    QWidget* m_pnlStatus = nullptr;
    QWidget* m_pnlLogging = nullptr;
    QWidget* m_pnlForceLogging = nullptr;
    QWidget* m_pnlForceNoLogging = nullptr;
    QWidget* m_pnlMessage = nullptr;
    QLabel* m_lblPdbOpenModeValue = nullptr;
    QRadioButton* m_rdoPdbLogging = nullptr;
    QRadioButton* m_rdoPdbNoLogging = nullptr;
    QRadioButton* m_rdoPdbForceLoggingYes = nullptr;
    QRadioButton* m_rdoPdbForceLoggingNo = nullptr;
    QRadioButton* m_rdoPdbForceNoLoggingYes = nullptr;
    QRadioButton* m_rdoPdbForceNoLoggingNo = nullptr;
    QPushButton* m_btnPdbCommit = nullptr;

    TqzQuery* m_qryVersion = nullptr;
    TqzQuery* m_qryParameter = nullptr;
    TqzQuery* m_qryLogFile = nullptr;
    TqzQuery* m_qrySub = nullptr;
};
