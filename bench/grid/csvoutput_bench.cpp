// The data frame's CSV output of 1,000,000 rows x 10 columns from the sample database, through
// the frame's CSV command and its dialog: output speed in MB/s and the peak memory, next to
// the same output of 250,000 rows (memory stays flat when both peaks are alike), and the
// output alone of rows already fetched. The query computes its columns from a 1,000-row table
// (so the sample database's functions take a share); the same is measured over a stored table
// of 1,000,000 rows read as it lies.
//
// Build: cmake --build <dir> --target bench_csvoutput; run: <dir>/bench/grid/bench_csvoutput
// [--output-only]

#include "millionrows.h"
#include "processmemory.h"

#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "grid/fcsvsql.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

// CPU time of this thread: on a machine shared with other builds it tells more than the clock.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class BenchHost : public IDataFrameHost
{
public:
    TDataHostKind DataHostKind() const override { return TDataHostKind::SQLWindow; }
    IObjectWindow* ObjectWindow() const override { return nullptr; }
    void ReloadData() override {}
};

const QString kTenColumns = QStringLiteral(
    "SELECT A.N * 1000 + B.N AS ID, A.LABEL, B.LABEL AS LABEL2, A.N AS AN, B.N AS BN, A.N + B.N AS S, "
    "A.N * 2 AS D, B.N * 3 AS T, A.LABEL || '-' || B.N AS L3, 12.5 AS F FROM K A, K B");

// prefetched: the whole result is fetched before the clock starts, so the time is the
// output's own (the walk over held records, value text, quoting, encoding, file).
// A stored table of 1,000,000 rows x 10 columns as an application keeps them: codes, names,
// quantities, prices, a date; the query reads it as it lies (no expression per row).
const QString kStoredTable = QStringLiteral("SELECT * FROM ORDERS");

void CreateStoredTable(bench::MillionRows& data)
{
    TqzQuery setup;
    setup.setConnection(&data.connection);
    setup.setSQL(
        QStringLiteral("CREATE TABLE ORDERS (ID NUMBER(10), CODE VARCHAR2(12), CUSTOMER VARCHAR2(40), "
                       "ITEM VARCHAR2(20), QTY NUMBER(6), PRICE NUMBER(10,2), AMOUNT NUMBER(12,2), "
                       "RATE NUMBER, NOTE VARCHAR2(40), ORDERED DATE)"));
    setup.execSQL();
    setup.setSQL(QStringLiteral(
        "INSERT INTO ORDERS SELECT A.N * 1000 + B.N, 'C' || (A.N * 1000 + B.N), A.LABEL || ' Co., Ltd.', "
        "B.LABEL, B.N, A.N + 0.25, (A.N + 0.25) * B.N, B.N / 8, "
        "CASE WHEN MOD(B.N, 10) = 0 THEN 'rush, \"call first\"' END, DATE '2026-01-01' + MOD(A.N, 365) "
        "FROM K A, K B"));
    setup.execSQL();
    data.connection.commit();
}

void Run(bench::MillionRows& data, const QString& where, const QString& file, int quotation,
         bool prefetched = false, const QString& sql = kTenColumns, int encoding = 2)
{
    BenchHost host;
    TfraData frame(&host);
    frame.qryData().setConnection(&data.connection);
    frame.setTableName(QStringLiteral("BENCH.K"));
    frame.setSQL(sql + where);
    frame.Prepare();
    frame.Open();
    if (prefetched)
        frame.qryData().fetchAll();
    SetPrompter([&](QDialog& dialog) {
        if (auto* csv = qobject_cast<TfrmCSVSQL*>(&dialog)) {
            csv->txtSaveFile()->setText(file);
            csv->rdoQuotation()->button(quotation)->setChecked(true);
            csv->cmbEncoding()->setCurrentIndex(encoding);
            csv->btnOk()->click();
            return dialog.result();
        }
        return IDOK;
    });
    bench::resetPeak();
    const double before = bench::statusMiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = ThreadCpuSeconds();
    frame.btnCSVClick();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    const double megabytes = QFileInfo(file).size() / 1e6;
    std::printf("%-22s%s%s mode %d%s: %lld records, %.1f MB in %.2f s = %.1f MB/s (CPU %.2f s = %.1f MB/s); "
                "RSS before "
                "%.1f MiB, peak %.1f MiB\n",
                where.isEmpty() ? "1,000,000 rows" : "250,000 rows", sql == kStoredTable ? " (table)" : "",
                prefetched ? " (held)" : "", quotation, encoding == 2 ? "" : " Shift-JIS",
                (long long)frame.qryData().recordCount(), megabytes, seconds, megabytes / seconds, cpu,
                megabytes / cpu, before, bench::statusMiB("VmHWM:"));
    SetPrompter({});
}

// The share of the database: the same result fetched and walked, every value read as text.
void FetchOnly(bench::MillionRows& data, const QString& sql)
{
    TqzQuery query;
    query.setConnection(&data.connection);
    query.setSQL(sql);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = ThreadCpuSeconds();
    query.open();
    query.fetchAll();
    const qint64 fetched = timer.restart();
    const double fetchedCpu = ThreadCpuSeconds() - cpuStart;
    qint64 characters = 0;
    for (query.first(); !query.eof(); query.next())
        for (int i = 0; i < query.fieldCount(); ++i)
            characters += query.fields(i).asString().size();
    std::printf(
        "%sfetch alone: %lld ms (CPU %.0f ms); walk reading every value as text: %lld ms (CPU %.0f ms, "
        "%lld characters)\n",
        sql == kStoredTable ? "table: " : "", (long long)fetched, fetchedCpu * 1000,
        (long long)timer.elapsed(), (ThreadCpuSeconds() - cpuStart - fetchedCpu) * 1000,
        (long long)characters);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::MillionRows data(QStringLiteral("sample:memory:csvoutput"), QStringLiteral("label %1"));
    QTemporaryDir folder;
    AppOption.Encoding = 2;
    AppOption.CSVTitle = tmColumnName;
    // --output-only: the output of the million rows already fetched, alone (for profiling).
    if (app.arguments().contains(QStringLiteral("--output-only"))) {
        Run(data, QString(), folder.filePath("million.csv"), 2, true);
        return 0;
    }
    FetchOnly(data, kTenColumns);
    Run(data, QStringLiteral(" WHERE A.N < 250"), folder.filePath("quarter.csv"), 2);
    Run(data, QString(), folder.filePath("million.csv"), 2);
    Run(data, QString(), folder.filePath("million0.csv"), 0);
    Run(data, QString(), folder.filePath("held.csv"), 2, true);

    CreateStoredTable(data);
    FetchOnly(data, kStoredTable);
    Run(data, QString(), folder.filePath("table.csv"), 2, false, kStoredTable);
    Run(data, QString(), folder.filePath("table0.csv"), 0, false, kStoredTable);
    Run(data, QString(), folder.filePath("tableheld.csv"), 2, true, kStoredTable);

    // The text is ASCII, so the Shift-JIS output (built as text, then encoded) must have the
    // same bytes as the UTF-8 one (built as bytes from the fetched values).
    Run(data, QString(), folder.filePath("tablesjis.csv"), 2, false, kStoredTable, 0);
    QFile utf8(folder.filePath("table.csv"));
    QFile sjis(folder.filePath("tablesjis.csv"));
    const bool same =
        utf8.open(QIODevice::ReadOnly) && sjis.open(QIODevice::ReadOnly) && utf8.readAll() == sjis.readAll();
    std::printf("UTF-8 and Shift-JIS outputs of the table %s\n", same ? "are the same bytes" : "DIFFER");
    return same ? 0 : 1;
}
