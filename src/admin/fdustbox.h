#pragma once

// The recycle bin window: the objects in the connection's recycle bin (every user's for a
// DBA), restoring dropped tables, purging tables and indexes, and emptying the bin.

#include "browser/qztoolform.h"

class QAction;
class QMenu;
class TqzListView;
class TqzQuery;

class TfrmDustBox : public TqzToolForm
{
    Q_OBJECT

public:
    // The window of the connection, brought to the front when it is open already.
    static TfrmDustBox* ShowWindow(IObjectWindow* owner);

    TqzListView* lstDustBox() const { return m_lstDustBox; }
    QMenu* popDustBox() const { return m_popDustBox; }

    void Reload(QObject* sender) override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmDustBox(IObjectWindow* owner);
    void BuildControls();
    void UpdateActions();
    int FirstSelectedIcon() const;
    void actFlashBackExecute();
    void actPurgeExecute();
    void actAllPurgeExecute();

    TqzListView* m_lstDustBox = nullptr;
    QMenu* m_popDustBox = nullptr;
    TqzQuery* m_qryDustBox = nullptr;
    QAction* m_actRefresh = nullptr;
    QAction* m_actFlashBack = nullptr;
    QAction* m_actPurge = nullptr;
    QAction* m_actAllPurge = nullptr;
    QAction* m_actExit = nullptr;
};
