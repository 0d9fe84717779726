/*
 * Declares the C types, numeric codes and function pointer types through which the driver talks to
 * the client library. The macro list in ociapi.h pairs each entry point with the pointer type here
 * that has the same name plus _t, so a function needs both its signature here and its name there.
 * Since symbols are found by name at run time, neither compiler nor linker can notice a wrong
 * width, argument order or value. Any change must therefore match the client's binary interface
 * exactly.
 */
#pragma once

// Our own declarations of the parts of the Oracle Call Interface the driver uses, written
// from Oracle's public OCI reference. The client library is loaded at run time, so these are
// only the C types, constants and function signatures it exports; nothing here is linked.

#include <cstddef>
#include <cstdint>

extern "C" {

// The integer types have fixed widths because the client writes through pointers to them; a
// variable of another width would be overrun or only partly filled.
typedef uint8_t ub1;
typedef int8_t sb1;
typedef uint16_t ub2;
typedef int16_t sb2;
typedef uint32_t ub4;
typedef int32_t sb4;
// LOB lengths, amounts and offsets use this type, so they can go beyond the 4 GB a ub4 can count.
typedef uint64_t oraub8;
// The status type of nearly all calls. It must be signed, as several return codes are negative.
typedef int sword;
// A whole int, not a C++ bool: the client may write every byte of it through a pointer, as when
// inTransaction reads its attribute.
typedef int boolean;
// Unsigned, so the char data of a QByteArray needs a reinterpret_cast on its way into a call.
typedef unsigned char OraText;

// Opaque handles and descriptors.
struct OCIEnv;
// These structs are never defined, so they can be held only by pointer and must be created and
// freed by the client. Being distinct types, they let the compiler reject a server handle where a
// session is expected, except where a parameter is void*.
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCISnapshot;
// Allocated as a descriptor, not a handle, so it goes through OCIDescriptorAlloc and
// OCIDescriptorFree with a DTYPE code.
struct OCILobLocator;
struct OCIDateTime;

} // extern "C"

namespace qzdb::oci {

// Return codes.
constexpr sword SUCCESS = 0;
// The call worked but left a message. SessionCore::check lets it pass, so whoever wants the
// message must read it with warning before the error handle is used again.
constexpr sword SUCCESS_WITH_INFO = 1;
// The end of a fetch, not a failure, yet SessionCore::check throws on it. A caller that expects it
// has to test for it before calling check.
constexpr sword NO_DATA = 100;
constexpr sword NEED_DATA = 99;
constexpr sword ERROR = -1;
// There is no error record to read after this one, so SessionCore::error answers it without asking
// the client.
constexpr sword INVALID_HANDLE = -2;
constexpr sword STILL_EXECUTING = -3123;
constexpr sb4 CONTINUE = -24200; // what a callback returns to go on

// Modes.
constexpr ub4 DEFAULT = 0x0;
// Lets threads share the environment and its handles, with the client doing its own locking.
constexpr ub4 THREADED = 0x1;
// Mode values mean something only together with the call they are passed to: SYSDBA, FETCH_NEXT
// and DYNAMIC_FETCH are all 2, but belong to session begin, fetch and define.
constexpr ub4 SYSDBA = 0x2;
constexpr ub4 SYSOPER = 0x4;
constexpr ub4 NTV_SYNTAX = 1;
constexpr ub2 FETCH_NEXT = 0x02;
constexpr ub4 DYNAMIC_FETCH = 0x02; // define mode: values come through a callback, piece by piece
// Needs the user name and password set on the session handle before OCISessionBegin.
constexpr ub4 CRED_RDBMS = 1;
// Identity comes from outside the database, so logon sets neither user name nor password for it.
constexpr ub4 CRED_EXT = 2;

// Handle types.
constexpr ub4 HTYPE_ENV = 1;
// The type code must match the pointer passed with it. Handles travel as void*, so the compiler
// cannot catch a mismatch.
constexpr ub4 HTYPE_ERROR = 2;
// The service context ties a server and a session together; most calls take only this handle and
// reach the other two through it.
constexpr ub4 HTYPE_SVCCTX = 3;
constexpr ub4 HTYPE_STMT = 4;
// Bind and define handles belong to their statement and go away with it.
constexpr ub4 HTYPE_BIND = 5;
constexpr ub4 HTYPE_DEFINE = 6;
constexpr ub4 HTYPE_SERVER = 8;
constexpr ub4 HTYPE_SESSION = 9;

// Descriptor types.
constexpr ub4 DTYPE_LOB = 50;
// Describes one column of a result; OCIParamGet returns it by position, counted from 1.
constexpr ub4 DTYPE_PARAM = 53;
// A BFILE locator has the same C type as other LOB locators, so only this code tells them apart
// when allocating and freeing.
constexpr ub4 DTYPE_FILE = 56;
constexpr ub4 DTYPE_TIMESTAMP = 68;
constexpr ub4 DTYPE_TIMESTAMP_TZ = 69;
constexpr ub4 DTYPE_TIMESTAMP_LTZ = 70;

// Attributes.
constexpr ub4 ATTR_DATA_SIZE = 1;
constexpr ub4 ATTR_DATA_TYPE = 2;
constexpr ub4 ATTR_NAME = 4;
constexpr ub4 ATTR_PRECISION = 5;
constexpr ub4 ATTR_SCALE = 6;
// The same number as ATTR_SCALE. An attribute is identified by its number and the type of the
// handle it is asked of: 6 is the server on a service context and the scale on a column.
constexpr ub4 ATTR_SERVER = 6;
constexpr ub4 ATTR_IS_NULL = 7;
// Shares 7 with ATTR_IS_NULL in the same way: a session on a service context, nullability on a
// column.
constexpr ub4 ATTR_SESSION = 7;
constexpr ub4 ATTR_TYPE_NAME = 8;
constexpr ub4 ATTR_ROW_COUNT = 9;
constexpr ub4 ATTR_PREFETCH_ROWS = 11;
constexpr ub4 ATTR_FSPRECISION = 16;
constexpr ub4 ATTR_LFPRECISION = 17;
constexpr ub4 ATTR_PARAM_COUNT = 18;
constexpr ub4 ATTR_USERNAME = 22;
constexpr ub4 ATTR_PASSWORD = 23;
// The client writes a ub2 for this attribute, so the receiving variable must be a ub2 as well,
// like the STMT constants.
constexpr ub4 ATTR_STMT_TYPE = 24;
constexpr ub4 ATTR_CHARSET_FORM = 32;
constexpr ub4 ATTR_PARSE_ERROR_OFFSET = 129;
// Counts the rows of the latest fetch alone, while ATTR_ROW_COUNT keeps adding up over the fetches
// of a query.
constexpr ub4 ATTR_ROWS_FETCHED = 197;
// Tells whether a column's length was declared in characters. For VARCHAR2(10 CHAR) in an AL32UTF8
// database ATTR_CHAR_SIZE gives 10, while ATTR_DATA_SIZE gives 40 bytes.
constexpr ub4 ATTR_CHAR_USED = 285;
constexpr ub4 ATTR_CHAR_SIZE = 286;
constexpr ub4 ATTR_TRANSACTION_IN_PROGRESS = 484;

// Statement types (ATTR_STMT_TYPE).
constexpr ub2 STMT_UNKNOWN = 0;
constexpr ub2 STMT_SELECT = 1;
constexpr ub2 STMT_UPDATE = 2;
constexpr ub2 STMT_DELETE = 3;
constexpr ub2 STMT_INSERT = 4;
constexpr ub2 STMT_CREATE = 5;
constexpr ub2 STMT_DROP = 6;
constexpr ub2 STMT_ALTER = 7;
// BEGIN and DECLARE both start an anonymous PL/SQL block, so code that looks for blocks has to
// test both.
constexpr ub2 STMT_BEGIN = 8;
constexpr ub2 STMT_DECLARE = 9;
constexpr ub2 STMT_CALL = 10;
constexpr ub2 STMT_MERGE = 16;

// Data types: the codes the describe reports and the external types of binds and defines.
constexpr ub2 SQLT_CHR = 1;
constexpr ub2 SQLT_NUM = 2;
constexpr ub2 SQLT_INT = 3;
constexpr ub2 SQLT_FLT = 4;
constexpr ub2 SQLT_STR = 5;
// SQLT_NUM's format with a length byte in front, so the value carries its own length.
constexpr ub2 SQLT_VNU = 6;
constexpr ub2 SQLT_LNG = 8;
constexpr ub2 SQLT_RID = 11;
constexpr ub2 SQLT_DAT = 12;
constexpr ub2 SQLT_BFLOAT = 21;
constexpr ub2 SQLT_BDOUBLE = 22;
constexpr ub2 SQLT_BIN = 23;
constexpr ub2 SQLT_LBI = 24;
// The long forms LVC and LVB start with a four-byte length, which the buffer size has to include.
constexpr ub2 SQLT_LVC = 94;
constexpr ub2 SQLT_LVB = 95;
constexpr ub2 SQLT_AFC = 96;
constexpr ub2 SQLT_IBFLOAT = 100;
constexpr ub2 SQLT_IBDOUBLE = 101;
constexpr ub2 SQLT_RDD = 104;
constexpr ub2 SQLT_NTY = 108;
constexpr ub2 SQLT_REF = 110;
constexpr ub2 SQLT_CLOB = 112;
constexpr ub2 SQLT_BLOB = 113;
constexpr ub2 SQLT_BFILEE = 114;
constexpr ub2 SQLT_CFILEE = 115;
// The value is itself a statement handle, from which the rows of the cursor are fetched.
constexpr ub2 SQLT_RSET = 116;
// Internal and external codes are different numbers for the same kind of value: 180 and 187 both
// stand for a timestamp without time zone, so a test for one misses the other.
constexpr ub2 SQLT_TIMESTAMP_INTERNAL = 180;
constexpr ub2 SQLT_TIMESTAMP_TZ_INTERNAL = 181;
constexpr ub2 SQLT_INTERVAL_YM_INTERNAL = 182;
constexpr ub2 SQLT_INTERVAL_DS_INTERNAL = 183;
constexpr ub2 SQLT_TIMESTAMP = 187;
constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
constexpr ub2 SQLT_INTERVAL_YM = 189;
constexpr ub2 SQLT_INTERVAL_DS = 190;
constexpr ub2 SQLT_UROWID = 208;
constexpr ub2 SQLT_TIMESTAMP_LTZ_INTERNAL = 231;
constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;

// Character set forms and ids.
constexpr ub1 SQLCS_IMPLICIT = 1;
// For NCHAR, NVARCHAR2 and NCLOB values, which use the national character set; other text takes
// SQLCS_IMPLICIT.
constexpr ub1 SQLCS_NCHAR = 2;
// Logon passes this for both character sets of the environment, which is why text can go to the
// client as toUtf8 delivers it.
constexpr ub2 CHARSET_AL32UTF8 = 873;

// Pieces of a value handed over in parts (LOB calls, dynamic defines).
constexpr ub1 ONE_PIECE = 0;
// A value in parts runs FIRST, then any number of NEXT, then LAST; ONE_PIECE stands alone.
constexpr ub1 FIRST_PIECE = 1;
constexpr ub1 NEXT_PIECE = 2;
constexpr ub1 LAST_PIECE = 3;
// The largest size an sb4 parameter, such as valueSize of a define, can state: 2147483647.
constexpr sb4 SB4MAXVAL = 0x7FFFFFFF;

// LOBs.
constexpr ub1 TEMP_BLOB = 1;
constexpr ub1 TEMP_CLOB = 2;
// A temporary LOB of this duration lives until it is freed or the session ends.
constexpr ub2 DURATION_SESSION = 10;
constexpr ub1 FILE_READONLY = 1;

// Column return codes of a define (rcode).
constexpr ub2 RCODE_TRUNCATED = 1406;

// Function signatures, resolved by name from the client library.
using OCIEnvNlsCreate_t = sword (*)(OCIEnv** envp, ub4 mode, void* ctxp, void* malocfp, void* ralocfp,
                                    void* mfreefp, size_t xtramemSize, void** usrmempp, ub2 charset,
                                    ub2 ncharset);
using OCIHandleAlloc_t = sword (*)(const void* parent, void** handle, ub4 type, size_t xtramemSize,
                                   void** usrmempp);
using OCIHandleFree_t = sword (*)(void* handle, ub4 type);
using OCIDescriptorAlloc_t = sword (*)(const void* parent, void** descriptor, ub4 type, size_t xtramemSize,
                                       void** usrmempp);
using OCIDescriptorFree_t = sword (*)(void* descriptor, ub4 type);
using OCIAttrSet_t = sword (*)(void* target, ub4 targetType, void* value, ub4 size, ub4 attribute,
                               OCIError* err);
using OCIAttrGet_t = sword (*)(const void* target, ub4 targetType, void* value, ub4* size, ub4 attribute,
                               OCIError* err);
using OCIParamGet_t = sword (*)(const void* handle, ub4 handleType, OCIError* err, void** param,
                                ub4 position);
using OCIErrorGet_t = sword (*)(void* handle, ub4 recordNo, OraText* sqlState, sb4* errorCode,
                                OraText* buffer, ub4 bufferSize, ub4 type);
using OCIServerAttach_t = sword (*)(OCIServer* srv, OCIError* err, const OraText* dblink, sb4 dblinkLength,
                                    ub4 mode);
using OCIServerDetach_t = sword (*)(OCIServer* srv, OCIError* err, ub4 mode);
using OCISessionBegin_t = sword (*)(OCISvcCtx* svc, OCIError* err, OCISession* session, ub4 credentials,
                                    ub4 mode);
using OCISessionEnd_t = sword (*)(OCISvcCtx* svc, OCIError* err, OCISession* session, ub4 mode);
using OCIStmtPrepare2_t = sword (*)(OCISvcCtx* svc, OCIStmt** stmt, OCIError* err, const OraText* text,
                                    ub4 textLength, const OraText* key, ub4 keyLength, ub4 language,
                                    ub4 mode);
using OCIStmtRelease_t = sword (*)(OCIStmt* stmt, OCIError* err, const OraText* key, ub4 keyLength, ub4 mode);
using OCIStmtExecute_t = sword (*)(OCISvcCtx* svc, OCIStmt* stmt, OCIError* err, ub4 iters, ub4 rowOffset,
                                   const OCISnapshot* snapIn, OCISnapshot* snapOut, ub4 mode);
using OCIStmtFetch2_t = sword (*)(OCIStmt* stmt, OCIError* err, ub4 rows, ub2 orientation, sb4 offset,
                                  ub4 mode);
using OCIBindByName_t = sword (*)(OCIStmt* stmt, OCIBind** bind, OCIError* err, const OraText* placeholder,
                                  sb4 placeholderLength, void* value, sb4 valueSize, ub2 dty,
                                  void* indicators, ub2* lengths, ub2* returnCodes, ub4 maxArrayLength,
                                  ub4* currentElements, ub4 mode);
using OCIDefineByPos_t = sword (*)(OCIStmt* stmt, OCIDefine** define, OCIError* err, ub4 position,
                                   void* value, sb4 valueSize, ub2 dty, void* indicators, ub2* lengths,
                                   ub2* returnCodes, ub4 mode);
// Called by the client for each piece of a dynamically defined column: the application
// hands out a buffer (*buffer), its size (**length, which the client overwrites with the
// bytes it wrote), an indicator and a return code.
using OCICallbackDefine = sb4 (*)(void* context, OCIDefine* define, ub4 row, void** buffer, ub4** length,
                                  ub1* piece, void** indicator, ub2** returnCode);
using OCIDefineDynamic_t = sword (*)(OCIDefine* define, OCIError* err, void* context,
                                     OCICallbackDefine callback);
using OCITransCommit_t = sword (*)(OCISvcCtx* svc, OCIError* err, ub4 flags);
using OCITransRollback_t = sword (*)(OCISvcCtx* svc, OCIError* err, ub4 flags);
using OCIBreak_t = sword (*)(void* handle, OCIError* err);
using OCIPing_t = sword (*)(OCISvcCtx* svc, OCIError* err, ub4 mode);
using OCIServerRelease_t = sword (*)(void* handle, OCIError* err, OraText* buffer, ub4 bufferSize,
                                     ub1 handleType, ub4* version);
using OCIClientVersion_t = void (*)(sword* major, sword* minor, sword* update, sword* patch,
                                    sword* portUpdate);
using OCILobGetLength2_t = sword (*)(OCISvcCtx* svc, OCIError* err, OCILobLocator* lob, oraub8* length);
using OCILobRead2_t = sword (*)(OCISvcCtx* svc, OCIError* err, OCILobLocator* lob, oraub8* byteAmount,
                                oraub8* charAmount, oraub8 offset, void* buffer, oraub8 bufferLength,
                                ub1 piece, void* context, void* callback, ub2 csid, ub1 csfrm);
using OCILobWrite2_t = sword (*)(OCISvcCtx* svc, OCIError* err, OCILobLocator* lob, oraub8* byteAmount,
                                 oraub8* charAmount, oraub8 offset, void* buffer, oraub8 bufferLength,
                                 ub1 piece, void* context, void* callback, ub2 csid, ub1 csfrm);
using OCILobCreateTemporary_t = sword (*)(OCISvcCtx* svc, OCIError* err, OCILobLocator* lob, ub2 csid,
                                          ub1 csfrm, ub1 lobType, boolean cache, ub2 duration);
using OCILobFreeTemporary_t = sword (*)(OCISvcCtx* svc, OCIError* err, OCILobLocator* lob);
using OCILobFileOpen_t = sword (*)(OCISvcCtx* svc, OCIError* err, OCILobLocator* file, ub1 mode);
using OCILobFileClose_t = sword (*)(OCISvcCtx* svc, OCIError* err, OCILobLocator* file);
using OCILobLocatorAssign_t = sword (*)(OCISvcCtx* svc, OCIError* err, const OCILobLocator* src,
                                        OCILobLocator** dst);
using OCIDateTimeGetDate_t = sword (*)(void* handle, OCIError* err, const OCIDateTime* value, sb2* year,
                                       ub1* month, ub1* day);
using OCIDateTimeGetTime_t = sword (*)(void* handle, OCIError* err, OCIDateTime* value, ub1* hour,
                                       ub1* minute, ub1* second, ub4* fraction);
using OCIDateTimeGetTimeZoneOffset_t = sword (*)(void* handle, OCIError* err, const OCIDateTime* value,
                                                 sb1* hour, sb1* minute);
using OCIDateTimeConstruct_t = sword (*)(void* handle, OCIError* err, OCIDateTime* value, sb2 year, ub1 month,
                                         ub1 day, ub1 hour, ub1 minute, ub1 second, ub4 fraction,
                                         const OraText* timeZone, size_t timeZoneLength);

} // namespace qzdb::oci
