#pragma once

#include "sqlexec/sqllogindex.h"

#include <QDialog>

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TEditor;
class TqzListView;
class TqzStrEdit;

// "SQL 一覧": the SQL history and the favourites on two pages, with a preview of the chosen
// entry. The user picks an entry for the SQL window, deletes, reorders, renames and searches
// entries, and registers history entries as favourites. The list's order is the index's order,
// so it is not sorted by its headers.
class TfrmSQLLog : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSQLLog(QWidget* owner = nullptr);

    // Shows the dialog modally over `owner` (an SQL window) and returns "H" (history page
    // active at closing) or "F" (favourites) followed by the chosen entry's index, -1 when the
    // user closed without choosing.
    static QString ShowWindow(QWidget* owner);

    // The page shown now.
    TSQLLogPage ActivePage() const;
    // "H" or "F" and the index of the first selected entry (-1 for none).
    QString Result() const;

    // Rebuilds the list of the active page from its index.
    void FillSQLList();
    void UpdateSQLListButtons();

    void btnSelectClick();
    void btnRegistClick();
    void btnDelClick();
    void btnExitClick();
    void btnUpClick();
    void btnDownClick();
    void btnFindClick();
    void mnuRenameClick();

    TqzListView* lstSQL() const { return m_lstSQL; }
    TEditor* txtSQL() const { return m_txtSQL; }
    QTabWidget* pagSQLList() const { return m_pagSQLList; }
    QWidget* tabSQLHistory() const { return m_tabSQLHistory; }
    QWidget* tabFavoriteSQL() const { return m_tabFavoriteSQL; }
    QToolButton* btnSelect() const { return m_btnSelect; }
    QToolButton* btnRegist() const { return m_btnRegist; }
    QToolButton* btnDel() const { return m_btnDel; }
    QToolButton* btnExit() const { return m_btnExit; }
    QToolButton* btnUp() const { return m_btnUp; }
    QToolButton* btnDown() const { return m_btnDown; }
    QToolButton* btnFind() const { return m_btnFind; }
    TqzStrEdit* txtFind() const { return m_txtFind; }
    QWidget* pnlFind() const { return m_pnlFind; }
    QMenu* popSqlLogMenu() const { return m_popSqlLogMenu; }
    QAction* mnuRename() const { return m_mnuRename; }

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    QToolButton* AddToolButton(const QString& name, const QString& caption, const QIcon& icon,
                               const QString& hint, void (TfrmSQLLog::*handler)());
    QList<int> SelectedRows() const;
    void ShowPreview(QTreeWidgetItem* item);
    void ClearPreview();
    void FitSQLColumn();
    void MoveSelected(int step);
    void lstSQLEdited(QTreeWidgetItem* item, int column);

    QToolBar* m_tolMain = nullptr;
    QToolButton* m_btnSelect = nullptr;
    QToolButton* m_btnRegist = nullptr;
    QToolButton* m_btnDel = nullptr;
    QToolButton* m_btnExit = nullptr;
    QToolButton* m_btnUp = nullptr;
    QToolButton* m_btnDown = nullptr;
    QToolButton* m_btnFind = nullptr;
    QWidget* m_pnlFind = nullptr;
    TqzStrEdit* m_txtFind = nullptr;
    QTabWidget* m_pagSQLList = nullptr;
    QWidget* m_tabSQLHistory = nullptr;
    QWidget* m_tabFavoriteSQL = nullptr;
    TqzListView* m_lstSQL = nullptr;
    TEditor* m_txtSQL = nullptr;
    QMenu* m_popSqlLogMenu = nullptr;
    QAction* m_mnuRename = nullptr;
    bool FIsSelect = false;
    bool m_filling = false;
};
