#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Facts about the operating system the program runs on. Each fact is optional: a fact
// that cannot be read is absent, and the caller decides what to show instead.
namespace SysInfo {

struct OsRelease
{
    QString name;       // NAME
    QString versionId;  // VERSION_ID
    QString prettyName; // PRETTY_NAME
};

struct Kernel
{
    QString sysname; // "Linux"
    QString release; // "6.1.0-18-amd64"
    QString machine; // "x86_64"
};

struct Facts
{
    std::optional<OsRelease> osRelease;
    std::optional<Kernel> kernel;
    // Names of the groups the process holds (effective, real and supplementary).
    std::optional<QStringList> groups;
    bool superUser = false;
    std::optional<quint64> totalMemoryBytes;
};

// The os-release file format: KEY=value lines, values optionally in single or double
// quotes with backslash escapes inside double quotes; "#" lines are comments.
// Absent when the text defines none of NAME, VERSION_ID and PRETTY_NAME.
std::optional<OsRelease> parseOsRelease(const QByteArray& text);

// /etc/os-release, else /usr/lib/os-release.
std::optional<OsRelease> readOsRelease();

// The facts of the running system, read afresh.
Facts current();

} // namespace SysInfo
