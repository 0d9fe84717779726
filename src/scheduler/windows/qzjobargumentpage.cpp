#include "scheduler/windows/qzjobargumentpage.h"

#include "browser/fobject.h"
#include "editors/table/qzobjeditor.h"
#include "platform/db/qzquery.h"
#include "scheduler/qzjob.h"
#include "scheduler/windows/qzjobactionpanel.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

TqzJobArgumentPage::TqzJobArgumentPage(TqzObjEditor& editor, const TActionMaker& newAction)
    : QWidget(&editor)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("tabArgument"));
    m_page = new QVBoxLayout(this);
    m_head = new QHBoxLayout;
    m_tolInsDel = new QToolBar(this);
    m_tolInsDel->setObjectName(QStringLiteral("tolInsDel"));
    const auto action = [&](const char* name, const QString& caption, int image,
                            void (TqzJobArgumentPage::*slot)()) {
        QAction* a = newAction(QString::fromLatin1(name), caption, caption, image);
        m_tolInsDel->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_actArgInsert = action("actArgInsert", QStringLiteral("引数の追加"), 39, &TqzJobArgumentPage::ArgInsert);
    m_actArgDelete = action("actArgDelete", QStringLiteral("引数の削除"), 40, &TqzJobArgumentPage::ArgDelete);
    m_actArgUp = action("actArgUp", QStringLiteral("上へ移動"), 35, &TqzJobArgumentPage::ArgUp);
    m_actArgDown = action("actArgDown", QStringLiteral("下へ移動"), 36, &TqzJobArgumentPage::ArgDown);
    m_head->addWidget(m_tolInsDel);
    m_page->addLayout(m_head);

    m_lblOverload = new QLabel(this);
    m_lblOverload->setObjectName(QStringLiteral("lblOverload"));
    m_lblOverload->setWordWrap(true);
    m_lblOverload->hide();
    m_page->addWidget(m_lblOverload);

    m_grdArgument = new TqzStringGrid(this);
    m_grdArgument->setObjectName(QStringLiteral("grdArgument"));
    m_grdArgument->SetFixedRows(1);
    m_grdArgument->SetFixedCols(0);
    m_grdArgument->OnSelectCell = [this](TqzStringGrid*, int, int, bool&) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (OnSelectCell)
                    OnSelectCell();
            },
            Qt::QueuedConnection);
    };
    m_grdArgument->OnSetEditText = [this](TqzStringGrid* grid, int col, int row, const QString&) {
        if (m_editor.Modified() || grid->GetIsChangedCell(col, row))
            m_editor.OnChange();
    };
    connect(m_grdArgument, &QTableWidget::currentCellChanged, this, [this] { m_editor.UpdateActions(); });
    m_page->addWidget(m_grdArgument, 1);
}

void TqzJobArgumentPage::AddTop(QWidget* widget)
{
    m_page->insertWidget(m_page->indexOf(m_head), widget);
}

void TqzJobArgumentPage::AddHead(QWidget* widget, int stretch)
{
    m_head->insertWidget(m_head->indexOf(m_tolInsDel), widget, stretch);
}

void TqzJobArgumentPage::BeginGrid()
{
    m_grdArgument->setUpdatesEnabled(false);
    m_grdArgument->Clear();
    m_lblOverload->clear();
    m_lblOverload->hide();
}

void TqzJobArgumentPage::FinishGrid(int rows)
{
    if (rows == 0) {
        m_grdArgument->SetRowCount(2);
        m_grdArgument->setRowHidden(0, true);
    } else {
        m_grdArgument->SetRowCount(rows + 1);
        m_grdArgument->setRowHidden(0, false);
    }
    m_grdArgument->SetRow(1);
    if (OnSelectCell)
        OnSelectCell();
    m_grdArgument->setUpdatesEnabled(true);
    m_grdArgument->viewport()->update();
}

TqzQuery* TqzJobArgumentPage::OpenProcedureParameters(const TqzJobActionPanel& action, int dbVerEx)
{
    TJobStructure job;
    const bool package = action.rdoPackage()->isChecked();
    job.ArgumentOption.bPackage = package;
    // Overloads share the name: the first one's parameters are offered.
    job.ArgumentOption.bFirstOverload = package;
    QStringList params{action.cmbObjSchema()->currentText()};
    params << (package ? action.cmbObjPackage()->currentText() : action.cmbObjObject()->currentText());
    if (package) {
        params << action.cmbObjObject()->currentText();
        ShowOverloads(params);
    }
    return m_editor.Owner().OpenSQLWithParams(GetJobSQL(sqlSelJobArgDetail, job, dbVerEx), params);
}

void TqzJobArgumentPage::ShowOverloads(const QStringList& params)
{
    TqzQuery* count = m_editor.Owner().OpenSQLWithParams(
        QStringLiteral("SELECT COUNT(*) FROM ALL_PROCEDURES WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME "
                       "AND PROCEDURE_NAME = :PRCNAME"),
        params);
    struct Closer
    {
        TqzQuery* q;
        ~Closer() { q->close(); }
    } close{count};
    const qint64 overloads = count->eof() ? 0 : count->fields(0).asInteger();
    if (overloads > 1) {
        m_lblOverload->setText(
            QStringLiteral("%1 には %2 個のオーバーロードがあります。最初のオーバーロードの"
                           "パラメータを表示しています。")
                .arg(params.value(2))
                .arg(overloads));
        m_lblOverload->show();
    }
}

void TqzJobArgumentPage::UpdateMoveActions()
{
    const int row = m_grdArgument->Row();
    m_actArgUp->setEnabled(row > 1 && row < m_grdArgument->RowCount());
    m_actArgDown->setEnabled(row < m_grdArgument->RowCount() - m_grdArgument->FixedRows());
}

void TqzJobArgumentPage::ArgInsert()
{
    m_grdArgument->setFocus();
    const int row = m_grdArgument->Row();
    if (m_grdArgument->isRowHidden(row - 1)) {
        m_grdArgument->setRowHidden(row - 1, false);
    } else {
        m_grdArgument->InsertRow(row);
        m_grdArgument->SetRow(row + 1);
    }
    m_editor.UpdateActions();
}

void TqzJobArgumentPage::ArgDelete()
{
    const int row = m_grdArgument->Row();
    if (row < 1 || row >= m_grdArgument->RowCount() || m_grdArgument->isRowHidden(row - 1))
        return;
    if (m_grdArgument->RowCount() == 2) {
        const QList<int> columns = BlankedColumns ? BlankedColumns() : QList<int>();
        bool had = false;
        for (const int col : columns) {
            had = had || !IsBlankText(m_grdArgument->Cells(col, row));
            m_grdArgument->SetCells(col, row, QString());
        }
        m_grdArgument->setRowHidden(row - 1, true);
        if (had)
            m_editor.OnChange();
        return;
    }
    m_grdArgument->setFocus();
    m_grdArgument->DeleteRow(row);
    m_grdArgument->viewport()->update();
    m_editor.OnChange();
}

void TqzJobArgumentPage::ArgUp()
{
    const int row = m_grdArgument->Row();
    if (row <= 1 || row >= m_grdArgument->RowCount())
        return;
    m_grdArgument->MoveRow(row, row - 1);
    m_grdArgument->SetRow(row - 1);
    m_editor.OnChange();
}

void TqzJobArgumentPage::ArgDown()
{
    const int row = m_grdArgument->Row();
    if (row >= m_grdArgument->RowCount() - 1)
        return;
    m_grdArgument->MoveRow(row, row + 1);
    m_grdArgument->SetRow(row + 1);
    m_editor.OnChange();
}
