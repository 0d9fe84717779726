// Speed of the object comparison of two schemas of N tables each (default 1,000) in two sample
// databases, one table different. Beside it, its peer: the 2N table scripts alone, as the
// comparison has them made, so the ratio shows what listing and pairing add.
//
// Build: cmake --build <dir> --target bench_compareobjects
// Run:   QT_QPA_PLATFORM=offscreen <dir>/bench/tools/bench_compareobjects [tables]

#include "../browser/benchschema.h"

#include "browser/objectscripttext.h"
#include "common/qzobjtype.h"
#include "editors/table/tableeditors.h"
#include "platform/db/sample/sampledriver.h"
#include "shell/fmain.h"
#include "tools/comparerun.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const int tables = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;

    const QTemporaryDir home;
    StartBenchRun(home);
    const QString second = QStringLiteral("sample:memory:comparebench2");
    auto keep1 = sample::SampleDatabase::open(kBenchDatabase);
    auto keep2 = sample::SampleDatabase::open(second);
    SeedBenchSchema(tables);
    SeedBenchSchema(tables, second);
    RegisterTableEditors();
    AppOption.ShowDDL = false;

    TfrmMain main{QStringList{}};
    main.FormCreate();
    TfrmObject* one = OpenBenchWindow();
    TfrmObject* two = OpenBenchWindow(second);
    {
        TqzQuery ddl;
        ddl.setConnection(two->Session().dbsMain);
        ddl.setSQL(QStringLiteral("ALTER TABLE BENCH_TABLE_00000 ADD (NOTE VARCHAR2(10))"));
        ddl.execSQL();
    }

    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    int differ = 0;
    CompareObjects(
        {one, QStringLiteral("BENCH @ 1"), QStringLiteral("BENCH")},
        {two, QStringLiteral("BENCH @ 2"), QStringLiteral("BENCH")}, {otTable}, CompareFilters{},
        [] { return false; }, [] {},
        [&](const CompareRow& row) {
            ++rows;
            differ += row.Result != CompareResult::Equal;
        });
    const double compareMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    const TqzScriptBatch batch1(*one);
    const TqzScriptBatch batch2(*two);
    for (int i = 0; i < tables; ++i) {
        const QString name = QStringLiteral("BENCH_TABLE_%1").arg(i, 5, 10, QLatin1Char('0'));
        CompareScriptOf(*two, otTable, QStringLiteral("BENCH"), name);
        CompareScriptOf(*one, otTable, QStringLiteral("BENCH"), name);
    }
    const double scriptsMs = timer.nsecsElapsed() / 1e6;

    std::printf("tables per schema                %d\n", tables);
    std::printf("comparison                       %10.1f ms (%d rows, %d not equal)\n", compareMs, rows,
                differ);
    std::printf("peer: the %d scripts alone     %10.1f ms\n", 2 * tables, scriptsMs);
    std::printf("ratio comparison / peer          %10.2f\n", compareMs / scriptsMs);
    return rows == tables && differ == 1 ? 0 : 1;
}
