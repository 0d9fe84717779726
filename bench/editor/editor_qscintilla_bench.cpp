// This editor next to QScintilla (Qt 6) on the same 50 MB SQL script, with word wrap off and
// on: loading the file (the text decoded, cut into rows and, with word wrap, wrapped), and
// the first paint of a view scrolled to the middle of the text (which has to know the
// colouring state there). Prints milliseconds for each and the ratio this editor /
// QScintilla. Build in Release (QScintilla's benchmark takes minutes with word wrap on):
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQS_BUILD_TESTS=OFF
//   cmake --build build/release --target bench_editor_qscintilla
//   QT_QPA_PLATFORM=offscreen build/release/bench/editor/bench_editor_qscintilla [MB]

#include "editor/heditor.h"

#include "benchscript.h"
#include "benchsqleditor.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Both editors get the same window and font, so that they wrap at about the same width.
constexpr int ViewWidth = 760;
constexpr int ViewHeight = 900;

QFont BenchFont()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(14);
    return f;
}

double Ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray ReadFile(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

struct Result
{
    double LoadWrapMs = 0;
    double FirstPaintMs = 0;
    double AgainMs = 0;
    long long Rows = 0;
};

// Paints the viewport into an image as a window would be painted.
double PaintMs(QWidget* Viewport, QImage& Img)
{
    QElapsedTimer t;
    t.start();
    Viewport->render(&Img);
    return Ms(t);
}

Result MeasureEditor(const QString& Path, bool Wrap)
{
    Result r;
    TEditor ed;
    ed.resize(ViewWidth, ViewHeight);
    ed.SetEditorFont(BenchFont());
    UseBenchSqlColours(ed, {QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
                            QStringLiteral("UPDATE"), QStringLiteral("SET"), QStringLiteral("GROUP"),
                            QStringLiteral("BY"), QStringLiteral("AS")});
    ed.SetWordWrap(Wrap);
    ed.SetScrollBars(ssVertical);
    ed.show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    ed.Lines()->SetText(QString::fromUtf8(ReadFile(Path)));
    QApplication::processEvents();
    r.LoadWrapMs = Ms(t);
    r.Rows = ed.ListCount();

    QImage img(ed.viewport()->size(), QImage::Format_RGB32);
    t.restart();
    ed.SetTopRow(ed.ListCount() / 2);
    ed.viewport()->render(&img);
    r.FirstPaintMs = Ms(t);
    std::vector<double> again;
    for (int i = 0; i < 10; ++i)
        again.push_back(PaintMs(ed.viewport(), img));
    r.AgainMs = Median(again);
    return r;
}

Result MeasureQScintilla(const QString& Path, bool Wrap)
{
    Result r;
    QsciScintilla sci;
    sci.resize(ViewWidth, ViewHeight);
    sci.setUtf8(true);
    QsciLexerSQL lexer;
    lexer.setDefaultFont(BenchFont());
    lexer.setFont(BenchFont());
    sci.setLexer(&lexer);
    sci.setWrapMode(Wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    sci.setMarginWidth(1, 0);
    sci.show();
    QApplication::processEvents();

    // Scintilla wraps what is on screen first and the rest while idle; the load counts until
    // every line is wrapped: asking for the display line of the last line wraps them all.
    QElapsedTimer t;
    t.start();
    const QByteArray bytes = ReadFile(Path);
    sci.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, bytes.constData());
    const long lines = sci.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    r.Rows = sci.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(lines));
    QApplication::processEvents();
    r.LoadWrapMs = Ms(t);

    QImage img(sci.viewport()->size(), QImage::Format_RGB32);
    t.restart();
    const long middle =
        sci.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(lines / 2));
    sci.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(middle));
    sci.viewport()->render(&img);
    r.FirstPaintMs = Ms(t);
    std::vector<double> again;
    for (int i = 0; i < 10; ++i)
        again.push_back(PaintMs(sci.viewport(), img));
    r.AgainMs = Median(again);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? std::max(1LL, QByteArray(argv[1]).toLongLong()) : 50;

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/script.sql");
    int lineCount = 0;
    {
        const QByteArray script = MakeScript(megabytes * 1024 * 1024, lineCount);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("script: %lld MB, %d lines; view %d x %d pixels\n", megabytes, lineCount, ViewWidth,
                ViewHeight);

    // Without word wrap first: QScintilla wraps a large text slowly.
    for (const bool wrap : {false, true}) {
        const Result ours = MeasureEditor(path, wrap);
        const Result sci = MeasureQScintilla(path, wrap);
        std::printf("\nword wrap %s\n",
                    wrap ? "on (80 columns here, the window's width in QScintilla)" : "off");
        std::printf("%-12s %14s %22s %16s %12s\n", "", "load + wrap", "first paint (middle)", "paint again",
                    "rows");
        std::printf("%-12s %11.1f ms %19.2f ms %13.2f ms %12lld\n", "this editor", ours.LoadWrapMs,
                    ours.FirstPaintMs, ours.AgainMs, ours.Rows);
        std::printf("%-12s %11.1f ms %19.2f ms %13.2f ms %12lld\n", "QScintilla", sci.LoadWrapMs,
                    sci.FirstPaintMs, sci.AgainMs, sci.Rows);
        std::printf("%-12s %14.3f %22.3f %16.2f\n", "ratio", ours.LoadWrapMs / sci.LoadWrapMs,
                    ours.FirstPaintMs / sci.FirstPaintMs, ours.AgainMs / sci.AgainMs);
        std::fflush(stdout);
    }
    std::printf("(ratio = this editor / QScintilla; goals for this editor with word wrap: load + wrap under "
                "1000 ms, first paint in the middle under 20 ms)\n");
    return 0;
}
