#include "platform/db/oci/ocilibrary.h"

#include <QDir>

#include <windows.h>

namespace qzdb::oci {

void* openLibrary(const QString& absolutePath, QString* error)
{
    // The altered search path makes the DLLs next to oci.dll resolve from its own folder,
    // never from the current one.
    const std::wstring path = QDir::toNativeSeparators(absolutePath).toStdWString();
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module && error)
        *error = QStringLiteral("LoadLibrary error %1").arg(GetLastError());
    return module;
}

void* librarySymbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

} // namespace qzdb::oci
