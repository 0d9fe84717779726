#include "platform/db/qzdatalink.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"

#include <algorithm>

// --- TqzDataSource --------------------------------------------------------------------------

TqzDataSource::TqzDataSource(QObject* parent)
    : QObject(parent)
{
}

TqzDataSource::~TqzDataSource()
{
    if (m_dataSet)
        m_dataSet->removeSource(this);
    m_dataSet = nullptr;
    const std::vector<TqzDataLink*> links = m_links;
    for (TqzDataLink* link : links)
        link->setDataSource(nullptr);
}

void TqzDataSource::setDataSet(TqzQuery* dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeSource(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addSource(this);
    notify(TDataEvent::deActiveChange, 0);
}

void TqzDataSource::notify(TDataEvent event, qintptr info)
{
    const std::vector<TqzDataLink*> links = m_links;
    for (TqzDataLink* link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->dataEvent(event, info);
}

void TqzDataSource::addLink(TqzDataLink* link)
{
    m_links.push_back(link);
}

void TqzDataSource::removeLink(TqzDataLink* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

// --- TqzDataLink ----------------------------------------------------------------------------

TqzDataLink::TqzDataLink() = default;

TqzDataLink::~TqzDataLink()
{
    if (m_source)
        m_source->removeLink(this);
}

void TqzDataLink::setDataSource(TqzDataSource* source)
{
    if (m_source == source)
        return;
    if (m_source)
        m_source->removeLink(this);
    m_source = source;
    if (m_source)
        m_source->addLink(this);
    updateActive();
}

TqzQuery* TqzDataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void TqzDataLink::updateActive()
{
    const TqzQuery* query = dataSet();
    const bool active = query && query->active();
    m_editing =
        active && (query->state() == TDataSetState::dsEdit || query->state() == TDataSetState::dsInsert);
    if (active == m_active)
        return;
    m_active = active;
    m_firstRecord = 0;
    syncWindow();
    activeChanged();
}

void TqzDataLink::setBufferCount(int count)
{
    m_bufferCount = std::max(count, 1);
    syncWindow();
}

void TqzDataLink::syncWindow()
{
    TqzQuery* query = dataSet();
    if (!m_active || !query)
        return;
    const int current = query->recordIndex();
    if (current < m_firstRecord)
        m_firstRecord = std::max(current, 0);
    else if (current >= m_firstRecord + m_bufferCount)
        m_firstRecord = current - m_bufferCount + 1;
    // Keep the window full where the data allows: fetch what it shows, and at the end of
    // the data let it start earlier.
    if (!query->fetchTo(m_firstRecord + m_bufferCount))
        m_firstRecord = std::max(0, std::min(m_firstRecord, query->recordCount() - m_bufferCount));
}

int TqzDataLink::recordCount() const
{
    const TqzQuery* query = dataSet();
    if (!m_active || !query)
        return 0;
    return std::clamp(query->recordCount() - m_firstRecord, 0, m_bufferCount);
}

int TqzDataLink::activeRecord() const
{
    const TqzQuery* query = dataSet();
    if (!m_active || !query)
        return 0;
    const int index = query->readRecord() >= 0 ? query->readRecord() : query->recordIndex();
    return index - m_firstRecord;
}

void TqzDataLink::setActiveRecord(int index)
{
    TqzQuery* query = dataSet();
    if (!m_active || !query)
        return;
    const int record = m_firstRecord + index;
    query->setReadRecord(record == query->recordIndex() ? -1 : record);
}

bool TqzDataLink::bof() const
{
    const TqzQuery* query = dataSet();
    return !m_active || !query || query->bof();
}

bool TqzDataLink::eof() const
{
    const TqzQuery* query = dataSet();
    return !m_active || !query || query->eof();
}

bool TqzDataLink::editing() const
{
    return m_editing;
}

bool TqzDataLink::edit()
{
    TqzQuery* query = dataSet();
    if (!m_readOnly && m_active && query && query->canModify())
        query->edit();
    return m_editing;
}

int TqzDataLink::moveBy(int distance)
{
    TqzQuery* query = dataSet();
    return m_active && query ? query->moveBy(distance) : 0;
}

void TqzDataLink::updateRecord()
{
    m_updating = true;
    try {
        updateData();
    } catch (...) {
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TqzDataLink::dataEvent(TDataEvent event, qintptr info)
{
    switch (event) {
    case TDataEvent::deActiveChange:
        updateActive();
        return;
    case TDataEvent::deUpdateState: {
        const bool wasEditing = m_editing;
        updateActive();
        if (m_active && wasEditing != m_editing)
            editingChanged();
        return;
    }
    default:
        break;
    }
    if (!m_active)
        return;
    switch (event) {
    case TDataEvent::deFieldChange:
        recordChanged(reinterpret_cast<TqzField*>(info));
        break;
    case TDataEvent::deRecordChange:
        recordChanged(nullptr);
        break;
    case TDataEvent::deDataSetChange:
        syncWindow();
        dataSetChanged();
        break;
    case TDataEvent::deDataSetScroll:
        syncWindow();
        dataSetScrolled(static_cast<int>(info));
        break;
    case TDataEvent::deLayoutChange:
        syncWindow();
        layoutChanged();
        break;
    case TDataEvent::deUpdateRecord:
        if (!m_updating)
            updateRecord();
        break;
    case TDataEvent::deCheckBrowseMode:
        checkBrowseMode();
        break;
    case TDataEvent::deFocusControl:
        if (m_visualControl)
            focusControl(reinterpret_cast<TqzField**>(info));
        break;
    default:
        break;
    }
}
