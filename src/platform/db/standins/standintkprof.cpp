/*
 * Turns a SQL trace file into a text report of parse, execute and fetch costs per statement.
 * RunTkprof drives it: ParseArguments yields an Options, ReadTrace folds the trace lines into a
 * TraceContents, Format renders that as one string, and only then is the output file opened. Each
 * cost figure passes through CallSums, which adds up single calls while reading and whole rows
 * while totalling. The Call values index the sums of a Statement, so reading, sorting and printing
 * all depend on the same order.
 */
#include "platform/db/standins/standintkprof.h"

#include "platform/db/qztracecall.h"
#include "platform/db/standins/standincommandline.h"
#include "platform/db/standins/standinfiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

// tkprof's command line: the trace and output files, then KEYWORD=value items.
TStandInGrammar TkprofGrammar()
{
    // Two positional values are the most the grammar takes; ParseArguments checks for itself that
    // both were given.
    TStandInGrammar grammar;
    grammar.positional = 2;
    grammar.extraArgument = QStringLiteral("LRM-00108: invalid positional parameter value '%1'");
    return grammar;
}

namespace {

// CallCount is both the size of the per-statement array and the mark of a sort key that reads no
// call, so it has to stay last.
enum Call { Parse, Execute, Fetch, CallCount };

// One call kind's sums.
struct CallSums
{
    qint64 count = 0;
    qint64 cpu = 0;     // microseconds
    qint64 elapsed = 0; // microseconds
    qint64 disk = 0;
    qint64 query = 0;
    qint64 current = 0;
    qint64 rows = 0;
    qint64 misses = 0;

    void add(const TTraceCallValues& v)
    {
        ++count;
        cpu += v.c;
        elapsed += v.e;
        disk += v.p;
        query += v.cr;
        current += v.cu;
        rows += v.r;
        misses += v.mis;
    }
    // Merges sums already made, count included, where the overload above counts a single call.
    void add(const CallSums& s)
    {
        count += s.count;
        cpu += s.cpu;
        elapsed += s.elapsed;
        disk += s.disk;
        query += s.query;
        current += s.current;
        rows += s.rows;
        misses += s.misses;
    }
};

// With aggregation this stands for all cursor blocks of equal text, user and depth; without it,
// for one block.
struct Statement
{
    QString text;
    QString sqlId;
    qint64 uid = 0;
    qint64 depth = 0;
    std::array<CallSums, CallCount> calls;
};

// A sort key: the call it reads (CallCount for the user id) and the figure.
struct SortKey
{
    // Has to be lower case, because only the user's spelling is lowered before the two are
    // compared.
    const char* code;
    Call call;
    // Null for the user id key, so SortValue must test the call before it uses this pointer.
    qint64 CallSums::*field;
};

// The lookup takes begin() and end() from separate calls, which works because each call returns
// the same static vector.
const std::vector<SortKey>& SortKeys()
{
    static const std::vector<SortKey> keys = {
        {"prscnt", Parse, &CallSums::count},    {"prscpu", Parse, &CallSums::cpu},
        {"prsela", Parse, &CallSums::elapsed},  {"prsdsk", Parse, &CallSums::disk},
        {"prsqry", Parse, &CallSums::query},    {"prscu", Parse, &CallSums::current},
        {"prsmis", Parse, &CallSums::misses},   {"execnt", Execute, &CallSums::count},
        {"execpu", Execute, &CallSums::cpu},    {"exeela", Execute, &CallSums::elapsed},
        {"exedsk", Execute, &CallSums::disk},   {"exeqry", Execute, &CallSums::query},
        {"execu", Execute, &CallSums::current}, {"exerow", Execute, &CallSums::rows},
        {"exemis", Execute, &CallSums::misses}, {"fchcnt", Fetch, &CallSums::count},
        {"fchcpu", Fetch, &CallSums::cpu},      {"fchela", Fetch, &CallSums::elapsed},
        {"fchdsk", Fetch, &CallSums::disk},     {"fchqry", Fetch, &CallSums::query},
        {"fchcu", Fetch, &CallSums::current},   {"fchrow", Fetch, &CallSums::rows},
        {"userid", CallCount, nullptr},
    };
    return keys;
}

qint64 SortValue(const Statement& s, const SortKey& key)
{
    return key.call == CallCount ? s.uid : s.calls[key.call].*key.field;
}

// The defaults apply when an option is not given: SYS statements are listed, equal statements are
// merged, and an empty print means no limit. print=0 is a real limit that lists no statement but
// leaves the totals in place.
struct Options
{
    QString traceFile;
    QString outputFile;
    std::vector<SortKey> sort;
    bool sys = true;
    bool aggregate = true;
    std::optional<qint64> print;
};

QString Usage()
{
    return QStringLiteral("Usage: tkprof tracefile outputfile [explain= ] [table= ]\n"
                          "              [print= ] [insert= ] [sys= ] [sort= ]\n"
                          "  print=integer    List only the first 'integer' SQL statements.\n"
                          "  aggregate=yes|no\n"
                          "  sys=no           TKPROF does not list SQL statements run as user SYS.\n"
                          "  waits=yes|no     Record summary for any wait events found in the trace file.\n"
                          "  sort=option      Set of zero or more of the following sort options:\n"
                          "    prscnt  prscpu  prsela  prsdsk  prsqry  prscu  prsmis\n"
                          "    execnt  execpu  exeela  exedsk  exeqry  execu  exerow  exemis\n"
                          "    fchcnt  fchcpu  fchela  fchdsk  fchqry  fchcu  fchrow  userid\n"
                          "  explain= and table= are not available for the sample database.\n");
}

// Case does not matter; a value other than yes or no gives nullopt, which the caller turns into an
// error.
std::optional<bool> YesNo(const QString& value)
{
    if (value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// The options, or the message that refuses them.
std::optional<Options> ParseArguments(const QStringList& arguments, QString& error)
{
    Options o;
    TStandInCommandLine commandLine(TkprofGrammar());
    // Runs for each keyword item while Parse walks the arguments. The code after a Fail relies on
    // it leaving by exception: flag and key are dereferenced with no further check. The exception
    // ends in the catch below, which hands its lines to the caller.
    const auto take = [&](const TStandInItem& item) {
        const QString name = item.keyword.toLower();
        const QString& value = item.value;
        const auto notAllowed = [&](const QString& shown) {
            commandLine.Fail(
                QStringLiteral("LRM-00121: '%1' is not an allowable value for '%2'").arg(shown, name));
        };
        if (name == QLatin1String("sys") || name == QLatin1String("aggregate") ||
            name == QLatin1String("waits")) {
            const std::optional<bool> flag = YesNo(value);
            if (!flag)
                notAllowed(value);
            if (name == QLatin1String("sys"))
                o.sys = *flag;
            else if (name == QLatin1String("aggregate"))
                o.aggregate = *flag;
        } else if (name == QLatin1String("print")) {
            bool ok = false;
            const qint64 n = value.toLongLong(&ok);
            if (!ok || n < 0)
                notAllowed(value);
            o.print = n;
        } else if (name == QLatin1String("sort")) {
            // Keys pile up over the list and over repeated sort items, and Format adds their
            // figures together. With sort=prsela,exeela,fchela statements are ranked by their
            // whole elapsed time; a key given twice weighs double.
            for (const QString& code : TStandInCommandLine::ListValues(value)) {
                const auto key = std::find_if(SortKeys().begin(), SortKeys().end(), [&](const SortKey& k) {
                    return code.toLower() == QLatin1String(k.code);
                });
                if (key == SortKeys().end())
                    notAllowed(code);
                o.sort.push_back(*key);
            }
        } else if (name == QLatin1String("explain") || name == QLatin1String("table")) {
            commandLine.Fail(
                QStringLiteral("LRM-00101: '%1' is not available for the sample database").arg(name));
        } else {
            commandLine.Fail(QStringLiteral("LRM-00101: unknown parameter name '%1'").arg(item.keyword));
        }
    };
    try {
        commandLine.Parse(arguments, take);
        if (commandLine.Positional().size() < 2)
            commandLine.Fail(QStringLiteral("LRM-00108: the trace file and the output file must be given"));
    } catch (const EStandInParams& e) {
        error = e.lines();
        return std::nullopt;
    }
    // Both at() calls depend on the size check above. The suffix test looks at the file name
    // alone: "report" becomes "report.prf", "report.txt" stays, and a dot in a directory name does
    // not count.
    o.traceFile = commandLine.Positional().at(0);
    o.outputFile = commandLine.Positional().at(1);
    // tkprof names its output ".prf" when the name has no suffix.
    if (QFileInfo(o.outputFile).suffix().isEmpty())
        o.outputFile += QStringLiteral(".prf");
    return o;
}

struct TraceContents
{
    std::vector<Statement> statements;
    qint64 lines = 0;
    qint64 sessions = 0;
    // -1 means that no call with a time has been seen, and Format then prints 0 elapsed seconds.
    qint64 firstTim = -1;
    qint64 lastTim = -1;
};

// Makes one pass over the lines. A cursor header creates or finds a statement and ties the cursor
// number to it; later call lines find their statement through that number, so a header has to come
// before its calls.
TraceContents ReadTrace(const QStringList& lines, bool aggregate)
{
    TraceContents t;
    t.lines = lines.size();
    // Both maps hold indexes, not pointers, because the statement vector may move its elements as
    // it grows.
    QHash<QString, int> cursors; // cursor number -> statement
    QHash<QString, int> byText;  // text, user and depth -> statement
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(QLatin1String("*** SESSION ID:("))) {
            ++t.sessions;
            // Cursor numbers do not carry over into the next session, so calls there cannot be
            // charged to an old statement. byText is kept, and the same statement run in two
            // sessions still adds up in one entry.
            cursors.clear();
        } else if (IsCursorHeader(line)) {
            const TTraceCursorBlock block = ReadCursorBlock(lines, i);
            // Continues from the end of the block; the loop's own ++i then steps to the line after
            // it.
            i = block.end;
            Statement s;
            // toLongLong gives 0 for text that is not a number, so such a depth counts as top
            // level and such a uid as SYS.
            s.depth = block.Field(QStringLiteral("dep")).toLongLong();
            s.uid = block.Field(QStringLiteral("uid")).toLongLong();
            s.sqlId = block.Field(QStringLiteral("sqlid"));
            s.text = block.text.join(QLatin1Char('\n'));
            // The separators keep the numbers apart: uid 1 at depth 12 and uid 11 at depth 2 would
            // otherwise both start with 112.
            const QString key = QStringLiteral("%1\x1f%2\x1f").arg(s.uid).arg(s.depth) + s.text;
            // Without aggregation the index is -1 for each block, so a repeated statement gets a
            // new entry each time.
            int index = aggregate ? byText.value(key, -1) : -1;
            if (index < 0) {
                index = static_cast<int>(t.statements.size());
                t.statements.push_back(s);
                byText.insert(key, index);
            }
            // A cursor number used again replaces its earlier entry, so later calls go to the
            // newer statement.
            cursors.insert(block.cursor, index);
        } else if (const TTraceCallHead head = ReadCallHead(line); head.kind != TTraceCallKind::None) {
            const TTraceCallValues v = ParseCallLine(line);
            // This comes before the cursor lookup, so calls without a statement still widen the
            // elapsed span. lastTim is the last time in file order, not the largest one.
            if (v.tim > 0) {
                if (t.firstTim < 0)
                    t.firstTim = v.tim;
                t.lastTim = v.tim;
            }
            // A call of a cursor parsed before tracing began has no statement to go with.
            const int index = cursors.value(head.cursor, -1);
            if (index < 0)
                continue;
            // None was ruled out by the branch condition; a kind that is neither Parse nor Exec is
            // booked as a fetch.
            const Call call = head.kind == TTraceCallKind::Parse  ? Parse
                              : head.kind == TTraceCallKind::Exec ? Execute
                                                                  : Fetch;
            t.statements[static_cast<size_t>(index)].calls[call].add(v);
        }
    }
    return t;
}

// Two decimals are kept: 1234567 microseconds print as 1.23, and 4000 print as 0.00.
QString Seconds(qint64 microseconds)
{
    return QString::number(static_cast<double>(microseconds) / 1e6, 'f', 2);
}

// The widths here must match the heading and the rule in CallTable. They are minimums, so a longer
// number is printed whole and pushes the rest of its line to the right.
QString CallLine(const QString& label, const CallSums& s)
{
    return QStringLiteral("%1 %2  %3 %4 %5 %6 %7  %8\n")
        .arg(label, -7)
        .arg(s.count, 6)
        .arg(Seconds(s.cpu), 8)
        .arg(Seconds(s.elapsed), 10)
        .arg(s.disk, 10)
        .arg(s.query, 10)
        .arg(s.current, 10)
        .arg(s.rows, 10);
}

QString CallTable(const std::array<CallSums, CallCount>& calls)
{
    const QString rule =
        QStringLiteral("------- ------  -------- ---------- ---------- ---------- ----------  ----------\n");
    // The total is worked out here from the three rows, so callers pass only the per-call sums.
    CallSums total;
    for (const CallSums& s : calls)
        total.add(s);
    QString text =
        QStringLiteral("call     count       cpu    elapsed       disk      query    current        rows\n") +
        rule + CallLine(QStringLiteral("Parse"), calls[Parse]) +
        CallLine(QStringLiteral("Execute"), calls[Execute]) +
        CallLine(QStringLiteral("Fetch"), calls[Fetch]) + rule + CallLine(QStringLiteral("total"), total);
    text += QStringLiteral("\nMisses in library cache during parse: %1\n").arg(calls[Parse].misses);
    // Execute misses get a line only when there are some, while the parse line above is printed
    // even for 0.
    if (calls[Execute].misses > 0)
        text += QStringLiteral("Misses in library cache during execute: %1\n").arg(calls[Execute].misses);
    return text;
}

QString Count(qint64 n, const QString& what)
{
    return QStringLiteral("%1  %2\n").arg(n, 8).arg(what);
}

// Builds the whole report in memory: heading, legend, one section per listed statement, then the
// overall totals. It touches no file, so the caller can finish it before opening the output.
QString Format(const Options& o, const TraceContents& t)
{
    const QString stars = QString(80, QLatin1Char('*')) + QLatin1Char('\n');
    QStringList codes;
    for (const SortKey& key : o.sort)
        codes << QString::fromLatin1(key.code);
    const QString sortText = codes.isEmpty() ? QStringLiteral("default") : codes.join(QStringLiteral("  "));

    // The C locale keeps day and month names in English whatever the user's settings are.
    QString text = QStringLiteral("TKPROF (sample database) on %1\n\n")
                       .arg(QLocale::c().toString(QDateTime::currentDateTime(),
                                                  QStringLiteral("ddd MMM d HH:mm:ss yyyy")));
    // Both values go into a single arg call, so a "%2" within the trace file name is not taken for
    // a placeholder.
    text += QStringLiteral("Trace file: %1\nSort options: %2\n").arg(o.traceFile, sortText);
    text += stars +
            QStringLiteral("count    = number of times OCI procedure was executed\n"
                           "cpu      = cpu time in seconds executing \n"
                           "elapsed  = elapsed time in seconds executing\n"
                           "disk     = number of physical reads of buffers from disk\n"
                           "query    = number of buffers gotten for consistent read\n"
                           "current  = number of buffers gotten in current mode (usually for update)\n"
                           "rows     = number of rows processed by the fetch or execute call\n") +
            stars;

    // Statements in the order the sort asks (by the sum of its keys, largest first), else as
    // the trace file holds them.
    std::vector<const Statement*> listed;
    // The list points into t.statements, which must not change while the report is built.
    for (const Statement& s : t.statements)
        if (o.sys || s.uid != 0)
            listed.push_back(&s);
    if (!o.sort.empty()) {
        // Sums of 5000 and 20000 microseconds for two keys give 25000 and rank ahead of 12000 plus
        // 3000. The userid key adds the user id itself to that sum.
        const auto value = [&](const Statement* s) {
            qint64 sum = 0;
            for (const SortKey& key : o.sort)
                sum += SortValue(*s, key);
            return sum;
        };
        // The stable sort leaves statements with equal sums in trace order.
        std::stable_sort(listed.begin(), listed.end(),
                         [&](const Statement* a, const Statement* b) { return value(a) > value(b); });
    }
    // Cutting comes after filtering and sorting, so print=10 with a sort key gives the ten highest
    // of the statements that may be listed.
    if (o.print && static_cast<qint64>(listed.size()) > *o.print)
        listed.resize(static_cast<size_t>(*o.print));

    for (const Statement* s : listed) {
        text += QStringLiteral("\nSQL ID: %1 Plan Hash: 0\n\n").arg(s->sqlId);
        text += s->text + QStringLiteral("\n\n\n");
        text += CallTable(s->calls);
        text += QStringLiteral("Parsing user id: %1").arg(s->uid);
        if (s->depth > 0)
            text += QStringLiteral("     (recursive depth: %1)").arg(s->depth);
        text += QStringLiteral("\n") + stars;
    }

    // The totals run over t.statements, not the listed ones, so sys=no and print=n shorten the
    // sections above without changing any figure below.
    qint64 user = 0;
    qint64 internal = 0;
    std::array<CallSums, CallCount> top{};
    std::array<CallSums, CallCount> recursive{};
    // Used as a set of texts alone. One text run by uid 0 and by uid 85 makes two statements but
    // one unique statement.
    QHash<QString, bool> unique;
    for (const Statement& s : t.statements) {
        (s.uid == 0 ? internal : user) += 1;
        unique.insert(s.text, true);
        for (int c = 0; c < CallCount; ++c)
            (s.depth > 0 ? recursive : top)[c].add(s.calls[c]);
    }
    text += QStringLiteral("\n\n\nOVERALL TOTALS FOR ALL NON-RECURSIVE STATEMENTS\n\n") + CallTable(top);
    text += QStringLiteral("\n\nOVERALL TOTALS FOR ALL RECURSIVE STATEMENTS\n\n") + CallTable(recursive);
    // User and internal count the entries ReadTrace made, so aggregate=no raises them when
    // statements repeat. The times are in microseconds and the division drops the fraction: a span
    // of 2999999 prints as 2 seconds.
    text += QStringLiteral("\n") + Count(user, QStringLiteral("user  SQL statements in trace file.")) +
            Count(internal, QStringLiteral("internal SQL statements in trace file.")) +
            Count(user + internal, QStringLiteral("SQL statements in trace file.")) +
            Count(unique.size(), QStringLiteral("unique SQL statements in trace file.")) +
            Count(t.sessions, QStringLiteral("sessions in tracefile.")) +
            Count(t.lines, QStringLiteral("lines in trace file.")) +
            Count(t.firstTim < 0 ? 0 : (t.lastTim - t.firstTim) / 1000000,
                  QStringLiteral("elapsed seconds in trace file.")) +
            QStringLiteral("\n\n");
    return text;
}

} // namespace

// Every failure writes its message to err and returns 1; the usage text is added only when the
// arguments are at fault.
int RunTkprof(const QStringList& arguments, QTextStream& err)
{
    if (arguments.isEmpty()) {
        err << Usage();
        return 1;
    }
    QString error;
    const std::optional<Options> options = ParseArguments(arguments, error);
    if (!options) {
        err << error << "\n" << Usage();
        return 1;
    }
    QFile trace(options->traceFile);
    if (!trace.open(QIODevice::ReadOnly)) {
        err << "could not open trace file " << options->traceFile << "\n";
        return 1;
    }
    QString content = QString::fromUtf8(trace.readAll());
    // Windows line ends are reduced first so that no line keeps a trailing carriage return, which
    // would end up in the statement texts.
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = content.split(QLatin1Char('\n'));
    // A final newline leaves an empty last item: "a\nb\n" splits into three but has two lines. An
    // empty file comes out as 0 lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The report is complete before the output is opened, so an unreadable trace leaves an
    // existing output file untouched.
    const QString text = Format(*options, ReadTrace(lines, options->aggregate));

    QFile output;
    const QByteArray bytes = text.toUtf8();
    if (!OpenStandInOutput(output, options->outputFile)) {
        err << "could not open output file " << options->outputFile << "\n";
        return 1;
    }
    // QFile buffers its writes, so a full disk may show only at the flush. On failure the partial
    // file is removed rather than left to pass for a finished report.
    if (output.write(bytes) != bytes.size() || !output.flush()) {
        err << "could not write output file " << options->outputFile << "\n";
        output.close();
        output.remove();
        return 1;
    }
    return 0;
}
