#include "grid/qzdbgriddatalink.h"

#include "grid/qzdbgridbase.h"
#include "grid/qzdbgriddraw.h"

#include <algorithm>

namespace {

constexpr int MaxMapping = 0x0FFFFFFF;

// Restores the data set's notifications however the loop ends.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(TqzQuery* query)
        : m_query(query)
    {
        m_query->disableControls();
    }
    ~ControlsDisabled() { m_query->enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TqzQuery* m_query;
};

} // namespace

// --- TGridDataLink --------------------------------------------------------------------------

TGridDataLink::TGridDataLink(TqzCustomDBGrid* grid)
    : m_grid(grid)
{
    setVisualControl(true);
}

TGridDataLink::~TGridDataLink()
{
    ClearMapping();
}

bool TGridDataLink::AddMapping(const QString& fieldName)
{
    if (m_fieldCount >= MaxMapping)
        ThrowGridOperationError(QStringLiteral("グリッドの 256 カラム数の限界を超えました"));
    TqzQuery* query = dataSet();
    TqzField* field = nullptr;
    if (query)
        field = m_sparseMap ? query->findField(fieldName) : &query->fieldByName(fieldName);
    if (static_cast<int>(m_fieldMap.size()) == m_fieldCount) {
        const int grown = m_fieldMap.empty() ? 8 : static_cast<int>(m_fieldMap.size()) * 2;
        m_fieldMap.resize(std::min(std::max(grown, m_fieldCount + 1), MaxMapping));
    }
    m_fieldMap[m_fieldCount] = field ? field->index() : -1;
    ++m_fieldCount;
    return true;
}

void TGridDataLink::ClearMapping()
{
    m_fieldMap.clear();
    m_fieldCount = 0;
}

int TGridDataLink::MappedFieldIndex(int index) const
{
    if (index < 0 || index >= m_fieldCount)
        return -1;
    return m_fieldMap[index];
}

TqzField* TGridDataLink::GetFields(int index) const
{
    const int position = MappedFieldIndex(index);
    TqzQuery* query = dataSet();
    if (position < 0 || !query || position >= query->fieldCount())
        return nullptr;
    return &query->fields(position);
}

bool TGridDataLink::DefaultFields() const
{
    if (!m_sparseMap)
        return true;
    for (int i = 0; i < m_fieldCount; ++i)
        if (m_fieldMap[i] < 0)
            return false;
    return true;
}

void TGridDataLink::Reset()
{
    if (m_modified)
        recordChanged(nullptr);
    else if (TqzQuery* query = dataSet())
        query->cancel();
}

void TGridDataLink::activeChanged()
{
    m_grid->linkActiveChanged(active());
    m_modified = false;
}

void TGridDataLink::dataSetChanged()
{
    m_grid->linkDataChanged();
    m_modified = false;
}

void TGridDataLink::dataSetScrolled(int /*distance*/)
{
    // The whole grid is repainted; the pending edit stays.
    m_grid->linkDataChanged();
}

void TGridDataLink::editingChanged()
{
    m_grid->linkEditingChanged();
}

void TGridDataLink::layoutChanged()
{
    const bool saved = m_grid->layoutFromDataset();
    m_grid->setLayoutFromDataset(true);
    try {
        m_grid->updateLayout();
    } catch (...) {
        m_grid->setLayoutFromDataset(saved);
        throw;
    }
    m_grid->setLayoutFromDataset(saved);
    dataSetChanged();
}

void TGridDataLink::recordChanged(TqzField* field)
{
    m_grid->linkRecordChanged(field);
    m_modified = false;
}

void TGridDataLink::updateData()
{
    m_inUpdateData = true;
    try {
        if (m_modified)
            m_grid->linkUpdateData();
        m_modified = false;
    } catch (...) {
        m_inUpdateData = false;
        throw;
    }
    m_inUpdateData = false;
}

void TGridDataLink::checkBrowseMode()
{
    // The data set decides between post and cancel next: the cell's pending text counts.
    if (m_modified)
        updateRecord();
}

void TGridDataLink::focusControl(TqzField** field)
{
    if (field && *field && m_grid->linkFocusField(*field))
        *field = nullptr;
}

// --- TBookmarkList --------------------------------------------------------------------------

TBookmarkList::TBookmarkList(TqzCustomDBGrid* grid)
    : m_grid(grid)
{
}

TqzQuery* TBookmarkList::dataSet() const
{
    return m_grid->dataLink().dataSet();
}

void TBookmarkList::listChanged()
{
    m_cache.clear();
    m_cacheIndex = -1;
}

bool TBookmarkList::Find(const TBookmark& item, int& index)
{
    if (m_cacheIndex >= 0 && item == m_cache) {
        index = m_cacheIndex;
        return m_cacheFind;
    }
    TqzQuery* query = dataSet();
    bool found = false;
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int mid = static_cast<int>(static_cast<unsigned>(low + high) >> 1);
        const int c = query ? query->compareBookmarks(m_list[mid], item) : m_list[mid].compare(item);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                low = mid;
            }
        }
    }
    index = low;
    m_cache = item;
    m_cacheIndex = index;
    m_cacheFind = found;
    return found;
}

int TBookmarkList::IndexOf(const TBookmark& item)
{
    int index = -1;
    return Find(item, index) ? index : -1;
}

TBookmark TBookmarkList::CurrentBookmark() const
{
    if (!m_linkActive)
        ThrowGridOperationError(QStringLiteral("データセットは閉じているため, この操作は実行できません"));
    return dataSet()->bookmark();
}

bool TBookmarkList::CurrentRowSelected()
{
    const TBookmark current = CurrentBookmark();
    int index = 0;
    return Find(current, index);
}

void TBookmarkList::setCurrentRowSelected(bool selected)
{
    const TBookmark current = CurrentBookmark();
    int index = 0;
    if (current.isEmpty() || Find(current, index) == selected)
        return;
    if (selected)
        m_list.insert(m_list.begin() + index, current);
    else
        m_list.erase(m_list.begin() + index);
    listChanged();
    m_grid->invalidateCurrentRecord();
}

void TBookmarkList::Clear()
{
    if (m_list.empty())
        return;
    m_list.clear();
    listChanged();
    m_grid->update();
}

void TBookmarkList::SelectAll()
{
    TqzQuery* query = dataSet();
    if (!query || !query->active())
        return;
    std::vector<TBookmark> all;
    {
        ControlsDisabled disabled(query);
        for (query->first(); !query->eof(); query->next())
            all.push_back(query->bookmark());
    }
    m_list = std::move(all); // in record order already
    listChanged();
    m_grid->update();
}

void TBookmarkList::Delete()
{
    TqzQuery* query = dataSet();
    if (!query)
        return;
    ControlsDisabled disabled(query);
    while (!m_list.empty()) {
        query->gotoBookmark(m_list.back());
        query->deleteRecord();
        m_list.pop_back();
        listChanged();
    }
}

bool TBookmarkList::Refresh()
{
    TqzQuery* query = dataSet();
    if (!query)
        return false;
    bool removed = false;
    try {
        query->checkBrowseMode();
        for (int i = Count() - 1; i >= 0; --i)
            if (!query->bookmarkValid(m_list[i])) {
                m_list.erase(m_list.begin() + i);
                listChanged();
                removed = true;
            }
    } catch (...) {
        query->resync();
        if (removed)
            m_grid->update();
        throw;
    }
    query->resync();
    if (removed)
        m_grid->update();
    return removed;
}

void TBookmarkList::LinkChanged(bool active)
{
    Clear();
    m_linkActive = active;
}
