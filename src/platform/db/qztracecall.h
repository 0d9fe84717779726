#pragma once

#include <QString>
#include <QStringList>

// The cursor blocks and call lines (PARSE, EXEC, FETCH) of Oracle SQL trace files, read by the
// trace windows and by the sample database's tkprof.

// The fields of a PARSE, EXEC or FETCH line; a missing or unreadable one is 0.
struct TTraceCallValues
{
    qint64 c = 0;
    qint64 e = 0;
    qint64 p = 0;
    qint64 cr = 0;
    qint64 cu = 0;
    qint64 mis = 0;
    qint64 r = 0;
    qint64 dep = 0;
    qint64 og = 0;
    qint64 tim = 0;
};

TTraceCallValues ParseCallLine(const QString& line);

enum class TTraceCallKind { None, Parse, Exec, Fetch };

// The kind of a call line ("EXEC #12:c=...") and its cursor number; None for any other line.
struct TTraceCallHead
{
    TTraceCallKind kind = TTraceCallKind::None;
    QString cursor;
};
TTraceCallHead ReadCallHead(const QString& line);

// A "PARSING IN CURSOR #n ..." line.
bool IsCursorHeader(const QString& line);

// A cursor block: its header and the statement's lines up to "END OF STMT".
struct TTraceCursorBlock
{
    QString cursor;    // the digits after "#"
    QString header;    // the header line after "PARSING IN CURSOR "
    QStringList text;  // the statement's lines
    qsizetype end = 0; // the line of "END OF STMT", or the number of lines when it is missing

    // The value of the header's name=value field ("dep", "uid", "sqlid"), quotes taken off;
    // empty when the header has none.
    QString Field(const QString& name) const;
};
// The block whose header is lines[header].
TTraceCursorBlock ReadCursorBlock(const QStringList& lines, qsizetype header);
