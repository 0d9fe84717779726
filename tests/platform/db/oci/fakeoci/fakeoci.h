#pragma once

// A stand-in Oracle client library for the driver's tests. It exports the OCI entry points
// the driver resolves, answers each statement from a scripted table, and records every use
// of the API that the OCI reference does not allow or that would leak (violations): handle
// and descriptor types, modes, element sizes, actual lengths and indicators of each bind
// type, define buffer sizes, handles used or freed after their free, diagnostics read after
// a later call cleared them. It reads bound values as a server would (a length of 0 is
// NULL), and can answer with success with info. It is not a database: it knows only the
// statements the test scripts.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fakeoci {

struct Column
{
    Column() = default;
    Column(std::string name, uint16_t type, uint16_t size = 0, int16_t precision = 0, int8_t scale = 0,
           uint8_t form = 1, bool charUsed = false, uint16_t charSize = 0, bool nullable = true,
           uint8_t fsPrecision = 0, uint8_t lfPrecision = 0, std::string typeName = {})
        : name(std::move(name))
        , type(type)
        , size(size)
        , precision(precision)
        , scale(scale)
        , form(form)
        , charUsed(charUsed)
        , charSize(charSize)
        , nullable(nullable)
        , fsPrecision(fsPrecision)
        , lfPrecision(lfPrecision)
        , typeName(std::move(typeName))
    {
    }

    std::string name;
    uint16_t type = 1; // describe code (SQLT_CHR ...)
    uint16_t size = 0; // DATA_SIZE
    int16_t precision = 0;
    int8_t scale = 0;
    uint8_t form = 1; // 2: national character set
    bool charUsed = false;
    uint16_t charSize = 0;
    bool nullable = true;
    uint8_t fsPrecision = 0;
    uint8_t lfPrecision = 0;
    std::string typeName; // named types
};

struct Stamp
{
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    uint32_t fraction = 0; // nanoseconds
    int zoneHour = 0, zoneMinute = 0;
};

// One value. bytes hold the value in the form the column is fetched in: UTF-8 text, the
// internal NUMBER bytes (no length byte), the 7 DATE bytes, raw bytes, or the LOB's content.
struct Cell
{
    bool null = false;
    std::string bytes;
    Stamp stamp; // timestamp columns
};

struct Error
{
    int code = 0;
    std::string text; // as OCIErrorGet returns it, "ORA-00942: ..."
};

// The answer to one statement text (matched exactly as the driver sends it).
struct Result
{
    std::string sql;
    uint16_t statementType = 0;
    std::vector<Column> columns;
    std::vector<std::vector<Cell>> rows;
    std::optional<Error> error;            // at execution
    std::optional<Error> info;             // success with info: the execution did its work
    int errorAtRow = -1;                   // array execution: the failing row (-1: the whole call)
    uint16_t errorOffset = 0;              // parse error offset in bytes
    int rowsPerExecution = 1;              // rows a DML execution row affects
    std::map<std::string, Cell> outValues; // bind name (upper case) -> value written back
    std::optional<Error> fetchError;       // fails the fetch call number fetchErrorAtCall
    int fetchErrorAtCall = 0;
};

// A bind as the fake saw it at an execution: the values of each row, in bytes.
struct BoundValue
{
    std::string name; // as the driver named it, without ':'
    uint16_t dty = 0;
    int32_t elementSize = 0;
    uint8_t form = 1;
    std::vector<std::optional<std::string>> rows;
};

struct State
{
    // Script.
    std::string user = "SCOTT", password = "tiger", database = "orcl";
    std::vector<Result> results;
    uint32_t serverRelease = 0x13000000; // 19.0.0.0.0
    int clientVersion[5] = {19, 3, 0, 0, 0};
    bool connectionLost = false;    // ping and executions fail with ORA-03113
    std::optional<Error> logonInfo; // the session begins with success with info

    // Record.
    std::vector<std::string> violations;
    std::vector<std::string> calls; // statement executions and LOB operations, in order
    std::vector<uint32_t> fetchSizes;
    uint32_t prefetchRows = 0;
    std::vector<BoundValue> binds; // of the last execution
    std::vector<std::string> executedSql;
    int breaks = 0, commits = 0, rollbacks = 0;
    uint32_t sessionMode = 0, credentials = 0;
    std::string attachedTo;
    uint16_t envCharset = 0, envNcharset = 0;
    uint32_t envMode = 0;
    std::string oracleHomeSeen, tnsAdminSeen; // the environment when the client started
    int temporaryLobs = 0;                    // alive
};

State& state();
void reset();
// Handles and descriptors still allocated.
int liveObjects();

} // namespace fakeoci
