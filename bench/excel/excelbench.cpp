// Writes a range of rows by 10 columns (texts, numbers, dates, one text-format column) into a
// new workbook, saves it and prints the time taken and the peak memory above the input rows.
// Next to it, in the same run, openpyxl's write-only mode writes the same rows (when the
// system's python3 has openpyxl).
// Usage: excelbench [rows] [output.xlsx]   (rows: 1,000,000 unless given)
#include "platform/excel/excelworkbook.h"

#include "processmemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The same rows as main() makes, written by openpyxl's write-only workbook; prints
// "<seconds> <peak MiB> <peak MiB before the workbook>".
const char* const kOpenpyxl = R"(
import datetime, resource, sys, time
import openpyxl
from openpyxl.cell import WriteOnlyCell
rows, path = int(sys.argv[1]), sys.argv[2]
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
start = time.time()
book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet("Sheet1")
for c in range(10):
    sheet.column_dimensions[openpyxl.utils.get_column_letter(c + 1)].width = 14
day = datetime.date(2024, 1, 1)
for r in range(rows):
    code = WriteOnlyCell(sheet, "%04d" % (r % 1000))
    code.number_format = "@"
    sheet.append(["EMP%06d" % r, float(r), r * 1.25, "部署 %d" % (r % 97),
                  day + datetime.timedelta(days=r % 3650),
                  datetime.datetime(2024, 1, 1, r % 24, r % 60, 0), code, None, float(r % 7),
                  "備考テキスト %d" % r])
book.save(path)
print(time.time() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024, before)
)";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int Rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    constexpr int Columns = 10;
    QTemporaryDir dir;
    const QString path =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("bench.xlsx"));

    QList<QList<ExcelValue>> rows;
    rows.reserve(Rows);
    const QDate day(2024, 1, 1);
    for (int r = 0; r < Rows; ++r) {
        QList<ExcelValue> row;
        row.reserve(Columns);
        row << QStringLiteral("EMP%1").arg(r, 6, 10, QLatin1Char('0')) << double(r) << r * 1.25
            << QStringLiteral("部署 %1").arg(r % 97) << day.addDays(r % 3650)
            << QDateTime(day, QTime(r % 24, r % 60, 0))
            << QStringLiteral("%1").arg(r % 1000, 4, 10, QLatin1Char('0')) << ExcelValue() << double(r % 7)
            << QStringLiteral("備考テキスト %1").arg(r);
        rows.append(row);
    }
    const double inputMiB = bench::statusMiB("VmRSS:");
    bench::resetPeak();

    QElapsedTimer timer;
    timer.start();
    ExcelWorkbook book;
    book.setColumnTextFormat(0, 7);
    for (int c = 1; c <= Columns; ++c)
        book.setColumnWidth(0, c, 14);
    book.setRange(0, 1, 1, rows);
    const qint64 written = timer.elapsed();
    book.save(path);
    const qint64 total = timer.elapsed();
    const double peakMiB = bench::statusMiB("VmHWM:");

    std::printf("excelbench: %d x %d range: set %lld ms, save %lld ms, total %lld ms\n", Rows, Columns,
                static_cast<long long>(written), static_cast<long long>(total - written),
                static_cast<long long>(total));
    std::printf(
        "excelbench: file %lld bytes; input rows %.0f MiB resident, peak %.0f MiB: %.0f MiB above the "
        "input (goal <= 64)\n",
        static_cast<long long>(QFileInfo(path).size()), inputMiB, peakMiB, peakMiB - inputMiB);

    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QString::fromUtf8(kOpenpyxl), QString::number(Rows),
                dir.filePath(QStringLiteral("openpyxl.xlsx"))});
    if (!peer.waitForFinished(-1) || peer.exitCode() != 0) {
        std::printf("openpyxl: not run (%s)\n", peer.readAllStandardError().trimmed().constData());
        return 0;
    }
    const QList<QByteArray> figures = peer.readAllStandardOutput().trimmed().split(' ');
    const double seconds = figures.value(0).toDouble();
    std::printf("openpyxl write-only: total %.0f ms, %.0f MiB above its start; time ratio %.2f\n",
                seconds * 1000, figures.value(1).toDouble() - figures.value(2).toDouble(),
                double(total) / (seconds * 1000));
    return 0;
}
