#pragma once

#include <QPagedPaintDevice>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// The printer as the program drives it: a Qt printer made by the printing library (print/
// qprintdevice.cpp), which is loaded when something is first printed, so that the printing
// library and what it pulls in stay out of the program's start. Page size, orientation and
// margins are set on Device(); drawing goes to Device() between QPainter::begin and end.
class TqzPrintDevice
{
public:
    virtual ~TqzPrintDevice() = default;

    // The printer itself; a reference taken before SelectPrinter no longer holds after it.
    virtual QPagedPaintDevice& Device() = 0;

    // The installed printers, by name.
    virtual QStringList AvailablePrinterNames() const = 0;
    // Makes the named printer current, with its default settings.
    virtual void SelectPrinter(const QString& name) = 0;
    virtual QString PrinterName() const = 0;

    // Printing to a PDF file instead of a printer.
    virtual bool IsPdf() const = 0;
    virtual void SetPdf(const QString& fileName) = 0;
    virtual void SetNative() = 0;
    virtual QString OutputFileName() const = 0;

    virtual void SetResolution(int dotsPerInch) = 0;
    virtual int Resolution() const = 0;
    // The sheet and the part of it the printer can print on, in printer dots.
    virtual QRect PaperRect() const = 0;
    virtual QRect PageRect() const = 0;

    virtual bool SupportsColor() const = 0;
    virtual bool SupportsMultipleCopies() const = 0;
    virtual void SetCollateCopies(bool collate) = 0;
    virtual void SetCopyCount(int copies) = 0;
    virtual void SetDocName(const QString& name) = 0;
    // Cancels the job being printed.
    virtual void Abort() = 0;

    // The printing library's own printer dialog, run by `run` (which returns the dialog's
    // result); true when the user accepted it, its choices then being on the printer.
    virtual bool RunSetupDialog(QWidget* owner, const std::function<int(QDialog&)>& run) = 0;
};

// Makes a printer at high resolution, for the default printer (or PDF when there is none).
using NewPrintDeviceFunction = TqzPrintDevice* (*)();
inline constexpr char NewPrintDeviceName[] = "qsNewPrintDevice";
