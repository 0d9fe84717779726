#include "sqlexec/qzsqlbldtable.h"

#include "common/qzsub.h"
#include "sqlexec/qzsqlbld.h"

#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kBorder = 4;
constexpr int kKeyRole = Qt::UserRole + 1;
const QString kAllColumns = QStringLiteral("*");

int ItemHeight(const QWidget& list)
{
    return list.fontMetrics().height() + 2;
}

} // namespace

// ---- TListBoxEx

TListBoxEx::TListBoxEx(TqzSQLBuildTable* table, QWidget* parent)
    : TqzListBox(parent)
    , FTable(table)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

bool TListBoxEx::IsKeyItem(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry && entry->data(kKeyRole).toBool();
}

void TListBoxEx::AddColumn(const QString& name, bool isKey)
{
    auto* entry = new QListWidgetItem(name, this);
    entry->setData(kKeyRole, isKey);
    QFont font = this->font();
    font.setBold(isKey);
    entry->setFont(font);
    entry->setSizeHint(QSize(0, ItemHeight(*this)));
}

QMimeData* TListBoxEx::MakeColumnDragData(const TListBoxEx* list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << static_cast<quint64>(reinterpret_cast<quintptr>(list));
    auto* data = new QMimeData;
    data->setData(QLatin1String(kBuildColumnDragMimeType), bytes);
    return data;
}

TListBoxEx* TListBoxEx::ColumnDragSource(const QMimeData* data, const TqzSQLDesigner* designer)
{
    if (!data || !designer || !data->hasFormat(QLatin1String(kBuildColumnDragMimeType)))
        return nullptr;
    QDataStream in(data->data(QLatin1String(kBuildColumnDragMimeType)));
    quint64 address = 0;
    in >> address;
    // Only an address that is one of the designer's lists now is taken as a list.
    for (TqzSQLBuildTable* table : designer->Tables())
        if (static_cast<quint64>(reinterpret_cast<quintptr>(table->ItemList())) == address)
            return table->ItemList();
    return nullptr;
}

void TListBoxEx::startDrag(Qt::DropActions)
{
    if (selectedItems().isEmpty())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeColumnDragData(this));
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::LinkAction);
}

QListWidgetItem* TListBoxEx::JoinTarget(const QMimeData* data, const QPoint& pos) const
{
    TListBoxEx* source = ColumnDragSource(data, FTable->Owner());
    if (!source || source == this)
        return nullptr;
    const QListWidgetItem* dragged = source->currentItem();
    if (!dragged || dragged->text() == kAllColumns)
        return nullptr;
    QListWidgetItem* target = itemAt(pos);
    if (!target || target->text() == kAllColumns)
        return nullptr;
    return target;
}

void TListBoxEx::dragEnterEvent(QDragEnterEvent* event)
{
    if (ColumnDragSource(event->mimeData(), FTable->Owner()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TListBoxEx::dragMoveEvent(QDragMoveEvent* event)
{
    if (JoinTarget(event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TListBoxEx::dropEvent(QDropEvent* event)
{
    QListWidgetItem* target = JoinTarget(event->mimeData(), event->position().toPoint());
    if (!target) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    FTable->Owner()->CreateConnectByDrop(ColumnDragSource(event->mimeData(), FTable->Owner()), this,
                                         target->text());
}

void TListBoxEx::scrollContentsBy(int dx, int dy)
{
    TqzListBox::scrollContentsBy(dx, dy);
    FTable->Owner()->RepaintBackground();
}

void TListBoxEx::focusOutEvent(QFocusEvent* event)
{
    TqzListBox::focusOutEvent(event);
    clearSelection();
}

void TListBoxEx::mousePressEvent(QMouseEvent* event)
{
    FTable->Owner()->SetSelected(FTable);
    TqzListBox::mousePressEvent(event);
}

void TListBoxEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    TqzListBox::mouseDoubleClickEvent(event);
    FTable->Owner()->AddGridEntries(this, false);
}

// ---- TqzSQLBuildTable

TqzSQLBuildTable::TqzSQLBuildTable(TqzSQLDesigner* owner, const QString& alias)
    : QFrame(owner->Surface())
    , FOwner(owner)
{
    setFrameStyle(QFrame::Box | QFrame::Raised);
    setAutoFillBackground(true);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->setSpacing(0);

    FHeaderPanel = new QLabel(this);
    // Clicks on the header reach the window, which moves it.
    FHeaderPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FHeaderPanel->setAutoFillBackground(true);
    FHeaderPanel->setFixedHeight(fontMetrics().height() + 4);
    layout->addWidget(FHeaderPanel);

    FAlias = new QLineEdit(this);
    FAlias->setText(alias);
    FAlias->installEventFilter(this);
    layout->addWidget(FAlias);
    connect(FAlias, &QLineEdit::textChanged, this, [this] {
        const QString alias = RefAlias();
        if (alias != FPrevAliasName && !FPrevAliasName.isEmpty())
            FOwner->AliasChanged(FPrevAliasName, alias);
        FPrevAliasName = alias;
    });

    FItemList = new TListBoxEx(this, this);
    layout->addWidget(FItemList, 1);

    ShowSelected(false);
    setGeometry(16, 16, 120,
                5 * ItemHeight(*FItemList) + FHeaderPanel->height() + FAlias->sizeHint().height() + 8 +
                    2 * kBorder);
    FOwner->TableCreated(this);
}

TqzSQLBuildTable::~TqzSQLBuildTable()
{
    FOwner->TableRemoved(this);
}

void TqzSQLBuildTable::SetTableSchema(const QString& value)
{
    FTableSchema = value;
    UpdateHeader();
}

void TqzSQLBuildTable::SetTableName(const QString& value)
{
    FTableName = value;
    UpdateHeader();
}

void TqzSQLBuildTable::UpdateHeader()
{
    FHeaderPanel->setText(FTableSchema.isEmpty() ? FTableName : FTableSchema + QLatin1Char('.') + FTableName);
    FHeaderPanel->setToolTip(FHeaderPanel->text());
}

QString TqzSQLBuildTable::Alias() const
{
    return FAlias->text().isEmpty() ? FTableName : FAlias->text();
}

void TqzSQLBuildTable::SetAlias(const QString& value)
{
    FAlias->setText(value);
}

QString TqzSQLBuildTable::TypedAlias() const
{
    return FAlias->text();
}

QString TqzSQLBuildTable::RefAlias() const
{
    // Without an alias the table's own name qualifies its columns, written as a name.
    if (!FAlias->text().isEmpty())
        return FAlias->text();
    return IsInlineView() ? FTableName : QuoteIdentifier(FTableName);
}

bool TqzSQLBuildTable::IsInlineView() const
{
    const QString name = TrimWhiteSpace(FTableName);
    return name.startsWith(QLatin1Char('(')) && name.endsWith(QLatin1Char(')'));
}

QString TqzSQLBuildTable::GetSchema() const
{
    if (FTableSchema.trimmed().isEmpty() ||
        FTableSchema.compare(FOwner->UserName(), Qt::CaseInsensitive) == 0)
        return QString();
    return QuoteIdentifier(FTableSchema) + QLatin1Char('.');
}

QString TqzSQLBuildTable::GetRefName() const
{
    const TqzSQLType kind = FOwner->SQLType();
    if (kind == sqltSelect || kind == sqltCreateView)
        return RefAlias() + QLatin1Char('.');
    return TypedAlias().isEmpty() ? QString() : TypedAlias() + QLatin1Char('.');
}

QString TqzSQLBuildTable::TableClause() const
{
    // A subquery is the user's own text and goes back as it was read.
    QString clause = IsInlineView() ? FTableName : GetSchema() + QuoteIdentifier(FTableName);
    if (!TypedAlias().isEmpty() && TypedAlias() != FTableName)
        clause += QLatin1Char(' ') + TypedAlias();
    return clause;
}

QStringList TqzSQLBuildTable::ColumnNames() const
{
    QStringList names;
    for (int i = 0; i < FItemList->count(); ++i)
        if (FItemList->item(i)->text() != kAllColumns)
            names << FItemList->item(i)->text();
    return names;
}

bool TqzSQLBuildTable::HasColumn(const QString& column) const
{
    for (int i = 0; i < FItemList->count(); ++i)
        if (FItemList->item(i)->text().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TqzSQLBuildTable::ShowSelected(bool selected)
{
    QPalette palette = FHeaderPanel->palette();
    palette.setColor(QPalette::Window,
                     selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Button));
    palette.setColor(QPalette::WindowText,
                     selected ? palette.color(QPalette::HighlightedText) : QColor(Qt::black));
    FHeaderPanel->setPalette(palette);
}

int TqzSQLBuildTable::SizingEdges(const QPoint& pos) const
{
    int edges = 0;
    if (pos.x() >= width() - kBorder)
        edges |= 1;
    if (pos.y() >= height() - kBorder)
        edges |= 2;
    return edges;
}

void TqzSQLBuildTable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    FSizing = SizingEdges(event->position().toPoint());
    if (FSizing) {
        FSizeStart = event->globalPosition().toPoint();
        FSizeStartSize = size();
        FOwner->SetSelected(this);
        return;
    }
    FOwner->TableMouseDown(this, mapTo(FOwner->Surface(), event->position().toPoint()));
}

void TqzSQLBuildTable::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (FSizing) {
        const QPoint delta = event->globalPosition().toPoint() - FSizeStart;
        QSize size = FSizeStartSize;
        if (FSizing & 1)
            size.setWidth(std::max(60, size.width() + delta.x()));
        if (FSizing & 2)
            size.setHeight(std::max(60, size.height() + delta.y()));
        resize(size);
        return;
    }
    if (event->buttons() & Qt::LeftButton) {
        FOwner->SurfaceMouseMove(mapTo(FOwner->Surface(), pos));
        return;
    }
    switch (SizingEdges(pos)) {
    case 1:
        setCursor(Qt::SizeHorCursor);
        break;
    case 2:
        setCursor(Qt::SizeVerCursor);
        break;
    case 3:
        setCursor(Qt::SizeFDiagCursor);
        break;
    default:
        unsetCursor();
    }
}

void TqzSQLBuildTable::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    FSizing = 0;
    FOwner->SurfaceMouseUp();
}

void TqzSQLBuildTable::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    FOwner->InvalidateBackground();
}

void TqzSQLBuildTable::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FOwner->InvalidateBackground();
}

bool TqzSQLBuildTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FAlias) {
        if (event->type() == QEvent::FocusIn) {
            FPrevAliasName = RefAlias();
            QTimer::singleShot(0, FAlias, [edit = FAlias] { edit->selectAll(); });
        } else if (event->type() == QEvent::MouseButtonPress) {
            FOwner->SetSelected(this);
        }
    }
    return QFrame::eventFilter(watched, event);
}
