#pragma once

#include <QList>
#include <QWidgetList>

#include <functional>

// A wait of the user-interface thread with the events running: a local event loop waiting for a
// call or for a window, a loop that processes the events between its steps, or work that goes
// on while the event loop runs (a debug run). Code under such a wait still uses its windows, so
// no window may go while one is active: the close of a main window, of an MDI window or of
// another top-level window that is not a box, asked for meanwhile (the window system's close
// button, a menu, the program), does not run then. It asks the active waits to stop (each
// one's stop, e.g. the break of its call) and the window is closed, with its questions, once
// they have returned, no other modal window is open and the event loop is back where the first
// of them began. The windows a wait waits for (its `waited`) close within that wait, so that it
// can end; their close during a wait within it stops only the inner waits, and runs once they
// have returned. Dialog boxes close as usual, and a box opened during a wait that blocks the
// input takes its answer.
//
// One process-wide event filter serves every wait of the user-interface thread; a wait made on
// another thread does nothing.
class TqzLocalWait
{
public:
    enum class Input {
        Free,        // the events reach the windows as usual
        EscapeStops, // the Escape key stops this wait; other input reaches the windows
        Blocked,     // no user input reaches a window, nor the close button of a dialog;
                     // the Escape key stops this wait
    };

    explicit TqzLocalWait(std::function<void()> stop = {}, Input input = Input::Free,
                          const QWidgetList& waited = {});
    ~TqzLocalWait();
    TqzLocalWait(const TqzLocalWait&) = delete;
    TqzLocalWait& operator=(const TqzLocalWait&) = delete;

    // A stop for a wait that waits for windows: asks them to close (each its own way, from the
    // event loop).
    static std::function<void()> CloseWindows(const QWidgetList& windows);

    // Whether a wait is active (user-interface thread).
    static bool Active();
    // Whether a close asked for during a wait has not run yet.
    static bool ClosePending();

    // Keeps the closes asked for during a wait waiting after that wait has returned, while the
    // work the wait stopped is still ending (a debug run whose step was stopped).
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        bool m_held = false;
    };

private:
    bool m_active = false;
};
