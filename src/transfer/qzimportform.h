#pragma once

// The base of the two import windows (imp and impdp): the import method, the dump's file box
// and its "一覧" button, the import targets, the option boxes both have (ignore, destroy, index
// file) and what "一覧" last read from the dump.

#include "transfer/qzdumptoolform.h"

#include <QStringList>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TqzImportTargets;
class TqzStrEdit;

class TqzImportForm : public TqzDumpToolForm
{
    Q_OBJECT

public:
    TqzRadioGroup* rdoMode() const { return m_rdoMode; }
    QListWidget* lstUser() const;
    QListWidget* lstTable() const;
    TqzImportTargets* targets() const { return m_targets; }
    QCheckBox* chkIgnore() const { return m_chkIgnore; }
    QCheckBox* chkDestroy() const { return m_chkDestroy; }

    // What "一覧" last read: the dump's users and its tables (owner "." table).
    const QStringList& DumpUsers() const { return m_userList; }
    const QStringList& DumpTables() const { return m_tableList; }

    virtual void btnListClick() = 0;
    // The caption, and the owner's users as the users to import into.
    void Reload(QObject* sender) override;

protected:
    TqzImportForm(const QString& title, IObjectWindow* owner, const QString& sizeKey);

    // The select page's parts: the method group, the dump's file box (a change empties the
    // targets) and the "一覧" button, and the targets.
    TqzRadioGroup* NewModeGroup(QWidget* page);
    TqzStrEdit* NewDumpFileBox(QWidget* page, const char* name);
    QPushButton* NewListButton(QWidget* page);
    TqzImportTargets* NewTargets(QWidget* page);
    // The method picked and the dump named, and users and tables for the methods that need them.
    void RefuseIncompleteSelection(QLineEdit* fileBox);

    // The method's target groups shown and the "一覧" button enabled for it.
    virtual void rdoModeClick();

    TqzRadioGroup* m_rdoMode = nullptr;
    QPushButton* m_btnList = nullptr;
    TqzImportTargets* m_targets = nullptr;
    QCheckBox* m_chkIgnore = nullptr;
    QCheckBox* m_chkDestroy = nullptr;
    QLineEdit* m_txtIndexFile = nullptr;

    QStringList m_userList;
    QStringList m_tableList;
};
