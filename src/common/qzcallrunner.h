#pragma once

#include <chrono>
#include <memory>

// Runs the data-access layer's blocking calls of the user-interface thread on a worker thread,
// so that a long query leaves the windows alive. A call that ends within a short wait returns
// as if it had run here. A longer one waits in a local event loop that keeps painting and
// timers going but takes no user input, except that the Escape key stops the call through its
// connection's break; the call's error (ORA-01013 when stopped) is thrown here. A window's close
// asked for meanwhile stops the call too, and runs once it has returned (TqzLocalWait).
//
// Only the driver call moves: every caller of the layer, and everything that touches a widget,
// stays on this thread. A call made while one waits (a timer's query, a control asking for a
// value) runs straight here with no second loop, after the running call of its connection
// has ended: one session never runs two calls at once.
//
// Constructing one installs it for the process (the data-access layer's blocking-call runner);
// destroying it removes it.
class TqzGuiCallRunner
{
public:
    explicit TqzGuiCallRunner(std::chrono::milliseconds shortWait = std::chrono::milliseconds(100));
    ~TqzGuiCallRunner();
    TqzGuiCallRunner(const TqzGuiCallRunner&) = delete;
    TqzGuiCallRunner& operator=(const TqzGuiCallRunner&) = delete;

private:
    class Runner;
    std::unique_ptr<Runner> m_runner;
};
