#pragma once

// The recorded key macro that every SQL editor shares. The common services own the one
// instance of the process, so the class sits here, below the SQL editor that records and
// plays it.

enum TqzMacroStatus { msNone, msRecording, msWaiting, msRunning };

class TqzMacroList
{
public:
    TqzMacroStatus Status() const { return FStatus; }

private:
    TqzMacroStatus FStatus = msNone;
};
