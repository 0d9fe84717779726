#include "shell/cmdline.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* Name;
    QStringList Args;
    QString User, Password, Database, CharSet;
    int Mode = 0;
    int AcsPoint = 0;
    int Version = 0;
    bool Debug = false;
};

TEST(CommandLine, ParsesLogonAndSwitches)
{
    const Case cases[] = {
        {"all three parts", {"/U=scott/tiger@orcl"}, "scott", "tiger", "orcl", "", 0, 0, 0, false},
        {"user alone", {"/U=scott"}, "scott", "", "", "", 0, 0, 0, false},
        {"user and database", {"/U=scott@orcl"}, "scott", "", "orcl", "", 0, 0, 0, false},
        {"password holding @ stays whole",
         {"/U=scott/p@ss@orcl"},
         "scott",
         "p@ss",
         "orcl",
         "",
         0,
         0,
         0,
         false},
        {"@ before the slash", {"/U=sc@tt/tiger"}, "sc@tt", "tiger", "tt/tiger", "", 0, 0, 0, false},
        {"case of the logon value kept",
         {"/u=Scott/TiGer@Orcl"},
         "Scott",
         "TiGer",
         "Orcl",
         "",
         0,
         0,
         0,
         false},
        {"sysdba", {"/U=sys/x@db", "/sysdba"}, "sys", "x", "db", "", 1, 0, 0, false},
        {"later mode wins", {"/SYSDBA", "/SYSOPER"}, "", "", "", "", 2, 0, 0, false},
        {"charset upper-cased", {"/charset=al32utf8"}, "", "", "", "AL32UTF8", 0, 0, 0, false},
        {"anything starting /RDS", {"/RDSX"}, "", "", "", "", 0, 1, 0, false},
        {"version", {"/V=112040"}, "", "", "", "", 0, 0, 112040, false},
        {"version not a number", {"/V=abc"}, "", "", "", "", 0, 0, 0, false},
        {"debug without logon", {"/d", "/v=90000"}, "", "", "", "", 0, 0, 90000, true},
        {"/D only as a whole argument", {"/DX"}, "", "", "", "", 0, 0, 0, false},
        {"unknown arguments ignored", {"hello", "/X"}, "", "", "", "", 0, 0, 0, false},
        {"later logon replaces earlier", {"/U=a/b@c", "/U=d"}, "d", "", "", "", 0, 0, 0, false},
        {"logon value never read as a switch", {"/U=/D"}, "", "D", "", "", 0, 0, 0, false},

    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TqzCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.User, c.User);
        EXPECT_EQ(line.Password, c.Password);
        EXPECT_EQ(line.Database, c.Database);
        EXPECT_EQ(line.CharSet, c.CharSet);
        EXPECT_EQ(line.Mode, c.Mode);
        EXPECT_EQ(line.AcsPoint, c.AcsPoint);
        EXPECT_EQ(line.ForcedDBVersion, c.Version);
        EXPECT_EQ(line.ForceDebug, c.Debug);
    }
}

} // namespace
