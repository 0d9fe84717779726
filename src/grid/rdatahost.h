#pragma once

// What the data frame needs of the window it lives in: the table, view and materialized-view
// editors' data pages, the SQL window's result tabs and a few other windows.

#include <QList>
#include <QString>

class IObjectWindow;

enum class TDataHostKind { TableEditor, ViewEditor, MViewEditor, SQLWindow, Other };

// One line of the host's column list (table and view editors).
struct TDataHostColumn
{
    QString name;
    QString dataType;
    QString comment;
};

class IDataFrameHost
{
public:
    virtual ~IDataFrameHost() = default;

    virtual TDataHostKind DataHostKind() const = 0;
    // The text of the record-count box of the editors' data pages; empty for no limit.
    virtual QString RecordLimitText() const { return QString(); }
    // The columns of the host's object, in order (table and view editors only).
    virtual QList<TDataHostColumn> ColumnFacts() const { return {}; }
    // The object window of the connection; null when the host has none.
    virtual IObjectWindow* ObjectWindow() const = 0;
    // Re-reads the host's data (the SQL window executes its statement again).
    virtual void ReloadData() = 0;
};

// The three editors whose data page limits the rows and sizes columns by characters.
inline bool IsDataPageHost(TDataHostKind kind)
{
    return kind == TDataHostKind::TableEditor || kind == TDataHostKind::ViewEditor ||
           kind == TDataHostKind::MViewEditor;
}
