#include "platform/db/oci/ocilibrary.h"

#include <QFile>

#include <dlfcn.h>

namespace qzdb::oci {

void* openLibrary(const QString& absolutePath, QString* error)
{
    // The client library is never unloaded: it keeps threads and handlers of its own.
    void* handle = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error)
        *error = QString::fromLocal8Bit(dlerror());
    return handle;
}

void* librarySymbol(void* library, const char* name)
{
    return dlsym(library, name);
}

} // namespace qzdb::oci
