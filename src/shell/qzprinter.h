#pragma once

#include <QFont>
#include <QObject>
#include <QPainter>
#include <QPicture>
#include <QSize>
#include <QSizeF>

#include <memory>
#include <stdexcept>
#include <vector>

class TqzPrintDevice;

// The printer's measures (resolution, paper, unprintable margins, capabilities) and the
// conversion between millimetres and printer dots. Values are read by Refresh from the
// printer it wraps.
class TqzPrinter
{
public:
    // Loads the printing library when it is not loaded yet; throws std::runtime_error saying
    // why when it cannot be.
    TqzPrinter();
    ~TqzPrinter();
    TqzPrinter(const TqzPrinter&) = delete;
    TqzPrinter& operator=(const TqzPrinter&) = delete;

    // The printer whose measures are read; settings (printer name, paper, orientation,
    // copies, output file) are made on it directly, then Refresh is called.
    TqzPrintDevice& Printer() { return *m_printer; }

    void Refresh();

    // Index of the printer among the installed ones; -1 when printing to a file. Setting
    // another index selects that printer with its default settings.
    int PrinterIndex() const;
    void SetPrinterIndex(int index);
    // 0 portrait, 1 landscape.
    int Orientation() const;
    void SetOrientation(int orientation);

    QSize DPI() const { return m_dpi; }
    QSize PrintableSize() const { return m_printableSize; }
    QSize PaperSize() const { return m_paperSize; }
    int LeftMargin() const { return m_leftMargin; }
    int TopMargin() const { return m_topMargin; }
    int RightMargin() const { return m_rightMargin; }
    int BottomMargin() const { return m_bottomMargin; }

    QSizeF MMPrintableSize() const { return m_mmPrintableSize; }
    QSizeF MMPaperSize() const { return m_mmPaperSize; }
    double MMLeftMargin() const { return m_mmLeftMargin; }
    double MMTopMargin() const { return m_mmTopMargin; }
    double MMRightMargin() const { return m_mmRightMargin; }
    double MMBottomMargin() const { return m_mmBottomMargin; }

    // The printer has no scaling of its own here: always 100 percent.
    int ScaleFactor() const { return m_scaleFactor; }
    QSizeF ScaledPrintableSize() const { return scaled(m_mmPrintableSize); }
    QSizeF ScaledPaperSize() const { return scaled(m_mmPaperSize); }
    double ScaledLeftMargin() const { return m_mmLeftMargin * m_scaleFactor / 100.0; }
    double ScaledTopMargin() const { return m_mmTopMargin * m_scaleFactor / 100.0; }
    double ScaledRightMargin() const { return m_mmRightMargin * m_scaleFactor / 100.0; }
    double ScaledBottomMargin() const { return m_mmBottomMargin * m_scaleFactor / 100.0; }

    bool SupportColor() const { return m_supportColor; }
    bool SupportCollate() const { return m_supportCollate; }
    bool SupportCopies() const { return m_supportCopies; }
    int MaxCopies() const { return m_maxCopies; }

    int MMToDPIX(double mm) const;
    int MMToDPIY(double mm) const;
    double DPIXToMM(int dots) const;
    double DPIYToMM(int dots) const;
    double ScreenToPrinterRate() const;
    double PrinterToScreenRate() const;

    // The width and height left for printing with the given margins, a margin never being
    // smaller than what the printer cannot print.
    int GetPrintableWidth(double mmLeftMargin, double mmRightMargin) const;
    int GetPrintableHeight(double mmTopMargin, double mmBottomMargin) const;

private:
    QSizeF scaled(const QSizeF& size) const { return size * (m_scaleFactor / 100.0); }

    std::unique_ptr<TqzPrintDevice> m_printer;
    QSize m_dpi{1, 1};
    QSize m_printableSize;
    QSize m_paperSize;
    int m_leftMargin = 0;
    int m_topMargin = 0;
    int m_rightMargin = 0;
    int m_bottomMargin = 0;
    QSizeF m_mmPrintableSize;
    QSizeF m_mmPaperSize;
    double m_mmLeftMargin = 0;
    double m_mmTopMargin = 0;
    double m_mmRightMargin = 0;
    double m_mmBottomMargin = 0;
    int m_scaleFactor = 100;
    bool m_supportColor = false;
    bool m_supportCollate = false;
    bool m_supportCopies = false;
    int m_maxCopies = 999;
};

// The one printer of the process, made on first use.
TqzPrinter& AppPrinter();

// One stored page: drawing commands in printer dots, replayed onto any painter.
class TMetafileEx : public QPicture
{
public:
    // Draws the whole page at the painter's origin, also what lies outside the painter's
    // clip (such as the title band above the body); the clip is put back afterwards.
    void Draw(QPainter& painter) const;
};

class TqzPrintdataError : public std::runtime_error
{
public:
    explicit TqzPrintdataError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The page store: a print job drawn page by page into memory, then shown in the preview
// or sent to the printer. Pages stay after EndDoc until the next BeginDoc.
class TqzPrintdata : public QObject
{
    Q_OBJECT

public:
    explicit TqzPrintdata(TqzPrinter& printer, QObject* owner = nullptr);
    ~TqzPrintdata() override;

    // Discards the pages (and a document left open) and starts a new one with one page.
    void BeginDoc();
    // Ends the current page and starts the next; the painter's font, pen, brush and
    // composition mode carry over.
    void NewPage();
    // Ends the last page.
    void EndDoc();

    bool Printing() const { return m_printing; }
    int PageCount() const { return int(m_pages.size()); }
    // Raises std::out_of_range for an index outside 0..PageCount-1.
    const TMetafileEx& GetPage(int index) const;
    // The current page's painter; raises TqzPrintdataError when no document is open.
    QPainter& Canvas();

private:
    void endCanvas();

    TqzPrinter& m_printer;
    bool m_printing = false;
    std::vector<std::unique_ptr<TMetafileEx>> m_pages;
    std::unique_ptr<QPainter> m_canvas;
};
