// The REFRESH GROUP editor on the sample database: opened from the object list with its
// schedule and members, members moved by buttons, keys and double clicks, a changed group
// destroyed and made again in one block, the source page, a new group, refresh now, delete
// and script output.

#include "editorfixture.h"

#include "editors/schema/frefgroup.h"
#include "editors/schema/refgroupmodel.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Runs the refresh group editor from the object list to the stored group. Tests move views between
// the available list and the member list, compare BuildScript with the expected PL/SQL, compile it
// and read the group back from the database. The script depends on the state: a changed group is
// destroyed and made again in one block, the source page puts a separate destroy before its text,
// and a new group is only made. The last test leaves the editor out and checks that the sample
// database itself can run such a block.
const QString kStart = QStringLiteral("TO_DATE('2026/04/02 02:00:00', 'yyyy/MM/dd HH24:MI:SS')");

// Prepares one view outside the seed group and opens the window as its owner. The static helpers
// read the two lists on the form, while StoredMembers reads the database, so a test can compare
// what is shown with what was saved.
class RefreshGroupEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        // The start date is shown as an expression built with these settings, so they must be
        // fixed for kStart to match: its mask is the date format, a blank and the Oracle time
        // format.
        AppOption.DateFormat = QStringLiteral("yyyy/MM/dd");
        AppOption.TimeFormat = QStringLiteral("HH:mm:ss");
        AppOption.TimeOracle = QStringLiteral("HH24:MI:SS");
        auto owner = Open(QStringLiteral("TEASHOP"));
        // The seed group already holds the monthly view, so a second one is needed for the
        // available list to have something to add.
        owner->ExecuteSQL(QStringLiteral(
            "CREATE MATERIALIZED VIEW TEA_SHOP_MV REFRESH COMPLETE ON DEMAND AS SELECT * FROM TEA_SHOP"));
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
    }
    TfrmRefresh* OpenGroup(const QString& name, TOpenMode mode = omDefine)
    {
        return qobject_cast<TfrmRefresh*>(
            w->OpenObject(otRefreshGroup, QStringLiteral("TEASHOP"), name, mode));
    }
    QStringList StoredMembers(const QString& name)
    {
        auto session = Open(QStringLiteral("TEASHOP"));
        QStringList members;
        // Loads through a session opened here, not through the editor, so the result does not rest
        // on anything the form remembers.
        for (const TqzMViewRef& ref : LoadRefreshMembers(*session, QStringLiteral("TEASHOP"), name))
            members << ref.Owner + "." + ref.Name;
        // Sorted so that the comparison does not depend on the order in which the members are
        // loaded.
        members.sort();
        return members;
    }
    static QStringList Names(const TqzListView* list)
    {
        QStringList names;
        // Column 0 holds the owner and column 1 the view, joined here the way the scripts write
        // them. The order is that of the list on screen.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(0) + "." + list->topLevelItem(i)->text(1);
        return names;
    }
    static QTreeWidgetItem* Find(const TqzListView* list, const QString& name)
    {
        // Compares the view name only and ignores the owner, which is enough while the views
        // looked for all belong to TEASHOP. Returns null when the view is not listed.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == name)
                return list->topLevelItem(i);
        return nullptr;
    }

    TfrmObject* w = nullptr;
};

TEST_F(RefreshGroupEditorTest, DoubleClickOpensTheGroupWithItsScheduleAndMembers)
{
    DoubleClickObject(w, {"TEASHOP", "REFRESH GROUP"}, "TEA_NIGHTLY_RG");
    ASSERT_EQ(Editors<TfrmRefresh>().size(), 1);
    TfrmRefresh* editor = Editors<TfrmRefresh>().first();
    EXPECT_EQ(editor->windowTitle(), "REFRESH GROUP - TEASHOP.TEA_NIGHTLY_RG @ " + w->DatabaseName());
    EXPECT_EQ(editor->mnuObject()->title(), "REFRESH GROUP(&O)");
    EXPECT_EQ(editor->txtStartDate()->text(), kStart);
    EXPECT_EQ(editor->txtNextDate()->text(), "TRUNC(SYSDATE) + 1 + 2/24");
    EXPECT_EQ(editor->cmbRBS()->currentText(), "");
    EXPECT_TRUE(editor->chk1()->isChecked());
    EXPECT_FALSE(editor->chk2()->isChecked());
    EXPECT_EQ(Names(editor->lstChild()), QStringList{"TEASHOP.TEA_SALES_MONTHLY_MV"});
    EXPECT_TRUE(Names(editor->lstSnap()).contains("TEASHOP.TEA_SHOP_MV"));
    // A view is in one list or the other: a member must not be offered again as available.
    EXPECT_FALSE(Names(editor->lstSnap()).contains("TEASHOP.TEA_SALES_MONTHLY_MV"));
    EXPECT_FALSE(editor->Modified());
    editor->UpdateActions();
    // An existing, unchanged group can be refreshed but has nothing to compile.
    EXPECT_TRUE(editor->actUpdate()->isEnabled());
    EXPECT_FALSE(editor->actCompile()->isEnabled());

    // Refresh now.
    {
        // Answers the information box; it has to exist before the trigger, since the box waits for
        // an answer.
        const ScriptedPrompter info(PressOK());
        editor->actUpdate()->trigger();
        EXPECT_EQ(info.texts(), QStringList{"最新の情報に更新しました。"});
    }
    // Script output: the MAKE block, without a COMMIT.
    ScriptOption.Owner = 2;
    // The group is named without its owner here, while its member keeps the prefix. The start date
    // stands as a bare expression, but the interval is passed in quotes because the package stores
    // it as text to evaluate later.
    EXPECT_EQ(
        Script(w, otRefreshGroup, "TEASHOP", "TEA_NIGHTLY_RG"),
        "BEGIN\r\n  SYS.DBMS_REFRESH.MAKE(\r\n    'TEA_NIGHTLY_RG',\r\n    "
        "'TEASHOP.TEA_SALES_MONTHLY_MV',\r\n    " +
            kStart +
            ",\r\n    'TRUNC(SYSDATE) + 1 + 2/24',\r\n    FALSE,\r\n    TRUE,\r\n    0,\r\n    NULL,\r\n"
            "    TRUE,\r\n    FALSE\r\n  );\r\nEND;\r\n/\r\n");
    // A name that does not exist gives an empty script rather than a block with empty arguments.
    EXPECT_EQ(Script(w, otRefreshGroup, "TEASHOP", "NO_SUCH_RG"), "");
}

TEST_F(RefreshGroupEditorTest, AddingEveryViewRemakesTheGroupInOneBlock)
{
    TfrmRefresh* editor = OpenGroup("TEA_NIGHTLY_RG");
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->btnInsAll(), Qt::LeftButton);
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(editor->lstSnap()->topLevelItemCount(), 0);
    EXPECT_EQ(Names(editor->lstChild()),
              (QStringList{"TEASHOP.TEA_SALES_MONTHLY_MV", "TEASHOP.TEA_SHOP_MV"}));
    // Destroy and make share one block, so that if the make fails the destroy is not committed by
    // the COMMIT inside, which comes after both. The members go in as one string separated by
    // commas.
    EXPECT_EQ(
        editor->BuildScript(),
        (QStringList{"BEGIN", "  SYS.DBMS_REFRESH.DESTROY('TEASHOP.TEA_NIGHTLY_RG');",
                     "  SYS.DBMS_REFRESH.MAKE(", "    'TEASHOP.TEA_NIGHTLY_RG',",
                     "    'TEASHOP.TEA_SALES_MONTHLY_MV, TEASHOP.TEA_SHOP_MV',", "    " + kStart + ",",
                     "    'TRUNC(SYSDATE) + 1 + 2/24',", "    FALSE,", "    TRUE,", "    0,", "    NULL,",
                     "    TRUE,", "    FALSE", "  );", "  COMMIT;", "END;", "/", "COMMIT", "/"}));
    editor->UpdateActions();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    // The database must now hold both views, not just the lists on the form.
    EXPECT_EQ(StoredMembers("TEA_NIGHTLY_RG"),
              (QStringList{"TEASHOP.TEA_SALES_MONTHLY_MV", "TEASHOP.TEA_SHOP_MV"}));
    EXPECT_EQ(editor->txtStartDate()->text(), kStart) << "the schedule survives the remake";
}

TEST_F(RefreshGroupEditorTest, MembersMoveByKeysDoubleClicksAndButtons)
{
    TfrmRefresh* editor = OpenGroup("TEA_NIGHTLY_RG");
    ASSERT_NE(editor, nullptr);
    TqzListView* snap = editor->lstSnap();
    TqzListView* child = editor->lstChild();
    // Enter in the available list adds its selection.
    snap->setFocus();
    // Clears whatever was selected before, so that the key moves exactly the one view selected
    // next.
    snap->clearSelection();
    Find(snap, "TEA_SHOP_MV")->setSelected(true);
    QTest::keyClick(snap, Qt::Key_Return);
    EXPECT_TRUE(editor->Modified());
    EXPECT_NE(Find(child, "TEA_SHOP_MV"), nullptr);
    EXPECT_EQ(Find(snap, "TEA_SHOP_MV"), nullptr);
    // Delete in the member list takes it back.
    child->setFocus();
    child->clearSelection();
    Find(child, "TEA_SHOP_MV")->setSelected(true);
    QTest::keyClick(child, Qt::Key_Delete);
    EXPECT_NE(Find(snap, "TEA_SHOP_MV"), nullptr);
    // A double click on a member removes it; the button adds the selection again.
    QTreeWidgetItem* monthly = Find(child, "TEA_SALES_MONTHLY_MV");
    const QRect rect = child->visualItemRect(monthly);
    // A plain click goes first, as when a user picks the row, and the double click follows at the
    // same point.
    QTest::mouseClick(child->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(child->viewport(), Qt::LeftButton, {}, rect.center());
    // Only the monthly view was left, since Delete had just taken the other one back, so the list
    // is now empty.
    EXPECT_EQ(child->topLevelItemCount(), 0);
    snap->clearSelection();
    Find(snap, "TEA_SALES_MONTHLY_MV")->setSelected(true);
    QTest::mouseClick(editor->btnIns(), Qt::LeftButton);
    EXPECT_EQ(Names(child), QStringList{"TEASHOP.TEA_SALES_MONTHLY_MV"});
    QTest::mouseClick(editor->btnDelAll(), Qt::LeftButton);
    EXPECT_EQ(child->topLevelItemCount(), 0);
    // An empty group is made with an empty member list.
    EXPECT_EQ(editor->BuildScript().at(4), "    '',");

    // The find goes to the next matching available view.
    editor->txtFind()->setFocus();
    // Part of the name in lower case must find TEA_SHOP_MV, so the search ignores case and does
    // not need the start of the name.
    QTest::keyClicks(editor->txtFind(), QStringLiteral("shop_mv"));
    QTest::keyClick(editor->txtFind(), Qt::Key_Return);
    // Both views are available again at this point, so a single selected row shows that the find
    // picked one of them.
    ASSERT_EQ(snap->selectedItems().size(), 1);
    EXPECT_EQ(snap->selectedItems().first()->text(1), "TEA_SHOP_MV");
    Retype(editor->txtFind(), QStringLiteral("NOTHING_LIKE_THIS"));
    // Set up only now, since the successful find above should show no message.
    const ScriptedPrompter warn(PressOK());
    QTest::mouseClick(editor->btnFind(), Qt::LeftButton);
    EXPECT_EQ(warn.texts(), QStringList{"検索対象が見つかりませんでした。"});
}

TEST_F(RefreshGroupEditorTest, TheSourcePageDestroysAndRunsItsText)
{
    TfrmRefresh* editor = OpenGroup("TEA_NIGHTLY_RG", omSource);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->ActivePage(), editor->tabSource());
    QStringList source;
    const TEditorStrings* text = editor->fraMemo()->txtSQL()->Lines();
    // Copies the page's text before anything runs, so the expected script is built from exactly
    // what the user would see.
    for (int i = 0; i < text->Count(); ++i)
        source << text->Get(i);
    EXPECT_EQ(source.first(), "BEGIN");
    // The name is at index 2 here and not at 3 as in a changed group's script, because the page
    // shows only the make, without a destroy.
    EXPECT_EQ(source.at(2), "    'TEASHOP.TEA_NIGHTLY_RG',");
    editor->UpdateActions();
    // The text on this page may be anything the user typed, so the destroy is not worked into it:
    // it stands before it as a block of its own, and the commit follows after the text.
    const QStringList expected =
        QStringList{"BEGIN SYS.DBMS_REFRESH.DESTROY('TEASHOP.TEA_NIGHTLY_RG');END;", "/"} + source +
        QStringList{"COMMIT", "/"};
    EXPECT_EQ(editor->BuildScript(), expected);
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    // The unchanged text must bring back the same single member after the destroy.
    EXPECT_EQ(StoredMembers("TEA_NIGHTLY_RG"), QStringList{"TEASHOP.TEA_SALES_MONTHLY_MV"});
}

TEST_F(RefreshGroupEditorTest, ANewGroupIsMadeWithTheViewsChosen)
{
    w->actNewExecute(otRefreshGroup);
    ASSERT_EQ(Editors<TfrmRefresh>().size(), 1);
    TfrmRefresh* editor = Editors<TfrmRefresh>().first();
    EXPECT_EQ(editor->windowTitle(), "REFRESH GROUP - 新規");
    // A new group has no stored text yet, so its source page is not offered.
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabSource())));
    EXPECT_TRUE(editor->chk1()->isChecked());
    EXPECT_EQ(editor->lstChild()->topLevelItemCount(), 0);
    editor->UpdateActions();
    // There is nothing in the database to refresh until the group has been made.
    EXPECT_FALSE(editor->actUpdate()->isEnabled());
    Retype(editor->txtName(), QStringLiteral("TEA_SHOP_RG"));
    Retype(editor->txtNextDate(), QStringLiteral("SYSDATE + 7"));
    QTreeWidgetItem* shop = Find(editor->lstSnap(), "TEA_SHOP_MV");
    // Stops here if the view is missing, because the next lines use its row.
    ASSERT_NE(shop, nullptr);
    const QRect rect = editor->lstSnap()->visualItemRect(shop);
    QTest::mouseClick(editor->lstSnap()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(editor->lstSnap()->viewport(), Qt::LeftButton, {}, rect.center());
    // Compared with a changed group there is no destroy and no COMMIT inside the block; the one
    // after it does the work. The untouched start date becomes NULL, while the typed interval is
    // put in quotes.
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"BEGIN", "  SYS.DBMS_REFRESH.MAKE(", "    'TEASHOP.TEA_SHOP_RG',",
                           "    'TEASHOP.TEA_SHOP_MV',", "    NULL,", "    'SYSDATE + 7',", "    FALSE,",
                           "    TRUE,", "    0,", "    NULL,", "    TRUE,", "    FALSE", "  );", "END;", "/",
                           "COMMIT", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(StoredMembers("TEA_SHOP_RG"), QStringList{"TEASHOP.TEA_SHOP_MV"});
    // The interval must read the same after the compile, without the quotes the script put around
    // it.
    EXPECT_EQ(editor->txtNextDate()->text(), "SYSDATE + 7");
}

TEST_F(RefreshGroupEditorTest, DeleteDestroysTheGroup)
{
    TfrmRefresh* editor = OpenGroup("TEA_NIGHTLY_RG");
    ASSERT_NE(editor, nullptr);
    // One answer serves both dialogs: the question and the information that follows it.
    const ScriptedPrompter yes(PressYes());
    editor->actDelete()->trigger();
    EXPECT_EQ(yes.texts(), (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    auto session = Open(QStringLiteral("TEASHOP"));
    // The loader returns no value for a group that does not exist, so the group is really gone and
    // not merely emptied.
    EXPECT_FALSE(LoadRefreshGroup(*session, "TEASHOP", "TEA_NIGHTLY_RG").has_value());
}

TEST_F(RefreshGroupEditorTest, TheSampleRunsSeveralPackageCallsInOneBlock)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    // Uses a member, an interval and two closing flags that all differ from the seed group, so
    // each check below fails if the destroy ran without the make or the other way round.
    session->ExecuteSQL(
        QStringLiteral("BEGIN\n  SYS.DBMS_REFRESH.DESTROY('TEASHOP.TEA_NIGHTLY_RG');\n"
                       "  SYS.DBMS_REFRESH.MAKE('TEASHOP.TEA_NIGHTLY_RG', 'TEASHOP.TEA_SHOP_MV', "
                       "NULL, 'SYSDATE + 2', FALSE, TRUE, 0, NULL, FALSE, TRUE);\n  COMMIT;\nEND;"));
    const std::optional<TqzRefreshGroupDef> def = LoadRefreshGroup(*session, "TEASHOP", "TEA_NIGHTLY_RG");
    // Must hold before the arrow is used, since reading an empty optional is undefined.
    ASSERT_TRUE(def.has_value());
    EXPECT_EQ(def->Interval, "SYSDATE + 2");
    // The flags are FALSE and TRUE here, the reverse of the seed group's TRUE and FALSE, so
    // swapping the two would show.
    EXPECT_FALSE(def->PushDeferredRpc);
    EXPECT_TRUE(def->RefreshAfterErrors);
    EXPECT_EQ(StoredMembers("TEA_NIGHTLY_RG"), QStringList{"TEASHOP.TEA_SHOP_MV"});
}

} // namespace
