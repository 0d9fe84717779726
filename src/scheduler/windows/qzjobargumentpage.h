#pragma once

// The argument page of the JOB and PROGRAM editors: a head row with the editor's fields and the
// tool bar that inserts, deletes and moves rows, the note on a package procedure's overloads,
// and the grid of the arguments (row 0 holds the headers; with no argument it is hidden). The
// editor fills the grid and decides which cell takes input.

#include <QWidget>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolBar;
class QVBoxLayout;
class TqzJobActionPanel;
class TqzObjEditor;
class TqzQuery;
class TqzStringGrid;

class TqzJobArgumentPage : public QWidget
{
    Q_OBJECT

public:
    // The editor's way to make an action: name, caption, hint and image.
    using TActionMaker =
        std::function<QAction*(const QString& name, const QString& caption, const QString& hint, int image)>;

    TqzJobArgumentPage(TqzObjEditor& editor, const TActionMaker& newAction);

    QToolBar* tolInsDel() const { return m_tolInsDel; }
    QAction* actArgInsert() const { return m_actArgInsert; }
    QAction* actArgDelete() const { return m_actArgDelete; }
    QAction* actArgUp() const { return m_actArgUp; }
    QAction* actArgDown() const { return m_actArgDown; }
    QLabel* lblOverload() const { return m_lblOverload; }
    TqzStringGrid* grdArgument() const { return m_grdArgument; }

    // Run (queued) when a cell is selected: the editor sets whether it takes input.
    std::function<void()> OnSelectCell;
    // The columns that a delete of the only row blanks; that row is hidden, not deleted.
    std::function<QList<int>()> BlankedColumns;

    // Adds a panel of the editor's above the head row.
    void AddTop(QWidget* widget);
    // Adds one of the editor's fields to the head row, before the tool bar.
    void AddHead(QWidget* widget, int stretch);
    // The grid emptied without repaints and the overload note gone, before a refill.
    void BeginGrid();
    // The grid after a refill of `rows` rows: a grid without rows keeps one hidden blank row.
    void FinishGrid(int rows);
    // The open query of the parameters of the action's procedure (POSITION, ARGUMENT_NAME and
    // DATA_TYPE at fields 3 to 5); of a package procedure with overloads, the first one's, and
    // the note says so. The caller closes it.
    TqzQuery* OpenProcedureParameters(const TqzJobActionPanel& action, int dbVerEx);
    // The move actions for the grid's current row.
    void UpdateMoveActions();

private:
    // Says so when the package procedure named by the parameters (schema, package, procedure)
    // has overloads.
    void ShowOverloads(const QStringList& params);
    void ArgInsert();
    void ArgDelete();
    void ArgUp();
    void ArgDown();

    TqzObjEditor& m_editor;
    QVBoxLayout* m_page = nullptr;
    QHBoxLayout* m_head = nullptr;
    QToolBar* m_tolInsDel = nullptr;
    QAction* m_actArgInsert = nullptr;
    QAction* m_actArgDelete = nullptr;
    QAction* m_actArgUp = nullptr;
    QAction* m_actArgDown = nullptr;
    QLabel* m_lblOverload = nullptr;
    TqzStringGrid* m_grdArgument = nullptr;
};
