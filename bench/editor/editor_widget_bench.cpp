// Painting one screen of a 1 million-row SQL script at its top, middle and end, and
// scrolling by pages through it. Prints milliseconds. Build in Release:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQS_BUILD_TESTS=OFF
//   cmake --build build/release --target bench_editor_widget
//   QT_QPA_PLATFORM=offscreen build/release/bench/editor/bench_editor_widget [rows]
// "first" includes the row list catching up on the colouring state of the rows above the
// view (done once per region); "again" is the paint alone.

#include "editor/heditor.h"

#include "benchsqleditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString MakeScript(int rows)
{
    static const char* const lines[] = {
        "-- 売上の集計 %1",
        "SELECT t.customer_id, t.order_date, SUM(t.amount) AS total FROM sales.orders t",
        "\tWHERE t.status = '出荷済み' AND t.region_code IN ('東京', 'OSAKA', 'NAGOYA')",
        "/* block comment %1 */ UPDATE t%1 SET qty = qty + 1 WHERE id = %1;",
        "  GROUP BY t.customer_id, t.order_date ORDER BY 3 DESC;",
        "",
        "INSERT INTO 顧客マスタ (顧客ID, 氏名, 住所) VALUES (%1, '山田　太郎', '東京都千代田区');",
    };
    QString out;
    out.reserve(qsizetype(rows) * 64);
    for (int i = 0; i < rows; ++i) {
        out += QString::fromUtf8(lines[i % 7]).replace(QStringLiteral("%1"), QString::number(i));
        out += QStringLiteral("\r\n");
    }
    return out;
}

double PaintMs(TEditor& ed, QImage& img)
{
    QElapsedTimer t;
    t.start();
    ed.viewport()->render(&img);
    return double(t.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(100, atoi(argv[1])) : 1000000;

    TEditor ed;
    ed.resize(1200, 900);
    UseBenchSqlColours(ed, {QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
                            QStringLiteral("AND"), QStringLiteral("UPDATE"), QStringLiteral("SET"),
                            QStringLiteral("INSERT"), QStringLiteral("INTO"), QStringLiteral("VALUES")});
    ed.Leftbar()->SetVisible(true);
    ed.Ruler()->SetVisible(true);
    ed.Marks()->RetMark()->SetVisible(true);
    ed.Marks()->EofMark()->SetVisible(true);
    ed.Marks()->TabMark()->SetVisible(true);
    ed.SetScrollBars(ssBoth);
    ed.show();
    QApplication::processEvents();

    QElapsedTimer load;
    load.start();
    ed.Lines()->SetText(MakeScript(rows));
    QApplication::processEvents();
    std::printf("rows %d, loaded in %.0f ms, %d rows x %d columns on screen\n", ed.ListCount(),
                double(load.nsecsElapsed()) / 1e6, ed.RowCount(), ed.ColCount());

    QImage img(ed.viewport()->size(), QImage::Format_RGB32);
    const struct
    {
        const char* name;
        int top;
    } places[] = {{"top", 0}, {"middle", rows / 2}, {"end", std::max(0, rows - ed.RowCount() + 1)}};
    for (const auto& p : places) {
        ed.SetTopRow(p.top);
        const double first = PaintMs(ed, img);
        std::vector<double> again;
        for (int i = 0; i < 20; ++i)
            again.push_back(PaintMs(ed, img));
        std::printf("paint at %-6s (row %7d): first %7.2f ms, again %5.2f ms (median of 20)\n", p.name, p.top,
                    first, Median(again));
    }

    // Page by page through a stretch near the end, each page painted.
    ed.SetTopRow(rows - 200 * ed.RowCount());
    PaintMs(ed, img);
    std::vector<double> pages;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer t;
        t.start();
        ed.SetTopRow(ed.TopRow() + ed.RowCount());
        ed.viewport()->render(&img);
        pages.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("page down and paint near the end: median %.2f ms, worst %.2f ms\n", Median(pages),
                *std::max_element(pages.begin(), pages.end()));
    return 0;
}
