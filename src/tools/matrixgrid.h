#pragma once

// The cells of the dependency matrix: two header rows and two header columns, data from
// row 2 and column 2, each cell a text and an integer tag (an object-type code in the
// headers). Data columns of the object pages and data rows of the column page are kept in
// key order (owner or column name, TAB, name or data type; compared by UTF-16 code unit).

#include <QList>
#include <QString>

class TMatrixGrid
{
public:
    static constexpr int kFixed = 2;
    static constexpr int kNoTag = -1;

    TMatrixGrid();

    // Back to the empty 2 × 2 headers.
    void Clear();
    int RowCount() const { return int(m_cells.size()); }
    int ColCount() const { return m_cols; }
    QString Cells(int col, int row) const { return m_cells.at(row).at(col).Text; }
    int Tag(int col, int row) const { return m_cells.at(row).at(col).Tag; }

    // Object pages: a row for a selected object (name, owner, type code) ...
    int AddObjectRow(const QString& name, const QString& owner, int typeCode);
    // ... and "○" where it meets the column of the related object, which is added in key
    // order when missing; objects of one owner and name but another type stand together,
    // each newly added type in front of those already there.
    void MarkObject(int row, const QString& owner, const QString& name, int typeCode);

    // Column page: a column for a selected object ...
    int AddObjectColumn(const QString& owner, const QString& name, int typeCode);
    // ... and "○", or "◎" for a primary key column, in the row of the column name and data
    // type text, added in key order when missing.
    void MarkField(int col, const QString& columnName, const QString& dataType, bool primaryKey);

    // At least 3 rows and 3 columns.
    void Finish();

private:
    struct Cell
    {
        QString Text;
        int Tag = kNoTag;
    };
    void SetCell(int col, int row, const QString& text, int tag = kNoTag);
    void InsertCol(int at);
    void InsertRow(int at);
    QString ColKey(int col) const { return Cells(col, 0) + QLatin1Char('\t') + Cells(col, 1); }
    QString RowKey(int row) const { return Cells(0, row) + QLatin1Char('\t') + Cells(1, row); }

    QList<QList<Cell>> m_cells; // by row
    int m_cols = 0;
};
