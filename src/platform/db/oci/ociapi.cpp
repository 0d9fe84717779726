#include "platform/db/oci/ociapi.h"

#include "platform/db/oci/ocilibrary.h"
#include "platform/db/oci/ocivalues.h"

#include <QDir>
#include <QMutex>

#include <map>
#include <memory>

namespace qzdb::oci {

namespace {
QMutex apiMutex;
// Loaded libraries stay for the process: sessions may still use them.
std::map<QString, std::unique_ptr<Api>>& loadedApis()
{
    static std::map<QString, std::unique_ptr<Api>> apis;
    return apis;
}
} // namespace

const Api* loadApi(const QString& absolutePath, QString* why)
{
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath)) {
        if (why)
            *why = QStringLiteral("no absolute path of the client library");
        return nullptr;
    }
    const QString path = QDir::cleanPath(absolutePath);
    QMutexLocker lock(&apiMutex);
    if (auto found = loadedApis().find(path); found != loadedApis().end())
        return found->second.get();

    void* library = openLibrary(path, why);
    if (!library)
        return nullptr;
    auto api = std::make_unique<Api>();
    api->path = path;
#define QZ_OCI_RESOLVE(name)                                                                                 \
    api->name = reinterpret_cast<name##_t>(librarySymbol(library, #name));                                   \
    if (!api->name) {                                                                                        \
        if (why)                                                                                             \
            *why = QStringLiteral("entry point %1 missing").arg(QLatin1String(#name));                       \
        return nullptr;                                                                                      \
    }
    QZ_OCI_FUNCTIONS(QZ_OCI_RESOLVE)
#undef QZ_OCI_RESOLVE
    sword major = 0, minor = 0, update = 0, patch = 0, portUpdate = 0;
    api->OCIClientVersion(&major, &minor, &update, &patch, &portUpdate);
    api->clientVersion = versionNumber(major, minor, update, patch, portUpdate);
    const Api* result = api.get();
    loadedApis().emplace(path, std::move(api));
    return result;
}

} // namespace qzdb::oci
