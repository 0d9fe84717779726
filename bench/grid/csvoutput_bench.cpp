// The data frame's CSV output of 1,000,000 rows x 10 columns from the sample database, through
// the frame's CSV command and its dialog: output speed in MB/s and the peak memory, next to
// the same output of 250,000 rows (memory stays flat when both peaks are alike).
//
// Build: cmake --build <dir> --target bench_csvoutput; run: <dir>/bench/grid/bench_csvoutput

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
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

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

void Run(bench::MillionRows& data, const QString& where, const QString& file, int quotation)
{
    BenchHost host;
    TfraData frame(&host);
    frame.qryData().setConnection(&data.connection);
    frame.setTableName(QStringLiteral("BENCH.K"));
    frame.setSQL(kTenColumns + where);
    frame.Prepare();
    frame.Open();
    SetPrompter([&](QDialog& dialog) {
        if (auto* csv = qobject_cast<TfrmCSVSQL*>(&dialog)) {
            csv->txtSaveFile()->setText(file);
            csv->rdoQuotation()->button(quotation)->setChecked(true);
            csv->cmbEncoding()->setCurrentIndex(2);
            csv->btnOk()->click();
            return dialog.result();
        }
        return IDOK;
    });
    bench::resetPeak();
    const double before = bench::statusMiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    frame.btnCSVClick();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double megabytes = QFileInfo(file).size() / 1e6;
    std::printf(
        "%-22s mode %d: %lld records, %.1f MB in %.2f s = %.1f MB/s; RSS before %.1f MiB, peak %.1f MiB\n",
        where.isEmpty() ? "1,000,000 rows" : "250,000 rows", quotation,
        (long long)frame.qryData().recordCount(), megabytes, seconds, megabytes / seconds, before,
        bench::statusMiB("VmHWM:"));
    SetPrompter({});
}

// The share of the database: the same result fetched and walked, every value read as text.
void FetchOnly(bench::MillionRows& data)
{
    TqzQuery query;
    query.setConnection(&data.connection);
    query.setSQL(kTenColumns);
    QElapsedTimer timer;
    timer.start();
    query.open();
    query.fetchAll();
    const qint64 fetched = timer.restart();
    qint64 characters = 0;
    for (query.first(); !query.eof(); query.next())
        for (int i = 0; i < query.fieldCount(); ++i)
            characters += query.fields(i).asString().size();
    std::printf("fetch alone: %lld ms; walk reading every value as text: %lld ms (%lld characters)\n",
                (long long)fetched, (long long)timer.elapsed(), (long long)characters);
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
    FetchOnly(data);
    Run(data, QStringLiteral(" WHERE A.N < 250"), folder.filePath("quarter.csv"), 2);
    Run(data, QString(), folder.filePath("million.csv"), 2);
    Run(data, QString(), folder.filePath("million0.csv"), 0);
    return 0;
}
