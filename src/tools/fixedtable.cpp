#include "tools/fixedtable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

TqzFixedTable::TqzFixedTable(QWidget* parent)
    : QTableWidget(parent)
{
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // The fixed views keep the sizes of the table's rows and columns.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        for (QTableView* view : {m_top, m_left, m_corner})
            if (view)
                view->setColumnWidth(column, size);
        LayOut();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        for (QTableView* view : {m_top, m_left, m_corner})
            if (view)
                view->setRowHeight(row, size);
        LayOut();
    });
    const auto copyAll = [this] {
        for (QTableView* view : {m_top, m_left, m_corner})
            if (view)
                CopySections(view);
        LayOut();
    };
    connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this, copyAll);
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, copyAll);
}

void TqzFixedTable::SetFixed(int rows, int cols)
{
    m_fixedRows = qMax(0, rows);
    m_fixedCols = qMax(0, cols);
    if (!m_top) {
        m_top = NewView(Qt::Horizontal);
        m_top->setObjectName(QStringLiteral("fixedTop"));
        m_left = NewView(Qt::Vertical);
        m_left->setObjectName(QStringLiteral("fixedLeft"));
        m_corner = NewView({});
        m_corner->setObjectName(QStringLiteral("fixedCorner"));
        // The bands follow the table: the top band sideways, the left band up and down.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_top->horizontalScrollBar(),
                &QScrollBar::setValue);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_left->verticalScrollBar(),
                &QScrollBar::setValue);
    }
    for (QTableView* view : {m_top, m_left, m_corner})
        CopySections(view);
    LayOut();
}

namespace {

// A fixed band: it takes the table's scroll position again whenever its own range is laid
// out, since a range laid out later than the table's would have clamped it.
class FixedBand : public QTableView
{
public:
    FixedBand(QTableView* table, Qt::Orientations follow)
        : QTableView(table)
        , m_table(table)
        , m_follow(follow)
    {
    }

protected:
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        if (m_follow & Qt::Horizontal)
            horizontalScrollBar()->setValue(m_table->horizontalScrollBar()->value());
        if (m_follow & Qt::Vertical)
            verticalScrollBar()->setValue(m_table->verticalScrollBar()->value());
    }

private:
    QTableView* m_table;
    Qt::Orientations m_follow;
};

} // namespace

QTableView* TqzFixedTable::NewView(Qt::Orientations follow)
{
    auto* view = new FixedBand(this, follow);
    view->setModel(model());
    view->setSelectionModel(selectionModel());
    view->setFocusPolicy(Qt::NoFocus);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollMode(ScrollPerPixel);
    view->setVerticalScrollMode(ScrollPerPixel);
    view->setFrameShape(QFrame::NoFrame);
    view->setEditTriggers(NoEditTriggers);
    view->setAutoScroll(false);
    view->viewport()->installEventFilter(this);
    // Clicks on a fixed cell are the table's (its own signals give the cell signals).
    connect(view, &QTableView::clicked, this, &QTableView::clicked);
    connect(view, &QTableView::doubleClicked, this, &QTableView::doubleClicked);
    return view;
}

void TqzFixedTable::CopySections(QTableView* view) const
{
    view->setSelectionMode(selectionMode());
    view->setSelectionBehavior(selectionBehavior());
    view->setShowGrid(showGrid());
    view->setGridStyle(gridStyle());
    view->horizontalHeader()->setDefaultSectionSize(horizontalHeader()->defaultSectionSize());
    view->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    for (int c = 0; c < columnCount(); ++c)
        if (view->columnWidth(c) != columnWidth(c))
            view->setColumnWidth(c, columnWidth(c));
    for (int r = 0; r < rowCount(); ++r)
        if (view->rowHeight(r) != rowHeight(r))
            view->setRowHeight(r, rowHeight(r));
}

int TqzFixedTable::FixedWidth() const
{
    int width = 0;
    for (int c = 0; c < qMin(m_fixedCols, columnCount()); ++c)
        width += columnWidth(c);
    return width;
}

int TqzFixedTable::FixedHeight() const
{
    int height = 0;
    for (int r = 0; r < qMin(m_fixedRows, rowCount()); ++r)
        height += rowHeight(r);
    return height;
}

void TqzFixedTable::LayOut()
{
    if (!m_top)
        return;
    const QRect area = viewport()->geometry();
    const int width = qMin(FixedWidth(), area.width());
    const int height = qMin(FixedHeight(), area.height());
    m_top->setGeometry(area.x(), area.y(), area.width(), height);
    m_left->setGeometry(area.x(), area.y(), width, area.height());
    m_corner->setGeometry(area.x(), area.y(), width, height);
    m_top->setVisible(height > 0);
    m_left->setVisible(width > 0);
    m_corner->setVisible(width > 0 && height > 0);
    for (QTableView* view : {m_top, m_left, m_corner}) {
        if (view->itemDelegate() != itemDelegate())
            view->setItemDelegate(itemDelegate()); // read-only cells: one delegate serves every view
        view->raise();
    }
    m_top->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    m_left->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TqzFixedTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    LayOut();
}

void TqzFixedTable::updateGeometries()
{
    QTableWidget::updateGeometries();
    LayOut();
}

bool TqzFixedTable::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel over a fixed band scrolls the table.
    const bool band = m_top && (watched == m_top->viewport() || watched == m_left->viewport() ||
                                watched == m_corner->viewport());
    if (event->type() == QEvent::Wheel && band) {
        QCoreApplication::sendEvent(viewport(), event);
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void TqzFixedTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    if (m_fixedRows == 0 && m_fixedCols == 0) {
        QTableWidget::scrollTo(index, hint);
        return;
    }
    const QRect area = viewport()->rect();
    if (index.column() >= m_fixedCols) {
        QScrollBar* bar = horizontalScrollBar();
        const int left = columnViewportPosition(index.column());
        const int right = left + columnWidth(index.column());
        const int fixed = FixedWidth();
        if (left < fixed)
            bar->setValue(bar->value() - (fixed - left));
        else if (right > area.width())
            bar->setValue(bar->value() + qMin(right - area.width(), left - fixed));
    }
    if (index.row() >= m_fixedRows) {
        QScrollBar* bar = verticalScrollBar();
        const int top = rowViewportPosition(index.row());
        const int bottom = top + rowHeight(index.row());
        const int fixed = FixedHeight();
        if (top < fixed)
            bar->setValue(bar->value() - (fixed - top));
        else if (bottom > area.height())
            bar->setValue(bar->value() + qMin(bottom - area.height(), top - fixed));
    }
}
