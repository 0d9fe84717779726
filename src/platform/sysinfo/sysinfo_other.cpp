#include "platform/sysinfo/sysinfo.h"

namespace SysInfo {

// No reader for this system yet: every fact reads as unknown.
std::optional<OsRelease> readOsRelease()
{
    return std::nullopt;
}

Facts current()
{
    return Facts{};
}

} // namespace SysInfo
