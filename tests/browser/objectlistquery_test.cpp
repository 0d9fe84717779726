// The object list's queries, columns, owner conditions and find patterns, and the tree's
// type folders and node rules, without a window.

#include "browser/objectlistquery.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"

#include "../platform/db/objectlistqueries.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Version
{
    int dbVer;
    int dbVerEx;
};

// The entries fall on both sides of the version branches in the SQL texts: before 8.0, 8.0, 9.2,
// 10.1, both 12.1 releases and 19. A new entry changes the total that the first test expects.
const Version kVersions[] = {{70300, 7030000},   {80000, 8000000},   {90200, 9020008},  {100100, 10010002},
                             {120100, 12010001}, {120100, 12010002}, {190000, 19000000}};

// Between them these patterns reach each return of DictionaryTestQuery: "%" stands for a list of
// all types, and PROCEDURE, PACKAGE BODY and JAVA SOURCE have no text of their own and end in
// GenericOther.
const char* const kTypes[] = {"%",
                              "TABLE",
                              "VIEW",
                              "INDEX",
                              "TRIGGER",
                              "SEQUENCE",
                              "CLUSTER",
                              "SYNONYM",
                              "PROCEDURE",
                              "PACKAGE BODY",
                              "JAVA SOURCE",
                              "MATERIALIZED VIEW",
                              "MATERIALIZED VIEW LOG",
                              "REFRESH GROUP",
                              "DATABASE LINK",
                              "CONSTRAINT"};

// The dictionary tests run these texts on the sample database; the program must send the
// same ones.
QString DictionaryTestQuery(const TObjectListRequest& r)
{
    // Fragment is not part of ListQuery; it goes to TypeSpecific as an argument. The generic texts
    // therefore come out the same with and without it, and BuildObjectListQuery has to match that.
    dbtest::ListQuery q;
    q.dbVer = r.DBVer;
    q.dbVerEx = r.DBVerEx;
    q.dbaMode = r.DBAMODE;
    q.ownerCondition = r.OwnerCondition;
    q.name = r.Name;
    const QString& type = r.TypePattern;
    // These types have a text of their own only when TreeData is set. Without it they fall through
    // to the generic texts below.
    static const QStringList optional = {"TABLE", "INDEX", "TRIGGER", "SEQUENCE", "CLUSTER", "SYNONYM"};
    static const QStringList always = {"MATERIALIZED VIEW", "MATERIALIZED VIEW LOG", "REFRESH GROUP",
                                       "DATABASE LINK", "CONSTRAINT"};
    // This check has to come first: TABLE, INDEX and TRIGGER also match the generic tests further
    // down, so with TreeData set they would otherwise get the plain text.
    if (always.contains(type) || (r.TreeData && optional.contains(type)))
        return dbtest::TypeSpecific(q, type, r.Fragment);
    if (type == "%")
        return dbtest::GenericAllTypes(q);
    if (type == "TABLE" || type == "VIEW")
        return dbtest::GenericTableOrView(q, type);
    if (type == "INDEX" || type == "TRIGGER")
        return dbtest::GenericIndexOrTrigger(q, type);
    // PROCEDURE and the other plain source types end here, and so do SEQUENCE, CLUSTER and SYNONYM
    // when TreeData is off.
    return dbtest::GenericOther(q, type);
}

} // namespace

TEST(ObjectListQuery, EveryTypeVersionAndModeSendsTheDictionaryTestsText)
{
    // Counts the comparisons really made, so that a loop running short cannot pass unnoticed.
    int compared = 0;
    for (const Version& v : kVersions)
        for (const char* type : kTypes)
            for (bool dba : {false, true})
                for (bool treeData : {false, true})
                    for (bool fragment : {false, true}) {
                        TObjectListRequest r;
                        r.TypePattern = QString::fromLatin1(type);
                        // The owner condition is a complete operator with its operands, and the
                        // name below brings its own quotes. Both sides receive the same strings,
                        // so the comparison also covers where they are put into the text.
                        r.OwnerCondition = QStringLiteral("IN ('HR','SCOTT')");
                        r.Name = QStringLiteral("'%EMP%'");
                        r.DBVer = v.dbVer;
                        r.DBVerEx = v.dbVerEx;
                        r.DBAMODE = dba;
                        r.TreeData = treeData;
                        r.Fragment = fragment;
                        // ASSERT ends the test at the first difference; one wrong fragment of SQL
                        // could otherwise print hundreds of long texts.
                        ASSERT_EQ(BuildObjectListQuery(r).SQL, DictionaryTestQuery(r))
                            << type << " " << v.dbVerEx << " dba=" << dba << " treeData=" << treeData
                            << " fragment=" << fragment;
                        ++compared;
                    }
    // Seven versions, sixteen types and the eight combinations of three flags make 896. Adding a
    // row to kVersions or kTypes means changing the matching factor here.
    EXPECT_EQ(compared, 7 * 16 * 8);
}

TEST(ObjectListQuery, VersionBranchesOfTheTexts)
{
    // One request is changed step by step through the whole test, so each block inherits what it
    // does not set. TreeData stays on, which gives TABLE, INDEX and MATERIALIZED VIEW their
    // type-specific texts.
    TObjectListRequest r;
    r.OwnerCondition = QStringLiteral("LIKE 'HR'");
    r.TreeData = true;

    // In-Memory from 12.1.0.2 only, by the four-part version.
    r.TypePattern = QStringLiteral("TABLE");
    // DBVer stays at 120100 for the four checks that follow and only DBVerEx moves, which shows
    // that the branch depends on the longer number.
    r.DBVer = 120100;
    r.DBVerEx = 12010001;
    EXPECT_TRUE(BuildObjectListQuery(r).SQL.contains("'' AS INMEMORY"));
    r.DBVerEx = 12010002;
    EXPECT_TRUE(BuildObjectListQuery(r).SQL.contains("B.BACKED_UP, B.INMEMORY, C.COMMENTS"));
    r.TypePattern = QStringLiteral("MATERIALIZED VIEW");
    // DBVerEx is still 12010002 here. The materialized view text gets its join to ALL_TABLES at
    // that version, and one release lower it selects an empty literal instead.
    EXPECT_TRUE(BuildObjectListQuery(r).SQL.contains("LEFT JOIN ALL_TABLES B"));
    r.DBVerEx = 12010001;
    EXPECT_TRUE(BuildObjectListQuery(r).SQL.contains("'' AS INMEMORY"));

    // Recycle-bin tables are hidden from 10.0.
    r.TypePattern = QStringLiteral("TABLE");
    r.DBVer = 90200;
    r.DBVerEx = 9020008;
    EXPECT_FALSE(BuildObjectListQuery(r).SQL.contains("DROPPED"));
    r.DBVer = 100100;
    r.DBVerEx = 10010002;
    // endsWith fixes both the CRLF line break and the position: the condition is the last one in
    // the text.
    EXPECT_TRUE(BuildObjectListQuery(r).SQL.endsWith("\r\nAND B.DROPPED <> 'YES'"));

    // Index usage: V$OBJECT_USAGE from 9.0, USER_OBJECT_USAGE from 12.1, none before.
    r.TypePattern = QStringLiteral("INDEX");
    // Only DBVer changes from here on; DBVerEx keeps 10010002 from the block above. The absence
    // check looks for OBJECT_USAGE, which is part of both view names, so it rules out either join.
    r.DBVer = 80107;
    EXPECT_FALSE(BuildObjectListQuery(r).SQL.contains("OBJECT_USAGE"));
    r.DBVer = 90200;
    EXPECT_TRUE(BuildObjectListQuery(r).SQL.contains("LEFT OUTER JOIN V$OBJECT_USAGE B"));
    r.DBVer = 120100;
    EXPECT_TRUE(BuildObjectListQuery(r).SQL.contains("LEFT OUTER JOIN USER_OBJECT_USAGE B"));

    // Partitions as table.partition from 8.0.
    r.TypePattern = QStringLiteral("%");
    r.DBVer = 73000;
    EXPECT_TRUE(BuildObjectListQuery(r).SQL.startsWith("SELECT A.OBJECT_TYPE, A.OBJECT_NAME, A.OWNER"));
    r.DBVer = 80000;
    // A row with SUBOBJECT_NAME P1 under the object SALES is listed as SALES.P1. Where the
    // subobject is null, DECODE adds nothing and the name stays SALES.
    EXPECT_TRUE(BuildObjectListQuery(r).SQL.startsWith(
        "SELECT A.OBJECT_TYPE, A.OBJECT_NAME || DECODE(A.SUBOBJECT_NAME , NULL, NULL, '.' || "
        "A.SUBOBJECT_NAME) OBJECT_NAME, "));
}

TEST(ObjectListQuery, ColumnsAndViewTypes)
{
    // One request and the list it must produce. The numbers in rightAligned and placeholder are
    // zero-based, and a placeholder of -1 means that the list has none.
    struct Case
    {
        const char* type;
        bool treeData;
        bool fragment;
        int dbVer;
        const char* viewType;
        QStringList captions;
        QList<int> rightAligned;
        int placeholder;
    };
    // Every list starts with these three columns, so a type's own columns begin at index 3. For
    // TABLE that puts the tablespace at 3 and the four right-aligned figures at 4 to 7.
    const QStringList head = {"オブジェクト名", "所有者", "タイプ"};
    const QStringList source = head + QStringList{"状態", "作成日時", "更新日時", "コメント"};
    // INDEX appears at 81700 and at 100200 because the four monitoring columns exist only in the
    // later list. Fragment adds one caption to an INDEX list, yet the expected placeholder stays
    // the same: 4 in the plain list, 5 in the tree data list.
    const Case cases[] = {
        {"%", false, false, 190000, "SOURCE", source, {}, -1},
        {"TABLE", false, false, 190000, "SOURCE", source, {}, -1},
        {"INDEX", false, false, 190000, "SOURCE", source, {}, 4},
        {"INDEX",
         false,
         true,
         190000,
         "SOURCE",
         head + QStringList{"断片化割合", "状態", "作成日時", "更新日時", "コメント"},
         {},
         4},
        {"TRIGGER", false, false, 190000, "SOURCE", source, {}, -1},
        {"SEQUENCE", false, false, 190000, "SOURCE", source, {}, -1},
        {"TABLE",
         true,
         false,
         190000,
         "TABLE",
         head + QStringList{"表領域名", "空き領域", "使用領域", "行数", "REC長", "バックアップ", "IM列ストア",
                            "コメント"},
         {4, 5, 6, 7},
         -1},
        {"INDEX",
         true,
         false,
         81700,
         "INDEX",
         head + QStringList{"テーブル名", "テーブル所有者", "テーブルタイプ", "表領域名", "状態"},
         {},
         5},
        {"INDEX",
         true,
         true,
         81700,
         "INDEX",
         head +
             QStringList{"テーブル名", "断片化割合", "テーブル所有者", "テーブルタイプ", "表領域名", "状態"},
         {},
         5},
        {"INDEX",
         true,
         false,
         100200,
         "INDEX",
         head + QStringList{"テーブル名", "テーブル所有者", "テーブルタイプ", "表領域名", "監視ステータス",
                            "監視開始日", "監視終了日", "使用有無", "状態"},
         {},
         5},
        {"INDEX",
         true,
         true,
         100200,
         "INDEX",
         head + QStringList{"テーブル名", "断片化割合", "テーブル所有者", "テーブルタイプ", "表領域名",
                            "監視ステータス", "監視開始日", "監視終了日", "使用有無", "状態"},
         {},
         5},
        {"TRIGGER",
         true,
         false,
         190000,
         "TRIGGER",
         head + QStringList{"トリガータイプ", "イベント", "テーブル名", "テーブル所有者", "使用"},
         {},
         -1},
        {"SEQUENCE",
         true,
         false,
         190000,
         "SEQUENCE",
         head + QStringList{"最終番号", "最小値", "最大値", "増分", "サイクル", "順序生成", "キャッシュ"},
         {3, 4, 5, 6, 9},
         -1},
        {"CLUSTER",
         true,
         false,
         190000,
         "CLUSTER",
         head + QStringList{"クラスタタイプ", "表領域名", "空き領域", "使用領域"},
         {5, 6},
         -1},
        {"SYNONYM",
         true,
         false,
         190000,
         "SYNONYM",
         head + QStringList{"テーブル名", "テーブル所有者", "ＤＢリンク"},
         {},
         -1},
        {"MATERIALIZED VIEW",
         false,
         false,
         190000,
         "MATERIALIZED VIEW",
         head + QStringList{"変更可能", "更新属性", "更新方法", "IM列ストア", "更新日"},
         {},
         -1},
        {"MATERIALIZED VIEW LOG",
         false,
         false,
         190000,
         "MATERIALIZED VIEW LOG",
         head + QStringList{"ログテーブル名"},
         {},
         -1},
        {"REFRESH GROUP",
         false,
         false,
         190000,
         "REFRESHGROUP",
         head + QStringList{"次回更新日", "間隔"},
         {},
         -1},
        {"DATABASE LINK",
         false,
         false,
         190000,
         "DATABASELINK",
         head + QStringList{"ユーザーＩＤ", "接続先名", "作成日"},
         {},
         -1},
        {"CONSTRAINT",
         false,
         false,
         190000,
         "CONSTRAINT",
         head + QStringList{"制約タイプ", "テーブル名", "状態"},
         {},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.treeData ? " treeData" : "") + (c.fragment ? " fragment" : "") +
                     " " + std::to_string(c.dbVer));
        TObjectListRequest r;
        r.TypePattern = QString::fromUtf8(c.type);
        r.OwnerCondition = QStringLiteral("LIKE '%'");
        r.DBVer = c.dbVer;
        // Appends a zero fourth part to the version, so 190000 becomes 19000000, the same form as
        // in kVersions.
        r.DBVerEx = c.dbVer * 100;
        r.TreeData = c.treeData;
        r.Fragment = c.fragment;
        const TObjectListQuery q = BuildObjectListQuery(r);
        EXPECT_EQ(q.ViewType, QString::fromUtf8(c.viewType));
        QStringList captions;
        QList<int> right;
        // Captions and right-aligned positions are gathered first and compared as whole lists, so
        // a failure shows the full column order and not just one cell.
        for (int i = 0; i < q.Columns.size(); ++i) {
            captions << q.Columns[i].Caption;
            if (q.Columns[i].Right)
                right << i;
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(right, c.rightAligned);
        EXPECT_EQ(q.PlaceholderField, c.placeholder);
    }

    // Default widths, for one generic and one type-specific list.
    TObjectListRequest r;
    // A fresh request with only the type set: version, owner and flags keep their defaults. The
    // seven widths belong to the seven columns of the plain source list.
    r.TypePattern = QStringLiteral("PROCEDURE");
    QList<int> widths;
    for (const TObjectListColumn& column : BuildObjectListQuery(r).Columns)
        widths << column.Width;
    EXPECT_EQ(widths, (QList<int>{200, 100, 140, 50, 160, 160, 200}));
    r.TypePattern = QStringLiteral("TABLE");
    // Needed to get the table list with its eleven columns; without it TABLE would give the
    // seven-column source list again.
    r.TreeData = true;
    widths.clear();
    for (const TObjectListColumn& column : BuildObjectListQuery(r).Columns)
        widths << column.Width;
    EXPECT_EQ(widths, (QList<int>{200, 100, 140, 100, 70, 70, 80, 60, 100, 100, 200}));
}

TEST(ObjectListQuery, OwnerCondition)
{
    const QStringList three = {"HR", "SCOTT", "O'NEIL"};
    struct Case
    {
        const char* owner;
        int disp;
        QStringList configured;
        const char* expected;
    };
    // The IN list needs three things at once: the owner "%", disp 2 and a non-empty configured
    // list. If one is missing the result is a LIKE on the owner as given. Quotes are doubled in
    // both forms, so O'NEIL becomes 'O''NEIL', while letter case and underscores pass through
    // unchanged.
    const Case cases[] = {
        {"%", 2, three, "IN ('HR','SCOTT','O''NEIL')"},
        {"%", 2, {}, "LIKE '%'"},
        {"SCOTT", 2, three, "LIKE 'SCOTT'"},
        {"%", 0, three, "LIKE '%'"},
        {"scott", 1, three, "LIKE 'scott'"},
        {"A_B", 0, {}, "LIKE 'A_B'"},
        {"X' OR '1'='1", 0, {}, "LIKE 'X'' OR ''1''=''1'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectOwnerCondition(QString::fromUtf8(c.owner), c.disp, c.configured),
                  QString::fromUtf8(c.expected))
            << c.owner << " disp " << c.disp;
}

TEST(ObjectListQuery, FindPattern)
{
    struct Case
    {
        const char* text;
        bool findAuto;
        const char* pattern;
    };
    // Blanks, tabs and line ends are cut from both ends first. With findAuto the text is then put
    // between percent signs, unless it already holds one: " EMP " becomes %EMP%, but EMP% stays. A
    // text of blanks gives %% with findAuto and an empty pattern without. The full-width space in
    // the last case must survive, and QString::trimmed() would remove it. Quotes are not doubled
    // at this stage.
    const Case cases[] = {
        {"EMP", true, "%EMP%"},       {"EMP%", true, "EMP%"},      {"EMP", false, "EMP"},
        {"A_B", true, "%A_B%"},       {" EMP ", true, "%EMP%"},    {"   ", true, "%%"},
        {"   ", false, ""},           {"\tEMP\r\n", false, "EMP"}, {"O'BRIEN", true, "%O'BRIEN%"},
        {"%E M P%", true, "%E M P%"}, {"　EMP", true, "%　EMP%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectFindPattern(QString::fromUtf8(c.text), c.findAuto), QString::fromUtf8(c.pattern))
            << c.text << " auto=" << c.findAuto;
}

TEST(ObjectListQuery, FindHistoryKeepsTwentyNewestFirst)
{
    EXPECT_EQ(ObjectFindHistory({}, "EMP"), QStringList{"EMP"});
    // A text that is already in the history moves to the front and is not stored twice; the others
    // keep their order.
    EXPECT_EQ(ObjectFindHistory({"A", "B", "EMP", "C"}, "EMP"), (QStringList{"EMP", "A", "B", "C"}));
    // Compared exactly: another case or blanks make another entry.
    EXPECT_EQ(ObjectFindHistory({"emp", "EMP "}, "EMP"), (QStringList{"EMP", "emp", "EMP "}));

    // A full history of "0" to "19", with "0" as the newest entry.
    QStringList full;
    for (int i = 0; i < 20; ++i)
        full << QString::number(i);
    const QStringList added = ObjectFindHistory(full, "NEW");
    // The size is asserted before first() and last(), which must not be called on an empty list.
    ASSERT_EQ(added.size(), 20);
    EXPECT_EQ(added.first(), "NEW");
    // NEW takes the first place and "0" to "18" fill the other nineteen, so the oldest entry,
    // "19", drops out.
    EXPECT_EQ(added.last(), "18");
    // Moving an existing entry forward adds nothing, so a full list stays at twenty and loses no
    // text.
    const QStringList moved = ObjectFindHistory(full, "19");
    EXPECT_EQ(moved.size(), 20);
    EXPECT_EQ(moved.mid(0, 2), (QStringList{"19", "0"}));
}

TEST(ObjectTree, TypeFoldersFollowOptionsAndVersion)
{
    // Each flag is switched on by hand, so the test does not depend on the default options. A new
    // type needs its flag in this list, or the comparison with the full range of codes fails.
    TqzOption all;
    for (bool* flag :
         {&all.ShowTable,   &all.ShowIndex, &all.ShowView,     &all.ShowJavaS,   &all.ShowJavaC,
          &all.ShowJavaR,   &all.ShowProc,  &all.ShowFunc,     &all.ShowPack,    &all.ShowPackB,
          &all.ShowType,    &all.ShowTypeB, &all.ShowTrigger,  &all.ShowSeq,     &all.ShowCluster,
          &all.ShowSynonym, &all.ShowMView, &all.ShowMViewlog, &all.ShowRefresh, &all.ShowDBLink,
          &all.ShowLibrary, &all.ShowConst})
        *flag = true;
    QList<int> every;
    // Takes the type codes as one unbroken range from otTable to otConstraint, and expects the
    // folders in that numeric order.
    for (int code = otTable; code <= otConstraint; ++code)
        every << code;
    EXPECT_EQ(ObjectTreeTypeCodes(all, 190000), every);

    // The three Java folders are missing at 80000 and present at 80100, which the last version
    // check below confirms with the full list.
    QList<int> v80 = every;
    v80.removeAll(otJavaSource);
    v80.removeAll(otJavaClass);
    v80.removeAll(otJavaResource);
    EXPECT_EQ(ObjectTreeTypeCodes(all, 80000), v80);
    // Starts from the 8.0 list, so 7.3 lacks the three Java folders as well as types, type bodies
    // and libraries.
    QList<int> v73 = v80;
    v73.removeAll(otType);
    v73.removeAll(otTypeBody);
    v73.removeAll(otLibrary);
    EXPECT_EQ(ObjectTreeTypeCodes(all, 73000), v73);
    EXPECT_EQ(ObjectTreeTypeCodes(all, 80100), every);

    TqzOption some = all;
    some.ShowIndex = false;
    some.ShowConst = false;
    QList<int> expected = every;
    expected.removeAll(otIndex);
    expected.removeAll(otConstraint);
    EXPECT_EQ(ObjectTreeTypeCodes(some, 190000), expected);
    // Default options have no folder switched on, so even the newest version gives an empty list.
    EXPECT_TRUE(ObjectTreeTypeCodes(TqzOption{}, 190000).isEmpty());
}

TEST(ObjectTree, NodeToTypeAndOwnerPatterns)
{
    // A node is given by its depth, its own text and its parent's text. Which text is the type and
    // which the owner depends on typesFirst: at level 2, TABLE under SCOTT and SCOTT under SYNONYM
    // both name one type of one owner.
    struct Case
    {
        int level;
        bool typesFirst;
        int disp;
        const char* node;
        const char* parent;
        bool listed;
        const char* type;
        const char* owner;
    };
    const Case cases[] = {
        // The database: every owner, or the logon user alone with Disp 1.
        {0, false, 0, "DB", "", true, "%", "%"},
        {0, true, 2, "DB", "", true, "%", "%"},
        {0, false, 1, "DB", "", true, "%", "TEASHOP"},
        // Users first: a user lists all its types; a folder under it lists one type.
        {1, false, 0, "SCOTT", "DB", true, "%", "SCOTT"},
        {1, false, 1, "PUBLIC", "DB", true, "%", "PUBLIC"},
        {2, false, 0, "TABLE", "SCOTT", true, "TABLE", "SCOTT"},
        // Types first: a folder lists its type for the owners of the database node.
        {1, true, 0, "INDEX", "DB", true, "INDEX", "%"},
        {1, true, 1, "INDEX", "DB", true, "INDEX", "TEASHOP"},
        {2, true, 0, "SCOTT", "SYNONYM", true, "SYNONYM", "SCOTT"},
    };
    for (const Case& c : cases) {
        // A new context for each case leaves ShowLevel0 and ShowLevel1 at their defaults, and the
        // upper-level cases rely on those being on. TEASHOP is expected only where Disp is 1 and
        // neither the node nor its parent names an owner; a PUBLIC node stays PUBLIC even then.
        TObjectNodeContext context;
        context.TypesFirst = c.typesFirst;
        context.Disp = c.disp;
        context.LogonUser = QStringLiteral("TEASHOP");
        const TObjectNodeFilter f =
            ObjectNodeFilter(c.level, QString::fromUtf8(c.node), QString::fromUtf8(c.parent), context);
        SCOPED_TRACE(std::string(c.node) + " level " + std::to_string(c.level));
        EXPECT_EQ(f.Listed, c.listed);
        EXPECT_EQ(f.TypePattern, QString::fromUtf8(c.type));
        EXPECT_EQ(f.OwnerPattern, QString::fromUtf8(c.owner));
    }

    // The level options switch the upper levels off; level 2 always lists.
    TObjectNodeContext off;
    off.ShowLevel0 = false;
    off.ShowLevel1 = false;
    // Both tree orders are run, since the level switches must work the same whichever of type and
    // owner comes first.
    for (bool typesFirst : {false, true}) {
        off.TypesFirst = typesFirst;
        EXPECT_FALSE(ObjectNodeFilter(0, "DB", "", off).Listed);
        EXPECT_FALSE(ObjectNodeFilter(1, "X", "DB", off).Listed);
        EXPECT_TRUE(ObjectNodeFilter(2, "X", "Y", off).Listed);
    }
}
