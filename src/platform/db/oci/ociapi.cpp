/*
 * Opens Oracle client libraries by absolute path and resolves their entry points into a table the
 * driver calls through. Each public call cleans the path first, then takes one mutex and looks in
 * a table keyed by that path, so a library that loads is opened and resolved once. Both calls open
 * through the same step, so reading a client's version and later connecting with it share one
 * library handle.
 */
#include "platform/db/oci/ociapi.h"

#include "platform/db/oci/ocilibrary.h"

#include <QDir>
#include <QMutex>

#include <map>
#include <memory>

namespace qzdb::oci {

namespace {
// Guards both tables below. openOnce does not lock, so its caller must already hold this mutex.
QMutex apiMutex;
// Both tables live for the process: nothing here is ever unloaded.
std::map<QString, void*>& openedLibraries()
{
    static std::map<QString, void*> libraries;
    return libraries;
}
std::map<QString, std::unique_ptr<Api>>& loadedApis()
{
    static std::map<QString, std::unique_ptr<Api>> apis;
    return apis;
}

void* openOnce(const QString& path, QString* why)
{
    if (auto found = openedLibraries().find(path); found != openedLibraries().end())
        return found->second;
    void* library = openLibrary(path, why);
    // A failed load is not remembered, so the next call with this path tries again.
    if (library)
        openedLibraries().emplace(path, library);
    return library;
}

bool checkedPath(const QString& absolutePath, QString* path, QString* why)
{
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath)) {
        if (why)
            *why = QStringLiteral("no absolute path of the client library");
        return false;
    }
    *path = QDir::cleanPath(absolutePath);
    return true;
}
} // namespace

void* clientLibrary(const QString& absolutePath, QString* why)
{
    QString path;
    if (!checkedPath(absolutePath, &path, why))
        return nullptr;
    QMutexLocker lock(&apiMutex);
    return openOnce(path, why);
}

const Api* loadApi(const QString& absolutePath, QString* why)
{
    QString path;
    if (!checkedPath(absolutePath, &path, why))
        return nullptr;
    QMutexLocker lock(&apiMutex);
    if (auto found = loadedApis().find(path); found != loadedApis().end())
        return found->second.get();

    void* library = openOnce(path, why);
    if (!library)
        return nullptr;
    auto api = std::make_unique<Api>();
    api->path = path;
// On a missing name the half-filled table is freed by its unique_ptr and never stored, but the
// library stays open for the next attempt.
#define QZ_OCI_RESOLVE(name)                                                                                 \
    api->name = reinterpret_cast<name##_t>(librarySymbol(library, #name));                                   \
    if (!api->name) {                                                                                        \
        if (why)                                                                                             \
            *why = QStringLiteral("entry point %1 missing").arg(QLatin1String(#name));                       \
        return nullptr;                                                                                      \
    }
    QZ_OCI_FUNCTIONS(QZ_OCI_RESOLVE)
#undef QZ_OCI_RESOLVE
    const Api* result = api.get();
    // The move hands over ownership only; the Api stays at its address, so result remains valid.
    loadedApis().emplace(path, std::move(api));
    return result;
}

} // namespace qzdb::oci
