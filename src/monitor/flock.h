#pragma once

// The lock information window: the locks held and requested in the connection's database,
// with the blocking locks and the waiting sessions marked, and below it the deadlocks recorded
// in the database's alert logs, each opening its trace file.

#include "browser/qztoolform.h"
#include "monitor/sessionkind.h"

class QAction;
class QMenu;
class QSplitter;
class QToolButton;
class QWidget;
class TqzListView;
class TqzQuery;

class TfrmLock : public TqzToolForm
{
    Q_OBJECT

public:
    // The window of the connection, brought to the front when it is open already.
    static TfrmLock* ShowWindow(IObjectWindow* owner);

    TqzListView* lstLock() const { return m_lstLock; }
    TqzListView* lstDeadLock() const { return m_lstDeadLock; }
    QWidget* pnlDeadLock() const { return m_pnlDeadLock; }
    QToolButton* OptionButton(const QString& name) const;

    void Reload(QObject* sender) override;
    // Reads every alert log of the database's folder into the deadlock list.
    void ShowDeadLockData();

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmLock(IObjectWindow* owner);
    void BuildControls();
    void btnDeadLockClick();
    void actSelectFolderExecute();
    void actTraceViewExecute();
    void UpdateActions();
    QString StoredFolder() const;
    void StoreFolder(QString folder);

    TqzListView* m_lstLock = nullptr;
    TqzListView* m_lstDeadLock = nullptr;
    QWidget* m_pnlDeadLock = nullptr;
    TqzSessionKindButtons m_sessionKind;
    QToolButton* m_btnDeadLock = nullptr;
    QAction* m_actTraceView = nullptr;
    TqzQuery* m_qryLock = nullptr;
};
