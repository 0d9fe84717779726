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
#include <QWindow>

#include <algorithm>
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
    int level;                     // the event loop level where the wait began
    QPointer<QWidget> modalBefore; // the modal window when it began
};

// A close asked for during a wait: it runs once only the first `keep` waits (those that wait
// for the window) are left, the event loop is back at `level` and no other modal window is open.
struct PendingClose
{
    QPointer<QWidget> window;
    std::size_t keep;
    int level;
};

class WaitFilter;

struct WaitState
{
    std::vector<ActiveWait> waits; // the innermost last
    int holds = 0;
    std::vector<PendingClose> pending;
    bool scheduled = false;
    WaitFilter* filter = nullptr;
};

WaitState& State()
{
    static WaitState state;
    return state;
}

QWidget* ActiveModal()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeModalWidget()
                                                                     : nullptr;
}

bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The window whose close must wait: a top-level window or dialog-like form that is not a box
// (QDialog), or an MDI window (the frame or its content); null for a dialog box, a popup or a
// child control.
QWidget* ClosedLater(QWidget* widget)
{
    if (qobject_cast<QMdiSubWindow*>(widget))
        return widget;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget()))
        return sub;
    const Qt::WindowType type = widget->windowType();
    if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog) && !qobject_cast<QDialog*>(widget))
        return widget;
    return nullptr;
}

bool Contains(const QWidget* window, const QWidget* widget)
{
    return window && widget && (window == widget || window->isAncestorOf(widget));
}

// The innermost wait that waits for the widget's window, or -1.
int WaiterOf(const WaitState& s, const QWidget* widget)
{
    for (int i = static_cast<int>(s.waits.size()) - 1; i >= 0; --i)
        for (const QPointer<QWidget>& window : s.waits[static_cast<std::size_t>(i)].waited)
            if (Contains(window, widget))
                return i;
    return -1;
}

// Whether the modal window open now keeps the close from running: a box or a modal window
// opened meanwhile does, not the window that closes nor one that a kept wait waits for.
bool ModalInTheWay(const WaitState& s, const PendingClose& close)
{
    QWidget* modal = ActiveModal();
    if (!modal || Contains(close.window, modal) || Contains(modal, close.window))
        return false;
    for (std::size_t i = 0; i < close.keep && i < s.waits.size(); ++i)
        for (const QPointer<QWidget>& window : s.waits[i].waited)
            if (Contains(window, modal))
                return false;
    return true;
}

void RunPendingCloses();

void ScheduleCloses(int delay)
{
    WaitState& s = State();
    if (s.pending.empty() || s.scheduled || !QCoreApplication::instance())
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
    if (s.holds > 0)
        return; // the end of the last hold comes back here
    bool later = false;
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        if (!it->window) {
            it = s.pending.erase(it);
            continue;
        }
        if (s.waits.size() > it->keep) {
            ++it; // the end of a wait comes back here
            continue;
        }
        // Not from a loop opened meanwhile (a message box about the stopped call): its caller
        // still uses the windows.
        if (ModalInTheWay(s, *it) || QThread::currentThread()->loopLevel() > it->level) {
            later = true;
            ++it;
            continue;
        }
        const QPointer<QWidget> window = it->window;
        s.pending.erase(it);
        window->close();
        // The close may have opened and ended loops and waits: the rest are looked at afresh.
        ScheduleCloses(0);
        return;
    }
    if (later)
        ScheduleCloses(50);
}

void DeferClose(QWidget* window, std::size_t keep)
{
    WaitState& s = State();
    // The waits it stops: from `keep` in, or those not stopped for it yet when asked again.
    std::size_t stopEnd = s.waits.size();
    auto close = std::find_if(s.pending.begin(), s.pending.end(),
                              [window](const PendingClose& c) { return c.window == window; });
    if (close == s.pending.end()) {
        s.pending.push_back({window, keep, s.waits[keep].level});
    } else {
        if (keep >= close->keep)
            return;
        stopEnd = std::min(close->keep, stopEnd);
        close->keep = keep;
        close->level = s.waits[keep].level;
    }
    std::vector<std::function<void()>> stops;
    for (std::size_t i = keep; i < stopEnd; ++i)
        if (s.waits[i].stop)
            stops.push_back(s.waits[i].stop);
    for (const auto& stop : stops) {
        try {
            stop();
        } catch (const std::exception&) {
            // A wait that cannot be stopped ends by itself; the close waits for it.
        }
    }
}

// Input to a box opened during a blocking wait takes its answer.
bool ToNewModal(const ActiveWait& wait, QObject* watched)
{
    QWidget* modal = ActiveModal();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!modal || modal == wait.modalBefore)
        return false;
    if (widget)
        return Contains(modal, widget);
    auto* window = qobject_cast<QWindow*>(watched);
    return window && window == modal->windowHandle();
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
        const bool toBox = ToNewModal(innermost, watched);
        const bool blocked = innermost.input == TqzLocalWait::Input::Blocked && !toBox;
        switch (event->type()) {
        case QEvent::Close: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget)
                return false;
            // The wait that waits for a window runs its close; a wait within it holds it.
            const int waiter = WaiterOf(s, widget);
            if (waiter == static_cast<int>(s.waits.size()) - 1)
                return false;
            if (QWidget* window = waiter >= 0 ? widget : ClosedLater(widget)) {
                event->ignore();
                DeferClose(window, static_cast<std::size_t>(waiter + 1));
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
            if (innermost.input != TqzLocalWait::Input::Free && !toBox &&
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
    if (s.waits.empty())
        s.filter = new WaitFilter;
    ActiveWait entry{this, std::move(stop), input, {}, QThread::currentThread()->loopLevel(), ActiveModal()};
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
    if (s.waits.empty())
        delete std::exchange(s.filter, nullptr);
    ScheduleCloses(0);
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
    const std::vector<PendingClose>& pending = State().pending;
    return std::any_of(pending.begin(), pending.end(),
                       [](const PendingClose& close) { return !close.window.isNull(); });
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
    if (--s.holds == 0)
        ScheduleCloses(0);
}
