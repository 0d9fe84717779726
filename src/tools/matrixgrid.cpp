#include "tools/matrixgrid.h"

namespace {

const QString kMark = QStringLiteral("○");
const QString kKeyMark = QStringLiteral("◎");

// Ordinal, by UTF-16 code unit.
int CompareKeys(const QString& a, const QString& b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a.at(i).unicode() != b.at(i).unicode())
            return a.at(i).unicode() < b.at(i).unicode() ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

TMatrixGrid::TMatrixGrid()
{
    Clear();
}

void TMatrixGrid::Clear()
{
    m_cols = kFixed;
    m_cells = QList<QList<Cell>>(kFixed, QList<Cell>(kFixed));
}

void TMatrixGrid::SetCell(int col, int row, const QString& text, int tag)
{
    Cell& cell = m_cells[row][col];
    cell.Text = text;
    cell.Tag = tag;
}

void TMatrixGrid::InsertCol(int at)
{
    for (QList<Cell>& row : m_cells)
        row.insert(at, Cell());
    ++m_cols;
}

void TMatrixGrid::InsertRow(int at)
{
    m_cells.insert(at, QList<Cell>(m_cols));
}

int TMatrixGrid::AddObjectRow(const QString& name, const QString& owner, int typeCode)
{
    const int row = RowCount();
    InsertRow(row);
    SetCell(0, row, name, typeCode);
    SetCell(1, row, owner);
    return row;
}

void TMatrixGrid::MarkObject(int row, const QString& owner, const QString& name, int typeCode)
{
    const QString key = owner + QLatin1Char('\t') + name;
    int found = -1;
    int insertAt = -1;
    for (int c = kFixed; c < m_cols && found < 0; ++c) {
        const int order = CompareKeys(ColKey(c), key);
        if (order == 0) {
            if (Tag(c, 1) == typeCode)
                found = c;
            else if (insertAt < 0)
                insertAt = c;
        } else if (order > 0) {
            if (insertAt < 0)
                insertAt = c;
            break;
        }
    }
    if (found < 0) {
        found = insertAt < 0 ? m_cols : insertAt;
        InsertCol(found);
        SetCell(found, 0, owner);
        SetCell(found, 1, name, typeCode);
    }
    SetCell(found, row, kMark);
}

int TMatrixGrid::AddObjectColumn(const QString& owner, const QString& name, int typeCode)
{
    const int col = m_cols;
    InsertCol(col);
    SetCell(col, 0, owner);
    SetCell(col, 1, name, typeCode);
    return col;
}

void TMatrixGrid::MarkField(int col, const QString& columnName, const QString& dataType, bool primaryKey)
{
    const QString key = columnName + QLatin1Char('\t') + dataType;
    int row = RowCount();
    for (int r = kFixed; r < RowCount(); ++r) {
        const int order = CompareKeys(RowKey(r), key);
        if (order >= 0) {
            row = r;
            if (order > 0)
                InsertRow(r);
            break;
        }
    }
    if (row == RowCount())
        InsertRow(row);
    if (Cells(0, row).isEmpty() && Cells(1, row).isEmpty()) {
        SetCell(0, row, columnName);
        SetCell(1, row, dataType);
    }
    SetCell(col, row, primaryKey ? kKeyMark : kMark);
}

void TMatrixGrid::Finish()
{
    while (m_cols < 3)
        InsertCol(m_cols);
    while (RowCount() < 3)
        InsertRow(RowCount());
}
