#pragma once

#include "browser/oldlogons.h"

#include <QDialog>
#include <QList>

class QAction;
class QLabel;
class QToolBar;
class QTreeWidget;
class SavedLogonList;

// Lists the saved logons of the earlier versions still installed and copies the rows the user
// picks into the current saved logon list. Their passwords go to the secret store; the
// scrambled texts those versions kept are blanked once the store holds them.
class TfrmConnection : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConnection(QWidget* parent = nullptr);

    // Shows the dialog over the main window for the logon dialog's saved logon list; true
    // when rows were imported (the logon dialog then reads its list again). With nothing to
    // list, a message says so and the dialog is not shown.
    static bool ShowWindow(SavedLogonList& list);

    // Fills the list from the earlier versions' settings; with no row, tells the user and
    // ends with the quiet stop.
    void ListOldLogons();
    // Adds the selected rows, in list order, that `list` does not hold yet (same user and
    // database, letter case counting) as new saved logons, and writes the saved order with
    // them at its end. Without a selected row, the quiet stop.
    void ImportLogons(SavedLogonList& list);

    // The dialog's size and the widths of the first four columns (GUI\CONNECTION).
    void LoadWindowSize();
    void SaveWindowSize() const;

    QTreeWidget* lstUserID() const { return m_lstUserID; }
    QToolBar* tolCmd() const { return m_tolCmd; }
    QAction* actImport() const { return m_actImport; }
    QAction* actExit() const { return m_actExit; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The comment column takes the room the others leave in the list.
    void FormResize();
    void UpdateActions();

    TGuidList FGuidList;
    QList<TOldLogon> m_rows; // behind the list's rows, by the index each row holds
    QToolBar* m_tolCmd;
    QAction* m_actImport;
    QAction* m_actExit;
    QLabel* m_lblConnection;
    QTreeWidget* m_lstUserID;
};
