#pragma once

// A table whose first rows and columns are fixed: they stay in view while the rest scrolls
// under them, as the fixed rows and columns of a classic string grid do. The fixed cells are
// drawn by three views laid over the table's viewport (top band, left band, corner) that share
// its model, selection and delegate, so clicks and double-clicks on them act on the table.

#include <QTableWidget>

class QTableView;

class TqzFixedTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit TqzFixedTable(QWidget* parent = nullptr);

    int FixedRows() const { return m_fixedRows; }
    int FixedCols() const { return m_fixedCols; }
    void SetFixed(int rows, int cols);

    // The three fixed views, for tests: top band, left band, corner.
    QTableView* TopView() const { return m_top; }
    QTableView* LeftView() const { return m_left; }
    QTableView* CornerView() const { return m_corner; }

    // Keeps a cell out from under the fixed bands when it is scrolled into view.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* NewView(Qt::Orientations follow);
    void CopySections(QTableView* view) const;
    void LayOut();
    int FixedWidth() const;
    int FixedHeight() const;

    int m_fixedRows = 0;
    int m_fixedCols = 0;
    QTableView* m_top = nullptr;
    QTableView* m_left = nullptr;
    QTableView* m_corner = nullptr;
};
