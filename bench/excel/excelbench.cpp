// Writes a range of 100,000 rows by 10 columns (texts, numbers, dates, one text-format
// column) into a new workbook, saves it and prints the time taken and the peak memory.
// Goal: under 3 s. Usage: excelbench [output.xlsx]
#include "platform/excel/excelworkbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#ifdef __unix__
#include <sys/resource.h>
#endif

namespace {

long peakMemoryKiB()
{
#ifdef __unix__
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return -1;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int Rows = 100000;
    constexpr int Columns = 10;
    QTemporaryDir dir;
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("bench.xlsx"));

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
    const long inputKiB = peakMemoryKiB();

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

    std::printf("excelbench: %d x %d range: set %lld ms, save %lld ms, total %lld ms (goal < 3000 ms)\n",
                Rows, Columns, static_cast<long long>(written), static_cast<long long>(total - written),
                static_cast<long long>(total));
    std::printf("excelbench: file %lld bytes; peak memory %ld MiB (%ld MiB of it the input rows)\n",
                static_cast<long long>(QFileInfo(path).size()), peakMemoryKiB() / 1024, inputKiB / 1024);
    return total < 3000 ? 0 : 1;
}
