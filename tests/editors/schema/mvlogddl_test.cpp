// The materialized view log editor's statements as exact text: the key clauses before and
// from 12.2, the storage ALTER, the DROP of the table the window was opened for, the
// recorded-column list.

#include "editors/schema/mvlogddl.h"

#include <gtest/gtest.h>

namespace {

const TqzMViewLogVersion k122{190000, 19000000};
const TqzMViewLogVersion k112{110200, 11020004};

TqzMViewLogDef Marks(std::initializer_list<TMViewLogKey> keys, const QString& columns = QString(),
                     bool newValues = false)
{
    TqzMViewLogDef def;
    for (TMViewLogKey key : keys)
        def.Keys[key] = true;
    def.KeyColumns = columns;
    def.NewValues = newValues;
    return def;
}

TEST(MViewLogDDL, MarksColumnsAndNewValuesFrom122)
{
    const QStringList lines =
        MViewLogCreateLines(Marks({lkRowid, lkSequence}, "A, B", true), "S.T", {"TABLESPACE USERS"}, k122);
    EXPECT_EQ(lines, (QStringList{"CREATE MATERIALIZED VIEW LOG ON S.T", "TABLESPACE USERS",
                                  "WITH ROWID, SEQUENCE", "(A, B)", "INCLUDING NEW VALUES", "/"}));
    // No mark: no WITH line and no column list, but the new values are still stated.
    EXPECT_EQ(MViewLogCreateLines(Marks({}, QString(), false), "T", {}, k122),
              (QStringList{"CREATE MATERIALIZED VIEW LOG ON T", "EXCLUDING NEW VALUES", "/"}));
    EXPECT_EQ(MViewLogCreateLines(Marks({lkObjectId, lkPrimaryKey, lkRowid, lkSequence, lkCommitScn}), "T",
                                  {}, k122)
                  .at(1),
              "WITH OBJECT ID, PRIMARY KEY, ROWID, SEQUENCE, COMMIT SCN");
}

TEST(MViewLogDDL, KeyChoiceBefore122AndNothingBefore80)
{
    struct Case
    {
        int key;
        QStringList expected;
    };
    const QList<Case> cases{
        {0, {"CREATE MATERIALIZED VIEW LOG ON S.T", "WITH PRIMARY KEY", "/"}},
        {1, {"CREATE MATERIALIZED VIEW LOG ON S.T", "WITH ROWID", "/"}},
        {2, {"CREATE MATERIALIZED VIEW LOG ON S.T", "WITH PRIMARY KEY, ROWID", "/"}},
        {-1, {"CREATE MATERIALIZED VIEW LOG ON S.T", "/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TqzMViewLogDef def;
        def.Key = c.key;
        EXPECT_EQ(MViewLogCreateLines(def, "S.T", {}, k112), c.expected);
    }
    TqzMViewLogDef def;
    def.Key = 2;
    EXPECT_EQ(MViewLogCreateLines(def, "S.T", {}, {73300, 7030000}),
              (QStringList{"CREATE MATERIALIZED VIEW LOG ON S.T", "/"}));
}

TEST(MViewLogDDL, AlterDropAndTheReCreateRule)
{
    EXPECT_EQ(MViewLogAlterLines("S", "T", {"PCTFREE 20"}),
              (QStringList{"ALTER MATERIALIZED VIEW LOG ON S.T", "PCTFREE 20", "/"}));
    EXPECT_TRUE(MViewLogAlterLines("S", "T", {}).isEmpty());
    EXPECT_EQ(MViewLogDropLines("S", "MY TABLE"),
              (QStringList{"DROP MATERIALIZED VIEW LOG ON S.\"MY TABLE\"", "/"}));

    const TqzMViewLogDef loaded = Marks({lkPrimaryKey}, "\"STATUS\"", true);
    TqzMViewLogDef edited = loaded;
    EXPECT_FALSE(MViewLogNeedsCreate(loaded, edited, k122));
    edited.NewValues = false;
    EXPECT_TRUE(MViewLogNeedsCreate(loaded, edited, k122));
    // Before 12.2 only the key choice counts.
    EXPECT_FALSE(MViewLogNeedsCreate(loaded, edited, k112));
    edited.Key = 1;
    EXPECT_TRUE(MViewLogNeedsCreate(loaded, edited, k112));
}

TEST(MViewLogModel, RecordedColumnsLeaveTheKeyOutWhileItIsRecorded)
{
    const QList<QStringList> rows{{"ORDER_ID", "P"}, {"STATUS", ""}, {"SHOP CODE", ""}, {"STATUS", "U"}};
    EXPECT_EQ(MViewLogColumnList(rows, true), "STATUS, \"SHOP CODE\"");
    EXPECT_EQ(MViewLogColumnList(rows, false), "ORDER_ID, STATUS, \"SHOP CODE\"");
}

} // namespace
