// A 20 MB string literal in a script: the memory the process gains (peak resident size) while
// the script runner inserts it into a CLOB, beside the same value inserted as a bind
// variable, both as multiples of the value's size (goal: the literal in proportion to it,
// a few times the value, not tens).
//
// Build: cmake --build <dir> --target sampleliteralbench; run: <dir>/bench/db/sampleliteralbench

#include "processmemory.h"

#include "benchlogon.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/qzsqlrunner.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

namespace {

using bench::resetPeak;
using bench::statusMiB;

constexpr int Characters = 20 * 1024 * 1024;

struct Figure
{
    double gainMiB = 0;
    double seconds = 0;
};

template <class Step> Figure measure(Step step)
{
    const double before = statusMiB("VmRSS:");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    step();
    return {statusMiB("VmHWM:") - before, timer.nsecsElapsed() / 1e9};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const QString identifier = QStringLiteral("sample:memory:literal");
    TqzConnection connection;
    const auto database = OpenBenchConnection(connection, identifier);
    {
        TqzQuery create;
        create.setConnection(&connection);
        create.setSQL(QStringLiteral("CREATE TABLE BIG (ID NUMBER, TEXT CLOB)"));
        create.execSQL();
    }
    const double valueMiB = Characters / 1048576.0;

    const Figure bound = measure([&] {
        TqzQuery insert;
        insert.setConnection(&connection);
        insert.setSQL(QStringLiteral("INSERT INTO BIG VALUES (1, :TEXT)"));
        insert.params()[0].setDataType(TFieldType::ftWideMemo);
        insert.params()[0].setValue(QString(Characters, QLatin1Char('x')));
        insert.execSQL();
    });
    const Figure literal = measure([&] {
        TqzSqlRunner runner(connection);
        QString output;
        QTextStream out(&output);
        QString script = QStringLiteral("INSERT INTO BIG VALUES (2, '");
        script += QString(Characters, QLatin1Char('y'));
        script += QStringLiteral("');\n");
        runner.run(script, out);
        out.flush();
        if (runner.failures() > 0)
            std::printf("the literal failed: %s\n", qPrintable(output.left(300)));
    });
    std::printf("value of %.0f MiB (%d characters)\n", valueMiB, Characters);
    std::printf("bind variable: +%.0f MiB peak (%.1f x the value), %.2f s\n", bound.gainMiB,
                bound.gainMiB / valueMiB, bound.seconds);
    std::printf("script literal: +%.0f MiB peak (%.1f x the value), %.2f s\n", literal.gainMiB,
                literal.gainMiB / valueMiB, literal.seconds);
    std::printf("literal / bind: %.2f\n", literal.gainMiB / bound.gainMiB);
    return 0;
}
