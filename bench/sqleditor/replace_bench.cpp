// Replace-all in the SQL editor: 100,000 hits in a 1,000,000-line script, each one a
// separate, undoable replacement found after the one before. Goal: under a second. Build in
// Release:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQS_BUILD_TESTS=OFF
//   cmake --build build/release --target bench_sqleditor_replace
//   QT_QPA_PLATFORM=offscreen build/release/bench/sqleditor/bench_sqleditor_replace

#include "sqleditor/qzmemo.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kLines = 1000000;
constexpr int kEvery = 10;

// Every tenth line names the old table once.
QString Script()
{
    QString script;
    script.reserve(kLines * 40);
    for (int i = 0; i < kLines; ++i) {
        if (i % kEvery == 0)
            script += QStringLiteral("SELECT C1, C2 FROM EMP_OLD WHERE ID = %1;\r\n").arg(i);
        else
            script += QStringLiteral("  AND COLUMN_%1 = :B%1 -- filler line\r\n").arg(i % 1000);
    }
    return script;
}

bool Run(const QString& script, const char* label, TSearchOptions options)
{
    TqzMemo memo;
    memo.resize(800, 600);
    memo.Lines()->SetText(script);
    memo.SearchValue = QStringLiteral("emp_old");
    memo.ReplaceValue = QStringLiteral("EMP_NEW_EMP_OLD");
    memo.SearchOptions = options;
    if (options & sfrMatchCase)
        memo.SearchValue = memo.SearchValue.toUpper();

    QElapsedTimer timer;
    timer.start();
    const int replaced = memo.ReplaceAll();
    const qint64 ms = timer.elapsed();

    const bool whole = memo.Lines()->Get(0).contains(QLatin1String("EMP_NEW_EMP_OLD")) &&
                       memo.Lines()->Get(kLines - kEvery).contains(QLatin1String("EMP_NEW_EMP_OLD"));
    std::printf("%s: lines %d, replaced %d, %lld ms%s\n", label, memo.ListCount(), replaced,
                static_cast<long long>(ms), whole ? "" : " (text not as expected)");
    return replaced == kLines / kEvery && whole;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString script = Script();
    // The dialog's default (no case match) and with the case box ticked.
    const bool ok =
        Run(script, "ignoring case", sfrDown) && Run(script, "matching case", sfrDown | sfrMatchCase);
    return ok ? 0 : 1;
}
