#include "platform/folders/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace Folders {

namespace {

QString fromEnvironment(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

} // namespace

QString programDir()
{
    QString dir = fromEnvironment("QUILLSTONE_PROGRAM_DIR");
    if (dir.isEmpty() && QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    return dir;
}

QString documentsDir()
{
    QString dir = fromEnvironment("QUILLSTONE_DOCUMENTS_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return dir;
}

QString configDir()
{
    QString dir = fromEnvironment("QUILLSTONE_CONFIG_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              QStringLiteral("/Harrowgate");
    return dir;
}

QString machineConfigDir()
{
    QString dir = fromEnvironment("QUILLSTONE_MACHINE_CONFIG_DIR");
    if (dir.isEmpty()) {
        const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        // The first entry is the user's own folder; the machine's are the ones after it.
        dir = (dirs.size() > 1 ? dirs.last() : QStringLiteral("/etc/xdg")) + QStringLiteral("/Harrowgate");
    }
    return dir;
}

QString dataDir()
{
    QString dir = fromEnvironment("QUILLSTONE_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/Harrowgate/DO14V");
    ensurePrivateDir(dir);
    return dir;
}

bool ensurePrivateDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace Folders
