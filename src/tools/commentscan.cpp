/*
 * Finds SQL comments line by line and splits a line into commented and plain runs.
 * FindCommentLines feeds each line to ScanCommentLine through one shared state, so a block comment
 * or quoted text left open on one line still holds on the next. Each hit keeps the state its line
 * began in, the same type CommentSegments takes as its start state. CommentSegments does its own
 * scan and builds its result through AddRun.
 */
#include "tools/commentscan.h"

bool ScanCommentLine(const QString& line, TCommentScanState& state)
{
    bool found = false;
    const qsizetype length = line.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar ch = line.at(i);
        const QChar next = i + 1 < length ? line.at(i + 1) : QChar();
        if (ch == QLatin1Char('"')) {
            if (state == cssCode)
                state = cssDoubleQuote;
            else if (state == cssDoubleQuote)
                state = cssCode;
        } else if (ch == QLatin1Char('\'')) {
            if (state == cssCode)
                state = cssQuote;
            else if (state == cssQuote)
                state = cssCode;
        } else if (ch == QLatin1Char('*') && state == cssBlockComment && next == QLatin1Char('/')) {
            state = cssCode;
            ++i;
            found = true;
        } else if (ch == QLatin1Char('-') && state == cssCode && next == QLatin1Char('-')) {
            state = cssLineComment;
            ++i;
            found = true;
        } else if (ch == QLatin1Char('/') && state == cssCode && next == QLatin1Char('*')) {
            state = cssBlockComment;
            ++i;
            found = true;
        }
    }
    // The second test catches a line lying wholly inside a block comment, even an empty one, where
    // no delimiter sets found.
    return found || state == cssBlockComment;
}

QList<TCommentLine> FindCommentLines(const QStringList& lines)
{
    QList<TCommentLine> found;
    TCommentScanState state = cssCode;
    for (int i = 0; i < lines.size(); ++i) {
        // A "--" comment ends with its line; ScanCommentLine leaves that state set, so it is reset
        // here before the next line.
        if (state == cssLineComment)
            state = cssCode;
        // Taken before the scan, which overwrites state.
        const TCommentScanState start = state;
        if (ScanCommentLine(lines.at(i), state))
            found.append({i, start});
    }
    return found;
}

namespace {

void AddRun(QList<TCommentSegment>& runs, int start, int end, bool comment)
{
    if (end <= start)
        return;
    if (!runs.isEmpty() && runs.last().Comment == comment &&
        runs.last().Start + runs.last().Length == start) {
        runs.last().Length += end - start;
        return;
    }
    runs.append({start, end - start, comment});
}

} // namespace

QList<TCommentSegment> CommentSegments(const QString& text, TCommentScanState startState)
{
    // Only the text before the first CR or LF is split.
    qsizetype stop = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n')) {
            stop = i;
            break;
        }
    }
    const QString line = text.left(stop);
    const int length = int(line.size());
    QList<TCommentSegment> runs;
    int pos = 0;
    if (startState == cssBlockComment) {
        const int close = int(line.indexOf(QLatin1String("*/")));
        pos = close < 0 ? length : close + 2;
        AddRun(runs, 0, pos, true);
    }
    int plainFrom = pos;
    QChar quote;
    while (pos < length) {
        const QChar ch = line.at(pos);
        const QChar next = pos + 1 < length ? line.at(pos + 1) : QChar();
        // Comment marks inside quotes stay plain; a doubled quote closes and at once reopens the
        // quoted text.
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            ++pos;
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            ++pos;
        } else if (ch == QLatin1Char('-') && next == QLatin1Char('-')) {
            AddRun(runs, plainFrom, pos, false);
            AddRun(runs, pos, length, true);
            return runs;
        } else if (ch == QLatin1Char('/') && next == QLatin1Char('*')) {
            AddRun(runs, plainFrom, pos, false);
            const int close = int(line.indexOf(QLatin1String("*/"), pos + 1));
            const int end = close < 0 ? length : close + 2;
            AddRun(runs, pos, end, true);
            pos = plainFrom = end;
        } else {
            ++pos;
        }
    }
    AddRun(runs, plainFrom, length, false);
    return runs;
}
