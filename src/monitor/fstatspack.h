#pragma once

// "STATSPACK": the snapshots of a connection whose user owns Oracle's STATSPACK objects,
// taking a new one, the report between two of them and deleting them, the report and the
// deletes run by SQL*Plus with Oracle's scripts. The logon reaches SQL*Plus on its standard
// input only.

#include "browser/qztoolform.h"

#include <QPointer>
#include <QStringList>

class QAction;
class QLineEdit;
class QPushButton;
class TqzListView;
class TqzMemo;

class TfrmStatsPack : public TqzToolForm
{
    Q_OBJECT

public:
    // The window of the connection, brought to the front when it is open already.
    static TfrmStatsPack* ShowWindow(IObjectWindow* owner);

    // The connection box chose a connection: refused (the box goes back) unless its user owns
    // STATSPACK; while the window opens, such a connection closes it.
    void Reload(QObject* sender) override;

    TqzListView* lstSnapshot() const { return m_lstSnapshot; }
    TqzMemo* txtLog() const { return m_txtLog; }
    QLineEdit* txtStatsPack() const { return m_txtStatsPack; }
    QLineEdit* txtReportFile() const { return m_txtReportFile; }
    QLineEdit* txtPurge() const { return m_txtPurge; }
    QLineEdit* txtTruncate() const { return m_txtTruncate; }
    const QStringList& ValueList() const { return m_valueList; }

    void actExecExecute();
    void actViewExecute();
    void actPurgeExecute();
    void actTruncateExecute();
    void txtLogClick();

protected:
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmStatsPack(IObjectWindow* owner);
    void BuildControls();
    QWidget* PathRow(const char* caption, QLineEdit*& edit, const char* editName, const char* buttonName,
                     void (TfrmStatsPack::*browse)());
    void UpdateActions();
    void OpenFirst();
    void SwitchConnection();
    void RevertConnection();
    bool IsStatsPackUser();
    void LoadSnapshots();
    void SetDefaultPaths();
    QString SqlPlusProgram() const;
    bool IsSampleConnection() const;
    // Where Oracle's scripts are looked for: the Oracle home, or the sample database's own.
    QString ScriptHome() const;
    // Runs SQL*Plus on the script with the answers; with a report file, the run succeeds only
    // when the file is there afterwards, and its text goes to the report pane.
    bool RunSqlPlus(const QString& script, const QStringList& answers, const QString& reportFile = {});
    // A failure's warning with what SQL*Plus said on its last run and how it ended.
    QString FailureWarning(const QString& failed) const;
    // The checks of a script field; false after a warning or a No.
    bool CheckScript(QLineEdit* edit, const QString& expectedName, const QString& question);
    QStringList SelectedIds() const;
    void btnStatsPackClick();
    void btnReportFileClick();
    void btnPurgeClick();
    void btnTruncateClick();
    void BrowseScript(QLineEdit* edit, const QString& title);

    TqzListView* m_lstSnapshot = nullptr;
    TqzMemo* m_txtLog = nullptr;
    QStringList m_toolLines; // SQL*Plus's output of its last run
    QString m_toolEnding;    // how that run ended when it failed
    QLineEdit* m_txtStatsPack = nullptr;
    QLineEdit* m_txtReportFile = nullptr;
    QLineEdit* m_txtPurge = nullptr;
    QLineEdit* m_txtTruncate = nullptr;
    QAction* m_actView = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actPurge = nullptr;
    QAction* m_actTruncate = nullptr;

    bool m_isCreate = false;
    // The object window of the connection last accepted, to go back to.
    QPointer<QObject> m_accepted;
    QStringList m_valueList;
    QStringList m_descList;
};
