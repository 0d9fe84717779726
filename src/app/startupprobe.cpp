/*
 * An application-wide event filter waits for the first paint event inside the current object
 * window, then calls ReportReadyAndQuit; it returns false throughout, so no event is swallowed.
 */
#include "startupprobe.h"

#include "readyline.h"

#include "shell/fmain.h"
#include "shell/objectwindow.h"

#include <QApplication>
#include <QEvent>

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
    // Set before the report, so paint events arriving meanwhile can't start it again.
    m_done = true;
    ReportReadyAndQuit();
    return false;
}
