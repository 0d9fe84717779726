#pragma once

#include <QObject>

// For timing the start-up from outside: once the main window shows a logged-on object window
// and that has been drawn, prints "ready <microseconds since the epoch>" on standard output and
// ends the program. Installed only when QUILLSTONE_STARTUP_PROBE is set.
class TStartupProbe : public QObject
{
public:
    static void InstallWhenAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_done = false;
};
