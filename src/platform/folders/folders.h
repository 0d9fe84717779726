#pragma once

#include <QString>
#include <QStringList>

// Where the program, the user's documents, settings and data live. Every folder can be
// moved by an environment variable so that tests run in a temporary folder.
namespace Folders {

// Folder of the running program (QUILLSTONE_PROGRAM_DIR overrides).
QString programDir();

// The user's documents folder (QUILLSTONE_DOCUMENTS_DIR overrides).
QString documentsDir();

// Per-user settings folder, $XDG_CONFIG_HOME/Harrowgate (QUILLSTONE_CONFIG_DIR overrides).
QString configDir();

// Read-only machine-wide settings folder (QUILLSTONE_MACHINE_CONFIG_DIR overrides).
QString machineConfigDir();

// Per-user data folder, $XDG_DATA_HOME/Harrowgate/DO14V (QUILLSTONE_DATA_DIR overrides).
// It holds user commands and SQL history, so only its owner may use it: it is created with
// owner-only permissions, and an existing one loses what it grants its group and others
// (takeDataDirNotice() then says so, once). The owner's own permissions are never changed,
// so a folder the user made read-only stays read-only.
QString dataDir();

// Non-empty once after dataDir() had to take permissions away from the data folder, or
// could not; cleared by the call.
QString takeDataDirNotice();

// Folder of the files shipped with the program: <prefix>/share/quillstone of an install that
// put the program into <prefix>/bin, else the program's own folder (the build's layout).
QString shippedDataDir();

// Copies every file of `from` that `to` lacks into `to` (made owner-only when missing), each
// copy readable and writable by its owner only. A file already in `to` is never touched, and
// a missing `from` copies nothing. Returns the names of the files that could not be copied.
QStringList copyMissingFiles(const QString& from, const QString& to);

// Creates a missing folder, with its parents, readable by its owner only; an existing
// folder is left as it is. Returns whether the folder exists afterwards.
bool ensurePrivateDir(const QString& path);

} // namespace Folders
