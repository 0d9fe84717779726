// Shows the print dialog, the print preview of an SQL text with Japanese lines and the
// support information, and saves pictures of them, so their look can be checked by eye
// (under Xvfb: QT_QPA_PLATFORM=xcb). Not a test.
//   shell_printshowcase OUTPUT_FOLDER

#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "shell/fpreview.h"
#include "shell/fprint.h"
#include "shell/fsupport.h"
#include "shell/printdevice.h"
#include "shell/qzprinter.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

namespace {

const QStringList kSql = {
    QStringLiteral("-- 受注明細の月別集計（店舗ごと）"),
    QStringLiteral("SELECT S.SHOP_NAME AS 店舗名,"),
    QStringLiteral("       TO_CHAR(O.ORDER_DATE, 'YYYY/MM') AS 年月,"),
    QStringLiteral("       SUM(D.QUANTITY * D.UNIT_PRICE) AS 売上金額"),
    QStringLiteral("  FROM TEASHOP.ORDERS O"),
    QStringLiteral("  JOIN TEASHOP.ORDER_DETAILS D ON D.ORDER_ID = O.ORDER_ID"),
    QStringLiteral("  JOIN TEASHOP.SHOPS S ON S.SHOP_ID = O.SHOP_ID"),
    QStringLiteral(" WHERE O.STATUS <> 'キャンセル'\t-- 取消分は除く"),
    QStringLiteral(" GROUP BY S.SHOP_NAME, TO_CHAR(O.ORDER_DATE, 'YYYY/MM')"),
    QStringLiteral(" ORDER BY 1, 2;"),
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    PrintOption.MMLeftMargin = PrintOption.MMRightMargin = PrintOption.MMTopMargin =
        PrintOption.MMBottomMargin = 20;
    PrintOption.FontName = QStringLiteral("Noto Sans Mono CJK JP");
    PrintOption.FontSize = 10;
    TqzPrintDevice& printer = AppPrinter().Printer();
    printer.SetPdf(out + QStringLiteral("/printshowcase.pdf"));
    printer.Device().setPageSize(QPageSize(QPageSize::A4));
    AppPrinter().Refresh();

    const auto picture = [&](QWidget& w, const QString& name) {
        w.show();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        w.grab().save(out + QLatin1Char('/') + name);
    };
    SetPrompter([&](QDialog& dialog) {
        if (auto* print = qobject_cast<TfrmPrint*>(&dialog)) {
            picture(dialog, QStringLiteral("print-dialog.png"));
            print->btnPreview()->click();
        } else if (auto* preview = qobject_cast<TfrmPreview*>(&dialog)) {
            dialog.resize(900, 900);
            picture(dialog, QStringLiteral("print-preview.png"));
            preview->actZoomUp()->trigger();
            picture(dialog, QStringLiteral("print-preview-zoomed.png"));
            preview->actExit()->trigger();
        }
        return dialog.result();
    });
    TfrmPrint::ShowWindow(QStringLiteral("SQL"), [] {
        TfrmPrint::BeginPrint();
        TfrmPrint::PrintSource(QStringLiteral("SQL - 月別売上"), kSql, true);
        TfrmPrint::EndPrint();
    });

    TfrmSupport support(nullptr, TfrmSupport::BuildReport({}));
    picture(support, QStringLiteral("support.png"));
    return 0;
}
