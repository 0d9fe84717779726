// The TABLESPACE editor's statements as exact text: CREATE of each type (the five-line minimum,
// file lines with commas and the nine-blank indent, autoextend, default storage, local and
// uniform extents, temporary UNIFORM, undo, script options, the database naming the files),
// ALTER holding only what changed (new files before resizes, AUTOEXTEND OFF), the drop before
// a re-create, the contents page's drops, hostile names quoted.

#include "admin/tablespaceddl.h"
#include "common/qzobjtype.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

namespace {

TqzTablespaceFile File(const char* name, const char* size, bool autoExtend = false,
                       const char* increment = "0", const char* maximum = "0")
{
    return {QString::fromUtf8(name), QString::fromLatin1(size), autoExtend, QString::fromLatin1(increment),
            QString::fromLatin1(maximum)};
}

TqzTablespaceDef Def(int type = ttPermanent)
{
    TqzTablespaceDef def;
    def.Name = QStringLiteral("TS1");
    def.Type = type;
    def.Files = {File("/u01/ts1_01.dbf", "100"), File("", "")};
    return def;
}

const TqzTablespaceTarget kOracle19{190000, false, false, true, true};

QStringList Lines(std::initializer_list<const char*> lines)
{
    QStringList list;
    for (const char* line : lines)
        list << QString::fromUtf8(line);
    return list;
}

TEST(TablespaceDDL, CreateCases)
{
    struct Case
    {
        const char* Title;
        std::function<void(TqzTablespaceDef&, TqzTablespaceTarget&)> Change;
        QStringList Expected;
    };
    const Case cases[] = {
        {"the five-line minimum", [](TqzTablespaceDef&, TqzTablespaceTarget&) {},
         Lines({"CREATE TABLESPACE TS1", "DATAFILE '/u01/ts1_01.dbf' SIZE 100M REUSE ", "LOGGING", "ONLINE",
                "/"})},
        {"two files: a comma, then nine blanks",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.Files = {File("/u01/a.dbf", "100"), File("/u01/b.dbf", "50"), File("", "")};
         },
         Lines({"CREATE TABLESPACE TS1", "DATAFILE '/u01/a.dbf' SIZE 100M REUSE ,",
                "         '/u01/b.dbf' SIZE 50M REUSE ", "LOGGING", "ONLINE", "/"})},
        {"autoextend without a maximum, with one, and with an increment of 0",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.Files = {File("/u01/a.dbf", "100", true, "10", ""),
                        File("/u01/b.dbf", "5", true, " 2 ", "300"),
                        File("/u01/c.dbf", "5", true, "0", "300"), File("", "")};
         },
         Lines({"CREATE TABLESPACE TS1",
                "DATAFILE '/u01/a.dbf' SIZE 100M REUSE AUTOEXTEND ON NEXT 10M MAXSIZE UNLIMITED,",
                "         '/u01/b.dbf' SIZE 5M REUSE AUTOEXTEND ON NEXT 2M MAXSIZE 300M ,",
                "         '/u01/c.dbf' SIZE 5M REUSE ", "LOGGING", "ONLINE", "/"})},
        {"UNLIMITED typed as the maximum",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.Files = {File("/u01/a.dbf", "1", true, "1", "UNLIMITED")};
         },
         Lines({"CREATE TABLESPACE TS1",
                "DATAFILE '/u01/a.dbf' SIZE 1M REUSE AUTOEXTEND ON NEXT 1M MAXSIZE UNLIMITED", "LOGGING",
                "ONLINE", "/"})},
        {"dictionary managed: storage without INITIAL starts with a blank",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.ExtentManagement = 0;
             d.Next = {QStringLiteral("64"), QStringLiteral("KB")};
             d.MinExtents = QStringLiteral("1");
             d.PctIncrease = QStringLiteral("0");
             d.Minimum = {QStringLiteral("2"), QStringLiteral("MB")};
             d.Logging = false;
             d.Online = false;
         },
         Lines({"CREATE TABLESPACE TS1", "DATAFILE '/u01/ts1_01.dbf' SIZE 100M REUSE ",
                "DEFAULT STORAGE( NEXT 64K MINEXTENTS 1 PCTINCREASE 0)", "MINIMUM EXTENT 2M", "NOLOGGING",
                "OFFLINE", "EXTENT MANAGEMENT DICTIONARY", "/"})},
        {"local with automatic allocation, block size, segment space",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.ExtentManagement = 1;
             d.Init = {QStringLiteral("1"), QStringLiteral("MB")}; // ignored: not dictionary managed
             d.BlockSize = {QStringLiteral("8"), QStringLiteral("KB")};
             d.SegmentManagement = 0;
         },
         Lines({"CREATE TABLESPACE TS1", "DATAFILE '/u01/ts1_01.dbf' SIZE 100M REUSE ", "LOGGING", "ONLINE",
                "BLOCKSIZE 8K", "EXTENT MANAGEMENT LOCAL AUTOALLOCATE", "SEGMENT SPACE MANAGEMENT AUTO",
                "/"})},
        {"local uniform 1 MB, manual segment space",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.ExtentManagement = 1;
             d.LocalSize = {QStringLiteral("1"), QStringLiteral("MB")};
             d.SegmentManagement = 1;
         },
         Lines({"CREATE TABLESPACE TS1", "DATAFILE '/u01/ts1_01.dbf' SIZE 100M REUSE ", "LOGGING", "ONLINE",
                "EXTENT MANAGEMENT LOCAL UNIFORM SIZE 1M", "SEGMENT SPACE MANAGEMENT MANUAL", "/"})},
        {"temporary with a uniform size: TEMPFILE, UNIFORM SIZE and nothing else",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.Type = ttTemporary;
             d.ExtentManagement = 1;
             d.LocalSize = {QStringLiteral("1"), QStringLiteral("MB")};
         },
         Lines({"CREATE TEMPORARY TABLESPACE TS1", "TEMPFILE '/u01/ts1_01.dbf' SIZE 100M REUSE ",
                "UNIFORM SIZE 1M", "/"})},
        {"temporary without a uniform size",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) { d.Type = ttTemporary; },
         Lines({"CREATE TEMPORARY TABLESPACE TS1", "TEMPFILE '/u01/ts1_01.dbf' SIZE 100M REUSE ", "/"})},
        {"undo with its management lines",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.Type = ttUndo;
             d.ExtentManagement = 1;
             d.SegmentManagement = 1;
         },
         Lines({"CREATE UNDO TABLESPACE TS1", "DATAFILE '/u01/ts1_01.dbf' SIZE 100M REUSE ",
                "EXTENT MANAGEMENT LOCAL AUTOALLOCATE", "SEGMENT SPACE MANAGEMENT MANUAL", "/"})},
        {"no type chosen: permanent, DATAFILE",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) { d.Type = ttNone; },
         Lines({"CREATE TABLESPACE TS1", "DATAFILE '/u01/ts1_01.dbf' SIZE 100M REUSE ", "LOGGING", "ONLINE",
                "/"})},
        {"script output without storage and logging options",
         [](TqzTablespaceDef& d, TqzTablespaceTarget& t) {
             d.ExtentManagement = 0;
             d.Init = {QStringLiteral("64"), QStringLiteral("KB")};
             d.Minimum = {QStringLiteral("64"), QStringLiteral("KB")};
             t.Script = true;
             t.Storage = false;
             t.CacheLog = false;
         },
         Lines({"CREATE TABLESPACE TS1", "DATAFILE '/u01/ts1_01.dbf' SIZE 100M REUSE ", "ONLINE",
                "EXTENT MANAGEMENT DICTIONARY", "/"})},
        {"the database names the files: sizes only",
         [](TqzTablespaceDef& d, TqzTablespaceTarget& t) {
             t.Rds = true;
             d.Files = {File("", "100", true, "10", ""), File("", "20")};
             d.SegmentManagement = 0;
         },
         Lines({"CREATE TABLESPACE TS1", "DATAFILE SIZE 100M AUTOEXTEND ON NEXT 10M MAXSIZE UNLIMITED,",
                "         SIZE 20M ", "LOGGING", "ONLINE", "SEGMENT SPACE MANAGEMENT AUTO", "/"})},
        {"an 8.0 database: no block size, no management lines",
         [](TqzTablespaceDef& d, TqzTablespaceTarget& t) {
             t.DBVer = 80000;
             d.BlockSize = {QStringLiteral("8"), QStringLiteral("KB")};
             d.ExtentManagement = 1;
         },
         Lines({"CREATE TABLESPACE TS1", "DATAFILE '/u01/ts1_01.dbf' SIZE 100M REUSE ", "LOGGING", "ONLINE",
                "/"})},
    };
    for (const Case& c : cases) {
        TqzTablespaceDef def = Def();
        TqzTablespaceTarget target = kOracle19;
        c.Change(def, target);
        EXPECT_EQ(TablespaceCreateLines(def, target), c.Expected) << c.Title;
    }
}

TEST(TablespaceDDL, InMemoryClausesFollowOnlyAPermanentTablespace)
{
    const QStringList inMemory{QStringLiteral("DEFAULT INMEMORY")};
    TqzTablespaceDef def = Def();
    EXPECT_EQ(TablespaceCreateLines(def, kOracle19, inMemory).mid(4),
              (QStringList{QStringLiteral("DEFAULT INMEMORY"), QStringLiteral("/")}));
    def.Type = ttNone;
    EXPECT_FALSE(
        TablespaceCreateLines(def, kOracle19, inMemory).contains(QStringLiteral("DEFAULT INMEMORY")));
}

TEST(TablespaceDDL, AlterCases)
{
    struct Case
    {
        const char* Title;
        std::function<void(TqzTablespaceDef&, TqzTablespaceTarget&)> Change;
        QStringList Expected;
        bool LoadedOffline = false;
    };
    const Case cases[] = {
        {"nothing changed", [](TqzTablespaceDef&, TqzTablespaceTarget&) {}, {}},
        {"a file added and the first resized: ADD before RESIZE",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.Files[0].Size = QStringLiteral("150");
             d.Files[1] = File("/u01/ts1_02.dbf", " 20 ", true, "5", "");
             d.Files << File("", "");
         },
         Lines({"ALTER TABLESPACE TS1 ADD DATAFILE '/u01/ts1_02.dbf' SIZE 20M AUTOEXTEND ON NEXT 5M MAXSIZE "
                "UNLIMITED",
                "/", "ALTER DATABASE DATAFILE '/u01/ts1_01.dbf' RESIZE 150M", "/"})},
        {"autoextend unchecked",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) { d.Files[0].AutoExtend = false; },
         Lines({"ALTER DATABASE DATAFILE '/u01/ts1_01.dbf' AUTOEXTEND OFF", "/"})},
        {"only the maximum changed: the whole clause again",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) { d.Files[0].Maximum = QStringLiteral("500"); },
         Lines({"ALTER DATABASE DATAFILE '/u01/ts1_01.dbf' AUTOEXTEND ON NEXT 10M MAXSIZE 500M", "/"})},
        {"logging, storage, minimum, read only, offline in that order",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.ReadOnly = true;
             d.Online = false;
             d.Logging = false;
             d.Next = {QStringLiteral("128"), QStringLiteral("KB")};
             d.Minimum = {QStringLiteral("1"), QStringLiteral("MB")};
         },
         Lines({"ALTER TABLESPACE TS1 NOLOGGING", "/", "ALTER TABLESPACE TS1 DEFAULT STORAGE( NEXT 128K)",
                "/", "ALTER TABLESPACE TS1 MINIMUM EXTENT 1M", "/", "ALTER TABLESPACE TS1 READ ONLY", "/",
                "ALTER TABLESPACE TS1 OFFLINE", "/"})},
        {"taken offline with a file resized and one added: the files first, OFFLINE last",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.Online = false;
             d.Files[0].Size = QStringLiteral("150");
             d.Files[1] = File("/u01/ts1_02.dbf", "20");
             d.Files << File("", "");
         },
         Lines({"ALTER TABLESPACE TS1 ADD DATAFILE '/u01/ts1_02.dbf' SIZE 20M ", "/",
                "ALTER DATABASE DATAFILE '/u01/ts1_01.dbf' RESIZE 150M", "/", "ALTER TABLESPACE TS1 OFFLINE",
                "/"})},
        {"brought back online with a file resized: ONLINE first",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.Online = true;
             d.Files[0].Size = QStringLiteral("150");
         },
         Lines({"ALTER TABLESPACE TS1 ONLINE", "/", "ALTER DATABASE DATAFILE '/u01/ts1_01.dbf' RESIZE 150M",
                "/"}),
         true},
        {"a temp file resized",
         [](TqzTablespaceDef& d, TqzTablespaceTarget&) {
             d.Type = ttTemporary;
             d.Files[0].Size = QStringLiteral("200");
         },
         Lines({"ALTER DATABASE TEMPFILE '/u01/ts1_01.dbf' RESIZE 200M", "/"})},
        {"the database names the files: the tablespace is resized",
         [](TqzTablespaceDef& d, TqzTablespaceTarget& t) {
             t.Rds = true;
             d.Files[0].Size = QStringLiteral("300");
             d.Files[0].AutoExtend = false;
         },
         Lines({"ALTER TABLESPACE TS1 RESIZE 300M", "/", "ALTER TABLESPACE TS1 AUTOEXTEND OFF", "/"})},
    };
    for (const Case& c : cases) {
        TqzTablespaceDef saved = Def();
        saved.Files = {File("/u01/ts1_01.dbf", "100", true, "10", "UNLIMITED"), File("", "")};
        TqzTablespaceTarget target = kOracle19;
        saved.Online = !c.LoadedOffline;
        TqzTablespaceDef now = saved;
        c.Change(now, target);
        if (target.Rds)
            saved.Files.removeLast(); // no row for a new file
        if (now.Type != saved.Type)
            saved.Type = now.Type; // a type change never reaches the alter builder
        EXPECT_EQ(TablespaceAlterLines(now, saved, target), c.Expected) << c.Title;
    }
}

TEST(TablespaceDDL, DropBeforeRecreateAndDelete)
{
    EXPECT_EQ(TablespaceDropLines(QStringLiteral("TS1")),
              Lines({"ALTER TABLESPACE TS1 OFFLINE", "/", "DROP TABLESPACE TS1", "/"}));
    EXPECT_EQ(TablespaceDeleteStatement(QStringLiteral("TS1"), false, false), "DROP TABLESPACE TS1");
    // CASCADE CONSTRAINTS alone writes nothing: it belongs to INCLUDING CONTENTS.
    EXPECT_EQ(TablespaceDeleteStatement(QStringLiteral("TS1"), false, true), "DROP TABLESPACE TS1");
    EXPECT_EQ(TablespaceDeleteStatement(QStringLiteral("TS1"), true, true),
              "DROP TABLESPACE TS1 INCLUDING CONTENTS CASCADE CONSTRAINTS");
}

TEST(TablespaceDDL, SegmentDrops)
{
    struct Case
    {
        int Type;
        TqzSegmentDropOptions Options;
        const char* Expected;
    } cases[] = {
        {otTable, {}, "DROP TABLE TEA.ORDERS"},
        {otTable, {false, true, true}, "DROP TABLE TEA.ORDERS CASCADE CONSTRAINTS PURGE"},
        {otIndex, {true, true, true}, "DROP INDEX TEA.ORDERS"},
        {otCluster, {false, true, false}, "DROP CLUSTER TEA.ORDERS"},
        {otCluster, {true, true, false}, "DROP CLUSTER TEA.ORDERS INCLUDING TABLES CASCADE CONSTRAINTS"},
        {otMaterializedView, {}, "DROP MATERIALIZED VIEW TEA.ORDERS"},
        {otRollbackSegment, {}, "DROP ROLLBACK SEGMENT ORDERS"},
        {-1, {}, ""},
        {otView, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentDropStatement(c.Type, QStringLiteral("TEA"), QStringLiteral("ORDERS"), c.Options),
                  QString::fromLatin1(c.Expected))
            << c.Type;
    EXPECT_TRUE(IsGoneObjectError(QStringLiteral("ORA-00942: table or view does not exist")));
    EXPECT_TRUE(IsGoneObjectError(QStringLiteral("ORA-01418: specified index does not exist")));
    EXPECT_FALSE(IsGoneObjectError(QStringLiteral("ORA-02449: unique/primary keys in table referenced")));
}

TEST(TablespaceDDL, FileGridCells)
{
    struct Case
    {
        const char* Title;
        QStringList Values; // name, free KB, size KB, status, increment KB, max KB, max KB by blocks, auto
        double BlockKB;
        QStringList Cells;
    } cases[] = {
        {"100 MB with 25 MB free",
         {"/u01/a.dbf", "25600", "102400", "AVAILABLE", "0", "0", "0", "NO"},
         8,
         {"/u01/a.dbf", "100", "", "0", "0", "75", "750", "25", "AVAILABLE"}},
        {"autoextend up to 4194302 blocks of 8 KB: UNLIMITED",
         {"/u01/b.dbf", "", "5120", "ONLINE", "1280", "33554416", "33554416", "YES"},
         8,
         {"/u01/b.dbf", "5", "1", "1", "UNLIMITED", "5", "1000", "0", "ONLINE"}},
        {"one block short of the limit: a number, truncated",
         {"/u01/c.dbf", "1024", "2048", "ONLINE", "10240", "0", "33554391", "YES"},
         8,
         {"/u01/c.dbf", "2", "1", "10", "32767", "1", "500", "1", "ONLINE"}},
        {"halves go to even; no block size: no UNLIMITED",
         {"/u01/d.dbf", "1536", "2560", "ONLINE", "2560", "0", "33554416", "YES"},
         0,
         {"/u01/d.dbf", "2", "1", "2", "32767", "1", "400", "2", "ONLINE"}},
        {"an empty file",
         {"/u01/e.dbf", "0", "0", "ONLINE", "0", "0", "0", "NO"},
         8,
         {"/u01/e.dbf", "0", "", "0", "0", "0", "0", "0", "ONLINE"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TablespaceFileCells(c.Values, c.BlockKB), c.Cells) << c.Title;
}

TEST(TablespaceDDL, HostileNamesAreQuotedInEveryStatement)
{
    for (const HostileName& h : kHostileNames) {
        TqzTablespaceDef def = Def();
        def.Name = h.name();
        def.Files = {File(h.Name, "10"), File("", "")};
        const QString literal = QStringLiteral("'") +
                                h.name().replace(QLatin1Char('\''), QStringLiteral("''")) +
                                QStringLiteral("'");
        EXPECT_EQ(TablespaceCreateLines(def, kOracle19).mid(0, 2),
                  (QStringList{QStringLiteral("CREATE TABLESPACE ") + h.quoted(),
                               QStringLiteral("DATAFILE ") + literal + QStringLiteral(" SIZE 10M REUSE ")}))
            << h.Name;
        TqzTablespaceDef now = def;
        now.Files[0].Size = QStringLiteral("20");
        now.Files[1] = File(h.Name, "5");
        EXPECT_EQ(
            TablespaceAlterLines(now, def, kOracle19),
            (QStringList{QStringLiteral("ALTER TABLESPACE ") + h.quoted() + QStringLiteral(" ADD DATAFILE ") +
                             literal + QStringLiteral(" SIZE 5M "),
                         QStringLiteral("/"),
                         QStringLiteral("ALTER DATABASE DATAFILE ") + literal + QStringLiteral(" RESIZE 20M"),
                         QStringLiteral("/")}))
            << h.Name;
        EXPECT_EQ(TablespaceDropLines(h.name()).at(2), QStringLiteral("DROP TABLESPACE ") + h.quoted());
        EXPECT_EQ(SegmentDropStatement(otIndex, h.name(), h.name(), {}),
                  QStringLiteral("DROP INDEX ") + h.quoted() + QLatin1Char('.') + h.quoted());
    }
}

} // namespace
