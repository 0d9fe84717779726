#include "common/qzlocalwait.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <utility>
#include <vector>

namespace {

struct ActiveWait
{
    const TqzLocalWait* wait;
    std::function<void()> stop;
    TqzLocalWait::Input input;
    QList<QPointer<QWidget>> waited;
};

class WaitFilter;

struct WaitState
{
    std::vector<ActiveWait> waits; // the innermost last
    int holds = 0;
    int outerLevel = 0; // the event loop level where the outermost active wait began
    int closeLevel = 0; // the level the closes asked for wait to be back at
    QList<QPointer<QWidget>> pending;
    bool scheduled = false;
    WaitFilter* filter = nullptr;
};

WaitState& State()
{
    static WaitState state;
    return state;
}

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The window whose close must wait: a plain top-level window, or an MDI window (the frame or
// its content); null for a dialog, a popup or a child control.
QWidget* ClosedLater(QWidget* widget)
{
    if (qobject_cast<QMdiSubWindow*>(widget))
        return widget;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget()))
        return sub;
    if (widget->isWindow() && widget->windowType() == Qt::Window && !qobject_cast<QDialog*>(widget))
        return widget;
    return nullptr;
}

bool Waited(const WaitState& s, const QWidget* widget)
{
    for (const ActiveWait& w : s.waits)
        for (const QPointer<QWidget>& window : w.waited)
            if (window && (window == widget || window->isAncestorOf(widget)))
                return true;
    return false;
}

void RunPendingCloses();

void ScheduleCloses(int delay)
{
    WaitState& s = State();
    if (s.pending.isEmpty() || s.scheduled || !QCoreApplication::instance())
        return;
    s.scheduled = true;
    QTimer::singleShot(delay, QCoreApplication::instance(), [] {
        State().scheduled = false;
        RunPendingCloses();
    });
}

void RunPendingCloses()
{
    WaitState& s = State();
    if (s.pending.isEmpty() || !s.waits.empty() || s.holds > 0)
        return; // the end of the last wait or hold comes back here
    // Not from a loop opened meanwhile (a message box about the stopped call): its caller
    // still uses the windows.
    const bool modal = qobject_cast<QApplication*>(QCoreApplication::instance()) &&
                       QApplication::activeModalWidget();
    if (modal || QThread::currentThread()->loopLevel() > s.closeLevel) {
        ScheduleCloses(50);
        return;
    }
    const QList<QPointer<QWidget>> windows = std::exchange(s.pending, {});
    for (const QPointer<QWidget>& window : windows)
        if (window)
            window->close();
}

void DeferClose(QWidget* window)
{
    WaitState& s = State();
    if (s.pending.isEmpty())
        s.closeLevel = s.outerLevel;
    if (!s.pending.contains(window))
        s.pending.append(window);
    std::vector<std::function<void()>> stops;
    for (const ActiveWait& w : s.waits)
        if (w.stop)
            stops.push_back(w.stop);
    for (const auto& stop : stops) {
        try {
            stop();
        } catch (const std::exception&) {
            // A wait that cannot be stopped ends by itself; the close waits for it.
        }
    }
}

class WaitFilter : public QObject
{
public:
    WaitFilter() { QCoreApplication::instance()->installEventFilter(this); }
    ~WaitFilter() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const WaitState& s = State();
        if (s.waits.empty())
            return false;
        const ActiveWait& innermost = s.waits.back();
        const bool blocked = innermost.input == TqzLocalWait::Input::Blocked;
        switch (event->type()) {
        case QEvent::Close: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || Waited(s, widget))
                return false;
            if (QWidget* window = ClosedLater(widget)) {
                event->ignore();
                DeferClose(window);
                return true;
            }
            // The window system's close of a dialog whose call is waited for.
            if (blocked && event->spontaneous()) {
                event->ignore();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            if (innermost.input != TqzLocalWait::Input::Free &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // Taken here, never by a shortcut: the key comes as a key press.
                event->accept();
                if (event->type() == QEvent::KeyPress && innermost.stop) {
                    const std::function<void()> stop = innermost.stop;
                    stop();
                }
                return true;
            }
            return blocked;
        case QEvent::Shortcut:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return blocked;
        default:
            break;
        }
        return blocked && event->isInputEvent();
    }
};

} // namespace

TqzLocalWait::TqzLocalWait(std::function<void()> stop, Input input, const QWidgetList& waited)
{
    if (!OnGuiThread())
        return;
    m_active = true;
    WaitState& s = State();
    if (s.waits.empty()) {
        s.outerLevel = QThread::currentThread()->loopLevel();
        s.filter = new WaitFilter;
    }
    ActiveWait entry{this, std::move(stop), input, {}};
    for (QWidget* window : waited)
        entry.waited.append(window);
    s.waits.push_back(std::move(entry));
}

TqzLocalWait::~TqzLocalWait()
{
    if (!m_active)
        return;
    WaitState& s = State();
    for (auto it = s.waits.begin(); it != s.waits.end(); ++it) {
        if (it->wait == this) {
            s.waits.erase(it);
            break;
        }
    }
    if (s.waits.empty()) {
        delete std::exchange(s.filter, nullptr);
        ScheduleCloses(0);
    }
}

std::function<void()> TqzLocalWait::CloseWindows(const QWidgetList& windows)
{
    QList<QPointer<QWidget>> guarded;
    for (QWidget* window : windows)
        guarded.append(window);
    return [guarded] {
        for (const QPointer<QWidget>& window : guarded)
            if (window)
                QTimer::singleShot(0, window, &QWidget::close);
    };
}

bool TqzLocalWait::Active()
{
    return !State().waits.empty();
}

bool TqzLocalWait::ClosePending()
{
    return !State().pending.isEmpty();
}

TqzLocalWait::Hold::Hold()
{
    if (!OnGuiThread())
        return;
    m_held = true;
    ++State().holds;
}

TqzLocalWait::Hold::~Hold()
{
    if (!m_held)
        return;
    WaitState& s = State();
    if (--s.holds == 0 && s.waits.empty())
        ScheduleCloses(0);
}
