#pragma once

// The job run history window's rules apart from its window: the columns of the running-chain
// list and of the log list for a database version, and the log query built from the search
// panel's values (conditions in order, parameters by position, the row limit kept to the
// newest rows).

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One list column: its header, width and the result column it shows.
struct TqzHistoryColumn
{
    QString Header;
    int Width = 150;
    int Result = 0;
};
QList<TqzHistoryColumn> RunningColumns(int dbVerEx);
QList<TqzHistoryColumn> LogColumns(int dbVerEx);

// A FROM/TO pair of the search panel.
struct TqzHistoryDateRange
{
    bool Null = false; // IS NULL, whatever else is set
    bool From = false;
    QDateTime FromTime;
    bool To = false;
    QDateTime ToTime;
};

struct TqzHistorySearch
{
    QString Owner;
    QString JobName;
    QString JobSubName;
    bool JobSubNameNull = false;
    bool Succeeded = true;
    bool Failed = true;
    bool Stopped = true;
    QString Error;
    bool ErrorNull = false;
    TqzHistoryDateRange Req;
    TqzHistoryDateRange Actual;
    QString Record; // the row limit; blank: none
};

struct TqzHistoryQuery
{
    QString Sql;
    QStringList Params; // by position, as text
};

// The log query; the row limit keeps the newest rows by request time. A row limit that is not
// a whole number is left out.
TqzHistoryQuery LogQuery(const TqzHistorySearch& search, int dbVerEx);
// A date as the query's parameters take it.
QString HistoryDateText(const QDateTime& time);
