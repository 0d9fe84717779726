#pragma once

#include <functional>
#include <utility>

class TqzConnection;

// What runs the data-access layer's blocking driver calls (executing a statement, fetching a
// batch, reading a LOB, committing). A program with windows installs one that keeps them
// painting and lets the user stop the call; without one, each call runs straight on the
// calling thread and costs nothing more.
class TqzBlockingCallRunner
{
public:
    virtual ~TqzBlockingCallRunner() = default;

    // Runs `call`, a call on the session of `connection`, and returns when it has ended; an
    // exception it throws reaches the caller. Calls on one connection never overlap: a call
    // made while another of its connection runs waits for it first.
    virtual void run(TqzConnection& connection, const std::function<void()>& call) = 0;

    // Runs a short call (closing a cursor, reading one LOB value) on the calling thread at
    // once, after waiting for a call of the same connection that is running: it may come
    // while a window paints, where nothing else may happen.
    virtual void runShort(TqzConnection& connection, const std::function<void()>& call) = 0;

    // Is a call of `connection` running? A call made now would wait for it.
    virtual bool inCall(const TqzConnection& connection) = 0;
};

// The runner of the process (null: none); set once at program start, before any call.
void SetBlockingCallRunner(TqzBlockingCallRunner* runner);
TqzBlockingCallRunner* BlockingCallRunner();

// Runs a driver call of `connection` through the runner, or straight when there is none.
template <typename Call> void RunBlockingCall(TqzConnection& connection, Call&& call)
{
    if (TqzBlockingCallRunner* runner = BlockingCallRunner())
        runner->run(connection, std::function<void()>(std::ref(call)));
    else
        std::forward<Call>(call)();
}

// A short call of `connection` through the runner (see runShort), or straight.
template <typename Call> void RunShortCall(TqzConnection& connection, Call&& call)
{
    if (TqzBlockingCallRunner* runner = BlockingCallRunner())
        runner->runShort(connection, std::function<void()>(std::ref(call)));
    else
        std::forward<Call>(call)();
}

// Is a call of `connection` running through the runner? Work that is not asked for by the user
// (a keep-alive, a refresh) skips a connection that is: its call would wait for the running
// one, and on the user-interface thread that wait blocks Escape and every close.
bool ConnectionInCall(const TqzConnection& connection);
