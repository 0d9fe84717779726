#pragma once

// The users information window: the database's users, profiles and roles on three pages,
// with a find filter, the logon user marked, and their editors, scripts, drops and account
// statements.

#include "browser/qztoolform.h"

#include <functional>

class QAction;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class TqzListView;
class TqzQuery;
class TqzStrEdit;

class TfrmUserList : public TqzToolForm
{
    Q_OBJECT

public:
    // The window of the connection, brought to the front when it is open already.
    static TfrmUserList* ShowWindow(IObjectWindow* owner);

    // The logon user's name as the list holds it: exact, else upper case, else the list's
    // spelling of a name equal but for case; empty when none.
    static QString MatchLogonUser(const QString& userName, QStringList names);

    QTabWidget* pagUsrList() const { return m_pagUsrList; }
    TqzListView* lstObject() const { return m_lstObject; }
    TqzStrEdit* txtFind() const { return m_txtFind; }
    QToolButton* btnFind() const { return m_btnFind; }
    QMenu* mnuObject() const { return m_mnuObject; }
    // The icon of the active page: 3 users, 67 profiles, 68 roles.
    int PageIcon() const;

    // Opens the export window for the owner with the user names, one a line; set by the
    // export window's subsystem. Without it "エクスポート(&R)" stays disabled.
    static std::function<void(IObjectWindow* owner, const QString& users)> ExportUsers;
    // The same for the Data Pump export window and "エクスポート DataPump(&F)".
    static std::function<void(IObjectWindow* owner, const QString& users)> ExportdpUsers;

    void Reload(QObject* sender) override;
    bool ListsObjects(int objType) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmUserList(IObjectWindow* owner);
    void BuildControls();
    void PlaceList();
    void UpdateActions();
    void btnFindClick();
    void actOpenExecute();
    void actScriptExecute();
    void actDeleteExecute();
    // ALTER USER … clause for each selected user, after the question, while the action is on.
    void AccountStatement(const QAction& action, const QString& question, const QString& clause);
    // Hands the selected users' names, one a line, to an export window.
    void ExportSelectedUsers(const std::function<void(IObjectWindow*, const QString&)>& exporter);
    int EditorType() const;

    QTabWidget* m_pagUsrList = nullptr;
    QWidget* m_pnlFind = nullptr;
    TqzStrEdit* m_txtFind = nullptr;
    QToolButton* m_btnFind = nullptr;
    TqzListView* m_lstObject = nullptr;
    QMenu* m_mnuObject = nullptr;
    TqzQuery* m_qryObject = nullptr;
    QAction* m_actNew = nullptr;
    QAction* m_actOpen = nullptr;
    QAction* m_actScript = nullptr;
    QAction* m_actDelete = nullptr;
    QList<QAction*> m_accountActions; // expire, lock, unlock: users only
    QAction* m_actExport = nullptr;
    QAction* m_actExportdp = nullptr;
};
