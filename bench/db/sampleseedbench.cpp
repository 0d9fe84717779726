// Cost of the sample database's seed: building it once per process (the scripts through the
// engine), then opening a fresh memory database from the image, which every open of
// "sample:memory" pays; the goal is well under 100 ms.
//
// Build: cmake --build <dir> --target sampleseedbench; run: <dir>/bench/db/sampleseedbench

#include "platform/db/sample/sampledatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    const QByteArray& image = sample::SeedImage();
    const qint64 build = timer.nsecsElapsed();
    std::printf("seed image: %lld bytes, built in %.1f ms\n", static_cast<long long>(image.size()),
                build / 1e6);

    constexpr int Opens = 50;
    qint64 opening = 0, logon = 0;
    for (int i = 0; i < Opens; ++i) {
        timer.restart();
        auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:bench%1").arg(i));
        opening += timer.nsecsElapsed();
        timer.restart();
        database->logon(QStringLiteral("TEASHOP"), QStringLiteral("teashop"), qzdb::AuthMode::Normal);
        logon += timer.nsecsElapsed();
    }
    std::printf("open of a fresh memory database: %.2f ms each; password check of a logon: %.2f ms each\n",
                opening / 1e6 / Opens, logon / 1e6 / Opens);
    return 0;
}
