#pragma once

// DBMS_DEBUG between two sessions of one sample database: the target session runs its
// PL/SQL (on any thread) and waits at line events and breakpoints, the debug session attaches
// by the id INITIALIZE gave and controls it. The target only stops while a debug session is
// attached; one that detaches or closes lets it run on, so neither side waits for ever.

#include <QString>

#include <functional>
#include <memory>

namespace sample {
class SampleSession;
}

namespace sample::plsql::debug {

// DBMS_DEBUG's result codes, reasons, namespaces and break flags.
enum Code {
    Success = 0,
    BogusFrame = 1,
    NoSuchObject = 3,
    UnknownType = 4,
    IllegalValue = 5,
    IllegalNull = 6,
    ValueMalformed = 7,
    Other = 8,
    NameIncomplete = 11,
    IllegalLine = 12,
    NoSuchBreakpoint = 13,
    BadHandle = 16,
    Unimplemented = 17,
    IndexedTable = 18,
    Timeout = 31,
    NullValue = 32,
};
enum Reason {
    ReasonInterpreterStarting = 2,
    ReasonBreakpoint = 3,
    ReasonEnter = 6,
    ReasonLine = 9,
    ReasonException = 11,
    ReasonKernelExit = 25,
};
enum Namespace { NamespaceCursor = 0, NamespaceTopLevel = 1, NamespaceBody = 2, NamespaceTrigger = 3 };
enum BreakFlag { BreakException = 2, BreakAnyCall = 12, BreakNextLine = 32, BreakAnyReturn = 512 };

// DBMS_DEBUG.RUNTIME_INFO.
struct RuntimeInfo
{
    int line = 0;
    int terminated = 0;
    int breakpoint = 0;
    int stackDepth = 0;
    int interpreterDepth = 0;
    int reason = 0;
    int ns = 0;
    QString name, owner, dbLink;
};

// Where the target stands at a line event.
struct Location
{
    int ns = NamespaceCursor;
    QString owner, name; // empty for an anonymous block
    int line = 0;
    int depth = 1;            // stack depth, 1 = the outermost block
    int interpreterDepth = 1; // nested runs of the interpreter
    bool exception = false;   // an exception raised at the line, not the line reached
};

// What the target serves while it waits: the values of its frames and packages, and the
// lines of its units that can take a breakpoint. Runs on the target's thread.
class Access
{
public:
    virtual ~Access() = default;
    virtual int getValue(const QString& name, int frame, QString& value) = 0;
    virtual int setValue(int frame, const QString& assignment) = 0;
    virtual int getPackageValue(int ns, const QString& owner, const QString& unit, const QString& name,
                                QString& value) = 0;
    virtual int setPackageValue(int ns, const QString& owner, const QString& unit,
                                const QString& assignment) = 0;
    virtual bool isStatementLine(int line) = 0; // of the unit where the target stopped
};

// --- the target session ---------------------------------------------------------------------

// INITIALIZE: the session's debug id (the same one each time).
QString Initialize(SampleSession& session);
// DEBUG_ON / DEBUG_OFF: whether the session's next PL/SQL runs under the debugger. Switching
// off ends a run a debug session is waiting on.
void DebugOn(SampleSession& session);
void DebugOff(SampleSession& session);
bool IsDebugging(SampleSession& session);
// A line event of the target (or an exception raised there): waits while an attached debug
// session wants it to.
void LineEvent(SampleSession& session, const Location& where, Access& access);
// The outermost run of the target's PL/SQL has ended.
void RunEnded(SampleSession& session);

// --- either session -------------------------------------------------------------------------

// DEFAULT_TIMEOUT in seconds: how long the session waits for the other side.
void SetDefaultTimeout(SampleSession& session, int seconds);
int DefaultTimeout(const SampleSession& session);
// The session is closing: a target lets its debug session go, a debug session its target.
void SessionEnded(SampleSession& session);

// --- the debug session ----------------------------------------------------------------------

void AttachSession(SampleSession& session, const QString& id);
void DetachSession(SampleSession& session);
int Synchronize(SampleSession& session, RuntimeInfo& info);
int Continue(SampleSession& session, int breakFlags, RuntimeInfo& info);
// In the unit the target is stopped in.
int SetBreakpoint(SampleSession& session, int line, int& number);
int DeleteBreakpoint(SampleSession& session, int number);
QString ShowBreakpoints(SampleSession& session);
int GetValue(SampleSession& session, const QString& name, int frame, QString& value);
int SetValue(SampleSession& session, int frame, const QString& assignment);
int GetPackageValue(SampleSession& session, int ns, const QString& owner, const QString& unit,
                    const QString& name, QString& value);
int SetPackageValue(SampleSession& session, int ns, const QString& owner, const QString& unit,
                    const QString& assignment);

} // namespace sample::plsql::debug
