// The object window's further commands on the selection: the cross-reference pages of the
// editors, adding to the workspace, index usage monitoring and constraint state, each with
// its refusals, skipped items, passed-over errors and the states read back.

#include "objectlistfixture.h"

#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "shell/eabort.h"
#include "shell/qzworkspace.h"

#include <QAction>
#include <QCheckBox>

namespace {

// Answers the question with Yes, ticking the boxes of these captions; OK to anything else.
ScriptedPrompter::Answer YesTicking(QStringList tick = {}, QStringList* boxes = nullptr)
{
    // The answer keeps boxes as a plain pointer, so the caller's list has to outlive the prompter;
    // the tests declare it just before the prompter in the same block.
    return [tick, boxes](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        // A question is told from a plain message by its first button. Messages get that first
        // button pressed and never reach the check boxes, so boxes collects captions from Yes
        // questions alone.
        if (box.buttonIds().front() != IDYES)
            return ScriptedPrompter::press(d, box.buttonIds().front());
        for (QCheckBox* check : box.checkBoxes()) {
            if (boxes)
                *boxes << check->text();
            // A caption in tick that the dialog does not offer is passed over without a failure.
            // Tests that care which boxes exist compare the collected captions.
            if (tick.contains(check->text()))
                check->setChecked(true);
        }
        return ScriptedPrompter::press(d, IDYES);
    };
}

// Adds to the fixture a way to run a menu command on named items, and reads of the results from
// the database and the statement log. Run, SelectItems and Changes work on w, list and database,
// so a test that swaps w for another window must point list at that window too.
class ObjectListActionsTest : public ObjectListFixture
{
protected:
    void TearDown() override
    {
        // Editors are registered statically and would outlast the test, while their callbacks hold
        // a reference to a local list of the test body. They have to go before another test can
        // open an object.
        for (int type : registered)
            TqzObjectEditors::Unregister(type);
        ObjectListFixture::TearDown();
    }
    // Selects the items, lets the menu bring its actions up to date, then triggers the action. A
    // failed assertion leaves this helper but not the calling test, whose later expectations then
    // fail as well.
    void Run(const char* action, const QStringList& names)
    {
        SelectItems(names);
        w->mnuObjectClick();
        QAction* a = w->Action(QString::fromLatin1(action));
        ASSERT_TRUE(a->isEnabled() && a->isVisible()) << action;
        a->trigger();
    }
    // USER_OBJECT_USAGE's MONITORING of the index, asked on a session of its own.
    QString Monitoring(const QString& index)
    {
        auto check = Open(QStringLiteral("TEASHOP"));
        TqzQuery* q = check->OpenSQLWithParams(
            QStringLiteral("SELECT MONITORING FROM V$OBJECT_USAGE WHERE INDEX_NAME = :N"), {index});
        // An index without a row gives "(none)", so a missing row cannot be mistaken for YES or
        // NO.
        const QString value = q->eof() ? QStringLiteral("(none)") : q->fields(0).asString();
        q->close();
        return value;
    }
    // Returns the statements whose log line contains part, in log order and without the prefix
    // that ends at the first colon and blank. The whole log is searched, so callers pick an entry
    // with first() or last().
    QStringList LoggedQueries(const char* part) const
    {
        QStringList found;
        for (const QString& line : database->statementLog())
            if (line.contains(QLatin1String(part)))
                found << line.mid(line.indexOf(QLatin1String(": ")) + 2);
        return found;
    }

    // Object types whose editors the test registered; TearDown unregisters each of them.
    QList<int> registered;
};

} // namespace

TEST_F(ObjectListActionsTest, CrossReferenceOpensTheEditorsPage)
{
    QStringList opened;
    for (int type : {otTable, otSequence, otIndex}) {
        TqzObjectEditor editor;
        // opened is shared by the three callbacks, while type is copied, so each callback reports
        // the type it was registered for rather than the one it was asked to open.
        editor.Open = [&opened, type](TfrmObject&, const TqzOpenRequest& r) -> QWidget* {
            // Noted before the Abort below, which is why TEA_SHOP still appears among the opened
            // objects.
            opened << QStringLiteral("%1 %2.%3 %4").arg(type).arg(r.Schema, r.ObjectName).arg(r.OpenMode);
            if (r.ObjectName == QLatin1String("TEA_SHOP"))
                Abort(); // open already: it came to the front
            return nullptr;
        };
        TqzObjectEditors::Register(type, editor);
        registered << type;
    }
    Select(w, {"TEASHOP"});
    SelectItems({"TEA_PRICE_HISTORY"});
    w->mnuObjectClick();
    EXPECT_TRUE(w->Action("actCross")->isEnabled());
    // An index editor is registered above, so a registered editor alone does not enable the
    // command.
    SelectItems({"TEA_SHOP_PK", "TEA_ORDER_PKG"});
    w->mnuObjectClick();
    EXPECT_FALSE(w->Action("actCross")->isEnabled()) << "indexes and packages have no page here";

    // A partition opens its table; an index has no cross reference; the editor open already
    // ends the loop with it and the rest still selected.
    QString partition;
    // The dot after the table name restricts the match to partitions of that table. The
    // partition's own name is taken from the list, not written into the test.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == otTablePartition &&
            list->topLevelItem(i)->text(0).startsWith("TEA_PRICE_HISTORY."))
            partition = list->topLevelItem(i)->text(0);
    ASSERT_FALSE(partition.isEmpty());
    const ScriptedPrompter noDialog;
    Run("actCross", {"TEA_CATEGORY", "TEA_ORDER_SEQ", partition, "TEA_SHOP", "TEA_SHOP_PK", "TEA_STAFF"});
    // The partition arrives as type 45 with the bare table name, just as a table does. Finished
    // items lose their selection, so the three opened before the abort are missing from the names
    // below.
    EXPECT_EQ(opened, (QStringList{"45 TEASHOP.TEA_CATEGORY 3", "58 TEASHOP.TEA_ORDER_SEQ 3",
                                   "45 TEASHOP.TEA_PRICE_HISTORY 3", "45 TEASHOP.TEA_SHOP 3"}));
    EXPECT_EQ(SelectedNames(), (QStringList{"TEA_SHOP", "TEA_SHOP_PK", "TEA_STAFF"}));
}

TEST_F(ObjectListActionsTest, WorkspaceKeepsOneEntryPerObjectAndConnection)
{
    // Saving the emptied list clears the stored one as well, so the entries loaded later come from
    // this test alone.
    WorkSpaces.clear();
    SaveWorkSpace();
    Select(w, {"TEASHOP", "TABLE"});
    Run("actAddWorkSpace", {"TEA_SHOP", "TEA_STAFF"});
    Run("actAddWorkSpace", {"TEA_SHOP"});
    TfrmObject* other = OpenWindow(QStringLiteral("QSADMIN"));
    // The helpers act on w, so the second window takes its place for a while; the same swap
    // afterwards puts the first one back.
    std::swap(w, other);
    list = w->lstObject();
    Select(w, {"TEASHOP", "TABLE"});
    Run("actAddWorkSpace", {"TEA_SHOP"});
    std::swap(w, other);
    list = w->lstObject();

    // Reading the stored list back shows that the command saved its entries and did not just
    // change them in memory.
    LoadWorkSpace();
    QStringList entries;
    for (const TqzWorkSpace& e : WorkSpaces)
        entries << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(e.ObjectType)
                       .arg(e.Title, e.Schema, e.ObjectName, e.Connect);
    // Four additions leave three entries: the repeated TEA_SHOP on the TEASHOP connection adds
    // nothing, while the same table on the QSADMIN connection counts as another entry.
    EXPECT_EQ(entries, (QStringList{"45|TEA_SHOP (TEASHOP)|TEASHOP|TEA_SHOP|TEASHOP @ " + identifier,
                                    "45|TEA_STAFF (TEASHOP)|TEASHOP|TEA_STAFF|TEASHOP @ " + identifier,
                                    "45|TEA_SHOP (TEASHOP)|TEASHOP|TEA_SHOP|QSADMIN @ " + identifier}));
    EXPECT_EQ(main->lstWorkSpace()->topLevelItemCount(), 3) << "the main window shows them";
}

TEST_F(ObjectListActionsTest, IndexMonitoringChangesOnlyWhatNeedsIt)
{
    // The lower-case letters and the blank force quotes in each statement naming this index.
    // Changes() does not collect CREATE statements, so this one stays out of the comparisons
    // below.
    w->ExecuteSQL("CREATE INDEX \"mon ix\" ON TEA_SHOP (NAME)");
    Select(w, {"TEASHOP", "INDEX"});
    ASSERT_EQ(Monitoring("TEA_PRODUCT_CATEGORY_IX"), "YES");
    {
        QStringList boxes;
        ScriptedPrompter prompter(YesTicking({}, &boxes));
        Run("actIndexMonitoring", {"TEA_PRODUCT_CATEGORY_IX", "mon ix"});
        EXPECT_EQ(prompter.texts(),
                  (QStringList{"インデックスの監視を開始しますか？\r\n(ALTER INDEX ～ MONITORING USAGE)",
                               "インデックスの監視を開始しました。"}));
        EXPECT_EQ(boxes, QStringList{"エラーを無視する"});
    }
    EXPECT_EQ(Changes(), QStringList{"ALTER INDEX \"mon ix\" MONITORING USAGE"})
        << "the monitored one is skipped";
    EXPECT_EQ(Monitoring("mon ix"), "YES");
    // Searching for the bind name :INDEXNAME leaves out the reads made by Monitoring, which bind
    // :N.
    EXPECT_EQ(LoggedQueries("OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME").first(),
              "SELECT MONITORING FROM USER_OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME");
    EXPECT_NE(Item("mon ix"), nullptr) << "the list was read again";

    ScriptedPrompter prompter(YesTicking());
    Run("actIndexNoMonitoring", {"mon ix"});
    EXPECT_EQ(prompter.texts().last(), "インデックスの監視を停止しました。");
    EXPECT_EQ(Changes().last(), "ALTER INDEX \"mon ix\" NOMONITORING USAGE");
    EXPECT_EQ(Monitoring("mon ix"), "NO");
}

TEST_F(ObjectListActionsTest, IndexMonitoringBeforeTwelveOneReadsTheDynamicView)
{
    TfrmObject* old = OpenWindow(QStringLiteral("TEASHOP"), QStringLiteral("11.2.0.4.0"));
    std::swap(w, old);
    list = w->lstObject();
    Select(w, {"TEASHOP", "INDEX"});
    ScriptedPrompter prompter(YesTicking());
    Run("actIndexNoMonitoring", {"TEA_PRODUCT_CATEGORY_IX"});
    EXPECT_EQ(LoggedQueries("OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME").last(),
              "SELECT MONITORING FROM V$OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME");
    EXPECT_EQ(Changes(), QStringList{"ALTER INDEX TEA_PRODUCT_CATEGORY_IX NOMONITORING USAGE"});
    std::swap(w, old);
    list = w->lstObject();
}

TEST_F(ObjectListActionsTest, IndexMonitoringActsOnlyOnTheLoginUsersIndexes)
{
    TfrmObject* dba = OpenWindow(QStringLiteral("QSADMIN"));
    std::swap(w, dba);
    list = w->lstObject();
    // Created without an owner, so both belong to the login user QSADMIN. The A_ prefix sorts the
    // index ahead of the TEA_ ones, making it the first of the mixed selection below.
    w->ExecuteSQL("CREATE TABLE A_QS_T (ID NUMBER)");
    w->ExecuteSQL("CREATE INDEX A_QS_IX ON A_QS_T (ID)");

    // A first index of another user: refused at once.
    Select(w, {"TEASHOP", "INDEX"});
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Run("actIndexMonitoring", {"TEA_SHOP_PK"});
        EXPECT_EQ(
            prompter.texts(),
            QStringList{"接続中のスキーマ以外が所有するインデックスに\r\nこの操作を行うことはできません。"});
        EXPECT_EQ(prompter.icons().front(), TqzMessageDialog::Icon::Warning);
    }

    // The login user's first: other users' indexes later are skipped without a statement.
    w->btnTree2()->click();
    // This path starts at the object type with no owner above it, so one list can hold the indexes
    // of both users.
    Select(w, {"INDEX"});
    ScriptedPrompter prompter(YesTicking());
    Run("actIndexMonitoring", {"A_QS_IX", "TEA_SHOP_PK"});
    EXPECT_EQ(prompter.texts().last(), "インデックスの監視を開始しました。");
    EXPECT_EQ(Changes(), QStringList{"ALTER INDEX A_QS_IX MONITORING USAGE"});
    std::swap(w, dba);
    list = w->lstObject();
}

TEST_F(ObjectListActionsTest, IndexMonitoringErrorsPassedOverOrShown)
{
    w->ExecuteSQL("CREATE INDEX MON_A ON TEA_SHOP (NAME)");
    w->ExecuteSQL("CREATE INDEX MON_B ON TEA_STAFF (NAME)");
    Select(w, {"TEASHOP", "INDEX"});
    database->injectError({QStringLiteral("ALTER INDEX MON_A"), 1031, 1, QString()});
    {
        ScriptedPrompter prompter(YesTicking({"エラーを無視する"}));
        Run("actIndexMonitoring", {"MON_A", "MON_B"});
        // MON_A fails and MON_B goes through: one done, one failed, none left. Passing over the
        // error lets the loop reach MON_B.
        EXPECT_EQ(prompter.texts().last(),
                  "インデックスの監視を開始しました。\r\n（完了 1 件／失敗 1 件／未処理 0 件）");
    }
    EXPECT_EQ(Monitoring("MON_B"), "YES");
    EXPECT_EQ(SelectedNames(), QStringList{"MON_A"}) << "the failed index is selected again after the reload";

    // The last one still selected fails: shown, and no final message. (MON_B, monitored
    // already, is skipped and unselected first.)
    w->ExecuteSQL("CREATE INDEX MON_C ON TEA_CUSTOMER (NAME)");
    Select(w, {"TEASHOP", "INDEX"});
    database->injectError({QStringLiteral("ALTER INDEX MON_C"), 1031, 1, QString()});
    ScriptedPrompter prompter(YesTicking({"エラーを無視する"}));
    Run("actIndexMonitoring", {"MON_B", "MON_C"});
    // The question and the error make two; a closing message would be a third.
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.texts().last().startsWith("ORA-01031"));
}

TEST_F(ObjectListActionsTest, ConstraintsAreDisabledAndEnabledByTheirQuotedNames)
{
    w->ExecuteSQL("CREATE TABLE CON_T (ID NUMBER CONSTRAINT \"ck lower\" CHECK (ID > 0))");
    for (const char* version : {"19.0.0.0.0", "11.2.0.4.0"}) {
        TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"), QString::fromLatin1(version));
        std::swap(w, window);
        list = w->lstObject();
        Select(w, {"TEASHOP", "CONSTRAINT"});
        // The same item is read again after both commands, so they must update the row in place.
        // Reading the list again, as index monitoring does, would leave this pointer dangling.
        QTreeWidgetItem* item = Item("ck lower");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(4), "CON_T");
        EXPECT_EQ(item->text(5), "ENABLED");
        // The log keeps the statements of the first version's pass, so the second compares just
        // what was added after this count.
        const int before = static_cast<int>(Changes().size());
        {
            QStringList boxes;
            ScriptedPrompter prompter(YesTicking({"CASCADE オプション"}, &boxes));
            Run("actConstDisable", {"ck lower"});
            EXPECT_EQ(boxes, QStringList{"CASCADE オプション"}) << "one item: no ignore box";
            EXPECT_EQ(prompter.texts(), (QStringList{"制約を無効にしますか？", "制約を無効にしました。"}));
        }
        EXPECT_EQ(item->text(5), "DISABLED") << version;
        {
            ScriptedPrompter prompter(YesTicking({"NOVALIDATE オプション"}));
            Run("actConstEnable", {"ck lower"});
            EXPECT_EQ(prompter.texts().last(), "制約を有効にしました。");
        }
        EXPECT_EQ(item->text(5), "ENABLED") << version;
        // CASCADE goes at the end of the statement, but NOVALIDATE stands between ENABLE and
        // CONSTRAINT. The constraint name alone needs quotes.
        EXPECT_EQ(Changes().mid(before),
                  (QStringList{"ALTER TABLE TEASHOP.CON_T DISABLE CONSTRAINT \"ck lower\" CASCADE",
                               "ALTER TABLE TEASHOP.CON_T ENABLE NOVALIDATE CONSTRAINT \"ck lower\""}));
        std::swap(w, window);
        list = w->lstObject();
    }
    // Both versions read the status with the names as bind values.
    const QStringList reads = LoggedQueries("SELECT STATUS FROM ALL_CONSTRAINTS");
    // One read after each command: disable and enable on two versions make four.
    ASSERT_EQ(reads.size(), 4);
    for (const QString& read : reads)
        EXPECT_EQ(read, "SELECT STATUS FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND TABLE_NAME = :TNAME AND "
                        "CONSTRAINT_NAME = :CNAME");
}

TEST_F(ObjectListActionsTest, ConstraintErrorsPassedOverOrShown)
{
    w->ExecuteSQL("CREATE TABLE CON_E (ID NUMBER CONSTRAINT CON_E1 CHECK (ID > 0), N NUMBER CONSTRAINT "
                  "CON_E2 CHECK (N > 0))");
    Select(w, {"TEASHOP", "CONSTRAINT"});
    w->mnuObjectClick();
    EXPECT_TRUE(w->Action("actConstDisable")->isVisible());
    // Set after the table is created, because the CREATE TABLE text also contains CONSTRAINT
    // CON_E1 and would match. The status reads carry the name as a bind value and do not.
    database->injectError({QStringLiteral("CONSTRAINT CON_E1"), 1031, 1, QString()});
    {
        ScriptedPrompter prompter(YesTicking({"エラーを無視する"}));
        Run("actConstDisable", {"CON_E1", "CON_E2"});
        EXPECT_EQ(prompter.texts().last(), "制約を無効にしました。\r\n（完了 1 件／失敗 1 件／未処理 0 件）");
    }
    EXPECT_EQ(SelectedNames(), QStringList{"CON_E1"});
    EXPECT_EQ(Item("CON_E2")->text(5), "DISABLED");
    EXPECT_EQ(Item("CON_E1")->text(5), "ENABLED");

    database->injectError({QStringLiteral("CONSTRAINT CON_E1"), 1031, 1, QString()});
    ScriptedPrompter prompter(YesTicking({"エラーを無視する"}));
    Run("actConstDisable", {"CON_E1"});
    // With a single item the question has no box for ignoring errors, so the caption to tick finds
    // nothing and the error is shown as the second dialog.
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.texts().last().startsWith("ORA-01031"));

    // Not shown for other folders.
    Select(w, {"TEASHOP", "TABLE"});
    // The menu has to be opened again after the folder changes, since that is what refreshes the
    // visibility read next.
    w->mnuObjectClick();
    EXPECT_FALSE(w->Action("actConstDisable")->isVisible());
}
