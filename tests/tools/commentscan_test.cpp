// The comment scanner over lines of source and the colour runs of a listed line.

#include "tools/commentscan.h"

#include <gtest/gtest.h>

namespace {

struct ScanCase
{
    const char* name;
    QStringList lines;
    QList<int> listed;          // indexes of the lines listed
    QList<int> startStates;     // start state of each listed line
    TCommentScanState endState; // after the last line
};

TEST(CommentScan, CaseTable)
{
    const QList<ScanCase> cases = {
        {"line comment", {QStringLiteral("x := 1; -- note")}, {0}, {cssCode}, cssLineComment},
        {"no comment", {QStringLiteral("x := 1;")}, {}, {}, cssCode},
        {"-- inside a string", {QStringLiteral("s := 'a--b';")}, {}, {}, cssCode},
        {"doubled quote keeps the string", {QStringLiteral("s := 'it''s -- not';")}, {}, {}, cssCode},
        {"doubled quote then a comment",
         {QStringLiteral("s := 'it''s'; -- yes")},
         {0},
         {cssCode},
         cssLineComment},
        {"-- inside a quoted name", {QStringLiteral("\"A--B\" := 1;")}, {}, {}, cssCode},
        {"/* inside a string", {QStringLiteral("x := '/*';"), QStringLiteral("y := 2;")}, {}, {}, cssCode},
        {"quote of the other kind in a string",
         {QStringLiteral("s := 'a\"b'; -- c")},
         {0},
         {cssCode},
         cssLineComment},
        {"quote inside a comment",
         {QStringLiteral("/* it's */ x := 1;"), QStringLiteral("y := '--';")},
         {0},
         {cssCode},
         cssCode},
        {"block over three lines",
         {QStringLiteral("a := 1; /* start"), QStringLiteral("middle"), QStringLiteral("end */ b := 2;"),
          QStringLiteral("c := 3;")},
         {0, 1, 2},
         {cssCode, cssBlockComment, cssBlockComment},
         cssCode},
        {"a quote across two lines",
         {QStringLiteral("s := 'first"), QStringLiteral("-- still quoted';"),
          QStringLiteral("t := 1; -- real")},
         {2},
         {cssCode},
         cssLineComment},
        {"a line comment ends with its line",
         {QStringLiteral("-- 'open"), QStringLiteral("x := 1;")},
         {0},
         {cssCode},
         cssCode},
        {"slash asterisk slash opens a block",
         {QStringLiteral("/*/ text"), QStringLiteral("more */")},
         {0, 1},
         {cssCode, cssBlockComment},
         cssCode},
    };
    for (const ScanCase& c : cases) {
        const QList<TCommentLine> found = FindCommentLines(c.lines);
        QList<int> listed;
        QList<int> states;
        for (const TCommentLine& line : found) {
            listed << line.Index;
            states << int(line.StartState);
        }
        QList<int> expectedStates;
        for (int s : c.startStates)
            expectedStates << s;
        EXPECT_EQ(listed, c.listed) << c.name;
        EXPECT_EQ(states, expectedStates) << c.name;
        TCommentScanState state = cssCode;
        for (const QString& line : c.lines) {
            if (state == cssLineComment)
                state = cssCode;
            ScanCommentLine(line, state);
        }
        EXPECT_EQ(state, c.endState) << c.name;
    }
}

struct SegmentCase
{
    const char* name;
    QString line;
    TCommentScanState start;
    QList<TCommentSegment> runs;
};

TEST(CommentScan, ColourRuns)
{
    const QList<SegmentCase> cases = {
        {"-- after a string holding --",
         QStringLiteral("s := 'a--b'; -- c"),
         cssCode,
         {{0, 13, false}, {13, 4, true}}},
        {"inside a block", QStringLiteral("middle"), cssBlockComment, {{0, 6, true}}},
        {"block ends, the rest plain",
         QStringLiteral("end */ b := 2;"),
         cssBlockComment,
         {{0, 6, true}, {6, 8, false}}},
        {"block ends, then a line comment",
         QStringLiteral("x */ y -- z"),
         cssBlockComment,
         {{0, 4, true}, {4, 3, false}, {7, 4, true}}},
        {"a block inside the line",
         QStringLiteral("a /* b */ c"),
         cssCode,
         {{0, 2, false}, {2, 7, true}, {9, 2, false}}},
        {"slash asterisk slash", QStringLiteral("/*/ text"), cssCode, {{0, 3, true}, {3, 5, false}}},
        {"/* in a quoted name", QStringLiteral("\"/*\" x"), cssCode, {{0, 6, false}}},
        {"drawing stops at a line feed", QStringLiteral("a -- b\nc"), cssCode, {{0, 2, false}, {2, 4, true}}},
        {"open block to the end", QStringLiteral("x /* y"), cssCode, {{0, 2, false}, {2, 4, true}}},
    };
    for (const SegmentCase& c : cases)
        EXPECT_EQ(CommentSegments(c.line, c.start), c.runs) << c.name;
}

} // namespace
