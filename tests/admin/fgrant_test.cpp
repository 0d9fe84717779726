// The grant window on the sample database as QSADMIN: three objects of two types selected in
// the object window, the tri-state boxes of a grantee, grants applied only where they apply,
// a partial privilege cleared with the grant that was never made passed over, a revoke from
// the grant list, a directory named without its owner, and hostile names.

#include "accounteditorfixture.h"

#include "admin/fgrant.h"
#include "common/qzsub.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QMdiArea>

namespace {

constexpr int kAlter = 0;
constexpr int kExecute = 2;
constexpr int kRead = 5;
constexpr int kSelect = 7;

class GrantWindowTest : public AccountEditorFixture
{
protected:
    void SetUp() override
    {
        AccountEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("QSADMIN"));
        ASSERT_NE(w, nullptr);
    }
    // Opens the grant window from the object list's menu over the named objects.
    TfrmGrant* OpenGrant(const QStringList& path, const QStringList& names)
    {
        ObjectWindowFixture::Select(w, path);
        SelectItems(w, names);
        w->mnuObjectClick();
        QAction* grant = w->Action("actGrant");
        EXPECT_TRUE(grant->isEnabled());
        grant->trigger();
        QApplication::processEvents();
        const QList<TfrmGrant*> found = Windows<TfrmGrant>();
        return found.isEmpty() ? nullptr : found.first();
    }
    static void ChooseGrantee(TfrmGrant* g, const QString& name)
    {
        QTreeWidgetItem* item = Item(g->lstUser(), name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        AdminWindowFixture::Select(g->lstUser(), {item});
    }
    static void ClickLine(TfrmGrant* g, int line, bool right)
    {
        ClickBox(g->chkGrant(), g->chkGrant()->item(line)->text(), right);
    }
    QStringList Privileges(const QString& grantee)
    {
        QStringList rows =
            Rows("QSADMIN", "SELECT TABLE_NAME, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE GRANTEE = " +
                                QuoteLiteral(grantee) + " AND OWNER = 'QSADMIN'");
        rows.sort();
        return rows;
    }
    static QStringList GrantRows(TfrmGrant* g)
    {
        QStringList rows;
        for (int i = 0; i < g->lstGrant()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = g->lstGrant()->topLevelItem(i);
            rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join('|');
        }
        rows.sort();
        return rows;
    }
    static ScriptedPrompter::Answer Yes()
    {
        return [](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        };
    }

    TfrmObject* w = nullptr;
};

TEST(GrantPrivileges, TheNinePrivilegesApplyByObjectType)
{
    QStringList names;
    for (int i = 0; i < TfrmGrant::kPrivilegeCount; ++i)
        names << TfrmGrant::PrivilegeName(i);
    EXPECT_EQ(names, (QStringList{"ALTER", "DELETE", "EXECUTE", "INDEX", "INSERT", "READ", "REFERENCES",
                                  "SELECT", "UPDATE"}));
    struct Case
    {
        int Type;
        const char* Applying;
    } cases[] = {
        {otTable, "ALTER DELETE INDEX INSERT REFERENCES SELECT UPDATE"},
        {otView, "DELETE INSERT SELECT UPDATE"},
        {otProcedure, "EXECUTE"},
        {otSequence, "ALTER SELECT"},
        {otDirectory, "READ"},
        {otMaterializedView, "SELECT"},
        {otSynonym, "ALTER DELETE EXECUTE INDEX INSERT REFERENCES SELECT UPDATE"},
        {otIndex, ""},
    };
    for (const Case& c : cases) {
        QStringList applying;
        for (int i = 0; i < TfrmGrant::kPrivilegeCount; ++i)
            if (TfrmGrant::Applies(i, c.Type))
                applying << TfrmGrant::PrivilegeName(i);
        EXPECT_EQ(applying.join(' '), c.Applying) << c.Type;
    }
    // A directory has no owner in a grant; other names are quoted as they need.
    EXPECT_EQ(TfrmGrant::StatementObject({"SYS", "my dir", otDirectory}), "DIRECTORY \"my dir\"");
    EXPECT_EQ(TfrmGrant::StatementObject({"QSADMIN", "A.B", otTable}), "QSADMIN.\"A.B\"");
}

TEST_F(GrantWindowTest, AGrantOverThreeObjectsOfTwoTypesRunsEachPrivilegeWhereItApplies)
{
    Execute("QSADMIN", {"CREATE TABLE GT1 (N NUMBER)", "CREATE TABLE GT2 (N NUMBER)",
                        "CREATE PROCEDURE GP1 IS BEGIN NULL; END;", "GRANT SELECT ON GT1 TO TEAREAD"});
    TfrmGrant* g = OpenGrant({"QSADMIN"}, {"GT1", "GT2", "GP1"});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->windowTitle(), "権限付与 - " + w->ConnectionText());
    // The activation read the selection and the grants.
    ASSERT_EQ(g->Items().size(), 3);
    EXPECT_EQ(GrantRows(g), QStringList{"TEAREAD|SELECT|NO|QSADMIN.GT1"});
    EXPECT_FALSE(g->actExec()->isEnabled());
    EXPECT_TRUE(g->chkGrant()->GetItemEnabledL(kSelect));
    EXPECT_TRUE(g->chkGrant()->GetItemEnabledL(kExecute));
    EXPECT_TRUE(g->chkGrant()->GetItemEnabledR(kExecute));
    EXPECT_FALSE(g->chkGrant()->GetItemEnabledL(kRead));
    // Users, PUBLIC and (a DBA sees them) roles.
    EXPECT_NE(Item(g->lstUser(), "PUBLIC"), nullptr);
    EXPECT_NE(Item(g->lstUser(), "TEASHOP_READER"), nullptr);

    ChooseGrantee(g, "TEAREAD");
    EXPECT_TRUE(g->actExec()->isEnabled());
    EXPECT_EQ(g->chkGrant()->GetStateL(kSelect), Qt::PartiallyChecked);
    EXPECT_EQ(g->chkGrant()->GetStateL(kExecute), Qt::Unchecked);
    EXPECT_EQ(g->chkGrant()->GetStateL(kAlter), Qt::Unchecked);

    ClickLine(g, kSelect, false); // partial -> all
    ClickLine(g, kExecute, true); // with the grant option
    EXPECT_TRUE(g->Modified());
    {
        const ScriptedPrompter answers(Yes());
        g->actExec()->trigger();
        EXPECT_EQ(answers.texts(), (QStringList{"権限を付与しますか？", "権限を付与しました。"}));
    }
    EXPECT_EQ(Privileges("TEAREAD"), (QStringList{"GP1|EXECUTE|YES", "GT1|SELECT|NO", "GT2|SELECT|NO"}));
    // Held on two of the three objects (the procedure takes no SELECT), and EXECUTE on one.
    EXPECT_EQ(g->chkGrant()->GetStateL(kSelect), Qt::PartiallyChecked);
    EXPECT_EQ(g->chkGrant()->GetStateR(kExecute), Qt::PartiallyChecked);
    EXPECT_EQ(g->chkGrant()->GetStateR(kSelect), Qt::Unchecked);
    EXPECT_FALSE(g->Modified());

    // SELECT taken away on GT2 elsewhere. Clearing it revokes on both tables; the table
    // without the grant is passed over.
    Execute("QSADMIN", {"REVOKE SELECT ON GT2 FROM TEAREAD"});
    g->ShowGrantList();
    EXPECT_EQ(GrantRows(g),
              (QStringList{"TEAREAD|EXECUTE|YES|QSADMIN.GP1", "TEAREAD|SELECT|NO|QSADMIN.GT1"}));
    EXPECT_EQ(g->chkGrant()->GetStateL(kSelect), Qt::PartiallyChecked);
    ClickLine(g, kSelect, false); // -> checked
    ClickLine(g, kSelect, false); // -> unchecked
    {
        const ScriptedPrompter answers(Yes());
        g->actExec()->trigger();
        EXPECT_EQ(answers.texts(), (QStringList{"権限を付与しますか？", "権限を付与しました。"}));
    }
    EXPECT_EQ(Privileges("TEAREAD"), QStringList{"GP1|EXECUTE|YES"});
}

TEST_F(GrantWindowTest, NoGranteeIsRefusedAndAnotherServerErrorStopsWithoutTheCompletion)
{
    Execute("QSADMIN", {"CREATE TABLE GE1 (N NUMBER)", "CREATE TABLE GE2 (N NUMBER)"});
    TfrmGrant* g = OpenGrant({"QSADMIN"}, {"GE1", "GE2"});
    ASSERT_NE(g, nullptr);
    {
        const ScriptedPrompter warn(PressOK());
        g->Compile(g);
        EXPECT_EQ(warn.texts(), QStringList{"ユーザーを選択して下さい。"});
    }
    ChooseGrantee(g, "TEAREAD");
    ClickLine(g, kSelect, false);
    database->injectError({"GRANT SELECT ON QSADMIN.GE1", 1031, 1, "insufficient privileges"});
    {
        const ScriptedPrompter answers(Yes());
        g->actExec()->trigger();
        ASSERT_EQ(answers.count(), 2) << answers.texts().join('|').toStdString();
        EXPECT_TRUE(answers.texts().at(1).contains("ORA-01031")) << answers.texts().at(1).toStdString();
    }
    // Stopped at the first object: the second one was never granted.
    EXPECT_TRUE(Privileges("TEAREAD").isEmpty());
}

TEST_F(GrantWindowTest, ChosenGrantsAreRevokedByTheirFullPrivilegeNames)
{
    Execute("QSADMIN", {"CREATE TABLE GR1 (N NUMBER)", "GRANT SELECT, REFERENCES ON GR1 TO TEAREAD",
                        "GRANT UPDATE ON GR1 TO TEASHOP_READER"});
    TfrmGrant* g = OpenGrant({"QSADMIN"}, {"GR1"});
    ASSERT_NE(g, nullptr);
    // Names longer than ten characters are listed whole.
    EXPECT_EQ(GrantRows(g), (QStringList{"TEAREAD|REFERENCES|NO|QSADMIN.GR1", "TEAREAD|SELECT|NO|QSADMIN.GR1",
                                         "TEASHOP_READER|UPDATE|NO|QSADMIN.GR1"}));
    ChooseGrantee(g, "TEAREAD");
    EXPECT_EQ(Ticked(g->chkGrant()), (QStringList{"REFERENCES(制約作成権)", "SELECT(データ問合せ権)"}));
    g->lstGrant()->clearSelection();
    for (int i = 0; i < g->lstGrant()->topLevelItemCount(); ++i)
        if (g->lstGrant()->topLevelItem(i)->text(0) == "TEAREAD")
            g->lstGrant()->topLevelItem(i)->setSelected(true);
    {
        const ScriptedPrompter answers([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            for (QCheckBox* check : box.findChildren<QCheckBox*>())
                if (check->text() == "CASCADE CONSTRAINTS オプション")
                    check->setChecked(true);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        g->lstGrant()->setFocus();
        QTest::keyClick(g->lstGrant(), Qt::Key_Delete);
        EXPECT_EQ(answers.texts(),
                  (QStringList{"オブジェクト権限を取り消しますか？", "権限を取り消しました。"}));
    }
    EXPECT_EQ(Privileges("TEAREAD"), QStringList{});
    EXPECT_EQ(Privileges("TEASHOP_READER"), QStringList{"GR1|UPDATE|NO"});
    EXPECT_EQ(GrantRows(g), QStringList{"TEASHOP_READER|UPDATE|NO|QSADMIN.GR1"});
    // The grantee's boxes show the revoke.
    EXPECT_EQ(Ticked(g->chkGrant()), QStringList{});
}

TEST_F(GrantWindowTest, HostileTableNamesAreGrantedAndRevoked)
{
    QStringList names;
    QStringList create;
    for (const HostileName& h : kHostileNames)
        if (h.ObjectKind == HostileName::Table) {
            names << h.name();
            create << HostileCreateStatement(h, "QSADMIN");
        }
    Execute("QSADMIN", create);
    TfrmGrant* g = OpenGrant({"QSADMIN"}, names);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Items().size(), names.size());
    ChooseGrantee(g, "TEAREAD");
    ClickLine(g, kSelect, false);
    {
        const ScriptedPrompter answers(Yes());
        g->actExec()->trigger();
        EXPECT_EQ(answers.texts(), (QStringList{"権限を付与しますか？", "権限を付与しました。"}));
    }
    QStringList expected;
    for (const QString& name : names)
        expected << name + "|SELECT|NO";
    expected.sort();
    EXPECT_EQ(Privileges("TEAREAD"), expected);
    ClickLine(g, kSelect, false);
    {
        const ScriptedPrompter answers(Yes());
        g->actExec()->trigger();
    }
    EXPECT_TRUE(Privileges("TEAREAD").isEmpty());
}

TEST_F(GrantWindowTest, ActivatedAgainTheWindowReadsTheSelectionAndDropsUnappliedTicks)
{
    Execute("QSADMIN", {"CREATE TABLE GA1 (N NUMBER)", "CREATE SEQUENCE GA2"});
    TfrmGrant* g = OpenGrant({"QSADMIN"}, {"GA1"});
    ASSERT_NE(g, nullptr);
    ChooseGrantee(g, "TEAREAD");
    ClickLine(g, kAlter, false);
    EXPECT_EQ(g->chkGrant()->GetStateL(kAlter), Qt::Checked);
    // To the object window, another selection, and back.
    QMdiArea* area = main->MdiArea();
    area->setActiveSubWindow(main->SubWindowOf(w));
    QApplication::processEvents();
    SelectItems(w, {"GA1", "GA2"});
    area->setActiveSubWindow(main->SubWindowOf(g));
    QApplication::processEvents();
    ASSERT_EQ(g->Items().size(), 2);
    EXPECT_EQ(g->Items().at(1).ObjectType, otSequence);
    EXPECT_EQ(g->chkGrant()->GetStateL(kAlter), Qt::Unchecked);
    EXPECT_FALSE(g->Modified());
    EXPECT_TRUE(Privileges("TEAREAD").isEmpty());
}

} // namespace
