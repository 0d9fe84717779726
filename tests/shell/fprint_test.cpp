/*
 * Checks the print path from text lines to stored pages, and on to PDF sheets or a preview. The
 * layout tests print straight into the page store behind TfrmPrint::prtData() and sort the drawn
 * texts of a page by height into title, body and page number. The dialog tests run
 * TfrmPrint::ShowWindow with a ScriptedPrompter that fills in the controls and clicks a button in
 * place of a user, then compare the PDF with the store. Both kinds share the global PrintOption,
 * the application printer and the static page store, so the fixture sets options and printer
 * before the test body runs. PrintPageOrder is tested apart from all this, as a plain function of
 * its arguments.
 */
#include "shell/fprint.h"

#include "common/qzoption.h"
#include "common/testprompter.h"
#include "shell/fpreview.h"
#include "shell/qzprinter.h"
#include "shell/qzstdctl.h"

#include "printtestutil.h"
#include "shellfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Gives a test its own temporary directory, a PDF printer writing into it and known print options.
// The static helpers read the shared page store, so they describe whatever was printed last.
class PrintTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test prints to a path in
        // a directory that could not be created.
        ASSERT_TRUE(dir.isValid());
        pdfFile = dir.filePath(QStringLiteral("out.pdf"));
        UsePdfPrinter(pdfFile);
        // PrintOption outlives a single test, and tests below change its orientation, margin, font
        // name and font size. Setting the values again here keeps a test independent of those that
        // ran before it.
        PrintOption.Orientation = poPortrait;
        PrintOption.MMLeftMargin = 20;
        PrintOption.MMRightMargin = 20;
        PrintOption.MMTopMargin = 20;
        PrintOption.MMBottomMargin = 20;
        PrintOption.FontName = QStringLiteral("Noto Sans Mono CJK JP");
        PrintOption.FontSize = 10;
    }

    // The height of the page body and of one text line, in printer dots.
    static double BodyHeight()
    {
        // The margins are read at the time of the call. The result fits a stored page only while
        // they are the same as when that page was laid out.
        return AppPrinter().GetPrintableHeight(PrintOption.MMTopMargin, PrintOption.MMBottomMargin);
    }
    static int LinesPerPage()
    {
        // Needs a printed document whose first page holds at least a title, two body lines and a
        // page number, which makes the four texts asked for below.
        const TqzPrintdata& store = TfrmPrint::prtData();
        // Measured on a laid-out page: the distance of two body lines.
        EXPECT_GT(store.PageCount(), 0);
        const auto texts = PageTexts(store.GetPage(0));
        EXPECT_GE(texts.size(), 4u);
        // Entry 0 is skipped because the title is expected there; entries 1 and 2 are taken as the
        // first two body lines, so this relies on the order in which the page recorded its texts.
        const double line = texts.at(2).At.y() - texts.at(1).At.y();
        // The cast drops the fraction: room for 60.8 lines counts as 60, since a line that fits
        // only partly belongs on the next page.
        return int(BodyHeight() / line);
    }

    static QStringList Numbered(const QString& prefix, int count)
    {
        // Numbering starts at 1, so a lost, repeated or swapped line shows up as a different text
        // and not just as a different count.
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << prefix + QString::number(i);
        return lines;
    }

    static void PrintOnce(const QString& title, const QStringList& lines)
    {
        // BeginPrint and EndPrint enclose the text. The stored pages remain readable after
        // EndPrint, which is what lets tests inspect them once this returns.
        TfrmPrint::BeginPrint();
        TfrmPrint::PrintSource(title, lines, true);
        TfrmPrint::EndPrint();
    }

    // Body lines, title and page number of one stored page.
    struct PageLayout
    {
        // Title and Number stay empty when the page has no text in that area, which is how a blank
        // page is recognised.
        QString Title;
        QString Number;
        QStringList Body;
    };
    static PageLayout Layout(int index)
    {
        PageLayout layout;
        for (const TqzDrawnText& text : PageTexts(TfrmPrint::prtData().GetPage(index))) {
            // Heights count from the top of the body: a negative y lies in the top margin, a y
            // beyond the body height in the bottom margin. Both bounds themselves count as body.
            if (text.At.y() < 0)
                layout.Title = text.Text;
            else if (text.At.y() > BodyHeight())
                layout.Number = text.Text;
            else
                layout.Body << text.Text;
        }
        return layout;
    }

    QTemporaryDir dir;
    QString pdfFile;
};

TEST_F(PrintTest, LinesFillPagesUnderTitleAndAbovePageNumber)
{
    const QStringList lines = Numbered(QStringLiteral("SELECT 列"), 200);
    PrintOnce(QStringLiteral("表定義"), lines);
    const int perPage = LinesPerPage();
    ASSERT_GT(perPage, 10);
    // Division rounded up, so that a partly filled last page counts: with 60 lines per page, (200
    // + 59) / 60 gives 4 pages, the last holding 20 lines.
    const int pages = (200 + perPage - 1) / perPage;
    ASSERT_EQ(TfrmPrint::prtData().PageCount(), pages);
    for (int page = 0; page < pages; ++page) {
        const PageLayout layout = Layout(page);
        EXPECT_EQ(layout.Title, QStringLiteral("表定義"));
        EXPECT_EQ(layout.Number, QString::number(page + 1));
        // On the last page mid() returns just the lines that are left, so a short page needs no
        // case of its own.
        const QStringList expected = lines.mid(page * perPage, perPage);
        EXPECT_EQ(layout.Body, expected) << "page " << page + 1;
    }
}

TEST_F(PrintTest, ALineLongerThanAPageContinuesWhereThePageWasFull)
{
    QString longLine;
    // A 日 follows the digit wherever i is a multiple of 7, mixing character widths within the
    // line. The pattern repeats after 70 digits and 10 日, so a cut that is off by a few characters
    // gives a different text.
    for (int i = 0; i < 12000; ++i)
        longLine += QString::number(i % 10) + (i % 7 == 0 ? QStringLiteral("日") : QString());
    PrintOnce(QStringLiteral("長い行"), {QStringLiteral("first"), longLine, QStringLiteral("last")});
    const int pages = TfrmPrint::prtData().PageCount();
    ASSERT_GE(pages, 2);
    // Put back together, the pages hold the text once, cut only at page ends.
    QString joined;
    for (int page = 0; page < pages; ++page) {
        const PageLayout layout = Layout(page);
        EXPECT_EQ(layout.Number, QString::number(page + 1));
        joined += layout.Body.join(QString());
    }
    // Joining without separators makes a character lost or doubled at a wrap or page break
    // visible.
    EXPECT_EQ(joined, QStringLiteral("first") + longLine + QStringLiteral("last"));
    // The first page ends inside the long line; the second goes on with the next character.
    const QString firstPage = Layout(0).Body.join(QString());
    ASSERT_TRUE(firstPage.startsWith(QStringLiteral("first")));
    // Takes off the 5 characters of "first"; the rest is how much of the long line fitted on page
    // one, and so the index at which page two has to go on.
    const qsizetype cut = firstPage.size() - 5;
    ASSERT_GT(cut, 0);
    ASSERT_LT(cut, longLine.size());
    EXPECT_TRUE(Layout(1).Body.join(QString()).startsWith(longLine.mid(cut, 20)));
}

TEST_F(PrintTest, PageNumbersRestartPerTextOnlyWhenAsked)
{
    const QStringList lines = Numbered(QStringLiteral("line "), 100);
    for (const bool reset : {true, false}) {
        TfrmPrint::BeginPrint();
        TfrmPrint::PrintSource(QStringLiteral("A"), lines, reset);
        // Read between the two texts: this is the page count of A alone, and also the zero-based
        // index of B's first page.
        const int first = TfrmPrint::prtData().PageCount();
        TfrmPrint::PrintSource(QStringLiteral("B"), lines, reset);
        TfrmPrint::EndPrint();
        const int all = TfrmPrint::prtData().PageCount();
        // Equal texts take equally many pages, so the doubled count also shows that B begins on a
        // new page and does not fill up A's last one.
        ASSERT_EQ(all, 2 * first);
        for (int page = 0; page < all; ++page) {
            const PageLayout layout = Layout(page);
            EXPECT_EQ(layout.Title, page < first ? QStringLiteral("A") : QStringLiteral("B"));
            // With first = 2, the page at index 2 is numbered 2 - 2 + 1 = 1 when numbering
            // restarts and 3 when it runs on.
            const int expected = reset && page >= first ? page - first + 1 : page + 1;
            EXPECT_EQ(layout.Number, QString::number(expected)) << "reset " << reset << " page " << page;
        }
    }
}

TEST_F(PrintTest, EmptyLinesAtThePageTopAreDroppedAndAnEmptyTextPrintsNothing)
{
    PrintOnce(QStringLiteral("T"), {});
    // BeginPrint's page stays, blank.
    ASSERT_EQ(TfrmPrint::prtData().PageCount(), 1);
    EXPECT_TRUE(Layout(0).Body.isEmpty());
    EXPECT_TRUE(Layout(0).Number.isEmpty());

    PrintOnce(QStringLiteral("T"),
              {QString(), QString(), QStringLiteral("a"), QString(), QStringLiteral("b")});
    ASSERT_EQ(TfrmPrint::prtData().PageCount(), 1);
    const PageLayout layout = Layout(0);
    // Body lists drawn texts, so the empty line between a and b adds no entry either. Its height
    // is not measured here.
    ASSERT_EQ(layout.Body.size(), 2);
    EXPECT_EQ(layout.Body, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(PrintTest, TabsExpandToTheTabStops)
{
    TfrmPrint::SetTabSpaceCount(8);
    PrintOnce(QStringLiteral("T"), {QStringLiteral("a\tb")});
    TextRecordingDevice device;
    {
        QPainter painter(&device);
        TfrmPrint::prtData().GetPage(0).Draw(painter);
    }
    QFont pageFont(PrintOption.FontName);
    // The 10 repeats the FontSize from SetUp: 10 * 600 / 72 is 83.33, rounded to 83 pixels. The
    // font has to match the page's, because the tab stop is measured in its average character
    // width.
    pageFont.setPixelSize(int(std::lround(10 * 600 / 72.0)));
    const double tab = 8 * GetAverageCharSize(pageFont).width();
    // The text after the tab starts at the first tab stop.
    const auto b = std::find_if(device.texts().begin(), device.texts().end(),
                                [](const TqzDrawnText& t) { return t.Text == QStringLiteral("b"); });
    // Has to stop the test when "b" was not drawn as a text of its own, since the next line
    // dereferences the iterator.
    ASSERT_NE(b, device.texts().end());
    EXPECT_NEAR(b->At.x(), tab, 1.0);
}

TEST_F(PrintTest, AFontWithoutJapaneseGivesWayToOneThatHasIt)
{
    // Two fonts on one line would stand on different baselines: the whole page takes one.
    for (const QString& chosen : {QStringLiteral("No Such Font"), QStringLiteral("Noto Sans Mono CJK JP")}) {
        PrintOption.FontName = chosen;
        TfrmPrint::BeginPrint();
        TfrmPrint::PrintSource(QStringLiteral("T"), {QStringLiteral("SELECT 日本語")}, true);
        // Read before EndPrint, while the page is still open. The missing font and the one with
        // Japanese must both end up as the same family.
        EXPECT_EQ(TfrmPrint::prtData().Canvas().font().family(), QStringLiteral("Noto Sans Mono CJK JP"));
        TfrmPrint::EndPrint();
    }
}

// Results are zero-based page indexes of a four-page document, while ranges are given as one-based
// page numbers.
TEST(PrintPageOrder, RangesCopiesAndCollation)
{
    const TqzPrintRange all;
    // The leading false turns off "all pages", which is what the default-constructed range above
    // stands for. A 0 leaves that end open: (2, 0) gives indexes 1 to 3, and (0, 3) gives 0 to 2.
    const auto range = [](int from, int to) { return TqzPrintRange{false, from, to}; };
    struct Case
    {
        const char* Name;
        int Copies;
        // The order lists copies only when the printer cannot make them as asked. Uncollated
        // copies need SupportCopies; the last case shows that SupportCopies without SupportCollate
        // is not enough for collated ones, so pages 3 and 4 are listed twice.
        bool Collate, SupportCollate, SupportCopies;
        TqzPrintRange Range;
        QList<int> Expected;
    } cases[] = {
        {"all pages once", 1, false, false, false, all, {0, 1, 2, 3}},
        {"from page 2 to the end", 1, false, false, false, range(2, 0), {1, 2, 3}},
        {"pages 1 to 3", 1, false, false, false, range(0, 3), {0, 1, 2}},
        {"pages 2 to 3", 1, false, false, false, range(2, 3), {1, 2}},
        {"a range outside the document", 1, false, false, false, range(7, 9), {}},
        {"collated copies repeat the document",
         3,
         true,
         false,
         false,
         all,
         {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
        {"uncollated copies repeat each page",
         3,
         false,
         false,
         false,
         all,
         {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}},
        {"a printer with copies makes them", 3, false, false, true, all, {0, 1, 2, 3}},
        {"a collating printer makes them", 3, true, true, true, all, {0, 1, 2, 3}},
        {"collated copies of a range", 2, true, false, true, range(3, 0), {2, 3, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintPageOrder(4, c.Copies, c.Collate, c.SupportCollate, c.SupportCopies, c.Range),
                  c.Expected)
            << c.Name;
}

// The dialog's answers: what a test sets before pressing a button.
using DialogScript = std::function<void(TfrmPrint&)>;

// The page number printed on a sheet tells which stored page landed there, so reading the PDF back
// reveals order and repetition, not just the number of sheets.
TEST_F(PrintTest, PrintingToAPdfFileMakesOneSheetPerPrintedPage)
{
    const QStringList lines = Numbered(QStringLiteral("row "), 150);
    const auto printProc = [&] { PrintOnce(QStringLiteral("PDF"), lines); };
    struct Case
    {
        const char* Name;
        DialogScript Script;
        // Expected page numbers, in the PDF's order, given the document's page count.
        std::function<QStringList(int)> Expected;
    } cases[] = {
        {"all", [](TfrmPrint&) {},
         [](int n) {
             QStringList e;
             for (int i = 1; i <= n; ++i)
                 e << QString::number(i);
             return e;
         }},
        {"collated copies",
         [](TfrmPrint& d) {
             d.txtCopies()->setValue(2);
             d.chkCollate()->setChecked(true);
         },
         [](int n) {
             QStringList e;
             for (int copy = 0; copy < 2; ++copy)
                 for (int i = 1; i <= n; ++i)
                     e << QString::number(i);
             return e;
         }},
        {"uncollated copies", [](TfrmPrint& d) { d.txtCopies()->setValue(2); },
         [](int n) {
             QStringList e;
             for (int i = 1; i <= n; ++i)
                 e << QString::number(i) << QString::number(i);
             return e;
         }},
        {"from page 2",
         [](TfrmPrint& d) {
             d.rdoRangeSelect()->setChecked(true);
             d.txtRangeFrom()->setText(QStringLiteral("2"));
             d.txtRangeTo()->setText(QStringLiteral("0"));
         },
         [](int n) {
             QStringList e;
             for (int i = 2; i <= n; ++i)
                 e << QString::number(i);
             return e;
         }},
    };
    for (const Case& c : cases) {
        // Without this, a run that wrote nothing could be judged by the previous case's file.
        QFile::remove(pdfFile);
        // The prompter is not passed to ShowWindow, yet its callback answers the dialog opened
        // there, so it has to exist before that call and stay alive during it.
        ScriptedPrompter prompter([&](QDialog& dialog) {
            // The reference cast throws std::bad_cast if some other dialog turns up, so the script
            // cannot run against the wrong window.
            auto& print = dynamic_cast<TfrmPrint&>(dialog);
            EXPECT_EQ(print.cmbPrinterName()->currentText(), TfrmPrint::PdfPrinterName());
            print.txtOutputFile()->setText(pdfFile);
            c.Script(print);
            print.btnOk()->click();
            return dialog.result();
        });
        TfrmPrint::ShowWindow(QStringLiteral("PDF"), printProc);
        const int pages = TfrmPrint::prtData().PageCount();
        // With a single page, collated and uncollated copies would look alike. Three pages give 1
        // 2 3 1 2 3 against 1 1 2 2 3 3.
        ASSERT_GE(pages, 3) << c.Name;
        const QStringList expected = c.Expected(pages);
        ASSERT_EQ(PdfPageCount(pdfFile), expected.size()) << c.Name;
        const QStringList texts = PdfPageTexts(pdfFile);
        // Both counts must match before the loop, which uses one index for the two lists.
        ASSERT_EQ(texts.size(), expected.size()) << c.Name;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // A sheet reads like "PDF row 1 row 2 ... 1": the first word is the title and the last
            // the page number, however the text extraction breaks the lines.
            const QStringList words =
                texts.at(i).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            ASSERT_FALSE(words.isEmpty());
            EXPECT_EQ(words.first(), QStringLiteral("PDF")) << c.Name;
            EXPECT_EQ(words.last(), expected.at(i)) << c.Name << " sheet " << i + 1;
        }
    }
}

// Runs the dialog twice, first cancelled and then confirmed, to show that edits reach PrintOption
// on OK alone.
TEST_F(PrintTest, TheDialogKeepsItsChoicesInThePrintOptions)
{
    ScriptedPrompter prompter([&](QDialog& dialog) {
        auto& print = dynamic_cast<TfrmPrint&>(dialog);
        EXPECT_TRUE(print.rdoPortrait()->isChecked());
        EXPECT_EQ(print.txtMargin(2)->value(), 20);
        // Collating means nothing for a single copy, so the box becomes available once the count
        // is raised to 2.
        EXPECT_FALSE(print.chkCollate()->isEnabled());
        print.txtCopies()->setValue(2);
        EXPECT_TRUE(print.chkCollate()->isEnabled());
        EXPECT_FALSE(print.txtRangeFrom()->isEnabled());
        print.rdoRangeSelect()->setChecked(true);
        EXPECT_TRUE(print.txtRangeFrom()->isEnabled());
        print.rdoLandscape()->setChecked(true);
        print.txtMargin(0)->setValue(15);
        print.txtFontSize()->setText(QStringLiteral("12"));
        print.btnCancel()->click();
        return dialog.result();
    });
    bool ran = false;
    TfrmPrint::ShowWindow(QStringLiteral("T"), [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(PrintOption.Orientation, poPortrait);

    // Takes over from the first prompter, which is still in scope. The values are entered again
    // because the cancelled dialog must not have kept them.
    ScriptedPrompter confirm([&](QDialog& dialog) {
        auto& print = dynamic_cast<TfrmPrint&>(dialog);
        print.txtOutputFile()->setText(pdfFile);
        print.rdoLandscape()->setChecked(true);
        print.txtMargin(0)->setValue(15);
        print.txtFontSize()->setText(QStringLiteral("12"));
        print.btnOk()->click();
        return dialog.result();
    });
    TfrmPrint::ShowWindow(QStringLiteral("T"),
                          [&] { PrintOnce(QStringLiteral("T"), {QStringLiteral("x")}); });
    EXPECT_EQ(PrintOption.Orientation, poLandscape);
    // Ties margin box 0 to the top margin: 15 was entered there and has to arrive here.
    EXPECT_EQ(PrintOption.MMTopMargin, 15);
    EXPECT_EQ(PrintOption.FontSize, 12);
    EXPECT_EQ(AppPrinter().Orientation(), 1);
    EXPECT_EQ(PdfPageCount(pdfFile), 1);
}

TEST_F(PrintTest, ThePreviewPagesAndZoomsWithinItsLimits)
{
    const QStringList lines = Numbered(QStringLiteral("row "), 150);
    int previews = 0;
    int dialogs = 0;
    // One callback serves both windows and tells them apart by type. The counter makes the first
    // print dialog press Preview and the second OK; pressing Preview each time would not lead to a
    // printed file.
    ScriptedPrompter prompter([&](QDialog& dialog) {
        if (auto* print = dynamic_cast<TfrmPrint*>(&dialog)) {
            ++dialogs;
            print->txtOutputFile()->setText(pdfFile);
            (dialogs == 1 ? print->btnPreview() : print->btnOk())->click();
            return dialog.result();
        }
        auto& preview = dynamic_cast<TfrmPreview&>(dialog);
        ++previews;
        EXPECT_EQ(preview.Page(), 1);
        EXPECT_DOUBLE_EQ(preview.Rate(), 1.0);
        EXPECT_FALSE(preview.actPrevPage()->isEnabled());
        // The picture size at rate 1.0 is the base for the zoom checks below, which allow 2 pixels
        // for rounding.
        const QSize normal = preview.imgPreview()->pixmap().size();
        // Ten steps are more than the way to the limit needs; the surplus ones must leave the rate
        // at 2.0.
        for (int i = 0; i < 10; ++i)
            preview.actZoomUp()->trigger();
        EXPECT_DOUBLE_EQ(preview.Rate(), 2.0);
        EXPECT_FALSE(preview.actZoomUp()->isEnabled());
        EXPECT_NEAR(preview.imgPreview()->pixmap().width(), 2 * normal.width(), 2);
        for (int i = 0; i < 10; ++i)
            preview.actZoomDown()->trigger();
        EXPECT_DOUBLE_EQ(preview.Rate(), 0.5);
        EXPECT_FALSE(preview.actZoomDown()->isEnabled());
        EXPECT_NEAR(preview.imgPreview()->pixmap().height(), normal.height() / 2.0, 2);
        const int pages = TfrmPrint::prtData().PageCount();
        // From page 1 it takes pages - 1 steps to reach the last page, so four of these triggers
        // are surplus and must not move past it.
        for (int i = 0; i < pages + 3; ++i)
            preview.actNextPage()->trigger();
        EXPECT_EQ(preview.Page(), pages);
        EXPECT_FALSE(preview.actNextPage()->isEnabled());
        preview.actPrevPage()->trigger();
        EXPECT_EQ(preview.Page(), pages - 1);
        // Printing from the preview opens the dialog again.
        preview.actPrint()->trigger();
        return dialog.result();
    });
    int runs = 0;
    TfrmPrint::ShowWindow(QStringLiteral("P"), [&] {
        ++runs;
        PrintOnce(QStringLiteral("P"), lines);
    });
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(dialogs, 2);
    // Once for the preview, once more for the printing.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(PdfPageCount(pdfFile), TfrmPrint::prtData().PageCount());
}

TEST_F(PrintTest, ExceptionsOfThePrintProcedurePassOutAndTheNextRunStartsClean)
{
    ScriptedPrompter prompter([&](QDialog& dialog) {
        auto& print = dynamic_cast<TfrmPrint&>(dialog);
        print.txtOutputFile()->setText(pdfFile);
        print.btnOk()->click();
        return dialog.result();
    });
    // The procedure throws between BeginPrint and EndPrint, so the run is left half done with a
    // page already begun.
    EXPECT_THROW(TfrmPrint::ShowWindow(QStringLiteral("E"),
                                       [] {
                                           TfrmPrint::BeginPrint();
                                           throw std::runtime_error("failed");
                                       }),
                 std::runtime_error);
    TfrmPrint::ShowWindow(QStringLiteral("E"),
                          [&] { PrintOnce(QStringLiteral("E"), {QStringLiteral("ok")}); });
    // One page, not two: the page begun by the failed run must not be carried into this document
    // or its PDF.
    EXPECT_EQ(TfrmPrint::prtData().PageCount(), 1);
    EXPECT_EQ(PdfPageCount(pdfFile), 1);
}

} // namespace
