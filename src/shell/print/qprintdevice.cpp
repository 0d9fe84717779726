// Qt's printing library behind TqzPrintDevice, loaded when something is first printed (see
// printdevice.h).

#include "shell/printdevice.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace {

class QtPrintDevice : public TqzPrintDevice
{
public:
    QtPrintDevice()
        : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
    {
    }

    QPagedPaintDevice& Device() override { return *m_printer; }

    QStringList AvailablePrinterNames() const override { return QPrinterInfo::availablePrinterNames(); }
    void SelectPrinter(const QString& name) override
    {
        m_printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    }
    QString PrinterName() const override { return m_printer->printerName(); }

    bool IsPdf() const override { return m_printer->outputFormat() == QPrinter::PdfFormat; }
    void SetPdf(const QString& fileName) override
    {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(fileName);
    }
    void SetNative() override { m_printer->setOutputFormat(QPrinter::NativeFormat); }
    QString OutputFileName() const override { return m_printer->outputFileName(); }

    void SetResolution(int dotsPerInch) override { m_printer->setResolution(dotsPerInch); }
    int Resolution() const override { return m_printer->resolution(); }
    QRect PaperRect() const override { return m_printer->paperRect(QPrinter::DevicePixel).toAlignedRect(); }
    QRect PageRect() const override { return m_printer->pageRect(QPrinter::DevicePixel).toAlignedRect(); }

    bool SupportsColor() const override
    {
        return IsPdf() || QPrinterInfo(*m_printer).supportedColorModes().contains(QPrinter::Color);
    }
    bool SupportsMultipleCopies() const override { return m_printer->supportsMultipleCopies(); }
    void SetCollateCopies(bool collate) override { m_printer->setCollateCopies(collate); }
    void SetCopyCount(int copies) override { m_printer->setCopyCount(copies); }
    void SetDocName(const QString& name) override { m_printer->setDocName(name); }
    void Abort() override { m_printer->abort(); }

    bool RunSetupDialog(QWidget* owner, const std::function<int(QDialog&)>& run) override
    {
        QPrintDialog setup(m_printer.get(), owner);
        return run(setup) == QDialog::Accepted;
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace

extern "C" Q_DECL_EXPORT TqzPrintDevice* qsNewPrintDevice()
{
    static_assert(std::is_same_v<decltype(&qsNewPrintDevice), NewPrintDeviceFunction>);
    return new QtPrintDevice;
}
