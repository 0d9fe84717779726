#include "tools/fmatrix.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "grid/gridexport.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qztoolparts.h"
#include "tools/fixedtable.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kMatrixTitle = QStringLiteral("マトリックス表");
constexpr int kMatrixHelpContext = 20700;
constexpr int kMatrixIcon = 1;
constexpr int kCellSize = 18;
constexpr int kTagRole = Qt::UserRole;

// The page captions, in tab order; the first is active when the window opens.
const char* const kPages[] = {"OBJECT＼被参照", "OBJECT＼参照", "項目＼表"};

// The headers: row 0 and 1 turned upwards, column 0 with the type's icon.
class MatrixDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const int col = index.column();
        const bool header = row < TMatrixGrid::kFixed || col < TMatrixGrid::kFixed;
        if (!header) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect cell = option.rect;
        painter->save();
        painter->fillRect(cell, option.palette.color(QPalette::Button));
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
        painter->setPen(option.palette.color(QPalette::ButtonText));
        painter->setClipRect(cell);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int tag = index.data(kTagRole).toInt();
        const QFontMetrics metrics(option.font);
        if (row >= TMatrixGrid::kFixed && col == 0) {
            painter->drawText(cell.left() + 20, cell.top() + 2 + metrics.ascent(), text);
            if (tag > 0)
                painter->drawPixmap(cell.left() + 2, cell.top(), TqzImageList::instance().Pixmap(tag));
        } else if (row < TMatrixGrid::kFixed && col >= 1) {
            const int bottom = cell.bottom() - (row == 0 ? 2 : 22);
            painter->translate(cell.left() + 2 + metrics.ascent(), bottom);
            painter->rotate(-90);
            painter->drawText(0, 0, text);
            painter->resetTransform();
            if (row == 1 && tag > 0)
                painter->drawPixmap(cell.left() + 1, cell.bottom() - 20,
                                    TqzImageList::instance().Pixmap(tag));
        } else {
            painter->drawText(cell.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        painter->restore();
    }
};

} // namespace

TfrmMatrix* TfrmMatrix::Create(TfrmObject& owner)
{
    if (owner.SelectedObjectCount() <= 0)
        return nullptr;
    auto* window = new TfrmMatrix(owner);
    window->Open(kMatrixIcon);
    return window;
}

TfrmMatrix::TfrmMatrix(TfrmObject& owner)
    : TqzToolForm(kMatrixTitle, &owner, QStringLiteral("MATRIX"))
{
    setObjectName(QStringLiteral("frmMatrix"));
    setProperty("helpContext", kMatrixHelpContext);
    BuildControls();
    m_qryObject = CreateQuery();
    m_qryObject->setObjectName(QStringLiteral("qryObject"));
    m_accessDbaTable = CheckDbaTableAccess(*m_qryObject);
    TqzForm::LoadWindowSize();
}

void TfrmMatrix::BuildControls()
{
    cmbDBName()->hide(); // the window stays with its object window's connection
    QAction* actRefresh = NewAction("actRefresh", "最新(&R)", "表の内容を最新の状態に更新します。", 16);
    QAction* actOutput = NewAction("actOutput", "出力(&O)", "表の内容を外部に出力します。", 36);
    QAction* actExcel = NewAction("actExcel", "Excel出力(&E)", "表の内容をExcelファイルに出力します。", 44);
    QAction* actCopy =
        NewAction("actCopy", "クリップボード出力(&C)", "表の内容をクリップボードにコピーします。", 21);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(actExcel, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            GridExcelRule rule;
            rule.templatePath = AppOption.ExcelFormMatrix;
            rule.blockRows = AppOption.ExcelMatrixRow;
            rule.blockCols = AppOption.ExcelMatrixCol;
            rule.writeOverExisting = true;
            rule.doneText = QStringLiteral("ファイルが出力されました。");
            GridExport::ToExcel(this, Texts(true), QStringLiteral("MATRIX"), rule);
        });
    });
    connect(actCopy, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { GridExport::ToClipboard(Texts(false), this); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    DropDownMenu(*this, *actOutput, "popOutput", {actExcel, actCopy});
    // The window's menu on the main window's menu bar while the window is in front.
    auto* mnuTool = new QMenu(QStringLiteral("マトリックス表(&O)"), this);
    mnuTool->setObjectName(QStringLiteral("mnuTool"));
    mnuTool->addActions({actExcel, actCopy});
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(mnuTool));
    QToolBar* tolCmd = CommandBar({actRefresh, actOutput, actExit});
    SetDropDownMode(*tolCmd, actOutput);
    QWidget* pnlPersonalColor = NewPersonalColorPanel(this, OwnerForm());
    pnlPersonalColor->setFixedSize(16, 24);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addStretch(1);
    bar->addWidget(pnlPersonalColor);

    m_grdMatrix = new TqzFixedTable(this);
    m_grdMatrix->setObjectName(QStringLiteral("grdMatrix"));
    m_grdMatrix->horizontalHeader()->hide();
    m_grdMatrix->verticalHeader()->hide();
    m_grdMatrix->horizontalHeader()->setDefaultSectionSize(kCellSize);
    m_grdMatrix->verticalHeader()->setDefaultSectionSize(kCellSize);
    m_grdMatrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdMatrix->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grdMatrix->setItemDelegate(new MatrixDelegate(m_grdMatrix));
    // The keys of the rows and columns stay in view while the marks scroll.
    m_grdMatrix->SetFixed(TMatrixGrid::kFixed, TMatrixGrid::kFixed);
    connect(m_grdMatrix, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { OpenCell(row, column); });

    m_pagMatrix = new QTabWidget(this);
    m_pagMatrix->setObjectName(QStringLiteral("pagMatrix"));
    const char* const names[] = {"tabObject2", "tabObject1", "tabField"};
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(names[i]));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        m_pagMatrix->addTab(page, QString::fromUtf8(kPages[i]));
    }
    m_pagMatrix->widget(0)->layout()->addWidget(m_grdMatrix);
    connect(m_pagMatrix, &QTabWidget::currentChanged, this, [this](int index) {
        m_pagMatrix->widget(index)->layout()->addWidget(m_grdMatrix);
        RunCommand(this, [this] { Reload(this); });
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pagMatrix, 1);
}

TMatrixPage TfrmMatrix::Page() const
{
    switch (m_pagMatrix->currentIndex()) {
    case 1:
        return TMatrixPage::Referencing;
    case 2:
        return TMatrixPage::Field;
    default:
        return TMatrixPage::Referenced;
    }
}

void TfrmMatrix::Reload(QObject* /*sender*/)
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    UpdateCaption();
    QList<TMatrixObject> objects;
    const TqzListView* list = owner->lstObject();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isSelected())
            objects.append(
                {item->text(1), item->text(0), item->text(2), item->data(0, Qt::UserRole).toInt()});
    }
    struct Restore
    {
        TfrmMatrix* w;
        ~Restore()
        {
            w->ShowMatrix();
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } restore{this};
    const TqzSqlWaitCursor wait;
    const int total = int(objects.size());
    BuildMatrix(m_matrix, Page(), objects, *m_qryObject, {owner->DBAMODE(), m_accessDbaTable, owner->DBVer()},
                [total](int index) {
                    ProcessLoopEvents();
                    if (IsEscapePressed())
                        return true;
                    if (frmMain)
                        frmMain->SetLoopMessage(index + 1, total);
                    return false;
                });
}

void TfrmMatrix::ShowMatrix()
{
    m_grdMatrix->setUpdatesEnabled(false);
    m_grdMatrix->clearContents();
    m_grdMatrix->setRowCount(m_matrix.RowCount());
    m_grdMatrix->setColumnCount(m_matrix.ColCount());
    for (int r = 0; r < m_matrix.RowCount(); ++r)
        for (int c = 0; c < m_matrix.ColCount(); ++c) {
            auto* item = new QTableWidgetItem(m_matrix.Cells(c, r));
            item->setData(kTagRole, m_matrix.Tag(c, r));
            if (r >= TMatrixGrid::kFixed && c >= TMatrixGrid::kFixed)
                item->setTextAlignment(Qt::AlignCenter);
            m_grdMatrix->setItem(r, c, item);
        }
    // Header sizes grow to the longest text, never shrink.
    const QFontMetrics metrics(m_grdMatrix->font());
    int height0 = m_grdMatrix->rowHeight(0);
    int height1 = m_grdMatrix->rowHeight(1);
    for (int c = 1; c < m_matrix.ColCount(); ++c) {
        height0 = qMax(height0, metrics.horizontalAdvance(m_matrix.Cells(c, 0)) + 6);
        height1 = qMax(height1, metrics.horizontalAdvance(m_matrix.Cells(c, 1)) + 26);
    }
    int width0 = m_grdMatrix->columnWidth(0);
    int width1 = m_grdMatrix->columnWidth(1);
    for (int r = 1; r < m_matrix.RowCount(); ++r) {
        width0 = qMax(width0, metrics.horizontalAdvance(m_matrix.Cells(0, r)) + 26);
        width1 = qMax(width1, metrics.horizontalAdvance(m_matrix.Cells(1, r)) + 6);
    }
    m_grdMatrix->setRowHeight(0, height0);
    m_grdMatrix->setRowHeight(1, height1);
    m_grdMatrix->setColumnWidth(0, width0);
    m_grdMatrix->setColumnWidth(1, width1);
    m_grdMatrix->setUpdatesEnabled(true);
}

GridTexts TfrmMatrix::Texts(bool pageCaption) const
{
    const TMatrixGrid* matrix = &m_matrix;
    const QString caption = pageCaption ? m_pagMatrix->tabText(m_pagMatrix->currentIndex()) : QString();
    return GridTexts{matrix->RowCount(), matrix->ColCount(), [matrix, caption](int r, int c) {
                         return r == 0 && c == 0 ? caption : matrix->Cells(c, r);
                     }};
}

void TfrmMatrix::OpenCell(int row, int column)
{
    TfrmObject* owner = Owner();
    if (!owner || row < 0 || column < 0)
        return;
    if (column >= TMatrixGrid::kFixed && row < TMatrixGrid::kFixed)
        owner->OpenObject(m_matrix.Tag(column, 1), m_matrix.Cells(column, 0), m_matrix.Cells(column, 1),
                          AppOption.OpenMode, false, 0);
    else if (row >= TMatrixGrid::kFixed && column < TMatrixGrid::kFixed && Page() != TMatrixPage::Field)
        owner->OpenObject(m_matrix.Tag(0, row), m_matrix.Cells(1, row), m_matrix.Cells(0, row),
                          AppOption.OpenMode, false, 0);
}

void RegisterMatrixWindow()
{
    TfrmObject::RegisterAction(QStringLiteral("actMatrix"), [](TfrmObject& w) { TfrmMatrix::Create(w); });
}

QMenu* TfrmMatrix::popOutput() const
{
    return Action(QStringLiteral("actOutput"))->menu();
}
