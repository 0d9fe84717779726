// TqzQuery as a data set for controls: records, bookmarks, editing and notifications.

#include "platform/db/qzconnection.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/db/qzrecordwriter.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

EDatabaseError layerError(const QString& text)
{
    return EDatabaseError(0, text, EDatabaseError::Kind::Layer);
}

// Text a field of the given type takes; an empty text is NULL.
QVariant convertText(const TqzField& field, const QString& text)
{
    if (text.isEmpty())
        return QVariant();
    const QString trimmed = text.trimmed();
    switch (field.dataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        bool ok = false;
        const qlonglong value = trimmed.toLongLong(&ok);
        if (!ok)
            throw layerError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return value;
    }
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: {
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw layerError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        if (value == std::floor(value) && std::fabs(value) < 9.0e15)
            return static_cast<qlonglong>(value);
        return value;
    }
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftOraTimeStamp: {
        static const char* const formats[] = {"yyyy/MM/dd H:mm:ss", "yyyy/MM/dd H:mm",
                                              "yyyy/MM/dd",         "yyyy-MM-dd H:mm:ss",
                                              "yyyy-MM-dd",         "yyyy/MM/dd H:mm:ss.zzz"};
        for (const char* format : formats) {
            QDateTime value = QDateTime::fromString(trimmed, QString::fromLatin1(format));
            if (value.isValid()) {
                value.setTimeSpec(Qt::UTC);
                return value;
            }
        }
        throw layerError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    }
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: {
        const QByteArray hex = trimmed.toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        if (bytes.toHex().compare(hex, Qt::CaseInsensitive) != 0)
            throw layerError(QStringLiteral("'%1' is not a valid hexadecimal value").arg(text));
        return bytes;
    }
    case TFieldType::ftBlob:
    case TFieldType::ftOraBlob:
        return text.toUtf8();
    default:
        return text;
    }
}

TBookmark bookmarkOf(quint64 id)
{
    TBookmark bytes(sizeof(quint64), Qt::Uninitialized);
    qToBigEndian(id, bytes.data());
    return bytes;
}

} // namespace

// --- TqzField -------------------------------------------------------------------------------

int TqzField::index() const
{
    if (!m_query)
        return -1;
    for (size_t i = 0; i < m_query->m_fields.size(); ++i)
        if (m_query->m_fields[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void TqzField::setIndex(int index)
{
    if (m_query)
        m_query->moveField(this, index);
}

bool TqzField::canModify() const
{
    return !m_readOnly && m_query && m_query->canModify();
}

void TqzField::setReadOnly(bool on)
{
    if (m_readOnly == on)
        return;
    m_readOnly = on;
    if (m_query)
        m_query->dataEvent(TDataEvent::deLayoutChange);
}

void TqzField::setDisplayLabel(const QString& label)
{
    if (displayLabel() == label)
        return;
    m_displayLabel = label == m_info.name ? QString() : label;
    if (m_query)
        m_query->dataEvent(TDataEvent::deLayoutChange);
}

void TqzField::setDisplayWidth(int width)
{
    if (m_displayWidth == width)
        return;
    m_displayWidth = width;
    if (m_query)
        m_query->dataEvent(TDataEvent::deLayoutChange);
}

void TqzField::setAlignment(TAlignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    if (m_query)
        m_query->dataEvent(TDataEvent::deLayoutChange);
}

void TqzField::setVisible(bool on)
{
    if (m_visible == on)
        return;
    m_visible = on;
    if (m_query)
        m_query->dataEvent(TDataEvent::deLayoutChange);
}

void TqzField::setValue(const QVariant& value)
{
    if (!m_query)
        throw layerError(QStringLiteral("Field '%1' has no data set").arg(fieldName()));
    QVariant stored = value;
    if (stored.typeId() == QMetaType::QString && stored.toString().isEmpty())
        stored = QVariant();
    m_query->writeValue(*this, stored);
}

void TqzField::setAsString(const QString& text)
{
    setValue(convertText(*this, text));
}

void TqzField::focusControl()
{
    if (!m_query)
        return;
    TqzField* field = this;
    m_query->dataEvent(TDataEvent::deFocusControl, reinterpret_cast<qintptr>(&field));
}

// --- TqzQuery: records ----------------------------------------------------------------------

TqzQuery::Record* TqzQuery::newRecord(std::vector<QVariant> values)
{
    auto* record = new Record;
    record->id = m_byId.size();
    record->values = std::move(values);
    m_byId.push_back(record);
    return record;
}

void TqzQuery::insertRecord(int index, Record* record)
{
    m_records.insert(m_records.begin() + index, std::unique_ptr<Record>(record));
    record->position = index;
    // Appending keeps every position right; an insertion moves those after it.
    if (index + 1 == static_cast<int>(m_records.size()) && m_positionsValidTo == index)
        m_positionsValidTo = index + 1;
    else
        m_positionsValidTo = std::min(m_positionsValidTo, index);
}

void TqzQuery::removeRecord(int index)
{
    m_byId[m_records[index]->id] = nullptr;
    m_records.erase(m_records.begin() + index);
    m_positionsValidTo = std::min(m_positionsValidTo, index);
}

void TqzQuery::ensurePositions()
{
    for (int i = m_positionsValidTo; i < static_cast<int>(m_records.size()); ++i)
        m_records[i]->position = i;
    m_positionsValidTo = static_cast<int>(m_records.size());
}

TqzQuery::Record* TqzQuery::currentRecord() const
{
    if (!m_active || m_row < 0 || m_row >= static_cast<int>(m_records.size()))
        return nullptr;
    return m_records[m_row].get();
}

bool TqzQuery::fetchTo(int count)
{
    while (static_cast<int>(m_records.size()) < count && fetchMore()) {
    }
    return static_cast<int>(m_records.size()) >= count;
}

void TqzQuery::fetchAll()
{
    while (fetchMore()) {
    }
}

// --- TqzQuery: navigation -------------------------------------------------------------------

void TqzQuery::requireBrowsable() const
{
    if (!m_active)
        throw layerError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TqzQuery::scrolled(int from)
{
    m_readRecord = -1;
    if (m_row != from)
        dataEvent(TDataEvent::deDataSetScroll, m_row - from);
}

void TqzQuery::first()
{
    if (!m_active)
        return;
    checkBrowseMode();
    const int from = m_row;
    m_row = m_records.empty() ? -1 : 0;
    m_eof = m_records.empty();
    m_bof = true;
    scrolled(from);
}

void TqzQuery::next()
{
    if (!m_active || m_eof)
        return;
    checkBrowseMode();
    const int from = m_row;
    m_bof = false;
    if (fetchTo(m_row + 2))
        ++m_row;
    else
        m_eof = true;
    scrolled(from);
}

void TqzQuery::prior()
{
    if (!m_active || m_bof)
        return;
    checkBrowseMode();
    const int from = m_row;
    m_eof = false;
    if (m_row > 0)
        --m_row;
    else
        m_bof = true;
    scrolled(from);
}

void TqzQuery::last()
{
    if (!m_active)
        return;
    checkBrowseMode();
    const int from = m_row;
    fetchAll();
    m_row = static_cast<int>(m_records.size()) - 1;
    m_eof = true;
    m_bof = m_records.empty();
    scrolled(from);
}

int TqzQuery::moveBy(int distance)
{
    if (!m_active || distance == 0 || m_records.empty())
        return 0;
    checkBrowseMode();
    const int from = m_row;
    const int target = m_row + distance;
    if (distance > 0) {
        fetchTo(target + 1);
        const int lastIndex = static_cast<int>(m_records.size()) - 1;
        m_row = std::min(target, lastIndex);
        m_eof = target > lastIndex;
        m_bof = false;
    } else {
        m_row = std::max(target, 0);
        m_bof = target < 0;
        m_eof = false;
    }
    scrolled(from);
    return m_row - from;
}

void TqzQuery::moveTo(int index)
{
    if (!m_active || m_records.empty())
        return;
    checkBrowseMode();
    const int from = m_row;
    fetchTo(index + 1);
    m_row = std::clamp(index, 0, static_cast<int>(m_records.size()) - 1);
    m_bof = m_eof = false;
    scrolled(from);
}

// --- TqzQuery: bookmarks --------------------------------------------------------------------

TBookmark TqzQuery::bookmark() const
{
    const Record* record = currentRecord();
    return record ? bookmarkOf(record->id) : TBookmark();
}

bool TqzQuery::bookmarkValid(const TBookmark& bookmark) const
{
    if (!m_active || bookmark.size() != static_cast<qsizetype>(sizeof(quint64)))
        return false;
    const quint64 id = qFromBigEndian<quint64>(bookmark.constData());
    return id < m_byId.size() && m_byId[id] != nullptr;
}

int TqzQuery::positionOf(const TBookmark& bookmark)
{
    if (!bookmarkValid(bookmark))
        return -1;
    ensurePositions();
    return m_byId[qFromBigEndian<quint64>(bookmark.constData())]->position;
}

int TqzQuery::compareBookmarks(const TBookmark& a, const TBookmark& b)
{
    // Bookmarks of removed records sort after every live one, in the order they were given out.
    const int pa = positionOf(a);
    const int pb = positionOf(b);
    if (pa >= 0 && pb >= 0)
        return pa < pb ? -1 : pa > pb ? 1 : 0;
    if (pa >= 0 || pb >= 0)
        return pa >= 0 ? -1 : 1;
    return a < b ? -1 : b < a ? 1 : 0;
}

void TqzQuery::gotoBookmark(const TBookmark& bookmark)
{
    requireBrowsable();
    checkBrowseMode();
    const int position = positionOf(bookmark);
    if (position < 0)
        throw layerError(QStringLiteral("Record not found"));
    const int from = m_row;
    m_row = position;
    m_bof = m_eof = false;
    scrolled(from);
}

// --- TqzQuery: editing ----------------------------------------------------------------------

bool TqzQuery::canModify() const
{
    return m_active && !m_readOnly && !m_updateTable.isEmpty();
}

void TqzQuery::setState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    dataEvent(TDataEvent::deUpdateState);
    emit stateChanged();
}

void TqzQuery::edit()
{
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return;
    requireBrowsable();
    if (!canModify())
        throw layerError(QStringLiteral("Cannot modify a read-only dataset"));
    if (m_records.empty()) {
        insert();
        return;
    }
    Record* record = currentRecord();
    m_savedValues = record->values;
    m_assigned.assign(m_fields.size(), false);
    m_modified = false;
    setState(TDataSetState::dsEdit);
}

void TqzQuery::insert()
{
    requireBrowsable();
    checkBrowseMode();
    if (!canModify())
        throw layerError(QStringLiteral("Cannot modify a read-only dataset"));
    const int index = std::max(m_row, 0);
    insertRecord(index, newRecord(std::vector<QVariant>(m_fields.size())));
    m_row = index;
    m_readRecord = -1;
    m_bof = m_eof = false;
    m_savedValues.clear();
    m_assigned.assign(m_fields.size(), false);
    m_modified = false;
    m_state = TDataSetState::dsInsert;
    dataEvent(TDataEvent::deDataSetChange);
    dataEvent(TDataEvent::deUpdateState);
    emit stateChanged();
}

void TqzQuery::append()
{
    requireBrowsable();
    checkBrowseMode();
    fetchAll();
    m_row = static_cast<int>(m_records.size()); // insert() places it after the last
    if (!canModify()) {
        m_row = static_cast<int>(m_records.size()) - 1;
        throw layerError(QStringLiteral("Cannot modify a read-only dataset"));
    }
    insert();
}

void TqzQuery::writeValue(TqzField& field, const QVariant& value)
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        throw layerError(QStringLiteral("Dataset not in edit or insert mode"));
    if (field.readOnly())
        throw layerError(QStringLiteral("Field '%1' cannot be modified").arg(field.fieldName()));
    Record* record = currentRecord();
    record->values[field.m_column] = value;
    m_assigned[field.m_column] = true;
    m_modified = true;
    dataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(&field));
}

TqzRecordWriter TqzQuery::recordWriter() const
{
    std::vector<const TqzField*> byColumn(m_fields.size());
    for (const auto& field : m_fields)
        byColumn[field->m_column] = field.get();
    return TqzRecordWriter(m_connection, m_updateTable, std::move(byColumn));
}

void TqzQuery::post()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    dataEvent(TDataEvent::deUpdateRecord);
    Record* record = currentRecord();
    TqzRecordWriter writer = recordWriter();
    if (m_state == TDataSetState::dsInsert) {
        const QVariant rowId = writer.insert(record->values, m_assigned);
        for (const auto& field : m_fields)
            if (field->oracleType() == qzdb::OraType::RowId)
                record->values[field->m_column] = rowId;
    } else if (m_modified) {
        writer.update(m_savedValues, record->values);
    }
    m_savedValues.clear();
    m_modified = false;
    m_state = TDataSetState::dsBrowse;
    dataEvent(TDataEvent::deUpdateState);
    dataEvent(TDataEvent::deDataSetChange);
    emit stateChanged();
}

void TqzQuery::cancel()
{
    if (m_state == TDataSetState::dsEdit) {
        currentRecord()->values = m_savedValues;
    } else if (m_state == TDataSetState::dsInsert) {
        removeRecord(m_row);
        if (m_row >= static_cast<int>(m_records.size()))
            m_row = static_cast<int>(m_records.size()) - 1;
        m_eof = m_records.empty();
        m_bof = m_records.empty();
    } else {
        return;
    }
    m_savedValues.clear();
    m_modified = false;
    m_readRecord = -1;
    m_state = TDataSetState::dsBrowse;
    dataEvent(TDataEvent::deUpdateState);
    dataEvent(TDataEvent::deDataSetChange);
    emit stateChanged();
}

void TqzQuery::deleteRecord()
{
    requireBrowsable();
    if (m_state == TDataSetState::dsInsert) {
        cancel();
        return;
    }
    if (m_records.empty())
        throw layerError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!canModify())
        throw layerError(QStringLiteral("Cannot modify a read-only dataset"));
    dataEvent(TDataEvent::deCheckBrowseMode);
    if (m_state == TDataSetState::dsEdit)
        cancel();
    recordWriter().remove(currentRecord()->values);
    removeRecord(m_row);
    // The next record becomes current; after the last one, the one before it.
    fetchTo(m_row + 1);
    if (m_row >= static_cast<int>(m_records.size()))
        m_row = static_cast<int>(m_records.size()) - 1;
    m_eof = m_records.empty();
    m_bof = m_records.empty();
    m_readRecord = -1;
    dataEvent(TDataEvent::deDataSetChange);
}

void TqzQuery::checkBrowseMode()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    dataEvent(TDataEvent::deCheckBrowseMode);
    if (m_modified)
        post();
    else
        cancel();
}

void TqzQuery::moveField(TqzField* field, int index)
{
    const int from = field->index();
    const int last = static_cast<int>(m_fields.size()) - 1;
    index = std::clamp(index, 0, last);
    if (from < 0 || from == index)
        return;
    std::unique_ptr<TqzField> moving = std::move(m_fields[from]);
    m_fields.erase(m_fields.begin() + from);
    m_fields.insert(m_fields.begin() + index, std::move(moving));
    dataEvent(TDataEvent::deLayoutChange);
}

// --- TqzQuery: notifications ----------------------------------------------------------------

void TqzQuery::addSource(TqzDataSource* source)
{
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void TqzQuery::removeSource(TqzDataSource* source)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

void TqzQuery::dataEvent(TDataEvent event, qintptr info)
{
    if (m_disableCount > 0) {
        if (event == TDataEvent::deActiveChange)
            m_activeChangedWhileDisabled = true;
        // A post must still collect the controls' pending edits.
        if (event != TDataEvent::deUpdateRecord)
            return;
    }
    const std::vector<TqzDataSource*> sources = m_sources;
    for (TqzDataSource* source : sources)
        source->notify(event, info);
}

void TqzQuery::disableControls()
{
    ++m_disableCount;
}

void TqzQuery::enableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    const bool activeChanged = m_activeChangedWhileDisabled;
    m_activeChangedWhileDisabled = false;
    dataEvent(activeChanged ? TDataEvent::deActiveChange : TDataEvent::deDataSetChange);
}

void TqzQuery::resync()
{
    m_readRecord = -1;
    dataEvent(TDataEvent::deDataSetChange);
}
