#include "platform/folders/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Folders {

namespace {

constexpr QFileDevice::Permissions kOwnerBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOthersBits = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;

QString& dataDirNotice()
{
    static QString notice;
    return notice;
}

QString fromEnvironment(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

// Takes the group's and others' permissions off an existing folder. Only those bits are
// touched: the owner keeps exactly what it had.
void withdrawSharedPermissions(const QString& path)
{
    const QFileDevice::Permissions current = QFile::permissions(path);
    if (!(current & kOthersBits))
        return;
    if (QFile::setPermissions(path, current & kOwnerBits))
        dataDirNotice() =
            QStringLiteral("データフォルダ %1 は他のユーザーからも利用できる設定になっていたため、"
                           "所有者だけが利用できるように変更しました。")
                .arg(QDir::toNativeSeparators(path));
    else
        dataDirNotice() =
            QStringLiteral("データフォルダ %1 は他のユーザーからも利用できる設定になっていますが、"
                           "アクセス権を変更できませんでした。")
                .arg(QDir::toNativeSeparators(path));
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
    if (QFileInfo(dir).isDir())
        withdrawSharedPermissions(dir);
    else
        ensurePrivateDir(dir);
    return dir;
}

QString takeDataDirNotice()
{
    return std::exchange(dataDirNotice(), QString());
}

QString shippedDataDir()
{
    const QString program = programDir();
    const QString share = QDir::cleanPath(program + QStringLiteral("/../share/quillstone"));
    return QFileInfo(share).isDir() ? share : program;
}

QStringList copyMissingFiles(const QString& from, const QString& to)
{
    QStringList failed;
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    if (files.isEmpty())
        return failed;
    const bool folder = ensurePrivateDir(to);
    for (const QFileInfo& file : files) {
        const QString target = QDir(to).filePath(file.fileName());
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (!folder || !QFile::copy(file.filePath(), target) ||
            !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            failed << file.fileName();
    }
    return failed;
}

bool ensurePrivateDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString dir = QDir::cleanPath(path);
    if (QFileInfo(dir).isDir())
        return true;
    if (!QDir().mkpath(QFileInfo(dir).absolutePath()))
        return false;
    // Made with its final permissions, so it is never open to others, not even briefly.
    return QDir().mkdir(dir, kOwnerBits) || QFileInfo(dir).isDir();
}

} // namespace Folders
