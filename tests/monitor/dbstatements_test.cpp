// What the database information window computes: the indicator colours at their thresholds,
// the number texts, and the statements of its pages.

#include "monitor/dbstatements.h"
#include "support/hostilenames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ColorCase
{
    const char* Panel;
    TRateColor (*Color)(double);
    double Value;
    TRateColor Expected;
};

} // namespace

TEST(DbStatements, IndicatorColoursAtTheirBoundaries)
{
    using C = TRateColor;
    const std::vector<ColorCase> cases = {
        {"library cache", &LibraryCacheColor, 99.2, C::Window},
        {"library cache", &LibraryCacheColor, 99.19999, C::Yellow},
        {"library cache", &LibraryCacheColor, 99.0, C::Yellow},
        {"library cache", &LibraryCacheColor, 98.99999, C::Red},
        {"dictionary cache", &DictionaryCacheColor, 90, C::Window},
        {"dictionary cache", &DictionaryCacheColor, 89.99999, C::Yellow},
        {"dictionary cache", &DictionaryCacheColor, 85, C::Yellow},
        {"dictionary cache", &DictionaryCacheColor, 84.99999, C::Red},
        {"buffer cache", &BufferCacheColor, 90, C::Window},
        {"buffer cache", &BufferCacheColor, 89.99999, C::Yellow},
        {"buffer cache", &BufferCacheColor, 80, C::Yellow},
        {"buffer cache", &BufferCacheColor, 79.99999, C::Red},
        {"free share", &FreeShareColor, 15, C::Window},
        {"free share", &FreeShareColor, 15.00001, C::Yellow},
        {"free share", &FreeShareColor, 30, C::Yellow},
        {"free share", &FreeShareColor, 30.00001, C::Red},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(std::string(c.Panel) + " " + std::to_string(c.Value));
        EXPECT_EQ(c.Color(c.Value), c.Expected);
    }
    EXPECT_EQ(RedoRetryColor(0), C::Window);
    EXPECT_EQ(RedoRetryColor(1), C::Yellow);
    EXPECT_EQ(RedoRetryColor(100), C::Yellow);
    EXPECT_EQ(RedoRetryColor(101), C::Red);
    // A count past 32 bits is still many retries.
    EXPECT_EQ(RedoRetryColor(5'000'000'000LL), C::Red);
}

TEST(DbStatements, NumberTextsHold64BitValues)
{
    EXPECT_EQ(FormatCount(946224), QStringLiteral("     946,224"));
    EXPECT_EQ(FormatCount(0), QStringLiteral("           0"));
    EXPECT_EQ(FormatCount(5'000'000'000LL), QStringLiteral("5,000,000,000"));
    EXPECT_EQ(FormatCount(-1234), QStringLiteral("      -1,234"));
    EXPECT_EQ(FormatWholeMB(8898880), QStringLiteral("           8"));
    EXPECT_EQ(FormatWholeMB(8589934592.0 * 4), QStringLiteral("      32,768"));
    EXPECT_EQ(FormatTwoDecimals(1610369344.0 / 1048576), QStringLiteral("1,535.77"));
    EXPECT_EQ(FormatTwoDecimals(0), QStringLiteral("0.00"));
    EXPECT_EQ(FormatDecimals(104857600.0 / 1024, 1), QStringLiteral("102,400.0"));
    EXPECT_EQ(FormatRate(99.93363, true), QStringLiteral("99.93%"));
    EXPECT_EQ(FormatRate(0, false), QString());
}

TEST(DbStatements, ParameterChangeStatements)
{
    EXPECT_EQ(ParameterChangeText("IMMEDIATE"), QStringLiteral("可能"));
    EXPECT_EQ(ParameterChangeText("DEFERRED"), QStringLiteral("遅延"));
    EXPECT_EQ(ParameterChangeText("FALSE"), QStringLiteral("不可"));
    EXPECT_EQ(ParameterChangeText("TRUE"), QString());
    EXPECT_EQ(ParameterChangeStatement("open_cursors", "450", "3", QStringLiteral("可能")),
              QStringLiteral("ALTER SYSTEM SET open_cursors=450"));
    EXPECT_EQ(ParameterChangeStatement("sort_area_size", "131072", "3", QStringLiteral("遅延")),
              QStringLiteral("ALTER SYSTEM SET sort_area_size=131072 DEFERRED"));
    // A string value is one literal whatever it holds.
    EXPECT_EQ(
        ParameterChangeStatement("cursor_sharing", "FORCE' SCOPE=SPFILE --", "2", QStringLiteral("可能")),
        QStringLiteral("ALTER SYSTEM SET cursor_sharing='FORCE'' SCOPE=SPFILE --'"));
}

TEST(DbStatements, RedoLogStatements)
{
    TqzRedoLogRequest group;
    group.FileName = QStringLiteral("/u01/redo04 a's.log");
    group.Size = QStringLiteral("50");
    group.Unit = QStringLiteral("MB");
    group.Group = QStringLiteral("4");
    EXPECT_EQ(RedoAddStatement(group),
              QStringLiteral("ALTER DATABASE ADD LOGFILE GROUP 4 '/u01/redo04 a''s.log' SIZE 50M"));
    group.Thread = QStringLiteral("1");
    group.Unit = QStringLiteral("B");
    group.Reuse = true;
    EXPECT_EQ(
        RedoAddStatement(group),
        QStringLiteral("ALTER DATABASE ADD LOGFILE THREAD 1 GROUP 4 '/u01/redo04 a''s.log' SIZE 50 REUSE"));

    TqzRedoLogRequest member;
    member.Mode = 2;
    member.FileName = QStringLiteral("/u02/redo03c.log");
    member.Group = QStringLiteral("3");
    member.Reuse = true;
    EXPECT_EQ(RedoAddStatement(member),
              QStringLiteral("ALTER DATABASE ADD LOGFILE MEMBER '/u02/redo03c.log' REUSE TO GROUP 3"));

    TqzRedoLogRequest rds;
    rds.Rds = true;
    rds.Size = QStringLiteral("100");
    rds.Unit = QStringLiteral("MB");
    EXPECT_EQ(RedoAddStatement(rds),
              QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.ADD_LOGFILE(104857600); END;"));
    rds.Size = QStringLiteral("3");
    rds.Unit = QStringLiteral("TB");
    EXPECT_EQ(RedoAddStatement(rds),
              QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.ADD_LOGFILE(3298534883328); END;"));

    EXPECT_EQ(RedoDropGroupStatement("2", false), QStringLiteral("ALTER DATABASE DROP LOGFILE GROUP 2"));
    EXPECT_EQ(RedoDropGroupStatement("2", true),
              QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.DROP_LOGFILE(2); END;"));
    EXPECT_EQ(RedoDropMemberStatement("/u02/it's.log"),
              QStringLiteral("ALTER DATABASE DROP LOGFILE MEMBER '/u02/it''s.log'"));
    EXPECT_EQ(RedoSwitchStatement(false), QStringLiteral("ALTER SYSTEM SWITCH LOGFILE"));
    EXPECT_EQ(RedoSwitchStatement(true), QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.SWITCH_LOGFILE; END;"));
}

TEST(DbStatements, MemoryStatementsPerScope)
{
    TqzMemoryChange change;
    const TqzMemoryRow changed4G{true, QStringLiteral("4G")};
    change.MemoryMax = changed4G;
    change.Memory = {true, QStringLiteral("3G")};
    change.Sga = {true, QStringLiteral("2048M")};
    change.Pga = {true, QStringLiteral("1G")};
    change.SharedPool = {true, QStringLiteral("256M")};
    change.BufferCache = {false, QStringLiteral("1G")};
    change.LargePool = {true, QStringLiteral("64M")};
    change.JavaPool = {true, QStringLiteral("32768K")};
    change.InMemory = {true, QStringLiteral("512M")};

    change.Scope = 0;
    EXPECT_EQ(MemoryStatements(change), QStringList({"ALTER SYSTEM SET MEMORY_MAX_TARGET = 4G SCOPE = SPFILE",
                                                     "ALTER SYSTEM SET MEMORY_TARGET = 3G SCOPE = SPFILE"}));
    change.Scope = 1;
    EXPECT_EQ(MemoryStatements(change), QStringList({"ALTER SYSTEM SET SGA_TARGET = 2048M",
                                                     "ALTER SYSTEM SET PGA_AGGREGATE_TARGET = 1G"}));
    change.Scope = 2;
    const QStringList individual = {
        "ALTER SYSTEM SET SHARED_POOL_SIZE = 256M", "ALTER SYSTEM SET LARGE_POOL_SIZE = 64M",
        "ALTER SYSTEM SET JAVA_POOL_SIZE = 32768K", "ALTER SYSTEM SET PGA_AGGREGATE_TARGET = 1G"};
    EXPECT_EQ(MemoryStatements(change), individual);
    change.InMemoryAllowed = true;
    QStringList withInMemory = individual;
    withInMemory.insert(3, "ALTER SYSTEM SET INMEMORY_SIZE = 512M SCOPE = SPFILE");
    EXPECT_EQ(MemoryStatements(change), withInMemory);

    EXPECT_EQ(UnitLetter("GB"), QStringLiteral("G"));
    EXPECT_EQ(UnitLetter("B"), QString());
    EXPECT_EQ(UnitMultiplier("GB"), 1073741824LL);
}

TEST(DbStatements, PdbLoggingScripts)
{
    struct Case
    {
        const char* What;
        TqzPdbLogging Chosen;
        TqzPdbLogging Last;
        QStringList Clauses;
    };
    const std::vector<Case> cases = {
        {"logging and force logging on",
         {true, true, false},
         {false, false, false},
         {" LOGGING ", " ENABLE FORCE LOGGING "}},
        {"force nologging while force logging was on",
         {true, false, true},
         {true, true, false},
         {" DISABLE FORCE LOGGING ", " ENABLE FORCE NOLOGGING "}},
        {"force logging while force nologging was on",
         {false, true, false},
         {true, false, true},
         {" NOLOGGING ", " DISABLE FORCE NOLOGGING ", " ENABLE FORCE LOGGING "}},
        {"force nologging off", {true, false, false}, {true, false, true}, {" DISABLE FORCE NOLOGGING "}},
        {"nothing changed", {true, false, false}, {true, false, false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QStringList expected;
        for (const QString& clause : c.Clauses)
            expected << "ALTER PLUGGABLE DATABASE QSPDB1"
                     << "  " + clause << "/";
        EXPECT_EQ(PdbLoggingScript("QSPDB1", 2, c.Chosen, c.Last), expected);
    }
    // A lower-case name keeps its case in quotes.
    EXPECT_EQ(PdbLoggingScript("pdb one", 0, {false, false, false}, {true, false, false}),
              QStringList({"ALTER PLUGGABLE DATABASE \"pdb one\"", " NOLOGGING ", "/"}));
}

TEST(DbStatements, HostilePluggableNamesAreQuoted)
{
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        EXPECT_EQ(PdbLoggingScript(h.name(), 1, {true, true, false}, {true, false, false}),
                  QStringList({"ALTER PLUGGABLE DATABASE " + h.quoted(), "  ENABLE FORCE LOGGING ", "/"}));
    }
}
