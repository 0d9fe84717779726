#pragma once

#include "shell/printdevice.h"
#include "shell/qzprinter.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

// The texts that a stored page draws, read back by replaying the page onto a device that
// records each text item and where it stands (in page dots).
struct TqzDrawnText
{
    QPointF At;
    QString Text;
};

class TextRecordingEngine : public QPaintEngine
{
public:
    TextRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override
    {
        texts.push_back({painter()->transform().map(p), textItem.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<TqzDrawnText> texts;
};

class TextRecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<TqzDrawnText>& texts() { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable TextRecordingEngine m_engine;
};

// The texts of a stored page, top to bottom and left to right; items of one line (one
// baseline) are joined.
inline std::vector<TqzDrawnText> PageTexts(const TMetafileEx& page)
{
    TextRecordingDevice device;
    {
        QPainter painter(&device);
        painter.translate(10000, 10000); // the title band lies above the body's origin
        page.Draw(painter);
    }
    std::vector<TqzDrawnText> items = device.texts();
    for (TqzDrawnText& item : items)
        item.At -= QPointF(10000, 10000);
    std::stable_sort(items.begin(), items.end(), [](const TqzDrawnText& a, const TqzDrawnText& b) {
        if (std::abs(a.At.y() - b.At.y()) > 0.5)
            return a.At.y() < b.At.y();
        return a.At.x() < b.At.x();
    });
    std::vector<TqzDrawnText> lines;
    for (const TqzDrawnText& item : items) {
        if (!lines.empty() && std::abs(lines.back().At.y() - item.At.y()) <= 0.5)
            lines.back().Text += item.Text;
        else
            lines.push_back(item);
    }
    return lines;
}

// Runs a poppler tool on a PDF file and returns its standard output.
inline QString RunPdfTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int PdfPageCount(const QString& file)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(RunPdfTool(QStringLiteral("pdfinfo"), {file}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text of each PDF page.
inline QStringList PdfPageTexts(const QString& file)
{
    QStringList pages =
        RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Points the process's printer at a PDF file: A4 portrait at 600 dots per inch with 12 points
// (100 dots) the printer cannot print on every side.
inline void UsePdfPrinter(const QString& file)
{
    TqzPrinter& printer = AppPrinter();
    TqzPrintDevice& pdf = printer.Printer();
    pdf.SetPdf(file);
    pdf.SetResolution(600);
    pdf.Device().setPageSize(QPageSize(QPageSize::A4));
    pdf.Device().setPageOrientation(QPageLayout::Portrait);
    pdf.Device().setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Point);
    printer.Refresh();
}
