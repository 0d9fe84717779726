// The rollback segment editor's statements from its values: CREATE with the tablespace and
// storage as the script options ask, ALTER holding only what changed with online before and
// offline after it, OPTIMAL NULL for an emptied optimal size, hostile names quoted.

#include "admin/rollbackddl.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

namespace {

TqzRollbackValues Rbs()
{
    TqzRollbackValues v;
    v.Name = QStringLiteral("RBS1");
    v.Tablespace = QStringLiteral("RBS");
    return v;
}

} // namespace

TEST(RollbackDdl, CreateWritesWhatTheBoxesHoldAndTheOptionsAsk)
{
    const struct
    {
        const char* what;
        TqzRollbackValues values;
        bool tablespace;
        bool storage;
        QStringList lines;
    } cases[] = {
        {"name alone", Rbs(), true, true, {"CREATE ROLLBACK SEGMENT RBS1", "TABLESPACE RBS", "/"}},
        {"public and online",
         [] {
             auto v = Rbs();
             v.Public = v.Online = true;
             return v;
         }(),
         true,
         true,
         {"CREATE PUBLIC ROLLBACK SEGMENT RBS1", "TABLESPACE RBS", "/", "ALTER ROLLBACK SEGMENT RBS1 ONLINE",
          "/"}},
        {"all the storage with units",
         [] {
             auto v = Rbs();
             v.Initial = {"1", "MB"};
             v.Next = {"512", "KB"};
             v.MinExtents = "2";
             v.MaxExtents = "121";
             v.Optimal = {"4", "GB"};
             return v;
         }(),
         true,
         true,
         {"CREATE ROLLBACK SEGMENT RBS1", "TABLESPACE RBS",
          "STORAGE(INITIAL 1M NEXT 512K MINEXTENTS 2 MAXEXTENTS 121 OPTIMAL 4G)", "/"}},
        {"bytes take no letter, a zero optimal size none at all",
         [] {
             auto v = Rbs();
             v.Next = {"8192", "B"};
             v.Optimal = {"0", "MB"};
             return v;
         }(),
         true,
         true,
         {"CREATE ROLLBACK SEGMENT RBS1", "TABLESPACE RBS", "STORAGE( NEXT 8192)", "/"}},
        {"script without tablespace and storage",
         [] {
             auto v = Rbs();
             v.Initial = {"1", "MB"};
             return v;
         }(),
         false,
         false,
         {"CREATE ROLLBACK SEGMENT RBS1", "/"}},
        {"a blank tablespace is left out",
         [] {
             auto v = Rbs();
             v.Tablespace = " ";
             return v;
         }(),
         true,
         true,
         {"CREATE ROLLBACK SEGMENT RBS1", "/"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RollbackCreateLines(c.values, c.tablespace, c.storage), c.lines) << c.what;
}

TEST(RollbackDdl, AlterHoldsOnlyWhatChanged)
{
    const struct
    {
        const char* what;
        TqzRollbackValues values;
        QStringList lines;
    } cases[] = {
        {"nothing changed",
         [] {
             auto v = Rbs();
             v.Initial = {"1", "MB"};
             v.Online = true;
             return v;
         }(),
         {}},
        {"online comes before the storage",
         [] {
             auto v = Rbs();
             v.Online = v.OnlineChanged = true;
             v.Next = {"2", "MB", true};
             return v;
         }(),
         {"ALTER ROLLBACK SEGMENT RBS1 ONLINE", "/", "ALTER ROLLBACK SEGMENT RBS1", "STORAGE( NEXT 2M)",
          "/"}},
        {"offline comes after it",
         [] {
             auto v = Rbs();
             v.OnlineChanged = true;
             v.MaxExtents = "99";
             v.MaxExtentsChanged = true;
             return v;
         }(),
         {"ALTER ROLLBACK SEGMENT RBS1", "STORAGE( MAXEXTENTS 99)", "/",
          "ALTER ROLLBACK SEGMENT RBS1 OFFLINE", "/"}},
        {"an emptied optimal size is NULL, an emptied number is left out",
         [] {
             auto v = Rbs();
             v.Optimal = {"", "MB", true};
             v.Initial = {"", "MB", true};
             v.MinExtentsChanged = true;
             return v;
         }(),
         {"ALTER ROLLBACK SEGMENT RBS1", "STORAGE( OPTIMAL NULL)", "/"}},
        {"every changed size in order",
         [] {
             auto v = Rbs();
             v.Initial = {"10", "TB", true};
             v.Next = {"3", "KB", true};
             v.MinExtents = "1";
             v.MinExtentsChanged = true;
             v.Optimal = {"7", "MB", true};
             return v;
         }(),
         {"ALTER ROLLBACK SEGMENT RBS1", "STORAGE(INITIAL 10T NEXT 3K MINEXTENTS 1 OPTIMAL 7M)", "/"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RollbackAlterLines(c.values), c.lines) << c.what;
}

TEST(RollbackDdl, HostileNamesAreQuoted)
{
    for (const HostileName& name : kHostileNames) {
        auto v = Rbs();
        v.Name = name.name();
        v.Tablespace = name.name();
        v.Online = v.OnlineChanged = true;
        const QString quoted = name.quoted();
        EXPECT_EQ(RollbackCreateLines(v, true, false),
                  QStringList({"CREATE ROLLBACK SEGMENT " + quoted, "TABLESPACE " + quoted, "/",
                               "ALTER ROLLBACK SEGMENT " + quoted + " ONLINE", "/"}))
            << name.Name;
        EXPECT_EQ(RollbackStatusStatement(v.Name, false), "ALTER ROLLBACK SEGMENT " + quoted + " OFFLINE");
    }
}
