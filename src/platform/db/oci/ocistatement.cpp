/*
 * Runs SQL on a logged-on OCI session, from sending the text to turning fetched rows into
 * QVariants or packed rows. prepare builds the text to send and classifies it; execute fills one
 * typed buffer per bind variable, then either opens a cursor and describes its columns or goes
 * through runDml. fetch and fetchPacked share fetchRows, which refills the define buffers batch by
 * batch. The order is prepare, execute, fetch; the client keeps the buffers' addresses in between,
 * so they must not move. Most calls share the session's one error handle, so diagnostics are read
 * before the next call.
 */
#include "platform/db/oci/ocisession.h"
#include "platform/db/oci/ocivalues.h"
#include "platform/db/qzpackedrows.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <optional>

namespace qzdb::oci {

namespace {

// The most rows one fetch call asks for, and the number of rows the client is told to prefetch.
// describe lowers the batch size when rows are wide.
constexpr int kBatchRows = 200;
constexpr size_t kFirstLongPiece = 64 * 1024; // pieces double from here up to the largest
constexpr size_t kLargestLongPiece = 4 * 1024 * 1024;
// Target size of one batch, divided by the estimated bytes per row. A row with a single LONG
// counts 65536 bytes, which gives 8388608 / 65536 = 128 rows.
constexpr int kBatchBytes = 8 * 1024 * 1024;
constexpr int kMaxElement = 65535; // lengths travel as ub2
// Room for an out variable that states no maxSize. Text gets four bytes for each, so 16000 bytes;
// RAW gets 4000.
constexpr int kDefaultOutChars = 4000;

EDatabaseError unknownType()
{
    return EDatabaseError(0, unknownDataTypeMessage(), EDatabaseError::Kind::UnknownDataType);
}

// Errors raised here rather than by the server carry code 0 and the Layer kind, so withOffset
// leaves them without a position in the SQL.
EDatabaseError layerError(const QString& text)
{
    return EDatabaseError(0, text, EDatabaseError::Kind::Layer);
}

// Values of one bind or define column for a number of rows, in the external form OCI reads
// and writes. Descriptors (timestamps, LOBs) are owned here and freed with the buffer.
struct Buffer
{
    // The external type code given to the client with the buffer; it decides how the bytes of each
    // element are read and written.
    ub2 dty = 0;
    sb4 elementSize = 0;
    std::vector<char> data;
    std::vector<sb2> indicators;
    // Actual byte length per row. On a bind it must be filled in for every non-NULL row; on a
    // define the client writes it and the readers take it from here.
    std::vector<ub2> lengths;
    std::vector<ub2> returnCodes;
    ub4 descriptorType = 0;         // 0 when data holds values, else data holds pointers
    std::vector<bool> temporaryLob; // LOBs made for in binds

    // Elements lie back to back, so row 3 of a 7-byte DATE buffer starts at byte 21. The factors
    // are widened before multiplying, so a large batch of wide elements does not overflow int.
    char* element(int row) { return data.data() + size_t(row) * size_t(elementSize); }
    // Valid only while descriptorType is not 0. It returns a reference into data, so allocating
    // through it stores the new pointer right where the client will look for it.
    void*& descriptor(int row) { return *reinterpret_cast<void**>(element(row)); }
};

// Zero filling matters for descriptor buffers: their pointers start out null, and freeBuffer
// relies on that to skip rows whose descriptor was never allocated. Calling this on a buffer that
// already holds descriptors would drop them without freeing them.
void allocate(Buffer& buffer, int rows, sb4 elementSize)
{
    buffer.elementSize = elementSize;
    buffer.data.assign(size_t(rows) * size_t(elementSize), '\0');
    buffer.indicators.assign(size_t(rows), 0);
    buffer.lengths.assign(size_t(rows), 0);
    buffer.returnCodes.assign(size_t(rows), 0);
}

// Elements of one size (NUMBER, DATE, doubles, descriptor pointers): each element's actual
// length is that size.
void allocateFixed(Buffer& buffer, int rows, size_t elementSize)
{
    allocate(buffer, rows, sb4(elementSize));
    buffer.lengths.assign(size_t(rows), ub2(elementSize));
}

// Room for a text column's value in the client's UTF-8: up to four bytes per character,
// whatever the database stores.
int clientTextBytes(const ColumnInfo& column)
{
    // A VARCHAR2 of 30 characters gets 120 bytes. One of 32767 characters would need 131068 and is
    // cut to 65535, the largest length a ub2 can report. Without a character length the byte size
    // stands in for it, and a size of 0 still gets 4 bytes.
    const int chars = column.charLength > 0 ? column.charLength : column.byteSize;
    return std::clamp(chars * 4, 4, kMaxElement);
}

// An interval or rowid travels as its text; the server converts.
bool travelsAsText(OraType type)
{
    return isCharacterType(type) || type == OraType::IntervalYM || type == OraType::IntervalDS ||
           type == OraType::RowId;
}

// Lives for one execute call. The client stores the addresses of the value, indicator, length and
// return code arrays when the variable is bound and uses them when the statement runs, so nothing
// may reallocate them after bind.
struct BindBuffer : Buffer
{
    BindVariable* variable = nullptr;
    OCIBind* handle = nullptr;
    bool lengthArray = true; // false: one in value bound with its exact length
};

// The rows of one bind variable as they are bound: the values, and which of them are NULL.
struct BindRows
{
    const BindVariable& variable;
    int count = 1;
    bool in = true; // out-only variables go in as NULL

    // Indexes without a bounds check: bind first makes sure that the vector has at least count
    // entries, for out-only variables too.
    const QVariant& value(int row) const { return variable.values[size_t(row)]; }
    bool isNull(int row) const
    {
        // The value is looked up before the direction is tested, so even an out-only variable
        // needs an entry for each row.
        const QVariant& v = value(row);
        if (!in || !v.isValid() || v.isNull())
            return true;
        // Oracle takes '' as NULL.
        if (v.typeId() == QMetaType::QString)
            return v.toString().isEmpty();
        // An empty byte array is treated like empty text. This also keeps a zero length from
        // travelling with an indicator that says there is a value.
        if (v.typeId() == QMetaType::QByteArray)
            return v.toByteArray().isEmpty();
        return false;
    }
    QDateTime dateTime(int row) const
    {
        // Called for rows that are not NULL. A value that does not convert to a valid date stops
        // the execution with the variable's name, before anything is sent to be run.
        const QDateTime when = value(row).toDateTime();
        if (!when.isValid())
            throw layerError(QStringLiteral("The value of :%1 is not a date.").arg(variable.name));
        return when;
    }
};

// The values of a LONG or LONG RAW column for one batch of rows, fetched piece by piece: the
// client asks for each piece's buffer through a callback and reports the piece's length in
// 32 bits, so a value is limited by memory only.
class LongValues
{
public:
    // Replaces every row, which frees the pieces of the previous batch. It must run before each
    // fetch and not between a fetch and the reading of its values.
    void reset(int rows) { m_rows = std::vector<Row>(size_t(rows)); }
    // A row starts with indicator -1, so one for which the client asked for no piece reads as
    // NULL.
    bool isNull(int row) const { return m_rows[size_t(row)].indicator == -1; }
    QByteArray value(int row) const
    {
        // Joins the pieces in the order they were handed out. Each contributes the length the
        // client reported, not its full room: a 100000-byte value takes 65536 bytes from the first
        // piece and 34464 from the second. The minimum keeps a reported length from reading past
        // the piece.
        QByteArray result;
        for (const Piece& piece : m_rows[size_t(row)].pieces)
            result.append(piece.bytes.data(), qsizetype(std::min<size_t>(piece.length, piece.bytes.size())));
        return result;
    }

    // The client calls this during OCIStmtFetch2, once for each piece it wants to fill. It has to
    // match the client's callback signature, so it is static and gets its object back through
    // context.
    static sb4 nextPiece(void* context, OCIDefine*, ub4 row, void** buffer, ub4** length, ub1* piece,
                         void** indicator, ub2** returnCode)
    {
        auto* self = static_cast<LongValues*>(context);
        // A row outside the current batch has no place to go; returning an error fails the fetch
        // instead of writing outside the vector.
        if (row >= self->m_rows.size())
            return ERROR;
        Row& values = self->m_rows[row];
        // The first request for a row starts its value afresh. Later requests add to the pieces
        // already there.
        if (*piece == ONE_PIECE || *piece == FIRST_PIECE) {
            values.pieces.clear();
            values.indicator = 0; // the client sets -1 for NULL
        }
        // Sizes run 64 KiB, 128 KiB, 256 KiB and so on up to 4 MiB, and stay there. Short values
        // stay cheap and long ones need few callbacks.
        const size_t size = values.pieces.empty()
                                ? kFirstLongPiece
                                : std::min(values.pieces.back().bytes.size() * 2, kLargestLongPiece);
        // No exception may cross the client's C frames: out of memory ends the fetch with an
        // error instead.
        Piece* added = nullptr;
        try {
            added = &values.pieces.emplace_back();
            added->bytes.resize(size);
        } catch (const std::bad_alloc&) {
            // If emplace_back succeeded and resize failed, the empty piece is already in the deque
            // and has to go; if emplace_back itself failed, there is nothing to remove.
            if (added)
                values.pieces.pop_back();
            return ERROR;
        }
        Piece& next = *added;
        // On the way out this is the room offered; the client overwrites it with the bytes it
        // wrote. The pointer outlives this call, which is why it points into the stored piece and
        // not to a local.
        next.length = ub4(size);
        *buffer = next.bytes.data();
        *length = &next.length;
        *indicator = &values.indicator;
        *returnCode = &values.returnCode;
        return CONTINUE;
    }

private:
    struct Piece
    {
        std::vector<char> bytes;
        ub4 length = 0; // room on the way out, bytes written on the way back
    };
    // The indicator and return code are shared by all pieces of the row: the same two addresses go
    // out with each piece.
    struct Row
    {
        std::deque<Piece> pieces; // a deque keeps the lengths handed out in place
        sb2 indicator = -1;
        ub2 returnCode = 0;
    };
    std::vector<Row> m_rows;
};

// One fetched column. LONG columns use longValues and leave the arrays of the base empty, so code
// that reads indicators, lengths or returnCodes has to test longValues first or check the size.
struct DefineBuffer : Buffer
{
    OraType type = OraType::Varchar2;
    OCIDefine* handle = nullptr;
    // Held by pointer so that the object registered as the callback's context keeps its address
    // even if the DefineBuffer itself is moved.
    std::unique_ptr<LongValues> longValues; // LONG and LONG RAW
};

// A copy of a fetched LOB locator, owned by the statement until closeCursor. The descriptor type
// is kept because a BFILE locator has to be freed as DTYPE_FILE and the others as DTYPE_LOB.
struct StoredLob
{
    OCILobLocator* locator = nullptr;
    ub4 descriptorType = DTYPE_LOB;
};

// One statement handle with at most one open cursor. It holds a share of the session core, so the
// environment and error handle it uses while being destroyed still exist.
class OciStatement final : public Statement
{
public:
    explicit OciStatement(std::shared_ptr<SessionCore> core)
        : m_core(std::move(core))
    {
    }
    ~OciStatement() override
    {
        // The cursor goes first: cancelling it needs the statement handle that release gives back.
        closeCursor();
        release();
    }

    void prepare(const QString& sql) override;
    StatementKind kind() const override { return m_kind; }
    void execute(std::vector<BindVariable>& binds, int arraySize) override;
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    int fetch(std::vector<std::vector<QVariant>>& rows, int maxRows) override;
    int fetchPacked(PackedRows& rows, int maxRows) override;
    qint64 rowsAffected() const override { return m_rowsAffected; }
    const std::vector<qint64>& rowCounts() const override { return m_rowCounts; }
    void setFetchLobs(bool on) override { m_fetchLobs = on; }
    QVariant readLob(const LobLocator& locator) override;
    // Ends the cursor but keeps the prepared handle, so the statement can be executed again
    // without another prepare. The column list stays readable too.
    void close() override { closeCursor(); }
    ServerWarning warning() const override { return m_warning; }

private:
    const Api* api() const { return m_core->api; }
    void check(sword status) const { m_core->check(status); }
    void release();
    void closeCursor();
    void freeBuffer(Buffer& buffer);

    void bind(BindBuffer& buffer, int arraySize);
    void fillBytes(BindBuffer& buffer, const BindRows& rows);
    void fillNumbers(BindBuffer& buffer, const BindRows& rows);
    void fillDoubles(BindBuffer& buffer, const BindRows& rows);
    void fillDates(BindBuffer& buffer, const BindRows& rows);
    void fillTimestamps(BindBuffer& buffer, const BindRows& rows);
    void fillLobs(BindBuffer& buffer, const BindRows& rows, ub1 charsetForm);
    void readOutValues(BindBuffer& buffer, int arraySize);
    void runDml(int arraySize);
    void runRows(int rows, int offset, int failingRow);
    EDatabaseError withOffset(EDatabaseError e) const;

    void describe();
    void define(DefineBuffer& buffer, int position);
    void defineLong(DefineBuffer& buffer, int position);
    // Hands each fetched row (its index in the define buffers) to takeRow.
    template <typename TakeRow> int fetchRows(int maxRows, TakeRow takeRow);
    QVariant cellValue(DefineBuffer& buffer, int row);
    void packCell(DefineBuffer& buffer, int row, PackedRows& rows);
    QVariant dateTimeValue(OCIDateTime* value, OraType type);
    QVariant lobContents(OCILobLocator* locator, OraType type);

    std::shared_ptr<SessionCore> m_core;
    OCIStmt* m_stmt = nullptr;
    QString m_sql;
    // The text as sent, with ASCII aliases in place of some placeholders. Error offsets from the
    // server refer to this text and not to the caller's.
    QString m_sent;
    QHash<QString, QString> m_aliases;         // upper-case name -> ASCII placeholder name
    std::vector<std::pair<int, int>> m_shifts; // (position in sent text, added length)
    StatementKind m_kind = StatementKind::NotResolved;
    // The client's own statement type. It decides between opening a cursor and running without
    // one, while m_kind drives the handling of inserts and the transaction guess.
    ub2 m_ociType = STMT_UNKNOWN;

    std::vector<ColumnInfo> m_columns;
    std::vector<DefineBuffer> m_defines;
    // Set once a query has executed and cleared by closeCursor; while it is false a fetch returns
    // 0 rows.
    bool m_open = false;
    // No further fetch call may be made, though rows may still wait in the buffers. closeCursor
    // then also skips the cancelling fetch.
    bool m_exhausted = false;
    int m_batchRows = 0;
    // Rows the last fetch call delivered. Together with m_nextBufferedRow it marks what is still
    // to be handed out; when the two are equal, the next step needs a new batch.
    int m_bufferedRows = 0;
    int m_nextBufferedRow = 0;
    // Rows changed for DML. For a query it grows by one with each row handed to the caller, so
    // rows that are merely buffered are not counted.
    qint64 m_rowsAffected = 0;
    std::vector<qint64> m_rowCounts;
    ServerWarning m_warning;
    bool m_fetchLobs = true;
    std::map<qint64, StoredLob> m_lobs;
    // Not reset by closeCursor, so an id from an earlier execution is not found any more instead
    // of naming a LOB of the current one.
    qint64 m_nextLobId = 1;
};

// Harmless when nothing is prepared and when called twice. The status is ignored because this also
// runs in the destructor, where an error could not be thrown.
void OciStatement::release()
{
    if (m_stmt) {
        api()->OCIStmtRelease(m_stmt, m_core->err, nullptr, 0, DEFAULT);
        m_stmt = nullptr;
    }
}

void OciStatement::freeBuffer(Buffer& buffer)
{
    if (!buffer.descriptorType)
        return;
    // The row count follows from the data size. A buffer whose setup failed before allocate has
    // element size 0 and therefore no rows, which avoids a division by zero.
    const int rows = buffer.elementSize ? int(buffer.data.size() / size_t(buffer.elementSize)) : 0;
    for (int row = 0; row < rows; ++row) {
        void*& descriptor = buffer.descriptor(row);
        if (!descriptor)
            continue;
        // The temporary LOB is freed through its locator, so this must come before the descriptor
        // is freed. It takes a server call and is left out once the session has ended.
        if (size_t(row) < buffer.temporaryLob.size() && buffer.temporaryLob[size_t(row)] &&
            m_core->loggedOn())
            api()->OCILobFreeTemporary(m_core->svc, m_core->err, static_cast<OCILobLocator*>(descriptor));
        api()->OCIDescriptorFree(descriptor, buffer.descriptorType);
        // Clearing the pointer makes a second pass over the same buffer do nothing.
        descriptor = nullptr;
    }
}

// Safe to call in any state, and used to clean up after a failed describe. Every LOB id handed out
// so far becomes invalid here, because the stored locators are freed.
void OciStatement::closeCursor()
{
    // Asking for zero rows ends the cursor on the server. It is not needed when the rows ran out
    // or a fetch failed, and not possible without a session.
    if (m_open && !m_exhausted && m_stmt && m_core->loggedOn())
        api()->OCIStmtFetch2(m_stmt, m_core->err, 0, FETCH_NEXT, 0, DEFAULT); // cancels
    for (DefineBuffer& buffer : m_defines)
        freeBuffer(buffer);
    m_defines.clear();
    for (auto& [id, lob] : m_lobs)
        api()->OCIDescriptorFree(lob.locator, lob.descriptorType);
    m_lobs.clear();
    m_open = false;
    m_exhausted = false;
    m_bufferedRows = 0;
    m_nextBufferedRow = 0;
}

// Replaces whatever was prepared before. If a call fails, the kind stays NotResolved; binds given
// to a later execute are matched against the aliases collected here.
void OciStatement::prepare(const QString& sql)
{
    m_core->requireLoggedOn();
    closeCursor();
    release();
    m_columns.clear();
    m_kind = StatementKind::NotResolved;
    m_sql = sql;

    // Names the client might not take as placeholders (fullwidth digits, other scripts) are
    // sent under plain ASCII names; binds find them through the alias table. DDL takes no
    // binds and keeps its text: a trigger's ":new" may go by any name.
    m_aliases.clear();
    m_shifts.clear();
    m_sent.clear();
    int copied = 0;
    // Matches CREATE or ALTER as a whole first word, in any case, after blanks and opening
    // parentheses. Such text skips the placeholder scan and is sent unchanged.
    static const QRegularExpression ddl(QStringLiteral("^[\\s(]*(CREATE|ALTER)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    const bool takesBinds = !ddl.match(codeOnly(sql)).hasMatch();
    for (const Placeholder& p : takesBinds ? scanPlaceholders(sql) : std::vector<Placeholder>()) {
        bool ascii = true;
        for (QChar c : p.name)
            ascii = ascii && c.unicode() < 128;
        if (ascii || p.quoted)
            continue;
        // Names are compared without regard to case, so the same name written in two cases gets
        // one alias and needs one bind variable.
        const QString key = p.name.toUpper();
        QString alias = m_aliases.value(key);
        if (alias.isEmpty()) {
            alias = QStringLiteral("QZB%1").arg(m_aliases.size() + 1);
            m_aliases.insert(key, alias);
        }
        // Copies the text since the last replacement, then the alias. For "select :１ from dual"
        // with a fullwidth digit, m_sent becomes "select :QZB1" and the rest follows after the
        // loop.
        m_sent += sql.mid(copied, p.position - copied) + QLatin1Char(':') + alias;
        // Records where the alias ends in the sent text and how much longer it is than the name.
        // In the example that is position 12 and 4 - 1 = 3 characters; the number is negative when
        // the alias is shorter.
        m_shifts.emplace_back(int(m_sent.size()), int(alias.size()) - int(p.name.size()));
        copied = p.position + p.length;
    }
    m_sent += sql.mid(copied);

    // The length passed is in bytes of UTF-8, which is also why the server's error offsets have to
    // be converted back to characters.
    const QByteArray text = m_sent.toUtf8();
    check(api()->OCIStmtPrepare2(m_core->svc, &m_stmt, m_core->err,
                                 reinterpret_cast<const OraText*>(text.constData()), ub4(text.size()),
                                 nullptr, 0, NTV_SYNTAX, DEFAULT));
    ub2 type = STMT_UNKNOWN;
    check(api()->OCIAttrGet(m_stmt, HTYPE_STMT, &type, nullptr, ATTR_STMT_TYPE, m_core->err));
    m_ociType = type;
    m_kind = statementKind(type, sql);
}

// Adds the error position to a server error. The error is passed in ready-made because the
// attribute call below uses the same error handle the diagnostics were read from.
EDatabaseError OciStatement::withOffset(EDatabaseError e) const
{
    ub2 offset = 0;
    if (e.kind() != EDatabaseError::Kind::Server || !m_stmt ||
        api()->OCIAttrGet(m_stmt, HTYPE_STMT, &offset, nullptr, ATTR_PARSE_ERROR_OFFSET, m_core->err) !=
            SUCCESS ||
        offset == 0)
        return e;
    // Byte offset in the text sent -> character position in the caller's text.
    int position = int(QString::fromUtf8(m_sent.toUtf8().left(offset)).size());
    int shift = 0;
    // Sums the growth of every alias that ends at or before the error. An error inside an alias is
    // not shifted by that alias itself.
    for (const auto& [at, added] : m_shifts)
        if (at <= position)
            shift += added;
    // The result counts from 1. With "select :QZB1 from dual" sent and the error at "from", the
    // offset is 13, the shift 3 and the result 13 - 3 + 1 = 11, the place of "from" in the
    // caller's text. The maximum keeps it from falling below 1.
    e.setErrorOffset(std::max(1, position - shift + 1));
    return e;
}

// ---- Binds
//
// Every element travels with its indicator (-1: NULL, 0: a value) and its actual length:
// the client takes a length of 0 as NULL, so fixed-size values (NUMBER, DATE, doubles,
// descriptors) carry their element size and text its byte count.

void OciStatement::bind(BindBuffer& buffer, int arraySize)
{
    BindVariable& variable = *buffer.variable;
    const bool in = variable.direction == BindDirection::In || variable.direction == BindDirection::InOut;
    if (in && int(variable.values.size()) < arraySize)
        throw layerError(QStringLiteral("Bind variable :%1 has fewer values than rows.").arg(variable.name));
    // Gives out-only variables an entry per row, which BindRows reads now and readOutValues
    // assigns later. Extra values the caller supplied are kept.
    variable.values.resize(size_t(std::max<int>(arraySize, int(variable.values.size()))));
    const BindRows rows{variable, arraySize, in};
    const OraType type = variable.type;
    const ub1 charsetForm = isNationalType(type) ? SQLCS_NCHAR : SQLCS_IMPLICIT;

    if (travelsAsText(type) || type == OraType::Raw || type == OraType::LongRaw)
        fillBytes(buffer, rows);
    else if (type == OraType::Number || type == OraType::Float)
        fillNumbers(buffer, rows);
    else if (type == OraType::BinaryFloat || type == OraType::BinaryDouble)
        fillDoubles(buffer, rows);
    else if (type == OraType::Date)
        fillDates(buffer, rows);
    else if (type == OraType::Timestamp || type == OraType::TimestampTz || type == OraType::TimestampLtz)
        fillTimestamps(buffer, rows);
    else if (type == OraType::Clob || type == OraType::NClob || type == OraType::Blob)
        fillLobs(buffer, rows, charsetForm);
    else
        throw unknownType(); // BFILE and cursors cannot be bound; unmappable types neither

    // Looks the name up in upper case, as prepare stored it; a name without an alias is sent as it
    // is.
    const QByteArray placeholder =
        (QLatin1Char(':') + m_aliases.value(variable.name.toUpper(), variable.name)).toUtf8();
    const bool out = variable.direction != BindDirection::In;
    // The client remembers these addresses and does not read the values until execution. The
    // length array is left out for a single oversized value, whose element size is then its exact
    // length.
    check(api()->OCIBindByName(m_stmt, &buffer.handle, m_core->err,
                               reinterpret_cast<const OraText*>(placeholder.constData()),
                               sb4(placeholder.size()), buffer.data.data(), buffer.elementSize, buffer.dty,
                               buffer.indicators.data(), buffer.lengthArray ? buffer.lengths.data() : nullptr,
                               out ? buffer.returnCodes.data() : nullptr, 0, nullptr, DEFAULT));
    // Without this, text for NCHAR types would be converted through the database character set and
    // could lose characters. LOB binds state their form when the temporary LOB is created and
    // written.
    if (charsetForm == SQLCS_NCHAR && buffer.descriptorType == 0) {
        ub1 form = SQLCS_NCHAR;
        check(api()->OCIAttrSet(buffer.handle, HTYPE_BIND, &form, 0, ATTR_CHARSET_FORM, m_core->err));
    }
}

// Works in two passes: the first converts all values and finds the longest, the second copies them
// into elements of that size. One element size has to serve all rows.
void OciStatement::fillBytes(BindBuffer& buffer, const BindRows& rows)
{
    const BindVariable& variable = rows.variable;
    const bool binary = variable.type == OraType::Raw || variable.type == OraType::LongRaw;
    const bool out = variable.direction != BindDirection::In;
    std::vector<QByteArray> bytes(size_t(rows.count));
    // Starts at 1 so that a variable with nothing but NULLs still gets a buffer with a real
    // element size.
    int largest = 1;
    for (int row = 0; row < rows.count; ++row) {
        if (rows.isNull(row))
            continue;
        bytes[size_t(row)] = binary ? rows.value(row).toByteArray() : rows.value(row).toString().toUtf8();
        largest = std::max(largest, int(bytes[size_t(row)].size()));
    }
    if (out) {
        // maxSize counts characters for text and bytes for RAW. A text variable of 100 gets 400
        // bytes, one of 20000 would get 80000 and is held to 65535. An in/out value longer than
        // its room widens it.
        const int room = variable.maxSize > 0 ? variable.maxSize : kDefaultOutChars;
        // PL/SQL takes up to 32767 bytes; the room is capped by what a length can say.
        largest = std::max(largest, std::min(binary ? room : room * 4, kMaxElement));
    }
    // Lengths travel as ub2: a longer value can only be a single in value, bound with its
    // own size and no length array.
    buffer.lengthArray = largest <= kMaxElement;
    // An array needs a length per row and an out value needs a place for the returned length, so
    // neither can do without the length array.
    if (!buffer.lengthArray && (out || rows.count > 1))
        throw layerError(
            QStringLiteral("The value of :%1 is too long for array binding.").arg(variable.name));
    if (binary)
        buffer.dty = largest > 32767 ? SQLT_LBI : SQLT_BIN;
    else
        buffer.dty = largest > 32767 ? SQLT_LNG : SQLT_CHR;
    allocate(buffer, rows.count, largest);
    for (int row = 0; row < rows.count; ++row) {
        if (rows.isNull(row)) {
            buffer.indicators[size_t(row)] = -1;
            continue;
        }
        const QByteArray& b = bytes[size_t(row)];
        std::memcpy(buffer.element(row), b.constData(), size_t(b.size()));
        if (buffer.lengthArray)
            buffer.lengths[size_t(row)] = ub2(b.size());
    }
}

void OciStatement::fillNumbers(BindBuffer& buffer, const BindRows& rows)
{
    buffer.dty = SQLT_VNU;
    allocateFixed(buffer, rows.count, kVarnumSize);
    for (int row = 0; row < rows.count; ++row) {
        if (rows.isNull(row)) {
            buffer.indicators[size_t(row)] = -1;
            continue;
        }
        QString why;
        // The encoder explains a refusal as text, which is split into code and message so that the
        // caller sees it in the same form as a server error.
        if (!encodeVarnum(rows.value(row), reinterpret_cast<ub1*>(buffer.element(row)), &why)) {
            const ErrorText parsed = errorText(0, why.toUtf8());
            throw EDatabaseError(parsed.code, parsed.message);
        }
    }
}

// BINARY_FLOAT travels as a double as well, and Oracle narrows it. The value is copied bytewise
// because the buffer is a plain char array.
void OciStatement::fillDoubles(BindBuffer& buffer, const BindRows& rows)
{
    buffer.dty = SQLT_BDOUBLE;
    allocateFixed(buffer, rows.count, sizeof(double));
    for (int row = 0; row < rows.count; ++row) {
        if (rows.isNull(row)) {
            buffer.indicators[size_t(row)] = -1;
            continue;
        }
        const double d = rows.value(row).toDouble();
        std::memcpy(buffer.element(row), &d, sizeof d);
    }
}

void OciStatement::fillDates(BindBuffer& buffer, const BindRows& rows)
{
    buffer.dty = SQLT_DAT;
    // The external DATE form is 7 bytes and ends with whole seconds, so milliseconds of the value
    // are not sent.
    allocateFixed(buffer, rows.count, 7);
    for (int row = 0; row < rows.count; ++row) {
        if (rows.isNull(row)) {
            buffer.indicators[size_t(row)] = -1;
            continue;
        }
        encodeDate(rows.dateTime(row), reinterpret_cast<ub1*>(buffer.element(row)));
    }
}

void OciStatement::fillTimestamps(BindBuffer& buffer, const BindRows& rows)
{
    // TIMESTAMP WITH LOCAL TIME ZONE takes a zoned value; the server converts.
    const bool zoned = rows.variable.type != OraType::Timestamp;
    buffer.dty = zoned ? SQLT_TIMESTAMP_TZ : SQLT_TIMESTAMP;
    buffer.descriptorType = zoned ? DTYPE_TIMESTAMP_TZ : DTYPE_TIMESTAMP;
    allocateFixed(buffer, rows.count, sizeof(void*));
    for (int row = 0; row < rows.count; ++row) {
        // Every row gets a descriptor, NULL ones included, because the array holds pointers and an
        // out value needs something to be written into.
        check(api()->OCIDescriptorAlloc(m_core->env, &buffer.descriptor(row), buffer.descriptorType, 0,
                                        nullptr));
        if (rows.isNull(row)) {
            buffer.indicators[size_t(row)] = -1;
            continue;
        }
        const QDateTime when = rows.dateTime(row);
        QByteArray zone;
        if (zoned) {
            // The sign comes from the whole offset, not from the hours, so half an hour west
            // becomes "-00:30". An offset of -19800 seconds is -330 minutes and gives "-05:30".
            const int offset = when.offsetFromUtc() / 60;
            zone = QStringLiteral("%1%2:%3")
                       .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                       .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                       .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'))
                       .toLatin1();
        }
        const QDate d = when.date();
        const QTime t = when.time();
        // The fraction is in nanoseconds: 123 ms becomes 123000000. For a plain TIMESTAMP no zone
        // is passed, and date and time are taken as they read in the value's own zone.
        check(api()->OCIDateTimeConstruct(
            m_core->session, m_core->err, static_cast<OCIDateTime*>(buffer.descriptor(row)), sb2(d.year()),
            ub1(d.month()), ub1(d.day()), ub1(t.hour()), ub1(t.minute()), ub1(t.second()),
            ub4(t.msec()) * 1000000u, zoned ? reinterpret_cast<const OraText*>(zone.constData()) : nullptr,
            size_t(zone.size())));
    }
}

void OciStatement::fillLobs(BindBuffer& buffer, const BindRows& rows, ub1 charsetForm)
{
    const bool binary = rows.variable.type == OraType::Blob;
    buffer.dty = binary ? SQLT_BLOB : SQLT_CLOB;
    buffer.descriptorType = DTYPE_LOB;
    allocateFixed(buffer, rows.count, sizeof(void*));
    buffer.temporaryLob.assign(size_t(rows.count), false);
    for (int row = 0; row < rows.count; ++row) {
        check(api()->OCIDescriptorAlloc(m_core->env, &buffer.descriptor(row), DTYPE_LOB, 0, nullptr));
        // A NULL or out-only row keeps its bare locator; no temporary LOB is made for it.
        if (rows.isNull(row)) {
            buffer.indicators[size_t(row)] = -1;
            continue;
        }
        auto* lob = static_cast<OCILobLocator*>(buffer.descriptor(row));
        // The temporary LOB would otherwise last until the session ends, so freeBuffer has to free
        // it after the execution.
        check(api()->OCILobCreateTemporary(m_core->svc, m_core->err, lob, 0, charsetForm,
                                           binary ? TEMP_BLOB : TEMP_CLOB, 0, DURATION_SESSION));
        // Set as soon as the LOB exists and before it is written, so that a failing write still
        // leads to its release.
        buffer.temporaryLob[size_t(row)] = true;
        QByteArray bytes = binary ? rows.value(row).toByteArray() : rows.value(row).toString().toUtf8();
        oraub8 byteAmount = oraub8(bytes.size());
        oraub8 charAmount = 0;
        // The amount is given in bytes and the character amount left at 0, since the text is
        // already UTF-8 and its byte count is known. Writing starts at offset 1, the first
        // position in a LOB.
        check(api()->OCILobWrite2(m_core->svc, m_core->err, lob, &byteAmount, &charAmount, 1, bytes.data(),
                                  oraub8(bytes.size()), ONE_PIECE, nullptr, nullptr, 0, charsetForm));
    }
}

// Copies returned values into the caller's variables. It has to run before the bind buffers are
// cleaned up, because LOBs and timestamps are read through descriptors that are freed there.
void OciStatement::readOutValues(BindBuffer& buffer, int arraySize)
{
    BindVariable& variable = *buffer.variable;
    if (variable.direction == BindDirection::In)
        return;
    const OraType type = variable.type;
    for (int row = 0; row < arraySize; ++row) {
        QVariant& target = variable.values[size_t(row)];
        if (buffer.indicators[size_t(row)] == -1) {
            target = QVariant();
            continue;
        }
        const char* data = buffer.element(row);
        const int length = buffer.lengths[size_t(row)];
        if (travelsAsText(type)) {
            const QString text = QString::fromUtf8(data, length);
            // Empty text comes back as a null QVariant, matching the way empty text is sent.
            target = text.isEmpty() ? QVariant() : QVariant(text);
        } else if (type == OraType::Raw || type == OraType::LongRaw) {
            target = QByteArray(data, length);
        } else if (type == OraType::Number || type == OraType::Float) {
            target = varnumValue(reinterpret_cast<const ub1*>(data));
        } else if (type == OraType::BinaryFloat || type == OraType::BinaryDouble) {
            double d = 0;
            std::memcpy(&d, data, sizeof d);
            target = d;
        } else if (type == OraType::Date) {
            target = decodeDate(reinterpret_cast<const ub1*>(data));
        } else if (buffer.descriptorType == DTYPE_LOB) {
            target = lobContents(static_cast<OCILobLocator*>(buffer.descriptor(row)), type);
        } else {
            // What is left here are the timestamp types; bind has thrown for every type it does
            // not handle.
            target = dateTimeValue(static_cast<OCIDateTime*>(buffer.descriptor(row)), type);
        }
    }
}

// ---- Execution

void OciStatement::execute(std::vector<BindVariable>& binds, int arraySize)
{
    m_core->requireLoggedOn();
    if (!m_stmt)
        throw layerError(QStringLiteral("The statement is not prepared."));
    closeCursor();
    m_columns.clear();
    m_rowsAffected = 0;
    m_rowCounts.clear();
    m_warning = {};
    // A query opens one cursor, so array execution is refused for it below.
    const bool query = m_ociType == STMT_SELECT;
    if (arraySize < 1 || (query && arraySize != 1))
        throw layerError(QStringLiteral("Invalid number of execution rows: %1.").arg(arraySize));

    // Sized once and not changed afterwards: each element's arrays and its handle are known to the
    // client by address.
    std::vector<BindBuffer> buffers(binds.size());
    struct Cleanup
    {
        OciStatement* self;
        std::vector<BindBuffer>& buffers;
        // Runs on every way out, after readOutValues or after an exception from any bind. Buffers
        // not reached yet have no descriptor type and are skipped.
        ~Cleanup()
        {
            for (BindBuffer& b : buffers)
                self->freeBuffer(b);
        }
    } cleanup{this, buffers};

    for (size_t i = 0; i < binds.size(); ++i) {
        // Names may come with or without the colon. One leading colon is removed from the caller's
        // variable itself, since bind adds its own and looks aliases up without it.
        if (binds[i].name.startsWith(QLatin1Char(':')))
            binds[i].name.remove(0, 1);
        buffers[i].variable = &binds[i];
        bind(buffers[i], arraySize);
    }

    if (query) {
        ub4 prefetch = kBatchRows;
        check(api()->OCIAttrSet(m_stmt, HTYPE_STMT, &prefetch, 0, ATTR_PREFETCH_ROWS, m_core->err));
        // Zero iterations execute the query without fetching. The define buffers cannot exist yet,
        // because the columns are described afterwards.
        const sword status =
            api()->OCIStmtExecute(m_core->svc, m_stmt, m_core->err, 0, 0, nullptr, nullptr, DEFAULT);
        m_warning = m_core->warning(status, m_core->err);
        try {
            check(status);
        } catch (const EDatabaseError& e) {
            throw withOffset(e);
        }
        // Set before describe so that a failure there makes closeCursor cancel the cursor and free
        // the descriptors allocated so far.
        m_open = true;
        try {
            describe();
        } catch (...) {
            closeCursor();
            throw;
        }
        // Locking rows opens a transaction even though the statement is a query.
        if (m_kind == StatementKind::SelectForLock)
            m_core->transactionGuess = true;
    } else {
        runDml(arraySize);
        switch (m_kind) {
        case StatementKind::Create:
        case StatementKind::Alter:
        case StatementKind::Drop:
        case StatementKind::Commit:
        case StatementKind::Rollback:
            m_core->transactionGuess = false; // DDL commits on its own
            break;
        // These leave the guess as it was.
        case StatementKind::Set:
        case StatementKind::StartTransaction:
            break;
        default:
            m_core->transactionGuess = true;
        }
    }
    for (BindBuffer& buffer : buffers)
        readOutValues(buffer, arraySize);
}

void OciStatement::runDml(int arraySize)
{
    // An insert makes one row per execution row, so the rows done tell the failing one and
    // each row's count. Other statements are run row by row to know which failed and what
    // each changed.
    if (arraySize == 1 || m_kind == StatementKind::Insert) {
        // An insert of several rows passes -1, so the count of rows done names the failing one. A
        // single execution passes -2, and its error carries no row index.
        runRows(arraySize, 0, arraySize > 1 ? -1 : -2);
        return;
    }
    for (int row = 0; row < arraySize; ++row)
        runRows(1, row, row);
}

// Runs execution rows [offset, offset + rows) and adds the rows they changed. A failure
// carries failingRow (-1: the rows done before it; -2: none, not an array execution). The
// call's diagnostics are read before any other call can clear them.
void OciStatement::runRows(int rows, int offset, int failingRow)
{
    const sword status = api()->OCIStmtExecute(m_core->svc, m_stmt, m_core->err, ub4(rows), ub4(offset),
                                               nullptr, nullptr, DEFAULT);
    if (const ServerWarning warning = m_core->warning(status, m_core->err); !warning.isEmpty())
        m_warning = warning;
    std::optional<EDatabaseError> failure;
    // The error is built before the row count is read, because that call uses the same error
    // handle and would replace the diagnostics.
    if (status != SUCCESS && status != SUCCESS_WITH_INFO)
        failure = withOffset(m_core->error(status, m_core->err, HTYPE_ERROR));
    ub4 changed = 0;
    api()->OCIAttrGet(m_stmt, HTYPE_STMT, &changed, nullptr, ATTR_ROW_COUNT, m_core->err);
    m_rowsAffected += qint64(changed); // a failed row changed nothing
    // If an insert of 5 rows fails at the fourth, changed is 3: three counts of 1 are added and
    // the error gets row index 3, counted from 0.
    if (failingRow == -1)              // an array insert: one row per execution row done
        m_rowCounts.insert(m_rowCounts.end(), std::min<size_t>(changed, size_t(rows)), 1);
    else if (!failure)
        m_rowCounts.push_back(qint64(changed));
    if (!failure)
        return;
    // Lets the rest of the session know that the connection is gone, in addition to the error
    // thrown below.
    if (failure->connectionLost())
        m_core->lost = true;
    if (failingRow >= 0)
        failure->setRowIndex(failingRow);
    else if (failingRow == -1)
        failure->setRowIndex(int(changed));
    throw *failure;
}

// ---- Results

void OciStatement::describe()
{
    // Fills m_columns from the cursor's description, then sizes the batch and sets up a define
    // buffer per column. It runs after execution and before the first fetch.
    ub4 count = 0;
    check(api()->OCIAttrGet(m_stmt, HTYPE_STMT, &count, nullptr, ATTR_PARAM_COUNT, m_core->err));
    // Column positions count from 1 in OCI, while m_columns and m_defines count from 0.
    for (ub4 position = 1; position <= count; ++position) {
        void* param = nullptr;
        check(api()->OCIParamGet(m_stmt, HTYPE_STMT, m_core->err, &param, position));
        DescribedColumn column;
        try {
            auto get = [&](void* value, ub4 attribute) {
                check(api()->OCIAttrGet(param, DTYPE_PARAM, value, nullptr, attribute, m_core->err));
            };
            auto getText = [&](ub4 attribute) {
                OraText* text = nullptr;
                ub4 length = 0;
                check(api()->OCIAttrGet(param, DTYPE_PARAM, &text, &length, attribute, m_core->err));
                // The name comes back as a pointer and a length, with no promise of a terminator,
                // so it is copied with its length before the descriptor is freed.
                return QString::fromUtf8(reinterpret_cast<const char*>(text), int(length));
            };
            ub1 flag = 0;
            get(&column.dataType, ATTR_DATA_TYPE);
            column.name = getText(ATTR_NAME);
            get(&column.dataSize, ATTR_DATA_SIZE);
            get(&column.precision, ATTR_PRECISION);
            get(&column.scale, ATTR_SCALE);
            get(&flag, ATTR_IS_NULL);
            column.nullable = flag != 0;
            // A first reading of the type decides which further attributes to ask for. columnInfo
            // runs again at the end, when those are filled in.
            const ColumnInfo guess = columnInfo(column);
            if (isCharacterType(guess.type) || guess.type == OraType::Clob)
                get(&column.charsetForm, ATTR_CHARSET_FORM);
            // Long counts as a character type but has no character length to ask for, hence the
            // extra test.
            if (isCharacterType(guess.type) && guess.type != OraType::Long) {
                get(&flag, ATTR_CHAR_USED);
                column.charUsed = flag != 0;
                get(&column.charSize, ATTR_CHAR_SIZE);
            }
            switch (guess.type) {
            case OraType::Timestamp:
            case OraType::TimestampTz:
            case OraType::TimestampLtz:
                get(&column.fsPrecision, ATTR_FSPRECISION);
                break;
            case OraType::IntervalDS:
                get(&column.fsPrecision, ATTR_FSPRECISION);
                get(&column.lfPrecision, ATTR_LFPRECISION);
                break;
            case OraType::IntervalYM:
                get(&column.lfPrecision, ATTR_LFPRECISION);
                break;
            case OraType::Unmappable:
                column.objectTypeName = getText(ATTR_TYPE_NAME);
                break;
            default:
                break;
            }
        } catch (...) {
            // The parameter descriptor is freed on both paths; one would otherwise leak for each
            // column that fails.
            api()->OCIDescriptorFree(param, DTYPE_PARAM);
            throw;
        }
        api()->OCIDescriptorFree(param, DTYPE_PARAM);
        m_columns.push_back(columnInfo(column));
    }

    for (const ColumnInfo& c : m_columns)
        if (c.type == OraType::Unmappable || c.type == OraType::Cursor)
            throw unknownType();

    // Rows per round trip: fewer when rows are wide. A LONG value takes what it needs piece
    // by piece; its first piece is what it costs at least.
    int rowBytes = 0;
    // Sized before any define, as the client keeps the address of each element's handle and
    // arrays.
    m_defines.resize(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const ColumnInfo& c = m_columns[i];
        m_defines[i].type = c.type;
        if (c.type == OraType::Long || c.type == OraType::LongRaw)
            rowBytes += int(kFirstLongPiece);
        else if (isCharacterType(c.type))
            rowBytes += clientTextBytes(c);
        else
            rowBytes += std::max(c.byteSize, 32);
    }
    // A hundred VARCHAR2 columns of 4000 characters come to 1600000 bytes a row and give 5 rows
    // per batch. A narrow row gives the full 200, and the lower bound of 1 lets even the widest
    // row be fetched.
    m_batchRows = std::clamp(kBatchBytes / std::max(rowBytes, 1), 1, kBatchRows);
    for (size_t i = 0; i < m_defines.size(); ++i)
        define(m_defines[i], int(i) + 1);
}

// Picks the external form for a column and registers its buffer. The arrays hold m_batchRows
// elements, and no fetch may ask for more rows than that.
void OciStatement::define(DefineBuffer& buffer, int position)
{
    const ColumnInfo& column = m_columns[size_t(position - 1)];
    const int rows = m_batchRows;
    ub1 charsetForm = SQLCS_IMPLICIT;
    switch (buffer.type) {
    case OraType::Varchar2:
    case OraType::NVarchar2:
    case OraType::Char:
    case OraType::NChar:
        buffer.dty = SQLT_CHR;
        allocate(buffer, rows, clientTextBytes(column));
        if (isNationalType(buffer.type))
            charsetForm = SQLCS_NCHAR;
        break;
    case OraType::IntervalYM:
    case OraType::IntervalDS:
        buffer.dty = SQLT_CHR;
        allocate(buffer, rows, 64);
        break;
    case OraType::RowId:
        buffer.dty = SQLT_CHR;
        allocate(buffer, rows, 4000);
        break;
    case OraType::Long:
    case OraType::LongRaw:
        defineLong(buffer, position);
        return;
    case OraType::Number:
    case OraType::Float:
        buffer.dty = SQLT_VNU;
        allocate(buffer, rows, kVarnumSize);
        break;
    case OraType::BinaryFloat:
    case OraType::BinaryDouble:
        buffer.dty = SQLT_BDOUBLE;
        allocate(buffer, rows, sizeof(double));
        break;
    case OraType::Date:
        buffer.dty = SQLT_DAT;
        allocate(buffer, rows, 7);
        break;
    case OraType::Raw:
        buffer.dty = SQLT_BIN;
        allocate(buffer, rows, std::clamp(column.byteSize, 1, kMaxElement));
        break;
    case OraType::Timestamp:
    case OraType::TimestampTz:
    case OraType::TimestampLtz:
        buffer.dty = buffer.type == OraType::Timestamp     ? SQLT_TIMESTAMP
                     : buffer.type == OraType::TimestampTz ? SQLT_TIMESTAMP_TZ
                                                           : SQLT_TIMESTAMP_LTZ;
        // Stored ahead of the allocation below, so that freeBuffer knows how to free the
        // descriptors if allocating one of them fails midway.
        buffer.descriptorType = buffer.type == OraType::Timestamp     ? DTYPE_TIMESTAMP
                                : buffer.type == OraType::TimestampTz ? DTYPE_TIMESTAMP_TZ
                                                                      : DTYPE_TIMESTAMP_LTZ;
        break;
    case OraType::Clob:
    case OraType::NClob:
    case OraType::Blob:
        buffer.dty = buffer.type == OraType::Blob ? SQLT_BLOB : SQLT_CLOB;
        buffer.descriptorType = DTYPE_LOB;
        break;
    case OraType::BFile:
        buffer.dty = SQLT_BFILEE;
        buffer.descriptorType = DTYPE_FILE;
        break;
    default:
        throw unknownType();
    }
    // Descriptors are made once per row of the batch and reused by every fetch, which is why a
    // locator that must last longer is copied.
    if (buffer.descriptorType) {
        allocate(buffer, rows, sizeof(void*));
        for (int row = 0; row < rows; ++row)
            check(api()->OCIDescriptorAlloc(m_core->env, &buffer.descriptor(row), buffer.descriptorType, 0,
                                            nullptr));
    }
    check(api()->OCIDefineByPos(m_stmt, &buffer.handle, m_core->err, ub4(position), buffer.data.data(),
                                buffer.elementSize, buffer.dty, buffer.indicators.data(),
                                buffer.lengths.data(), buffer.returnCodes.data(), DEFAULT));
    if (charsetForm == SQLCS_NCHAR) {
        ub1 form = SQLCS_NCHAR;
        check(api()->OCIAttrSet(buffer.handle, HTYPE_DEFINE, &form, 0, ATTR_CHARSET_FORM, m_core->err));
    }
}

void OciStatement::defineLong(DefineBuffer& buffer, int position)
{
    // Dynamic fetch: no buffer up front, the largest total a value may have, and the pieces
    // handed out by the callback as the client needs them.
    buffer.dty = buffer.type == OraType::Long ? SQLT_LNG : SQLT_LBI;
    buffer.longValues = std::make_unique<LongValues>();
    buffer.longValues->reset(m_batchRows);
    check(api()->OCIDefineByPos(m_stmt, &buffer.handle, m_core->err, ub4(position), nullptr, SB4MAXVAL,
                                buffer.dty, nullptr, nullptr, nullptr, DYNAMIC_FETCH));
    check(
        api()->OCIDefineDynamic(buffer.handle, m_core->err, buffer.longValues.get(), &LongValues::nextPiece));
}

// Hands out up to maxRows rows, across as many fetch calls as that takes. Rows left in the buffers
// stay there for the next call: with batches of 200, a request for 50 serves rows 0 to 49 and the
// next one continues at 50 without a round trip.
template <typename TakeRow> int OciStatement::fetchRows(int maxRows, TakeRow takeRow)
{
    if (!m_open)
        return 0;
    m_core->requireLoggedOn();
    int appended = 0;
    while (appended < maxRows) {
        if (m_nextBufferedRow >= m_bufferedRows) {
            // Tested after the buffered rows are used up, so the rows of the last batch are still
            // delivered.
            if (m_exhausted)
                break;
            for (DefineBuffer& buffer : m_defines)
                if (buffer.longValues)
                    buffer.longValues->reset(m_batchRows);
            const sword status =
                api()->OCIStmtFetch2(m_stmt, m_core->err, ub4(m_batchRows), FETCH_NEXT, 0, DEFAULT);
            // NO_DATA is not a failure: the batch that reaches the end may still hold rows.
            if (status != SUCCESS && status != SUCCESS_WITH_INFO && status != NO_DATA) {
                m_exhausted = true; // a failed cursor is not fetched again
                check(status);
            }
            // Read before the row count is asked for, as that call uses the same error handle.
            const ServerWarning warning = m_core->warning(status, m_core->err);
            ub4 fetched = 0;
            check(api()->OCIAttrGet(m_stmt, HTYPE_STMT, &fetched, nullptr, ATTR_ROWS_FETCHED, m_core->err));
            m_bufferedRows = int(fetched);
            m_nextBufferedRow = 0;
            // A batch that is not full means the end as well, which saves one more fetch call.
            if (status == NO_DATA || int(fetched) < m_batchRows)
                m_exhausted = true;
            if (status == SUCCESS_WITH_INFO) {
                // Truncation arrives as success with info, so each value's return code is checked
                // and a cut value is reported as an error. The size test skips LONG columns, which
                // have no return codes here.
                for (const DefineBuffer& buffer : m_defines)
                    for (int row = 0; row < m_bufferedRows && size_t(row) < buffer.returnCodes.size(); ++row)
                        if (buffer.returnCodes[size_t(row)] == RCODE_TRUNCATED)
                            throw EDatabaseError(
                                1406, QStringLiteral("ORA-01406: fetched column value was truncated"));
                m_warning = warning;
            }
            // Reached when the previous batch was exactly full and nothing followed it.
            if (m_bufferedRows == 0)
                break;
        }
        takeRow(m_nextBufferedRow);
        ++m_nextBufferedRow;
        ++appended;
        ++m_rowsAffected;
    }
    return appended;
}

int OciStatement::fetch(std::vector<std::vector<QVariant>>& rows, int maxRows)
{
    return fetchRows(maxRows, [&](int index) {
        std::vector<QVariant> row;
        row.reserve(m_defines.size());
        for (DefineBuffer& buffer : m_defines)
            row.push_back(cellValue(buffer, index));
        rows.push_back(std::move(row));
    });
}

int OciStatement::fetchPacked(PackedRows& rows, int maxRows)
{
    return fetchRows(maxRows, [&](int index) {
        for (DefineBuffer& buffer : m_defines)
            packCell(buffer, index, rows);
        rows.endRow();
    });
}

// Columns defined as character data (SQLT_CHR): their values arrive as UTF-8 text.
bool fetchedAsText(OraType type)
{
    switch (type) {
    case OraType::Varchar2:
    case OraType::NVarchar2:
    case OraType::Char:
    case OraType::NChar:
    case OraType::IntervalYM:
    case OraType::IntervalDS:
    case OraType::RowId:
        return true;
    default:
        return false;
    }
}

// Text and bytes go from the define buffers into the packed row as they are; the other
// types through their QVariant, which for numbers and dates holds no heap data.
void OciStatement::packCell(DefineBuffer& buffer, int row, PackedRows& rows)
{
    // LONG columns are tested first because their indicators array is empty. NULLs go through
    // cellValue as well, which turns them into an empty QVariant.
    if (buffer.longValues || buffer.indicators[size_t(row)] == -1) {
        rows.addValue(cellValue(buffer, row));
        return;
    }
    const char* data = buffer.element(row);
    const int length = buffer.lengths[size_t(row)];
    if (fetchedAsText(buffer.type))
        rows.addUtf8(data, length);
    else if (buffer.type == OraType::Raw)
        rows.addBytes(data, length);
    else
        rows.addValue(cellValue(buffer, row));
}

QVariant OciStatement::cellValue(DefineBuffer& buffer, int row)
{
    if (buffer.longValues) {
        if (buffer.longValues->isNull(row))
            return {};
        const QByteArray bytes = buffer.longValues->value(row);
        if (buffer.type == OraType::Long)
            return QString::fromUtf8(bytes);
        return bytes;
    }
    if (buffer.indicators[size_t(row)] == -1)
        return {};
    const char* data = buffer.element(row);
    const int length = buffer.lengths[size_t(row)];
    if (fetchedAsText(buffer.type))
        return QString::fromUtf8(data, length);
    switch (buffer.type) {
    case OraType::Number:
    case OraType::Float:
        return varnumValue(reinterpret_cast<const ub1*>(data));
    case OraType::BinaryFloat:
    case OraType::BinaryDouble: {
        double d = 0;
        std::memcpy(&d, data, sizeof d);
        return d;
    }
    case OraType::Date:
        return decodeDate(reinterpret_cast<const ub1*>(data));
    case OraType::Raw:
        return QByteArray(data, length);
    case OraType::Timestamp:
    case OraType::TimestampTz:
    case OraType::TimestampLtz:
        return dateTimeValue(static_cast<OCIDateTime*>(buffer.descriptor(row)), buffer.type);
    case OraType::Clob:
    case OraType::NClob:
    case OraType::Blob:
    case OraType::BFile: {
        auto* locator = static_cast<OCILobLocator*>(buffer.descriptor(row));
        // Reads the whole LOB now, with extra round trips for each value. With the option off, the
        // caller gets an id to pass to readLob while the cursor is still open.
        if (m_fetchLobs)
            return lobContents(locator, buffer.type);
        // The row buffers are reused by the next fetch: keep a copy of the locator.
        StoredLob stored;
        stored.descriptorType = buffer.descriptorType;
        void* copy = nullptr;
        check(api()->OCIDescriptorAlloc(m_core->env, &copy, stored.descriptorType, 0, nullptr));
        stored.locator = static_cast<OCILobLocator*>(copy);
        const sword status = api()->OCILobLocatorAssign(m_core->svc, m_core->err, locator, &stored.locator);
        if (status != SUCCESS) {
            api()->OCIDescriptorFree(copy, stored.descriptorType);
            check(status);
        }
        const qint64 id = m_nextLobId++;
        m_lobs.emplace(id, stored);
        return QVariant::fromValue(LobLocator{id, buffer.type});
    }
    default:
        return {};
    }
}

QVariant OciStatement::dateTimeValue(OCIDateTime* value, OraType type)
{
    // Nanoseconds become milliseconds by dropping the rest: 123456789 gives 123. A plain TIMESTAMP
    // has no zone; marking it UTC keeps its clock time free of the local machine's daylight saving
    // gaps.
    sb2 year = 0;
    ub1 month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ub4 fraction = 0;
    check(api()->OCIDateTimeGetDate(m_core->session, m_core->err, value, &year, &month, &day));
    check(api()->OCIDateTimeGetTime(m_core->session, m_core->err, value, &hour, &minute, &second, &fraction));
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, int(fraction / 1000000u));
    if (type == OraType::Timestamp)
        return QDateTime(date, time, Qt::UTC);
    sb1 zoneHour = 0, zoneMinute = 0;
    check(api()->OCIDateTimeGetTimeZoneOffset(m_core->session, m_core->err, value, &zoneHour, &zoneMinute));
    // Hours and minutes both carry the sign, so -5 and -30 add up to -19800 seconds.
    return QDateTime(date, time, Qt::OffsetFromUTC, zoneHour * 3600 + zoneMinute * 60);
}

// Reads a LOB from start to end in chunks. A BFILE has to be open while it is read and is closed
// again on success and on failure.
QVariant OciStatement::lobContents(OCILobLocator* locator, OraType type)
{
    const bool binary = type == OraType::Blob || type == OraType::BFile;
    const ub1 form = type == OraType::NClob ? SQLCS_NCHAR : SQLCS_IMPLICIT;
    OCISvcCtx* svc = m_core->svc;
    OCIError* err = m_core->err;
    if (type == OraType::BFile)
        check(api()->OCILobFileOpen(svc, err, locator, FILE_READONLY));
    QByteArray result;
    try {
        oraub8 length = 0; // characters for CLOB and NCLOB, bytes otherwise
        check(api()->OCILobGetLength2(svc, err, locator, &length));
        oraub8 offset = 1;
        // 1 MiB at a time for binary data, 256 Ki characters for text. The buffer has four bytes
        // per character, so a full chunk of text fits as UTF-8.
        const oraub8 chunk = binary ? 1024 * 1024 : 256 * 1024;
        QByteArray piece(int(binary ? chunk : chunk * 4), '\0');
        while (offset <= length) {
            // Offsets count from 1, in characters for text and bytes for binary, which explains
            // the + 1: at offset 1 of a 10-byte LOB, 10 are left. One of the two amounts is 0 to
            // tell the client which unit is meant.
            const oraub8 want = std::min(chunk, length - offset + 1);
            oraub8 bytes = binary ? want : 0;
            oraub8 chars = binary ? 0 : want;
            const sword status =
                api()->OCILobRead2(svc, err, locator, &bytes, &chars, offset, piece.data(),
                                   oraub8(piece.size()), ONE_PIECE, nullptr, nullptr, 0, form);
            if (status != SUCCESS && status != NO_DATA)
                check(status);
            result.append(piece.constData(), qsizetype(bytes));
            // The offset moves by what was actually read, in the LOB's own unit, while the bytes
            // are what gets appended. Stopping when nothing was read prevents an endless loop.
            const oraub8 advanced = binary ? bytes : chars;
            if (advanced == 0 || status == NO_DATA)
                break;
            offset += advanced;
        }
    } catch (...) {
        // The status is ignored, so the first error is the one that reaches the caller.
        if (type == OraType::BFile)
            api()->OCILobFileClose(svc, err, locator);
        throw;
    }
    if (type == OraType::BFile)
        check(api()->OCILobFileClose(svc, err, locator));
    if (binary)
        return result;
    // Decoded once at the end, so a character split between two chunks cannot be damaged.
    return QString::fromUtf8(result);
}

QVariant OciStatement::readLob(const LobLocator& locator)
{
    m_core->requireLoggedOn();
    const auto found = m_lobs.find(locator.id);
    // An unknown id means that the cursor was closed, or the statement prepared or executed again,
    // since the locator was handed out.
    if (found == m_lobs.end())
        throw layerError(QStringLiteral("The LOB value is no longer available."));
    return lobContents(found->second.locator, locator.type);
}

} // namespace

std::unique_ptr<Statement> createOciStatement(std::shared_ptr<SessionCore> core)
{
    return std::make_unique<OciStatement>(std::move(core));
}

} // namespace qzdb::oci
