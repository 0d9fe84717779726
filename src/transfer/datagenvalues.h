#pragma once

// The statements of a generation run and the values of one generated row. The column list's
// current order is given as record indexes; each column with a rule other than the fixed
// value gets the marker ":COL" + its list position, and the row's values come in that order.

#include "transfer/datagenmodel.h"

#include <QHash>
#include <QVariant>
#include <QVector>

#include <functional>
#include <random>

// The random source of the generator: Random(n) is uniform in 0 .. n - 1 (0 when n is 0 or
// less), Fraction uniform in [0, 1).
class TDataGenRandom
{
public:
    explicit TDataGenRandom(quint64 seed);
    virtual ~TDataGenRandom() = default;
    virtual qint64 Random(qint64 n);
    virtual double Fraction();

    // The process's source, seeded once.
    static TDataGenRandom& Process();

private:
    std::mt19937_64 m_engine;
};

// What the values of a row depend on besides the records.
struct TDataGenRowContext
{
    bool UpdateMode = false;
    QStringList Primary;             // skipped in update mode
    bool IsSJIS = false;             // the database character set is a Shift-JIS one
    QHash<QString, int> PrefixBytes; // a prefix's size in the database character set
    // The current value of a link rule's field; a null QVariant once its source is exhausted.
    std::function<QVariant(int query, int field)> LinkValue;
    // The current parent row's value of a column.
    std::function<QVariant(const QString& column)> ParentValue;
};

// A name as the generator writes it: always in double quotes, inner quotes doubled.
QString DataGenQuoted(const QString& name);

// A table as the statements name it: schema and name each in double quotes.
QString DataGenTableText(const QString& schema, const QString& table);

// INSERT INTO table(...) VALUES (...).
QString BuildInsertSQL(const QList<TDataGenColumn>& columns, const QVector<int>& order, const QString& table);
// UPDATE table SET ..., without its WHERE clause; primary-key columns are left out.
QString BuildUpdateSQL(const QList<TDataGenColumn>& columns, const QVector<int>& order, const QString& table,
                       const QStringList& primary);

// Whether a row of the list has a marker in the statement.
bool HasMarker(const TDataGenColumn& column, bool updateMode, const QStringList& primary);

// The values of one row, one per marker in list order: text as QString (empty for NULL), the
// date rules as QDateTime, NULL of a date column as a null QDateTime.
QVector<QVariant> GenerateRowValues(const QList<TDataGenColumn>& columns, const QVector<int>& order,
                                    int rowNo, const TDataGenRowContext& context, TDataGenRandom& random);

// A number as generated values write it: general format, up to 15 significant digits, "." as
// the decimal mark.
QString DataGenValueText(double value);

// The value of one column's rule (no NULL share drawn).
QVariant RuleValue(const TDataGenColumn& column, int rowNo, const TDataGenRowContext& context,
                   TDataGenRandom& random);
