#pragma once

#include "platform/db/sample/sampletranslator.h"

#include <QtGlobal>

#include <memory>

struct sqlite3_stmt;

namespace sample {

// A statement text as a session keeps it ready between runs: its translation, what it needs
// made before it runs, and the SQLite statement of its last run, reset and idle. The session
// owns the idle statement: it finalizes it when it drops the text from its cache (the text is
// then retired and keeps no statement), so a text held elsewhere never outlives SQLite's
// connection with a statement in it.
struct SessionText
{
    std::shared_ptr<const Translation> translation;
    bool planTable = false;        // names the plan table
    bool viewDependencies = false; // names the dependency views
    qint64 textBytes = 0;          // the text's size in UTF-8, which every call counts
    sqlite3_stmt* idle = nullptr;
    bool retired = false;
};

// What a caller that runs one text again and again keeps of it: the session's entry, and the
// generation of the session's cache it came from (valid while that generation lasts).
struct HeldText
{
    quint64 generation = 0;
    std::shared_ptr<SessionText> text;
};

} // namespace sample
