#pragma once

// Finds the comments of stored program source, line by line: "--" to the end of the line and
// "/*" … "*/", also over several lines, with comment marks inside quoted text skipped.

#include <QList>
#include <QString>
#include <QStringList>

enum TCommentScanState {
    cssCode = 0,
    cssBlockComment = 1,
    cssLineComment = 2,
    cssQuote = 3,
    cssDoubleQuote = 4,
};

// Walks one line from the carried-over state and leaves the state at the line's end. True when
// a comment started or ended on the line, or the line ends inside a block comment.
bool ScanCommentLine(const QString& line, TCommentScanState& state);

// A line of a program that holds comment text: its index in the program's lines and the
// state at its start (for the colouring).
struct TCommentLine
{
    int Index = 0;
    TCommentScanState StartState = cssCode;
};

// The commented lines of one program's lines in order; a "--" comment ends with its line.
QList<TCommentLine> FindCommentLines(const QStringList& lines);

// A run of characters drawn in one colour.
struct TCommentSegment
{
    int Start = 0;
    int Length = 0;
    bool Comment = false;

    bool operator==(const TCommentSegment&) const = default;
};

// The colour runs of a listed line drawn from its start state. Drawing stops at the first CR
// or LF. A "/*" is closed by the next "*/", which may share the "*" of the opening mark.
QList<TCommentSegment> CommentSegments(const QString& line, TCommentScanState startState);
