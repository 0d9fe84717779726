#include "shell/qzprinter.h"

#include "platform/loader/programlibrary.h"
#include "shell/printdevice.h"

#include <cmath>

namespace {

constexpr double kMMPerInch = 25.4;
constexpr int kScreenDPI = 96;
constexpr int kDefaultMaxCopies = 999;
constexpr int kCanvasPointSize = 9;

std::unique_ptr<TqzPrintDevice> newPrintDevice()
{
    static TProgramLibrary library(QStringLiteral("qs_shell_print"), QStringLiteral(QS_PRINT_LIBRARY));
    const auto make = library.Find<NewPrintDeviceFunction>(NewPrintDeviceName);
    if (!make)
        throw std::runtime_error(library.ErrorText().toStdString());
    return std::unique_ptr<TqzPrintDevice>(make());
}

} // namespace

TqzPrinter::TqzPrinter()
    : m_printer(newPrintDevice())
{
}

TqzPrinter::~TqzPrinter() = default;

void TqzPrinter::Refresh()
{
    TqzPrintDevice& printer = *m_printer;
    m_dpi = QSize(printer.Device().logicalDpiX(), printer.Device().logicalDpiY());
    if (m_dpi.width() <= 0 || m_dpi.height() <= 0)
        m_dpi = QSize(printer.Resolution(), printer.Resolution());

    const QRect paper = printer.PaperRect();
    const QRect page = printer.PageRect();
    m_paperSize = paper.size();
    m_printableSize = page.size();
    m_leftMargin = page.left() - paper.left();
    m_topMargin = page.top() - paper.top();
    m_rightMargin = m_paperSize.width() - m_printableSize.width() - m_leftMargin;
    m_bottomMargin = m_paperSize.height() - m_printableSize.height() - m_topMargin;

    m_mmPaperSize = QSizeF(DPIXToMM(m_paperSize.width()), DPIYToMM(m_paperSize.height()));
    m_mmPrintableSize = QSizeF(DPIXToMM(m_printableSize.width()), DPIYToMM(m_printableSize.height()));
    m_mmLeftMargin = DPIXToMM(m_leftMargin);
    m_mmTopMargin = DPIYToMM(m_topMargin);
    m_mmRightMargin = DPIXToMM(m_rightMargin);
    m_mmBottomMargin = DPIYToMM(m_bottomMargin);

    m_scaleFactor = 100;

    m_supportColor = printer.SupportsColor();
    m_supportCopies = printer.SupportsMultipleCopies();
    // Collation only means something for a printer that makes the copies itself.
    m_supportCollate = m_supportCopies;
    m_maxCopies = kDefaultMaxCopies;
}

int TqzPrinter::PrinterIndex() const
{
    if (m_printer->IsPdf())
        return -1;
    return int(m_printer->AvailablePrinterNames().indexOf(m_printer->PrinterName()));
}

void TqzPrinter::SetPrinterIndex(int index)
{
    const QStringList names = m_printer->AvailablePrinterNames();
    if (index < 0 || index >= names.size() || index == PrinterIndex())
        return;
    m_printer->SelectPrinter(names.at(index));
    Refresh();
}

int TqzPrinter::Orientation() const
{
    return m_printer->Device().pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

void TqzPrinter::SetOrientation(int orientation)
{
    m_printer->Device().setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int TqzPrinter::MMToDPIX(double mm) const
{
    return int(std::lround(mm * m_dpi.width() / kMMPerInch));
}

int TqzPrinter::MMToDPIY(double mm) const
{
    return int(std::lround(mm * m_dpi.height() / kMMPerInch));
}

double TqzPrinter::DPIXToMM(int dots) const
{
    return double(dots) / m_dpi.width() * kMMPerInch;
}

double TqzPrinter::DPIYToMM(int dots) const
{
    return double(dots) / m_dpi.height() * kMMPerInch;
}

double TqzPrinter::ScreenToPrinterRate() const
{
    return double(m_dpi.height()) / kScreenDPI;
}

double TqzPrinter::PrinterToScreenRate() const
{
    return double(kScreenDPI) / m_dpi.height();
}

int TqzPrinter::GetPrintableWidth(double mmLeftMargin, double mmRightMargin) const
{
    return m_paperSize.width() - std::max(MMToDPIX(mmLeftMargin), m_leftMargin) -
           std::max(MMToDPIX(mmRightMargin), m_rightMargin);
}

int TqzPrinter::GetPrintableHeight(double mmTopMargin, double mmBottomMargin) const
{
    return m_paperSize.height() - std::max(MMToDPIY(mmTopMargin), m_topMargin) -
           std::max(MMToDPIY(mmBottomMargin), m_bottomMargin);
}

TqzPrinter& AppPrinter()
{
    static TqzPrinter printer;
    return printer;
}

void TMetafileEx::Draw(QPainter& painter) const
{
    const bool clipped = painter.hasClipping();
    painter.setClipping(false);
    painter.save();
    // Playing a picture scales it from the picture's resolution to the target's; the page is
    // in the target's dots already, so that scaling is undone.
    if (const QPaintDevice* target = painter.device()) {
        if (target->logicalDpiX() > 0 && target->logicalDpiY() > 0)
            painter.scale(double(logicalDpiX()) / target->logicalDpiX(),
                          double(logicalDpiY()) / target->logicalDpiY());
    }
    painter.drawPicture(0, 0, *this);
    painter.restore();
    painter.setClipping(clipped);
}

TqzPrintdataError::TqzPrintdataError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

TqzPrintdata::TqzPrintdata(TqzPrinter& printer, QObject* owner)
    : QObject(owner)
    , m_printer(printer)
{
}

TqzPrintdata::~TqzPrintdata()
{
    endCanvas();
}

void TqzPrintdata::endCanvas()
{
    if (m_canvas) {
        m_canvas->end();
        m_canvas.reset();
    }
}

void TqzPrintdata::BeginDoc()
{
    endCanvas();
    m_pages.clear();
    m_printing = true;
    NewPage();
}

void TqzPrintdata::NewPage()
{
    m_pages.push_back(std::make_unique<TMetafileEx>());
    auto canvas = std::make_unique<QPainter>(m_pages.back().get());
    if (m_canvas) {
        canvas->setFont(m_canvas->font());
        canvas->setPen(m_canvas->pen());
        canvas->setBrush(m_canvas->brush());
        canvas->setCompositionMode(m_canvas->compositionMode());
        endCanvas();
    } else {
        // Sizes are in printer dots: 9 points at the printer's vertical resolution.
        QFont font = canvas->font();
        font.setPixelSize(std::max(1, int(std::lround(kCanvasPointSize * m_printer.DPI().height() / 72.0))));
        canvas->setFont(font);
    }
    m_canvas = std::move(canvas);
}

void TqzPrintdata::EndDoc()
{
    endCanvas();
    m_printing = false;
}

const TMetafileEx& TqzPrintdata::GetPage(int index) const
{
    if (index < 0 || index >= PageCount())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return *m_pages.at(size_t(index));
}

QPainter& TqzPrintdata::Canvas()
{
    if (!m_printing || !m_canvas)
        throw TqzPrintdataError(QStringLiteral("印刷が開始されていません。"));
    return *m_canvas;
}
