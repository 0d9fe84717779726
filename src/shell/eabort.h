#pragma once

#include <exception>
#include <functional>

class QWidget;

// The quiet stop: ends a command without any message. Thrown, for example, by a window that
// finds itself already open while it is being created.
class EAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void Abort();

// Runs one user command: a quiet stop ends it silently, any other error is shown to the user
// in a message box over `parent`. Returns false when the command did not finish.
bool RunCommand(QWidget* parent, const std::function<void()>& command);
