#pragma once

#include <QByteArray>
#include <QString>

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
