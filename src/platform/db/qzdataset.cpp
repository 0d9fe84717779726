// TqzQuery as a data set for controls: records, bookmarks, editing and notifications.

#include "platform/db/qzconnection.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/db/qzrecordwriter.h"
#include "platform/db/qzvaluetext.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

EDatabaseError datasetError(const QString& text)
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
            throw datasetError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return value;
    }
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: {
        bool ok = false;
        const double value = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw datasetError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        if (value == std::floor(value) && std::fabs(value) < 9.0e15)
            return static_cast<qlonglong>(value);
        return value;
    }
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftOraTimeStamp: {
        if (field.oracleType() == qzdb::OraType::TimestampTz) {
            // Text without a zone keeps the value's zone.
            const QDateTime current = field.asDateTime();
            const QDateTime value = qzdb::ZonedDateTimeFromText(
                trimmed, current.isValid() ? current : QDateTime({}, {}, Qt::UTC));
            if (!value.isValid())
                throw datasetError(QStringLiteral("'%1' is not a valid date and time").arg(text));
            return value;
        }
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
        throw datasetError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    }
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: {
        const QByteArray hex = trimmed.toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        if (bytes.toHex().compare(hex, Qt::CaseInsensitive) != 0)
            throw datasetError(QStringLiteral("'%1' is not a valid hexadecimal value").arg(text));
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
        throw datasetError(QStringLiteral("Field '%1' has no data set").arg(fieldName()));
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

namespace {

// Inserted records get ids of their own, apart from the fetch numbers of fetched ones.
constexpr quint64 InsertedId = quint64(1) << 63;
constexpr size_t ReadLobsKept = 64;

bool isLobLocator(const QVariant& value)
{
    return value.userType() == qMetaTypeId<qzdb::LobLocator>();
}

} // namespace

quint64 TqzQuery::currentId() const
{
    Q_ASSERT(m_active && m_row >= 0 && m_row < recordCount());
    return m_order.idAt(m_row);
}

QVariant TqzQuery::recordValue(quint64 id, int column)
{
    // Painting reads here for every cell; most results have no changed record to look up.
    if (const auto changed = m_changed.empty() ? m_changed.end() : m_changed.find(id);
        changed != m_changed.end())
        return column < static_cast<int>(changed->second.size()) ? changed->second[column] : QVariant();
    const QVariant value = qzdb::UnpackValue(m_fetched.row(static_cast<qint64>(id)), column);
    if (isLobLocator(value))
        return lobValue(id, column, value.value<qzdb::LobLocator>());
    return value;
}

std::optional<quint64> TqzQuery::readRecordId() const
{
    const int index = m_readRecord >= 0 ? m_readRecord : m_row;
    if (!m_active || index < 0 || index >= recordCount())
        return std::nullopt;
    return m_order.idAt(index);
}

bool TqzQuery::viewReadRecord(std::vector<qzdb::PackedValueView>& values)
{
    const std::optional<quint64> id = readRecordId();
    if (!id || isEdited(*id))
        return false;
    qzdb::ViewRow(m_fetched.row(static_cast<qint64>(*id)), values);
    return true;
}

std::vector<QVariant> TqzQuery::recordValues(quint64 id)
{
    if (const auto changed = m_changed.find(id); changed != m_changed.end())
        return changed->second;
    std::vector<QVariant> values = qzdb::UnpackRow(m_fetched.row(static_cast<qint64>(id)));
    values.resize(m_fields.size());
    for (size_t column = 0; column < values.size(); ++column)
        if (isLobLocator(values[column]))
            values[column] = lobValue(id, static_cast<int>(column), values[column].value<qzdb::LobLocator>());
    return values;
}

QVariant TqzQuery::lobValue(quint64 id, int column, const qzdb::LobLocator& locator)
{
    for (const ReadLob& read : m_readLobs)
        if (read.id == id && read.column == column)
            return read.value;
    QVariant value;
    statementCall([&] { value = m_statement->readLob(locator); });
    if (m_readLobs.size() >= ReadLobsKept)
        m_readLobs.pop_front();
    m_readLobs.push_back({id, column, value});
    return value;
}

void TqzQuery::insertRecord(int index, std::vector<QVariant> values)
{
    const quint64 id = InsertedId | m_insertedCount++;
    m_changed.emplace(id, std::move(values));
    m_order.insert(index, id);
}

void TqzQuery::removeRecord(int index)
{
    const quint64 id = m_order.idAt(index);
    m_order.remove(index);
    m_changed.erase(id);
    m_readLobs.erase(std::remove_if(m_readLobs.begin(), m_readLobs.end(),
                                    [id](const ReadLob& read) { return read.id == id; }),
                     m_readLobs.end());
}

void TqzQuery::clearRecords()
{
    if (m_fetched.rowCount() == 0 && m_order.count() == 0 && m_changed.empty() && m_readLobs.empty()) {
        m_insertedCount = 0;
        m_editCopied = false;
        return; // nothing held (a query opened again after close)
    }
    m_fetched.clear();
    m_order.clear();
    m_changed.clear();
    m_readLobs.clear();
    m_insertedCount = 0;
    m_editCopied = false;
}

bool TqzQuery::fetchTo(int count)
{
    while (recordCount() < count && fetchMore()) {
    }
    return recordCount() >= count;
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
        throw datasetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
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
    m_row = isEmpty() ? -1 : 0;
    m_eof = isEmpty();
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
    m_row = recordCount() - 1;
    m_eof = true;
    m_bof = isEmpty();
    scrolled(from);
}

int TqzQuery::moveBy(int distance)
{
    if (!m_active || distance == 0 || isEmpty())
        return 0;
    checkBrowseMode();
    const int from = m_row;
    const int target = m_row + distance;
    if (distance > 0) {
        fetchTo(target + 1);
        const int lastIndex = recordCount() - 1;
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
    if (!m_active || isEmpty())
        return;
    checkBrowseMode();
    const int from = m_row;
    fetchTo(index + 1);
    m_row = std::clamp(index, 0, recordCount() - 1);
    m_bof = m_eof = false;
    scrolled(from);
}

// --- TqzQuery: bookmarks --------------------------------------------------------------------

TBookmark TqzQuery::bookmark() const
{
    // A control painting its rows asks for the bookmark of the record it points at.
    const std::optional<quint64> id = readRecordId();
    return id ? bookmarkOf(*id) : TBookmark();
}

bool TqzQuery::bookmarkValid(const TBookmark& bookmark) const
{
    if (!m_active || bookmark.size() != static_cast<qsizetype>(sizeof(quint64)))
        return false;
    return m_order.positionOf(qFromBigEndian<quint64>(bookmark.constData())) >= 0;
}

int TqzQuery::positionOf(const TBookmark& bookmark) const
{
    if (!m_active || bookmark.size() != static_cast<qsizetype>(sizeof(quint64)))
        return -1;
    return m_order.positionOf(qFromBigEndian<quint64>(bookmark.constData()));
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
        throw datasetError(QStringLiteral("Record not found"));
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
        throw datasetError(QStringLiteral("Cannot modify a read-only dataset"));
    if (isEmpty()) {
        insert();
        return;
    }
    // The record is edited as a copy of its values; a fetched record keeps it once posted.
    const quint64 id = currentId();
    m_editCopied = m_changed.find(id) == m_changed.end();
    if (m_editCopied)
        m_changed.emplace(id, recordValues(id));
    m_savedValues = m_changed[id];
    m_assigned.assign(m_fields.size(), false);
    m_modified = false;
    setState(TDataSetState::dsEdit);
}

void TqzQuery::insert()
{
    requireBrowsable();
    checkBrowseMode();
    if (!canModify())
        throw datasetError(QStringLiteral("Cannot modify a read-only dataset"));
    const int index = std::max(m_row, 0);
    insertRecord(index, std::vector<QVariant>(m_fields.size()));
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
    m_row = recordCount(); // insert() places it after the last
    if (!canModify()) {
        m_row = recordCount() - 1;
        throw datasetError(QStringLiteral("Cannot modify a read-only dataset"));
    }
    insert();
}

void TqzQuery::writeValue(TqzField& field, const QVariant& value)
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        throw datasetError(QStringLiteral("Dataset not in edit or insert mode"));
    if (field.readOnly())
        throw datasetError(QStringLiteral("Field '%1' cannot be modified").arg(field.fieldName()));
    m_changed[currentId()][field.m_column] = value;
    m_assigned[field.m_column] = true;
    m_modified = true;
    dataEvent(TDataEvent::deFieldChange, reinterpret_cast<qintptr>(&field));
}

TqzRecordWriter TqzQuery::recordWriter() const
{
    std::vector<const TqzField*> byColumn(m_fields.size());
    for (const auto& field : m_fields)
        byColumn[field->m_column] = field.get();
    if (!m_keyColumns)
        m_keyColumns = TqzRecordWriter::primaryKeyColumns(m_connection, m_updateTable);
    return TqzRecordWriter(m_connection, m_updateTable, std::move(byColumn), *m_keyColumns);
}

void TqzQuery::post()
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    dataEvent(TDataEvent::deUpdateRecord);
    const quint64 id = currentId();
    std::vector<QVariant>& values = m_changed[id];
    TqzRecordWriter writer = recordWriter();
    if (m_state == TDataSetState::dsInsert) {
        const QVariant rowId = writer.insert(values, m_assigned);
        for (const auto& field : m_fields)
            if (field->oracleType() == qzdb::OraType::RowId)
                values[field->m_column] = rowId;
    } else if (m_modified) {
        writer.update(m_savedValues, values);
    } else if (m_editCopied) {
        m_changed.erase(id); // nothing changed: the packed record still holds it
    }
    m_editCopied = false;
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
        if (m_editCopied)
            m_changed.erase(currentId());
        else
            m_changed[currentId()] = m_savedValues;
        m_editCopied = false;
    } else if (m_state == TDataSetState::dsInsert) {
        removeRecord(m_row);
        if (m_row >= recordCount())
            m_row = recordCount() - 1;
        m_eof = isEmpty();
        m_bof = isEmpty();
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
    if (isEmpty())
        throw datasetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!canModify())
        throw datasetError(QStringLiteral("Cannot modify a read-only dataset"));
    dataEvent(TDataEvent::deCheckBrowseMode);
    if (m_state == TDataSetState::dsEdit)
        cancel();
    recordWriter().remove(recordValues(currentId()));
    removeRecord(m_row);
    // The next record becomes current; after the last one, the one before it.
    fetchTo(m_row + 1);
    if (m_row >= recordCount())
        m_row = recordCount() - 1;
    m_eof = isEmpty();
    m_bof = isEmpty();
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
