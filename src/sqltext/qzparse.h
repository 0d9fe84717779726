#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

// Comment stripping and a light statement scanner for typed SQL: it tells the kind of one
// statement and collects its select items, tables with aliases, conditions and sort items
// without sending anything to the database.

enum TqzSQLType { sqltNone, sqltSelect, sqltInsert, sqltUpdate, sqltDelete, sqltCreateView };

struct TqzParseItem
{
    QString FObjectName;
    QString FAlias;
};

// Raised by ParseSQLStatement with the message its caller gave (empty in tolerant mode).
class ESQLParseError : public std::exception
{
public:
    explicit ESQLParseError(const QString& message);

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Raised by TqzParseList for an index outside the list.
class EParseListIndexError : public std::exception
{
public:
    explicit EParseListIndexError(int index);

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ordered (name, alias) pairs; duplicates allowed. Grows by a quarter above 64 items, by 16
// from 9 to 64 and by 4 below.
class TqzParseList
{
public:
    TqzParseList() = default;
    TqzParseList(const TqzParseList&) = delete;
    TqzParseList& operator=(const TqzParseList&) = delete;

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    // Reallocates to exactly that many items; items beyond a smaller capacity are dropped.
    void SetCapacity(int capacity);

    int Add(const QString& objectName, const QString& alias);
    void Insert(int index, const QString& objectName, const QString& alias);
    void Delete(int index);
    void Clear();
    int IndexOf(const QString& objectName, const QString& alias) const;

    QString GetObjectName(int index) const;
    QString GetAlias(int index) const;
    void SetObjectName(int index, const QString& value);
    void SetAlias(int index, const QString& value);

private:
    void grow();
    void checkIndex(int index) const;

    std::unique_ptr<TqzParseItem[]> m_items;
    int m_count = 0;
    int m_capacity = 0;
};

// Cleans the lines of one statement in place: drops blank and REM/REMARK lines at both ends,
// trims every line, removes "--" and "/* */" comments outside quoted text and, when asked,
// ends the text before the first ";" outside quotes and comments.
void StripSQLComments(QStringList& lines, bool cutAtSemicolon);

// Scans one statement. The lists are only appended to. An empty errorMessage selects the
// tolerant mode used while the user is still typing: inner statements are parsed on into the
// same lists and an open parenthesis is accepted. Raises ESQLParseError(errorMessage) on a
// construct it cannot take.
TqzSQLType ParseSQLStatement(const QString& sqlText, TqzParseList& selectItems, TqzParseList& tables,
                             TqzParseList& orderItems, QStringList& whereWords, QStringList& groupItems,
                             QStringList& havingWords, const QString& errorMessage, QString& viewName);
