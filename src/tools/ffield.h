#pragma once

#include "tools/fieldtext.h"

#include <QWidget>

class QAction;
class QListWidget;
class QMenu;
class QSplitter;
class QToolButton;
class TfrmObject;
class TqzComboBox;
class TqzListView;
class TqzQuery;
class TqzStrEdit;

// The table and column browser ("表・列"): the tables, views and synonyms of an owner, the
// columns of those selected with their types and primary key marks, and the names or
// skeleton statements made from them, copied to the clipboard. One per object window, which
// owns it: closing only hides it, and it goes with the object window.
class TfrmField : public QWidget
{
    Q_OBJECT

public:
    // The object window's browser, made on the first call; lists the owner's objects (the
    // user's, or `tableSchema`'s), selects `tableName` (looking among the public synonyms when
    // the owner has none of that name) and shows the window.
    static TfrmField* ShowWindow(TfrmObject* owner, const QString& tableSchema, const QString& tableName);
    ~TfrmField() override;

    void ListTables();
    void ListColumns();

    TqzComboBox* cmbOwner() const { return m_cmbOwner; }
    TqzStrEdit* txtFindTable() const { return m_txtFindTable; }
    TqzStrEdit* txtFindColumn() const { return m_txtFindColumn; }
    QListWidget* lstTable() const { return m_lstTable; }
    TqzListView* lstColumn() const { return m_lstColumn; }
    QToolButton* btnCopy() const { return m_btnCopy; }
    QToolButton* btnExit() const { return m_btnExit; }
    QToolButton* btnTable() const { return m_btnTable; }
    QToolButton* btnView() const { return m_btnView; }
    QToolButton* btnSynonym() const { return m_btnSynonym; }
    QMenu* popField() const { return m_popField; }
    QAction* mnuCopy() const { return m_mnuCopy; }
    QAction* mnuCopySelect() const { return m_mnuCopySelect; }
    QAction* mnuCopyInsert() const { return m_mnuCopyInsert; }
    QAction* mnuCopyUpdate() const { return m_mnuCopyUpdate; }
    QWidget* pnlPersonalColor() const { return m_pnlPersonalColor; }

    // The copy commands; the texts replace the clipboard's.
    void mnuCopyClick();
    void mnuCopySelectClick();
    void mnuCopyInsertClick();
    void mnuCopyUpdateClick();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit TfrmField(TfrmObject* owner);
    void CreateControls();
    void chkButtonClick(QToolButton* clicked);
    void lstTableClick();
    void lstColumnClick();
    void LoadWindowSize();
    void SaveWindowSize();
    // Selects the entry of that name; false when it is not listed.
    bool SelectTable(const QString& name);
    QList<TqzFieldTable> SelectedTables() const;
    QList<TqzFieldColumn> SelectedColumns() const;
    // Asks an alias for each table when there are several; false when one was cancelled.
    bool AskAliases(QList<TqzFieldTable>& tables) const;
    QString SchemaPrefix() const;

    TfrmObject* FOwner;
    bool m_firstOpening = false; // no size kept in the settings yet
    QToolButton* m_btnCopy = nullptr;
    QToolButton* m_btnExit = nullptr;
    QToolButton* m_btnTable = nullptr;
    QToolButton* m_btnView = nullptr;
    QToolButton* m_btnSynonym = nullptr;
    TqzComboBox* m_cmbOwner = nullptr;
    QWidget* m_pnlPersonalColor = nullptr;
    TqzStrEdit* m_txtFindTable = nullptr;
    TqzStrEdit* m_txtFindColumn = nullptr;
    QListWidget* m_lstTable = nullptr;
    QSplitter* m_spl1 = nullptr;
    TqzListView* m_lstColumn = nullptr;
    QMenu* m_popField = nullptr;
    QAction* m_mnuCopy = nullptr;
    QAction* m_mnuCopySelect = nullptr;
    QAction* m_mnuCopyInsert = nullptr;
    QAction* m_mnuCopyUpdate = nullptr;
    TqzQuery* m_qryTable;
    TqzQuery* m_qrySynonym;
    TqzQuery* m_qryColumn;
    TqzQuery* m_qryIndex;
    TqzQuery* m_qryLenSem;
    QString m_sqlColumn;    // the column query of the database's version
    bool m_listing = false; // the lists are being filled: their selection changes are the window's own
};

// The schema and name the main window's "表・列" command starts from: the selection of the
// focused SQL editor, upper-cased and cut at its first "." (the user's schema when it has
// none), or the selected item of a focused object list (its owner column and its name).
void FieldStartName(QWidget* focused, const QString& userName, QString& schema, QString& name);

// Registers "表・列" with the main window's commands.
void RegisterFieldBrowser();
void UnregisterFieldBrowser();
