// The sequence editor's model and statements as exact text: the limits the dictionary row
// ticks as "no limit", CREATE with every clause, ALTER with the changed clauses only, DROP and
// the grants kept over a re-create.

#include "editors/schema/seqddl.h"

#include <gtest/gtest.h>

namespace {

QStringList Row(const char* last, const char* min, const char* max, const char* inc, const char* cycle = "N",
                const char* order = "N", const char* cache = "20")
{
    return {last, min, max, inc, cycle, order, cache};
}

const char* const k27 = "999999999999999999999999999";
const char* const k28 = "9999999999999999999999999999";
const char* const kMinus27 = "-99999999999999999999999999"; // 26 digits after the sign

TEST(SequenceModel, DictionaryLimitsTickTheNoLimitBoxesByTheIncrementsSign)
{
    struct Case
    {
        const char* name;
        QStringList row;
        bool noMin;
        bool noMax;
    };
    const QList<Case> cases{
        {"ascending with Oracle's defaults", Row("1", "1", k28, "1"), true, true},
        {"ascending, a maximum of exactly 27 digits", Row("1", "1", k27, "5"), true, true},
        {"ascending with limits of its own", Row("5", "2", "999", "1"), false, false},
        {"descending with Oracle's defaults", Row("-1", kMinus27, "-1", "-1"), true, true},
        {"descending with limits of its own", Row("-1", "-500", "-2", "-1"), false, false},
        {"an increment beyond 32 bits ticks neither", Row("1", "1", k28, "99999999999"), false, false},
        {"an increment that is no number ticks neither", Row("1", "1", k28, "x"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TqzSequenceDef def = SequenceDefFromRow(c.row);
        EXPECT_EQ(def.NoMin, c.noMin);
        EXPECT_EQ(def.NoMax, c.noMax);
        // The limits are kept as the dictionary gives them.
        EXPECT_EQ(def.MinValue, c.row.at(1));
        EXPECT_EQ(def.MaxValue, c.row.at(2));
    }
}

TEST(SequenceModel, FlagsAndCacheFromTheRow)
{
    TqzSequenceDef def = SequenceDefFromRow(Row(" 1001 ", "1", k28, "1", "Y", "N", "0"));
    EXPECT_EQ(def.LastNumber, "1001");
    EXPECT_TRUE(def.Cycle);
    EXPECT_FALSE(def.Order);
    EXPECT_EQ(def.Cache, ""); // a cache size of 0 is NOCACHE
    def = SequenceDefFromRow(Row("7", "1", k28, "1", "N", "Y", "50"));
    EXPECT_FALSE(def.Cycle);
    EXPECT_TRUE(def.Order);
    EXPECT_EQ(def.Cache, "50");
}

TEST(SequenceDDL, CreateWritesEveryClauseOneALine)
{
    TqzSequenceDef def; // a new sequence's values
    EXPECT_EQ(SequenceCreateLines(def, "\"TEASHOP\".\"順番\""),
              (QStringList{"CREATE SEQUENCE \"TEASHOP\".\"順番\"", "INCREMENT BY 1", "START WITH 1",
                           "NOMAXVALUE", "NOMINVALUE", "NOCYCLE ", "CACHE 20", "NOORDER ", "/"}));

    def = SequenceDefFromRow(Row("1001", "-5", "9000", "-1", "Y", "Y", "0"));
    EXPECT_EQ(SequenceCreateLines(def, "Q"),
              (QStringList{"CREATE SEQUENCE Q", "INCREMENT BY -1", "START WITH 1001", "MAXVALUE 9000",
                           "MINVALUE -5", "CYCLE ", "NOCACHE", "ORDER ", "/"}));

    // Empty texts leave their clauses out.
    def.IncrementBy.clear();
    def.LastNumber.clear();
    def.MaxValue.clear();
    def.MinValue.clear();
    EXPECT_EQ(SequenceCreateLines(def, "Q"),
              (QStringList{"CREATE SEQUENCE Q", "CYCLE ", "NOCACHE", "ORDER ", "/"}));
}

TEST(SequenceDDL, AlterWritesTheChangedClausesOnly)
{
    const TqzSequenceDef loaded = SequenceDefFromRow(Row("1001", "1", k28, "1", "N", "N", "20"));
    const TqzSequenceDef limited = SequenceDefFromRow(Row("1001", "5", "900", "1", "N", "N", "20"));
    struct Case
    {
        const char* name;
        TqzSequenceDef before;
        std::function<void(TqzSequenceDef&)> edit;
        QStringList clauses;
    };
    const QList<Case> cases{
        {"nothing changed", loaded, [](TqzSequenceDef&) {}, {}},
        {"cache only: exactly the three lines",
         loaded,
         [](TqzSequenceDef& d) { d.Cache = "50"; },
         {"CACHE 50"}},
        {"cache emptied", loaded, [](TqzSequenceDef& d) { d.Cache.clear(); }, {"NOCACHE"}},
        {"increment", loaded, [](TqzSequenceDef& d) { d.IncrementBy = "10"; }, {"INCREMENT BY 10"}},
        {"increment emptied writes nothing", loaded, [](TqzSequenceDef& d) { d.IncrementBy.clear(); }, {}},
        {"limits given",
         loaded,
         [](TqzSequenceDef& d) {
             d.NoMax = false;
             d.MaxValue = "5000";
             d.NoMin = false;
             d.MinValue = "2";
         },
         {"MAXVALUE 5000", "MINVALUE 2"}},
        {"a no-limit box cleared without a new value writes nothing",
         loaded,
         [](TqzSequenceDef& d) {
             d.NoMax = false;
             d.NoMin = false;
         },
         {}},
        {"limits removed",
         limited,
         [](TqzSequenceDef& d) {
             d.NoMax = true;
             d.NoMin = true;
         },
         {"NOMAXVALUE", "NOMINVALUE"}},
        {"flags, each with its trailing blank",
         loaded,
         [](TqzSequenceDef& d) {
             d.Cycle = true;
             d.Order = true;
         },
         {"CYCLE ", "ORDER "}},
        {"flags cleared",
         SequenceDefFromRow(Row("1", "1", k28, "1", "Y", "Y", "20")),
         [](TqzSequenceDef& d) {
             d.Cycle = false;
             d.Order = false;
         },
         {"NOCYCLE ", "NOORDER "}},
        {"every clause in its order",
         limited,
         [](TqzSequenceDef& d) {
             d.Order = true;
             d.Cache = "1000";
             d.Cycle = true;
             d.MinValue = "3";
             d.MaxValue = "800";
             d.IncrementBy = "2";
         },
         {"INCREMENT BY 2", "MAXVALUE 800", "MINVALUE 3", "CYCLE ", "CACHE 1000", "ORDER "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TqzSequenceDef edited = c.before;
        c.edit(edited);
        EXPECT_FALSE(SequenceNeedsCreate(c.before, edited));
        const QStringList expected = c.clauses.isEmpty() ? QStringList{}
                                                         : QStringList{"ALTER SEQUENCE \"tea\".\"A\"\"B\""} +
                                                               c.clauses + QStringList{"/"};
        EXPECT_EQ(SequenceAlterLines(c.before, edited, "tea", "A\"B"), expected);
    }
}

TEST(SequenceDDL, ANewLastNumberDropsAndCreatesWithTheGrantsKept)
{
    const TqzSequenceDef loaded = SequenceDefFromRow(Row("1001", "1", k28, "1"));
    TqzSequenceDef edited = loaded;
    edited.LastNumber = "5000";
    EXPECT_TRUE(SequenceNeedsCreate(loaded, edited));
    EXPECT_EQ(SequenceDropLines("TEASHOP", "TEA_ORDER_SEQ"),
              (QStringList{"DROP SEQUENCE TEASHOP.TEA_ORDER_SEQ", "/"}));
    const QList<TqzGrantRow> rows{{"TEASHOP_WRITER", "SELECT", "NO", "TEA_ORDER_SEQ"},
                                  {"Reader's", "ALTER", "YES", "TEA_ORDER_SEQ"},
                                  {"QSADMIN", "KEEP SEQUENCE", "NO", "TEA_ORDER_SEQ"}};
    EXPECT_EQ(SequenceGrantLines(rows, "TEASHOP", "TEA_ORDER_SEQ"),
              (QStringList{"GRANT SELECT ON TEASHOP.TEA_ORDER_SEQ TO TEASHOP_WRITER", "/",
                           "GRANT ALTER ON TEASHOP.TEA_ORDER_SEQ TO \"Reader's\" WITH GRANT OPTION", "/",
                           "GRANT KEEP SEQUENCE ON TEASHOP.TEA_ORDER_SEQ TO QSADMIN", "/"}));
}

} // namespace
