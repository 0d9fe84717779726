#pragma once

#include <QString>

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
// It holds user commands and SQL history, so it is created readable by its owner only.
QString dataDir();

// Creates the folder and its parents with owner-only permissions; returns false on failure.
bool ensurePrivateDir(const QString& path);

} // namespace Folders
