/*
 * Plays the Oracle client library for tests, with no server behind it: it exports the OCI
 * functions and answers them from a script held in state(). Handles and descriptors live in a
 * registry, and the calls look pointers up there before using them. Wrong use is noted as a
 * violation, often while the call goes on, and scripted failures are reported through the error
 * handle as OCI does. The expected path is environment, server attach, session begin, prepare,
 * bind, execute, define, fetch and release, with frees in the reverse order. Registry, graveyard
 * and state are unlocked globals, and reset() clears them between tests.
 */
#include "fakeoci.h"

#include "platform/db/oci/ocidecl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

using namespace qzdb::oci;

namespace fakeoci {

namespace {

struct Object;
// Object points at its Env while Env derives from Object, so one of the two has to be declared
// ahead.
struct Env;

// Every handle and descriptor handed out; binds and defines belong to their statement.
std::map<void*, std::unique_ptr<Object>>& registry()
{
    // A function-local static is built on first use, so the map is ready however early the first
    // call comes.
    static std::map<void*, std::unique_ptr<Object>> objects;
    return objects;
}

// Freed objects keep their memory until the next reset, so that no address is handed out
// twice and a second free (or a use after the free) is told apart from a stray pointer.
std::map<void*, std::unique_ptr<Object>>& graveyard()
{
    // Only reset() empties this map. After a reset the memory is really gone, and an old pointer
    // may match the address of a new object.
    static std::map<void*, std::unique_ptr<Object>> objects;
    return objects;
}

// Base of all that the registry owns. The destructor is virtual because the maps delete through
// Object pointers, and the derived types hold strings and maps.
struct Object
{
    virtual ~Object() = default;
    // The OCI type number given at creation. as() compares it before its static_cast, so each
    // number must go with one C++ type.
    ub4 kind = 0;
    // Links an object to the environment it came from. OCIHandleFree follows it to find what is
    // still allocated when the environment goes.
    Env* env = nullptr;
    // These are destroyed together with their statement, so they are not held against the caller
    // as leaks.
    bool implicit = false; // bind and define handles
};

struct Env : Object
{
};
// Holds at most one diagnostic, which OCIErrorGet hands out.
struct Err : Object
{
    // Empty means nothing to report. It is filled on failure and also with SUCCESS_WITH_INFO, and
    // errorHandle() empties it at the start of the next call.
    std::optional<Error> error;
};
struct Server : Object
{
    bool attached = false;
};
struct Session : Object
{
    // Copied from the caller's buffers in OCIAttrSet and compared with the script in
    // OCISessionBegin.
    std::string user, password;
    bool begun = false;
    // Set when the session begins, so that a detach can find sessions still open on its server.
    Server* server = nullptr;
};
// Ties a server and a session together for the calls that follow. Both pointers are plain
// references, and freeing a service context leaves the two objects alone.
struct Svc : Object
{
    Server* server = nullptr;
    Session* session = nullptr;
};
// Serves binds and defines alike, as both describe arrays in the caller's memory. The fake keeps
// the pointers and not the contents, so the buffers must stay valid until the execute or fetch
// that uses them.
struct BindOrDefine : Object
{
    std::string name;
    ub4 position = 0;
    // The element of row r starts at value + r * size. With a size of 40, row 2 starts at byte 80.
    char* value = nullptr;
    sb4 size = 0;
    ub2 dty = 0;
    // One entry per row: -1 stands for NULL and 0 for a value.
    sb2* indicators = nullptr;
    ub2* lengths = nullptr;
    ub2* returnCodes = nullptr;
    ub1 form = SQLCS_IMPLICIT;
    // Defines in dynamic fetch mode: the callback that hands out each piece's buffer.
    bool dynamic = false;
    OCICallbackDefine callback = nullptr;
    void* context = nullptr;
};
// A prepared statement with its cursor position. The execute call resets the position, the fetch
// call moves it on.
struct Stmt : Object
{
    std::string sql;
    // Points into state().results, so that list must not change while the statement lives. Null
    // means that the script has no such statement, which is reported at execute and not at
    // prepare.
    const Result* result = nullptr;
    Svc* svc = nullptr;
    // Keyed by the upper-cased name without the colon, so :id and :ID are one bind.
    std::map<std::string, BindOrDefine*> binds;
    // Keyed by column position, counted from 1.
    std::map<ub4, BindOrDefine*> defines;
    // True after a query has run successfully. DML leaves it false, so a fetch after DML is
    // refused.
    bool executed = false;
    // Set once a fetch came back short or failed as scripted. Any further fetch that asks for rows
    // then counts as out of sequence.
    bool exhausted = false;
    size_t nextRow = 0;
    // Grows over all fetches since the execute, while rowsFetched below holds the last fetch
    // alone.
    ub4 rowCount = 0;
    ub4 rowsFetched = 0;
    ub4 prefetch = 0;
    // Counted only for results that script a fetch error.
    int fetchCalls = 0;
};
struct Param : Object
{
    // Points into the scripted result and is not owned.
    const Column* column = nullptr;
};
// A locator together with its data: the content sits in the descriptor itself, not in some store
// shared between locators.
struct Lob : Object
{
    // Holds raw bytes in both cases. Text is UTF-8.
    std::string content;
    // Decides the unit of lengths and offsets: bytes when true, characters when false.
    bool binary = false;
    bool file = false;
    bool open = false;
    bool temporary = false;
};
struct DateTime : Object
{
    Stamp stamp;
};

// Notes a rule that the caller broke. It does not stop the call, so each caller decides whether to
// go on or to return an error.
void violation(const std::string& what)
{
    state().violations.push_back(what);
}

// Creates an object and gives it to the registry, which owns it from then on. The returned pointer
// is what callers see as the OCI handle.
template <class T> T* make(ub4 kind, Env* env, bool implicit = false)
{
    auto object = std::make_unique<T>();
    object->kind = kind;
    object->env = env;
    object->implicit = implicit;
    // Taken before the move, since the unique_ptr is empty afterwards.
    T* raw = object.get();
    registry().emplace(raw, std::move(object));
    return raw;
}

// Turns a caller's pointer into an object, or notes a violation and returns null. The pointer is
// used only as a map key until it is found, so a stray one is never dereferenced. The messages
// tell three cases apart: already freed, live but of another type, and unknown, which includes
// null.
template <class T> T* as(const void* pointer, ub4 kind, const char* call)
{
    auto found = registry().find(const_cast<void*>(pointer));
    if (!pointer || found == registry().end() || found->second->kind != kind) {
        if (pointer && graveyard().count(const_cast<void*>(pointer)))
            violation(std::string(call) + ": handle or descriptor of type " + std::to_string(kind) +
                      " used or freed after it was freed");
        else if (found != registry().end())
            violation(std::string(call) + ": a handle of type " + std::to_string(found->second->kind) +
                      " given as type " + std::to_string(kind));
        else
            violation(std::string(call) + ": not a live handle of type " + std::to_string(kind));
        return nullptr;
    }
    return static_cast<T*>(found->second.get());
}

// The error handle of a call: every call starts with no diagnostics, so a warning or error
// must be read before the next call on the same handle.
Err* errorHandle(OCIError* errp, const char* call)
{
    // With a bad error handle the result is null, and the violation has already been noted by
    // as().
    Err* err = as<Err>(errp, HTYPE_ERROR, call);
    if (err)
        err->error.reset();
    return err;
}

// Retires an object without releasing its memory. A pointer that is not in the registry is
// ignored.
void destroy(Object* object)
{
    auto found = registry().find(object);
    if (found == registry().end())
        return;
    // Ownership has to move out before the erase, which would otherwise delete the object.
    graveyard()[object] = std::move(found->second);
    registry().erase(found);
}

// Stores the diagnostic for OCIErrorGet and returns ERROR, so callers can return its result
// directly. A null error handle loses the text but not the status.
sword fail(Err* err, int code, const std::string& text)
{
    if (err)
        err->error = Error{code, text};
    return ERROR;
}

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 characters pass through
// unchanged.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// Tells whether the SQL has the placeholder :name, ignoring case. The match must end where the
// name ends: for "id", the text ":ID2" is passed over and the search goes on, while ":id)" counts.
bool mentions(const std::string& sql, const std::string& name)
{
    const std::string text = upper(sql);
    const std::string wanted = ":" + upper(name);
    for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
        const size_t end = at + wanted.size();
        // A placeholder at the very end of the text is treated as if a blank followed.
        const unsigned char next = end < text.size() ? static_cast<unsigned char>(text[end]) : ' ';
        // Bytes from 0x80 up belong to non-ASCII characters, which may be part of a longer name.
        // The unsigned char also keeps isalnum() within its valid range.
        if (!(std::isalnum(next) || next == '_' || next == '#' || next == '$' || next >= 0x80))
            return true;
    }
    return false;
}

// Counts characters by skipping continuation bytes, which have the form 10xxxxxx. An "é" is two
// bytes, of which only the first counts.
size_t utf8Count(const std::string& text)
{
    return size_t(std::count_if(text.begin(), text.end(),
                                [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Byte offset of the character at index (0-based) in UTF-8 text.
size_t utf8Offset(const std::string& text, size_t index)
{
    // In "aéb" index 2 gives offset 3, because "é" takes bytes 1 and 2. An index at or past the
    // end gives the size of the text, so callers can use the result as an end position.
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == index)
                return i;
            ++chars;
        }
    }
    return text.size();
}

// Gives a timestamp one fixed text form, so that tests can compare bound values as strings. The
// sign of the zone is shown by the hour, hence the abs() on the minutes: -3 and -30 give "-03:30".
std::string stampText(const Stamp& s)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09u %+03d:%02d", s.year, s.month, s.day,
                  s.hour, s.minute, s.second, s.fraction, s.zoneHour, std::abs(s.zoneMinute));
    return text;
}

// A statement that is missing from the script does not count as a query.
bool isQuery(const Stmt* stmt)
{
    return stmt->result && stmt->result->statementType == STMT_SELECT;
}

// Which define types fit a described column type.
bool defineFits(ub2 columnType, ub2 dty)
{
    switch (columnType) {
    case SQLT_CHR:
    case SQLT_AFC:
        return dty == SQLT_CHR || dty == SQLT_STR;
    case SQLT_LNG:
        return dty == SQLT_LVC || dty == SQLT_LNG;
    // Numbers are accepted in Oracle's own VARNUM form only, so a define as text or double is
    // refused.
    case SQLT_NUM:
        return dty == SQLT_VNU;
    // Both float types have to be fetched as a double.
    case SQLT_IBFLOAT:
    case SQLT_IBDOUBLE:
        return dty == SQLT_BDOUBLE;
    case SQLT_DAT:
        return dty == SQLT_DAT;
    case SQLT_BIN:
        return dty == SQLT_BIN;
    case SQLT_LBI:
        return dty == SQLT_LVB || dty == SQLT_LBI;
    case SQLT_RDD:
    case SQLT_RID:
    case SQLT_UROWID:
    case SQLT_INTERVAL_YM:
    case SQLT_INTERVAL_DS:
        return dty == SQLT_CHR || dty == SQLT_STR;
    case SQLT_TIMESTAMP:
        return dty == SQLT_TIMESTAMP;
    case SQLT_TIMESTAMP_TZ:
        return dty == SQLT_TIMESTAMP_TZ;
    case SQLT_TIMESTAMP_LTZ:
        return dty == SQLT_TIMESTAMP_LTZ;
    case SQLT_CLOB:
        return dty == SQLT_CLOB;
    case SQLT_BLOB:
        return dty == SQLT_BLOB;
    case SQLT_BFILEE:
        return dty == SQLT_BFILEE;
    // A column type not listed above fits nothing, so its define fails.
    default:
        return false;
    }
}

// Declared here because fixedSize() needs it before its definition.
ub4 descriptorFor(ub2 dty);

// The size every element of a fixed-size bind or define type has (0 for types of varying length).
size_t fixedSize(ub2 dty)
{
    switch (dty) {
    case SQLT_VNU:
        // One length byte and up to 21 bytes of number.
        return 22;
    case SQLT_DAT:
        return 7;
    case SQLT_BDOUBLE:
        return sizeof(double);
    case SQLT_BFLOAT:
        return sizeof(float);
    default:
        // For LOBs and timestamps the element is a pointer to a descriptor, so its size is that of
        // a pointer.
        return descriptorFor(dty) ? sizeof(void*) : 0;
    }
}

// What the reference asks of a define's element size: room for the column's largest value
// in the client's character set (AL32UTF8: up to four bytes a character), lengths that a
// ub2 can carry, the exact size of fixed-size types. LONG and LONG RAW need lengths of 32
// bits: a dynamic fetch (or OCIDefineByPos2), never OCIDefineByPos with a fixed buffer.
void checkDefineSize(const Column& column, ub2 dty, sb4 size)
{
    const std::string what = "define of " + column.name;
    // Sizes above the minimum are fine; only a smaller one is noted.
    auto atLeast = [&](sb4 needed) {
        if (size < needed)
            violation(what + ": element size " + std::to_string(size) + " below " + std::to_string(needed));
    };
    switch (dty) {
    case SQLT_CHR:
    case SQLT_STR:
        if (size > 65535)
            violation(what + ": element size beyond what a ub2 length can carry");
        // A VARCHAR2 of 10 characters needs 40 bytes. One of 20000 would need 80000, which is
        // capped at 65535, the most a ub2 length can tell. Without a character size the byte size
        // is multiplied by four instead.
        if (column.type == SQLT_CHR || column.type == SQLT_AFC)
            atLeast(std::min(4 * sb4(column.charSize > 0 ? column.charSize : column.size), sb4(65535)));
        else if (column.type == SQLT_INTERVAL_YM || column.type == SQLT_INTERVAL_DS)
            atLeast(30);
        else
            atLeast(std::max<sb4>(18, column.size)); // ROWID text
        return;
    case SQLT_BIN:
        if (size > 65535)
            violation(what + ": element size beyond what a ub2 length can carry");
        // A column described with size 0 still needs one byte of room.
        atLeast(std::max<sb4>(1, column.size));
        return;
    case SQLT_LVC:
    case SQLT_LVB:
    case SQLT_LNG:
    case SQLT_LBI:
        // Reached for fixed buffers only, since OCIDefineByPos does not call this check for a
        // dynamic define.
        violation(what + ": LONG value defined with 16-bit lengths and a fixed buffer");
        return;
    default:
        break;
    }
    // Zero means a type of varying length, for which there is no exact size to compare.
    const sb4 fixed = sb4(fixedSize(dty));
    if (fixed && size != fixed)
        violation(what + ": element size " + std::to_string(size) + " where type " + std::to_string(dty) +
                  " has " + std::to_string(fixed));
}

// Maps a data type to the descriptor that carries its value. Zero means that the value lies in the
// buffer itself, and callers test for that.
ub4 descriptorFor(ub2 dty)
{
    switch (dty) {
    case SQLT_TIMESTAMP:
        return DTYPE_TIMESTAMP;
    case SQLT_TIMESTAMP_TZ:
        return DTYPE_TIMESTAMP_TZ;
    case SQLT_TIMESTAMP_LTZ:
        return DTYPE_TIMESTAMP_LTZ;
    case SQLT_CLOB:
    case SQLT_BLOB:
        return DTYPE_LOB;
    case SQLT_BFILEE:
        return DTYPE_FILE;
    default:
        return 0;
    }
}

// What the reference asks of a bind before any row is read.
void checkBind(const BindOrDefine& b)
{
    const std::string what = "bind " + b.name;
    if (!b.indicators)
        violation(what + ": no indicators (NULL must go through them)");
    switch (b.dty) {
    case SQLT_CHR:
    case SQLT_BIN:
        // The 65535 limit holds only with a length array, whose entries are ub2. Without one the
        // element size itself is the length and may be larger.
        if (b.size < 1 || (b.lengths && b.size > 65535))
            violation(what + ": element size " + std::to_string(b.size) + " out of range for its type");
        return;
    // LONG types have no upper limit here, only the demand for a buffer.
    case SQLT_LNG:
    case SQLT_LBI:
        if (b.size < 1)
            violation(what + ": element size " + std::to_string(b.size));
        return;
    default:
        break;
    }
    // Covers the fixed-size types and those held by a descriptor. What still gives 0 is a type
    // that a bind is not expected to have.
    const size_t size = fixedSize(b.dty);
    if (size == 0)
        violation(what + ": unexpected type " + std::to_string(b.dty));
    else if (size_t(b.size) != size)
        violation(what + ": element size " + std::to_string(b.size) + " where type " + std::to_string(b.dty) +
                  " has " + std::to_string(size));
}

// The value of one bound row as the server would take it: the indicator says NULL, the
// actual length (or the element size without a length array) says how many bytes count,
// and a length of 0 means NULL as well.
std::optional<std::string> capture(const BindOrDefine& b, ub4 row)
{
    const std::string what = "bind " + b.name + " row " + std::to_string(row);
    // Without an indicator array each row counts as not NULL.
    const sb2 indicator = b.indicators ? b.indicators[row] : 0;
    if (indicator != 0 && indicator != -1)
        violation(what + ": indicator " + std::to_string(indicator) + " is neither 0 nor -1");
    if (indicator == -1)
        return std::nullopt;
    const size_t length = b.lengths ? b.lengths[row] : size_t(b.size);
    if (length == 0) {
        violation(what + ": actual length 0 with indicator 0 (the client takes it as NULL)");
        return std::nullopt;
    }
    // Returning here keeps the copy below inside the row's own element.
    if (length > size_t(b.size)) {
        violation(what + ": actual length " + std::to_string(length) + " beyond its element size");
        return std::nullopt;
    }
    if (const size_t size = fixedSize(b.dty); size && length != size)
        violation(what + ": actual length " + std::to_string(length) + " where the type has " +
                  std::to_string(size));
    const char* p = b.value + size_t(row) * size_t(b.size);
    if (ub4 type = descriptorFor(b.dty)) {
        // The element holds the descriptor's address, not the value.
        void* object = *reinterpret_cast<void* const*>(p);
        if (type == DTYPE_LOB) {
            // The content is copied at this moment, so what the caller does to the LOB afterwards
            // does not change the recorded value.
            const Lob* lob = as<Lob>(object, DTYPE_LOB, "bind value");
            return lob ? std::optional<std::string>(lob->content) : std::nullopt;
        }
        const DateTime* dt = as<DateTime>(object, type, "bind value");
        return dt ? std::optional<std::string>(stampText(dt->stamp)) : std::nullopt;
    }
    switch (b.dty) {
    case SQLT_CHR:
    case SQLT_BIN:
    case SQLT_LNG:
    case SQLT_LBI:
        return std::string(p, length);
    // The first byte says how many bytes of number follow, from 1 to 21. Only those are returned:
    // an element starting with 2 yields the next two bytes. writeOut() and the fetch put the
    // length byte back in front.
    case SQLT_VNU: {
        const int bytes = static_cast<unsigned char>(p[0]);
        if (bytes < 1 || bytes > 21) {
            violation(what + ": malformed NUMBER");
            return std::string();
        }
        return std::string(p + 1, size_t(bytes));
    }
    default:
        return std::string(p, length);
    }
}

// Writes a scripted out value into one row of a bind, the reverse of capture(). The bind must have
// an indicator array, as NULL is reported through it.
void writeOut(BindOrDefine& b, ub4 row, const Cell& cell)
{
    char* p = b.value + size_t(row) * size_t(b.size);
    if (cell.null) {
        b.indicators[row] = -1;
        return;
    }
    b.indicators[row] = 0;
    if (ub4 type = descriptorFor(b.dty)) {
        // The caller has put an allocated descriptor into the element before the execute. It is
        // filled in place, and the pointer stays the same.
        void* object = *reinterpret_cast<void**>(p);
        if (type == DTYPE_LOB) {
            if (Lob* lob = as<Lob>(object, DTYPE_LOB, "out bind"))
                lob->content = cell.bytes;
        } else if (DateTime* dt = as<DateTime>(object, type, "out bind")) {
            dt->stamp = cell.stamp;
        }
        return;
    }
    switch (b.dty) {
    case SQLT_CHR:
    case SQLT_BIN: {
        // A value longer than the element is cut. The cut shows in the return code, if there is
        // such an array, and the length tells what was really written.
        const size_t n = std::min(cell.bytes.size(), size_t(b.size));
        if (n < cell.bytes.size() && b.returnCodes)
            b.returnCodes[row] = RCODE_TRUNCATED;
        std::memcpy(p, cell.bytes.data(), n);
        if (b.lengths)
            b.lengths[row] = ub2(n);
        else
            violation("out bind " + b.name + " without lengths");
        break;
    }
    case SQLT_VNU:
        // The scripted bytes come without a length byte, which is added here, so the element needs
        // room for one byte more.
        p[0] = char(cell.bytes.size());
        std::memcpy(p + 1, cell.bytes.data(), cell.bytes.size());
        break;
    default:
        std::memcpy(p, cell.bytes.data(), std::min(cell.bytes.size(), size_t(b.size)));
    }
}

} // namespace

// The script and the record of what the caller did, in one object. Tests fill in results and
// settings before the calls and read violations, calls and counters afterwards.
State& state()
{
    static State s;
    return s;
}

// Clears handles and script together, so no statement is left pointing at a result that is gone.
// Pointers from before the reset are unknown afterwards.
void reset()
{
    registry().clear();
    graveyard().clear();
    state() = State();
}

// Counts what the caller still has to free. Binds and defines are left out, as they go with their
// statement.
int liveObjects()
{
    return int(std::count_if(registry().begin(), registry().end(),
                             [](const auto& entry) { return !entry.second->implicit; }));
}

} // namespace fakeoci

using namespace fakeoci;

// C linkage keeps the plain function names and default visibility exports them, so the library
// offers the same symbols as the real client.
#define FAKEOCI_EXPORT extern "C" __attribute__((visibility("default")))

// Records the mode, the character sets and the environment variables as they were at the time of
// this call. Variables set later have no effect on the record.
FAKEOCI_EXPORT sword OCIEnvNlsCreate(OCIEnv** envp, ub4 mode, void*, void*, void*, void*, size_t, void**,
                                     ub2 charset, ub2 ncharset)
{
    state().envMode = mode;
    state().envCharset = charset;
    state().envNcharset = ncharset;
    const char* home = std::getenv("ORACLE_HOME");
    const char* tnsAdmin = std::getenv("TNS_ADMIN");
    // An unset variable is recorded as an empty string, as a null pointer must not be assigned to
    // a std::string.
    state().oracleHomeSeen = home ? home : "";
    state().tnsAdminSeen = tnsAdmin ? tnsAdmin : "";
    Env* env = make<Env>(HTYPE_ENV, nullptr);
    // The environment belongs to itself, which is why OCIHandleFree has to leave it out when it
    // gathers the children.
    env->env = env;
    *envp = reinterpret_cast<OCIEnv*>(env);
    return SUCCESS;
}

// Allocates the handle types a caller may ask for directly. The parent must be a live environment.
// A statement handle is refused, because statements come from OCIStmtPrepare2.
FAKEOCI_EXPORT sword OCIHandleAlloc(const void* parent, void** handle, ub4 type, size_t, void**)
{
    Env* env = as<Env>(parent, HTYPE_ENV, "OCIHandleAlloc");
    if (!env)
        return INVALID_HANDLE;
    switch (type) {
    case HTYPE_ERROR:
        *handle = make<Err>(type, env);
        break;
    case HTYPE_SERVER:
        *handle = make<Server>(type, env);
        break;
    case HTYPE_SVCCTX:
        *handle = make<Svc>(type, env);
        break;
    case HTYPE_SESSION:
        *handle = make<Session>(type, env);
        break;
    default:
        violation("OCIHandleAlloc: unexpected handle type " + std::to_string(type));
        return ERROR;
    }
    return SUCCESS;
}

// Frees a handle and notes it if that comes too early. A session must be ended and a server
// detached first; the handle is freed even when they are not.
FAKEOCI_EXPORT sword OCIHandleFree(void* handle, ub4 type)
{
    // A prepared statement goes back through OCIStmtRelease, which also drops its binds and
    // defines.
    if (type == HTYPE_STMT) {
        violation("OCIHandleFree on a statement from OCIStmtPrepare2");
        return ERROR;
    }
    // Looked up as the base type, since the kind is known only at run time. The casts below are
    // valid because the kind was checked here.
    Object* object = as<Object>(handle, type, "OCIHandleFree");
    if (!object)
        return INVALID_HANDLE;
    if (type == HTYPE_SESSION && static_cast<Session*>(object)->begun)
        violation("session handle freed while its session is open");
    if (type == HTYPE_SERVER && static_cast<Server*>(object)->attached)
        violation("server handle freed while attached");
    if (type == HTYPE_ENV) {
        // Gathered first and destroyed afterwards, because destroy() erases from the registry and
        // would invalidate the iterator of the loop. Implicit children are removed without a
        // violation.
        std::vector<void*> children;
        for (auto& [pointer, child] : registry())
            if (child->env == object && child.get() != object) {
                if (!child->implicit)
                    violation("environment freed with a handle or descriptor of type " +
                              std::to_string(child->kind) + " still allocated");
                children.push_back(pointer);
            }
        for (void* child : children)
            destroy(static_cast<Object*>(child));
    }
    destroy(object);
    return SUCCESS;
}

// Allocates LOB, BFILE and timestamp descriptors. They start empty and get their value from a
// fetch, an out bind or a call that sets it.
FAKEOCI_EXPORT sword OCIDescriptorAlloc(const void* parent, void** descriptor, ub4 type, size_t, void**)
{
    Env* env = as<Env>(parent, HTYPE_ENV, "OCIDescriptorAlloc");
    if (!env)
        return INVALID_HANDLE;
    switch (type) {
    case DTYPE_LOB:
        *descriptor = make<Lob>(type, env);
        break;
    case DTYPE_FILE: {
        Lob* lob = make<Lob>(type, env);
        // A BFILE is binary from the start. For other LOBs this is settled when a temporary LOB is
        // created or a column is fetched into the locator.
        lob->file = lob->binary = true;
        *descriptor = lob;
        break;
    }
    case DTYPE_TIMESTAMP:
    case DTYPE_TIMESTAMP_TZ:
    case DTYPE_TIMESTAMP_LTZ:
        *descriptor = make<DateTime>(type, env);
        break;
    default:
        violation("OCIDescriptorAlloc: unexpected type " + std::to_string(type));
        return ERROR;
    }
    return SUCCESS;
}

// Also takes the column descriptors from OCIParamGet, which the caller has to free one by one.
FAKEOCI_EXPORT sword OCIDescriptorFree(void* descriptor, ub4 type)
{
    Object* object = as<Object>(descriptor, type, "OCIDescriptorFree");
    if (!object)
        return INVALID_HANDLE;
    // A temporary LOB has to be released by OCILobFreeTemporary before its locator is freed.
    if (type == DTYPE_LOB && static_cast<Lob*>(object)->temporary)
        violation("temporary LOB freed without OCILobFreeTemporary");
    destroy(object);
    return SUCCESS;
}

// Accepts exactly the attributes handled below. Any other is a violation and fails with ORA-24315,
// so a new attribute in the driver needs a branch here.
FAKEOCI_EXPORT sword OCIAttrSet(void* target, ub4 type, void* value, ub4 size, ub4 attribute, OCIError* errp)
{
    Err* err = errorHandle(errp, "OCIAttrSet");
    if (type == HTYPE_SVCCTX && attribute == ATTR_SERVER) {
        Svc* svc = as<Svc>(target, type, "OCIAttrSet");
        Server* server = as<Server>(value, HTYPE_SERVER, "OCIAttrSet server");
        if (!svc || !server)
            return INVALID_HANDLE;
        svc->server = server;
    } else if (type == HTYPE_SVCCTX && attribute == ATTR_SESSION) {
        Svc* svc = as<Svc>(target, type, "OCIAttrSet");
        Session* session = as<Session>(value, HTYPE_SESSION, "OCIAttrSet session");
        if (!svc || !session)
            return INVALID_HANDLE;
        // The session must be open before it is set on the service context. It is set in any case,
        // and later calls check again whether it is open.
        if (!session->begun)
            violation("session set on the service context before OCISessionBegin");
        svc->session = session;
    } else if (type == HTYPE_SESSION && (attribute == ATTR_USERNAME || attribute == ATTR_PASSWORD)) {
        // User and password come with a length and need no terminating zero, so they are built
        // from pointer and size.
        Session* session = as<Session>(target, type, "OCIAttrSet");
        if (!session)
            return INVALID_HANDLE;
        (attribute == ATTR_USERNAME ? session->user : session->password) =
            std::string(static_cast<const char*>(value), size);
    } else if (type == HTYPE_STMT && attribute == ATTR_PREFETCH_ROWS) {
        Stmt* stmt = as<Stmt>(target, type, "OCIAttrSet");
        if (!stmt)
            return INVALID_HANDLE;
        stmt->prefetch = *static_cast<ub4*>(value);
        // Kept in the state as well, so a test can read it after the statement has been released.
        state().prefetchRows = stmt->prefetch;
    } else if ((type == HTYPE_BIND || type == HTYPE_DEFINE) && attribute == ATTR_CHARSET_FORM) {
        auto* b = as<BindOrDefine>(target, type, "OCIAttrSet");
        if (!b)
            return INVALID_HANDLE;
        // OCIBindByName puts the form back to implicit, so for a bind this has to be set after the
        // bind call.
        b->form = *static_cast<ub1*>(value);
    } else {
        violation("OCIAttrSet: unexpected attribute " + std::to_string(attribute) + " on type " +
                  std::to_string(type));
        return fail(err, 24315, "ORA-24315: illegal attribute type");
    }
    return SUCCESS;
}

FAKEOCI_EXPORT sword OCIAttrGet(const void* target, ub4 type, void* value, ub4* size, ub4 attribute,
                                OCIError* errp)
{
    Err* err = errorHandle(errp, "OCIAttrGet");
    // Copies exactly the bytes of its argument's type. The casts at the calls therefore fix how
    // much is written, and a wrong one would overrun the caller's variable or leave part of it
    // unset.
    auto put = [&](auto v) {
        std::memcpy(value, &v, sizeof v);
        return SUCCESS;
    };
    if (type == HTYPE_STMT) {
        Stmt* stmt = as<Stmt>(target, type, "OCIAttrGet");
        if (!stmt)
            return INVALID_HANDLE;
        switch (attribute) {
        case ATTR_STMT_TYPE:
            // An unscripted statement gives type 0 here and fails later at execute.
            return put(ub2(stmt->result ? stmt->result->statementType : 0));
        case ATTR_PARAM_COUNT:
            if (!stmt->executed || !isQuery(stmt))
                violation("parameter count read before a query was executed");
            return put(ub4(stmt->result ? stmt->result->columns.size() : 0));
        case ATTR_ROW_COUNT:
            return put(stmt->rowCount);
        case ATTR_ROWS_FETCHED:
            return put(stmt->rowsFetched);
        case ATTR_PARSE_ERROR_OFFSET:
            return put(ub2(stmt->result ? stmt->result->errorOffset : 0));
        default:
            break;
        }
    } else if (type == HTYPE_SESSION && attribute == ATTR_TRANSACTION_IN_PROGRESS) {
        // Like a client before 12.1.
        return fail(err, 24315, "ORA-24315: illegal attribute type");
    } else if (type == DTYPE_PARAM) {
        Param* param = as<Param>(target, type, "OCIAttrGet");
        if (!param)
            return INVALID_HANDLE;
        const Column& c = *param->column;
        switch (attribute) {
        case ATTR_DATA_TYPE:
            return put(ub2(c.type));
        case ATTR_DATA_SIZE:
            return put(ub2(c.size));
        case ATTR_PRECISION:
            return put(sb2(c.precision));
        case ATTR_SCALE:
            return put(sb1(c.scale));
        case ATTR_IS_NULL:
            return put(ub1(c.nullable));
        case ATTR_CHARSET_FORM:
            return put(ub1(c.form));
        case ATTR_CHAR_USED:
            return put(ub1(c.charUsed));
        case ATTR_CHAR_SIZE:
            return put(ub2(c.charSize));
        case ATTR_FSPRECISION:
            return put(ub1(c.fsPrecision));
        case ATTR_LFPRECISION:
            return put(ub1(c.lfPrecision));
        case ATTR_NAME:
        case ATTR_TYPE_NAME: {
            // Hands out a pointer into the scripted column and makes no copy. It stays valid as
            // long as the script does, and the caller must not free it.
            const std::string& text = attribute == ATTR_NAME ? c.name : c.typeName;
            *static_cast<const char**>(value) = text.c_str();
            if (size)
                *size = ub4(text.size());
            return SUCCESS;
        }
        default:
            break;
        }
    }
    violation("OCIAttrGet: unexpected attribute " + std::to_string(attribute) + " on type " +
              std::to_string(type));
    return fail(err, 24315, "ORA-24315: illegal attribute type");
}

// Describes one column of an executed query. Positions count from 1, and one past the last column
// gives ORA-24334, which a caller can use to end a loop.
FAKEOCI_EXPORT sword OCIParamGet(const void* handle, ub4 type, OCIError* errp, void** param, ub4 position)
{
    Err* err = errorHandle(errp, "OCIParamGet");
    Stmt* stmt = as<Stmt>(handle, type, "OCIParamGet");
    if (!stmt)
        return INVALID_HANDLE;
    if (!stmt->executed || !stmt->result || position < 1 || position > stmt->result->columns.size())
        return fail(err, 24334, "ORA-24334: no descriptor for this position");
    // Each call makes a new descriptor, even for the same position, and each has to be freed with
    // OCIDescriptorFree.
    Param* p = make<Param>(DTYPE_PARAM, stmt->env);
    p->column = &stmt->result->columns[position - 1];
    *param = p;
    return SUCCESS;
}

// Reads the stored diagnostic. It looks the handle up with as() and not with errorHandle(), which
// would clear the very text that is asked for.
FAKEOCI_EXPORT sword OCIErrorGet(void* handle, ub4 record, OraText*, sb4* code, OraText* buffer, ub4 size,
                                 ub4 type)
{
    if (type != HTYPE_ERROR) {
        violation("OCIErrorGet on a handle of type " + std::to_string(type));
        return NO_DATA;
    }
    Err* err = as<Err>(handle, HTYPE_ERROR, "OCIErrorGet");
    if (!err)
        return INVALID_HANDLE;
    // There is one record at most, so a loop over the records ends at number 2.
    if (record != 1 || !err->error)
        return NO_DATA;
    *code = err->error->code;
    const std::string text = err->error->text + "\n";
    // One byte is kept for the terminating zero, so size must be at least 1. With a size of 10 a
    // longer text is cut to 9 bytes.
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return SUCCESS;
}

// Succeeds when the connect name equals the scripted database name exactly, including case.
FAKEOCI_EXPORT sword OCIServerAttach(OCIServer* srv, OCIError* errp, const OraText* dblink, sb4 length,
                                     ub4 mode)
{
    if (mode != DEFAULT)
        violation("OCIServerAttach in mode " + std::to_string(mode));
    Err* err = errorHandle(errp, "OCIServerAttach");
    Server* server = as<Server>(srv, HTYPE_SERVER, "OCIServerAttach");
    if (!server || !err)
        return INVALID_HANDLE;
    const std::string name(reinterpret_cast<const char*>(dblink), size_t(length));
    // Recorded before the comparison, so a test can also see a name that was refused.
    state().attachedTo = name;
    if (name != state().database)
        return fail(err, 12154, "ORA-12154: TNS:could not resolve the connect identifier specified");
    server->attached = true;
    return SUCCESS;
}

// Marks the server as detached. Sessions still open on it are noted as violations but are not
// closed.
FAKEOCI_EXPORT sword OCIServerDetach(OCIServer* srv, OCIError*, ub4)
{
    Server* server = as<Server>(srv, HTYPE_SERVER, "OCIServerDetach");
    if (!server)
        return INVALID_HANDLE;
    for (auto& [pointer, object] : registry())
        if (object->kind == HTYPE_SESSION && static_cast<Session*>(object.get())->begun &&
            static_cast<Session*>(object.get())->server == server)
            violation("server detached while a session on it is open");
    server->attached = false;
    return SUCCESS;
}

// Opens a session on the server of the service context. It needs OCIServerAttach and the server
// attribute first, and for a password logon also the user name and password on the session handle.
FAKEOCI_EXPORT sword OCISessionBegin(OCISvcCtx* svcp, OCIError* errp, OCISession* sessionp, ub4 credentials,
                                     ub4 mode)
{
    Err* err = errorHandle(errp, "OCISessionBegin");
    Svc* svc = as<Svc>(svcp, HTYPE_SVCCTX, "OCISessionBegin");
    Session* session = as<Session>(sessionp, HTYPE_SESSION, "OCISessionBegin");
    if (!err || !svc || !session)
        return INVALID_HANDLE;
    if (!svc->server || !svc->server->attached) {
        violation("OCISessionBegin before the server is attached to the service context");
        return fail(err, 3114, "ORA-03114: not connected to ORACLE");
    }
    state().credentials = credentials;
    state().sessionMode = mode;
    if (credentials != CRED_RDBMS && credentials != CRED_EXT)
        violation("OCISessionBegin with credentials " + std::to_string(credentials));
    if (mode != DEFAULT && mode != SYSDBA && mode != SYSOPER)
        violation("OCISessionBegin in mode " + std::to_string(mode));
    // The user name is compared without case, the password with it. External credentials are not
    // checked against the script.
    if (credentials == CRED_RDBMS &&
        (upper(session->user) != upper(state().user) || session->password != state().password))
        return fail(err, 1017, "ORA-01017: invalid username/password; logon denied");
    session->begun = true;
    session->server = svc->server;
    // The logon has worked at this point, and the stored text is a notice such as an expiring
    // password. A caller must treat SUCCESS_WITH_INFO as success.
    if (state().logonInfo) {
        err->error = state().logonInfo;
        return SUCCESS_WITH_INFO;
    }
    return SUCCESS;
}

FAKEOCI_EXPORT sword OCISessionEnd(OCISvcCtx* svcp, OCIError*, OCISession* sessionp, ub4)
{
    Svc* svc = as<Svc>(svcp, HTYPE_SVCCTX, "OCISessionEnd");
    Session* session = as<Session>(sessionp, HTYPE_SESSION, "OCISessionEnd");
    if (!svc || !session)
        return INVALID_HANDLE;
    if (!session->begun)
        violation("OCISessionEnd without an open session");
    // The service context keeps its pointer to the session, so this flag is what makes
    // openSession() refuse later calls.
    session->begun = false;
    return SUCCESS;
}

namespace {
// Common guard of the calls that need a logged-on session. On failure it returns null and sets
// status; on success status is left as it was, so callers start it with SUCCESS. A null svc is
// allowed, which lets callers pass the result of as() directly.
Session* openSession(Svc* svc, Err* err, sword* status)
{
    if (!svc || !svc->session || !svc->session->begun) {
        violation("call on a service context without an open session");
        *status = fail(err, 3114, "ORA-03114: not connected to ORACLE");
        return nullptr;
    }
    return svc->session;
}
} // namespace

// Makes a new statement and looks up its scripted result. The text is not parsed, and an unknown
// one still prepares successfully.
FAKEOCI_EXPORT sword OCIStmtPrepare2(OCISvcCtx* svcp, OCIStmt** stmtp, OCIError* errp, const OraText* text,
                                     ub4 length, const OraText*, ub4, ub4 language, ub4 mode)
{
    if (mode != DEFAULT)
        violation("OCIStmtPrepare2 in mode " + std::to_string(mode));
    Err* err = errorHandle(errp, "OCIStmtPrepare2");
    Svc* svc = as<Svc>(svcp, HTYPE_SVCCTX, "OCIStmtPrepare2");
    sword status = SUCCESS;
    // The error handle is tested first. Without it the call ends with INVALID_HANDLE and
    // openSession() is not asked.
    if (!err || !openSession(svc, err, &status))
        return err ? status : INVALID_HANDLE;
    if (language != NTV_SYNTAX)
        violation("statement prepared without native syntax");
    Stmt* stmt = make<Stmt>(HTYPE_STMT, svc->env);
    stmt->svc = svc;
    stmt->sql.assign(reinterpret_cast<const char*>(text), length);
    // The text must match byte for byte, blanks and line ends included. If the script has the same
    // text twice, the last one counts.
    for (const Result& r : state().results)
        if (r.sql == stmt->sql)
            stmt->result = &r;
    *stmtp = reinterpret_cast<OCIStmt*>(stmt);
    return SUCCESS;
}

FAKEOCI_EXPORT sword OCIStmtRelease(OCIStmt* stmtp, OCIError*, const OraText*, ub4, ub4 mode)
{
    if (mode != DEFAULT)
        violation("OCIStmtRelease in mode " + std::to_string(mode));
    Stmt* stmt = as<Stmt>(stmtp, HTYPE_STMT, "OCIStmtRelease");
    if (!stmt)
        return INVALID_HANDLE;
    // Their handles were given to the caller but are owned by the statement. They go to the
    // graveyard too, so a later use of one is noted.
    for (auto& [name, b] : stmt->binds)
        destroy(b);
    for (auto& [position, d] : stmt->defines)
        destroy(d);
    destroy(stmt);
    return SUCCESS;
}

// Attaches the caller's arrays to a placeholder. Only the description is checked here; the values
// are read at execute.
FAKEOCI_EXPORT sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindp, OCIError* errp,
                                   const OraText* placeholder, sb4 length, void* value, sb4 size, ub2 dty,
                                   void* indicators, ub2* lengths, ub2* returnCodes, ub4 maxArray,
                                   ub4* current, ub4 mode)
{
    Err* err = errorHandle(errp, "OCIBindByName");
    Stmt* stmt = as<Stmt>(stmtp, HTYPE_STMT, "OCIBindByName");
    if (!err || !stmt)
        return INVALID_HANDLE;
    std::string name(reinterpret_cast<const char*>(placeholder), size_t(length));
    if (name.empty() || name[0] != ':')
        violation("placeholder without ':'");
    // The name is kept without its colon, the form that mentions() and the recorded binds use.
    name.erase(0, 1);
    if (!mentions(stmt->sql, name))
        return fail(err, 1036, "ORA-01036: illegal variable name/number");
    if (maxArray != 0 || current)
        violation("PL/SQL table bind not expected");
    if (mode != DEFAULT)
        violation("bind " + name + " in mode " + std::to_string(mode));
    if (!value || size <= 0)
        violation("bind " + name + " without a buffer");
    // A reference into the map: a new name starts as null and gets its handle below, while binding
    // the same name again reuses the handle and overwrites its fields.
    BindOrDefine*& b = stmt->binds[upper(name)];
    if (!b)
        b = make<BindOrDefine>(HTYPE_BIND, stmt->env, true);
    b->name = name;
    b->value = static_cast<char*>(value);
    b->size = size;
    b->dty = dty;
    b->indicators = static_cast<sb2*>(indicators);
    b->lengths = lengths;
    b->returnCodes = returnCodes;
    b->form = SQLCS_IMPLICIT;
    // Has to come last, as it reads the fields set above.
    checkBind(*b);
    *bindp = reinterpret_cast<OCIBind*>(b);
    return SUCCESS;
}

// Runs a statement against the script. It records the SQL and the bound values, then either opens
// the cursor of a query or goes through the rows of a DML statement, writing out values and
// counting rows.
FAKEOCI_EXPORT sword OCIStmtExecute(OCISvcCtx* svcp, OCIStmt* stmtp, OCIError* errp, ub4 iters, ub4 rowOffset,
                                    const OCISnapshot*, OCISnapshot*, ub4 mode)
{
    Err* err = errorHandle(errp, "OCIStmtExecute");
    Svc* svc = as<Svc>(svcp, HTYPE_SVCCTX, "OCIStmtExecute");
    Stmt* stmt = as<Stmt>(stmtp, HTYPE_STMT, "OCIStmtExecute");
    sword status = SUCCESS;
    if (!err || !stmt || !openSession(svc, err, &status))
        return err ? status : INVALID_HANDLE;
    if (svc != stmt->svc)
        violation("statement executed on another service context");
    if (mode != DEFAULT)
        violation("statement executed in mode " + std::to_string(mode) +
                  " (the driver never commits on its own)");
    // Recorded ahead of the failures below, so an execute that fails still shows up in the state.
    state().executedSql.push_back(stmt->sql);
    state().calls.push_back("execute " + stmt->sql);
    stmt->rowCount = 0;
    // Cleared up front, so that a failed execute leaves no old cursor to fetch from.
    stmt->executed = false;
    if (state().connectionLost)
        return fail(err, 3113, "ORA-03113: end-of-file on communication channel");
    const Result* result = stmt->result;
    if (!result) {
        violation("statement not in the script: " + stmt->sql);
        return fail(err, 900, "ORA-00900: invalid SQL statement");
    }
    // A query is executed with zero iterations, because its columns can be described and defined
    // only afterwards. The rows then come through OCIStmtFetch2.
    const bool query = isQuery(stmt);
    if (query && (iters != 0 || rowOffset != 0))
        violation("query executed with iterations before its columns are defined");
    if (!query && iters == 0)
        violation("DML executed with zero iterations");

    // Record the bound values of the rows this call runs.
    if (rowOffset == 0)
        state().binds.clear();
    // A query reads one row of bind values although its iteration count is zero.
    const ub4 rows = query ? 1 : iters;
    for (auto& [key, b] : stmt->binds) {
        // The recorded name keeps the caller's spelling, while the map key is upper case, so the
        // name is converted for the comparison.
        auto found = std::find_if(state().binds.begin(), state().binds.end(),
                                  [&](const BoundValue& v) { return upper(v.name) == key; });
        if (found == state().binds.end()) {
            state().binds.push_back({b->name, b->dty, b->size, b->form, {}});
            // push_back() may move the elements, so the iterator is taken anew.
            found = state().binds.end() - 1;
        }
        for (ub4 row = rowOffset; row < rowOffset + rows; ++row)
            found->rows.push_back(capture(*b, row));
    }

    if (result->error && (result->errorAtRow < 0 || query)) {
        // A negative errorAtRow fails the statement as a whole, before any row is counted or any
        // out value is written.
        if (result->errorAtRow < 0)
            return fail(err, result->error->code, result->error->text);
    }
    // Gives the status of a successful execute. A scripted notice turns it into SUCCESS_WITH_INFO
    // and is left in the error handle for the caller to read.
    const auto succeeded = [&] {
        if (!result->info)
            return SUCCESS;
        err->error = result->info;
        return SUCCESS_WITH_INFO;
    };
    // Starts the cursor afresh, so a statement can be executed again. Defines from an earlier run
    // stay in place.
    if (query) {
        stmt->executed = true;
        stmt->exhausted = false;
        stmt->nextRow = 0;
        stmt->rowsFetched = 0;
        stmt->fetchCalls = 0;
        return succeeded();
    }
    // Rows before the failing one keep their effect. With one row per execution, an offset of 0
    // and an error at row 3, the row count ends at 3, which tells the caller where the batch
    // stopped.
    for (ub4 row = rowOffset; row < rowOffset + iters; ++row) {
        if (result->error && result->errorAtRow == int(row))
            return fail(err, result->error->code, result->error->text);
        for (auto& [key, b] : stmt->binds) {
            // The keys are upper-case bind names, so the script must write them that way. Each row
            // gets the same value.
            auto out = result->outValues.find(key);
            if (out != result->outValues.end())
                writeOut(*b, row, out->second);
        }
        stmt->rowCount += ub4(result->rowsPerExecution);
    }
    return succeeded();
}

// Attaches the caller's buffers to a result column. The query must have been executed, since the
// type and size checks need its columns.
FAKEOCI_EXPORT sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** definep, OCIError* errp, ub4 position,
                                    void* value, sb4 size, ub2 dty, void* indicators, ub2* lengths,
                                    ub2* returnCodes, ub4 mode)
{
    Err* err = errorHandle(errp, "OCIDefineByPos");
    Stmt* stmt = as<Stmt>(stmtp, HTYPE_STMT, "OCIDefineByPos");
    if (!err || !stmt)
        return INVALID_HANDLE;
    if (!stmt->executed || !stmt->result || position < 1 || position > stmt->result->columns.size())
        return fail(err, 1007, "ORA-01007: variable not in select list");
    const Column& column = stmt->result->columns[position - 1];
    if (!defineFits(column.type, dty)) {
        violation("column " + column.name + " defined as type " + std::to_string(dty));
        return fail(err, 932, "ORA-00932: inconsistent datatypes");
    }
    // In dynamic mode the value pointer is not used, and the buffers come from the callback set by
    // OCIDefineDynamic. The size check for fixed buffers is therefore skipped.
    const bool dynamic = mode == DYNAMIC_FETCH;
    if (mode != DEFAULT && !dynamic)
        violation("define of " + column.name + " in mode " + std::to_string(mode));
    if (dynamic) {
        // The pieces come through the callback; the size is the most a value may have.
        if (size <= 0)
            violation("dynamic define of " + column.name + " without a total size");
    } else {
        if (!value || size <= 0 || !indicators || !lengths)
            violation("define of " + column.name + " without buffers");
        checkDefineSize(column, dty, size);
    }
    // Defining a position again reuses its handle, as with binds.
    BindOrDefine*& d = stmt->defines[position];
    if (!d)
        d = make<BindOrDefine>(HTYPE_DEFINE, stmt->env, true);
    d->name = column.name;
    d->position = position;
    d->value = static_cast<char*>(value);
    d->size = size;
    d->dty = dty;
    d->indicators = static_cast<sb2*>(indicators);
    d->lengths = lengths;
    d->returnCodes = returnCodes;
    d->dynamic = dynamic;
    // Each define drops the former callback, so OCIDefineDynamic has to follow every dynamic
    // define and not just the first.
    d->callback = nullptr;
    d->context = nullptr;
    *definep = reinterpret_cast<OCIDefine*>(d);
    return SUCCESS;
}

// Sets the callback and the context handed back to it. It must come after the define and before
// the first fetch.
FAKEOCI_EXPORT sword OCIDefineDynamic(OCIDefine* definep, OCIError* errp, void* context,
                                      OCICallbackDefine callback)
{
    Err* err = errorHandle(errp, "OCIDefineDynamic");
    auto* d = as<BindOrDefine>(definep, HTYPE_DEFINE, "OCIDefineDynamic");
    if (!err || !d)
        return INVALID_HANDLE;
    if (!d->dynamic)
        violation("OCIDefineDynamic on " + d->name + ", not defined for a dynamic fetch");
    if (!callback)
        violation("OCIDefineDynamic on " + d->name + " without a callback");
    d->callback = callback;
    d->context = context;
    return SUCCESS;
}

namespace {
// Hands a value to a dynamic define piece by piece, as the client does: for each piece the
// callback gives a buffer and its room, and learns through the same length how many bytes
// were written.
bool deliverPieces(BindOrDefine& d, ub4 row, const Cell& cell)
{
    const std::string what = "dynamic define of " + d.name;
    size_t sent = 0;
    // A NULL has no pieces, so it is announced as one piece and ends after a single callback.
    ub1 piece = cell.null ? ONE_PIECE : FIRST_PIECE;
    for (;;) {
        void* buffer = nullptr;
        ub4* length = nullptr;
        void* indicator = nullptr;
        ub2* returnCode = nullptr;
        // The row is the index within the current fetch, not within the whole result. The length
        // works both ways: the callback puts in the room of its buffer, and the bytes written are
        // stored there afterwards.
        const sb4 answer = d.callback(d.context, reinterpret_cast<OCIDefine*>(&d), row, &buffer, &length,
                                      &piece, &indicator, &returnCode);
        if (answer != CONTINUE) {
            violation(what + ": callback answered " + std::to_string(answer));
            return false;
        }
        if (!buffer || !length || !indicator) {
            violation(what + ": callback gave no buffer, length or indicator");
            return false;
        }
        auto* flag = static_cast<sb2*>(indicator);
        if (returnCode)
            *returnCode = 0;
        if (cell.null) {
            *flag = -1;
            *length = 0;
            return true;
        }
        // Without this test a piece of zero bytes would bring the loop no further, and it would
        // not end.
        if (*length == 0) {
            violation(what + ": callback gave a piece without room");
            return false;
        }
        // A value of 10 bytes with buffers of 4 goes out as pieces of 4, 4 and 2.
        const size_t n = std::min<size_t>(*length, cell.bytes.size() - sent);
        std::memcpy(buffer, cell.bytes.data() + sent, n);
        *length = ub4(n);
        *flag = 0;
        sent += n;
        // An empty value that is not NULL ends here after its first piece, with length 0 and
        // indicator 0.
        if (sent == cell.bytes.size())
            return true;
        piece = NEXT_PIECE;
    }
}
} // namespace

// Copies the next rows of the script into the defined buffers. Each fetch fills them from element
// 0 again, so the caller must have used the previous rows by then.
FAKEOCI_EXPORT sword OCIStmtFetch2(OCIStmt* stmtp, OCIError* errp, ub4 rows, ub2 orientation, sb4, ub4 mode)
{
    if (mode != DEFAULT)
        violation("fetch in mode " + std::to_string(mode));
    Err* err = errorHandle(errp, "OCIStmtFetch2");
    Stmt* stmt = as<Stmt>(stmtp, HTYPE_STMT, "OCIStmtFetch2");
    if (!err || !stmt)
        return INVALID_HANDLE;
    if (orientation != FETCH_NEXT)
        violation("fetch with an orientation other than next");
    if (!stmt->executed) {
        violation("fetch without an executed query");
        return fail(err, 1002, "ORA-01002: fetch out of sequence");
    }
    state().fetchSizes.push_back(rows);
    if (rows == 0) { // cancels the cursor
        stmt->executed = false;
        return SUCCESS;
    }
    // Once NO_DATA has been returned the caller must stop or execute again. A further fetch is an
    // error here, not a second NO_DATA.
    if (stmt->exhausted) {
        violation("fetch after the cursor reported no more data");
        return fail(err, 1002, "ORA-01002: fetch out of sequence");
    }
    const Result& result = *stmt->result;
    // With fetchErrorAtCall at 2 the first fetch delivers rows and the second one fails. The
    // counter moves only when a fetch error is scripted.
    if (result.fetchError && ++stmt->fetchCalls == result.fetchErrorAtCall) {
        stmt->exhausted = true;
        return fail(err, result.fetchError->code, result.fetchError->text);
    }
    // Each column needs a define, even one whose value the caller does not want.
    for (ub4 position = 1; position <= result.columns.size(); ++position)
        if (!stmt->defines.count(position)) {
            violation("fetch with column " + std::to_string(position) + " not defined");
            return fail(err, 1007, "ORA-01007: variable not in select list");
        }
    for (const auto& [position, d] : stmt->defines)
        if (d->dynamic && !d->callback) {
            violation("fetch with the dynamic define of " + d->name + " but no OCIDefineDynamic");
            return fail(err, 3130, "ORA-03130: the buffer for the next piece to be fetched is required");
        }
    bool truncated = false;
    ub4 done = 0;
    // Here done indexes the caller's arrays and nextRow the scripted rows. With 5 rows and fetches
    // of 3, the first call fills elements 0 to 2 and the second fills 0 and 1 from rows 3 and 4.
    for (; done < rows && stmt->nextRow < result.rows.size(); ++done, ++stmt->nextRow) {
        const auto& cells = result.rows[stmt->nextRow];
        for (ub4 position = 1; position <= result.columns.size(); ++position) {
            BindOrDefine& d = *stmt->defines[position];
            const Cell& cell = cells[position - 1];
            if (d.dynamic) {
                if (!deliverPieces(d, done, cell))
                    return fail(err, 24343, "ORA-24343: user defined callback error");
                continue;
            }
            char* p = d.value + size_t(done) * size_t(d.size);
            d.returnCodes[done] = 0;
            if (cell.null) {
                d.indicators[done] = -1;
                continue;
            }
            d.indicators[done] = 0;
            if (ub4 type = descriptorFor(d.dty)) {
                // The descriptor in the element is filled in place, so it must have been allocated
                // before the fetch. The next fetch into the same element overwrites its content.
                void* object = *reinterpret_cast<void**>(p);
                if (type == DTYPE_LOB || type == DTYPE_FILE) {
                    if (Lob* lob = as<Lob>(object, type, "define")) {
                        lob->content = cell.bytes;
                        lob->binary = d.dty != SQLT_CLOB;
                    }
                } else if (DateTime* dt = as<DateTime>(object, type, "define")) {
                    dt->stamp = cell.stamp;
                }
                continue;
            }
            size_t need = cell.bytes.size();
            switch (d.dty) {
            case SQLT_VNU:
                if (d.size < 22)
                    violation("NUMBER define smaller than 22 bytes");
                // The number's length byte goes first, in the same form that capture() reads.
                p[0] = char(need);
                std::memcpy(p + 1, cell.bytes.data(), need);
                break;
            case SQLT_DAT:
            case SQLT_BDOUBLE:
                if (size_t(d.size) < need)
                    violation("define of " + d.name + " too small");
                std::memcpy(p, cell.bytes.data(), std::min(need, size_t(d.size)));
                break;
            case SQLT_LVC:
            case SQLT_LVB: {
                // These types carry a length of four bytes in front of the data, so an element of
                // 14 bytes has room for 10.
                const size_t room = size_t(d.size) - 4;
                const sb4 n = sb4(std::min(need, room));
                if (size_t(n) < need) {
                    truncated = true;
                    d.returnCodes[done] = RCODE_TRUNCATED;
                }
                std::memcpy(p, &n, 4);
                std::memcpy(p + 4, cell.bytes.data(), size_t(n));
                break;
            }
            default: {
                // Text and RAW are cut to the element size. The cut is marked in the return code,
                // and the length array gets the bytes that were written.
                const size_t n = std::min(need, size_t(d.size));
                if (n < need) {
                    truncated = true;
                    d.returnCodes[done] = RCODE_TRUNCATED;
                }
                std::memcpy(p, cell.bytes.data(), n);
                d.lengths[done] = ub2(n);
            }
            }
        }
    }
    stmt->rowsFetched = done;
    stmt->rowCount += done;
    // A short batch still delivers its rows: NO_DATA comes with rowsFetched above 0, and the
    // caller must use them. With 6 rows and fetches of 3 the second call returns SUCCESS, and only
    // a third returns NO_DATA with no rows.
    if (done < rows) {
        stmt->exhausted = true;
        return NO_DATA;
    }
    // Truncation is reported only for a full batch, because NO_DATA above goes first. The return
    // codes mark the cut values in both cases.
    return truncated ? SUCCESS_WITH_INFO : SUCCESS;
}

// Counts commits and changes nothing else, as there is no data behind it. The driver must have an
// open session.
FAKEOCI_EXPORT sword OCITransCommit(OCISvcCtx* svcp, OCIError* errp, ub4 flags)
{
    if (flags != DEFAULT)
        violation("OCITransCommit with flags " + std::to_string(flags));
    Err* err = errorHandle(errp, "OCITransCommit");
    sword status = SUCCESS;
    if (!openSession(as<Svc>(svcp, HTYPE_SVCCTX, "OCITransCommit"), err, &status))
        return status;
    ++state().commits;
    return SUCCESS;
}

FAKEOCI_EXPORT sword OCITransRollback(OCISvcCtx* svcp, OCIError* errp, ub4 flags)
{
    if (flags != DEFAULT)
        violation("OCITransRollback with flags " + std::to_string(flags));
    Err* err = errorHandle(errp, "OCITransRollback");
    sword status = SUCCESS;
    if (!openSession(as<Svc>(svcp, HTYPE_SVCCTX, "OCITransRollback"), err, &status))
        return status;
    ++state().rollbacks;
    return SUCCESS;
}

// Needs a live service context but no open session. The break is counted and does not interrupt
// anything.
FAKEOCI_EXPORT sword OCIBreak(void* handle, OCIError* errp)
{
    if (!as<Svc>(handle, HTYPE_SVCCTX, "OCIBreak") || !errorHandle(errp, "OCIBreak"))
        return INVALID_HANDLE;
    ++state().breaks;
    return SUCCESS;
}

FAKEOCI_EXPORT sword OCIPing(OCISvcCtx* svcp, OCIError* errp, ub4)
{
    Err* err = errorHandle(errp, "OCIPing");
    sword status = SUCCESS;
    if (!openSession(as<Svc>(svcp, HTYPE_SVCCTX, "OCIPing"), err, &status))
        return status;
    // The same switch that makes an execute fail, so a test can have the loss found by either
    // call.
    if (state().connectionLost)
        return fail(err, 3113, "ORA-03113: end-of-file on communication channel");
    return SUCCESS;
}

FAKEOCI_EXPORT sword OCIServerRelease(void* handle, OCIError* errp, OraText* buffer, ub4 size, ub1 type,
                                      ub4* version)
{
    Err* err = errorHandle(errp, "OCIServerRelease");
    sword status = SUCCESS;
    // With a wrong handle type openSession() is not called and status stays SUCCESS, which is how
    // the next line tells the two failures apart.
    if (type != HTYPE_SVCCTX || !openSession(as<Svc>(handle, HTYPE_SVCCTX, "OCIServerRelease"), err, &status))
        return status == SUCCESS ? INVALID_HANDLE : status;
    std::snprintf(reinterpret_cast<char*>(buffer), size, "Oracle Database (stand-in)");
    *version = state().serverRelease;
    return SUCCESS;
}

// Needs no handle, so it can be called before an environment exists. The script gives the five
// numbers in the order of the parameters.
FAKEOCI_EXPORT void OCIClientVersion(sword* major, sword* minor, sword* update, sword* patch,
                                     sword* portUpdate)
{
    const int* v = state().clientVersion;
    *major = v[0];
    *minor = v[1];
    *update = v[2];
    *patch = v[3];
    *portUpdate = v[4];
}

namespace {
// Common start of the LOB calls: clears the diagnostics, checks the session and finds the locator.
// It searches the registry itself because LOB and BFILE locators are both accepted, while as()
// takes a single kind. When it returns null, status holds what the caller has to return.
Lob* lobFor(OCISvcCtx* svcp, OCIError* errp, const void* locator, const char* call, sword* status)
{
    Err* err = errorHandle(errp, call);
    if (!openSession(as<Svc>(svcp, HTYPE_SVCCTX, call), err, status))
        return nullptr;
    auto found = registry().find(const_cast<void*>(locator));
    if (found == registry().end() ||
        (found->second->kind != DTYPE_LOB && found->second->kind != DTYPE_FILE)) {
        violation(std::string(call) + ": not a LOB locator");
        *status = INVALID_HANDLE;
        return nullptr;
    }
    return static_cast<Lob*>(found->second.get());
}
} // namespace

// Gives bytes for binary LOBs and characters for text, so "aé" has length 2 as text and 3 as
// binary.
FAKEOCI_EXPORT sword OCILobGetLength2(OCISvcCtx* svc, OCIError* errp, OCILobLocator* locator, oraub8* length)
{
    sword status = SUCCESS;
    Lob* lob = lobFor(svc, errp, locator, "OCILobGetLength2", &status);
    if (!lob)
        return status;
    *length = lob->binary ? lob->content.size() : utf8Count(lob->content);
    return SUCCESS;
}

// Reads one piece from an offset that counts from 1. A binary LOB uses the byte amount, a text LOB
// the character amount; both are in and out parameters and end up with what was really read.
FAKEOCI_EXPORT sword OCILobRead2(OCISvcCtx* svc, OCIError* errp, OCILobLocator* locator, oraub8* byteAmount,
                                 oraub8* charAmount, oraub8 offset, void* buffer, oraub8 bufferLength,
                                 ub1 piece, void*, void*, ub2, ub1)
{
    sword status = SUCCESS;
    Lob* lob = lobFor(svc, errp, locator, "OCILobRead2", &status);
    if (!lob)
        return status;
    // lobFor() returns just the locator, so the error handle is fetched again for the failure
    // below.
    Err* err = errorHandle(errp, "OCILobRead2");
    // Kept in the same list as the executes, so a test can check the order of reads, writes and
    // statements.
    state().calls.push_back("read LOB");
    if (lob->file && !lob->open) {
        violation("BFILE read before it was opened");
        return fail(err, 22289, "ORA-22289: cannot perform FILEREAD operation on an unopened file or LOB");
    }
    if (piece != ONE_PIECE)
        violation("piecewise LOB read not expected");
    if (offset < 1)
        violation("LOB offsets start at 1");
    if (lob->binary) {
        // An offset at or past the end gives NO_DATA with amount 0.
        const size_t start = size_t(offset - 1);
        if (start >= lob->content.size()) {
            *byteAmount = 0;
            return NO_DATA;
        }
        // With 10 bytes of content, offset 8, an amount of 100 and a buffer of 4, start is 7 and
        // the remaining 3 bytes are read.
        const size_t n = std::min({size_t(*byteAmount), size_t(bufferLength), lob->content.size() - start});
        std::memcpy(buffer, lob->content.data() + start, n);
        *byteAmount = n;
        return SUCCESS;
    }
    const size_t total = utf8Count(lob->content);
    if (offset - 1 >= total) {
        *byteAmount = *charAmount = 0;
        return NO_DATA;
    }
    size_t chars = std::min<size_t>(size_t(*charAmount), total - size_t(offset - 1));
    size_t from = utf8Offset(lob->content, size_t(offset - 1));
    size_t to = utf8Offset(lob->content, size_t(offset - 1) + chars);
    // Gives up whole characters until the bytes fit, so that none is cut in half. For "éé" and a
    // buffer of 3 bytes, two characters need 4, so one character of 2 bytes is returned.
    while (to - from > bufferLength && chars > 0)
        to = utf8Offset(lob->content, size_t(offset - 1) + --chars);
    std::memcpy(buffer, lob->content.data() + from, to - from);
    *byteAmount = to - from;
    *charAmount = chars;
    return SUCCESS;
}

// Writes one piece into a temporary LOB. The amount is in bytes, while the offset counts
// characters for text and bytes for binary data, in both cases from 1.
FAKEOCI_EXPORT sword OCILobWrite2(OCISvcCtx* svc, OCIError* errp, OCILobLocator* locator, oraub8* byteAmount,
                                  oraub8*, oraub8 offset, void* buffer, oraub8 bufferLength, ub1 piece, void*,
                                  void*, ub2, ub1)
{
    sword status = SUCCESS;
    Lob* lob = lobFor(svc, errp, locator, "OCILobWrite2", &status);
    if (!lob)
        return status;
    state().calls.push_back("write LOB");
    if (!lob->temporary)
        violation("write to a LOB that is neither temporary nor selected");
    if (piece != ONE_PIECE || *byteAmount > bufferLength)
        violation("LOB write amounts do not match the buffer");
    const size_t start = lob->binary ? size_t(offset - 1) : utf8Offset(lob->content, size_t(offset - 1));
    // Fills a gap before the start with zero bytes, as replace() throws for a position past the
    // end. That can happen for binary LOBs only, since utf8Offset() stops at the end of the text.
    lob->content.resize(std::max(lob->content.size(), start));
    // All content from the start position on is replaced, so pieces have to be written in
    // ascending order.
    lob->content.replace(start, std::string::npos, static_cast<const char*>(buffer), size_t(*byteAmount));
    return SUCCESS;
}

// Makes an allocated locator a temporary LOB, empty and either binary or text by its type.
FAKEOCI_EXPORT sword OCILobCreateTemporary(OCISvcCtx* svc, OCIError* errp, OCILobLocator* locator, ub2, ub1,
                                           ub1 lobType, boolean, ub2)
{
    sword status = SUCCESS;
    Lob* lob = lobFor(svc, errp, locator, "OCILobCreateTemporary", &status);
    if (!lob)
        return status;
    if (lob->temporary)
        violation("temporary LOB created twice on one locator");
    lob->temporary = true;
    lob->binary = lobType == TEMP_BLOB;
    lob->content.clear();
    // Counted up here and down in OCILobFreeTemporary, so 0 at the end of a test means that the
    // two were balanced.
    ++state().temporaryLobs;
    return SUCCESS;
}

FAKEOCI_EXPORT sword OCILobFreeTemporary(OCISvcCtx* svc, OCIError* errp, OCILobLocator* locator)
{
    sword status = SUCCESS;
    Lob* lob = lobFor(svc, errp, locator, "OCILobFreeTemporary", &status);
    if (!lob)
        return status;
    if (!lob->temporary)
        violation("OCILobFreeTemporary on a LOB that is not temporary");
    // With the flag cleared the locator can be passed to OCIDescriptorFree without a violation.
    lob->temporary = false;
    --state().temporaryLobs;
    return SUCCESS;
}

// A BFILE has to be open before OCILobRead2 gives its content. Opening twice, or opening a LOB
// that is no BFILE, is noted.
FAKEOCI_EXPORT sword OCILobFileOpen(OCISvcCtx* svc, OCIError* errp, OCILobLocator* locator, ub1)
{
    sword status = SUCCESS;
    Lob* lob = lobFor(svc, errp, locator, "OCILobFileOpen", &status);
    if (!lob)
        return status;
    if (!lob->file || lob->open)
        violation("OCILobFileOpen on a LOB that is no closed BFILE");
    lob->open = true;
    return SUCCESS;
}

FAKEOCI_EXPORT sword OCILobFileClose(OCISvcCtx* svc, OCIError* errp, OCILobLocator* locator)
{
    sword status = SUCCESS;
    Lob* lob = lobFor(svc, errp, locator, "OCILobFileClose", &status);
    if (!lob)
        return status;
    if (!lob->open)
        violation("OCILobFileClose on a BFILE that is not open");
    lob->open = false;
    return SUCCESS;
}

// Copies one locator to another. The target must already be allocated, as it is looked up and
// filled, not created.
FAKEOCI_EXPORT sword OCILobLocatorAssign(OCISvcCtx* svc, OCIError* errp, const OCILobLocator* src,
                                         OCILobLocator** dst)
{
    sword status = SUCCESS;
    Lob* from = lobFor(svc, errp, src, "OCILobLocatorAssign", &status);
    if (!from)
        return status;
    Lob* to = lobFor(svc, errp, *dst, "OCILobLocatorAssign target", &status);
    if (!to)
        return status;
    if (to->kind != from->kind)
        violation("LOB locator assigned to a descriptor of another type");
    // The content is copied, so later writes through one locator do not show in the other. The
    // temporary and open flags are not taken over, so the target does not count as a temporary LOB
    // to be freed.
    to->content = from->content;
    to->binary = from->binary;
    to->file = from->file;
    return SUCCESS;
}

namespace {
// Common start of the datetime calls. A wrong first handle is noted and the call goes on, while a
// wrong descriptor gives null. All three timestamp types are accepted.
DateTime* dateTimeFor(void* handle, OCIError* errp, const void* value, const char* call)
{
    auto found = registry().find(handle);
    if (found == registry().end() ||
        (found->second->kind != HTYPE_SESSION && found->second->kind != HTYPE_ENV))
        violation(std::string(call) + ": needs a session or environment handle");
    errorHandle(errp, call);
    auto object = registry().find(const_cast<void*>(value));
    if (object == registry().end() ||
        (object->second->kind != DTYPE_TIMESTAMP && object->second->kind != DTYPE_TIMESTAMP_TZ &&
         object->second->kind != DTYPE_TIMESTAMP_LTZ)) {
        violation(std::string(call) + ": not a datetime descriptor");
        return nullptr;
    }
    return static_cast<DateTime*>(object->second.get());
}
} // namespace

FAKEOCI_EXPORT sword OCIDateTimeGetDate(void* handle, OCIError* err, const OCIDateTime* value, sb2* year,
                                        ub1* month, ub1* day)
{
    DateTime* dt = dateTimeFor(handle, err, value, "OCIDateTimeGetDate");
    if (!dt)
        return INVALID_HANDLE;
    *year = sb2(dt->stamp.year);
    *month = ub1(dt->stamp.month);
    *day = ub1(dt->stamp.day);
    return SUCCESS;
}

// The fraction is in nanoseconds, so half a second is 500000000.
FAKEOCI_EXPORT sword OCIDateTimeGetTime(void* handle, OCIError* err, OCIDateTime* value, ub1* hour,
                                        ub1* minute, ub1* second, ub4* fraction)
{
    DateTime* dt = dateTimeFor(handle, err, value, "OCIDateTimeGetTime");
    if (!dt)
        return INVALID_HANDLE;
    *hour = ub1(dt->stamp.hour);
    *minute = ub1(dt->stamp.minute);
    *second = ub1(dt->stamp.second);
    *fraction = dt->stamp.fraction;
    return SUCCESS;
}

FAKEOCI_EXPORT sword OCIDateTimeGetTimeZoneOffset(void* handle, OCIError* err, const OCIDateTime* value,
                                                  sb1* hour, sb1* minute)
{
    DateTime* dt = dateTimeFor(handle, err, value, "OCIDateTimeGetTimeZoneOffset");
    if (!dt)
        return INVALID_HANDLE;
    // A plain TIMESTAMP has no zone, so asking for one is noted. The call still succeeds with the
    // stored offset.
    if (dt->kind == DTYPE_TIMESTAMP)
        violation("time zone read from a TIMESTAMP without one");
    *hour = sb1(dt->stamp.zoneHour);
    *minute = sb1(dt->stamp.zoneMinute);
    return SUCCESS;
}

// Fills an allocated descriptor from its parts. The values are stored as given, without a check
// that the date exists.
FAKEOCI_EXPORT sword OCIDateTimeConstruct(void* handle, OCIError* err, OCIDateTime* value, sb2 year,
                                          ub1 month, ub1 day, ub1 hour, ub1 minute, ub1 second, ub4 fraction,
                                          const OraText* zone, size_t zoneLength)
{
    DateTime* dt = dateTimeFor(handle, err, value, "OCIDateTimeConstruct");
    if (!dt)
        return INVALID_HANDLE;
    // The zone starts at zero and stays so when no zone text is given.
    dt->stamp = Stamp{year, month, day, hour, minute, second, fraction, 0, 0};
    if (zone && zoneLength > 0) {
        // The zone text comes with a length, while sscanf() needs a terminating zero, so it is
        // copied into a string first.
        const std::string text(reinterpret_cast<const char*>(zone), zoneLength);
        int h = 0, m = 0;
        if (std::sscanf(text.c_str(), "%d:%d", &h, &m) != 2)
            violation("time zone not in [+-]hh:mm form: " + text);
        dt->stamp.zoneHour = h;
        // The minutes take the sign of the text: "-03:30" is read as -3 and 30 and stored as -3
        // and -30. The sign comes from the text and not from the hour, so "-00:30" works as well.
        dt->stamp.zoneMinute = text[0] == '-' ? -m : m;
    }
    return SUCCESS;
}
