// Keystrokes after a jump to the middle of a 50 MB SQL script: this editor beside
// QPlainTextEdit in the same run, word wrap on and off. A key is due every 30 ms, as a quick
// typist gives them; each is timed from the moment it was due (so a slice of background work
// that holds the event loop counts against it) to the end of its repaint. The first series
// starts right after the jump, while the editor still colours the rows above the view in the
// background; the steady series after that work is done. Also the first paint after the
// jump. Build in Release:
//   cmake --build build/release --target bench_editor_keys
//   QT_QPA_PLATFORM=offscreen build/release/bench/editor/bench_editor_keys [MB]

#include "editor/heditor.h"

#include "benchscript.h"
#include "benchsqleditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int ViewWidth = 760;
constexpr int ViewHeight = 900;
constexpr int Keys = 40;
constexpr int GapMs = 30;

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

struct Series
{
    double P50 = 0, P99 = 0, Max = 0;
};

Series Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Series s;
    s.P50 = ms[ms.size() / 2];
    s.P99 = ms[size_t(double(ms.size() - 1) * 0.99)];
    s.Max = ms.back();
    return s;
}

// Types Keys letters into target, one due every GapMs, repainting viewport after each.
Series TypeKeys(QWidget* target, QWidget* viewport)
{
    std::vector<double> ms;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    qint64 due = clock.nsecsElapsed() + qint64(GapMs) * 1000000;
    const auto arm = [&] { timer.start(int(std::max<qint64>(0, (due - clock.nsecsElapsed()) / 1000000))); };
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const int n = int(ms.size());
        const QString text(QChar(u'a' + n % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + n % 26, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + n % 26, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
        viewport->repaint();
        ms.push_back(double(clock.nsecsElapsed() - due) / 1e6);
        due += qint64(GapMs) * 1000000;
        if (int(ms.size()) == Keys)
            loop.quit();
        else
            arm();
    });
    arm();
    loop.exec();
    return Summarise(ms);
}

// Lets background work run for up to ms milliseconds.
void Idle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The longest time the event loop was held between two turns of a zero timer, over ms.
double LongestHold(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QEventLoop loop;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (now > qint64(ms) * 1000000)
            loop.quit();
    });
    beat.start();
    loop.exec();
    return double(longest) / 1e6;
}

struct Result
{
    double FirstPaintMs = 0;
    Series AfterJump, Steady;
    double HoldMs = -1; // while colouring the rows above a far jump
};

Result MeasureEditor(const QString& text, bool wrap)
{
    Result r;
    TEditor ed;
    ed.resize(ViewWidth, ViewHeight);
    ed.SetEditorFont(BenchFont());
    UseBenchSqlColours(ed, {QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
                            QStringLiteral("UPDATE"), QStringLiteral("SET"), QStringLiteral("GROUP"),
                            QStringLiteral("BY"), QStringLiteral("AS")});
    ed.SetWordWrap(wrap);
    ed.SetScrollBars(ssVertical);
    ed.show();
    ed.Lines()->SetText(text);
    Idle(200);

    QElapsedTimer t;
    t.start();
    const int middle = ed.ListCount() / 2;
    ed.SetTopRow(middle);
    ed.SetRowCol(middle + 5, 0);
    ed.viewport()->repaint();
    r.FirstPaintMs = Ms(t);
    r.AfterJump = TypeKeys(&ed, ed.viewport());
    Idle(3000);
    r.Steady = TypeKeys(&ed, ed.viewport());
    ed.SetTopRow(ed.ListCount() - ed.ListCount() / 10);
    ed.viewport()->repaint();
    r.HoldMs = LongestHold(1500);
    return r;
}

Result MeasurePlain(const QString& text, bool wrap)
{
    Result r;
    QPlainTextEdit ed;
    ed.resize(ViewWidth, ViewHeight);
    ed.setFont(BenchFont());
    ed.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    ed.show();
    ed.setPlainText(text);
    Idle(200);

    QElapsedTimer t;
    t.start();
    QTextCursor cursor(ed.document()->findBlockByNumber(ed.document()->blockCount() / 2));
    ed.setTextCursor(cursor);
    ed.centerCursor();
    ed.viewport()->repaint();
    r.FirstPaintMs = Ms(t);
    r.AfterJump = TypeKeys(&ed, ed.viewport());
    Idle(3000);
    r.Steady = TypeKeys(&ed, ed.viewport());
    return r;
}

void Print(const char* name, const Result& r)
{
    std::printf(
        "  %-15s first paint %6.2f ms | after jump p50 %6.2f p99 %6.2f max %6.2f | steady p50 %6.2f p99 "
        "%6.2f max %6.2f ms\n",
        name, r.FirstPaintMs, r.AfterJump.P50, r.AfterJump.P99, r.AfterJump.Max, r.Steady.P50, r.Steady.P99,
        r.Steady.Max);
    if (r.HoldMs >= 0)
        std::printf("  %-15s longest hold of the event loop while colouring ahead of a jump: %.2f ms\n", name,
                    r.HoldMs);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int mb = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    int lines = 0;
    const QString text = QString::fromUtf8(MakeScript(qint64(mb) * 1024 * 1024, lines));
    std::printf("%d MB, %d lines; a key due every %d ms, %d keys per series\n", mb, lines, GapMs, Keys);
    for (const bool wrap : {false, true}) {
        std::printf("word wrap %s\n", wrap ? "on" : "off");
        const Result editor = MeasureEditor(text, wrap);
        Print("editor", editor);
        const Result plain = MeasurePlain(text, wrap);
        Print("QPlainTextEdit", plain);
        std::printf("  ratio (editor / QPlainTextEdit): after jump p50 %.2f, steady p50 %.2f\n",
                    editor.AfterJump.P50 / plain.AfterJump.P50, editor.Steady.P50 / plain.Steady.P50);
    }
    return 0;
}
