#pragma once

// The debugger's side of a debug run: the DBMS_DEBUG calls it makes on its own session to
// drive the target session, the call depth list it keeps from the runtime information, and
// the breakpoint listing the server gives.

#include <QString>
#include <QStringList>

#include <vector>

class TqzConnection;
class TqzQuery;

// DBMS_DEBUG's break flags and the result codes the debugger looks at.
enum TDebugFlag {
    dfBreakException = 2,
    dfAnyCall = 12,
    dfNextLine = 32,
    dfAnyReturn = 512,
    dfAbortExecution = 8192, // sent as dfAnyReturn
};
enum TDebugCode {
    dcSuccess = 0,
    dcIllegalValue = 5,
    dcIllegalNull = 6,
    dcValueMalformed = 7,
    dcOther = 8,
    dcNameIncomplete = 11,
    dcIllegalLine = 12,
    dcBadHandle = 16,
    dcUnimplemented = 17,
    dcTimeout = 31,
    dcNullValue = 32,
};

// DBMS_DEBUG.RUNTIME_INFO as CONTINUE returns it.
struct TRInfo
{
    int Line = 0;
    int Terminated = 0;
    int Breakpoint = 0;
    int StackDepth = 0;
    int InterpreterDepth = 0;
    int Reason = 0;
    int PRG_Namespace = 0;
    QString PRG_Name, PRG_Owner, PRG_DBLink;
};

// A RUNTIME_INFO number with its meaning beside it, "3 (ブレークポイント)"; a number
// DBMS_DEBUG gives no meaning stands alone.
QString DebugNamespaceText(int nameSpace);
QString DebugReasonText(int reason);

// One line of SHOW_BREAKPOINTS; -1 where the text is not a number.
struct TBreakpoint
{
    int nBreakpointNo = -1;
    QString sProgramName;
    int nLine = -1; // zero-based row
};
using TBreakpoints = std::vector<TBreakpoint>;

// A variable's name as GET_VALUE and SET_VALUE take it: each name part of "rec.field",
// "coll(i)" or "coll.COUNT" through QuoteIdentifier, an index as written.
QString DebugValueName(const QString& name);

// The breakpoints of a SHOW_BREAKPOINTS listing.
TBreakpoints ParseBreakpoints(const QString& listing);

// The units the target is executing: entry 0 the anonymous block, entry i the unit at stack
// depth i + 1; depths the debugger never saw hold "<不明>".
struct TDepthItem
{
    int FNameSpace = 1;
    QString FSchema;
    QString FObjectName;
};

class TDepthList
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    int Add(int nameSpace, const QString& schema, const QString& objectName);
    void Insert(int index, int nameSpace, const QString& schema, const QString& objectName);
    void Delete(int index); // throws std::out_of_range outside 0 .. Count - 1
    void Clear() { m_items.clear(); }
    const TDepthItem& Item(int index) const; // throws std::out_of_range
    TDepthItem& Item(int index);

    // Follows a stop in a named unit; true when the unit on top is new or changed, so that its
    // source and variables are to be read again.
    bool Update(const TRInfo& info);
    // "schema.name" of every package body on the stack, in stack order.
    QStringList PackageBodies() const;

private:
    std::vector<TDepthItem> m_items;
};

// Reads and assigns variables of a frame ("2") or of a package ("SCHEMA.PACKAGE").
inline constexpr const char* kUnreadableValue = "(変数名が正しくないか、現フレームから参照できません)";

// The DBMS_DEBUG calls of the debugger, each on the given (second) session.
class TqzDebugCalls
{
public:
    // `version`: DBMS_DEBUG's version as major + minor / 10.
    TqzDebugCalls(TqzConnection& connection, double version);
    ~TqzDebugCalls();
    TqzDebugCalls(const TqzDebugCalls&) = delete;
    TqzDebugCalls& operator=(const TqzDebugCalls&) = delete;

    // Output buffer, a 10-second timeout, ATTACH_SESSION and SYNCHRONIZE; its code (31 when
    // the target did not start).
    int Attach(const QString& serial, int outputBuf);
    void Detach();
    // One CONTINUE; the abort flag is sent as "run until the unit returns".
    TRInfo Continue(int breakFlag);
    // In the unit executing now; `number` the server's breakpoint number.
    int SetBreakpoint(int line, int& number);
    int DeleteBreakpoint(int number);
    TBreakpoints ShowBreakpoints();

    // The result code, -1 when no call was made; `value` the value, "(null)" or the
    // unreadable text.
    int GetValue(const QString& frame, const QString& varName, QString& value);
    // `value` is a PL/SQL expression; empty or "(null)" assigns NULL.
    int SetValue(const QString& frame, const QString& varName, const QString& value);

    // The stored unit's lines (a package's or type's body), and the candidate variable names.
    QStringList Source(const QString& owner, const QString& name);
    QStringList VariableNames(const QString& owner, const QString& name);

    double Version() const { return m_version; }

private:
    void Run(const QString& sql);
    TqzQuery& Query(const QString& sql);

    TqzConnection& m_connection;
    double m_version;
    TqzQuery* m_query;
};

// The message an assignment's result code shows; empty for none.
QString SetValueMessage(int code, bool packageVariable);
