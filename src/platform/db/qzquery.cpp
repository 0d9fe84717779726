#include "platform/db/qzquery.h"

#include "platform/db/qzblockingcall.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzvaluetext.h"
#include "sqltext/lexer/sqllexer.h"

#include <QTimeZone>

#include <cmath>
#include <functional>

namespace {

EDatabaseError layerError(const QString& text)
{
    return EDatabaseError(0, text, EDatabaseError::Kind::Layer);
}

QString unknownTypeMessage()
{
    return QStringLiteral("扱うことのできないデータ型が含まれています");
}

} // namespace

QStringList ParseParamNames(const QString& sql)
{
    QStringList names;
    SqlLexer lexer(sql);
    SqlToken token;
    while (lexer.next(token)) {
        if (token.kind != SqlTokenKind::Bind)
            continue;
        const QString name = sql.mid(token.start + 1, token.length - 1);
        bool seen = false;
        for (const QString& known : std::as_const(names))
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                seen = true;
        if (!seen)
            names.append(name);
    }
    return names;
}

// --- TqzParam -------------------------------------------------------------------------------

bool TqzParam::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QVariant TqzParam::valueAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_values.size()))
        return QVariant();
    return m_values[row];
}

void TqzParam::setValueAt(int row, const QVariant& value)
{
    if (row < 0)
        return;
    if (row >= static_cast<int>(m_values.size()))
        m_values.resize(row + 1);
    m_values[row] = value;
}

void TqzParam::setAsString(const QString& value)
{
    m_dataType = TFieldType::ftString;
    setValue(value);
}

void TqzParam::setAsWideString(const QString& value)
{
    m_dataType = TFieldType::ftWideString;
    setValue(value);
}

void TqzParam::setAsInteger(qint64 value)
{
    m_dataType = TFieldType::ftLargeint;
    setValue(QVariant::fromValue<qlonglong>(value));
}

void TqzParam::setAsFloat(double value)
{
    m_dataType = TFieldType::ftFloat;
    setValue(value);
}

void TqzParam::setAsDateTime(const QDateTime& value)
{
    m_dataType = TFieldType::ftDateTime;
    setValue(value);
}

void TqzParam::setAsBytes(const QByteArray& value)
{
    m_dataType = TFieldType::ftBlob;
    setValue(value);
}

void TqzParam::setAsMemo(const QString& value)
{
    m_dataType = TFieldType::ftWideMemo;
    setValue(value);
}

TqzParam* TqzParams::findParam(const QString& name) const
{
    for (const auto& item : m_items)
        if (item->name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TqzParam& TqzParams::paramByName(const QString& name) const
{
    TqzParam* found = findParam(name);
    if (!found)
        throw layerError(QStringLiteral("Parameter [%1] not found").arg(name));
    return *found;
}

TqzParam& TqzParams::add(const QString& name)
{
    m_items.push_back(std::make_unique<TqzParam>(name));
    return *m_items.back();
}

// --- TqzField -------------------------------------------------------------------------------

QVariant TqzField::value() const
{
    return m_query ? m_query->currentValue(m_column) : QVariant();
}

bool TqzField::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString TqzField::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        return qzdb::NumberText(v.toDouble());
    case QMetaType::QDateTime:
        return qzdb::DateTimeText(v.toDateTime());
    case QMetaType::QByteArray:
        if (m_dataType == TFieldType::ftBytes || m_dataType == TFieldType::ftVarBytes)
            return QString::fromLatin1(v.toByteArray().toHex().toUpper());
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

qint64 TqzField::asInteger() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(std::llround(v.toDouble()));
    return v.toLongLong();
}

double TqzField::asFloat() const
{
    return value().toDouble();
}

QDateTime TqzField::asDateTime() const
{
    return value().toDateTime();
}

QByteArray TqzField::asBytes() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

// --- TqzQuery -------------------------------------------------------------------------------

TqzQuery::TqzQuery(QObject* parent)
    : QObject(parent)
{
}

TqzQuery::~TqzQuery()
{
    close();
    for (TqzDataSource* source : std::vector<TqzDataSource*>(m_sources))
        source->setDataSet(nullptr);
    if (m_connection)
        m_connection->detach(this);
}

void TqzQuery::setConnection(TqzConnection* connection)
{
    if (m_connection == connection)
        return;
    close();
    releaseStatement();
    if (m_connection)
        m_connection->detach(this);
    m_connection = connection;
    if (m_connection)
        m_connection->attach(this);
}

void TqzQuery::setSQL(const QString& sql)
{
    close();
    releaseStatement();
    m_sql = sql;
    m_params.clear();
    if (m_paramCreate)
        for (const QString& name : ParseParamNames(sql))
            m_params.add(name);
}

void TqzQuery::releaseStatement()
{
    if (m_active) {
        // The session went away under an open result: the controls must let go of it.
        m_active = false;
        m_state = TDataSetState::dsInactive;
        clearRecords();
        m_readRecord = -1;
        dataEvent(TDataEvent::deActiveChange);
        m_fields.clear();
        emit stateChanged();
    }
    m_active = false;
    m_cursorDone = true;
    m_eof = m_bof = true;
    m_row = -1;
    clearRecords();
    if (m_statement)
        statementCall([this] { m_statement.reset(); });
}

void TqzQuery::statementCall(const std::function<void()>& call)
{
    if (m_connection)
        RunShortCall(*m_connection, call);
    else
        call();
}

void TqzQuery::prepare()
{
    runWithReconnect([](qzdb::Statement&) {});
}

void TqzQuery::unprepare()
{
    close();
    releaseStatement();
}

qzdb::StatementKind TqzQuery::commandKind()
{
    runWithReconnect([](qzdb::Statement&) {});
    return m_statement->kind();
}

void TqzQuery::setArraySize(int size)
{
    m_arraySize = size > 0 ? size : 1;
    for (int i = 0; i < m_params.count(); ++i)
        m_params[i].setArraySize(m_arraySize);
}

namespace {

qzdb::OraType bindTypeFor(TFieldType type, const QVariant& sample)
{
    if (IsNumericFieldType(type))
        return qzdb::OraType::Number;
    switch (type) {
    case TFieldType::ftUnknown:
        break;
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
        return qzdb::OraType::Varchar2;
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
        return qzdb::OraType::NVarchar2;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return qzdb::OraType::Date;
    case TFieldType::ftTimeStamp:
    case TFieldType::ftOraTimeStamp:
        return qzdb::OraType::Timestamp;
    case TFieldType::ftOraInterval:
        return qzdb::OraType::IntervalDS;
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        return qzdb::OraType::Raw;
    case TFieldType::ftBlob:
    case TFieldType::ftOraBlob:
        return qzdb::OraType::Blob;
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftOraClob:
        return qzdb::OraType::Clob;
    case TFieldType::ftDataSet:
    case TFieldType::ftObject:
    case TFieldType::ftCursor:
        return qzdb::OraType::Unmappable;
    }
    // No declared type: take it from the value.
    switch (sample.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return qzdb::OraType::Number;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return qzdb::OraType::Date;
    case QMetaType::QByteArray:
        return qzdb::OraType::Raw;
    default:
        return qzdb::OraType::Varchar2;
    }
}

qzdb::BindDirection directionFor(TParamType type)
{
    switch (type) {
    case TParamType::ptOutput:
        return qzdb::BindDirection::Out;
    case TParamType::ptInputOutput:
        return qzdb::BindDirection::InOut;
    case TParamType::ptResult:
        return qzdb::BindDirection::Result;
    default:
        return qzdb::BindDirection::In;
    }
}

} // namespace

std::vector<qzdb::BindVariable> TqzQuery::buildBinds(int rows, int offset) const
{
    std::vector<qzdb::BindVariable> binds;
    binds.reserve(m_params.count());
    for (int i = 0; i < m_params.count(); ++i) {
        const TqzParam& p = m_params[i];
        qzdb::BindVariable b;
        b.name = p.name();
        b.direction = directionFor(p.paramType());
        b.type = bindTypeFor(p.dataType(), p.value());
        if (b.type == qzdb::OraType::Unmappable)
            throw EDatabaseError(0, unknownTypeMessage(), EDatabaseError::Kind::UnknownDataType);
        b.maxSize = p.size();
        b.values.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QVariant v = p.valueAt(offset + r);
            if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                v = QVariant();
            b.values.push_back(v);
        }
        binds.push_back(std::move(b));
    }
    return binds;
}

void TqzQuery::copyOutValues(const std::vector<qzdb::BindVariable>& binds, int offset)
{
    for (const qzdb::BindVariable& b : binds) {
        if (b.direction == qzdb::BindDirection::In)
            continue;
        TqzParam* p = m_params.findParam(b.name);
        if (!p)
            continue;
        for (size_t r = 0; r < b.values.size(); ++r)
            p->setValueAt(offset + static_cast<int>(r), b.values[r]);
    }
}

void TqzQuery::runWithReconnect(const std::function<void(qzdb::Statement&)>& call)
{
    if (!m_connection)
        throw layerError(QStringLiteral("Query has no connection."));
    // A control of this query asking for more while its own call runs: the outer call owns
    // the statement until it ends.
    if (m_busy)
        throw layerError(QStringLiteral("Query is busy."));
    bool pending = false;
    try {
        runStatementCall(call, pending);
    } catch (const EDatabaseError& e) {
        if (!e.connectionLost() || !m_connection->autoReconnect())
            throw;
        m_connection->reconnect();
        if (pending)
            throw; // the transaction is gone with the session: never repeat silently
        runStatementCall(call, pending);
    }
}

void TqzQuery::runStatementCall(const std::function<void(qzdb::Statement&)>& call, bool& pending)
{
    // The logon tells its listeners, so it happens here; only the driver's work goes to the
    // runner, and the statement it prepares is taken over here.
    if (!m_connection->connected())
        m_connection->open();
    qzdb::Session* const session = m_connection->session();
    qzdb::Statement* statement = m_statement.get();
    std::unique_ptr<qzdb::Statement> prepared;
    const QString sql = m_sql;
    auto adopt = [&] {
        if (prepared)
            m_statement = std::move(prepared);
    };
    try {
        driverCall([&] {
            pending = session->inTransaction();
            if (!statement) {
                std::unique_ptr<qzdb::Statement> fresh = session->createStatement();
                fresh->prepare(sql);
                prepared = std::move(fresh);
                statement = prepared.get();
            }
            call(*statement);
        });
    } catch (...) {
        adopt();
        throw;
    }
    adopt();
    if (m_statement.get() != statement)
        throw layerError(QStringLiteral("The statement was closed while it ran."));
}

void TqzQuery::driverCall(const std::function<void()>& call)
{
    TqzBlockingCallRunner* const runner = BlockingCallRunner();
    if (!runner) {
        call();
        return;
    }
    m_busy = true;
    try {
        runner->run(*m_connection, call);
    } catch (...) {
        m_busy = false;
        throw;
    }
    m_busy = false;
}

namespace {

TFieldType fieldTypeFor(const qzdb::ColumnInfo& c)
{
    using qzdb::OraType;
    switch (c.type) {
    case OraType::Varchar2:
    case OraType::NVarchar2:
    case OraType::RowId:
        return TFieldType::ftWideString;
    case OraType::Char:
    case OraType::NChar:
        return TFieldType::ftFixedWideChar;
    case OraType::Long:
        return TFieldType::ftWideMemo;
    case OraType::Number:
        if (c.precision > 0 && c.scale == 0)
            return c.precision <= 9    ? TFieldType::ftInteger
                   : c.precision <= 18 ? TFieldType::ftLargeint
                                       : TFieldType::ftFMTBcd;
        return TFieldType::ftFMTBcd;
    case OraType::Float:
    case OraType::BinaryFloat:
    case OraType::BinaryDouble:
        return TFieldType::ftFloat;
    case OraType::Date:
        return TFieldType::ftDateTime;
    case OraType::Timestamp:
    case OraType::TimestampTz:
    case OraType::TimestampLtz:
        return TFieldType::ftOraTimeStamp;
    case OraType::IntervalYM:
    case OraType::IntervalDS:
        return TFieldType::ftOraInterval;
    case OraType::Raw:
        return TFieldType::ftVarBytes;
    case OraType::LongRaw:
        return TFieldType::ftBlob;
    case OraType::Clob:
    case OraType::NClob:
        return TFieldType::ftOraClob;
    case OraType::Blob:
    case OraType::BFile:
        return TFieldType::ftOraBlob;
    case OraType::Cursor:
        return TFieldType::ftDataSet;
    case OraType::Unmappable:
        break;
    }
    return TFieldType::ftUnknown;
}

} // namespace

namespace {

// Characters a control shows by default: a string its size, a number its digits, sign and
// separator, a date and time its "yyyy/MM/dd hh:mm:ss" form.
int defaultDisplayWidth(const TqzField& field)
{
    switch (field.dataType()) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftFixedWideChar:
        return std::max(field.size(), 1);
    case TFieldType::ftSmallint:
        return 6;
    case TFieldType::ftInteger:
        return 11;
    case TFieldType::ftLargeint:
        return 15;
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return field.precision() > 0 ? field.precision() + 2 : 10;
    case TFieldType::ftDate:
        return 10;
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftOraTimeStamp:
        return 18;
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        return std::max(field.size() * 2, 1);
    default:
        return 10;
    }
}

} // namespace

void TqzQuery::describeFields()
{
    m_fields.clear();
    const auto& columns = m_statement->columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        const qzdb::ColumnInfo& c = columns[i];
        if (c.type == qzdb::OraType::Unmappable)
            throw EDatabaseError(0, unknownTypeMessage(), EDatabaseError::Kind::UnknownDataType);
        auto field = std::make_unique<TqzField>();
        field->m_query = this;
        field->m_column = static_cast<int>(i);
        field->m_info = c;
        field->m_dataType = m_connection->mapFieldType(fieldTypeFor(c));
        if (qzdb::isCharacterType(c.type) && c.type != qzdb::OraType::Long)
            field->m_size = UserQueryOpening ? c.charLength : c.byteSize;
        else if (c.type == qzdb::OraType::RowId || c.type == qzdb::OraType::Raw)
            field->m_size = c.byteSize;
        else if (c.type == qzdb::OraType::Long)
            field->m_size = UserQueryOpening ? c.charLength : 0;
        field->m_required = !c.nullable;
        field->m_readOnly = c.type == qzdb::OraType::RowId;
        field->m_displayWidth = defaultDisplayWidth(*field);
        field->m_alignment =
            IsNumericFieldType(field->m_dataType) ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
        m_fields.push_back(std::move(field));
    }
}

void TqzQuery::open()
{
    if (m_active)
        return;
    m_warning = {};
    std::vector<qzdb::BindVariable> binds = buildBinds(1, 0);
    // The first batch comes in the same call; an error of that fetch is the first fetch's,
    // reported once the query is open, as a later fetch would.
    qzdb::PackedRows firstBatch;
    int firstGot = 0;
    std::exception_ptr fetchFailure;
    const bool fetchLobs = m_fetchBlobs;
    const int rowsetSize = m_rowsetSize;
    runWithReconnect([&](qzdb::Statement& statement) {
        std::vector<qzdb::BindVariable> run = binds;
        statement.setFetchLobs(fetchLobs);
        statement.execute(run, 1);
        binds = std::move(run);
        if (statement.columns().empty())
            return;
        try {
            firstGot = statement.fetchPacked(firstBatch, rowsetSize);
        } catch (...) {
            firstBatch.clear();
            fetchFailure = std::current_exception();
        }
    });
    m_warning = m_statement->warning();
    copyOutValues(binds, 0);
    if (m_statement->columns().empty()) {
        closeStatement();
        throw layerError(QStringLiteral("Cannot open a statement that returns no result set."));
    }
    try {
        describeFields();
    } catch (...) {
        closeStatement();
        m_fields.clear();
        throw;
    }
    clearRecords();
    m_active = true;
    m_cursorDone = false;
    m_row = -1;
    m_readRecord = -1;
    m_rowsAffected = 0;
    m_rowsAffectedByRow.clear();
    m_bof = true;
    m_state = TDataSetState::dsBrowse;
    m_modified = false;
    if (fetchFailure)
        std::rethrow_exception(fetchFailure);
    takeBatch(firstBatch, firstGot);
    m_row = isEmpty() ? -1 : 0;
    m_eof = isEmpty();
    dataEvent(TDataEvent::deActiveChange);
    emit stateChanged();
}

bool TqzQuery::fetchMore()
{
    // While this query's own call runs, a control asking for more gets nothing now.
    if (m_cursorDone || !m_statement || m_busy)
        return false;
    if (!BlockingCallRunner()) {
        // Straight into the store: nothing else reads it while this thread fetches.
        qzdb::PackedRows& rows = m_fetched.openChunk();
        const int before = rows.rowCount();
        int got = 0;
        try {
            got = m_statement->fetchPacked(rows, m_rowsetSize);
        } catch (...) {
            rows.truncate(before); // a batch that failed brings no record
            throw;
        }
        return recordBatch(got);
    }
    // The controls keep reading the store while the batch is fetched elsewhere.
    qzdb::PackedRows batch;
    int got = 0;
    qzdb::Statement* const statement = m_statement.get();
    const int rowsetSize = m_rowsetSize;
    driverCall([&] { got = statement->fetchPacked(batch, rowsetSize); });
    if (m_statement.get() != statement || m_cursorDone)
        throw layerError(QStringLiteral("The statement was closed while it ran."));
    return takeBatch(batch, got);
}

bool TqzQuery::takeBatch(qzdb::PackedRows& batch, int got)
{
    qzdb::PackedRows& rows = m_fetched.openChunk();
    if (rows.isEmpty()) {
        rows = std::move(batch);
    } else {
        for (int i = 0; i < batch.rowCount(); ++i)
            rows.appendRow(batch.row(i));
    }
    return recordBatch(got);
}

bool TqzQuery::recordBatch(int got)
{
    const quint64 firstId = static_cast<quint64>(m_fetched.rowCount());
    m_fetched.appended();
    if (const qzdb::ServerWarning warning = m_statement->warning(); !warning.isEmpty())
        m_warning = warning;
    if (got < m_rowsetSize)
        m_cursorDone = true;
    for (int i = 0; i < got; ++i)
        m_order.append(firstId + static_cast<quint64>(i));
    m_rowsAffected += got;
    return got > 0;
}

void TqzQuery::closeStatement()
{
    statementCall([this] { m_statement->close(); });
}

void TqzQuery::close()
{
    if (!m_active)
        return;
    m_active = false;
    clearRecords();
    m_savedValues.clear();
    m_assigned.clear();
    m_modified = false;
    m_state = TDataSetState::dsInactive;
    m_row = -1;
    m_readRecord = -1;
    m_eof = m_bof = true;
    m_cursorDone = true;
    if (m_statement)
        closeStatement();
    dataEvent(TDataEvent::deActiveChange);
    m_fields.clear();
    emit stateChanged();
}

void TqzQuery::refresh()
{
    close();
    open();
}

void TqzQuery::execSQL()
{
    close();
    m_warning = {};
    m_rowsAffected = 0;
    m_rowsAffectedByRow.clear();
    std::vector<qzdb::BindVariable> binds = buildBinds(1, 0);
    runWithReconnect([&](qzdb::Statement& statement) {
        std::vector<qzdb::BindVariable> run = binds;
        statement.execute(run, 1);
        binds = std::move(run);
    });
    m_warning = m_statement->warning();
    copyOutValues(binds, 0);
    m_rowsAffected = m_statement->rowsAffected();
    m_rowsAffectedByRow = m_statement->rowCounts();
    closeStatement();
    commitWhenAutoCommit();
}

void TqzQuery::execute(int times, int offset)
{
    close();
    const int rows = times > 0 ? times : m_arraySize;
    m_warning = {};
    m_rowsAffected = 0;
    m_rowsAffectedByRow.clear();
    std::vector<qzdb::BindVariable> binds = buildBinds(rows, offset);
    try {
        runWithReconnect([&](qzdb::Statement& statement) {
            std::vector<qzdb::BindVariable> run = binds;
            statement.execute(run, rows);
            binds = std::move(run);
        });
    } catch (const EDatabaseError&) {
        // The rows done before the failing one are reported.
        if (m_statement) {
            m_rowsAffected = m_statement->rowsAffected();
            m_rowsAffectedByRow = m_statement->rowCounts();
        }
        throw;
    }
    m_warning = m_statement->warning();
    copyOutValues(binds, offset);
    m_rowsAffected = m_statement->rowsAffected();
    m_rowsAffectedByRow = m_statement->rowCounts();
    closeStatement();
    commitWhenAutoCommit();
}

void TqzQuery::commitWhenAutoCommit()
{
    if (m_connection && m_connection->autoCommit() && m_connection->inTransaction())
        m_connection->commit();
}

TqzField* TqzQuery::findField(const QString& name)
{
    for (auto& field : m_fields)
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TqzField& TqzQuery::fieldByName(const QString& name)
{
    TqzField* found = findField(name);
    if (!found)
        throw layerError(QStringLiteral("Field '%1' not found").arg(name));
    return *found;
}

QVariant TqzQuery::currentValue(int column)
{
    const int index = m_readRecord >= 0 ? m_readRecord : m_row;
    if (!m_active || index < 0 || index >= recordCount() || column < 0)
        return QVariant();
    return recordValue(m_order.idAt(index), column);
}
