#pragma once

// Opening a shared library by absolute path and resolving its symbols; one implementation
// per platform, chosen by the build.

#include <QString>

namespace qzdb::oci {

// Returns the library handle, or nullptr with the system's reason in *error.
void* openLibrary(const QString& absolutePath, QString* error);
void* librarySymbol(void* library, const char* name);

} // namespace qzdb::oci
