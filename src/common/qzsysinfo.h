#pragma once

#include <QString>

namespace SysInfo {
struct Facts;
}

// Facts about the environment the program runs in, each as display text for the support
// information. None of them raises: a fact that cannot be had gives the caller's Default.

enum TVersionInfoItem {
    viComments,
    viCompanyName,
    viFileDescription,
    viFileVersion,
    viInternalName,
    viLegalCopyright,
    viLegalTrademarks,
    viOriginalFilename,
    viPrivateBuild,
    viProductName,
    viProductVersion,
    viSpecialBuild,
};

// A version string of a program file. Linux binaries carry no version resource, so the
// answers come from what the program knows: the running program's own name, version and
// maker, and the client library's version once it has been read. Default otherwise.
QString GetVersionInfoValue(const QString& fileName, int item, const QString& defaultText);

// The operating system's name ("Debian GNU/Linux 12 (bookworm)").
QString GetOSName(const QString& defaultText);
QString GetOSName(const SysInfo::Facts& facts, const QString& defaultText);

// One fact of the operating system: 0 bitness, 1 build (kernel patch level), 2 major and
// 3 minor kernel version, 4 the name (default "Unknown"), 5 the platform, 6 service pack
// "major.minor", 7 and 8 its parts (always 0 here), 9 major.minor.build. Items 1 to 9 are
// empty when the kernel cannot be asked; other items give Default.
QString GetOSInfoItem(int item, const QString& defaultText);
QString GetOSInfoItem(const SysInfo::Facts& facts, int item, const QString& defaultText);

// The highest of the built-in groups that the process holds: "Administrator" (root, or a
// member of sudo, wheel or admin), "Users" (users), "Print Operators" (lpadmin), "Backup
// Operators" (backup); Default when none.
QString GetUserGroupName(const QString& defaultText);
QString GetUserGroupName(const SysInfo::Facts& facts, const QString& defaultText);

// The system has no User Account Control: the state is always 0 ("未実装").
int GetUACState();
QString GetUACStateText(int state);
QString GetUACStateText();

// Total physical memory in megabytes (bytes / 1,048,576); 0 when unknown.
double GetTotalMemoryMB();
double GetTotalMemoryMB(const SysInfo::Facts& facts);

// "32ビット", "64ビット" or "Unknown" for a program or library file, from its ELF class or,
// for a Windows file, its PE machine type.
QString GetDllBitness(const QString& fileName);
QString GetExeBitness(const QString& fileName);
QString GetBinaryBitness(const QByteArray& head);

// True when the process runs with administrator rights (as root).
bool IsProcessElevated();
