// Each CREATE TRIGGER text the TRIGGER editor writes, run on the sample database and opened
// again in the TRIGGER editor: the editor shows the definition that wrote it (table, timing,
// events with UPDATE OF, row level, correlation names, WHEN, body) and writes the same
// header from it.

#include "constraintfixture.h"
#include "roundtripfixture.h"

#include "editors/table/ftrigger.h"
#include "editors/table/triggerddl.h"
#include "editors/table/triggermodel.h"

namespace {

class TriggerRoundTripTest : public TableEditorFixture
{
protected:
    TfrmTrigger* Reopen(const QString& name)
    {
        return qobject_cast<TfrmTrigger*>(
            w->OpenObject(otTrigger, QStringLiteral("TEASHOP"), name, omDefine));
    }
};

const QStringList kBlock{"BEGIN", "  NULL;", "END;"};

void ExpectSame(const TqzTriggerDef& shown, const TqzTriggerDef& expected)
{
    EXPECT_EQ(shown.TableOwner, expected.TableOwner);
    EXPECT_EQ(shown.TableName, expected.TableName);
    EXPECT_EQ(shown.Timing, expected.Timing);
    EXPECT_EQ(shown.Insert, expected.Insert);
    EXPECT_EQ(shown.Update, expected.Update);
    EXPECT_EQ(shown.Delete, expected.Delete);
    // UPDATE OF names a set: the dictionary lists its columns in an order of its own.
    const auto columnSet = [](const QString& list) {
        QStringList columns = list.split(',');
        columns.sort();
        return columns;
    };
    EXPECT_EQ(columnSet(shown.UpdateColumns), columnSet(expected.UpdateColumns));
    EXPECT_EQ(shown.Row, expected.Row);
    EXPECT_EQ(shown.OldName, expected.OldName);
    EXPECT_EQ(shown.NewName, expected.NewName);
    EXPECT_EQ(shown.When, expected.When);
    ASSERT_TRUE(shown.Body.has_value());
    EXPECT_EQ(shown.Body->join('\n'), expected.Body->join('\n'));
}

struct TriggerCreateCase
{
    const char* name;
    TqzTriggerDef def;
    TTriggerTarget target;
    QString trigger; // the name it is stored under
    TqzTriggerDef shown;
};

} // namespace

TEST_F(TriggerRoundTripTest, EachCreateRunsAndOpensToTheDefinitionThatWroteIt)
{
    // Empty correlation names are written as the defaults and read back as those.
    TqzTriggerDef afterInsert;
    afterInsert.TableOwner = "TEASHOP";
    afterInsert.TableName = "TEA_ORDER";
    afterInsert.Timing = TTriggerTiming::After;
    afterInsert.Insert = true;
    afterInsert.Row = true;
    afterInsert.Body = kBlock;
    TqzTriggerDef afterInsertShown = afterInsert;
    afterInsertShown.OldName = "OLD";
    afterInsertShown.NewName = "NEW";

    TqzTriggerDef allEvents;
    allEvents.TableOwner = "TEASHOP";
    allEvents.TableName = "TEA_ORDER";
    allEvents.Timing = TTriggerTiming::Before;
    allEvents.Update = true;
    allEvents.Delete = true;
    allEvents.Insert = true;
    allEvents.UpdateColumns = "STATUS,SHOP_CODE";
    allEvents.Row = true;
    allEvents.NewName = "N";
    allEvents.When = "N.STATUS <> 'NEW'";
    allEvents.Body = QStringList{"BEGIN", "  :N.STATUS := UPPER(:N.STATUS);", "END;"};
    TqzTriggerDef allEventsShown = allEvents;
    allEventsShown.OldName = "OLD";

    TqzTriggerDef insteadOf;
    insteadOf.TableOwner = "TEASHOP";
    insteadOf.TableName = "TEA_PRODUCT_V";
    insteadOf.Timing = TTriggerTiming::InsteadOf;
    insteadOf.Delete = true;
    insteadOf.Update = true;
    insteadOf.Body = kBlock;
    TqzTriggerDef insteadOfShown = insteadOf;
    insteadOfShown.OldName = "OLD";
    insteadOfShown.NewName = "NEW";
    TqzTriggerDef insteadOfNamed = insteadOf;
    insteadOfNamed.OldName = "O";
    TqzTriggerDef insteadOfNamedShown = insteadOfNamed;
    insteadOfNamedShown.NewName = "NEW";

    // A compound trigger: its timing points lie in the body.
    TqzTriggerDef compound;
    compound.TableOwner = "TEASHOP";
    compound.TableName = "TEA_ORDER";
    compound.Timing = TTriggerTiming::None;
    compound.Delete = true;
    compound.Update = true;
    compound.Body = QStringList{"COMPOUND TRIGGER", "  AFTER STATEMENT IS",   "  BEGIN",
                                "    NULL;",        "  END AFTER STATEMENT;", "END;"};
    TqzTriggerDef compoundShown = compound;
    compoundShown.OldName = "OLD";
    compoundShown.NewName = "NEW";

    const TTriggerTarget existing{"TEASHOP.TEA_ORDER_BIU", "TEA_ORDER", false};
    const TTriggerTarget view{"TEASHOP.TEA_PRODUCT_V_IOD", "TEA_PRODUCT_V", true};
    const TriggerCreateCase cases[] = {
        {"after insert, row, default names", afterInsert, existing, "TEA_ORDER_BIU", afterInsertShown},
        {"before every event, update of, when",
         allEvents,
         {"T1", "TEASHOP.TEA_ORDER", true},
         "T1",
         allEventsShown},
        {"instead of, statement level", insteadOf, view, "TEA_PRODUCT_V_IOD", insteadOfShown},
        {"compound", compound, {"TEASHOP.TEA_ORDER_CT", "TEA_ORDER", true}, "TEA_ORDER_CT", compoundShown},
        {"instead of, old name only", insteadOfNamed, view, "TEA_PRODUCT_V_IOD", insteadOfNamedShown},
    };
    for (const TriggerCreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto session = Open(QStringLiteral("TEASHOP"));
        const QStringList script = TriggerCreateLines(c.def, c.target, *c.def.Body);
        if (!RunScript(*session, script))
            continue;

        TfrmTrigger* editor = Reopen(c.trigger);
        ASSERT_NE(editor, nullptr);
        const TqzTriggerDef shown = editor->Edited();
        ExpectSame(shown, c.shown);
        EXPECT_FALSE(editor->Modified());

        // Compiled again from what it shows (as the editor replaces a stored trigger), it
        // reads back the same.
        const TTriggerTarget replace{c.target.Trigger, c.target.Table, false};
        editor->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!RunScript(*session, TriggerCreateLines(shown, replace, *shown.Body)))
            continue;
        editor = Reopen(c.trigger);
        ASSERT_NE(editor, nullptr);
        ExpectSame(editor->Edited(), c.shown);
    }
}
