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
    return SaveWholeFileWith(
        path, access,
        [&](QIODevice& device) {
            // The size once flushed too: a short final write leaves no error of its own.
            auto& file = static_cast<QFileDevice&>(device); // the QSaveFile below
            return file.write(bytes) == bytes.size() && file.flush() && file.size() == bytes.size();
        },
        error);
}

bool SaveWholeFileWith(const QString& path, SavedFileAccess access,
                       const std::function<bool(QIODevice&)>& write, QString* error)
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
    // still rename the truncated file over the good one. So every write is checked, and
    // the bytes are pushed out of the buffer before commit() is allowed to rename.
    if (!write(file))
        return fail(reasonOf(file));
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(reasonOf(file));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
