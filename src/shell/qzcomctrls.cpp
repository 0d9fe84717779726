#include "shell/qzcomctrls.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>

namespace {

bool asciiEqualsIgnoringCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a.at(i), y = b.at(i);
        if (x.unicode() < 128)
            x = x.toUpper();
        if (y.unicode() < 128)
            y = y.toUpper();
        if (x != y)
            return false;
    }
    return true;
}

template <typename Match>
TqzTreeNode* findChild(const QTreeWidgetItem* parent, bool recurse, const Match& matches)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        auto* node = child->type() == TqzTreeNode::NodeType ? static_cast<TqzTreeNode*>(child) : nullptr;
        if (node && matches(node))
            return node;
        if (recurse && child->childCount() > 0)
            if (TqzTreeNode* found = findChild(child, recurse, matches))
                return found;
    }
    return nullptr;
}

} // namespace

// Cells follow the alignment of their column's header section.
class TqzColumnDelegate : public QStyledItemDelegate
{
public:
    explicit TqzColumnDelegate(QTreeWidget* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    // Without whole-row selection only the caption of a selected item is highlighted.
    bool FirstColumnSelectionOnly = false;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() > 0 && FirstColumnSelectionOnly)
            option->state &= ~QStyle::State_Selected;
        if (index.column() > 0) {
            const QVariant align = m_view->headerItem()->data(index.column(), Qt::TextAlignmentRole);
            if (align.isValid())
                option->displayAlignment =
                    (Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        }
    }

    QTreeWidget* m_view;
};

namespace {

class TreeDelegate : public TqzColumnDelegate
{
public:
    explicit TreeDelegate(TqzTreeView* view)
        : TqzColumnDelegate(view)
        , m_tree(view)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() > 0 && m_tree->OnCustomDrawSubItem) {
            QTreeWidgetItem* item = m_tree->itemFromIndex(index);
            if (item && item->type() == TqzTreeNode::NodeType &&
                index.column() - 1 < static_cast<TqzTreeNode*>(item)->SubItems().size()) {
                bool defaultDraw = true;
                m_tree->OnCustomDrawSubItem(m_tree, static_cast<TqzTreeNode*>(item), index.column() - 1,
                                            option.state, option.rect, painter, defaultDraw);
                if (!defaultDraw)
                    return;
            }
        }
        TqzColumnDelegate::paint(painter, option, index);
    }

private:
    TqzTreeView* m_tree;
};

int roundHalfEvenClamped(double value)
{
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return static_cast<int>(std::clamp(rounded, double(INT_MIN), double(INT_MAX)));
}

double numericKey(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const double value = digits.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace

// ---- TqzTreeNode

TqzTreeNode::TqzTreeNode()
    : QTreeWidgetItem(NodeType)
{
}

TqzTreeNode::TqzTreeNode(const QString& text)
    : QTreeWidgetItem(NodeType)
{
    setText(0, text);
}

void TqzTreeNode::SetSubItems(const QStringList& texts)
{
    m_subItems = texts;
    showSubItems();
}

void TqzTreeNode::AddSubItem(const QString& text)
{
    m_subItems << text;
    showSubItems();
}

void TqzTreeNode::showSubItems()
{
    for (int c = 1; c < std::max<int>(columnCount(), m_subItems.size() + 1); ++c)
        setText(c, c - 1 < m_subItems.size() ? m_subItems.at(c - 1) : QString());
}

TqzTreeNode* TqzTreeNode::FindName(const QString& s, bool recurse) const
{
    return FindName(this, s, recurse);
}

TqzTreeNode* TqzTreeNode::FindData(const void* p, bool recurse) const
{
    return FindData(this, p, recurse);
}

TqzTreeNode* TqzTreeNode::FindName(const QTreeWidgetItem* parent, const QString& s, bool recurse)
{
    return findChild(parent, recurse,
                     [&](TqzTreeNode* node) { return asciiEqualsIgnoringCase(node->text(0), s); });
}

TqzTreeNode* TqzTreeNode::FindData(const QTreeWidgetItem* parent, const void* p, bool recurse)
{
    return findChild(parent, recurse, [&](TqzTreeNode* node) { return node->Data() == p; });
}

// ---- TqzTreeView

TqzTreeView::TqzTreeView(QWidget* parent)
    : QTreeWidget(parent)
{
    setItemDelegate(new TreeDelegate(this));
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TqzTreeView::Scroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TqzTreeView::Scroll);
}

TqzTreeNode* TqzTreeView::AddChild(TqzTreeNode* parent, const QString& text)
{
    auto* node = new TqzTreeNode(text);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

TqzTreeNode* TqzTreeView::Selected() const
{
    QTreeWidgetItem* item = currentItem();
    return item && item->isSelected() && item->type() == TqzTreeNode::NodeType
               ? static_cast<TqzTreeNode*>(item)
               : nullptr;
}

void TqzTreeView::SetColumnAlignment(int column, Qt::Alignment alignment)
{
    headerItem()->setTextAlignment(column, alignment | Qt::AlignVCenter);
}

void TqzTreeView::mousePressEvent(QMouseEvent* event)
{
    if (!itemAt(event->pos())) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

// ---- TqzListView

TqzListView::TqzListView(QWidget* parent)
    : QTreeWidget(parent)
{
    m_delegate = new TqzColumnDelegate(this);
    setItemDelegate(m_delegate);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TqzListView::ColumnClicked);
    connect(model(), &QAbstractItemModel::columnsInserted, this, &TqzListView::ApplyViewStyle);
    SetRowSelect(false);
}

void TqzListView::SetRowSelect(bool value)
{
    m_rowSelect = value;
    m_delegate->FirstColumnSelectionOnly = !value;
    setAllColumnsShowFocus(value);
    viewport()->update();
}

void TqzListView::SetViewStyle(TListViewStyle value)
{
    m_viewStyle = value;
    ApplyViewStyle();
}

void TqzListView::ApplyViewStyle()
{
    // The list style shows the captions only; the report columns keep their widths.
    const bool list = m_viewStyle == TListViewStyle::List;
    header()->setVisible(!list);
    for (int i = 1; i < columnCount(); ++i)
        setColumnHidden(i, list);
}

void TqzListView::SetColumnAlignment(int column, Qt::Alignment alignment)
{
    headerItem()->setTextAlignment(column, alignment | Qt::AlignVCenter);
}

Qt::Alignment TqzListView::ColumnAlignment(int column) const
{
    const QVariant align = headerItem()->data(column, Qt::TextAlignmentRole);
    return align.isValid() ? Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
}

void TqzListView::ColumnClicked(int column)
{
    m_sortId = std::abs(m_sortId) == column + 1 ? -m_sortId : column + 1;
    Sort();
    emit ColumnClick(column);
}

int TqzListView::Compare(QTreeWidgetItem* item1, QTreeWidgetItem* item2) const
{
    const int k = std::abs(m_sortId);
    if (k < 1 || k > columnCount())
        return 0;
    const bool ascending = m_sortId > 0;
    const QString a = (ascending ? item1 : item2)->text(k - 1);
    const QString b = (ascending ? item2 : item1)->text(k - 1);
    int result;
    if (ColumnAlignment(k - 1) & Qt::AlignRight)
        result = roundHalfEvenClamped((numericKey(a) - numericKey(b)) * 100);
    else
        result = QString::localeAwareCompare(a, b);
    if (OnCompare)
        OnCompare(item1, item2, result);
    return result;
}

void TqzListView::Sort()
{
    const int k = std::abs(m_sortId);
    if (k < 1 || k > columnCount())
        return;
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> selected = selectedItems();
    // Taken out in one go: one at a time costs a model change per item.
    QList<QTreeWidgetItem*> items = invisibleRootItem()->takeChildren();
    std::stable_sort(items.begin(), items.end(),
                     [this](QTreeWidgetItem* x, QTreeWidgetItem* y) { return Compare(x, y) < 0; });
    addTopLevelItems(items);
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
}

void TqzListView::CopyToClipboard()
{
    if (state() == QAbstractItemView::EditingState)
        return;
    QStringList captions;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            captions << topLevelItem(i)->text(0);
    if (!captions.isEmpty())
        QApplication::clipboard()->setText(captions.join(QLatin1String("\r\n")));
}

void TqzListView::SelectAll()
{
    if (state() == QAbstractItemView::EditingState)
        return;
    if (selectionMode() != QAbstractItemView::MultiSelection &&
        selectionMode() != QAbstractItemView::ExtendedSelection)
        return;
    setUpdatesEnabled(false);
    selectAll();
    setUpdatesEnabled(true);
}

void TqzListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
