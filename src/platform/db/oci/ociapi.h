#pragma once

// The table of OCI entry points of one loaded client library.

#include "platform/db/oci/ocidecl.h"

#include <QString>

namespace qzdb::oci {

struct Api
{
#define QZ_OCI_FUNCTIONS(X)                                                                                  \
    X(OCIEnvNlsCreate)                                                                                       \
    X(OCIHandleAlloc) X(OCIHandleFree) X(OCIDescriptorAlloc) X(OCIDescriptorFree) X(OCIAttrSet)              \
        X(OCIAttrGet) X(OCIParamGet) X(OCIErrorGet) X(OCIServerAttach) X(OCIServerDetach) X(OCISessionBegin) \
            X(OCISessionEnd) X(OCIStmtPrepare2) X(OCIStmtRelease) X(OCIStmtExecute) X(OCIStmtFetch2)         \
                X(OCIBindByName) X(OCIDefineByPos) X(OCITransCommit) X(OCITransRollback) X(OCIBreak)         \
                    X(OCIPing) X(OCIServerRelease) X(OCIClientVersion) X(OCILobGetLength2) X(OCILobRead2)    \
                        X(OCILobWrite2) X(OCILobCreateTemporary) X(OCILobFreeTemporary) X(OCILobFileOpen)    \
                            X(OCILobFileClose) X(OCILobLocatorAssign) X(OCIDateTimeGetDate)                  \
                                X(OCIDateTimeGetTime) X(OCIDateTimeGetTimeZoneOffset)                        \
                                    X(OCIDateTimeConstruct)
#define QZ_OCI_MEMBER(name) name##_t name = nullptr;
    QZ_OCI_FUNCTIONS(QZ_OCI_MEMBER)
#undef QZ_OCI_MEMBER

    QString path;
    int clientVersion = 0; // as Driver::clientVersion
};

// Loads the library at an absolute path (once per path for the whole process) and resolves
// every entry point. Returns nullptr, with the reason in *why, when the file cannot be loaded
// or lacks an entry point.
const Api* loadApi(const QString& absolutePath, QString* why);

} // namespace qzdb::oci
