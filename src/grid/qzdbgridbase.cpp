#include "grid/qzdbgridbase.h"

#include "grid/qzdbgriddatalink.h"
#include "grid/qzdbgriddraw.h"

#include <QPalette>

bool AllColumnsSelected = false;
bool AllRowsSelected = false;

TqzCustomDBGrid::TqzCustomDBGrid(QWidget* parent)
    : QWidget(parent)
    , m_dataLink(std::make_unique<TGridDataLink>(this))
    , m_bookmarks(std::make_unique<TBookmarkList>(this))
    , m_color(palette().color(QPalette::Base))
    , m_fixedColor(palette().color(QPalette::Button))
    , m_titleFont(font())
{
    AcquireCellBitmap();
}

TqzCustomDBGrid::~TqzCustomDBGrid()
{
    // The link goes before the list it notifies.
    m_dataLink.reset();
    m_bookmarks.reset();
    ReleaseCellBitmap();
}

TqzDataSource* TqzCustomDBGrid::dataSource() const
{
    return m_dataLink->dataSource();
}

void TqzCustomDBGrid::setDataSource(TqzDataSource* source)
{
    if (source == m_dataLink->dataSource())
        return;
    m_bookmarks->Clear();
    m_dataLink->setDataSource(source);
}

void TqzCustomDBGrid::beginLayout()
{
    ++m_layoutLock;
}

void TqzCustomDBGrid::endLayout()
{
    if (m_layoutLock > 0 && --m_layoutLock == 0)
        updateLayout();
}

bool TqzCustomDBGrid::tryLayoutLock()
{
    if (m_layoutLock > 0)
        return false;
    ++m_layoutLock;
    return true;
}

bool TqzCustomDBGrid::canEditModify()
{
    if (m_readOnly || !(m_options & dgEditing) || !m_dataLink->active() || m_dataLink->readOnly())
        return false;
    if (!m_dataLink->edit())
        return false;
    m_dataLink->Modified();
    return true;
}

void TqzCustomDBGrid::linkActiveChanged(bool active)
{
    // A closing or reopening data set always empties the selection.
    m_bookmarks->LinkChanged(active);
    update();
}
