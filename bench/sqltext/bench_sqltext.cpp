// Throughput of the SQL text services on a realistic script of about 10 MB: the tests' corpus
// of queries, DML, DDL and PL/SQL units (joins, subqueries, CASE, MERGE, WITH, analytic
// functions, CONNECT BY, q-quotes, doubled quotes, comments everywhere), repeated with names
// varied from copy to copy. Prints MB/s (UTF-8 megabytes of the script per second) of
//   - the lexer (every token of the script),
//   - the formatter (the whole script, default options),
//   - the comment stripper and the statement parser (tolerant mode), statement by statement,
//   - the bind-name scan of the data-access layer (statement by statement).
//
// Figures on the shared development machine (Release, best of three, 10.0 MB, 56574 statements),
// before the shared lexer and after it:
//                               before      after
//   lexer (every token)             -   248 MB/s   (token list: 174 MB/s)
//   formatter                  55 MB/s    40 MB/s
//   comment stripper          236 MB/s   139 MB/s
//   statement parser          122 MB/s    84 MB/s
//   bind-name scan            270 MB/s   300 MB/s
// Goals: lexer at least 100 MB/s, formatter at least 20 MB/s.
//
// With --first-pass [MB] it formats a script of that size (10 MB unless given) once, in this
// fresh process, as a user formatting a large script does, and then hands the same script to
// python3-sqlparse (sqlparse.format, reindent) when the system's python3 has it. Figures on the
// shared machine (Release, loaded): 10 MB 0.21 s, 26-48 MB/s (before the tokens were read into a
// reused buffer and the output asked for huge pages: 1.74 s, 5.8 MB/s); 1 MB 22-38 MB/s;
// python3-sqlparse 0.16-0.19 MB/s. Instructions of the first pass on 10 MB (callgrind,
// --toggle-collect='FormatSQL*', divided by the script's bytes): 269 a byte, 140 since the
// output is written into a reserved buffer, keywords are looked up by hash and the lexer takes
// white space and plain names first; 116 since the token window is filled in batches and
// blanks and line breaks that need no steps of a word are written straight from the scan.
// Measured again in a Release build at -O2 (CMAKE_CXX_FLAGS_RELEASE="-O2 -g1 -DNDEBUG"), where the
// same code counts 1,478,730,244: 1,185,931,125 instructions, 140.5 -> 112.7 a byte, since the
// lexer's batch loop takes blanks, names and plain punctuation with its state in registers and
// ASCII names eight characters at a time, words are copied and cased in fixed-size pieces (SSE2),
// a keyword is hashed only where its length and first and last letters fit, a token is found
// from its index with one multiply and a look-ahead right behind a separator starts at the next
// token. 99.4 a byte (1,045,869,885) since a separator's step, the cased copy of a word, its
// keyword lookup, put() and the runs of blanks are inlined into the scan and the rare work of
// the statement end and the line-comment break is kept out of line.
//
// Build in Release for figures that mean something:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target bench_sqltext && build/release/bench/sqltext/bench_sqltext

#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "sqltext/qzformat.h"
#include "sqltext/qzparse.h"
#ifdef QS_BENCH_LEXER
#include "sqltext/lexer/sqllexer.h"
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __unix__
#include <sys/resource.h>
#endif

namespace {

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString buildScript(const QString& mix, qsizetype bytes)
{
    QString script;
    script.reserve(bytes + mix.size());
    for (int copy = 0; script.size() < bytes; ++copy) {
        // Vary the names a little from copy to copy, as a real script would.
        QString part = mix;
        part.replace(QStringLiteral("tea_pkg"), QStringLiteral("tea_pkg_%1").arg(copy));
        part.replace(QStringLiteral("emp_pkg"), QStringLiteral("emp_pkg_%1").arg(copy));
        script += part;
    }
    return script;
}

// Statements as an SQL window hands them over: a PL/SQL unit or block up to its "/" line,
// anything else up to the semicolon that ends a line.
QStringList splitStatements(const QString& script)
{
    static const QRegularExpression plsql(
        QStringLiteral("^\\s*(CREATE\\s+(OR\\s+REPLACE\\s+)?(PACKAGE|PROCEDURE|FUNCTION|TRIGGER|TYPE)"
                       "|DECLARE|BEGIN)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    const QStringList units = script.split(QRegularExpression(QStringLiteral("\\n/\\n")));
    for (const QString& unit : units) {
        if (plsql.match(unit).hasMatch()) {
            statements << unit;
            continue;
        }
        for (const QString& statement : unit.split(QStringLiteral(";\n"))) {
            if (!statement.trimmed().isEmpty())
                statements << statement;
        }
    }
    return statements;
}

// Best of three runs, in seconds.
double best(const std::function<void()>& run)
{
    double seconds = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        seconds = std::min(seconds, timer.nsecsElapsed() / 1e9);
    }
    return seconds;
}

qsizetype g_sink = 0; // keeps the work from being optimised away

// Page faults of this process so far (minor, that is memory handed out fresh).
long pageFaults()
{
#ifdef __unix__
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
#else
    return 0;
#endif
}

QString mixedScript()
{
    QString mix = readFile(QStringLiteral(QS_BENCH_DATA "/mixed_script.sql"));
    const QDir corpus(QStringLiteral(QS_BENCH_DATA "/corpus"));
    for (const QString& name : corpus.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        mix += u'\n' + readFile(corpus.filePath(name));
    return mix;
}

// The formatter's first pass in this process, next to python3-sqlparse on the same script.
int firstPass(double megabytes)
{
    const QString mix = mixedScript();
    if (mix.size() < 1000)
        return 1;
    const QString script = buildScript(mix, qsizetype(megabytes * 1024 * 1024));
    const QByteArray utf8 = script.toUtf8();
    const double mb = utf8.size() / (1024.0 * 1024.0);
    TqzFormatOption options;
    const long faultsBefore = pageFaults();
    QElapsedTimer timer;
    timer.start();
    g_sink += FormatSQL(script, options).size();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long faults = pageFaults() - faultsBefore;
    std::printf("first pass, %.1f MB: formatter %.3f s, %.1f MB/s, %ld page faults\n", mb, seconds,
                mb / seconds, faults);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.sql"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(utf8) != utf8.size())
        return 1;
    file.close();
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, time, sqlparse\n"
                               "text = open(sys.argv[1], encoding='utf-8').read()\n"
                               "start = time.time()\n"
                               "sqlparse.format(text, reindent=True, keyword_case='upper')\n"
                               "print(time.time() - start)\n"),
                path});
    if (!peer.waitForFinished(-1) || peer.exitCode() != 0) {
        std::printf("python3-sqlparse: not run (%s)\n", peer.readAllStandardError().trimmed().constData());
        return g_sink == 42 ? 1 : 0;
    }
    const double peerSeconds = peer.readAllStandardOutput().trimmed().toDouble();
    std::printf("python3-sqlparse: %.3f s, %.2f MB/s; formatter %.1fx as fast\n", peerSeconds,
                mb / peerSeconds, peerSeconds / seconds);
    return g_sink == 42 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--first-pass")
        return firstPass(argc > 2 ? QByteArray(argv[2]).toDouble() : 10.0);
#ifdef __GLIBC__
    // Keep freed memory in the process, so that the figures measure the code rather than the
    // kernel handing out fresh pages for each large buffer.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    const QString mix = mixedScript();
    if (mix.size() < 1000) {
        std::fprintf(stderr, "cannot read the corpus under %s\n", QS_BENCH_DATA);
        return 1;
    }

    const QString script = buildScript(mix, 10 * 1024 * 1024);
    const double mb = script.toUtf8().size() / (1024.0 * 1024.0);
    const QStringList statements = splitStatements(script);
    std::printf("script %.1f MB, %lld statements\n", mb, static_cast<long long>(statements.size()));
    std::printf("%-28s %10s %10s\n", "", "seconds", "MB/s");
    const auto report = [mb](const char* what, double seconds) {
        std::printf("%-28s %10.3f %10.1f\n", what, seconds, mb / seconds);
    };

#ifdef QS_BENCH_LEXER
    report("lexer (every token)", best([&] {
               SqlLexer lexer(script, true);
               SqlToken token;
               qsizetype count = 0;
               while (lexer.next(token))
                   ++count;
               g_sink += count;
           }));
    report("lexer into a token list", best([&] { g_sink += LexSql(script, true).size(); }));
#endif

    TqzFormatOption options;
    report("formatter", best([&] { g_sink += FormatSQL(script, options).size(); }));

    QStringList stripped;
    report("comment stripper", best([&] {
               stripped.clear();
               for (const QString& statement : statements) {
                   QStringList lines = statement.split(u'\n');
                   StripSQLComments(lines, false);
                   stripped << lines.join(u'\n');
               }
           }));

    report("statement parser", best([&] {
               for (const QString& statement : std::as_const(stripped)) {
                   TqzParseList selectItems, tables, orderItems;
                   QStringList whereWords, groupItems, havingWords;
                   QString viewName;
                   try {
                       ParseSQLStatement(statement, selectItems, tables, orderItems, whereWords, groupItems,
                                         havingWords, QString(), viewName);
                   } catch (const ESQLParseError&) {
                   }
                   g_sink += tables.Count();
               }
           }));

    report("bind-name scan", best([&] {
               for (const QString& statement : statements)
                   g_sink += ParseParamNames(statement).size();
           }));
    return g_sink == 42 ? 1 : 0;
}
