#include "startupprobe.h"

#include "shell/fmain.h"
#include "shell/objectwindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>

void TStartupProbe::InstallWhenAsked()
{
    if (qEnvironmentVariableIsEmpty("QUILLSTONE_STARTUP_PROBE"))
        return;
    auto* probe = new TStartupProbe;
    probe->setParent(qApp);
    qApp->installEventFilter(probe);
}

bool TStartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (m_done || event->type() != QEvent::Paint || !frmMain)
        return false;
    IObjectWindow* current = frmMain->CurrentForm();
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* window = current ? current->Window() : nullptr;
    if (!window || !widget || (widget != window && !window->isAncestorOf(widget)))
        return false;
    m_done = true;
    // The paint that is starting now reaches the screen before the next turn of the loop.
    QTimer::singleShot(0, qApp, [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("ready %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return false;
}
