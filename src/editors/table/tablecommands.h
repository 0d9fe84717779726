#pragma once

// The table editor's commands beyond the editor protocol, put on a TfrmTable when it is
// built: the data page, the constraint panel's popup menu with its keys, the delete with the
// table's options, the move to new segments and the save and print of the CREATE script. The statements
// and dialogs are in tableactions.h and fmovetable.h; this class ties them to the window.

#include "editors/table/tableactions.h"

#include <QObject>

#include <optional>

class QAction;
class QToolButton;
class QMenu;
class TTableDataPage;
class TfrmTable;

class TTableCommands : public QObject
{
    Q_OBJECT

public:
    explicit TTableCommands(TfrmTable& table);

    TTableDataPage* DataPage() const { return m_dataPage; }
    QAction* actMove() const { return m_actMove; }
    QAction* actSave() const { return m_actSave; }
    QAction* actPrint() const { return m_actPrint; }
    QAction* mnuConstOpen() const { return m_mnuConstOpen; }
    QAction* mnuConstDelete() const { return m_mnuConstDelete; }
    QAction* mnuConstNew() const { return m_mnuConstNew; }
    QAction* mnuConstEnable() const { return m_mnuConstEnable; }
    QAction* mnuConstDisable() const { return m_mnuConstDisable; }

    // The enabled states of the commands, as the window's state gives them now.
    void UpdateActions();

    void popConstPopup();
    void mnuConstOpenClick();
    void mnuConstDeleteClick();
    void mnuConstNewClick();
    void mnuConstEnableClick();
    void mnuConstDisableClick();
    void actDeleteExecute();
    void actMoveExecute();
    void actSaveExecute();
    void actPrintExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDataPage();
    void buildConstMenu();
    void buildActions();
    // The selected node of the constraint panel; none when nothing is selected.
    std::optional<TConstNode> selectedNode() const;
    void runNodeCommand(TConstAction action);
    bool tableExists() const;
    bool moveAllowed() const;

    TfrmTable& m_table;
    TTableDataPage* m_dataPage = nullptr;
    QString m_dataObject;          // schema "." name the data page was last told
    QObject* m_lstConst = nullptr; // the constraint tree whose keys are watched
    QAction* m_mnuConstOpen = nullptr;
    QAction* m_mnuConstDelete = nullptr;
    QAction* m_mnuConstNew = nullptr;
    QAction* m_mnuConstEnable = nullptr;
    QAction* m_mnuConstDisable = nullptr;
    QAction* m_actMove = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actPrint = nullptr;
};
