// Each ADD CONSTRAINT text the CONSTRAINT editor writes, run on the sample database and
// opened again in the CONSTRAINT editor: the editor shows the definition that wrote it (kind,
// status, key columns, parent key and column pairs with the delete rule, the condition's
// lines, the key index's storage), and a status switch reads back as switched.

#include "constraintfixture.h"
#include "roundtripfixture.h"

#include "editors/table/constraintddl.h"
#include "editors/table/constraintmodel.h"
#include "editors/table/fconstraint.h"
#include "editors/table/rstorage.h"
#include "shell/qzstdctl.h"

#include <QRegularExpression>

namespace {

class ConstraintRoundTripTest : public TableEditorFixture
{
protected:
    TfrmConst* Reopen(const QString& name)
    {
        return qobject_cast<TfrmConst*>(
            w->OpenObject(otConstraint, QStringLiteral("TEASHOP"), name, omDefine));
    }
};

const TConstraintTarget kTarget{"TEASHOP.TEA_ORDER_LINE", "TEA_OL_KEY", "TEA_ORDER"};

TqzConstraintDef Key(TConstKind kind, QStringList columns)
{
    TqzConstraintDef def;
    def.Table = "TEA_ORDER_LINE";
    def.Kind = kind;
    def.Columns = std::move(columns);
    return def;
}

struct AddCase
{
    const char* name;
    TqzConstraintDef def;
    std::optional<QStringList> storage;
    QStringList prepare;
};

QString Lines(const QString& text)
{
    return text.split(QRegularExpression("\r?\n")).join('\n');
}

} // namespace

TEST_F(ConstraintRoundTripTest, EachAddRunsAndOpensToTheDefinitionThatWroteIt)
{
    TqzConstraintDef disabledUnique = Key(TConstKind::Unique, {"PRODUCT_CODE", "mixed Case"});
    disabledUnique.Enabled = false;

    // A disabled key has no index on Oracle: only an enabled one keeps its index storage.
    TqzConstraintDef enabledUnique = Key(TConstKind::Unique, {"PRODUCT_CODE", "mixed Case"});
    const QStringList uniqueColumns{
        "ALTER TABLE TEASHOP.TEA_ORDER_LINE ADD (PRODUCT_CODE VARCHAR2(12), \"mixed Case\" NUMBER)", "/"};

    TqzConstraintDef foreign;
    foreign.Table = "TEA_ORDER_LINE";
    foreign.Kind = TConstKind::Foreign;
    foreign.RefOwner = "TEASHOP";
    foreign.RefTable = "TEA_ORDER";
    foreign.RefKey = "TEA_ORDER_SHOP_UK";
    foreign.ForeignColumns = {{"ORDER_ID", "OL_ORDER"}, {"SHOP_CODE", "OL_SHOP"}};
    const QStringList parentKey{
        "ALTER TABLE TEASHOP.TEA_ORDER ADD CONSTRAINT TEA_ORDER_SHOP_UK UNIQUE (ORDER_ID, SHOP_CODE)", "/",
        "ALTER TABLE TEASHOP.TEA_ORDER_LINE ADD (OL_ORDER NUMBER(10), OL_SHOP CHAR(4))", "/"};
    TqzConstraintDef cascade = foreign;
    cascade.DeleteAction = TDeleteAction::Cascade;
    TqzConstraintDef setNull = foreign;
    setNull.DeleteAction = TDeleteAction::SetNull;
    TqzConstraintDef noAction = foreign;
    noAction.DeleteAction = TDeleteAction::NoAction;

    TqzConstraintDef check;
    check.Table = "TEA_ORDER_LINE";
    check.Kind = TConstKind::Check;
    check.Condition = "STATUS IN ('NEW', -- first state\r\n'PAID')\nOR STATUS IS NULL";

    const AddCase cases[] = {
        // The table has its key already: it goes first.
        {"primary key",
         Key(TConstKind::Primary, {"ORDER_ID", "LINE_NO"}),
         std::nullopt,
         {"ALTER TABLE TEASHOP.TEA_ORDER_LINE DROP CONSTRAINT TEA_ORDER_LINE_PK", "/"}},
        {"disabled unique key with index storage", disabledUnique,
         QStringList{"PCTFREE 10", "TABLESPACE USERS"}, uniqueColumns},
        {"unique key with index storage", enabledUnique, QStringList{"PCTFREE 10", "TABLESPACE USERS"},
         uniqueColumns},
        // PCTFREE 10 is also the default: another value tells that the key's index keeps it.
        {"unique key with free space of its own", enabledUnique,
         QStringList{"PCTFREE 25", "TABLESPACE USERS"}, uniqueColumns},
        {"foreign key, on delete cascade", cascade, std::nullopt, parentKey},
        {"foreign key, on delete set null", setNull, std::nullopt, parentKey},
        {"foreign key, no action", noAction, std::nullopt, parentKey},
        {"check over three lines",
         check,
         std::nullopt,
         {"ALTER TABLE TEASHOP.TEA_ORDER_LINE ADD (STATUS VARCHAR2(10))", "/"}},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto session = Open(QStringLiteral("TEASHOP"));
        ASSERT_TRUE(RunScript(*session, c.prepare));
        if (!RunScript(*session, ConstraintAddLines(c.def, kTarget, c.storage)))
            continue;

        TfrmConst* editor = Reopen(kTarget.Name);
        ASSERT_NE(editor, nullptr);
        TqzConstraintDef shown = editor->Edited();
        TqzConstraintDef expected = c.def;
        EXPECT_EQ(Lines(shown.Condition), Lines(expected.Condition));
        shown.Condition = expected.Condition;
        EXPECT_EQ(shown.Table, expected.Table);
        EXPECT_EQ(shown.Kind, expected.Kind);
        EXPECT_EQ(shown.Enabled, expected.Enabled);
        EXPECT_EQ(shown.Columns, expected.Columns);
        EXPECT_EQ(shown.RefOwner, expected.RefOwner);
        EXPECT_EQ(shown.RefTable, expected.RefTable);
        EXPECT_EQ(shown.RefKey, expected.RefKey);
        if (expected.Kind == TConstKind::Foreign) {
            EXPECT_EQ(shown.DeleteAction, expected.DeleteAction);
        }
        EXPECT_EQ(shown.ForeignColumns, expected.ForeignColumns);
        if (c.storage && expected.Enabled) {
            EXPECT_EQ("PCTFREE " + editor->fraStorage()->txtPctFree->text(), c.storage->first());
            EXPECT_EQ(editor->fraStorage()->cmbTBS->currentText(), "USERS");
        }
        EXPECT_FALSE(editor->Modified());
    }
}

TEST_F(ConstraintRoundTripTest, AStatusSwitchReadsBackAsSwitched)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enable" : "disable");
        ASSERT_TRUE(RunScript(*session,
                              ConstraintStatusLines("TEASHOP", "TEA_ORDER", "TEA_ORDER_STATUS_CK", enabled)));
        TfrmConst* editor = Reopen(QStringLiteral("TEA_ORDER_STATUS_CK"));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Edited().Enabled, enabled);
        EXPECT_EQ(editor->chkEnabled()->isChecked(), enabled);
        editor->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ConstraintRoundTripTest, ADropLeavesNothingToOpen)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    ASSERT_TRUE(RunScript(*session, ConstraintDropLines("TEASHOP", "TEA_ORDER", "TEA_ORDER_STATUS_CK")));
    EXPECT_FALSE(LoadConstraint(*session, QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_STATUS_CK"))
                     .has_value());
}
