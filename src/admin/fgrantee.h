#pragma once

// The privilege panels of the USER and ROLE editors: the roles and the system privileges of
// the database, each line with a granted box and an admin-option box, and the object
// privileges the grantee holds, which can be revoked at once. The panels feed the grant and
// revoke lines of their editor's scripts.

#include "admin/accountddl.h"

#include <QPair>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QToolButton;
class TfrmObject;
class TqzCheckListBox;

class TfraGrantee : public QWidget
{
    Q_OBJECT

public:
    explicit TfraGrantee(TfrmObject& owner, QWidget* parent = nullptr);

    TqzCheckListBox* chkRole() const { return m_chkRole; }
    TqzCheckListBox* chkSys() const { return m_chkSys; }
    QListWidget* lstObj() const { return m_lstObj; }
    QLineEdit* txtRFind() const { return m_txtRFind; }
    QLineEdit* txtSFind() const { return m_txtSFind; }
    QLineEdit* txtOFind() const { return m_txtOFind; }
    QToolButton* btnRFind() const { return m_btnRFind; }
    QMenu* popObj() const { return m_popObj; }
    QAction* popRevoke() const { return m_popRevoke; }

    // The grantee, as the host's name edit holds it.
    std::function<QString()> Grantee;
    // A tick changed.
    std::function<void()> OnChange;
    // A double click on a role.
    std::function<void(const QString& role)> OnOpenRole;

    // Every role and system privilege of the database, unticked.
    void FillCandidates();
    // The ticks of an existing grantee, then its object privileges.
    void LoadGrants();
    void ShowObjPrivs();
    // The ticks now are the baseline.
    void Save();
    bool IsChanged() const;
    // Ticks the line (and its admin box) when the list holds it.
    void TickSys(const QString& privilege, bool admin);
    bool IsSysGranted(const QString& privilege) const;

    QList<TqzGrantTick> RoleTicks() const;
    QList<TqzGrantTick> SysTicks() const;
    QList<TqzObjPrivLine> ObjLines() const;
    QStringList CreateLines() const;
    QStringList AlterLines() const;

    // Revokes the selected object privileges after asking (the pop-up and the Delete key).
    void popRevokeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildPanel(const char* name, const QString& title, const char* findName, const QString& hint,
                        QLineEdit*& edit, QToolButton*& button, QWidget* list);
    static QList<TqzGrantTick> Ticks(const TqzCheckListBox* list, const QList<QPair<bool, bool>>& saved);
    void LoadTicks(TqzCheckListBox* list, const QString& sql);
    static void Recolour(TqzCheckListBox* list);

    TfrmObject& m_owner;
    TqzCheckListBox* m_chkRole;
    TqzCheckListBox* m_chkSys;
    QListWidget* m_lstObj;
    QLineEdit* m_txtRFind = nullptr;
    QLineEdit* m_txtSFind = nullptr;
    QLineEdit* m_txtOFind = nullptr;
    QToolButton* m_btnRFind = nullptr;
    QToolButton* m_btnSFind = nullptr;
    QToolButton* m_btnOFind = nullptr;
    QMenu* m_popObj;
    QList<QPair<bool, bool>> m_savedRole; // granted and admin ticks at the baseline
    QList<QPair<bool, bool>> m_savedSys;
    QAction* m_popRevoke;
};
