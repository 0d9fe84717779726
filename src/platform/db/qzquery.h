#pragma once

#include "platform/db/qzblockingcall.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzfieldtype.h"
#include "platform/db/qzpackedrowstore.h"
#include "platform/db/qzrecordorder.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TqzConnection;
class TqzQuery;
class TqzRecordWriter;

// Names of the ":name" parameters of an SQL text, one per distinct name (compared without
// regard to case) in order of first appearance. Literals, quoted identifiers and comments
// are skipped. A name is made of ASCII letters and digits, "#", "$", "_", Unicode letters
// and the fullwidth digits U+FF10 to U+FF19.
QStringList ParseParamNames(const QString& sql);

// One ":name" parameter of a query.
class TqzParam
{
public:
    explicit TqzParam(const QString& name)
        : m_name(name)
    {
    }

    const QString& name() const { return m_name; }
    TFieldType dataType() const { return m_dataType; }
    void setDataType(TFieldType type) { m_dataType = type; }
    TParamType paramType() const { return m_paramType; }
    void setParamType(TParamType type) { m_paramType = type; }
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }

    // Value of row 0 (the only row unless the query executes an array).
    QVariant value() const { return valueAt(0); }
    void setValue(const QVariant& value) { setValueAt(0, value); }
    bool isNull() const;
    void clear() { setValue(QVariant()); }

    QString asString() const { return value().toString(); }
    void setAsString(const QString& value);     // dataType ftString
    void setAsWideString(const QString& value); // dataType ftWideString
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void setAsDateTime(const QDateTime& value);
    void setAsBytes(const QByteArray& value); // ftBlob
    void setAsMemo(const QString& value);     // ftWideMemo (CLOB)

    // Array execution: one value per row.
    QVariant valueAt(int row) const;
    void setValueAt(int row, const QVariant& value);
    int arraySize() const { return static_cast<int>(m_values.size()); }
    void setArraySize(int size) { m_values.resize(size > 0 ? size : 1); }

private:
    friend class TqzQuery; // reads the values in place to bind them
    // Row 0's value, written in place where it has that type already (a lookup's key).
    template <typename T> void setFirst(T&& value) { m_values.front().setValue(std::forward<T>(value)); }
    QString m_name;
    TFieldType m_dataType = TFieldType::ftUnknown;
    TParamType m_paramType = TParamType::ptInput;
    int m_size = 0;
    std::vector<QVariant> m_values{QVariant()};
};

class TqzParams
{
public:
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    TqzParam& operator[](int index) { return *m_items.at(index); }
    const TqzParam& operator[](int index) const { return *m_items.at(index); }
    TqzParam* findParam(const QString& name) const;
    TqzParam& paramByName(const QString& name) const; // throws EDatabaseError when missing
    TqzParam& add(const QString& name);
    void clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TqzParam>> m_items;
};

// One result column, positioned on the query's current record. Besides its value it carries
// how controls show it (label, width, alignment, visibility) and whether it may be edited.
// A field lives while its query is open; controls hold it through QPointer.
class TqzField : public QObject
{
    Q_OBJECT

public:
    const QString& fieldName() const { return m_info.name; }
    // The qualified name; fields here have no parent, so it is the name.
    const QString& fullName() const { return m_info.name; }
    TFieldType dataType() const { return m_dataType; }
    const QString& oracleTypeName() const { return m_info.typeName; }
    qzdb::OraType oracleType() const { return m_info.type; }
    const qzdb::ColumnInfo& columnInfo() const { return m_info; }
    // Position in the query's field list (the order controls show the fields in).
    int index() const;
    void setIndex(int index);
    // Position of the value in a record (the field list's order can change, this does not).
    int valueIndex() const { return m_column; }
    TqzQuery* dataSet() const { return m_query; }
    int size() const { return m_size; }
    int precision() const { return m_info.precision; }
    int scale() const { return m_info.scale; }
    int charLength() const { return m_info.charLength; }
    bool required() const { return m_required; }
    void setRequired(bool on) { m_required = on; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    bool canModify() const;

    // Presentation, as controls read it; each change is a layout change of the query.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_info.name : m_displayLabel; }
    void setDisplayLabel(const QString& label);
    QString displayName() const { return displayLabel(); }
    int displayWidth() const { return m_displayWidth; } // in characters
    void setDisplayWidth(int width);
    TAlignment alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment);
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    // Object columns are not mapped by the drivers, so no field has a parent or children.
    TqzField* parentField() const { return nullptr; }
    bool isObject() const { return m_dataType == TFieldType::ftObject; }

    bool isNull() const;
    QVariant value() const;
    QString asString() const;
    qint64 asInteger() const;
    qint64 asLargeInt() const { return asInteger(); }
    double asFloat() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    QString asWideString() const { return asString(); }
    QString displayText() const { return asString(); }

    // Writing needs the query in edit or insert mode. Text is converted by the field's type
    // (an empty text is NULL); text the type cannot take raises EDatabaseError.
    void setValue(const QVariant& value);
    void setAsString(const QString& text);
    void clear() { setValue(QVariant()); }
    // Asks the controls showing this field for the focus.
    void focusControl();

private:
    friend class TqzQuery;
    TqzQuery* m_query = nullptr;
    int m_column = 0; // position of the value in a record
    qzdb::ColumnInfo m_info;
    TFieldType m_dataType = TFieldType::ftUnknown;
    int m_size = 0;
    bool m_required = false;
    bool m_readOnly = false;
    QString m_displayLabel;
    int m_displayWidth = 10;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    bool m_visible = true;
};

// A record's identity within one open result, as opaque bytes.
using TBookmark = QByteArray;

// A statement on a connection: SQL text sent exactly as set (no macro, escape or
// parameter expansion), ":name" parameters created from the text while paramCreate is on,
// rows fetched in batches as the caller moves through them.
//
// An open query is also a data set for controls: it holds the records fetched so far
// (packed, and beyond a memory budget in a temporary file, so a result of any size costs
// about the same memory), gives each a bookmark, tells its data sources about every change,
// and writes edited, inserted and deleted records back to its update table (by ROWID when
// the result has a ROWID column, else by the old values of every column).
class TqzQuery : public QObject
{
    Q_OBJECT

public:
    explicit TqzQuery(QObject* parent = nullptr);
    ~TqzQuery() override;

    TqzConnection* connection() const { return m_connection; }
    void setConnection(TqzConnection* connection);

    const QString& sql() const { return m_sql; }
    void setSQL(const QString& sql); // closes and unprepares; re-creates the parameters

    // Resource option: whether setting the text creates its parameters.
    bool paramCreate() const { return m_paramCreate; }
    void setParamCreate(bool on) { m_paramCreate = on; }

    // Fetch options: LOB values with the rows (on) or read when a field is read (off);
    // rows per round trip.
    bool fetchBlobs() const { return m_fetchBlobs; }
    void setFetchBlobs(bool on) { m_fetchBlobs = on; }
    int rowsetSize() const { return m_rowsetSize; }
    void setRowsetSize(int rows) { m_rowsetSize = rows > 0 ? rows : 1; }

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }

    TqzParams& params() { return m_params; }
    TqzParam& paramByName(const QString& name) { return m_params.paramByName(name); }
    TqzParam* findParam(const QString& name) { return m_params.findParam(name); }

    void prepare();
    void unprepare();
    bool prepared() const { return m_statement != nullptr; }
    qzdb::StatementKind commandKind(); // prepares when needed

    void open(); // runs a query and positions on its first row
    void close();
    bool active() const { return m_active; }
    void setActive(bool on) { on ? open() : close(); }
    void refresh();                              // closes and opens again
    void execSQL();                              // runs any statement; a query's rows are not read
    void execute(int times = 0, int offset = 0); // array execution (times 0 = arraySize)

    int arraySize() const { return m_arraySize; }
    void setArraySize(int size);

    qint64 rowsAffected() const { return m_rowsAffected; }
    // Rows each execution row of the last execSQL or execute changed (their sum is
    // rowsAffected); after a failing row only the rows done before it. Empty after open.
    const std::vector<qint64>& rowsAffectedByRow() const { return m_rowsAffectedByRow; }

    // What the server said about the last open, execSQL or execute that succeeded with
    // information ("ORA-24344: success with compilation error"); empty when nothing. The
    // statement did its work: callers show the text as the server's message.
    const qzdb::ServerWarning& warning() const { return m_warning; }

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    TqzField& fields(int index) { return *m_fields.at(index); }
    TqzField* findField(const QString& name);
    TqzField& fieldByName(const QString& name); // throws EDatabaseError when missing

    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void next();
    void fetchAll();
    int recNo() const { return m_row + 1; }
    // Records held: those fetched so far plus inserted ones.
    int recordCount() const { return m_order.count(); }

    // --- the data set for controls ---------------------------------------------------------
    TDataSetState state() const { return m_state; }
    bool isEmpty() const { return m_order.count() == 0; }
    // The table that edits are written to (as SQL text: [schema.]name); without one the
    // result cannot be modified.
    const QString& updateTableName() const { return m_updateTable; }
    void setUpdateTableName(const QString& table)
    {
        m_updateTable = table;
        m_keyColumns.reset();
    }
    bool canModify() const;

    // 0-based position of the current record, -1 when there is none.
    int recordIndex() const { return m_row; }
    // Fetches until at least `count` records are held or the result ends; true when held.
    bool fetchTo(int count);
    bool cursorExhausted() const { return m_cursorDone; }
    void prior();
    void last();
    int moveBy(int distance); // returns the distance moved
    void moveTo(int index);   // clamped into the records held after fetching up to it

    // How the fetched records are held (chunk sizes, the memory they may take before they
    // go to a temporary file); set while closed.
    void setRecordStoreLimits(const qzdb::PackedRowStore::Limits& limits) { m_fetched.setLimits(limits); }
    const qzdb::PackedRowStore& recordStore() const { return m_fetched; }

    TBookmark bookmark() const; // empty without a current record
    bool bookmarkValid(const TBookmark& bookmark) const;
    // Order of two bookmarks in the data set: negative, 0 or positive.
    int compareBookmarks(const TBookmark& a, const TBookmark& b);
    void gotoBookmark(const TBookmark& bookmark); // raises for an invalid bookmark

    void edit();
    void insert(); // a new empty record before the current one
    void append(); // a new empty record at the end (fetches the whole result first)
    void post();
    void cancel();
    void deleteRecord();
    // Leaves edit or insert mode: posts a modified record, cancels an untouched one.
    void checkBrowseMode();
    bool modified() const { return m_modified; }

    // While disabled (counted), the data sources hear nothing; enabling the last level
    // tells them once that everything changed.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    // Tells the controls to re-read every record.
    void resync();

    // The record the fields read: the current one, or the one a control points at while it
    // paints (-1 gives the current one back).
    void setReadRecord(int index) { m_readRecord = index; }
    int readRecord() const { return m_readRecord; }
    // The values of the record the fields read, where they lie in the fetched rows, valid
    // until the next call on the query: a reader that only wants text or numbers skips the
    // QVariant of each value. Index them by TqzField::valueIndex(). False when there is no
    // such record or it was edited or inserted (read its values through the fields then).
    bool viewReadRecord(std::vector<qzdb::PackedValueView>& values);

signals:
    void stateChanged();

private:
    friend class TqzField;
    friend class TqzConnection;
    friend class TqzDataSource;
    void addSource(TqzDataSource* source);
    void removeSource(TqzDataSource* source);
    void dataEvent(TDataEvent event, qintptr info = 0);
    void scrolled(int from);
    quint64 currentId() const;
    // The id of the record being read (a control's read record, else the current one); none
    // when the data set is closed or that record does not exist.
    std::optional<quint64> readRecordId() const;
    // Whether the record's values were changed since the fetch (then they are held apart).
    bool isEdited(quint64 id) const { return !m_changed.empty() && m_changed.count(id) != 0; }
    QVariant recordValue(quint64 id, int column);
    std::vector<QVariant> recordValues(quint64 id); // LOB values read
    QVariant lobValue(quint64 id, int column, const qzdb::LobLocator& locator);
    void insertRecord(int index, std::vector<QVariant> values);
    void removeRecord(int index);
    void clearRecords();
    int positionOf(const TBookmark& bookmark) const;
    void requireBrowsable() const;
    void setState(TDataSetState state);
    void writeValue(TqzField& field, const QVariant& value);
    void moveField(TqzField* field, int index);
    TqzRecordWriter recordWriter() const;

    void releaseStatement();
    std::vector<qzdb::BindVariable> buildBinds(int rows, int offset) const;
    // The binds of `rows` execution rows from `offset` into `binds`, reusing what it holds.
    void fillBinds(std::vector<qzdb::BindVariable>& binds, int rows, int offset) const;
    void copyOutValues(const std::vector<qzdb::BindVariable>& binds, int offset);
    // Runs `call(statement)` on the statement, prepared first when needed, logging on again
    // once when the session was lost. Templates, so that a call costs no std::function
    // where no runner is installed.
    template <typename Call> void runWithReconnect(Call&& call);
    template <typename Call> void runStatementCall(Call& call, bool& pending);
    // A blocking driver call through the process's runner (see qzblockingcall.h); the query
    // is busy meanwhile.
    template <typename Call> void driverCall(Call&& call);
    // A short call on the statement that must still wait for a call of its connection.
    template <typename Call> void statementCall(Call&& call)
    {
        if (m_connection)
            RunShortCall(*m_connection, std::forward<Call>(call));
        else
            std::forward<Call>(call)();
    }
    void closeStatement();
    void describeFields();
    // Everything of a field that follows from its column (m_info) and the connection.
    void describeField(TqzField& field, int column) const;
    // Takes the fields of the last open back when they describe `columns`.
    bool reuseClosedFields(const std::vector<qzdb::ColumnInfo>& columns);
    bool fetchMore();
    bool takeBatch(qzdb::PackedRows& batch, int got); // rows fetched elsewhere into the store
    // Keeps the binds and first-batch block of an open for the next one.
    void keepOpenBuffers(std::vector<qzdb::BindVariable>& binds, qzdb::PackedRows& batch);
    bool recordBatch(int got); // the store's newest rows become records
    QVariant currentValue(int column);
    // The value currentValue gives, where it lies in the fetched record (Null without one);
    // false when it must be read through currentValue (an edited record, a LOB, bytes ...).
    bool viewCurrentValue(int column, qzdb::PackedValueView& view);
    void commitWhenAutoCommit();

    QPointer<TqzConnection> m_connection;
    QString m_sql;
    bool m_paramCreate = true;
    bool m_fetchBlobs = true;
    bool m_readOnly = false;
    int m_rowsetSize = 50;
    int m_arraySize = 1;
    TqzParams m_params;
    std::unique_ptr<qzdb::Statement> m_statement;
    bool m_busy = false; // a driver call of this query runs through the runner
    bool m_active = false;
    bool m_cursorDone = true;
    bool m_eof = true;
    bool m_bof = true;
    int m_row = -1;
    qint64 m_rowsAffected = 0;
    std::vector<qint64> m_rowsAffectedByRow;
    qzdb::ServerWarning m_warning;
    std::vector<std::unique_ptr<TqzField>> m_fields;
    // The fields of the last open of this prepared statement, kept for the next open of the
    // same columns: a field is a QObject, costly to make for every lookup. Only kept while no
    // data source is attached, since controls hold fields through QPointer and take a closed
    // query's fields as gone.
    std::vector<std::unique_ptr<TqzField>> m_closedFields;
    std::vector<qzdb::BindVariable> m_openBinds; // reused from open to open
    qzdb::PackedRows m_openBatch;                // room for the first batch, reused likewise
    static constexpr qsizetype KeptBatchBytes = 16 * 1024;
    // Records: fetched ones packed in the store (their id is their fetch number), edited and
    // inserted ones as values; the order holds the ids in data-set order.
    qzdb::PackedRowStore m_fetched;
    TqzRecordOrder m_order;
    std::unordered_map<quint64, std::vector<QVariant>> m_changed;
    quint64 m_insertedCount = 0;
    // LOB values read on demand, the last few only: painting reads them again and again.
    struct ReadLob
    {
        quint64 id;
        int column;
        QVariant value;
    };
    std::deque<ReadLob> m_readLobs;
    bool m_editCopied = false; // edit() made the record's value copy
    TDataSetState m_state = TDataSetState::dsInactive;
    QString m_updateTable;
    // The update table's primary key columns, read from the dictionary on the first write.
    mutable std::optional<QStringList> m_keyColumns;
    std::vector<QVariant> m_savedValues; // the record before edit
    std::vector<bool> m_assigned;        // fields given a value since edit or insert
    bool m_modified = false;
    int m_readRecord = -1;
    int m_disableCount = 0;
    bool m_activeChangedWhileDisabled = false;
    std::vector<TqzDataSource*> m_sources; // not owned
};
