// The text model under a large SQL script: load, wrap at 80 columns, type in the middle,
// undo. Prints times and memory. Build in Release:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQS_BUILD_TESTS=OFF
//   cmake --build build/release --target bench_editor_model && build/release/bench/editor/bench_editor_model
//   [MB]

#include "editor/editorfountain.h"
#include "editor/herows.h"

#include "benchscript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef __linux__
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Resident memory in MB, or 0 off Linux. The second field of /proc/self/statm counts resident
// pages, so it is multiplied by the page size: 25600 pages of 4096 bytes give 100 MB.
double ResidentMB()
{
#ifdef __linux__
    // Hands freed heap memory back to the kernel first; otherwise blocks already freed would still
    // count as resident and blur the difference between two readings.
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
#else
    return 0;
#endif
}

// Processor time of the process (user and system), which a busy machine inflates less than
// wall time.
double CpuMs(bool System = false)
{
#ifdef __linux__
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Each call returns one of the two times, so the load below takes two readings before and two
    // after. 2 s and 500000 us come out as 2500 ms.
    const timeval& tv = System ? u.ru_stime : u.ru_utime;
    return double(tv.tv_sec) * 1e3 + double(tv.tv_usec) / 1e3;
#else
    (void)System;
    return 0;
#endif
}

// The high-water mark of the whole process, which Linux reports in KB. It never falls, so it also
// covers whatever was allocated and freed before the call.
double PeakMB()
{
#ifdef __linux__
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
#else
    return 0;
#endif
}

// A client without a window: it answers the row list's questions about tabs, delimiters, colouring
// rules and caret with fixed or stored values, so that the model runs without a widget.
class BenchEditor : public TEditorClient
{
public:
    // The colouring rules are filled in before AddClient, so the list never sees this client with
    // half of them. The list must outlive the client, because the destructor calls RemoveClient on
    // it; main declares the list first for that reason.
    explicit BenchEditor(TEditorScreenStrings* list)
        : List(list)
    {
        Fountain.Commenter = QStringLiteral("--");
        Fountain.Quotation = QStringLiteral("'");
        Fountain.DoubleQuotation = QStringLiteral("'");
        TFountainBracketItem* b = Fountain.Brackets()->Add();
        b->SetLeftBracket(QStringLiteral("/*"));
        b->SetRightBracket(QStringLiteral("*/"));
        Fountain.SetReserveWordList({QStringLiteral("select"), QStringLiteral("from"),
                                     QStringLiteral("where"), QStringLiteral("update"), QStringLiteral("set"),
                                     QStringLiteral("group"), QStringLiteral("by")});
        list->AddClient(this);
    }
    ~BenchEditor() override { List->RemoveClient(this); }

    TEditorScreenStrings* List;
    TEditorFountain Fountain;
    // Plain storage for Row() and Col(). The typing loop writes both before each edit.
    int CaretRow = 0;
    int CaretCol = 0;

    int TabSpaceCount() const override { return 8; }
    bool UsesCjkFont() const override { return true; }
    TCharSet Delimiters() const override { return EditorDefaultDelimiters(); }
    // The interface asks for a non-const pointer from a const method, hence the cast; Fountain
    // itself is not a const member.
    TFountain* ActiveFountain() const override { return const_cast<TEditorFountain*>(&Fountain); }
    int ScreenRows() const override { return 60; }
    int Row() const override { return CaretRow; }
    int Col() const override { return CaretCol; }
    void SetRow(int Value) override { CaretRow = Value; }
    void SetCol(int Value) override { CaretCol = Value; }
    void MoveCaretToIndex(int, int) override {}
};

struct Stats
{
    double mean = 0, p99 = 0, max = 0;
};

// Takes the samples by value because it sorts them; the caller's vector keeps its order. No
// samples give all zeros, which also keeps the division and back() away from an empty vector.
Stats Summarise(std::vector<double> us)
{
    Stats s;
    if (us.empty())
        return s;
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us)
        sum += v;
    s.mean = sum / double(us.size());
    // The index is cut down to a whole number: with 1000 samples 999 * 0.99 = 989.01, so element
    // 989, the 990th smallest, is taken.
    s.p99 = us[size_t(double(us.size() - 1) * 0.99)];
    s.max = us.back();
    return s;
}

// The logical line L with its break removed.
QString LineText(TEditorScreenStrings& list, int row)
{
    QString s;
    int rows = 0;
    TRowAttribute last;
    list.ReadRows(row, -1, s, rows, last);
    // Text that does not end in CR LF, such as a last line without a break, is returned unchanged.
    if (s.endsWith(QLatin1String("\r\n")))
        s.chop(2);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/script.sql");
    int lineCount = 0;
    qint64 fileBytes = 0;
    {
        // The script lives only in this block, so its memory is freed and the file closed before
        // the baseline is read below.
        const QByteArray script = MakeScript(megabytes * 1024 * 1024, lineCount);
        fileBytes = script.size();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("script: %.1f MB, %d lines\n", double(fileBytes) / 1048576.0, lineCount);

    // Read after the script is gone and before the list exists, so that the later difference is
    // what the model added.
    const double baseMB = ResidentMB();
    TEditorScreenStrings list;
    BenchEditor editor(&list);
    // Width and word wrap are set while the list is still empty; the load then includes the
    // wrapping instead of a second pass.
    list.WrapOption()->SetWrapByte(80);
    list.SetWordWrap(true);

    // With word wrap on, each line is wrapped as it is read.
    QElapsedTimer t;
    const double userStart = CpuMs();
    const double systemStart = CpuMs(true);
    t.start();
    double readMs = 0;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = f.readAll();
        readMs = double(t.nsecsElapsed()) / 1e6;
        // The raw bytes die at the end of this block, before the model's memory is measured, and
        // freeing them still falls within the load time.
        list.SetTextUtf8(bytes);
    }
    const double loadMs = double(t.nsecsElapsed()) / 1e6;
    const double loadWrapUserMs = CpuMs() - userStart;
    const double loadWrapSystemMs = CpuMs(true) - systemStart;
    const double modelMB = ResidentMB() - baseMB;
    const double peakMB = PeakMB() - baseMB;
    // Kept to compare with the length after all edits have been undone.
    const qint64 textChars = GetTextLen(list);
    std::printf(
        "load + wrap: %.1f ms wall (read %.1f, decode into rows and wrap %.1f; %d rows at 80 columns); "
        "processor %.1f ms in the program, %.1f ms in the system (mostly handing out memory) "
        "(target under 1000 ms)\n",
        loadMs, readMs, loadMs - readMs, list.Count(), loadWrapUserMs, loadWrapSystemMs);
    std::printf("memory held by the model: %.1f MB = %.2f bytes per byte of text "
                "(%.2f bytes overhead per byte; target under 10)\n",
                modelMB, modelMB * 1048576.0 / double(fileBytes),
                modelMB * 1048576.0 / double(fileBytes) - 1.0);
    std::printf("peak while loading: %.1f MB above the start = %.2f bytes per byte of text\n", peakMB,
                peakMB * 1048576.0 / double(fileBytes));
    // Word wrap switched off and on again rewraps every line.
    t.restart();
    list.SetWordWrap(false);
    const double unwrapMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    list.SetWordWrap(true);
    std::printf("word wrap off: %.1f ms, on again: %.1f ms\n", unwrapMs, double(t.nsecsElapsed()) / 1e6);

    // A view scrolled to the middle is painted from states guessed a little above it; the
    // rows above are computed afterwards in slices.
    const int middleLine = list.LineCount() / 2;
    // Rows and lines differ once lines wrap, so the middle line has to be translated into its row.
    int row = list.LineToRow(middleLine);
    t.restart();
    const std::vector<TRowAttributeData> guessed = list.GuessRowStates(row, row + 60);
    std::printf("colouring states of one screen in the middle (guessed): %.2f ms\n",
                double(t.nsecsElapsed()) / 1e6);
    std::vector<double> sliceMs;
    // Returns true once the states reach the wanted row. That last call leaves the loop before its
    // time is stored, which is why the printed slice count adds one.
    while (!list.ComputeRowStatesAhead(row + 60, 8192)) {
        sliceMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
    }
    double totalMs = 0;
    for (double v : sliceMs)
        totalMs += v;
    std::printf("computing the states down to row %d afterwards: %zu slices of 8192 rows, %.1f ms in all, "
                "worst slice %.2f ms\n",
                row, sliceMs.size() + 1, totalMs,
                sliceMs.empty() ? 0.0 : *std::max_element(sliceMs.begin(), sliceMs.end()));
    // Compared only now, when the loop above has computed the real states for these rows to check
    // the guesses against.
    int same = 0;
    for (int k = 0; k < int(guessed.size()); ++k)
        same += guessed[size_t(k)] == list.RowData(row + k) ? 1 : 0;
    std::printf("guessed states that were right: %d of %zu\n", same, guessed.size());

    // The caret as a text offset and back, as SelStart does.
    {
        t.restart();
        const int offset = TextOffset(list, row, 5);
        const TRowPosition back = OffsetToPosition(list, offset);
        std::printf("offset of the middle row and back: %.1f us (%s)\n", double(t.nsecsElapsed()) / 1e3,
                    back == TRowPosition{row, 5} ? "same position" : "DIFFERENT");
    }

    // As many as the edits made below, so that undo can walk back to the loaded text.
    list.UndoObj()->SetListMax(1000);
    // Type 1000 characters, a line break after every 50, as the editor does: each keystroke
    // replaces the caret's line with one edit.
    const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxyz 0123456789 'quoted' -- ");
    std::vector<double> typeUs;
    int line = middleLine;
    int index = 10;
    for (int i = 0; i < 1000; ++i) {
        // Looked up again for each keystroke, since the line may have wrapped into more rows or
        // the caret moved on to the next line.
        row = list.LineToRow(line);
        const int end = list.LineEndRow(row);
        QString text = LineText(list, row);
        // The chosen line may be shorter than the starting column of 10; the caret then goes to
        // its end.
        index = std::min(index, int(text.size()));
        QString replacement;
        // True for i = 49, 99 and so on, 20 times in 1000 edits. The sample text has 50
        // characters, so its last one, a space, always gives way to the break.
        if (i % 50 == 49) {
            replacement = text.left(index) + QStringLiteral("\r\n") + text.mid(index);
            // The text right of the caret moves to the new line, and typing goes on at the start
            // of it.
            ++line;
            index = 0;
        } else {
            replacement = text.left(index) + typed.at(i % typed.size()) + text.mid(index);
            ++index;
        }
        // LineText took the line's break off, so it is put back here, before the clock starts.
        list.AddRowBreak(end, replacement);
        editor.CaretRow = row;
        editor.CaretCol = index;
        t.restart();
        // Replaces all rows of the line, first to last inclusive: rows 7 to 9 are 9 - 7 + 1 = 3
        // rows. Only this call is timed, not the building of the string.
        list.UpdateRows(row, end - row + 1, replacement);
        typeUs.push_back(double(t.nsecsElapsed()) / 1e3);
    }
    const Stats typing = Summarise(typeUs);
    std::printf("typing 1000 characters in the middle: mean %.1f us, p99 %.1f us, max %.1f us per edit "
                "(target under 1000 us)\n",
                typing.mean, typing.p99, typing.max);

    std::vector<double> undoUs;
    // Read once before the loop, because undoing may change the count.
    const int steps = list.UndoObj()->UndoCount();
    for (int i = 0; i < steps; ++i) {
        t.restart();
        list.Undo();
        undoUs.push_back(double(t.nsecsElapsed()) / 1e3);
    }
    const Stats undo = Summarise(undoUs);
    std::printf("undo %d steps: mean %.1f us, p99 %.1f us, max %.1f us per step\n", steps, undo.mean,
                undo.p99, undo.max);
    // Compares lengths only, not the text itself. A difference makes the program exit with 2,
    // while file errors exit with 1.
    const bool restored = GetTextLen(list) == textChars;
    std::printf("text length after undo: %s\n", restored ? "as loaded" : "DIFFERENT");
    std::printf("peak resident memory of the process: %.1f MB\n", PeakMB());
    // How fast this machine hands out fresh memory: every byte the model holds costs this
    // once, so it bounds the load time from below.
    {
        QElapsedTimer touch;
        touch.start();
        // The constructor zeroes all 256 MB and so already touches each page; the loop then writes
        // one byte in every 4096.
        std::vector<char> block(size_t(256) << 20);
        for (size_t i = 0; i < block.size(); i += 4096)
            block[i] = 1;
        // Printed while the block is still alive, so freeing it is not counted. 0.1 s would give
        // 2560 MB/s.
        std::printf("fresh memory on this machine: %.0f MB/s\n",
                    256.0 / (double(touch.nsecsElapsed()) / 1e9));
    }

    return restored ? 0 : 2;
}
