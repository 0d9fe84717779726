#pragma once

// "マトリックス表": the objects selected in an object window against the objects that refer
// to them, the objects they refer to, or their columns, as a cross table.

#include "browser/qztoolform.h"
#include "tools/matrixbuild.h"

class QMenu;
class QTabWidget;
class TfrmObject;
class TqzFixedTable;
class TqzQuery;
struct GridTexts;

class TfrmMatrix : public TqzToolForm
{
    Q_OBJECT

public:
    // A new window over the object window's selection; null when nothing is selected.
    static TfrmMatrix* Create(TfrmObject& owner);

    QTabWidget* pagMatrix() const { return m_pagMatrix; }
    TqzFixedTable* grdMatrix() const { return m_grdMatrix; }
    QMenu* popOutput() const;
    const TMatrixGrid& Matrix() const { return m_matrix; }
    bool AccessDbaTable() const { return m_accessDbaTable; }

    // Rebuilds the active page from the object window's current selection.
    void Reload(QObject* sender) override;
    // The grid as shown; the workbook gets the page's caption in the corner cell.
    GridTexts Texts(bool pageCaption) const;
    // Opens the object of a header cell.
    void OpenCell(int row, int column);

private:
    explicit TfrmMatrix(TfrmObject& owner);
    void BuildControls();
    void ShowMatrix();
    TMatrixPage Page() const;

    TMatrixGrid m_matrix;
    bool m_accessDbaTable = false;
    QTabWidget* m_pagMatrix = nullptr;
    TqzFixedTable* m_grdMatrix = nullptr;
    TqzQuery* m_qryObject = nullptr;
};

// Registers the object window's "マトリックス表(&M)".
void RegisterMatrixWindow();
