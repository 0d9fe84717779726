// The SQL window on the sample database: time from Execute to the first rows of
// "SELECT * FROM" a table of 1,000,000 rows shown in the result tab, and the time of one key
// typed into a script of 100,000 lines (the key handled and the editor repainted).
//
// Build: cmake --build <dir> --target bench_sqlwindow
// Run:   QT_QPA_PLATFORM=offscreen <dir>/bench/sqlexec/bench_sqlwindow

#include "processmemory.h"

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/fsql.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// K holds the numbers 0 to 999, and joining it to itself without a condition gives 1000 x 1000
// rows. A.N * 1000 + B.N makes each ID distinct: A.N = 12 with B.N = 345 gives 12345, and the
// largest is 999999.
void FillMillionRows(TfrmObject& owner)
{
    owner.ExecuteSQL(QStringLiteral("CREATE TABLE K (N NUMBER(6), LABEL VARCHAR2(20))"));
    TqzQuery insert;
    insert.setConnection(owner.dbsMain());
    insert.setSQL(QStringLiteral("INSERT INTO K (N, LABEL) VALUES (:N, :L)"));
    // All 1,000 rows of K are bound as arrays and go out in the single execute below; the array
    // size, the loop bound and the execute count have to agree.
    insert.setArraySize(1000);
    for (int i = 0; i < 1000; ++i) {
        insert.params()[0].setValueAt(i, QVariant::fromValue<qlonglong>(i));
        insert.params()[1].setValueAt(i, QStringLiteral("label %1").arg(i));
    }
    insert.execute(1000);
    owner.ExecuteSQL(
        QStringLiteral("CREATE TABLE BIG (ID NUMBER(9), LABEL VARCHAR2(20), LABEL2 VARCHAR2(20))"));
    owner.ExecuteSQL(QStringLiteral("INSERT INTO BIG (ID, LABEL, LABEL2) "
                                    "SELECT A.N * 1000 + B.N, A.LABEL, B.LABEL FROM K A, K B"));
    owner.ExecuteSQL(QStringLiteral("COMMIT"));
}

// Takes its own copy, so sorting leaves the caller's order alone. The index is cut down to a whole
// number: for 400 values, 0.5 gives 199 (the lower middle one) and 0.99 gives 395. Needs at least
// one value and a share from 0 to 1.
double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first;
    // it also replaces a value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    qzdb::registerSampleDriver();
    QTemporaryDir home;
    qputenv("QUILLSTONE_CONFIG_DIR", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("QUILLSTONE_DATA_DIR", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("QUILLSTONE_DOCUMENTS_DIR", home.filePath(QStringLiteral("documents")).toLocal8Bit());
    InitializeCommonServices();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    {
        TfrmMain main({});
        main.FormCreate();
        main.resize(1400, 900);
        main.show();
        AppOption.TempDir = home.filePath(QStringLiteral("work")) + QLatin1Char('/');
        AppOption.SQLBuf = 32;
        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory:sqlwindowbench");
        TfrmObject* owner = CreateObjectWindow(logon);
        QElapsedTimer timer;
        timer.start();
        FillMillionRows(*owner);
        std::printf("table of 1,000,000 rows made in %.1f s\n", timer.elapsed() / 1000.0);

        auto* window = new TfrmSQL(&main);
        // Handles the events left from making the window, so that they don't count towards the
        // first run.
        QApplication::processEvents();
        for (int round = 1; round <= 5; ++round) {
            window->txtSQL()->Lines()->SetText(QStringLiteral("SELECT * FROM BIG"));
            window->txtSQL()->SetModified(round == 1);
            // Stays ahead of the trigger and outside the timing: QAction::trigger does nothing
            // while the action is disabled.
            window->actExecUpdate();
            timer.restart();
            window->actExec()->trigger();
            // Part of the measured time, since the rows count as shown only once the pending paint
            // events are handled.
            QApplication::processEvents();
            const qint64 ms = timer.elapsed();
            std::printf("run %d: Execute to first rows shown %lld ms (records held %d, first ID %s)\n", round,
                        ms, window->fraData()->qryData().recordCount(),
                        window->fraData()->qryData().fieldCount() > 0
                            ? qPrintable(window->fraData()->qryData().fields(0).asString())
                            : "-");
        }
        // The high-water mark covers the process since its start, filling the table included, but
        // not the long script built below.
        std::printf("peak memory after the runs: %.1f MiB\n", bench::statusMiB("VmHWM:"));

        QString script;
        for (int i = 0; i < 50000; ++i)
            script += QStringLiteral("SELECT COLUMN_%1, 'text %1' FROM TABLE_%1 WHERE ID = %1\r\n/\r\n")
                          .arg(i % 977);
        window->txtSQL()->Lines()->SetText(script);
        window->txtSQL()->setFocus();
        // With rows counted from 0, this is the SELECT line of i = 25000, with the caret inside
        // COLUMN_575.
        window->txtSQL()->SetRowCol(50000, 10); // the middle of the script
        QApplication::processEvents();
        std::vector<double> keys;
        const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz ");
        for (int i = 0; i < 400; ++i) {
            timer.restart();
            QTest::keyClick(window->txtSQL(), typed.at(i % typed.size()).toLatin1());
            // Paints at once; a mere update request could be merged with others.
            window->txtSQL()->repaint();
            QApplication::processEvents();
            keys.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("typing in 100,000 lines (%d rows): median %.2f ms, p99 %.2f ms, worst %.2f ms per key\n",
                    window->txtSQL()->Lines()->Count(), Percentile(keys, 0.5), Percentile(keys, 0.99),
                    *std::max_element(keys.begin(), keys.end()));
    }
    // Comes after the block above, whose end destroys the main window.
    SecretStore::setInstance(nullptr);
    FinalizeCommonServices();
    return 0;
}
