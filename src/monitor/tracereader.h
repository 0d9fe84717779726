#pragma once

#include "platform/db/qztracecall.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <vector>

// Oracle SQL trace files (.trc) read as statements: the call statistics summed per statement
// (SQL capture window) or the distinct statement texts (table access matrix).

// One captured statement with the sums of its call lines.
struct TTraceItem
{
    QString FSQL; // the text, lines joined by CR LF
    QString FSID; // the session that ran it, "*" when several did
    qint64 FExecCount = 0;
    qint64 FCount = 0;
    qint64 FCPU = 0;     // microseconds
    qint64 FElapsed = 0; // microseconds
    qint64 FDisk = 0;
    qint64 FQuery = 0;
    qint64 FCurrent = 0;
    qint64 FRows = 0;
};

class ETraceListIndexError : public std::exception
{
public:
    explicit ETraceListIndexError(int index);
    const char* what() const noexcept override { return m_utf8.constData(); }
    QString message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

class TTraceList
{
public:
    TTraceList() = default;
    ~TTraceList() { Clear(); }
    TTraceList(const TTraceList&) = delete;
    TTraceList& operator=(const TTraceList&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    int Capacity() const { return m_capacity; }
    void SetCapacity(int capacity);

    int Add(const QString& sql);
    void Insert(int index, const QString& sql);
    void Delete(int index);
    void Clear();
    // Exact, case-sensitive match of the text; -1 when none.
    int IndexOf(const QString& sql) const;

    QString GetSQL(int index) const { return at(index).FSQL; }
    void SetSQL(int index, const QString& value) { at(index).FSQL = value; }
    QString GetSID(int index) const { return at(index).FSID; }
    void SetSID(int index, const QString& value) { at(index).FSID = value; }
    qint64 GetExecCount(int index) const { return at(index).FExecCount; }
    void SetExecCount(int index, qint64 value) { at(index).FExecCount = value; }
    qint64 GetCPU(int index) const { return at(index).FCPU; }
    void SetCPU(int index, qint64 value) { at(index).FCPU = value; }
    qint64 GetElapsed(int index) const { return at(index).FElapsed; }
    void SetElapsed(int index, qint64 value) { at(index).FElapsed = value; }
    qint64 GetDisk(int index) const { return at(index).FDisk; }
    void SetDisk(int index, qint64 value) { at(index).FDisk = value; }
    qint64 GetQuery(int index) const { return at(index).FQuery; }
    void SetQuery(int index, qint64 value) { at(index).FQuery = value; }
    qint64 GetCurrent(int index) const { return at(index).FCurrent; }
    void SetCurrent(int index, qint64 value) { at(index).FCurrent = value; }
    qint64 GetRows(int index) const { return at(index).FRows; }
    void SetRows(int index, qint64 value) { at(index).FRows = value; }

private:
    TTraceItem& at(int index);
    const TTraceItem& at(int index) const;
    void Grow();

    std::vector<TTraceItem> m_items;
    int m_capacity = 0;
};

// Numbers become "0" and string literals are emptied; comments and quoted names stay.
void IgnoreLiterals(QString& sql);

// Both readers take the blocks written at or after the threshold. At the start of a file a
// pending Escape shows a warning and ends the display with a quiet stop; a file that cannot
// be read gives nothing.
void ReadTraceCalls(const QString& fileName, const QDateTime& threshold, bool summarise, TTraceList& list);
void ReadTraceStatements(const QString& fileName, const QDateTime& threshold, bool normalise,
                         QStringList& texts);

// Every statement block of a trace file's lines (a separator, a cursor header, the text up to
// "END OF STMT" or the end), in file order, with no time or duplicate test.
QStringList TraceStatementBlocks(const QStringList& lines);

// The "*.trc" files of the folder last modified at or after the threshold, as full paths in
// the order the folder lists them.
QStringList TraceFilesSince(const QString& folder, const QDateTime& threshold);
