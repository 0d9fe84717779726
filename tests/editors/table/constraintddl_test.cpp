// The constraint editor's statements as text: ADD per kind, DROP, the in-place status switch
// and the storage lines a CREATE TABLE borrows.

#include "editors/table/constraintddl.h"

#include <gtest/gtest.h>

namespace {

const TConstraintTarget kTarget{"TEASHOP.TEA_ORDER_LINE", "TEA_OL_KEY", "TEA_ORDER"};

TqzConstraintDef Key(TConstKind kind, QStringList columns)
{
    TqzConstraintDef def;
    def.Table = "TEA_ORDER_LINE";
    def.Kind = kind;
    def.Columns = std::move(columns);
    return def;
}

TEST(ConstraintAddLines, PrimaryKeyWithoutStorageIsFourLines)
{
    EXPECT_EQ(ConstraintAddLines(Key(TConstKind::Primary, {"ORDER_ID", "LINE_NO"}), kTarget, std::nullopt),
              (QStringList{"ALTER TABLE TEASHOP.TEA_ORDER_LINE ADD CONSTRAINT TEA_OL_KEY",
                           "PRIMARY KEY (ORDER_ID, LINE_NO)", "ENABLE", "/"}));
}

TEST(ConstraintAddLines, UniqueKeyWithStorageWritesUsingIndexAndDisabled)
{
    TqzConstraintDef def = Key(TConstKind::Unique, {"PRODUCT_CODE", "mixed Case"});
    def.Enabled = false;
    EXPECT_EQ(ConstraintAddLines(def, kTarget, QStringList{"PCTFREE 10", "TABLESPACE USERS"}),
              (QStringList{"ALTER TABLE TEASHOP.TEA_ORDER_LINE ADD CONSTRAINT TEA_OL_KEY",
                           "UNIQUE (PRODUCT_CODE, \"mixed Case\")", "USING INDEX", "PCTFREE 10",
                           "TABLESPACE USERS", "DISABLE", "/"}));
}

TEST(ConstraintAddLines, ForeignKeyMapsChildToParentColumnsWithEachDeleteAction)
{
    TqzConstraintDef def;
    def.Table = "TEA_ORDER_LINE";
    def.Kind = TConstKind::Foreign;
    def.ForeignColumns = {{"ORDER_ID", "OL_ORDER"}, {"SHOP_CODE", "OL_SHOP"}};
    const struct
    {
        TDeleteAction action;
        QString suffix;
    } cases[] = {{TDeleteAction::Cascade, " ON DELETE CASCADE"},
                 {TDeleteAction::SetNull, " ON DELETE SET NULL"},
                 {TDeleteAction::NoAction, ""}};
    for (const auto& c : cases) {
        def.DeleteAction = c.action;
        EXPECT_EQ(ConstraintAddLines(def, kTarget, std::nullopt),
                  (QStringList{"ALTER TABLE TEASHOP.TEA_ORDER_LINE ADD CONSTRAINT TEA_OL_KEY",
                               "FOREIGN KEY (OL_ORDER, OL_SHOP) REFERENCES TEA_ORDER(ORDER_ID, SHOP_CODE)" +
                                   c.suffix,
                               "ENABLE", "/"}));
    }
}

TEST(ConstraintAddLines, ForeignKeyNeverWritesIndexStorage)
{
    TqzConstraintDef def;
    def.Kind = TConstKind::Foreign;
    def.ForeignColumns = {{"A", "B"}};
    EXPECT_FALSE(ConstraintAddLines(def, kTarget, QStringList{"PCTFREE 10"}).contains("USING INDEX"));
}

TEST(ConstraintAddLines, CheckConditionKeepsItsLineBreaks)
{
    TqzConstraintDef def;
    def.Kind = TConstKind::Check;
    def.Condition = "STATUS IN ('NEW', -- first state\r\n'PAID')\nOR STATUS IS NULL";
    EXPECT_EQ(ConstraintAddLines(def, kTarget, QStringList{"PCTFREE 10"}),
              (QStringList{"ALTER TABLE TEASHOP.TEA_ORDER_LINE ADD CONSTRAINT TEA_OL_KEY",
                           "CHECK (STATUS IN ('NEW', -- first state", "'PAID')", "OR STATUS IS NULL)",
                           "ENABLE", "/"}));
    def.Condition = "UNIT_PRICE >= 0";
    EXPECT_EQ(ConstraintAddLines(def, kTarget, std::nullopt).at(1), "CHECK (UNIT_PRICE >= 0)");
}

// A "--" comment on the condition's last line would swallow the ")" closing it.
TEST(ConstraintAddLines, ACommentEndingTheConditionLeavesTheParenthesisOnItsOwnLine)
{
    TqzConstraintDef def;
    def.Kind = TConstKind::Check;
    for (const QString& condition : {QStringLiteral("PRICE > 0 -- keep positive"),
                                     QStringLiteral("PRICE > 0 -- keep positive\r\n\r\n")}) {
        def.Condition = condition;
        EXPECT_EQ(ConstraintAddLines(def, kTarget, std::nullopt),
                  (QStringList{"ALTER TABLE TEASHOP.TEA_ORDER_LINE ADD CONSTRAINT TEA_OL_KEY",
                               "CHECK (PRICE > 0 -- keep positive", ")", "ENABLE", "/"}));
    }
}

TEST(ConstraintDropAndStatusLines, AlwaysNameTheSchemaAndQuoteWhereNeeded)
{
    EXPECT_EQ(ConstraintDropLines("TEASHOP", "TEA_ORDER", "tea pk"),
              (QStringList{"ALTER TABLE TEASHOP.TEA_ORDER DROP CONSTRAINT \"tea pk\"", "/"}));
    EXPECT_EQ(ConstraintStatusLines("TEASHOP", "TEA_ORDER", "TEA_ORDER_PK", false),
              (QStringList{"ALTER TABLE TEASHOP.TEA_ORDER MODIFY CONSTRAINT TEA_ORDER_PK DISABLE", "/"}));
    EXPECT_EQ(ConstraintStatusLines("TEASHOP", "TEA_ORDER", "TEA_ORDER_PK", true).first(),
              "ALTER TABLE TEASHOP.TEA_ORDER MODIFY CONSTRAINT TEA_ORDER_PK ENABLE");
}

TEST(ConstraintStatusOnly, OnlyAStatusChangeWithNothingElseQualifies)
{
    const TqzConstraintDef loaded = Key(TConstKind::Primary, {"ORDER_ID"});
    TqzConstraintDef edited = loaded;
    EXPECT_FALSE(ConstraintStatusOnly(loaded, edited)); // nothing changed
    edited.Enabled = false;
    EXPECT_TRUE(ConstraintStatusOnly(loaded, edited));
    edited.Columns << "LINE_NO";
    EXPECT_FALSE(ConstraintStatusOnly(loaded, edited));
}

TEST(ConstraintStorageLines, TakesTheLinesAfterUsingIndexUpToTheEnd)
{
    const QStringList add{"ALTER TABLE T ADD CONSTRAINT K",
                          "PRIMARY KEY (A)",
                          "USING INDEX",
                          "PCTFREE 10",
                          "ENABLE",
                          "/",
                          "more"};
    EXPECT_EQ(ConstraintStorageLines(add), (QStringList{"        PCTFREE 10", "        ENABLE"}));
    EXPECT_TRUE(ConstraintStorageLines({"ALTER TABLE T ADD CONSTRAINT K", "PRIMARY KEY (A)", "ENABLE", "/"})
                    .isEmpty());
}

} // namespace
