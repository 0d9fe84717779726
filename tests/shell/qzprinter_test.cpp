#include "shell/qzprinter.h"

#include "shell/printdevice.h"

#include "support/testenv.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

// A PDF printer at 600 dots per inch on A4 paper whose unprintable margins are 12 points
// (100 dots) on every side.
class PdfPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TqzPrintDevice& pdf = printer.Printer();
        pdf.SetPdf(dir.filePath(QStringLiteral("out.pdf")));
        pdf.SetResolution(600);
        pdf.Device().setPageSize(QPageSize(QPageSize::A4));
        pdf.Device().setPageOrientation(QPageLayout::Portrait);
        pdf.Device().setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Point);
        printer.Refresh();
    }

    QTemporaryDir dir;
    TqzPrinter printer;
};

TEST_F(PdfPrinterTest, MeasuresInDotsAndMillimetres)
{
    EXPECT_EQ(printer.DPI(), QSize(600, 600));
    EXPECT_NEAR(printer.MMPaperSize().width(), 210.0, 0.3);
    EXPECT_NEAR(printer.MMPaperSize().height(), 297.0, 0.3);
    EXPECT_EQ(printer.LeftMargin(), 100);
    EXPECT_EQ(printer.TopMargin(), 100);
    EXPECT_EQ(printer.RightMargin(), 100);
    EXPECT_EQ(printer.BottomMargin(), 100);
    EXPECT_EQ(printer.PrintableSize(), printer.PaperSize() - QSize(200, 200));
    EXPECT_NEAR(printer.MMLeftMargin(), 100 / 600.0 * 25.4, 1e-9);
    EXPECT_NEAR(printer.MMPrintableSize().width(), printer.MMPaperSize().width() - 2 * printer.MMLeftMargin(),
                1e-9);
    EXPECT_EQ(printer.ScaleFactor(), 100);
    EXPECT_EQ(printer.ScaledPaperSize(), printer.MMPaperSize());
    EXPECT_EQ(printer.ScaledBottomMargin(), printer.MMBottomMargin());
    EXPECT_EQ(printer.PrinterIndex(), -1);

    EXPECT_EQ(printer.MMToDPIX(25.4), 600);
    EXPECT_EQ(printer.MMToDPIY(10), 236);
    EXPECT_DOUBLE_EQ(printer.DPIXToMM(600), 25.4);
    EXPECT_DOUBLE_EQ(printer.ScreenToPrinterRate(), 6.25);
    EXPECT_DOUBLE_EQ(printer.PrinterToScreenRate(), 0.16);
}

TEST_F(PdfPrinterTest, AskedMarginsNeverGoBelowTheUnprintableOnes)
{
    const int paperWidth = printer.PaperSize().width();
    const int paperHeight = printer.PaperSize().height();
    // 2 mm is 47 dots, less than the 100 the printer cannot print.
    EXPECT_EQ(printer.GetPrintableWidth(2, 2), paperWidth - 200);
    EXPECT_EQ(printer.GetPrintableWidth(20, 2), paperWidth - 472 - 100);
    EXPECT_EQ(printer.GetPrintableHeight(2, 30), paperHeight - 100 - 709);
}

TEST_F(PdfPrinterTest, LandscapeTurnsThePaper)
{
    printer.SetOrientation(1);
    printer.Refresh();
    EXPECT_EQ(printer.Orientation(), 1);
    EXPECT_GT(printer.PaperSize().width(), printer.PaperSize().height());
    EXPECT_NEAR(printer.MMPaperSize().width(), 297.0, 0.3);
}

TEST_F(PdfPrinterTest, APrinterThatMakesNoCopiesItselfAllows999)
{
    if (printer.SupportCopies())
        GTEST_SKIP() << "this PDF engine makes copies itself";
    EXPECT_EQ(printer.MaxCopies(), 999);
    EXPECT_FALSE(printer.SupportCollate());
}

TEST_F(PdfPrinterTest, TheCanvasIsRefusedOutsideADocument)
{
    TqzPrintdata store(printer);
    EXPECT_FALSE(store.Printing());
    try {
        store.Canvas();
        FAIL() << "no document is open";
    } catch (const TqzPrintdataError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("印刷が開始されていません。"));
    }
    store.BeginDoc();
    EXPECT_NO_THROW(store.Canvas());
    store.EndDoc();
    EXPECT_THROW(store.Canvas(), TqzPrintdataError);
}

TEST_F(PdfPrinterTest, PagesStayAfterTheDocumentUntilTheNextOne)
{
    TqzPrintdata store(printer);
    store.BeginDoc();
    store.Canvas().drawText(QPoint(200, 300), QStringLiteral("一ページ目"));
    store.Canvas().fillRect(QRect(100, 100, 400, 50), Qt::black);
    store.NewPage();
    store.Canvas().drawText(QPoint(200, 300), QStringLiteral("二ページ目"));
    store.Canvas().fillRect(QRect(100, 700, 400, 50), Qt::black);
    store.EndDoc();
    ASSERT_EQ(store.PageCount(), 2);
    EXPECT_EQ(store.GetPage(0).boundingRect().top(), 100);
    EXPECT_EQ(store.GetPage(1).boundingRect().top(), 700);
    EXPECT_THROW(store.GetPage(2), std::out_of_range);
    EXPECT_THROW(store.GetPage(-1), std::out_of_range);

    // Sent to the PDF printer: one PDF page per stored page.
    QPainter painter(&printer.Printer().Device());
    store.GetPage(0).Draw(painter);
    printer.Printer().Device().newPage();
    store.GetPage(1).Draw(painter);
    painter.end();
    const QByteArray pdf = TestEnv::readFile(dir.filePath(QStringLiteral("out.pdf")));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
}

TEST_F(PdfPrinterTest, BeginDocTwiceLeavesOneEmptyPage)
{
    TqzPrintdata store(printer);
    store.BeginDoc();
    store.Canvas().fillRect(QRect(0, 0, 500, 500), Qt::black);
    store.NewPage();
    store.Canvas().fillRect(QRect(0, 0, 500, 500), Qt::black);
    // Left open, as after an exception in the drawing code.
    store.BeginDoc();
    store.EndDoc();
    ASSERT_EQ(store.PageCount(), 1);
    EXPECT_TRUE(store.GetPage(0).boundingRect().isEmpty());
}

TEST_F(PdfPrinterTest, TextSettingsCarryOverToTheNextPage)
{
    TqzPrintdata store(printer);
    store.BeginDoc();
    // 9 points at 600 dots per inch.
    EXPECT_EQ(store.Canvas().font().pixelSize(), 75);
    QFont font(QStringLiteral("Monospace"));
    font.setPixelSize(120);
    font.setBold(true);
    store.Canvas().setFont(font);
    store.Canvas().setPen(QPen(Qt::red, 3));
    store.Canvas().setBrush(Qt::blue);
    store.Canvas().setCompositionMode(QPainter::CompositionMode_Source);
    store.NewPage();
    EXPECT_EQ(store.Canvas().font(), font);
    EXPECT_EQ(store.Canvas().pen(), QPen(Qt::red, 3));
    EXPECT_EQ(store.Canvas().brush(), QBrush(Qt::blue));
    EXPECT_EQ(store.Canvas().compositionMode(), QPainter::CompositionMode_Source);
    store.EndDoc();
}

TEST(StoredPage, DrawsWholeDespiteTheTargetsClip)
{
    TMetafileEx page;
    {
        QPainter recorder(&page);
        recorder.fillRect(QRect(0, 0, 10, 10), Qt::red);   // the title band
        recorder.fillRect(QRect(0, 20, 10, 10), Qt::blue); // the body
    }
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(QRect(0, 15, 40, 25));
    page.Draw(painter);
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 15, 40, 25));
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 25), QColor(Qt::blue));
}

} // namespace
