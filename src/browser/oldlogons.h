#pragma once

// The saved logons that earlier versions of the program left under their own settings roots,
// found through the versions that are still installed.

#include "common/qzcolor.h"

#include <QList>
#include <QString>

#include <array>

// The earlier versions: the name of each one's settings root and the name of the uninstall
// key its installer left under the machine's settings.
struct TGuidList
{
    static constexpr int kCount = 16;
    std::array<QString, kCount> Version;
    std::array<QString, kCount> GUID;
};

// The table of earlier versions. A version whose installer's product code is not known here
// has an empty GUID and is never found installed.
TGuidList EarlierVersions();

// The version number in a settings root name ("DO14V" gives 14, "QZ8R" 8); 7 when it holds
// none.
int OwnVersionNumber(const QString& rootName);

// One saved logon of an earlier version, with what that version kept of it.
struct TOldLogon
{
    QString Version; // the root name it comes from
    QString KeyPath; // its key in the settings
    QString UserID;
    QString Database;
    QString Comment;
    QString Password;         // unscrambled
    bool HadPassword = false; // the settings held a scrambled password for it
    int Mode = 0;
    QString OS = QStringLiteral("0");
    int AccessPoint = 0;
    int ForegroundColor = 0;
    TColor BackgroundColor = clBtnFace;
};

// The saved logons of every earlier version up to `ownRootName`'s that is installed, version
// by version in the table's order, each version's in the settings' key order. The own root is
// never read. A saved logon that cannot be read whole (its key cannot be opened, or its
// password is no scrambled text) is left out.
QList<TOldLogon> ReadOldLogons(const TGuidList& versions, const QString& ownRootName);

// Blanks the scrambled password an earlier version kept for the logon, once the secret store
// holds it.
void BlankOldPassword(const TOldLogon& logon);
