// Dropping objects from the object list: the confirmation's options by selection and
// version, the statements run on the sample database (hostile names included), the objects
// already gone, errors that stop the run or are passed over, the further passes for objects
// others depend on, another user's private link, and Escape.

#include "escapeafterpumps.h"
#include "objectlistfixture.h"

#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "support/hostilenames.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>

namespace {

// Answers the drop's confirmation with Yes (or No), ticking the boxes of these captions, and
// every later message with OK; notes the confirmation's boxes.
class DropPrompter : public ScriptedPrompter
{
public:
    explicit DropPrompter(QStringList tick = {}, int answer = IDYES, std::function<void()> onConfirm = {})
        : ScriptedPrompter([this, tick, answer, onConfirm](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            if (box.text() != QStringLiteral("オブジェクトを削除しますか？"))
                return press(d, box.buttonIds().front());
            EXPECT_EQ(box.defaultButtonId(), IDNO);
            for (QCheckBox* check : box.checkBoxes()) {
                boxes << check->text() + (check->isChecked() ? "=on" : "=off");
                if (tick.contains(check->text()))
                    check->setChecked(true);
            }
            if (onConfirm)
                onConfirm();
            return press(d, answer);
        })
    {
    }
    QStringList boxes;
};

const QString kDone = QStringLiteral("オブジェクトが削除されました。");

class ObjectDropTest : public ObjectListFixture
{
protected:
    void Run(const QStringList& names)
    {
        SelectItems(names);
        w->Action("actDelete")->trigger();
    }
};

} // namespace

TEST_F(ObjectDropTest, ConfirmationOffersWhatTheSelectionAllows)
{
    const struct
    {
        QStringList Path;
        QStringList Names;
        const char* Version;
        QStringList Boxes;
    } cases[] = {
        {{"TEASHOP", "TABLE"},
         {"TEA_SHOP"},
         "19.0.0.0.0",
         {"CASCADE CONSTRAINTS オプション=off", "PURGE オプション=off"}},
        {{"TEASHOP", "TABLE"},
         {"TEA_SHOP", "TEA_STAFF"},
         "10.2.0.5.0",
         {"削除時のエラーを無視する=off", "CASCADE CONSTRAINTS オプション=off", "PURGE オプション=off"}},
        {{"TEASHOP", "TABLE"}, {"TEA_SHOP"}, "9.2.0.8.0", {"CASCADE CONSTRAINTS オプション=off"}},
        {{"TEASHOP", "CLUSTER"},
         {"DRP_CLU"},
         "19.0.0.0.0",
         {"INCLUDING TABLES オプション=off", "CASCADE CONSTRAINTS オプション=off"}},
        {{"TEASHOP", "SEQUENCE"}, {"TEA_ORDER_SEQ"}, "19.0.0.0.0", {}},
    };
    w->ExecuteSQL("CREATE CLUSTER DRP_CLU (ID NUMBER)");
    for (const auto& c : cases) {
        TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"), QString::fromLatin1(c.Version));
        std::swap(w, window);
        list = w->lstObject();
        Select(w, c.Path);
        DropPrompter prompter({}, IDNO);
        Run(c.Names);
        EXPECT_EQ(prompter.boxes, c.Boxes) << c.Version << " " << c.Names.join(',').toStdString();
        EXPECT_EQ(prompter.count(), 1) << "No ends the action";
        EXPECT_EQ(SelectedNames(), c.Names);
        std::swap(w, window);
        list = w->lstObject();
    }
    EXPECT_TRUE(Changes().isEmpty());

    // The ignore box is the option itself: ticked and answered No, it stays on for later runs.
    Select(w, {"TEASHOP", "TABLE"});
    DropPrompter prompter({"削除時のエラーを無視する"}, IDNO);
    Run({"TEA_SHOP", "TEA_STAFF"});
    EXPECT_TRUE(AppOption.DelErr);
}

TEST_F(ObjectDropTest, StatementsPerTypeRunAndTheListFollows)
{
    for (const char* sql : {"CREATE TABLE \"Brien x\" (ID NUMBER)",
                            "CREATE TABLE 部署表 (ID NUMBER CONSTRAINT \"ck 1\" CHECK (ID > 0))",
                            "CREATE TABLE DRP_PURGED (ID NUMBER)", "CREATE SEQUENCE \"seq\"\"q\"",
                            "CREATE VIEW DRP_V AS SELECT 1 X FROM DUAL"})
        w->ExecuteSQL(QString::fromUtf8(sql));
    Select(w, {"TEASHOP"});
    const int before = list->topLevelItemCount();
    {
        DropPrompter prompter({"PURGE オプション"});
        Run({"Brien x", "DRP_PURGED", "seq\"q", "DRP_V", "ck 1"});
        EXPECT_EQ(prompter.texts().last(), kDone);
        EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Information);
    }
    QStringList changes = Changes();
    changes.sort();
    EXPECT_EQ(changes,
              (QStringList{"ALTER TABLE TEASHOP.部署表 DROP CONSTRAINT \"ck 1\"",
                           "DROP SEQUENCE TEASHOP.\"seq\"\"q\"", "DROP TABLE TEASHOP.\"Brien x\" PURGE",
                           "DROP TABLE TEASHOP.DRP_PURGED PURGE", "DROP VIEW TEASHOP.DRP_V"}));
    EXPECT_EQ(list->topLevelItemCount(), before - 5) << "dropped items leave the list one by one";
    for (const char* name : {"Brien x", "DRP_PURGED", "seq\"q", "DRP_V"})
        EXPECT_FALSE(Exists(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(Exists(QStringLiteral("部署表")));
    EXPECT_EQ(main->MessageText(), QStringLiteral("%1個のオブジェクトがあります。").arg(before - 5))
        << "the status line and the change event are back";

    // In the constraint list the table name is in another column.
    Select(w, {"TEASHOP", "CONSTRAINT"});
    DropPrompter again;
    Run({"TEA_PRODUCT_CODE_UK"});
    EXPECT_EQ(Changes().last(), "ALTER TABLE TEASHOP.TEA_PRODUCT DROP CONSTRAINT TEA_PRODUCT_CODE_UK");
    EXPECT_EQ(again.texts().last(), kDone);
}

TEST_F(ObjectDropTest, ObjectsWhoseNamesNeedQuotesAreDroppedByTheirOwnNames)
{
    QStringList names;
    QStringList expected;
    for (const HostileName& h : kHostileNames) {
        w->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
        names << h.name();
        const char* word = h.ObjectKind == HostileName::Table      ? "TABLE"
                           : h.ObjectKind == HostileName::Sequence ? "SEQUENCE"
                                                                   : "SYNONYM";
        expected << QStringLiteral("DROP %1 TEASHOP.").arg(QLatin1String(word)) + h.quoted();
    }
    Select(w, {"TEASHOP"});
    DropPrompter prompter;
    Run(names);
    EXPECT_EQ(prompter.texts(), (QStringList{"オブジェクトを削除しますか？", kDone}));
    QStringList changes = Changes();
    changes.sort();
    expected.sort();
    EXPECT_EQ(changes, expected);
    for (const HostileName& h : kHostileNames) {
        EXPECT_FALSE(Exists(h.name())) << h.Name;
        EXPECT_EQ(Item(h.name()), nullptr) << h.Name;
    }
}

TEST_F(ObjectDropTest, ObjectsAlreadyGoneLeaveTheListSilently)
{
    w->ExecuteSQL("CREATE TABLE GONE_T (ID NUMBER)");
    w->ExecuteSQL("CREATE SEQUENCE GONE_SEQ");
    Select(w, {"TEASHOP"});
    {
        auto other = Open(QStringLiteral("TEASHOP"));
        other->ExecuteSQL("DROP TABLE GONE_T");
        other->ExecuteSQL("DROP SEQUENCE GONE_SEQ");
    }
    DropPrompter prompter;
    Run({"GONE_T", "GONE_SEQ"});
    EXPECT_EQ(prompter.texts(), (QStringList{"オブジェクトを削除しますか？", kDone}));
    EXPECT_EQ(Item("GONE_T"), nullptr);
    EXPECT_EQ(Item("GONE_SEQ"), nullptr);
}

TEST_F(ObjectDropTest, AnErrorStopsTheRunUnlessPassedOver)
{
    for (const char* t : {"ERR_A", "ERR_B", "ERR_C"})
        w->ExecuteSQL(QStringLiteral("CREATE TABLE %1 (ID NUMBER)").arg(QLatin1String(t)));
    database->injectError({QStringLiteral("DROP TABLE TEASHOP.ERR_B"), 1031, 1, QString()});
    Select(w, {"TEASHOP", "TABLE"});
    {
        DropPrompter prompter;
        Run({"ERR_A", "ERR_B", "ERR_C"});
        ASSERT_EQ(prompter.count(), 2);
        EXPECT_TRUE(prompter.texts().last().startsWith("ORA-01031"))
            << "no completion message after the error";
    }
    EXPECT_EQ(Item("ERR_A"), nullptr) << "dropped before the error: gone";
    EXPECT_EQ(SelectedNames(), (QStringList{"ERR_B", "ERR_C"}));
    EXPECT_EQ(Changes(), QStringList{"DROP TABLE TEASHOP.ERR_A"}) << "an injected error is not logged";

    // Passed over, with two objects that keep failing: the pass that drops nothing ends the
    // run, the message counts them, and they stay selected.
    w->ExecuteSQL("CREATE TABLE ERR_D (ID NUMBER)");
    Select(w, {"TEASHOP", "TABLE"});
    database->injectError({QStringLiteral("DROP TABLE TEASHOP.ERR_C"), 1031, 5, QString()});
    database->injectError({QStringLiteral("DROP TABLE TEASHOP.ERR_B"), 1031, 5, QString()});
    AppOption.DelErr = true;
    DropPrompter prompter;
    Run({"ERR_B", "ERR_C", "ERR_D"});
    EXPECT_EQ(prompter.texts().last(), kDone + "\r\n（完了 1 件／失敗 2 件／未処理 0 件）");
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(SelectedNames(), (QStringList{"ERR_B", "ERR_C"}));
    EXPECT_EQ(Item("ERR_D"), nullptr);

    // The last object still selected failing is shown even with the option on.
    database->injectError({QStringLiteral("DROP TABLE TEASHOP.ERR_B"), 1031, 1, QString()});
    DropPrompter single;
    Run({"ERR_B"});
    EXPECT_EQ(single.boxes, (QStringList{"CASCADE CONSTRAINTS オプション=off", "PURGE オプション=off"}));
    EXPECT_TRUE(single.texts().last().startsWith("ORA-01031"));
}

TEST_F(ObjectDropTest, ObjectsOthersDependOnDropInALaterPass)
{
    for (const char* sql : {"CREATE TABLE DEP_A_PARENT (ID NUMBER PRIMARY KEY)",
                            "CREATE TABLE DEP_B_CHILD (ID NUMBER REFERENCES DEP_A_PARENT)",
                            "CREATE VIEW DEP_C_VIEW AS SELECT ID FROM DEP_A_PARENT",
                            "CREATE SYNONYM DEP_D_SYN FOR DEP_A_PARENT"})
        w->ExecuteSQL(QString::fromLatin1(sql));
    Select(w, {"TEASHOP"});
    AppOption.DelErr = true;
    DropPrompter prompter({"PURGE オプション"});
    Run({"DEP_A_PARENT", "DEP_B_CHILD", "DEP_C_VIEW", "DEP_D_SYN"});
    EXPECT_EQ(Changes(),
              (QStringList{"DROP TABLE TEASHOP.DEP_A_PARENT PURGE", "DROP TABLE TEASHOP.DEP_B_CHILD PURGE",
                           "DROP VIEW TEASHOP.DEP_C_VIEW", "DROP SYNONYM TEASHOP.DEP_D_SYN",
                           "DROP TABLE TEASHOP.DEP_A_PARENT PURGE"}));
    EXPECT_EQ(prompter.texts().last(), kDone);
    EXPECT_TRUE(SelectedNames().isEmpty());
    for (const char* name : {"DEP_A_PARENT", "DEP_B_CHILD", "DEP_C_VIEW", "DEP_D_SYN"}) {
        EXPECT_EQ(Item(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_FALSE(Exists(QString::fromLatin1(name))) << name;
    }
}

TEST_F(ObjectDropTest, PublicObjectsAndAnotherUsersPrivateLink)
{
    TfrmObject* dba = OpenWindow(QStringLiteral("QSADMIN"));
    std::swap(w, dba);
    list = w->lstObject();
    Select(w, {"PUBLIC"});
    {
        DropPrompter prompter;
        Run({"TEA_CATEGORY", "TEA_ARCHIVE_LINK"});
        EXPECT_EQ(prompter.texts().last(), kDone);
    }
    QStringList changes = Changes();
    changes.sort();
    EXPECT_EQ(changes, (QStringList{"DROP PUBLIC DATABASE LINK TEA_ARCHIVE_LINK",
                                    "DROP PUBLIC SYNONYM TEA_CATEGORY"}));

    // TEASHOP's own link: only TEASHOP may drop it. The run ends at it, with the message.
    w->ExecuteSQL("CREATE TABLE TEASHOP.TEA_A_DROPME (ID NUMBER)");
    Select(w, {"TEASHOP"});
    const QStringList names = {"TEA_A_DROPME", "TEA_HQ_LINK", "TEA_ORDER_SEQ"};
    DropPrompter prompter;
    Run(names);
    EXPECT_EQ(prompter.texts().mid(1), (QStringList{"他ユーザー所有のデータベースリンクは変更できません。",
                                                    kDone + "\r\n（完了 1 件／失敗 1 件／未処理 1 件）"}));
    EXPECT_EQ(prompter.icons().at(1), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(SelectedNames(), (QStringList{"TEA_HQ_LINK", "TEA_ORDER_SEQ"}));
    EXPECT_FALSE(Changes().join('\n').contains("LINK TEA_HQ_LINK"));
    std::swap(w, dba);
    list = w->lstObject();
}

TEST_F(ObjectDropTest, EscapeStopsBeforeTheNextObject)
{
    QStringList names;
    for (int i = 1; i <= 5; ++i) {
        names << QStringLiteral("ESC_%1").arg(i);
        w->ExecuteSQL(QStringLiteral("CREATE TABLE ESC_%1 (ID NUMBER)").arg(i));
    }
    Select(w, {"TEASHOP", "TABLE"});
    std::unique_ptr<EscapeAfterPumps> escape;
    DropPrompter prompter({}, IDYES, [&] { escape = std::make_unique<EscapeAfterPumps>(list, 2); });
    Run(names);
    const int dropped = 5 - static_cast<int>(SelectedNames().size());
    ASSERT_GE(dropped, 1);
    ASSERT_LT(dropped, 5);
    EXPECT_EQ(SelectedNames(), names.mid(dropped)) << "the objects after Escape stay selected";
    EXPECT_EQ(
        prompter.texts().last(),
        kDone + QStringLiteral("\r\n（完了 %1 件／失敗 0 件／未処理 %2 件）").arg(dropped).arg(5 - dropped));
    EXPECT_EQ(Changes().size(), dropped);
}
