#pragma once

// The column tools of a table editor's definition page: insert, delete and move rows of the
// column grid, the column-name search and the long-text editor of the default and comment
// cells. Rows keep their loaded position (object of column 0) as they move, so that the
// editor's compile sees an inserted or reordered column and re-creates the table.

#include <QObject>

class QAction;
class QToolButton;
class TfrmTable;
class TqzStrEdit;
class TqzStringGrid;

class TTableColumnGrid : public QObject
{
    Q_OBJECT

public:
    explicit TTableColumnGrid(TfrmTable& table);

    QToolButton* btnColInsert() const { return m_btnColInsert; }
    QToolButton* btnColDelete() const { return m_btnColDelete; }
    QAction* actColUp() const { return m_actColUp; }
    QAction* actColDown() const { return m_actColDown; }
    TqzStrEdit* txtFind() const { return m_txtFind; }
    QToolButton* btnFind() const { return m_btnFind; }

    void btnColInsertClick();
    void btnColDeleteClick();
    void actColUpExecute();
    void actColDownExecute();
    void btnFindClick();
    void grdColumnEditButtonClick();
    // The enabled states of the move actions for the grid's current row.
    void UpdateActions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTools();
    void buildFind();

    TfrmTable& m_table;
    TqzStringGrid* m_grid;
    QToolButton* m_btnColInsert = nullptr;
    QToolButton* m_btnColDelete = nullptr;
    QAction* m_actColUp = nullptr;
    QAction* m_actColDown = nullptr;
    TqzStrEdit* m_txtFind = nullptr;
    QToolButton* m_btnFind = nullptr;
};
