#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Replacing a whole file: the new content goes to a temporary file beside the old one and
// is renamed over it only when every byte has reached the disk. A full disk, a file-size
// limit or any other write error leaves the old file exactly as it was and no temporary
// file behind.

enum class SavedFileAccess {
    Keep,      // an existing file keeps its permissions; a new one gets the usual ones
    OwnerOnly, // readable and writable by its owner only, from the first byte on
};

// Returns false, with the reason in *error, when the file could not be replaced.
bool SaveWholeFile(const QString& path, const QByteArray& bytes, SavedFileAccess access, QString* error);

// The same with the content written by `write` into the open file as it is made. `write`
// answers false when it failed; an exception from it leaves the old file as it was too.
bool SaveWholeFileWith(const QString& path, SavedFileAccess access,
                       const std::function<bool(QIODevice&)>& write, QString* error);
