#pragma once

// The job information window: for one connection, the scheduler's jobs, job classes,
// programs, schedules, credentials, file watchers, database destinations, groups and chains,
// one kind per tab, with the commands that create, open, drop, run, stop, enable and disable
// them. Job classes belong to SYS; the other kinds are the connection user's.

#include "browser/qztoolform.h"
#include "scheduler/qzjob.h"

#include <QList>

class QAction;
class QMenu;
class QTabWidget;
class TqzListView;
class TqzQuery;
class TqzStrEdit;

class TfrmJobList : public TqzToolForm
{
    Q_OBJECT

public:
    // The window of the connection, brought to the front when it is open already.
    static TfrmJobList* ShowWindow(IObjectWindow* owner);

    QTabWidget* pagJobList() const { return m_pagJobList; }
    QMenu* mnuObject() const { return m_mnuObject; }
    // The list and find box of the tab of an object type code (97 jobs, 161 job classes ...).
    TqzListView* List(int objectType) const;
    TqzStrEdit* FindBox(int objectType) const;
    // The object type code of the active tab.
    int ActiveType() const;

    void Reload(QObject* sender) override;

    void actNewExecute();
    void actOpenExecute();
    void actDeleteExecute();
    void actRunExecute();
    void actStopExecute();
    void actEnableExecute();
    void actDisableExecute();
    void actShowHistExecute();
    void FindExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmJobList(IObjectWindow* owner);

    struct Tab;
    enum class Command { Drop, Run, Stop, Enable, Disable };

    void BuildControls();
    QWidget* BuildTab(Tab& tab);
    void SetColumns(Tab& tab);
    void ShowTabsOfVersion();
    void UpdateActions();
    Tab* ActiveTab();
    const Tab* ActiveTab() const;
    QString SchemaOf(const Tab& tab) const;
    bool CanEnable(const Tab& tab) const;
    void RunOnSelection(Command command);

    QList<Tab*> m_tabs;
    QTabWidget* m_pagJobList = nullptr;
    QMenu* m_mnuObject = nullptr;
    TqzQuery* m_qryList = nullptr;
    QAction* m_actNew = nullptr;
    QAction* m_actOpen = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actRun = nullptr;
    QAction* m_actStop = nullptr;
    QAction* m_actShowHist = nullptr;
    QAction* m_actEnable = nullptr;
    QAction* m_actDisable = nullptr;
    bool m_switchingTabs = false;

public:
    ~TfrmJobList() override;
};
