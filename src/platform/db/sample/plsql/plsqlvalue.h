#pragma once

// Values of the PL/SQL runner: scalars as the drivers carry them (QVariant: NULL, qint64 or
// double numbers, QString, QDateTime, QByteArray; bool for BOOLEAN), records, collections
// and cursors.

#include "platform/db/qzdbdriver.h"
#include "platform/db/sample/plsql/plsqltree.h"
#include "platform/db/sample/samplerowlocks.h"

#include <QVariant>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace sample::plsql {

struct Value;
struct Type;
struct CursorLobs;
using TypeP = std::shared_ptr<const Type>;

struct Type
{
    enum class Kind { Scalar, Boolean, Record, Collection, RefCursor };
    Kind kind = Kind::Scalar;
    QString name; // the declared name (records, collections) or the scalar's base
    QString base; // NUMBER, VARCHAR2, DATE ... (Scalar)
    int length = -1, precision = -1, scale = -1;
    std::vector<std::pair<QString, TypeP>> fields; // Record
    TypeP element;                                 // Collection
    Declaration::Collection collection = Declaration::Collection::IndexBy;
    bool stringKey = false;
    int limit = 0;
    bool object = false; // a Record that is an object type of the schema (it has a constructor)
    QString owner;       // an object type's schema
    bool isInteger() const { return category() == Category::Integer; }
    bool isNumber() const { return category() == Category::Integer || category() == Category::Number; }
    bool isText() const { return category() == Category::Text; }
    bool isDate() const { return category() == Category::Date; }

private:
    // What assignments convert to, worked out once from the base name.
    enum class Category { Unknown, Integer, Number, Text, Date, Other };
    Category category() const;
    mutable Category m_category = Category::Unknown;
};

struct RecordData
{
    std::vector<QString> names;
    std::vector<Value> values;
    int field(const QString& name) const;
};

// A collection key: index-by tables by VARCHAR2 take text, all others integers.
struct Key
{
    qint64 number = 0;
    QString text;
    bool operator<(const Key& o) const
    {
        return text.isEmpty() && o.text.isEmpty() ? number < o.number : text < o.text;
    }
};

// What a session's PL/SQL values hold, against the one total the session may have.
struct SessionMemory
{
    qint64 used = 0; // bytes
};

// The bytes a collection's items are counted for in a session's total, given back when the
// collection goes. A copy is counted anew, by the runner, when it is first stored or grown.
class MemoryCharge
{
public:
    MemoryCharge() = default;
    MemoryCharge(const MemoryCharge&) {}
    MemoryCharge& operator=(const MemoryCharge&) { return *this; }
    ~MemoryCharge()
    {
        if (account)
            account->used -= bytes;
    }

    std::shared_ptr<SessionMemory> account; // none until first counted
    qint64 bytes = 0;
};

struct CollectionData
{
    TypeP type;
    bool atomicNull = false; // a nested table or VARRAY not yet constructed
    std::map<Key, Value> items;
    // Nested tables: DELETE keeps a placeholder for each element it takes, so that EXTEND and
    // TRIM count it and an assignment may fill it again; the highest such slot.
    qint64 placeholders = 0;
    MemoryCharge charge; // the items, without the items of collections inside them
    // A nested table's or VARRAY's slots from 1, placeholders included.
    qint64 extent() const;
};

struct CursorData
{
    bool open = false;
    std::vector<qzdb::ColumnInfo> columns;
    std::vector<std::vector<QVariant>> rows;
    size_t next = 0;
    qint64 rowCount = 0;
    int found = -1; // -1 before the first fetch
    // Where the rows' LOB values are (see CursorLobs), with each row's ROWID; null when the
    // query has no LOB column of a table's rows.
    std::shared_ptr<const CursorLobs> lobs;
    std::vector<QString> rowids;
};

// What a LOB value points at besides its content (held in Value::scalar): a temporary LOB
// or a row's column. A NULL scalar with a locator is an empty LOB.
struct LobLocator
{
    bool temporary = false;
    bool freed = false;
    bool untraced = false; // from a query whose row the runner cannot tell
    QString table, column; // quoted as SQL takes them
    QString rowid;
    RowLockLedger::Lock lock; // the row's lock, when had with it (FOR UPDATE, DML ... RETURNING)
    quint64 transaction = 0;  // the transaction it was had in (0: none)
};

struct Value
{
    QVariant scalar;
    std::shared_ptr<RecordData> record;
    std::shared_ptr<CollectionData> collection;
    std::shared_ptr<CursorData> cursor; // shared: a REF CURSOR passed on is the same cursor
    std::shared_ptr<LobLocator> lob;

    bool isNull() const { return !scalar.isValid() && !record && !collection && !cursor && !lob; }
    Value copy() const; // records and collections by value
};

inline qint64 CollectionData::extent() const
{
    return std::max(items.empty() ? 0 : items.rbegin()->first.number, placeholders);
}

// The bytes a value holds beyond its own place: text, bytes, a record's fields. Collections
// inside it count their own items.
qint64 HeldBytes(const Value& v);

// A fresh value of a type: NULL scalars, records of NULL fields, empty index-by tables,
// atomically NULL objects, nested tables and VARRAYs, closed cursors.
Value DefaultValue(const TypeP& type);

// A record or object of the type with every field at its default (what a constructor fills).
Value NewRecord(const TypeP& type);

} // namespace sample::plsql
