#pragma once

// The table of OCI entry points of one loaded client library.

#include "platform/db/oci/ocidecl.h"

#include <QString>

namespace qzdb::oci {

struct Api
{
#define QZ_OCI_FUNCTIONS(X)                                                                                  \
    X(OCIEnvNlsCreate)                                                                                       \
    X(OCIHandleAlloc)                                                                                        \
    X(OCIHandleFree) X(OCIDescriptorAlloc) X(OCIDescriptorFree) X(OCIAttrSet) X(OCIAttrGet) X(OCIParamGet)   \
        X(OCIErrorGet) X(OCIServerAttach) X(OCIServerDetach) X(OCISessionBegin) X(OCISessionEnd)             \
            X(OCIStmtPrepare2) X(OCIStmtRelease) X(OCIStmtExecute) X(OCIStmtFetch2) X(OCIBindByName)         \
                X(OCIDefineByPos) X(OCIDefineDynamic) X(OCITransCommit) X(OCITransRollback) X(OCIBreak)      \
                    X(OCIPing) X(OCIServerRelease) X(OCIClientVersion) X(OCILobGetLength2) X(OCILobRead2)    \
                        X(OCILobWrite2) X(OCILobCreateTemporary) X(OCILobFreeTemporary) X(OCILobFileOpen)    \
                            X(OCILobFileClose) X(OCILobLocatorAssign) X(OCIDateTimeGetDate)                  \
                                X(OCIDateTimeGetTime) X(OCIDateTimeGetTimeZoneOffset)                        \
                                    X(OCIDateTimeConstruct)
#define QZ_OCI_MEMBER(name) name##_t name = nullptr;
    QZ_OCI_FUNCTIONS(QZ_OCI_MEMBER)
#undef QZ_OCI_MEMBER

    QString path;
};

// Opens the library at an absolute path once for the whole process and keeps it loaded: the
// client keeps threads and handlers of its own, and sessions may still use it. Returns
// nullptr, with the reason in *why, when the file cannot be loaded.
void* clientLibrary(const QString& absolutePath, QString* why);

// The library at an absolute path with every entry point resolved. Returns nullptr, with
// the reason in *why, when the file cannot be loaded or lacks an entry point.
const Api* loadApi(const QString& absolutePath, QString* why);

} // namespace qzdb::oci
