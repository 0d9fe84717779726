#include "platform/folders/wholefilesave.h"

#include <QSaveFile>

namespace {

QString reasonOf(const QSaveFile& file)
{
    return file.error() != QFileDevice::NoError ? file.errorString()
                                                : QStringLiteral("ディスクにすべてを書き込めませんでした。");
}

} // namespace

bool SaveWholeFile(const QString& path, const QByteArray& bytes, SavedFileAccess access, QString* error)
{
    QSaveFile file(path);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (access == SavedFileAccess::OwnerOnly &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(file.errorString());
    // commit() alone is not enough: after a short write or a failed final flush it can
    // still rename the truncated file over the good one. So every count is checked here,
    // and the bytes are pushed out of the buffer before commit() is allowed to rename.
    if (file.write(bytes) != bytes.size())
        return fail(reasonOf(file));
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(reasonOf(file));
    if (file.size() != bytes.size())
        return fail(reasonOf(file));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
