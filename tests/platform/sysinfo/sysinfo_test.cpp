/*
 * Checks the system information in two ways: the os-release parser gets fixed text and must return
 * exact strings, while the facts of the running system differ between machines and are only tested
 * for being present and plausible.
 */
#include "platform/sysinfo/sysinfo.h"

#include <gtest/gtest.h>

namespace {

TEST(OsRelease, ParsesTheKeysItNeeds)
{
    const auto debian = SysInfo::parseOsRelease("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                                "NAME=\"Debian GNU/Linux\"\n"
                                                "VERSION_ID=\"12\"\n"
                                                "ID=debian\n"
                                                "HOME_URL=\"https://www.debian.org/\"\n");
    ASSERT_TRUE(debian);
    EXPECT_EQ(debian->prettyName, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(debian->name, QStringLiteral("Debian GNU/Linux"));
    EXPECT_EQ(debian->versionId, QStringLiteral("12"));

    // Covers the untidy forms: comments, spaces around a line, single quotes, no quotes, backslash
    // escapes inside double quotes, and a line without an equals sign, which is skipped without
    // failing the rest.
    const auto quoted = SysInfo::parseOsRelease("# comment\n"
                                                "  NAME='Single Quoted'  \n"
                                                "PRETTY_NAME=\"Say \\\"hi\\\" \\\\ there\"\n"
                                                "VERSION_ID=22.04\n"
                                                "garbage line\n");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->name, QStringLiteral("Single Quoted"));
    EXPECT_EQ(quoted->prettyName, QStringLiteral("Say \"hi\" \\ there"));
    EXPECT_EQ(quoted->versionId, QStringLiteral("22.04"));

    // Text that names no system gives no result at all, and a NAME inside a comment does not
    // count.
    EXPECT_FALSE(SysInfo::parseOsRelease(""));
    EXPECT_FALSE(SysInfo::parseOsRelease("ID=debian\n# NAME=x\n"));
}

TEST(SystemFacts, TheRunningSystemAnswers)
{
    const SysInfo::Facts facts = SysInfo::current();
    ASSERT_TRUE(facts.kernel);
    EXPECT_FALSE(facts.kernel->release.isEmpty());
    EXPECT_FALSE(facts.kernel->machine.isEmpty());
    ASSERT_TRUE(facts.totalMemoryBytes);
    // A low bound that any machine able to run the test exceeds; it catches an amount given in
    // kilobytes on smaller machines.
    EXPECT_GT(*facts.totalMemoryBytes, quint64(16) * 1024 * 1024);
    ASSERT_TRUE(facts.groups);
    EXPECT_FALSE(facts.groups->isEmpty());
}

} // namespace
