// Lays out an SQL script of 10,000 lines (Japanese comments, some lines longer than the page
// is wide) into pages, then prints them into a PDF file, and prints the time of each step.
// Usage: printbench [output.pdf]   (QT_QPA_PLATFORM=offscreen without a display)
#include "common/qzoption.h"
#include "shell/fprint.h"
#include "shell/printdevice.h"
#include "shell/qzprinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("bench.pdf"));
    PrintOption.MMLeftMargin = PrintOption.MMRightMargin = PrintOption.MMTopMargin =
        PrintOption.MMBottomMargin = 20;
    PrintOption.FontName = QStringLiteral("Noto Sans Mono CJK JP");
    PrintOption.FontSize = 10;
    TqzPrintDevice& printer = AppPrinter().Printer();
    printer.SetPdf(path);
    printer.Device().setPageSize(QPageSize(QPageSize::A4));
    AppPrinter().Refresh();

    QStringList lines;
    for (int i = 0; i < 10000; ++i) {
        if (i % 10 == 0)
            lines << QStringLiteral("-- 受注明細 %1 件目の集計（店舗ごと）").arg(i);
        else if (i % 97 == 0)
            lines << QStringLiteral("SELECT ") + QStringLiteral("COLUMN_%1, ").arg(i).repeated(40);
        else
            lines << QStringLiteral("  AND O.ORDER_ID = %1\t-- 行 %1").arg(i);
    }

    QElapsedTimer timer;
    timer.start();
    TfrmPrint::BeginPrint();
    TfrmPrint::PrintSource(QStringLiteral("bench"), lines, true);
    TfrmPrint::EndPrint();
    const qint64 layout = timer.restart();

    QPainter painter(&printer.Device());
    for (int page = 0; page < TfrmPrint::prtData().PageCount(); ++page) {
        if (page > 0)
            printer.Device().newPage();
        TfrmPrint::prtData().GetPage(page).Draw(painter);
    }
    painter.end();
    const qint64 output = timer.elapsed();
    std::printf("%d lines, %d pages: layout %lld ms, PDF output %lld ms\n", int(lines.size()),
                TfrmPrint::prtData().PageCount(), layout, output);
    return 0;
}
