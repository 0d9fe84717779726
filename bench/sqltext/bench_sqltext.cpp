// Formats and parses a large SQL and PL/SQL script built by repeating a realistic mix of
// packages, queries, DML and DDL, and prints the throughput for 1, 5 and 25 MB.
// Build in Release for figures that mean something:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target bench_sqltext && build/release/bench/sqltext/bench_sqltext

#include "sqltext/qzformat.h"
#include "sqltext/qzparse.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QString buildScript(const QString& mix, qsizetype bytes)
{
    QString script;
    script.reserve(bytes + mix.size());
    for (int copy = 0; script.size() < bytes; ++copy) {
        // Vary the names a little from copy to copy, as a real script would.
        QString part = mix;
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

struct Figures
{
    double formatSeconds = 0;
    double parseSeconds = 0;
    qsizetype outputSize = 0;
    int statements = 0;
    int parseErrors = 0;
};

Figures measure(const QString& script)
{
    Figures f;
    TqzFormatOption options;
    QElapsedTimer timer;
    timer.start();
    const QString formatted = FormatSQL(script, options);
    f.formatSeconds = timer.nsecsElapsed() / 1e9;
    f.outputSize = formatted.size();

    const QStringList statements = splitStatements(script);
    f.statements = static_cast<int>(statements.size());
    timer.restart();
    for (const QString& statement : statements) {
        QStringList lines = statement.split(u'\n');
        StripSQLComments(lines, false);
        TqzParseList selectItems, tables, orderItems;
        QStringList whereWords, groupItems, havingWords;
        QString viewName;
        try {
            ParseSQLStatement(lines.join(u'\n'), selectItems, tables, orderItems, whereWords, groupItems,
                              havingWords, QString(), viewName);
        } catch (const ESQLParseError&) {
            ++f.parseErrors;
        }
    }
    f.parseSeconds = timer.nsecsElapsed() / 1e9;
    return f;
}

} // namespace

int main()
{
#ifdef __GLIBC__
    // Keep freed memory in the process, so that every size measures the code rather than the
    // kernel handing out fresh pages for each large buffer.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    QFile file(QStringLiteral(QS_BENCH_MIX));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", QS_BENCH_MIX);
        return 1;
    }
    const QString mix = QString::fromUtf8(file.readAll());

    std::printf("%8s %12s %12s %12s %12s %11s %8s\n", "size", "format s", "format MB/s", "parse s",
                "parse MB/s", "statements", "refused");
    for (const int megabytes : {1, 5, 25}) {
        const QString script = buildScript(mix, qsizetype(megabytes) * 1024 * 1024);
        const double mb = script.toUtf8().size() / (1024.0 * 1024.0);
        Figures best;
        best.formatSeconds = best.parseSeconds = 1e9;
        for (int run = 0; run < 3; ++run) {
            const Figures f = measure(script);
            best.formatSeconds = std::min(best.formatSeconds, f.formatSeconds);
            best.parseSeconds = std::min(best.parseSeconds, f.parseSeconds);
            best.statements = f.statements;
            best.parseErrors = f.parseErrors;
        }
        std::printf("%6.1fMB %12.3f %12.1f %12.3f %12.1f %11d %8d\n", mb, best.formatSeconds,
                    mb / best.formatSeconds, best.parseSeconds, mb / best.parseSeconds, best.statements,
                    best.parseErrors);
    }
    return 0;
}
