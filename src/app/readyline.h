#pragma once

// The line by which a program tells a start-up timing script that its first window is drawn:
// "ready <microseconds since the epoch>". The program ends right after it.

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

// Called while the ready window's paint is starting: that paint reaches the screen before the
// next turn of the event loop, where the line is printed.
inline void ReportReadyAndQuit()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("ready %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}
