#pragma once

// The session information window: the sessions of the connection's database with their
// statistics (and the increase since the last look), open cursors and objects in use; ends a
// session, switches SQL trace for it and opens its trace file.

#include "browser/qztoolform.h"
#include "monitor/sessionkind.h"

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class TqzListView;
class TqzQuery;
class TqzStrEdit;

class TfrmSession : public TqzToolForm
{
    Q_OBJECT

public:
    // The window of the connection, brought to the front when it is open already.
    static TfrmSession* ShowWindow(IObjectWindow* owner);

    TqzListView* lstSession() const { return m_lstSession; }
    TqzListView* lstStat() const { return m_lstStat; }
    TqzListView* lstCursor() const { return m_lstCursor; }
    TqzListView* lstAccess() const { return m_lstAccess; }
    QTabWidget* pagSession() const { return m_pagSession; }
    TqzStrEdit* txtFind() const { return m_txtFind; }
    QToolButton* OptionButton(const QString& name) const;

    void Reload(QObject* sender) override;
    // Width and Height as every window; ListHeight, the height of the session list, always.
    void SaveWindowSize() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmSession(IObjectWindow* owner);
    void BuildControls();
    void PrepareQueries();
    QTreeWidgetItem* SelectedSession() const;
    void UpdateActions();
    void pagSessionChange();
    void ShowStatData();
    void ShowCursorData();
    void ShowAccessData();
    void actKillExecute();
    void SetTrace(bool on);
    void actTraceViewExecute();
    void mnuOpenClick();
    // The statement on the main session; on any failure once more on the SYSDBA session.
    void ExecuteWithSysDBAFallback(const QString& sql);
    void PaintSessionRow(QTreeWidgetItem* item);
    // The kept height of the session list, or half the window, once the window is shown.
    void ApplyListHeight();

    TqzListView* m_lstSession = nullptr;
    TqzListView* m_lstStat = nullptr;
    TqzListView* m_lstCursor = nullptr;
    TqzListView* m_lstAccess = nullptr;
    QTabWidget* m_pagSession = nullptr;
    QSplitter* m_spl1 = nullptr;
    TqzStrEdit* m_txtFind = nullptr;
    TqzSessionKindButtons m_sessionKind;
    QToolButton* m_btnLock = nullptr;
    QToolButton* m_btnSys = nullptr;
    QToolButton* m_btnPublic = nullptr;
    // The commands on the selected session, enabled while there is one.
    QList<QAction*> m_sessionActions;
    TqzQuery* m_qrySession = nullptr;
    TqzQuery* m_qryStat = nullptr;
    TqzQuery* m_qryCursor = nullptr;
    TqzQuery* m_qryAccess = nullptr;
    bool m_joined = true; // the joined detail statements (not versions 9 and 10)
    QString m_statSid;    // the session whose statistics the list holds
};
