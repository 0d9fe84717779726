#pragma once

// The user command files: one ".cmd" file per command in the folder "USERCMD" of the data
// folder, a settings document whose "USERCMD" element holds the command's seven attributes.
// The editor writes them here and every reader (the editor, the menus, the runner) reads
// them here.

#include "shell/qzdocfile.h"

#include <QString>

struct TqzUserCommandData
{
    int Seq = 0;            // the order in the lists and menus
    QString Name;           // the name as typed
    int ShortCut = 0;       // virtual key + 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 none
    bool Dialog = false;    // ask before running
    bool SQLWindow = false; // run in a new SQL window instead of directly
    bool Error = false;     // go on past errors
    QString SQL;

    bool operator==(const TqzUserCommandData&) const = default;
};

struct TqzUserCommandRead
{
    TqzDocRead::Status DocStatus = TqzDocRead::Status::Missing;
    // The element exists with the three flags as numbers and the statement: what a run needs.
    bool Runnable = false;
    // SEQ and SHORTCUT read as 0, and a flag as off, when missing or not a number.
    TqzUserCommandData Command;

    bool Accepted() const { return DocStatus == TqzDocRead::Status::Accepted; }
};

// The folder of the command files.
QString UserCommandFolder();
// The file name of a command: the name without the characters a file name cannot hold ("_"
// when nothing usable is left), and ".cmd".
QString UserCommandFileName(const QString& name);
// The file of a command: an existing one of that name, found without regard to case, else
// the folder's path of UserCommandFileName.
QString UserCommandPath(const QString& name);

// A file that cannot be read gives the status Missing; a refused one no values.
TqzUserCommandRead ReadUserCommandFile(const QString& path);
// Replaces the file with the command, creating the folder when missing; the new content is
// read back before it is written, and the old file stays as it was when anything fails.
// Raises EQzDocError naming the file and the reason.
void WriteUserCommandFile(const QString& path, const TqzUserCommandData& command);
