#pragma once

#include <QString>

// The call lines of Oracle SQL trace files (PARSE, EXEC, FETCH), read by the trace window and
// by the sample database's tkprof.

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
