#include "tools/fcomment.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editor/hedtprop.h"
#include "editor/hesettings.h"
#include "grid/gridexport.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qztoolparts.h"
#include "sqleditor/qzmemo.h"
#include "tools/commentscan.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCommentTitle = QStringLiteral("コメントチェック");
const QString kNoComment = QStringLiteral("（コメントはありません）");
constexpr int kCommentHelpContext = 51501;
constexpr int kCommentIcon = 88;

constexpr int kNameColumn = 0;
constexpr int kTypeColumn = 1;
constexpr int kLineColumn = 2;
constexpr int kTextColumn = 3;
constexpr int kValueRole = Qt::UserRole;

int EditorTabWidth()
{
    const TEditorProp* prop = frmMain ? frmMain->prpEditor() : nullptr;
    const int width = prop ? prop->Caret()->TabSpaceCount() : 8;
    return width > 0 ? width : 8;
}

bool ZeroBaseLines()
{
    const TEditorProp* prop = frmMain ? frmMain->prpEditor() : nullptr;
    return prop && prop->Leftbar()->ZeroBase();
}

// Column 3: the comment runs in green, the rest in black, tabs to the editor's tab stops;
// the text for a program without comments in red.
class CommentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);

        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = option.rect;
        painter->save();
        painter->setClipRect(cell);
        painter->setFont(option.font);
        const QFontMetrics metrics(option.font);
        const int baseline = cell.top() + 1 + metrics.ascent();
        if (text == kNoComment) {
            painter->setPen(Qt::red);
            painter->drawText(cell.left() + 2, baseline, text);
            painter->restore();
            return;
        }
        const auto start = TCommentScanState(index.data(kValueRole).toInt());
        const int tab = EditorTabWidth();
        int x = cell.left() + 2;
        int column = 0;
        for (const TCommentSegment& run : CommentSegments(text, start)) {
            painter->setPen(run.Comment ? QColor(Qt::darkGreen) : QColor(Qt::black));
            for (int i = run.Start; i < run.Start + run.Length; ++i) {
                const QChar ch = text.at(i);
                if (ch == QLatin1Char('\t')) {
                    const int blanks = tab - column % tab;
                    x += blanks * metrics.horizontalAdvance(QLatin1Char(' '));
                    column += blanks;
                    continue;
                }
                painter->drawText(x, baseline, QString(ch));
                x += metrics.horizontalAdvance(ch);
                ++column;
            }
        }
        painter->restore();
    }
};

} // namespace

TfrmComment* TfrmComment::Create(TfrmObject& owner)
{
    if (owner.SelectedObjectCount() <= 0)
        return nullptr;
    auto* window = new TfrmComment(owner);
    try {
        window->Open(kCommentIcon);
    } catch (...) {
        window->CloseWindow();
        throw;
    }
    return window;
}

TfrmComment::TfrmComment(TfrmObject& owner)
    : TqzToolForm(kCommentTitle, &owner, QStringLiteral("COMMENT"))
{
    setObjectName(QStringLiteral("frmComment"));
    setProperty("helpContext", kCommentHelpContext);
    // The programs are taken once: a refresh reads the same ones again.
    TqzListView* list = owner.lstObject();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isSelected())
            m_programs.append(
                {item->text(1), item->text(0), item->text(2), item->data(0, Qt::UserRole).toInt()});
    }
    BuildControls();
    m_qrySource = CreateQuery();
    m_qrySource->setObjectName(QStringLiteral("qrySource"));
    TqzForm::LoadWindowSize();
}

void TfrmComment::BuildControls()
{
    cmbDBName()->hide(); // the window stays with its object window's connection
    QAction* actRefresh = NewAction("actRefresh", "最新(&R)", "一覧の内容を最新の状態に更新します。", 16);
    QAction* actOutput = NewAction("actOutput", "出力(&P)", "表の結果を外部に出力します。", 36);
    QAction* actExcel = NewAction("actExcel", "Excel出力(&E)", "実行結果をEXCELに出力します。", 44);
    QAction* actCopy =
        NewAction("actCopy", "クリップボード出力(&C)", "表の内容をクリップボードにコピーします。", 21);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    QAction* mnuSource = NewAction("mnuSource", "ソースを表示(&V)", "該当のソースを表示します。", -1);
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(actExcel, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            GridExcelRule rule;
            rule.columnWidths = {{4, 100.0}}; // the comment column
            GridExport::ToExcel(this, Texts(), QStringLiteral("COMMENT"), rule);
        });
    });
    connect(actCopy, &QAction::triggered, this, [this] {
        RunCommand(this, [this] { GridExport::ToClipboard(Texts(), this, {.firstRow = 1}); });
    });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(mnuSource, &QAction::triggered, this, [this] { mnuSourceClick(); });

    DropDownMenu(*this, *actOutput, "popOutput", {actExcel, actCopy});
    QToolBar* tolCmd = CommandBar({actRefresh, actOutput, actExit});
    SetDropDownMode(*tolCmd, actOutput);
    QWidget* pnlPersonalColor = NewPersonalColorPanel(this, OwnerForm());
    pnlPersonalColor->setFixedSize(16, 24);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addStretch(1);
    bar->addWidget(pnlPersonalColor);

    auto* description = new QLabel(
        QStringLiteral("ソースからコメント行のみ抽出し一覧表示します。※不要なコメントの消し忘れや、"
                       "コメント規約の確認などに使用することができます。"),
        this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);
    description->setMargin(4);

    m_grdComment = new QTableWidget(this);
    m_grdComment->setObjectName(QStringLiteral("grdComment"));
    m_grdComment->setColumnCount(4);
    m_grdComment->setHorizontalHeaderLabels({QStringLiteral("プログラム名"), QStringLiteral("タイプ"),
                                             QStringLiteral("行番号"), QStringLiteral("コメント")});
    m_grdComment->verticalHeader()->hide();
    m_grdComment->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdComment->setShowGrid(true);
    m_grdComment->setWordWrap(false);
    m_grdComment->setItemDelegateForColumn(kTextColumn, new CommentDelegate(m_grdComment));
    m_grdComment->setContextMenuPolicy(Qt::CustomContextMenu);
    m_popComment = new QMenu(this);
    m_popComment->setObjectName(QStringLiteral("popComment"));
    m_popComment->addAction(mnuSource);
    connect(m_grdComment, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right press makes the cell under it current first.
        const QModelIndex index = m_grdComment->indexAt(at);
        if (index.isValid())
            m_grdComment->setCurrentCell(index.row(), index.column());
        m_popComment->popup(m_grdComment->viewport()->mapToGlobal(at));
    });
    connect(m_grdComment, &QTableWidget::cellDoubleClicked, this, [this] { mnuSourceClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(description);
    layout->addWidget(m_grdComment, 1);
}

void TfrmComment::FitCommentColumn()
{
    m_grdComment->setColumnWidth(kNameColumn, 150);
    m_grdComment->setColumnWidth(kTypeColumn, 100);
    m_grdComment->setColumnWidth(kLineColumn, 50);
    m_grdComment->setColumnWidth(kTextColumn, qMax(50, m_grdComment->viewport()->width() - 300 - 3));
}

void TfrmComment::resizeEvent(QResizeEvent* event)
{
    TqzToolForm::resizeEvent(event);
    if (m_grdComment)
        m_grdComment->setColumnWidth(kTextColumn, qMax(50, m_grdComment->viewport()->width() - 300 - 3));
}

void TfrmComment::AddRow(const Program& program, bool first, const QString& line, const QString& text,
                         int startState)
{
    const int row = m_grdComment->rowCount();
    m_grdComment->insertRow(row);
    const QString texts[] = {first ? program.Name : QString(), first ? program.TypeName : QString(), line,
                             text};
    const QVariant values[] = {program.Name, program.TypeCode, program.Owner, startState};
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        item->setData(kValueRole, values[c]);
        m_grdComment->setItem(row, c, item);
    }
}

void TfrmComment::Reload(QObject* /*sender*/)
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    UpdateCaption();
    const TqzSqlWaitCursor wait;
    m_grdComment->setRowCount(0);
    FitCommentColumn();
    const bool zeroBase = ZeroBaseLines();
    TqzQuery* query = m_qrySource;
    for (const Program& program : m_programs) {
        if (IsEscapePressed())
            break;
        // Names from the dictionary go in as bound values, never into the text.
        query->setSQL(
            QStringLiteral("SELECT LINE, TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME "
                           "AND TYPE = :TYPE ORDER BY LINE"));
        query->params().paramByName(QStringLiteral("OWNER")).setAsWideString(program.Owner);
        query->params().paramByName(QStringLiteral("NAME")).setAsWideString(program.Name);
        query->params().paramByName(QStringLiteral("TYPE")).setAsWideString(program.TypeName);
        TCommentScanState state = cssCode;
        bool any = false;
        for (query->open(); !query->eof(); query->next()) {
            if (state == cssLineComment)
                state = cssCode;
            const TCommentScanState start = state;
            QString text = query->fields(1).asString();
            if (!ScanCommentLine(text, state))
                continue;
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            bool isNumber = false;
            const qint64 line = query->fields(0).asString().toLongLong(&isNumber);
            const qint64 shown = isNumber ? (zeroBase ? line - 1 : line) : 0;
            AddRow(program, !any, QString::number(shown), text, start);
            any = true;
        }
        query->close();
        if (!any)
            AddRow(program, true, QStringLiteral("-"), kNoComment, cssCode);
    }
}

GridTexts TfrmComment::Texts() const
{
    const QTableWidget* grid = m_grdComment;
    return GridTexts{grid->rowCount() + 1, grid->columnCount(), [grid](int r, int c) {
                         if (r == 0)
                             return grid->horizontalHeaderItem(c)->text();
                         const QTableWidgetItem* item = grid->item(r - 1, c);
                         return item ? item->text() : QString();
                     }};
}

void TfrmComment::mnuSourceClick()
{
    TfrmObject* owner = Owner();
    const int row = m_grdComment->currentRow();
    if (!owner || row < 0)
        return;
    const QString name = m_grdComment->item(row, kNameColumn)->data(kValueRole).toString();
    const int type = m_grdComment->item(row, kTypeColumn)->data(kValueRole).toInt();
    const QString schema = m_grdComment->item(row, kLineColumn)->data(kValueRole).toString();
    QWidget* editor = nullptr;
    try {
        const QString caption = GetObjectTypeName(type) + QStringLiteral(" - ") + schema + QLatin1Char('.') +
                                name + QStringLiteral(" @ ") + owner->DatabaseName();
        if (frmMain) {
            const QList<QMdiSubWindow*> windows = frmMain->findChildren<QMdiSubWindow*>();
            for (auto it = windows.crbegin(); it != windows.crend() && !editor; ++it)
                if ((*it)->widget() && (*it)->widget()->windowTitle() == caption) {
                    editor = (*it)->widget();
                    (*it)->showNormal();
                    (*it)->raise();
                    (*it)->activateWindow();
                    (*it)->setFocus();
                }
        }
        if (!editor)
            editor = owner->OpenObject(type, schema, name, omSource, false, 0);
    } catch (...) {
        return; // opening a source stays quiet
    }
    if (!editor)
        return;
    bool isNumber = false;
    const int line = m_grdComment->item(row, kLineColumn)->text().toInt(&isNumber);
    if (!isNumber)
        return;
    for (TqzMemo* memo : editor->findChildren<TqzMemo*>(QStringLiteral("txtSQL"))) {
        const QObject* frame = memo->parent();
        while (frame && frame->objectName() != QLatin1String("fraMemo") &&
               frame->objectName() != QLatin1String("fraSourceMemo"))
            frame = frame->parent();
        if (frame) {
            memo->Jump(line);
            return;
        }
    }
}

void RegisterCommentWindow()
{
    TfrmObject::RegisterAction(QStringLiteral("actComment"), [](TfrmObject& w) { TfrmComment::Create(w); });
}

QMenu* TfrmComment::popOutput() const
{
    return Action(QStringLiteral("actOutput"))->menu();
}
