/*
 * Runs SQL through a connection and offers the rows it returns as records with fields. open(),
 * execSQL() and execute() build binds from the parameters and pass through runWithReconnect(),
 * runStatementCall() and driverCall(), which hands the driver's work to a runner when there is
 * one. open() leaves the cursor open, and fetchMore() adds batches to m_fetched, with their ids in
 * m_order, until a short one ends the result; TqzField reads its values from there. close() ends
 * the cursor but keeps the prepared statement, which releaseStatement() drops when the SQL or the
 * connection changes.
 */
#include "platform/db/qzquery.h"

#include "platform/db/qzblockingcall.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzvaluetext.h"
#include "sqltext/lexer/sqllexer.h"

#include <QScopeGuard>
#include <QTimeZone>

#include <algorithm>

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

// Gives the names in order of first appearance, each once whatever its case: binds :Id, :Name and
// :ID give Id and Name, in the spelling met first.
QStringList ParseParamNames(const QString& sql)
{
    QStringList names;
    SqlLexer lexer(sql);
    SqlToken token;
    while (lexer.next(token)) {
        if (token.kind != SqlTokenKind::Bind)
            continue;
        // The token includes its one-character marker, which is left out of the name.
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
    // Empty text counts as null, in line with fillBinds(), which sends it as null.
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
    // Filling row 5 of a one-row parameter leaves rows 1 to 4 as invalid values, which are bound
    // as nulls.
    if (row >= static_cast<int>(m_values.size()))
        m_values.resize(row + 1);
    m_values[row] = value;
}

void TqzParam::setAsString(const QString& value)
{
    // The type declared here, not that of the value, picks the bind type in bindTypeFor(): this
    // one binds as Varchar2, setAsWideString() as NVarchar2 and setAsMemo() as Clob.
    m_dataType = TFieldType::ftString;
    setFirst(value);
}

void TqzParam::setAsWideString(const QString& value)
{
    m_dataType = TFieldType::ftWideString;
    setFirst(value);
}

void TqzParam::setAsInteger(qint64 value)
{
    m_dataType = TFieldType::ftLargeint;
    setFirst(qlonglong(value));
}

void TqzParam::setAsFloat(double value)
{
    m_dataType = TFieldType::ftFloat;
    setFirst(value);
}

void TqzParam::setAsDateTime(const QDateTime& value)
{
    m_dataType = TFieldType::ftDateTime;
    setFirst(value);
}

void TqzParam::setAsBytes(const QByteArray& value)
{
    // Binds as Blob, while the same bytes in a parameter of unknown type would bind as Raw.
    m_dataType = TFieldType::ftBlob;
    setFirst(value);
}

void TqzParam::setAsMemo(const QString& value)
{
    m_dataType = TFieldType::ftWideMemo;
    setFirst(value);
}

// Where several parameters share a name the first one is found, so values set or copied out by
// name reach that one alone.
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
    // Each parameter is a heap object of its own, so a reference returned earlier stays good when
    // the list grows. The name is not checked against those already there.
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
    // Unlike TqzParam::isNull(), empty text is not null here.
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString TqzField::asString() const
{
    // Text and numbers straight from the fetched record, without a QVariant between.
    qzdb::PackedValueView view;
    // False means that the record is edited or the value is of a kind the view cannot give; both
    // go on to the QVariant below.
    if (m_query && m_query->viewCurrentValue(m_column, view)) {
        switch (view.kind) {
        case qzdb::PackedValueView::Kind::Null:
            return QString();
        case qzdb::PackedValueView::Kind::Integer:
            return QString::number(view.integer);
        case qzdb::PackedValueView::Kind::Double:
            return qzdb::NumberText(view.real);
        case qzdb::PackedValueView::Kind::Utf8:
        case qzdb::PackedValueView::Kind::Utf16:
            return qzdb::ViewText(view);
        case qzdb::PackedValueView::Kind::DateTime:
            return qzdb::DateTimeText(qzdb::ViewDateTime(view));
        case qzdb::PackedValueView::Kind::Other:
            break;
        }
    }
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return QString();
    // Numbers and dates use the same text functions as above, so a value reads the same whether
    // its record is edited or not.
    switch (v.typeId()) {
    case QMetaType::Double:
        return qzdb::NumberText(v.toDouble());
    case QMetaType::QDateTime:
        return qzdb::DateTimeText(v.toDateTime());
    case QMetaType::QByteArray:
        // Raw columns show as hex, so the bytes 0A FF give "0AFF"; other byte values are taken as
        // UTF-8 text.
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
    // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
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
    // Text is given as its UTF-8 bytes, the reverse of what asString() does with a byte value.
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
    cancel(); // nothing is written while the query goes away
    close();
    // Loops over a copy, so that a source leaving m_sources during setDataSet() cannot upset the
    // loop.
    for (TqzDataSource* source : std::vector<TqzDataSource*>(m_sources))
        source->setDataSet(nullptr);
    if (m_connection)
        m_connection->detach(this);
}

void TqzQuery::setConnection(TqzConnection* connection)
{
    if (m_connection == connection)
        return;
    // The statement comes from the old connection's session, so the result and the statement go
    // before m_connection changes. close() may throw when an edit cannot be posted, and then the
    // old connection stays in place.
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
    // Values set for the old text are lost, even when the new text uses the same names. With
    // m_paramCreate off the list stays empty and the caller adds the parameters. The new text is
    // prepared by the first call that needs the statement.
    m_params.clear();
    if (m_paramCreate)
        for (const QString& name : ParseParamNames(sql))
            m_params.add(name);
}

// Drops the prepared statement, so the next call prepares m_sql again. Callers that can still post
// an edit call close() first; an open result met here is given up without posting.
void TqzQuery::releaseStatement()
{
    if (m_active) {
        // The session went away under an open result: the controls must let go of it.
        m_active = false;
        m_state = TDataSetState::dsInactive;
        clearRecords();
        m_readRecord = -1;
        // Sent while the field objects still exist, so that listeners holding pointers to them can
        // let go before the list is cleared.
        dataEvent(TDataEvent::deActiveChange);
        m_fields.clear();
        emit stateChanged();
    }
    m_active = false;
    m_cursorDone = true;
    m_eof = m_bof = true;
    m_row = -1;
    clearRecords();
    m_closedFields.clear(); // they describe the statement's columns
    if (m_statement)
        statementCall([this] { m_statement.reset(); });
}

// Runs `call` on the prepared statement, and once more after a reconnect if the session was lost.
// The call can therefore run twice and must start from the same input both times, which is why its
// users execute on a copy of their binds.
template <typename Call> void TqzQuery::runWithReconnect(Call&& call)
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
        // Other errors, such as a rejected statement, go straight to the caller: a new session
        // would not change them.
        if (!e.connectionLost() || !m_connection->autoReconnect())
            throw;
        // Done even when the call will not be repeated, so that the next one finds a live session.
        m_connection->reconnect();
        if (pending)
            throw; // the transaction is gone with the session: never repeat silently
        runStatementCall(call, pending);
    }
}

// Prepares the statement if there is none and runs `call` on it, both inside one driver call.
// `pending` tells runWithReconnect() whether a transaction was open before the call; it keeps its
// value if the logon itself fails.
template <typename Call> void TqzQuery::runStatementCall(Call& call, bool& pending)
{
    // The logon tells its listeners, so it happens here; only the driver's work goes to the
    // runner, and the statement it prepares is taken over here.
    m_connection->openForStatement();
    qzdb::Session* const session = m_connection->session();
    qzdb::Statement* statement = m_statement.get();
    std::unique_ptr<qzdb::Statement> prepared;
    // The driver's work may run elsewhere, so it uses this copy and the locals above rather than
    // the query's members.
    const QString sql = m_sql;
    auto adopt = [&] {
        if (prepared)
            m_statement = std::move(prepared);
    };
    try {
        driverCall([&] {
            // Asked before any work is done, because a session lost during the call can no longer
            // be asked.
            pending = session->inTransaction();
            if (!statement) {
                std::unique_ptr<qzdb::Statement> fresh = session->createStatement();
                fresh->prepare(sql);
                // Set after prepare() has succeeded, so a text that fails to prepare leaves no
                // statement behind and the next call tries again.
                prepared = std::move(fresh);
                statement = prepared.get();
            }
            call(*statement);
        });
    } catch (...) {
        // A statement that was prepared but failed to run is still taken over: execute() reads
        // from it the rows done before the error.
        adopt();
        throw;
    }
    adopt();
    // While a runner works, the statement may be released by other calls on this query. The caller
    // must not go on with a result whose statement is gone.
    if (m_statement.get() != statement)
        throw layerError(QStringLiteral("The statement was closed while it ran."));
}

// Without a runner the call is made directly and m_busy stays as it is. With one, m_busy is set
// for the whole call, so that runWithReconnect() refuses a second call and fetchMore() returns
// nothing.
template <typename Call> void TqzQuery::driverCall(Call&& call)
{
    TqzBlockingCallRunner* const runner = BlockingCallRunner();
    if (!runner) {
        call();
        return;
    }
    m_busy = true;
    try {
        RunBlockingCall(*m_connection, call);
    } catch (...) {
        // Without this reset a failed call would leave the query busy for good.
        m_busy = false;
        throw;
    }
    m_busy = false;
}

void TqzQuery::prepare()
{
    // An empty call is enough, since runStatementCall() prepares a missing statement before it
    // runs the call. With a statement already there nothing is prepared again.
    runWithReconnect([](qzdb::Statement&) {});
}

void TqzQuery::unprepare()
{
    close();
    releaseStatement();
}

qzdb::StatementKind TqzQuery::commandKind()
{
    // Makes sure that m_statement is set before its kind is read.
    runWithReconnect([](qzdb::Statement&) {});
    return m_statement->kind();
}

void TqzQuery::setArraySize(int size)
{
    // Zero and negative sizes become 1, so execute() without a count runs at least one row.
    m_arraySize = size > 0 ? size : 1;
    for (int i = 0; i < m_params.count(); ++i)
        m_params[i].setArraySize(m_arraySize);
}

namespace {

// The declared type decides, and the sample value is looked at when that type is unknown.
// Unmappable makes fillBinds() throw before anything reaches the driver.
qzdb::OraType bindTypeFor(TFieldType type, const QVariant& sample)
{
    // Numeric types are sorted out first, which is why the switch has no case for them.
    if (IsNumericFieldType(type))
        return qzdb::OraType::Number;
    switch (type) {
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
    case TFieldType::ftCursor:
        return qzdb::OraType::Cursor; // an out REF CURSOR: its rows become the query's result
    case TFieldType::ftDataSet:
    case TFieldType::ftObject:
        return qzdb::OraType::Unmappable;
    default: // unknown; the numeric types were taken above
        break;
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
        // Also the answer for a null of unknown type, which gives nothing to judge by.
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
    // Any other type, an undeclared one included, is input, and copyOutValues() leaves input
    // parameters alone.
    default:
        return qzdb::BindDirection::In;
    }
}

} // namespace

std::vector<qzdb::BindVariable> TqzQuery::buildBinds(int rows, int offset) const
{
    std::vector<qzdb::BindVariable> binds;
    fillBinds(binds, rows, offset);
    return binds;
}

// Fills `binds` for `rows` rows, starting at row `offset` of the parameters' values. The list may
// hold the binds of an earlier open: each field used here is written again, while the vectors keep
// their room.
void TqzQuery::fillBinds(std::vector<qzdb::BindVariable>& binds, int rows, int offset) const
{
    binds.resize(static_cast<size_t>(m_params.count()));
    for (int i = 0; i < m_params.count(); ++i) {
        const TqzParam& p = m_params[i];
        qzdb::BindVariable& b = binds[static_cast<size_t>(i)];
        b.name = p.name();
        b.direction = directionFor(p.paramType());
        // One type serves all the rows. For a parameter of unknown type it comes from the first
        // value in the list, whatever the offset, so the list must not be empty.
        b.type = bindTypeFor(p.dataType(), p.m_values.front());
        if (b.type == qzdb::OraType::Unmappable)
            throw EDatabaseError(0, unknownTypeMessage(), EDatabaseError::Kind::UnknownDataType);
        b.maxSize = p.size();
        b.values.resize(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            QVariant& v = b.values[static_cast<size_t>(r)];
            // With offset 10 and 3 rows, the values at 10, 11 and 12 are used. A row outside the
            // parameter's list is bound as null.
            const size_t row = static_cast<size_t>(offset + r);
            if (offset + r >= 0 && row < p.m_values.size())
                v = p.m_values[row];
            else
                v = QVariant();
            // Oracle treats empty text as null, so it is sent as one. The string is looked at in
            // place, without a copy.
            if (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isEmpty())
                v = QVariant();
        }
    }
}

// Writes values back to the rows they were bound from: with offset 10, the value at index 2 goes
// to row 12. setValueAt() lengthens the list where needed.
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
        // Whole numbers get the smallest type that holds all their digits: 9 digits fit 32 bits
        // and 18 fit 64. So precision 9 gives ftInteger, 10 gives ftLargeint and 19 gives
        // ftFMTBcd. A scale other than 0, or no precision, gives ftFMTBcd as well.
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
        // Precision 10 gives 12: the digits, a sign and a separator.
        return field.precision() > 0 ? field.precision() + 2 : 10;
    case TFieldType::ftDate:
        return 10;
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftOraTimeStamp:
        return 18;
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
        // asString() shows such bytes as hex, two characters each, so 16 bytes need 32.
        return std::max(field.size() * 2, 1);
    default:
        return 10;
    }
}

} // namespace

namespace {

// A field kept from the last open is reused with its old m_info, so a property left out of this
// comparison could go stale.
bool sameColumn(const qzdb::ColumnInfo& a, const qzdb::ColumnInfo& b)
{
    return a.type == b.type && a.byteSize == b.byteSize && a.charLength == b.charLength &&
           a.charSemantics == b.charSemantics && a.precision == b.precision && a.scale == b.scale &&
           a.nullable == b.nullable && a.name == b.name && a.typeName == b.typeName;
}

} // namespace

// Builds m_fields, one field per column in column order, from the closed fields when the columns
// are the same and from new ones otherwise.
void TqzQuery::describeFields()
{
    m_fields.clear();
    const auto& columns = m_statement->columns();
    // Checked for all columns before any field is built, so a result with a type that cannot be
    // handled leaves no fields.
    for (const qzdb::ColumnInfo& c : columns)
        if (c.type == qzdb::OraType::Unmappable) {
            m_closedFields.clear();
            throw EDatabaseError(0, unknownTypeMessage(), EDatabaseError::Kind::UnknownDataType);
        }
    if (!reuseClosedFields(columns)) {
        m_fields.reserve(columns.size());
        for (const qzdb::ColumnInfo& c : columns) {
            m_fields.push_back(std::make_unique<TqzField>());
            m_fields.back()->m_info = c;
        }
    }
    // A kept field starts again as a new one would: presentation set by callers of the last
    // open does not carry over.
    for (size_t i = 0; i < columns.size(); ++i) {
        // Needed for new fields; describeField() then works from the m_info that is already in
        // place.
        m_fields[i]->m_query = this;
        describeField(*m_fields[i], static_cast<int>(i));
    }
}

// Takes over the fields of the last open if every column matches, or none of them: one changed
// column means a new set. Either way m_closedFields ends up empty.
bool TqzQuery::reuseClosedFields(const std::vector<qzdb::ColumnInfo>& columns)
{
    // Callers may have moved fields: they go back to column order.
    if (!std::is_sorted(m_closedFields.begin(), m_closedFields.end(),
                        [](const auto& a, const auto& b) { return a->m_column < b->m_column; }))
        std::sort(m_closedFields.begin(), m_closedFields.end(),
                  [](const auto& a, const auto& b) { return a->m_column < b->m_column; });
    bool same = m_closedFields.size() == columns.size();
    for (size_t i = 0; same && i < columns.size(); ++i)
        same = m_closedFields[i]->m_column == static_cast<int>(i) &&
               sameColumn(m_closedFields[i]->m_info, columns[i]);
    // describeFields() has cleared m_fields, so the swap leaves no old field behind in either
    // list.
    if (same)
        m_fields.swap(m_closedFields); // both lists keep their room
    m_closedFields.clear();
    return same;
}

// Sets the field from its m_info, which must be filled in first. The order of the steps matters:
// the width and the alignment are worked out from the data type and size set before them.
void TqzQuery::describeField(TqzField& field, int column) const
{
    const qzdb::ColumnInfo& c = field.m_info;
    field.m_column = column;
    field.m_dataType = m_connection->mapFieldType(fieldTypeFor(c));
    if (qzdb::isCharacterType(c.type) && c.type != qzdb::OraType::Long)
        field.m_size = UserQueryOpening ? c.charLength : c.byteSize;
    else if (c.type == qzdb::OraType::RowId || c.type == qzdb::OraType::Raw)
        field.m_size = c.byteSize;
    else if (c.type == qzdb::OraType::Long)
        field.m_size = UserQueryOpening ? c.charLength : 0;
    else
        field.m_size = 0;
    field.m_required = !c.nullable;
    field.m_readOnly = c.type == qzdb::OraType::RowId;
    field.m_displayLabel.clear();
    field.m_displayWidth = defaultDisplayWidth(field);
    field.m_alignment =
        IsNumericFieldType(field.m_dataType) ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
    field.m_visible = true;
}

// Executes the statement, fetches the first batch in the same driver call and puts the query on
// its first record. The result fields are set after the call has succeeded, so a failed execute
// leaves the query closed.
void TqzQuery::open()
{
    if (m_active)
        return;
    m_warning = {};
    // The binds and the first batch's buffers of the last open are used again; taken out of
    // the query while the call runs, so that an open reached from inside it has its own.
    std::vector<qzdb::BindVariable> binds = std::move(m_openBinds);
    fillBinds(binds, 1, 0);
    // The driver writes only out binds back (its contract), so only they need a copy that
    // a repeated call after a reconnect starts from again.
    const bool writesBack = std::any_of(binds.begin(), binds.end(), [](const qzdb::BindVariable& b) {
        return b.direction != qzdb::BindDirection::In;
    });
    // The first batch comes in the same call; an error of that fetch is the first fetch's,
    // reported once the query is open, as a later fetch would.
    qzdb::PackedRows firstBatch = std::move(m_openBatch);
    firstBatch.clear();
    int firstGot = 0;
    std::exception_ptr fetchFailure;
    const bool fetchLobs = m_fetchBlobs;
    const int rowsetSize = m_rowsetSize;
    auto run = [&](qzdb::Statement& statement) {
        statement.setFetchLobs(fetchLobs);
        if (writesBack) {
            // `binds` is replaced after the execute has succeeded; a repeat after a lost session
            // therefore starts from the original input, not from half-written output.
            std::vector<qzdb::BindVariable> written = binds;
            statement.execute(written, 1);
            binds = std::move(written);
        } else {
            statement.execute(binds, 1);
        }
        // The statement returns no rows; the error for that is raised below, outside the driver
        // call.
        if (statement.columns().empty())
            return;
        try {
            firstGot = statement.fetchPacked(firstBatch, rowsetSize);
        } catch (...) {
            // Rows of a failed batch are dropped. The error is held back here, so
            // runWithReconnect() does not see it and the statement is not executed a second time.
            firstBatch.clear();
            fetchFailure = std::current_exception();
        }
    };
    // Runs on every way out, errors included, so the buffers return to the query. After
    // takeBatch() has swapped blocks, the batch kept is the one the store gave up.
    const auto keep = qScopeGuard([&] { keepOpenBuffers(binds, firstBatch); });
    runWithReconnect(run);
    m_warning = m_statement->warning();
    // Done before the check for columns, so out values reach the parameters even when this open
    // ends in the error below.
    copyOutValues(binds, 0);
    if (m_statement->columns().empty()) {
        closeStatement();
        throw layerError(QStringLiteral("Cannot open a statement that returns no result set."));
    }
    try {
        describeFields();
    } catch (...) {
        // The statement has been executed, so its cursor is closed before the error goes on.
        // m_active is still false, so close() would do nothing here.
        closeStatement();
        m_fields.clear();
        throw;
    }
    clearRecords();
    m_active = true;
    // Must come before takeBatch(), which sets it again when the first batch is already the last.
    m_cursorDone = false;
    m_row = -1;
    m_readRecord = -1;
    // recordBatch() adds each batch to this, so for an open query it counts the records fetched so
    // far.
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
    // Sent once the fields, the records and the position are in place, since listeners may read
    // the current record at once.
    dataEvent(TDataEvent::deActiveChange);
    emit stateChanged();
}

// Fetches the next batch and returns whether it brought any record. False also comes back while a
// call is running, so it does not by itself mean the end of the result; m_cursorDone does.
bool TqzQuery::fetchMore()
{
    // While this query's own call runs, a control asking for more gets nothing now.
    if (m_cursorDone || !m_statement || m_busy)
        return false;
    if (!BlockingCallRunner()) {
        // Straight into the store: nothing else reads it while this thread fetches.
        qzdb::PackedRows& rows = m_fetched.openChunk();
        // The open chunk may already hold earlier batches, and a failed fetch must cut back to
        // this point rather than empty it.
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
    // The query may have been closed or given another statement while the runner worked. The batch
    // then belongs to a result that is gone and is not stored.
    if (m_statement.get() != statement || m_cursorDone)
        throw layerError(QStringLiteral("The statement was closed while it ran."));
    return takeBatch(batch, got);
}

// Gives the buffers of a finished open back to the query for the next one.
void TqzQuery::keepOpenBuffers(std::vector<qzdb::BindVariable>& binds, qzdb::PackedRows& batch)
{
    // Texts and bytes are let go (a large bound text or LOB is not held on to), the room
    // stays.
    for (qzdb::BindVariable& bind : binds)
        for (QVariant& value : bind.values)
            if (const int type = value.typeId(); type == QMetaType::QString || type == QMetaType::QByteArray)
                value = QVariant();
    m_openBinds = std::move(binds);
    batch.clear();
    // A larger block is not put back and goes with its owner; the next open then starts with an
    // empty one.
    if (batch.footprint() <= KeptBatchBytes)
        m_openBatch = std::move(batch);
}

// Moves a batch fetched outside the store into its open chunk. An empty chunk is simply swapped
// with the batch, which copies no rows. Otherwise the rows are appended one by one, as their ends
// are offsets within their own block.
bool TqzQuery::takeBatch(qzdb::PackedRows& batch, int got)
{
    qzdb::PackedRows& rows = m_fetched.openChunk();
    if (rows.isEmpty()) {
        // The store's empty block goes back to the caller, room and all.
        std::swap(rows, batch);
        batch.clear();
    } else {
        for (int i = 0; i < batch.rowCount(); ++i)
            rows.appendRow(batch.row(i));
    }
    return recordBatch(got);
}

// Makes the rows just written to the open chunk into records. `got` must be the number of those
// rows, and appended() must not have been called for them yet.
bool TqzQuery::recordBatch(int got)
{
    // Read before appended() counts the new rows: with 500 rows stored, a batch of 100 gets the
    // ids 500 to 599. An id is thus the row's number in the store, which is how viewCurrentValue()
    // finds it.
    const quint64 firstId = static_cast<quint64>(m_fetched.rowCount());
    m_fetched.appended();
    // A batch without a warning leaves the earlier one in place.
    if (const qzdb::ServerWarning warning = m_statement->warning(); !warning.isEmpty())
        m_warning = warning;
    // A batch that is not full ends the result. With a rowset of 100, 250 rows come as 100, 100
    // and 50; 200 rows need a third, empty batch before the end is known.
    if (got < m_rowsetSize)
        m_cursorDone = true;
    for (int i = 0; i < got; ++i)
        m_order.append(firstId + static_cast<quint64>(i));
    m_rowsAffected += got;
    return got > 0;
}

void TqzQuery::closeStatement()
{
    // Ends the execution but keeps the statement object, so the next run of the same SQL needs no
    // new prepare.
    statementCall([this] { m_statement->close(); });
}

void TqzQuery::close()
{
    if (!m_active)
        return;
    // A record being edited is posted, never dropped; a refused post keeps the query open
    // with the edit.
    checkBrowseMode();
    // From here on the close goes through; an edit that could not be posted has already thrown
    // above.
    m_active = false;
    m_keyColumns.reset();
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
    // As in releaseStatement(), listeners are told before the fields go.
    dataEvent(TDataEvent::deActiveChange);
    m_closedFields.clear();
    // With no data source attached the fields are kept for reuseClosedFields(). Otherwise they are
    // destroyed below.
    if (m_sources.empty())
        m_closedFields.swap(m_fields);
    m_fields.clear();
    emit stateChanged();
}

void TqzQuery::refresh()
{
    // Reads the result again with the current parameter values and starts at the first record; the
    // old position is not kept. If an edit cannot be posted, close() throws and the open result
    // stays.
    close();
    open();
}

// Runs the statement once with the first value of each parameter. Any rows it returns are not
// fetched.
void TqzQuery::execSQL()
{
    close();
    m_warning = {};
    m_rowsAffected = 0;
    m_rowsAffectedByRow.clear();
    std::vector<qzdb::BindVariable> binds = buildBinds(1, 0);
    runWithReconnect([&](qzdb::Statement& statement) {
        // A fresh copy for each run, so that a repeat after a reconnect does not start from values
        // the failed run wrote.
        std::vector<qzdb::BindVariable> run = binds;
        statement.execute(run, 1);
        binds = std::move(run);
    });
    m_warning = m_statement->warning();
    copyOutValues(binds, 0);
    // The counts are read before the statement is closed.
    m_rowsAffected = m_statement->rowsAffected();
    m_rowsAffectedByRow = m_statement->rowCounts();
    closeStatement();
    commitWhenAutoCommit();
}

// Runs the statement for several parameter rows in one call, starting at row `offset`. A count of
// zero or less means the array size: with an array size of 50, execute(0, 0) binds rows 0 to 49.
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
        // The commit below is not reached, so this method does not commit the rows done before the
        // error.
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
    // Without an open transaction there is nothing to commit, and the call to the server is saved.
    if (m_connection && m_connection->autoCommit() && m_connection->inTransaction())
        m_connection->commit();
}

// Compares names without case and returns the first match in the list's present order, or null.
// The pointer is good until the fields are cleared or rebuilt.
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

// Reads the value in place. True means `view` can be used; false sends the caller to
// currentValue(). The view points into the record store and is good until the next call on it, so
// its text must be taken at once.
bool TqzQuery::viewCurrentValue(int column, qzdb::PackedValueView& view)
{
    const std::optional<quint64> id = readRecordId();
    // No record, or a column below zero, counts as a null value and not as a failure, so the
    // caller does not try again through a QVariant.
    if (!id || column < 0) {
        view.kind = qzdb::PackedValueView::Kind::Null;
        return true;
    }
    if (isEdited(*id))
        return false; // its values are read as QVariants
    qzdb::ViewValue(m_fetched.row(static_cast<qint64>(*id)), column, view);
    return view.kind != qzdb::PackedValueView::Kind::Other;
}

QVariant TqzQuery::currentValue(int column)
{
    const std::optional<quint64> id = readRecordId();
    // An invalid value here matches the Null kind that viewCurrentValue() gives in the same case.
    if (!id || column < 0)
        return QVariant();
    return recordValue(*id, column);
}
