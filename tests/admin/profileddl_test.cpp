// The PROFILE editor's statements from its limit values: CREATE with every limit that is not
// blank, ALTER with the changed ones only, PRIVATE_SGA in kilobytes unless loaded in bytes and
// kept, hostile names quoted.

#include "admin/profileddl.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

namespace {

TqzProfileLimit Limit(const char* resource, const char* text, bool changed = false)
{
    return {QString::fromLatin1(resource), QString::fromLatin1(text), changed};
}

} // namespace

TEST(ProfileDdl, CreateAndAlterFromTheLimits)
{
    const QList<TqzProfileLimit> limits = {
        Limit("SESSIONS_PER_USER", "3", true),
        Limit("CPU_PER_SESSION", " "),
        Limit("PRIVATE_SGA", "100"),
        Limit("IDLE_TIME", "UNLIMITED", true),
        Limit("PASSWORD_VERIFY_FUNCTION", "NULL"),
    };
    const struct
    {
        const char* what;
        bool alter;
        bool sgaInBytes;
        QList<TqzProfileLimit> limits;
        QStringList lines;
    } cases[] = {
        {"create skips blank limits, SGA in kilobytes",
         false,
         false,
         limits,
         {"CREATE PROFILE P1 LIMIT", "SESSIONS_PER_USER 3", "PRIVATE_SGA 100K", "IDLE_TIME UNLIMITED",
          "PASSWORD_VERIFY_FUNCTION NULL", "/"}},
        {"create keeps a byte count loaded as such",
         false,
         true,
         limits,
         {"CREATE PROFILE P1 LIMIT", "SESSIONS_PER_USER 3", "PRIVATE_SGA 100", "IDLE_TIME UNLIMITED",
          "PASSWORD_VERIFY_FUNCTION NULL", "/"}},
        {"alter holds the changed limits only",
         true,
         false,
         limits,
         {"ALTER PROFILE P1 LIMIT", "SESSIONS_PER_USER 3", "IDLE_TIME UNLIMITED", "/"}},
        {"a changed SGA box is kilobytes again",
         true,
         true,
         {Limit("PRIVATE_SGA", "100", true)},
         {"ALTER PROFILE P1 LIMIT", "PRIVATE_SGA 100K", "/"}},
        {"DEFAULT is no number",
         false,
         false,
         {Limit("PRIVATE_SGA", "DEFAULT")},
         {"CREATE PROFILE P1 LIMIT", "PRIVATE_SGA DEFAULT", "/"}},
        {"nothing changed, no alter", true, false, {Limit("SESSIONS_PER_USER", "3")}, {}},
        {"an emptied box puts the limit back to DEFAULT",
         true,
         true,
         {Limit("CONNECT_TIME", "", true), Limit("PRIVATE_SGA", " ", true), Limit("IDLE_TIME", "", false)},
         {"ALTER PROFILE P1 LIMIT", "CONNECT_TIME DEFAULT", "PRIVATE_SGA DEFAULT", "/"}},
    };
    for (const auto& c : cases) {
        const QString name = QStringLiteral("P1");
        EXPECT_EQ(c.alter ? ProfileAlterLines(name, c.limits, c.sgaInBytes)
                          : ProfileCreateLines(name, c.limits, c.sgaInBytes),
                  c.lines)
            << c.what;
    }
}

TEST(ProfileDdl, HostileNamesAreQuoted)
{
    for (const HostileName& name : kHostileNames) {
        EXPECT_EQ(ProfileCreateLines(name.name(), {}, false),
                  QStringList({"CREATE PROFILE " + name.quoted() + " LIMIT", "/"}))
            << name.Name;
        EXPECT_EQ(ProfileAlterLines(name.name(), {Limit("IDLE_TIME", "5", true)}, false).value(0),
                  "ALTER PROFILE " + name.quoted() + " LIMIT")
            << name.Name;
    }
}
