/*
 * Lays plain text out on stored pages, then sends those pages to the current printer or a PDF
 * file. ShowWindow is a small state machine over g_mode: the dialog's buttons set the next state,
 * the caller's print procedure fills the page store, and the pages go either to the preview or to
 * PrintPages. Dialog choices reach the layout through the global PrintOption and AppPrinter, so
 * they must be applied and saved before the print procedure runs. Within that procedure BeginPrint
 * comes first, then PrintSource, then EndPrint.
 */
#include "shell/fprint.h"

#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "shell/fmain.h"
#include "shell/fpreview.h"
#include "shell/printdevice.h"
#include "shell/qzhhelp.h"
#include "shell/qzprinter.h"
#include "shell/qzstdctl.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextOption>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

constexpr int kHelpContext = 20400;

// State of the running ShowWindow: 0 done, 1 the dialog, 2 the preview.
int g_mode = 0;
// Set by BeginPrint until the first page has been used.
bool g_freshPage = false;
// Read when a paginator is constructed, so a new value takes effect with the next PrintSource.
int g_tabSpaceCount = 8;

// A point is 1/72 inch: 10 points at 600 dpi give 10 * 600 / 72 = 83.3, so 83 dots. The lower
// limit of 1 is there because QFont does not accept a pixel size of 0.
int PointsToDots(int points)
{
    return std::max(1, int(std::lround(points * AppPrinter().DPI().height() / 72.0)));
}

// The family the pages are set in: the chosen one when it is installed and has Japanese,
// else an installed Japanese monospaced one. A page mixing two fonts on one line would
// place the scripts on different baselines when it is replayed.
QString PrintFontFamily(const QString& chosen)
{
    const auto usable = [](const QString& family) {
        return QFontDatabase::hasFamily(family) &&
               QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
    };
    if (usable(chosen))
        return chosen;
    // The first usable entry wins, so the order of this list is the order of preference.
    for (const char* fallback : {"Noto Sans Mono CJK JP", "Noto Sans CJK JP", "IPAGothic", "VL Gothic"}) {
        if (usable(QString::fromLatin1(fallback)))
            return QString::fromLatin1(fallback);
    }
    // With no Japanese font installed the chosen name goes through as it is, and Qt picks the
    // substitute.
    return chosen;
}

// Lays one text out on pages of the page store.
class TqzSourcePaginator
{
public:
    // Body size, font and tab stops are fixed here from PrintOption and the current printer, so
    // both must be up to date before the paginator is made. The font is set on the store's canvas
    // because Height measures with that same canvas; changing it between measuring and drawing
    // would put the page breaks in the wrong places.
    TqzSourcePaginator(const QString& title, int pageNumberBase)
        : m_store(TfrmPrint::prtData())
        , m_title(title)
        , m_base(pageNumberBase)
    {
        TqzPrinter& printer = AppPrinter();
        // The origin is the corner of the text body, not of the paper. PrintPages adds the margins
        // later by shifting the painter.
        m_body = QRectF(0, 0, printer.GetPrintableWidth(PrintOption.MMLeftMargin, PrintOption.MMRightMargin),
                        printer.GetPrintableHeight(PrintOption.MMTopMargin, PrintOption.MMBottomMargin));
        QFont font(PrintFontFamily(PrintOption.FontName));
        font.setPixelSize(PointsToDots(PrintOption.FontSize));
        m_store.Canvas().setFont(font);
        // Long words break anywhere rather than run off the page.
        m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Needs the final font: 8 spaces at an average width of 40 dots put the stops 320 dots
        // apart.
        m_option.setTabStopDistance(g_tabSpaceCount * GetAverageCharSize(font).width());
    }

    // Collects lines until they nearly fill a page, then measures the joined text and cuts off
    // full pages. With a body 1000 dots high and lines of 20, nearlyFull is 960: 48 lines reach it
    // and are measured at 960, which still leaves room, and the 50th line brings 1000 and sends
    // the page out. Measuring the whole text for each added line would be far slower on long
    // sources.
    void Run(const QStringList& source)
    {
        // Lines stack up: the collected text's height is the sum of its lines' heights. The
        // whole text is measured only when that sum comes near the body's height.
        const qreal nearlyFull = m_body.height() - 2 * QFontMetricsF(m_store.Canvas().font()).lineSpacing();
        QString collected;
        qreal estimate = 0;
        for (const QString& line : source) {
            // An empty line that arrives while nothing is collected leaves the text empty, so it
            // takes no space on the page.
            if (collected.isEmpty()) {
                collected = line;
                estimate = line.isEmpty() ? 0 : Height(line);
            } else {
                collected += QLatin1Char('\n') + line;
                // Qt measures an empty string as height 0, so a blank line is measured as one
                // space to count as a full line.
                estimate += Height(line.isEmpty() ? QStringLiteral(" ") : line);
            }
            if (estimate < nearlyFull)
                continue;
            // A text as tall as the body or taller goes out up to where it fits; the rest
            // (possibly more than one page of one long line) carries over.
            estimate = collected.isEmpty() ? 0 : Height(collected);
            // A loop, because one very long line can fill several pages. It ends because
            // FittingLength takes at least one character each time.
            while (!collected.isEmpty() && estimate >= m_body.height()) {
                const qsizetype fits = FittingLength(collected);
                PrintPage(collected.left(fits));
                collected = collected.mid(fits);
                // When the cut falls just before a line break, that break is dropped, since the
                // page change already does its work. Otherwise the next page would open with a
                // blank line. At most one break goes, so further blank lines are kept.
                if (collected.startsWith(QLatin1Char('\r')))
                    collected.remove(0, 1);
                if (collected.startsWith(QLatin1Char('\n')))
                    collected.remove(0, 1);
                // Measured afresh, since the earlier sum covered text that has now been printed.
                estimate = collected.isEmpty() ? 0 : Height(collected);
            }
        }
        // The last, partly filled page. If no text is left, PrintPage is not called and
        // g_freshPage keeps its value for the next PrintSource.
        if (!collected.isEmpty())
            PrintPage(collected);
    }

private:
    qreal Height(const QString& text) const
    {
        // The rectangle is as wide as the body, so lines wrap just as they will in print, and
        // practically endless in height, so the result is the full height of the text.
        return m_store.Canvas().boundingRect(QRectF(0, 0, m_body.width(), 1e9), text, m_option).height();
    }

    // The longest start of the text whose height is at most the body's; at least one
    // character, so that a page always moves on.
    qsizetype FittingLength(const QString& text) const
    {
        // Binary search on the length, relying on the height not shrinking as text is added. The
        // middle is rounded up because low moves to middle itself: with low 4 and high 5, rounding
        // down would give 4 again and never finish.
        qsizetype low = 0;
        qsizetype high = text.size();
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (Height(text.left(middle)) <= m_body.height())
                low = middle;
            else
                high = middle - 1;
        }
        // A cut between the two halves of a surrogate pair would break the character on both
        // pages, so it moves one unit back.
        if (low > 0 && low < text.size() && text.at(low - 1).isHighSurrogate())
            --low;
        return std::max<qsizetype>(low, 1);
    }

    // Opens the page before drawing anything. The first call after BeginPrint uses the page that
    // is already open, and later calls ask the store for a new one, including the first call of a
    // second PrintSource, which is why each text starts on its own page.
    void PrintPage(const QString& text)
    {
        if (g_freshPage)
            g_freshPage = false;
        else
            m_store.NewPage();
        QPainter& canvas = m_store.Canvas();
        // Twice the height of "0" in the page font.
        const qreal band = 2 * QFontMetricsF(canvas.font()).height();
        // The two bands lie outside the body, the title from -band to 0 and the number just below
        // the body's lower edge. They use margin space and cost the text no lines.
        canvas.drawText(QRectF(0, -band, m_body.width(), band), Qt::AlignCenter | Qt::TextSingleLine,
                        m_title);
        // The count includes the page being drawn. With a base of 3, the fourth stored page is
        // numbered 1.
        canvas.drawText(QRectF(0, m_body.height(), m_body.width(), band),
                        Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_store.PageCount() - m_base));
        canvas.drawText(m_body, text, m_option);
    }

    // A reference only: the pages have to outlive the paginator, which is a temporary in
    // PrintSource.
    TqzPrintdata& m_store;
    QString m_title;
    int m_base;
    QRectF m_body;
    QTextOption m_option;
};

// Puts the mode back to "done" when ShowWindow leaves by an exception.
struct ModeGuard
{
    ~ModeGuard() { g_mode = 0; }
};

QSpinBox* NewSpin(QWidget* parent, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, maximum);
    return spin;
}

} // namespace

// Works out the sheets without touching a printer. For 3 pages and 2 copies on a device that
// neither collates nor copies, collated gives 0 1 2 0 1 2 and uncollated gives 0 0 1 1 2 2. The
// results are zero-based indexes for GetPage, while the range counts stored pages from 1, whatever
// number is printed at the foot of the page.
QList<int> PrintPageOrder(int pageCount, int copies, bool collate, bool supportCollate, bool supportCopies,
                          const TqzPrintRange& range)
{
    QList<int> pages;
    for (int index = 0; index < pageCount; ++index) {
        const int number = index + 1;
        // From 2 and To 0 on 4 pages selects indexes 1, 2 and 3. A From beyond To selects nothing,
        // and the list comes back empty.
        if (range.All || ((range.From == 0 || number >= range.From) && (range.To == 0 || number <= range.To)))
            pages << index;
    }
    // At most one of these rises above 1, so the copies are never multiplied twice.
    int passes = 1;
    int repeats = 1;
    if (!supportCollate) {
        if (collate)
            passes = std::max(copies, 1);
        else if (!supportCopies)
            repeats = std::max(copies, 1);
    }
    QList<int> order;
    for (int pass = 0; pass < passes; ++pass) {
        for (int index : pages) {
            for (int repeat = 0; repeat < repeats; ++repeat)
                order << index;
        }
    }
    return order;
}

// One store for the whole process, made on first use together with the printer it needs. If making
// the printer throws, the static stays uninitialised and the next call tries again.
TqzPrintdata& TfrmPrint::prtData()
{
    static TqzPrintdata store(AppPrinter());
    return store;
}

// Counts below 1 are raised to 1 so that the tab distance stays positive.
void TfrmPrint::SetTabSpaceCount(int count)
{
    g_tabSpaceCount = std::max(1, count);
}

// IsPdf compares the selected entry with this text, so the list must be filled from here too.
QString TfrmPrint::PdfPrinterName()
{
    return QStringLiteral("PDFファイル");
}

// Must run before the first PrintSource. The flag tells PrintPage that the page at hand is still
// unused.
void TfrmPrint::BeginPrint()
{
    prtData().BeginDoc();
    g_freshPage = true;
}

// Callers have to reach this on failure too, as the store is shared by later print runs.
void TfrmPrint::EndPrint()
{
    prtData().EndDoc();
}

// The base is subtracted from the page count to get the printed number. After 3 pages, a second
// text with resetPageNumber gets base 3 and starts at 1; without it the base is 0 and the
// numbering goes on at 4. While the first page is still unused the base stays 0, because that page
// is about to become number 1.
void TfrmPrint::PrintSource(const QString& title, const QStringList& source, bool resetPageNumber)
{
    const int base = resetPageNumber && !g_freshPage ? prtData().PageCount() : 0;
    TqzSourcePaginator(title, base).Run(source);
}

void TfrmPrint::ShowWindow(const QString& title, const TPrintProc& printProc)
{
    if (!printProc)
        return;
    // The printer, and with it the printing library, is made before the dialog: a library
    // that cannot be loaded is told to the user instead of ending the command midway.
    try {
        // Called for its side effect only; later calls in this function rely on the printer
        // existing.
        AppPrinter();
    } catch (const std::runtime_error& error) {
        ShowMessageBox(QString::fromStdString(error.what()), MB_OK | MB_ICONERROR);
        return;
    }
    // Made before the mode is set, so an exception from printProc or PrintPages also leaves g_mode
    // at 0.
    ModeGuard guard;
    g_mode = 1;
    while (g_mode != 0) {
        if (g_mode == 1) {
            TfrmPrint dialog(frmMain, title);
            // Cleared before the dialog runs, so cancelling ends the loop. The print button sets
            // it to 1 and the preview button to 2.
            g_mode = 0;
            if (RunModalDialog(dialog) == QDialog::Accepted) {
                // Both steps come before printProc, whose layout reads the paper size and
                // PrintOption. They run for the preview as well, which then shows the settings
                // just chosen.
                dialog.ApplyPrinterSettings();
                dialog.SavePrintOptions();
                if (g_mode == 1) {
                    // Done while the dialog object still exists, because PrintPages reads copies,
                    // collation and page range from its controls.
                    printProc();
                    dialog.PrintPages();
                    g_mode = 0;
                }
            }
        } else {
            printProc();
            // Choosing to print in the preview returns to the dialog rather than printing at once.
            // The dialog is a new object then, so copies and range start from their defaults, and
            // the text is laid out again on OK.
            g_mode = TfrmPreview::ShowWindow() ? 1 : 0;
        }
    }
}

TfrmPrint::TfrmPrint(QWidget* owner, const QString& title)
    : QDialog(owner)
    , FTitle(title)
{
    setObjectName(QStringLiteral("frmPrint"));
    setProperty("helpContext", kHelpContext);
    setWindowTitle(QStringLiteral("印刷"));
    CreateControls();

    QStringList fonts = QFontDatabase::families();
    m_lstFontName->addItems(fonts);
    TqzPrintDevice& printer = AppPrinter().Printer();
    m_cmbPrinterName->addItems(printer.AvailablePrinterNames());
    m_cmbPrinterName->addItem(PdfPrinterName());
    const int current =
        printer.IsPdf() ? m_cmbPrinterName->count() - 1 : m_cmbPrinterName->findText(printer.PrinterName());
    // A printer name missing from the list gives -1 and falls back to the last entry, the PDF one.
    m_cmbPrinterName->setCurrentIndex(current >= 0 ? current : m_cmbPrinterName->count() - 1);
    // An empty title is replaced by a fixed word so that the suggested name is not just the
    // extension.
    m_txtOutputFile->setText(printer.IsPdf() && !printer.OutputFileName().isEmpty()
                                 ? printer.OutputFileName()
                                 : DocumentsDir +
                                       CleanFileName(title.isEmpty() ? QStringLiteral("印刷") : title) +
                                       QStringLiteral(".pdf"));
    // Comes after the output file is filled in, since SelectPrinter hands that text to the PDF
    // device. LoadPrintOptions follows because checking an orientation button sets the printer's
    // orientation, which SelectPrinter would otherwise only carry over from before.
    SelectPrinter();
    LoadPrintOptions();
    UpdateRangeAndCollate();
}

// Builds all controls first and connects them at the end, so the starting values set here trigger
// no handlers. Changes the constructor makes afterwards do trigger them.
void TfrmPrint::CreateControls()
{
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    root->addLayout(left, 1);

    auto* printerGroup = new QGroupBox(QStringLiteral(" プリンタ "), this);
    auto* printerGrid = new QGridLayout(printerGroup);
    m_cmbPrinterName = new TqzComboBox(printerGroup);
    m_cmbPrinterName->setObjectName(QStringLiteral("cmbPrinterName"));
    auto* printerLabel = new QLabel(QStringLiteral("プリンタ名(&N)"), printerGroup);
    printerLabel->setBuddy(m_cmbPrinterName);
    QPushButton* btnProperty = new QPushButton(QStringLiteral("プロパティ(&P)..."), printerGroup);
    btnProperty->setObjectName(QStringLiteral("btnProperty"));
    // Where a PDF "printer" writes; the other printers ignore it.
    m_txtOutputFile = new QLineEdit(printerGroup);
    m_txtOutputFile->setObjectName(QStringLiteral("txtOutputFile"));
    auto* fileLabel = new QLabel(QStringLiteral("出力ファイル(&F)"), printerGroup);
    fileLabel->setBuddy(m_txtOutputFile);
    printerGrid->addWidget(printerLabel, 0, 0);
    printerGrid->addWidget(m_cmbPrinterName, 0, 1);
    printerGrid->addWidget(btnProperty, 0, 2);
    printerGrid->addWidget(fileLabel, 1, 0);
    printerGrid->addWidget(m_txtOutputFile, 1, 1, 1, 2);
    printerGrid->setColumnStretch(1, 1);
    left->addWidget(printerGroup);

    auto* row = new QHBoxLayout;
    auto* copiesGroup = new QGroupBox(QStringLiteral(" 部数 "), this);
    auto* copiesGrid = new QGridLayout(copiesGroup);
    m_txtCopies = NewSpin(copiesGroup, 999);
    m_txtCopies->setObjectName(QStringLiteral("txtCopies"));
    // NewSpin starts its range at 0, which makes sense for margins but not for copies.
    m_txtCopies->setMinimum(1);
    m_txtCopies->setValue(1);
    auto* copiesLabel = new QLabel(QStringLiteral("部数(&C)"), copiesGroup);
    copiesLabel->setBuddy(m_txtCopies);
    m_chkCollate = new QCheckBox(QStringLiteral("部単位で印刷"), copiesGroup);
    m_chkCollate->setObjectName(QStringLiteral("chkCollate"));
    // UpdateRangeAndCollate enables it once more than one copy is asked for.
    m_chkCollate->setEnabled(false);
    copiesGrid->addWidget(copiesLabel, 0, 0);
    copiesGrid->addWidget(m_txtCopies, 0, 1);
    copiesGrid->addWidget(m_chkCollate, 1, 0, 1, 2);
    row->addWidget(copiesGroup);

    auto* orientation = new QGroupBox(QStringLiteral(" 用紙方向 "), this);
    orientation->setObjectName(QStringLiteral("grpOrientation"));
    auto* orientationBox = new QVBoxLayout(orientation);
    m_rdoPortrait = new QRadioButton(QStringLiteral("縦"), orientation);
    m_rdoLandscape = new QRadioButton(QStringLiteral("横"), orientation);
    orientationBox->addWidget(m_rdoPortrait);
    orientationBox->addWidget(m_rdoLandscape);
    row->addWidget(orientation);
    left->addLayout(row);

    auto* marginGroup = new QGroupBox(QStringLiteral(" 余白(mm) "), this);
    auto* marginGrid = new QGridLayout(marginGroup);
    // This order is also the index order of m_txtMargins, on which LoadPrintOptions and
    // SavePrintOptions rely. The grid holds two sides per row: index 3 lands in row 1, label in
    // column 2 and box in column 3.
    const char* const sides[4] = {"上", "下", "左", "右"};
    for (int i = 0; i < 4; ++i) {
        m_txtMargins[i] = NewSpin(marginGroup, 100);
        marginGrid->addWidget(new QLabel(QString::fromUtf8(sides[i]), marginGroup), i / 2, (i % 2) * 2);
        marginGrid->addWidget(m_txtMargins[i], i / 2, (i % 2) * 2 + 1);
    }
    left->addWidget(marginGroup);

    auto* rangeGroup = new QGroupBox(QStringLiteral(" 印刷範囲 "), this);
    auto* rangeRow = new QHBoxLayout(rangeGroup);
    m_rdoRangeAll = new QRadioButton(QStringLiteral("すべて(&A)"), rangeGroup);
    m_rdoRangeAll->setChecked(true);
    m_rdoRangeSelect = new QRadioButton(QStringLiteral("ページ指定(&G)"), rangeGroup);
    m_txtRangeFrom = new TqzNumEdit(rangeGroup);
    m_txtRangeFrom->setObjectName(QStringLiteral("txtRangeFrom"));
    m_txtRangeTo = new TqzNumEdit(rangeGroup);
    m_txtRangeTo->setObjectName(QStringLiteral("txtRangeTo"));
    rangeRow->addWidget(m_rdoRangeAll);
    rangeRow->addWidget(m_rdoRangeSelect);
    rangeRow->addWidget(m_txtRangeFrom);
    rangeRow->addWidget(new QLabel(QStringLiteral("～"), rangeGroup));
    rangeRow->addWidget(m_txtRangeTo);
    left->addWidget(rangeGroup);

    auto* fontGroup = new QGroupBox(QStringLiteral(" フォント "), this);
    auto* fontGrid = new QGridLayout(fontGroup);
    m_lstFontName = new QListWidget(fontGroup);
    m_lstFontName->setObjectName(QStringLiteral("lstFontName"));
    m_lstFontName->setMaximumHeight(110);
    m_txtFontSize = new TqzNumEdit(fontGroup);
    m_txtFontSize->setObjectName(QStringLiteral("txtFontSize"));
    m_txtFontSize->setMaxLength(3);
    m_txtFontSize->setMaximumWidth(50);
    fontGrid->addWidget(m_lstFontName, 0, 0, 1, 3);
    fontGrid->addWidget(new QLabel(QStringLiteral("サイズ"), fontGroup), 1, 0);
    fontGrid->addWidget(m_txtFontSize, 1, 1);
    fontGrid->addWidget(new QLabel(QStringLiteral("pt."), fontGroup), 1, 2, Qt::AlignLeft);
    left->addWidget(fontGroup);

    auto* buttons = new QVBoxLayout;
    m_btnOk = new QPushButton(QStringLiteral("印刷"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnPreview = new QPushButton(QStringLiteral("プレビュー"), this);
    m_btnPreview->setObjectName(QStringLiteral("btnPreview"));
    QPushButton* btnHelp = new QPushButton(QStringLiteral("ヘルプ"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    for (QPushButton* b : {m_btnOk, m_btnCancel, m_btnPreview, btnHelp})
        buttons->addWidget(b);
    buttons->addStretch(1);
    root->addLayout(buttons);

    connect(m_btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // Closes with accept like the print button, so that ShowWindow applies and saves the settings;
    // g_mode alone tells the two apart.
    connect(m_btnPreview, &QPushButton::clicked, this, [this] {
        g_mode = 2;
        accept();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] {
        if (frmMain) {
            bool callHelp = true;
            frmMain->HTMLHelp()->OnApplicationHelp(THTMLHelp::HELP_CONTEXT, kHelpContext, callHelp);
        }
    });
    connect(btnProperty, &QPushButton::clicked, this, [this] { btnPropertyClick(); });
    connect(m_cmbPrinterName, &QComboBox::currentIndexChanged, this, [this] { SelectPrinter(); });
    // Both buttons emit toggled when the choice changes, one going off and one coming on. Only the
    // one coming on may set the orientation.
    connect(m_rdoPortrait, &QRadioButton::toggled, this, [](bool on) {
        if (on) {
            AppPrinter().SetOrientation(0);
            AppPrinter().Refresh();
        }
    });
    connect(m_rdoLandscape, &QRadioButton::toggled, this, [](bool on) {
        if (on) {
            AppPrinter().SetOrientation(1);
            AppPrinter().Refresh();
        }
    });
    connect(m_txtCopies, &QSpinBox::valueChanged, this, [this] { UpdateRangeAndCollate(); });
    // The two range buttons exclude each other, so watching one of them catches each change.
    connect(m_rdoRangeSelect, &QRadioButton::toggled, this, [this] { UpdateRangeAndCollate(); });
}

// Checks text and position, so a real printer that happens to carry the same name is not taken for
// the PDF entry. With an empty list the text does not match and the answer is false.
bool TfrmPrint::IsPdf() const
{
    return m_cmbPrinterName->currentText() == PdfPrinterName() &&
           m_cmbPrinterName->currentIndex() == m_cmbPrinterName->count() - 1;
}

// Disabling a control keeps its value: the collate box may stay checked at 1 copy, which
// PrintPageOrder turns into a single pass.
void TfrmPrint::UpdateRangeAndCollate()
{
    m_chkCollate->setEnabled(m_txtCopies->value() > 1);
    m_txtRangeFrom->setEnabled(m_rdoRangeSelect->isChecked());
    m_txtRangeTo->setEnabled(m_rdoRangeSelect->isChecked());
    m_txtOutputFile->setEnabled(IsPdf());
}

void TfrmPrint::SelectPrinter()
{
    TqzPrinter& printer = AppPrinter();
    // Read before the device is switched and set again afterwards, so the choice of printer does
    // not change the orientation.
    const int orientation = printer.Orientation();
    if (IsPdf()) {
        printer.Printer().SetPdf(m_txtOutputFile->text());
    } else {
        printer.Printer().SetNative();
        // The list index serves directly as printer index because the names were added in the
        // order the device gave them, with the PDF entry after them.
        printer.SetPrinterIndex(m_cmbPrinterName->currentIndex());
    }
    printer.SetOrientation(orientation);
    printer.Refresh();
    // The spin box lowers a copy count that is above the new maximum.
    m_txtCopies->setMaximum(printer.MaxCopies());
    UpdateRangeAndCollate();
}

void TfrmPrint::LoadPrintOptions()
{
    (PrintOption.Orientation == poLandscape ? m_rdoLandscape : m_rdoPortrait)->setChecked(true);
    m_txtMargins[0]->setValue(PrintOption.MMTopMargin);
    m_txtMargins[1]->setValue(PrintOption.MMBottomMargin);
    m_txtMargins[2]->setValue(PrintOption.MMLeftMargin);
    m_txtMargins[3]->setValue(PrintOption.MMRightMargin);
    // A font that is no longer installed selects nothing here.
    const QList<QListWidgetItem*> found = m_lstFontName->findItems(PrintOption.FontName, Qt::MatchExactly);
    if (!found.isEmpty())
        m_lstFontName->setCurrentItem(found.first());
    m_txtFontSize->SetValueInt(PrintOption.FontSize);
}

void TfrmPrint::SavePrintOptions()
{
    PrintOption.Orientation = m_rdoLandscape->isChecked() ? poLandscape : poPortrait;
    PrintOption.MMTopMargin = m_txtMargins[0]->value();
    PrintOption.MMBottomMargin = m_txtMargins[1]->value();
    PrintOption.MMLeftMargin = m_txtMargins[2]->value();
    PrintOption.MMRightMargin = m_txtMargins[3]->value();
    // With no current item the stored font name stays as it was.
    if (QListWidgetItem* font = m_lstFontName->currentItem())
        PrintOption.FontName = font->text();
    PrintOption.FontSize = m_txtFontSize->ValueInt();
}

void TfrmPrint::ApplyPrinterSettings()
{
    // Repeated although the list already did it on selection: the output file may have been edited
    // since, and only SelectPrinter passes it on.
    SelectPrinter();
    TqzPrinter& printer = AppPrinter();
    printer.SetOrientation(m_rdoLandscape->isChecked() ? 1 : 0);
    if (printer.SupportCollate())
        printer.Printer().SetCollateCopies(m_chkCollate->isChecked());
    // For 3 collated copies on a printer that cannot collate, PrintPageOrder already lists the
    // document 3 times, so the device is told 1. Sending 3 as well would give 9.
    if (printer.SupportCopies())
        printer.Printer().SetCopyCount(
            m_chkCollate->isChecked() && !printer.SupportCollate() ? 1 : m_txtCopies->value());
    printer.Refresh();
}

void TfrmPrint::btnOkClick()
{
    // Asks the printer again at the moment of printing; if the count is too high the dialog stays
    // open with the focus on that field.
    if (m_txtCopies->value() > AppPrinter().MaxCopies()) {
        m_txtCopies->setFocus();
        ShowMessageBox(QStringLiteral("印刷部数の値を小さくして下さい。"), MB_OK | MB_ICONWARNING);
        return;
    }
    g_mode = 1;
    accept();
}

// First brings the device in line with the dialog, so the setup starts from what the user sees,
// then takes the setup's printer and file back into the controls. Cancelling the setup leaves the
// controls unchanged.
void TfrmPrint::btnPropertyClick()
{
    SelectPrinter();
    AppPrinter().SetOrientation(m_rdoLandscape->isChecked() ? 1 : 0);
    if (!AppPrinter().Printer().RunSetupDialog(this, [](QDialog& setup) { return RunModalDialog(setup); }))
        return;
    TqzPrintDevice& chosen = AppPrinter().Printer();
    const int index =
        chosen.IsPdf() ? m_cmbPrinterName->count() - 1 : m_cmbPrinterName->findText(chosen.PrinterName());
    // Set before the list index, because changing the index runs SelectPrinter, which reads this
    // field.
    if (chosen.IsPdf())
        m_txtOutputFile->setText(chosen.OutputFileName());
    if (index >= 0)
        m_cmbPrinterName->setCurrentIndex(index);
    // Needed when the index did not change, as the combo box then sends no signal.
    SelectPrinter();
}

void TfrmPrint::PrintPages()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A destructor restores the cursor, so it also comes back when printing throws.
    struct CursorGuard
    {
        ~CursorGuard() { QApplication::restoreOverrideCursor(); }
    } cursorGuard;

    TqzPrinter& printer = AppPrinter();
    // Pages are drawn relative to the device's own margin, so only the difference is added: 20 mm
    // at 600 dpi is 472 dots, and with a LeftMargin of 100 the shift is 372. A margin smaller than
    // the device's gives 0 instead of a negative shift.
    const int offsetX = std::max(0, printer.MMToDPIX(PrintOption.MMLeftMargin) - printer.LeftMargin());
    const int offsetY = std::max(0, printer.MMToDPIY(PrintOption.MMTopMargin) - printer.TopMargin());
    TqzPrintRange range;
    range.All = m_rdoRangeAll->isChecked();
    range.From = m_txtRangeFrom->ValueInt();
    range.To = m_txtRangeTo->ValueInt();
    const QList<int> order =
        PrintPageOrder(prtData().PageCount(), m_txtCopies->value(), m_chkCollate->isChecked(),
                       printer.SupportCollate(), printer.SupportCopies(), range);

    TqzPrintDevice& job = printer.Printer();
    job.SetDocName(QStringLiteral("DO14V - ") + FTitle);
    QPagedPaintDevice& device = job.Device();
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error(QStringLiteral("プリンタを開けません。").toStdString());
    try {
        for (qsizetype i = 0; i < order.size(); ++i) {
            // Beginning the painter already opened the first page, so newPage is called only from
            // the second sheet on.
            if (i > 0 && !device.newPage())
                throw std::runtime_error(QStringLiteral("プリンタを開けません。").toStdString());
            // Saved and restored around each page; otherwise the shifts would add up and each
            // sheet would sit further right and down than the one before.
            painter.save();
            painter.translate(offsetX, offsetY);
            prtData().GetPage(order.at(i)).Draw(painter);
            painter.restore();
        }
    } catch (...) {
        // The job is aborted before the painter is ended, as ending it would finish the document
        // normally. The exception then passes through ShowWindow to its caller.
        job.Abort();
        painter.end();
        throw;
    }
    painter.end();
}
