#pragma once

// The recorded key macro that every SQL editor shares. Only what the common services need to
// create the one instance of the process is here; recording, playing and the macro files are
// added with the SQL editor.

enum TqzMacroStatus { msNone, msRecording, msWaiting, msRunning };

class TqzMacroList
{
public:
    TqzMacroStatus Status() const { return FStatus; }

private:
    TqzMacroStatus FStatus = msNone;
};
