// The trigger editor's header text, the dictionary values it is read from, and where an error
// line puts the caret.

#include "editors/table/triggerddl.h"

#include <gtest/gtest.h>

namespace {

const TTriggerTarget kExisting{"TEASHOP.TEA_ORDER_BIU", "TEA_ORDER", false};

TEST(TriggerHeaderLines, RowTriggerWithEmptyNamesHasFiveLines)
{
    TqzTriggerDef def;
    def.Timing = TTriggerTiming::After;
    def.Insert = true;
    def.Row = true;
    EXPECT_EQ(TriggerHeaderLines(def, kExisting),
              (QStringList{"CREATE OR REPLACE TRIGGER TEASHOP.TEA_ORDER_BIU", "AFTER INSERT ", "ON TEA_ORDER",
                           "REFERENCING OLD AS OLD NEW AS NEW", "FOR EACH ROW "}));
}

TEST(TriggerHeaderLines, EventsComeInOrderWithUpdateColumnsAndWhen)
{
    TqzTriggerDef def;
    def.Timing = TTriggerTiming::Before;
    def.Update = true;
    def.Delete = true;
    def.Insert = true;
    def.UpdateColumns = "STATUS,SHOP_CODE";
    def.Row = true;
    def.NewName = "N";
    def.When = "N.STATUS <> 'NEW'";
    EXPECT_EQ(TriggerHeaderLines(def, {"T1", "TEASHOP.TEA_ORDER", true}),
              (QStringList{"CREATE TRIGGER T1", "BEFORE INSERT OR DELETE OR UPDATE OF STATUS,SHOP_CODE",
                           "ON TEASHOP.TEA_ORDER", "REFERENCING OLD AS OLD NEW AS N",
                           "FOR EACH ROW WHEN (N.STATUS <> 'NEW')"}));
}

TEST(TriggerHeaderLines, StatementTriggersAndCompoundTriggers)
{
    TqzTriggerDef def;
    def.Timing = TTriggerTiming::InsteadOf;
    def.Delete = true;
    def.Update = true;
    def.When = "ignored without a row trigger";
    EXPECT_EQ(TriggerHeaderLines(def, kExisting),
              (QStringList{"CREATE OR REPLACE TRIGGER TEASHOP.TEA_ORDER_BIU", "INSTEAD OF DELETE OR UPDATE ",
                           "ON TEA_ORDER"}));
    // Correlation names alone still write REFERENCING.
    def.OldName = "O";
    EXPECT_EQ(TriggerHeaderLines(def, kExisting).last(), "REFERENCING OLD AS O NEW AS NEW");
    // A compound trigger has no timing word, only FOR before its events.
    def.Timing = TTriggerTiming::None;
    EXPECT_EQ(TriggerHeaderLines(def, kExisting).at(1), "FOR DELETE OR UPDATE ");
}

TEST(TriggerCreateLines, EndsWithOneSlash)
{
    TqzTriggerDef def;
    def.Insert = true;
    const QStringList header = TriggerHeaderLines(def, kExisting);
    EXPECT_EQ(TriggerCreateLines(def, kExisting, {"BEGIN", "NULL;", "END;"}),
              header + QStringList({"BEGIN", "NULL;", "END;", "/"}));
    EXPECT_EQ(TriggerCreateLines(def, kExisting, {"BEGIN", "NULL;", "END;", " / "}),
              header + QStringList({"BEGIN", "NULL;", "END;", " / "}));
    EXPECT_EQ(TriggerCreateLines(def, kExisting, {}), header + QStringList({"/"}));
}

TEST(TriggerDictionaryValues, TimingCorrelationNamesAndBodies)
{
    EXPECT_EQ(TriggerTimingOfType("BEFORE EACH ROW"), TTriggerTiming::Before);
    EXPECT_EQ(TriggerTimingOfType("AFTER STATEMENT"), TTriggerTiming::After);
    EXPECT_EQ(TriggerTimingOfType("INSTEAD OF"), TTriggerTiming::InsteadOf);
    EXPECT_EQ(TriggerTimingOfType("COMPOUND"), TTriggerTiming::None);

    EXPECT_EQ(CorrelationName("REFERENCING NEW AS N OLD AS OLD", "NEW AS "), "N");
    EXPECT_EQ(CorrelationName("REFERENCING NEW AS N OLD AS PREV", "OLD AS "), "PREV");
    EXPECT_EQ(CorrelationName("", "OLD AS "), "");

    EXPECT_EQ(TriggerBodyLines("BEGIN\n  NULL;\nEND;\n", "PL/SQL"),
              (QStringList{"BEGIN", "  NULL;", "END;"}));
    EXPECT_EQ(TriggerBodyLines("TEASHOP.AUDIT_PROC(:NEW.ID)\n;", "CALL"),
              QStringList{"CALL TEASHOP.AUDIT_PROC(:NEW.ID)"});
    EXPECT_EQ(TriggerBodyLines("TEASHOP.AUDIT_PROC(:NEW.ID)\r\n;", "CALL"), std::nullopt);
    EXPECT_EQ(TriggerBodyLines("TEASHOP.AUDIT_PROC", "CALL"), std::nullopt);
}

TEST(TriggerErrors, ItemTextAndCaretPlaces)
{
    EXPECT_EQ(TriggerErrorItem({3, 5, "PLS-00049: bad bind variable 'NEW.X'"}),
              "3,5:PLS-00049: bad bind variable 'NEW.X'");
    const QStringList lines{"HEAD", "BEGIN", "  :NEW.X := 1;", "END;"};
    const struct
    {
        QString item;
        int firstRow;
        int row, col;
    } cases[] = {
        {"3,5:PLS-00049: bad", 0, 2, 4},   // body line 3, position 5
        {"2,5:PLS-00049: bad", 1, 2, 4},   // after one header line
        {"2,99:E", 0, 1, 5},               // position cut to the line's end
        {"9,4:E", 0, 3, 0},                // beyond the last line: its start
        {"x,y:E", 0, 0, 0},                // unreadable numbers count as 0
        {" 1 , 2 :E: with colon", 0, 0, 1} // trimmed numbers, first ":" ends the position
    };
    for (const auto& c : cases) {
        const TCaretPlace place = ErrorCaretPlace(c.item, c.firstRow, lines);
        EXPECT_EQ(place.Row, c.row) << c.item.toStdString();
        EXPECT_EQ(place.Col, c.col) << c.item.toStdString();
    }
}

} // namespace
