#pragma once

// The grant window "権限付与" of an object window: the object privileges granted on the objects
// selected in its list, and for one grantee (a user, PUBLIC or a role) which of nine object
// privileges it holds on all, some or none of them. Ticked or cleared privileges are granted
// or revoked on every selected object they apply to; chosen grants can be revoked directly.
// Statements run one at a time on the object window's main session.

#include "shell/qzforms.h"

#include <QList>

class QAction;
class QMenu;
class QTreeWidgetItem;
class TfrmObject;
class TqzCheckListBox;
class TqzListView;

class TfrmGrant : public TqzForm
{
    Q_OBJECT

public:
    static constexpr int kPrivilegeCount = 9;
    // The grant window of the object window's connection: the open one brought to the front,
    // or a new one.
    static TfrmGrant* Create(TfrmObject& owner);
    // The privilege word of an item ("SELECT") and whether it applies to the object type.
    static QString PrivilegeName(int index);
    static bool Applies(int index, int objectType);

    struct TqzGrantObject
    {
        QString Schema;
        QString Name;
        int ObjectType = 0;
    };
    const QList<TqzGrantObject>& Items() const { return m_items; }
    // The object as GRANT and REVOKE name it.
    static QString StatementObject(const TqzGrantObject& object);

    TqzListView* lstUser() const { return m_lstUser; }
    TqzCheckListBox* chkGrant() const { return m_chkGrant; }
    TqzListView* lstGrant() const { return m_lstGrant; }
    QAction* actExec() const { return m_actExec; }
    QAction* actExit() const { return m_actExit; }
    QAction* popRevoke() const { return m_popRevoke; }

    void GetObjectList();
    void ShowUserList();
    void ShowGrantList();
    void lstUserClick();
    void lstUserDblClick();
    void popRevokeClick();
    void Compile(QObject* sender) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TfrmGrant(TfrmObject& owner);
    void BuildControls();
    void UpdateActions();
    void DoCompile();
    QString SelectedGrantee() const;

    TfrmObject& m_owner;
    QList<TqzGrantObject> m_items;
    TqzListView* m_lstUser = nullptr;
    TqzCheckListBox* m_chkGrant = nullptr;
    TqzListView* m_lstGrant = nullptr;
    QAction* m_actExec = nullptr;
    QAction* m_actExit = nullptr;
    QAction* m_popRevoke = nullptr;
    QMenu* m_popObj = nullptr;
};
