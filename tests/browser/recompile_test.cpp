// Recompiling the selected objects: the statement per type, and on the sample database the
// run through the execution window with what it sends, what it counts and what the list shows
// afterwards.

#include "objectwindowfixture.h"

#include "browser/objectcompile.h"
#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "shell/fddlexec.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class RecompileTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ShowMainWindow();
        AppOption.CloseDDL = false;
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        // A view that compiles again: its table went and came back.
        w->ExecuteSQL("CREATE TABLE RC_T (ID NUMBER)");
        w->ExecuteSQL("CREATE VIEW RC_V AS SELECT ID FROM RC_T");
        w->ExecuteSQL("DROP TABLE RC_T");
        w->ExecuteSQL("CREATE TABLE RC_T (ID NUMBER)");
        sample::Knobs knobs = database->knobs();
        knobs.statementLog = true;
        database->setKnobs(knobs);
    }

    // Answers the question with Yes and any later message with OK, noting the texts.
    static int Answer(QDialog& dialog)
    {
        auto& box = static_cast<TqzMessageDialog&>(dialog);
        return ScriptedPrompter::press(dialog, box.button(IDYES) ? IDYES : IDOK);
    }

    QString Status(const QString& name) const
    {
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
            if (w->lstObject()->topLevelItem(i)->text(0) == name)
                return w->lstObject()->topLevelItem(i)->text(3);
        return QStringLiteral("<not listed>");
    }
    // The ALTER statements the server received.
    QStringList Alters() const
    {
        QStringList alters;
        for (const QString& entry : database->statementLog())
            if (entry.contains(": ALTER "))
                alters << entry.mid(entry.indexOf(": ") + 2);
        return alters;
    }

    TfrmObject* w = nullptr;
};

} // namespace

TEST(CompileStatementTest, OneStatementPerType)
{
    struct Case
    {
        int Type;
        const char* Owner;
        const char* Name;
        int DBVer;
        const char* Statement;
    };
    const Case cases[] = {
        {otView, "TEASHOP", "TEA_V", 190000, "ALTER VIEW TEASHOP.TEA_V COMPILE"},
        {otJavaSource, "TEASHOP", "Hello", 190000, "ALTER JAVA SOURCE TEASHOP.\"Hello\" COMPILE"},
        {otJavaClass, "TEASHOP", "J", 190000, "ALTER JAVA CLASS  TEASHOP.J COMPILE"},
        {otProcedure, "TEASHOP", "P", 190000, "ALTER PROCEDURE TEASHOP.P COMPILE"},
        {otFunction, "TEASHOP", "F", 190000, "ALTER FUNCTION TEASHOP.F COMPILE"},
        {otPackage, "TEASHOP", "K", 190000, "ALTER PACKAGE TEASHOP.K COMPILE PACKAGE"},
        {otPackageBody, "TEASHOP", "K", 190000, "ALTER PACKAGE TEASHOP.K COMPILE BODY"},
        {otType, "TEASHOP", "T", 190000, "ALTER TYPE TEASHOP.T COMPILE SPECIFICATION"},
        {otTypeBody, "TEASHOP", "T", 190000, "ALTER TYPE TEASHOP.T COMPILE BODY"},
        {otTrigger, "TEASHOP", "G", 70300, "ALTER TRIGGER TEASHOP.G COMPILE"},
        {otTrigger, "TEASHOP", "G", 70200, ""},
        {otSynonym, "TEAREAD", "S", 190000, "ALTER SYNONYM TEAREAD.S COMPILE"},
        {otSynonym, "PUBLIC", "TEA_CATEGORY", 190000, "ALTER PUBLIC SYNONYM TEA_CATEGORY COMPILE"},
        {otMaterializedView, "TEASHOP", "M", 190000, "ALTER MATERIALIZED VIEW TEASHOP.M COMPILE"},
        // Names that need quotes cannot change the statement.
        {otView, "Tea Shop", "v\"; DROP TABLE X; --", 190000,
         "ALTER VIEW \"Tea Shop\".\"v\"\"; DROP TABLE X; --\" COMPILE"},
        {otProcedure, "TEASHOP", "受注", 190000, "ALTER PROCEDURE TEASHOP.受注 COMPILE"},
        // Types that are not recompiled.
        {otTable, "TEASHOP", "TEA_SHOP", 190000, ""},
        {otIndex, "TEASHOP", "TEA_SHOP_PK", 190000, ""},
        {otSequence, "TEASHOP", "TEA_ORDER_SEQ", 190000, ""},
        {otJavaResource, "TEASHOP", "R", 190000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompileStatement(c.Type, QString::fromUtf8(c.Owner), QString::fromUtf8(c.Name), c.DBVer),
                  QString::fromUtf8(c.Statement))
            << c.Type << " " << c.Name;
}

TEST_F(RecompileTest, InvalidObjectsRunThroughTheExecutionWindowAndFailuresAreCounted)
{
    // A view listed and then dropped: no row in ALL_OBJECTS counts as invalid.
    w->ExecuteSQL("CREATE VIEW RC_GONE AS SELECT ID FROM RC_T");
    Select(w, {"TEASHOP", "VIEW"});
    w->ExecuteSQL("DROP VIEW RC_GONE");
    EXPECT_EQ(Status("RC_V"), "*");
    EXPECT_EQ(Status("TEA_OLD_PRICE_V"), "*");
    EXPECT_EQ(Status("TEA_PRODUCT_V"), " ");
    SelectItems(w, {"RC_GONE", "RC_V", "TEA_OLD_PRICE_V", "TEA_PRODUCT_V"});

    WorkExecutionWindow();
    QStringList marksAtTheMessage;
    const ScriptedPrompter prompter([&](QDialog& dialog) {
        if (!static_cast<TqzMessageDialog&>(dialog).button(IDYES))
            for (const char* name : {"RC_GONE", "RC_V", "TEA_OLD_PRICE_V", "TEA_PRODUCT_V"})
                marksAtTheMessage << Status(name);
        return Answer(dialog);
    });
    w->Action("actCompile")->trigger();
    EXPECT_EQ(marksAtTheMessage, (QStringList{" ", "", "*", ""}))
        << "the marks of the objects now valid are cleared at once";

    // Only the invalid ones are recompiled, in list order, through the execution window.
    EXPECT_EQ(Alters(), (QStringList{"ALTER VIEW TEASHOP.RC_GONE COMPILE", "ALTER VIEW TEASHOP.RC_V COMPILE",
                                     "ALTER VIEW TEASHOP.TEA_OLD_PRICE_V COMPILE"}));
    EXPECT_TRUE(executionLog.contains("ALTER VIEW TEASHOP.RC_GONE COMPILE"));
    EXPECT_TRUE(executionLog.contains("ORA-00942: table or view does not exist"));
    // RC_GONE failed; TEA_OLD_PRICE_V "compiled" but is still invalid (its table is missing).
    EXPECT_EQ(
        prompter.texts(),
        (QStringList{"オブジェクトを再コンパイルしますか？",
                     "オブジェクトが再コンパイルされました。\r\n（完了 2 件／失敗 2 件／未処理 0 件）"}));
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);

    // The list is read again: the new states, and what failed still selected.
    EXPECT_EQ(Status("RC_V"), " ");
    EXPECT_EQ(Status("TEA_OLD_PRICE_V"), "*");
    EXPECT_EQ(Status("RC_GONE"), "<not listed>");
    EXPECT_EQ(SelectedNames(w), QStringList{"TEA_OLD_PRICE_V"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RecompileTest, ValidObjectsAreNotRecompiledAndTheMessageIsPlain)
{
    Select(w, {"TEASHOP", "VIEW"});
    SelectItems(w, {"TEA_PRODUCT_V", "TEA_SHOP_LIST_V"});
    const ScriptedPrompter prompter(&RecompileTest::Answer);
    w->Action("actCompile")->trigger();
    EXPECT_TRUE(Alters().isEmpty());
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr) << "no execution window for nothing to run";
    EXPECT_EQ(prompter.texts().value(1), "オブジェクトが再コンパイルされました。");
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Information);
    EXPECT_TRUE(SelectedNames(w).isEmpty());
}

TEST_F(RecompileTest, ALayoutWithoutAStatusColumnKeepsItsThirdColumn)
{
    AppOption.TreeData = true;
    Select(w, {"TEASHOP", "TABLE"});
    ASSERT_NE(w->lstObject()->headerItem()->text(3), "状態");
    SelectItems(w, {"TEA_SHOP"});
    QString third;
    for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
        if (w->lstObject()->topLevelItem(i)->text(0) == "TEA_SHOP")
            third = w->lstObject()->topLevelItem(i)->text(3);
    ASSERT_FALSE(third.isEmpty());
    QString atTheMessage;
    const ScriptedPrompter prompter([&](QDialog& dialog) {
        if (!static_cast<TqzMessageDialog&>(dialog).button(IDYES))
            atTheMessage = Status("TEA_SHOP");
        return Answer(dialog);
    });
    w->Action("actCompile")->trigger();
    EXPECT_EQ(atTheMessage, third);
}

TEST_F(RecompileTest, NoMeansNothingRuns)
{
    Select(w, {"TEASHOP", "VIEW"});
    SelectItems(w, {"RC_V"});
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
    w->Action("actCompile")->trigger();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_TRUE(Alters().isEmpty());
    EXPECT_EQ(SelectedNames(w), QStringList{"RC_V"});
}

TEST_F(RecompileTest, EscapeLeavesTheRestUnprocessedAndStillReports)
{
    w->ExecuteSQL("CREATE VIEW RB_OK AS SELECT ID FROM RC_T");
    Select(w, {"TEASHOP", "VIEW"});
    SelectItems(w, {"RB_OK", "RC_V", "TEA_OLD_PRICE_V"});
    // Escape arrives once the first item (valid, so unselected at once) is done.
    bool pressed = false;
    const QMetaObject::Connection watch =
        QObject::connect(w->lstObject(), &QTreeWidget::itemSelectionChanged, w, [this, &pressed] {
            if (pressed)
                return;
            pressed = true;
            QCoreApplication::postEvent(w->lstObject(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        });
    w->lstObject()->setFocus();
    const ScriptedPrompter prompter(&RecompileTest::Answer);
    w->Action("actCompile")->trigger();
    QObject::disconnect(watch);

    EXPECT_TRUE(pressed);
    EXPECT_TRUE(Alters().isEmpty());
    EXPECT_EQ(prompter.texts().value(1),
              "オブジェクトが再コンパイルされました。\r\n（完了 1 件／失敗 0 件／未処理 2 件）");
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(Status("RC_V"), "*");
    EXPECT_EQ(SelectedNames(w), (QStringList{"RC_V", "TEA_OLD_PRICE_V"})) << "the list was read again";
}

TEST_F(RecompileTest, AQueryErrorEndsTheLoopWithoutTheCompletionMessage)
{
    Select(w, {"TEASHOP", "VIEW"});
    SelectItems(w, {"RC_V", "TEA_OLD_PRICE_V"});
    database->injectError(
        {QStringLiteral("SELECT STATUS FROM ALL_OBJECTS"), 1013, 1, QStringLiteral("user requested cancel")});
    const ScriptedPrompter prompter(&RecompileTest::Answer);
    w->Action("actCompile")->trigger();
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts().at(1).startsWith("ORA-01013")) << prompter.texts().at(1).toStdString();
    EXPECT_TRUE(Alters().isEmpty());
    EXPECT_EQ(SelectedNames(w), (QStringList{"RC_V", "TEA_OLD_PRICE_V"}));
    EXPECT_EQ(Status("RC_V"), "*") << "no refresh either";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main->MessageText(),
              QStringLiteral("%1個中 2個のオブジェクトを選択中。").arg(w->ObjectCount()));
}
