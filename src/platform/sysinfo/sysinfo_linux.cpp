#include "platform/sysinfo/sysinfo.h"

#include <QFile>

#include <grp.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <set>
#include <vector>

namespace SysInfo {

namespace {

std::optional<Kernel> readKernel()
{
    utsname name{};
    if (::uname(&name) != 0)
        return std::nullopt;
    return Kernel{QString::fromLocal8Bit(name.sysname), QString::fromLocal8Bit(name.release),
                  QString::fromLocal8Bit(name.machine)};
}

std::optional<QStringList> readGroups()
{
    const int count = ::getgroups(0, nullptr);
    if (count < 0)
        return std::nullopt;
    std::vector<gid_t> ids(static_cast<size_t>(count));
    if (count > 0 && ::getgroups(count, ids.data()) < 0)
        return std::nullopt;
    ids.push_back(::getegid());
    ids.push_back(::getgid());

    std::set<gid_t> seen;
    QStringList names;
    for (gid_t id : ids) {
        if (!seen.insert(id).second)
            continue;
        group entry{};
        group* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            names << QString::fromLocal8Bit(found->gr_name);
        else
            names << QString::number(id);
    }
    return names;
}

std::optional<quint64> readTotalMemory()
{
    struct sysinfo info
    {
    };
    if (::sysinfo(&info) != 0)
        return std::nullopt;
    return quint64(info.totalram) * quint64(info.mem_unit ? info.mem_unit : 1);
}

} // namespace

std::optional<OsRelease> readOsRelease()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return parseOsRelease(file.readAll());
    }
    return std::nullopt;
}

Facts current()
{
    Facts facts;
    facts.osRelease = readOsRelease();
    facts.kernel = readKernel();
    facts.groups = readGroups();
    facts.superUser = ::geteuid() == 0;
    facts.totalMemoryBytes = readTotalMemory();
    return facts;
}

} // namespace SysInfo
