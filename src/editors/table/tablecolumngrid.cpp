#include "editors/table/tablecolumngrid.h"

#include "common/qzsubwidgets.h"
#include "editors/table/ftable.h"
#include "editors/table/tablemodel.h"
#include "shell/eabort.h"
#include "shell/fmemo.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

TTableColumnGrid::TTableColumnGrid(TfrmTable& table)
    : QObject(&table)
    , m_table(table)
    , m_grid(table.grdColumn())
{
    setObjectName(QStringLiteral("TableColumnGrid"));
    buildTools();
    buildFind();
    m_grid->OnEditButtonClick = [this](TqzStringGrid*) {
        RunCommand(&m_table, [this] { grdColumnEditButtonClick(); });
    };
    connect(m_grid, &QTableWidget::currentCellChanged, this, &TTableColumnGrid::UpdateActions);
    connect(m_grid->model(), &QAbstractItemModel::rowsInserted, this, &TTableColumnGrid::UpdateActions);
    connect(m_grid->model(), &QAbstractItemModel::rowsRemoved, this, &TTableColumnGrid::UpdateActions);
    UpdateActions();
}

void TTableColumnGrid::buildTools()
{
    QToolBar* bar = m_table.ToolBar1();
    m_btnColInsert = AddImageToolButton(bar, 39, QStringLiteral("列の追加"));
    m_btnColInsert->setObjectName(QStringLiteral("btnColInsert"));
    connect(m_btnColInsert, &QToolButton::clicked, this, [this] { btnColInsertClick(); });
    m_btnColDelete = AddImageToolButton(bar, 40, QStringLiteral("列の削除"));
    m_btnColDelete->setObjectName(QStringLiteral("btnColDelete"));
    connect(m_btnColDelete, &QToolButton::clicked, this, [this] { btnColDeleteClick(); });

    const auto moveAction = [&](const char* name, const char* button, int image, const QString& hint) {
        auto* action = new QAction(TqzImageList::instance().Icon(image), hint, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        bar->addAction(action);
        bar->widgetForAction(action)->setObjectName(QString::fromLatin1(button));
        return action;
    };
    m_actColUp = moveAction("actColUp", "btnColUp", 35, QStringLiteral("上へ移動"));
    connect(m_actColUp, &QAction::triggered, this, &TTableColumnGrid::actColUpExecute);
    m_actColDown = moveAction("actColDown", "btnColDown", 36, QStringLiteral("下へ移動"));
    connect(m_actColDown, &QAction::triggered, this, &TTableColumnGrid::actColDownExecute);
}

void TTableColumnGrid::buildFind()
{
    QWidget* panel = m_table.pnlFind();
    auto* layout = qobject_cast<QHBoxLayout*>(panel->layout());
    m_txtFind = new TqzStrEdit(panel);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->SetWantReturns(true);
    m_txtFind->installEventFilter(this);
    auto* bar = new QToolBar(panel);
    bar->setObjectName(QStringLiteral("tolFind"));
    bar->setIconSize(QSize(16, 16));
    m_btnFind = AddImageToolButton(bar, 23, QStringLiteral("項目名を検索"));
    m_btnFind->setObjectName(QStringLiteral("btnFind"));
    connect(m_btnFind, &QToolButton::clicked, this,
            [this] { RunCommand(&m_table, [this] { btnFindClick(); }); });
    layout->addWidget(m_txtFind, 1);
    layout->addWidget(bar);
    panel->setFixedWidth(200);
}

void TTableColumnGrid::btnColInsertClick()
{
    m_grid->setFocus();
    const int col = m_grid->Col();
    const int row = std::max(1, m_grid->Row());
    m_grid->InsertRow(row);
    // The open cell editor moves down with its row but still names the row number it was
    // opened on: it takes that cell's (empty) text, so that leaving it writes nothing there.
    if (TqzInplaceEditor* cell = m_grid->InplaceEditor())
        cell->setText(m_grid->Cells(cell->Col(), cell->Row()));
    // A row that was never loaded: the compile adds it as a new column.
    m_grid->SetObjects(0, row, 0);
    m_grid->SetCurrentCell(col, row);
}

void TTableColumnGrid::btnColDeleteClick()
{
    const int row = m_grid->Row();
    const int last = m_grid->RowCount() - 1;
    if (row < 1 || row >= last)
        return;
    m_grid->setFocus();
    const int col = m_grid->Col();
    m_grid->DeleteRow(row);
    m_grid->SetCurrentCell(col, std::min(row, m_grid->RowCount() - 1));
    m_grid->viewport()->update();
    m_table.SetModified(true);
    // The empty input row below the columns stays empty.
    if (m_grid->Row() == m_grid->RowCount() - 1) {
        const int input = m_grid->Row();
        for (int c = 0; c < TableCol::Count; ++c)
            m_grid->SetCells(c, input, QString());
        m_grid->SetObjects(0, input, 0);
    }
}

void TTableColumnGrid::actColUpExecute()
{
    const int row = m_grid->Row();
    if (row < 2 || row > m_grid->RowCount() - 2)
        return;
    const int col = m_grid->Col();
    m_grid->SetEditorMode(false);
    m_grid->MoveRow(row, row - 1);
    m_grid->SetCurrentCell(col, row - 1);
    // The moved row stays in sight at the top when it went above it.
    const QModelIndex current = m_grid->currentIndex();
    if (m_grid->visualRect(current).top() < 0)
        m_grid->scrollTo(current, QAbstractItemView::PositionAtTop);
    m_table.SetModified(true);
}

void TTableColumnGrid::actColDownExecute()
{
    const int row = m_grid->Row();
    if (row < 1 || row >= m_grid->RowCount() - 2)
        return;
    const int col = m_grid->Col();
    m_grid->SetEditorMode(false);
    m_grid->MoveRow(row, row + 1);
    m_grid->SetCurrentCell(col, row + 1);
    // The moved row stays in sight as the last visible row when it went below the view.
    const QModelIndex current = m_grid->currentIndex();
    if (m_grid->visualRect(current).bottom() >= m_grid->viewport()->height())
        m_grid->scrollTo(current, QAbstractItemView::PositionAtBottom);
    m_table.SetModified(true);
}

void TTableColumnGrid::UpdateActions()
{
    const int row = m_grid->Row();
    const int count = m_grid->RowCount();
    m_actColUp->setEnabled(row >= 2 && row < count - 1);
    m_actColDown->setEnabled(row >= 1 && row < count - 2);
}

void TTableColumnGrid::btnFindClick()
{
    FindInStringGrid(m_txtFind, m_grid, TableCol::Name, m_grid->Row());
}

void TTableColumnGrid::grdColumnEditButtonClick()
{
    const int col = m_grid->Col();
    const int row = m_grid->Row();
    if (col != TableCol::Default && col != TableCol::Comment)
        return;
    QString text = m_grid->Cells(col, row);
    if (TfrmMemo::ShowWindow(text, false) != QDialog::Accepted || text == m_grid->Cells(col, row))
        return;
    // Written as typed text: the grid's own handler opens the next input row and marks the change.
    const bool editing = m_grid->EditorMode();
    m_grid->SetEditorMode(false);
    m_grid->SetEditText(col, row, text);
    if (editing)
        m_grid->SetEditorMode(true);
}

bool TTableColumnGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtFind) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                RunCommand(&m_table, [this] { btnFindClick(); });
                return true;
            }
        }
        // The search ends the grid's editing; leaving the search box brings it back.
        if (event->type() == QEvent::FocusOut)
            m_grid->SetOptions(m_grid->Options() | goEditing);
    }
    return QObject::eventFilter(watched, event);
}
