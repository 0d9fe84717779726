// The materialized view editor's statements as exact text: CREATE with its clause order and
// schedule rules, ALTER with the restated mode, NEXT NULL and the compression moves, the rule
// between ALTER and re-create, and the refresh block.

#include "editors/schema/mviewddl.h"

#include <gtest/gtest.h>

namespace {

TqzMViewTextFormat Format(int dbVerEx = 19000000)
{
    TqzMViewTextFormat format;
    format.DBVerEx = dbVerEx;
    return format;
}

TqzMViewDef Def(int method, TMViewMode mode, const QString& start = QString(),
                const QString& next = QString())
{
    TqzMViewDef def;
    def.Method = method;
    def.Mode = mode;
    def.StartDate = start;
    def.NextDate = next;
    def.Query = QStringLiteral("SELECT A, B\nFROM S.T");
    return def;
}

TEST(MViewDDL, NewFastOnDemandViewWithAStartAndANextDate)
{
    const QStringList lines = MViewCreateLines(
        Def(1, TMViewMode::Demand, "2024/01/01 06:00:00", "SYSDATE + 1"), "S.MV1", {}, {}, Format(12020001));
    const QStringList expected{
        "CREATE MATERIALIZED VIEW S.MV1",
        "REFRESH FAST ON DEMAND",
        "START WITH TO_DATE('2024/01/01 06:00:00', 'yyyy/MM/dd hh24:mi:ss') NEXT SYSDATE + 1",
        "AS",
        "SELECT A, B",
        "FROM S.T",
        "/",
    };
    EXPECT_EQ(lines, expected);
}

TEST(MViewDDL, StartTexts)
{
    struct Case
    {
        const char* start;
        const char* expected;
    };
    const QList<Case> cases{
        {"SYSDATE + 1/24", "START WITH SYSDATE + 1/24 "},
        {"trunc(sysdate)+1", "START WITH trunc(sysdate)+1 "},
        {"2024/01/01", "START WITH TO_DATE('2024/01/01', 'yyyy/MM/dd') "},
        {" 2024/01/01 ", "START WITH TO_DATE('2024/01/01', 'yyyy/MM/dd') "},
        {"2024/01/01 06:00:00", "START WITH TO_DATE('2024/01/01 06:00:00', 'yyyy/MM/dd hh24:mi:ss') "},
        // A quote typed into the date cannot end the literal.
        {"2024/01/01'); DROP", "START WITH TO_DATE('2024/01/01''); DROP', 'yyyy/MM/dd hh24:mi:ss') "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(MViewStartText(c.start, Format()), c.expected);
    }
}

TEST(MViewDDL, CreateClauseOrderWithStorageInMemoryUpdatableAndQueryComputation)
{
    TqzMViewDef def = Def(2, TMViewMode::Demand, QString(), QString());
    def.Updatable = true;
    def.QueryComputation = true;
    const QStringList lines =
        MViewCreateLines(def, "MV2", {"INMEMORY"}, {"PCTFREE 5", "TABLESPACE USERS"}, Format(12020001));
    const QStringList expected{"CREATE MATERIALIZED VIEW MV2",
                               "INMEMORY",
                               "PCTFREE 5",
                               "TABLESPACE USERS",
                               "REFRESH FORCE ON DEMAND",
                               "FOR UPDATE",
                               "ENABLE ON QUERY COMPUTATION",
                               "AS",
                               "SELECT A, B",
                               "FROM S.T",
                               "/"};
    EXPECT_EQ(lines, expected);
    // Before 12.2 there is no query computation; an ON COMMIT view has no schedule.
    EXPECT_FALSE(
        MViewCreateLines(def, "MV2", {}, {}, Format(12010002)).contains("ENABLE ON QUERY COMPUTATION"));
    const QStringList commit =
        MViewCreateLines(Def(0, TMViewMode::Commit, "2024/01/01", "SYSDATE + 1"), "MV3", {}, {}, Format());
    EXPECT_EQ(commit.mid(0, 3),
              (QStringList{"CREATE MATERIALIZED VIEW MV3", "REFRESH COMPLETE ON COMMIT", "AS"}));
    // A NEVER mode writes the method alone.
    EXPECT_EQ(MViewCreateLines(Def(0, TMViewMode::None), "MV4", {}, {}, Format()).at(1), "REFRESH COMPLETE");
}

TEST(MViewDDL, AlterRestatesTheModeAndTheSchedule)
{
    struct Case
    {
        const char* name;
        TqzMViewDef def;
        QStringList storage;
        TMViewCompressMove move;
        int dbVerEx;
        QStringList expected;
    };
    const QString head = "ALTER MATERIALIZED VIEW S.MV1";
    const QList<Case> cases{
        {"only PCTFREE of an ON DEMAND view with a start",
         Def(0, TMViewMode::Demand, "2024/01/01", "SYSDATE + 1"),
         {"PCTFREE 20"},
         TMViewCompressMove::None,
         12010002,
         {head, "PCTFREE 20", "REFRESH  ON DEMAND",
          "START WITH TO_DATE('2024/01/01', 'yyyy/MM/dd') NEXT SYSDATE + 1", "/"}},
        {"an emptied next date",
         Def(0, TMViewMode::Demand, "2024/01/01 06:00:00", "  "),
         {},
         TMViewCompressMove::None,
         12010002,
         {head, "REFRESH  ON DEMAND",
          "START WITH TO_DATE('2024/01/01 06:00:00', 'yyyy/MM/dd hh24:mi:ss') NEXT NULL", "/"}},
        {"no start leaves the schedule alone; 12.2 states query computation",
         Def(0, TMViewMode::Demand, "", "SYSDATE + 1"),
         {},
         TMViewCompressMove::None,
         12020001,
         {head, "REFRESH  ON DEMAND", "DISABLE ON QUERY COMPUTATION", "/"}},
        {"ON COMMIT restates its mode only",
         Def(0, TMViewMode::Commit, "2024/01/01", "SYSDATE + 1"),
         {},
         TMViewCompressMove::None,
         12020001,
         {head, "REFRESH  ON COMMIT", "/"}},
        {"compression off moves before the main statement",
         Def(0, TMViewMode::Commit),
         {"NOCOMPRESS"},
         TMViewCompressMove::NoCompress,
         9020003,
         {head, "MOVE NOCOMPRESS", "/", head, "NOCOMPRESS", "REFRESH  ON COMMIT", "/"}},
        {"compression on moves after it",
         Def(0, TMViewMode::Commit),
         {"COMPRESS"},
         TMViewCompressMove::Compress,
         9020003,
         {head, "COMPRESS", "REFRESH  ON COMMIT", "/", head, "MOVE COMPRESS", "/"}},
        {"before 9.2.0.3 nothing moves",
         Def(0, TMViewMode::Commit),
         {"COMPRESS"},
         TMViewCompressMove::Compress,
         9020002,
         {head, "COMPRESS", "REFRESH  ON COMMIT", "/"}},
        {"a NEVER mode without a storage change writes nothing",
         Def(0, TMViewMode::None),
         {},
         TMViewCompressMove::None,
         19000000,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MViewAlterLines(c.def, c.storage, c.move, "S", "MV1", Format(c.dbVerEx)), c.expected);
    }
}

TEST(MViewDDL, WhatCannotBeAlteredReCreates)
{
    const TqzMViewDef loaded = Def(0, TMViewMode::Demand, "2024/01/01", "SYSDATE + 1");
    struct Case
    {
        const char* name;
        std::function<void(TqzMViewDef&)> change;
        bool create;
    };
    const QList<Case> cases{
        {"nothing", [](TqzMViewDef&) {}, false},
        {"the method", [](TqzMViewDef& d) { d.Method = 1; }, true},
        {"the mode", [](TqzMViewDef& d) { d.Mode = TMViewMode::Commit; }, true},
        {"FOR UPDATE", [](TqzMViewDef& d) { d.Updatable = true; }, true},
        {"the query", [](TqzMViewDef& d) { d.Query += " WHERE 1 = 1"; }, true},
        {"the schedule", [](TqzMViewDef& d) { d.NextDate = "SYSDATE + 2"; }, false},
        {"query computation", [](TqzMViewDef& d) { d.QueryComputation = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TqzMViewDef edited = loaded;
        c.change(edited);
        EXPECT_EQ(MViewNeedsCreate(loaded, edited), c.create);
    }
}

TEST(MViewDDL, DropAndRefreshNameTheViewSafely)
{
    EXPECT_EQ(MViewDropLines("S", "MV1"), (QStringList{"DROP MATERIALIZED VIEW S.MV1", "/"}));
    EXPECT_EQ(MViewRefreshBlock("S", "MV1"), "BEGIN DBMS_MVIEW.REFRESH('S.MV1'); END;");
    // A name holding a quote stays inside the literal.
    EXPECT_EQ(MViewRefreshBlock("S", "a'b"), "BEGIN DBMS_MVIEW.REFRESH('S.\"a''b\"'); END;");
}

TEST(MViewModel, DatesShowTheTimeUnlessMidnight)
{
    EXPECT_EQ(MViewDateText(QDateTime(QDate(2026, 4, 2), QTime(2, 0)), "yyyy/MM/dd", "HH:mm:ss"),
              "2026/04/02 02:00:00");
    EXPECT_EQ(MViewDateText(QDateTime(QDate(2026, 4, 2), QTime(0, 0)), "yyyy/MM/dd", "HH:mm:ss"),
              "2026/04/02");
    EXPECT_EQ(MViewDateText(QDateTime(), "yyyy/MM/dd", "HH:mm:ss"), "");
    EXPECT_EQ(MViewMethodOfWord("FORCE"), 2);
    EXPECT_EQ(MViewMethodOfWord("NEVER"), -1);
    EXPECT_EQ(MViewModeOfWord("STATEMENT"), TMViewMode::Statement);
    EXPECT_EQ(MViewModeOfWord("NEVER"), TMViewMode::None);
}

} // namespace
