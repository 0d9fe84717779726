// The INDEX editor in a main window on the sample database: opened from the object list,
// loaded from the seed's indexes by database version, changed and applied through the shared
// compile sequence, checked, written by script output, and each written statement run again
// on the sample database to give back the same definition.

#include "../schema/editorfixture.h"

#include "editors/table/findex.h"
#include "editors/table/indexmodel.h"
#include "editors/table/rstorage.h"
#include "editors/table/tableeditors.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"
#include "support/hostilenames.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// Runs the editor against the sample database, with the main window opened by each test itself,
// because the database version is chosen at that moment. A test calls OpenWindowOn before anything
// that uses `w`; Exec and the sessions from Open work beside that window.
class IndexEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        // The object window opens an INDEX editor through this registration, so it has to be in
        // place before a test calls OpenObject. TearDown undoes the two steps in reverse order.
        RegisterTableEditors();
        // With 0, generated statements carry the owner, as in TEASHOP.TEA_ORDER. The option
        // outlives a test and one test sets it to 2, so it is set anew each time.
        ScriptOption.Owner = 0;
    }
    void TearDown() override
    {
        UnregisterTableEditors();
        SchemaEditorFixture::TearDown();
    }

    // Gives null when no editor was opened, which is the case both for a missing index and for one
    // whose editor is already open.
    TfrmIndex* OpenIndex(const QString& name, TOpenMode mode = omDefine)
    {
        return qobject_cast<TfrmIndex*>(w->OpenObject(otIndex, QStringLiteral("TEASHOP"), name, mode));
    }
    // The version text decides which columns are queried and which clauses are written, so a test
    // can have the editor work as it does on an older database.
    void OpenWindowOn(const QString& version = QStringLiteral("19.0.0.0.0"))
    {
        w = OpenWindow(QStringLiteral("TEASHOP"), version);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(w, nullptr);
    }
    // Works in a session of its own, apart from the one the window holds.
    void Exec(const QString& sql)
    {
        auto session = Open(QStringLiteral("TEASHOP"));
        session->ExecuteSQL(sql);
    }
    // Keeps the order of the list, which for the key columns is the order in the index.
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    // Reads the expressions from the definition the editor puts together from its fields, not from
    // the raw memo text.
    static QStringList FuncLines(TfrmIndex* editor) { return editor->Edited().Expressions; }
    static void ClickBox(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton); }

    // Null until OpenWindowOn has run.
    TfrmObject* w = nullptr;
};

TEST_F(IndexEditorTest, DoubleClickOnASeedIndexOpensItsEditorOnce)
{
    OpenWindowOn();
    Select(w, {"TEASHOP", "INDEX"});
    // Stays null if the list does not show the index, and the ASSERT after the loop then stops the
    // test before the item is used.
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
        if (w->lstObject()->topLevelItem(i)->text(0) == QLatin1String("TEA_ORDER_CUST_DATE_IX"))
            item = w->lstObject()->topLevelItem(i);
    ASSERT_NE(item, nullptr);
    // Kept for the second double click further down, which has to hit the same row again.
    const QRect rect = w->lstObject()->visualItemRect(item);
    QTest::mouseClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());

    ASSERT_EQ(Editors<TfrmIndex>().size(), 1);
    TfrmIndex* editor = Editors<TfrmIndex>().first();
    EXPECT_EQ(editor->windowTitle(), "INDEX - TEASHOP.TEA_ORDER_CUST_DATE_IX @ " + w->DatabaseName());
    EXPECT_EQ(editor->GetIndexKind(), ikTable);
    EXPECT_EQ(editor->cmbIndexType()->currentText(), "テーブル索引");
    EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
    EXPECT_EQ(editor->cmbTableName()->currentText(), "TEA_ORDER");
    EXPECT_EQ(Items(editor->lstIdxCol()), (QStringList{"CUSTOMER_ID", "ORDERED_AT"}));
    EXPECT_TRUE(Items(editor->lstTabCol()).contains("STATUS"));
    EXPECT_EQ(editor->pagIndexType()->currentWidget(), editor->tabNormal());
    EXPECT_FALSE(editor->chkUnique()->isChecked());
    EXPECT_TRUE(editor->chkVisibility()->isChecked());
    // isHidden() tells whether the box itself was hidden, whatever page or parent is on screen;
    // isVisible() would also depend on those.
    EXPECT_FALSE(editor->chkVisibility()->isHidden());
    EXPECT_EQ(editor->fraStorage()->cmbTBS->currentText(), "TEA_INDEX");
    // An existing index cannot be renamed from here, so the name is locked.
    EXPECT_FALSE(editor->pnlName()->isEnabled());
    EXPECT_FALSE(editor->Modified());
    // Brings the actions up to date before they are read. An index just loaded has nothing to
    // compile, but it can be deleted and saved.
    editor->UpdateActions();
    EXPECT_FALSE(editor->actCompile()->isEnabled());
    EXPECT_TRUE(editor->actDelete()->isEnabled());
    EXPECT_TRUE(editor->actSave()->isEnabled());

    // The editor is already open, so neither this double click nor the direct call below makes a
    // second one. The direct call answers null and leaves the open editor as the active window.
    QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Editors<TfrmIndex>().size(), 1);
    EXPECT_EQ(
        w->OpenObject(otIndex, QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_CUST_DATE_IX"), omDefine),
        nullptr);
    EXPECT_EQ(Editors<TfrmIndex>().size(), 1);
    EXPECT_EQ(main->MdiArea()->activeSubWindow()->widget(), editor);
}

// This platform's fonts are wider than the designed window allowed for: a first opening widens
// the window so that every tool bar button and the name box keep their room.
TEST_F(IndexEditorTest, TheFirstOpeningShowsEveryToolButtonAndTheName)
{
    OpenWindowOn();
    // Leaves the editor's window room to grow inside the main window.
    main->resize(1400, 900);
    TfrmIndex* editor = OpenIndex(QStringLiteral("TEA_CATEGORY_PK"));
    ASSERT_NE(editor, nullptr);
    // Gives the window time to be shown and laid out before widths are measured.
    QTest::qWait(50);
    for (QAction* action : editor->tolCmd()->actions()) {
        // A separator has no button to check, and a hidden action is not expected to show one.
        if (action->isSeparator() || !action->isVisible())
            continue;
        QWidget* button = editor->tolCmd()->widgetForAction(action);
        ASSERT_NE(button, nullptr) << action->text().toStdString();
        // A tool bar that is too narrow hides the buttons that do not fit and moves them to its
        // extension menu, so a visible button is one that had room.
        EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
    }
    EXPECT_GE(editor->txtName()->width(), editor->txtName()->sizeHint().width());
    const QString name = editor->txtName()->text();
    // Compares the drawn width of the text with the inner width of the box: the whole name has to
    // be readable without scrolling.
    EXPECT_LT(editor->txtName()->fontMetrics().horizontalAdvance(name),
              editor->txtName()->contentsRect().width());
}

// A change typed on the storage page makes the index ready to compile at once, as a change on
// the definition page does.
TEST_F(IndexEditorTest, AStorageChangeEnablesTheCompile)
{
    OpenWindowOn();
    TfrmIndex* editor = OpenIndex(QStringLiteral("TEA_ORDER_CUST_DATE_IX"));
    ASSERT_NE(editor, nullptr);
    // The change below proves something only if the action starts out disabled.
    ASSERT_FALSE(editor->actCompile()->isEnabled());
    editor->pagObject()->setCurrentWidget(editor->tabStorage());
    TqzNumEdit* pctFree = editor->fraStorage()->txtPctFree;
    // Selects the old value so that the typed 20 replaces it instead of being added to its digits.
    pctFree->selectAll();
    QTest::keyClicks(pctFree, QStringLiteral("20"));
    EXPECT_TRUE(editor->Modified());
    // UpdateActions is not called here, on purpose of the check: the change alone has to enable
    // the action.
    EXPECT_TRUE(editor->actCompile()->isEnabled());
}

TEST_F(IndexEditorTest, TheSeedsIndexKindsLoad)
{
    OpenWindowOn();
    // Puts an expression, a descending column and a plain column into one index, which the last
    // block of this test reads back.
    Exec(QStringLiteral(
        "CREATE INDEX TEA_ORDER_DESC_IX ON TEA_ORDER (LOWER(STATUS), ORDERED_AT DESC, CUSTOMER_ID)"));

    TfrmIndex* bitmap = OpenIndex(QStringLiteral("TEA_ORDER_STATUS_BIX"));
    ASSERT_NE(bitmap, nullptr);
    // The flags are checked against each other as well: a bitmap index must not also load as
    // unique or reverse.
    EXPECT_TRUE(bitmap->chkBitmap()->isChecked());
    EXPECT_FALSE(bitmap->chkUnique()->isChecked());
    EXPECT_FALSE(bitmap->chkReverse()->isChecked());

    TfrmIndex* reverse = OpenIndex(QStringLiteral("TEA_CUSTOMER_EMAIL_RIX"));
    ASSERT_NE(reverse, nullptr);
    EXPECT_TRUE(reverse->chkReverse()->isChecked());
    EXPECT_FALSE(reverse->chkBitmap()->isChecked());
    EXPECT_EQ(Items(reverse->lstIdxCol()), QStringList{"EMAIL"});

    TfrmIndex* invisible = OpenIndex(QStringLiteral("TEA_CUSTOMER_KANA_IX"));
    ASSERT_NE(invisible, nullptr);
    EXPECT_FALSE(invisible->chkVisibility()->isChecked());

    TfrmIndex* unique = OpenIndex(QStringLiteral("TEA_PRODUCT_PK"));
    ASSERT_NE(unique, nullptr);
    EXPECT_TRUE(unique->chkUnique()->isChecked());

    TfrmIndex* local = OpenIndex(QStringLiteral("TEA_SALES_SHOP_IX"));
    ASSERT_NE(local, nullptr);
    // The partitioning shows on the storage page, while the key columns load as for any table
    // index.
    EXPECT_EQ(local->fraStorage()->GetStorageType(), ptLocal);
    EXPECT_EQ(Items(local->lstIdxCol()), (QStringList{"SHOP_CODE", "SOLD_ON"}));

    TfrmIndex* cluster = OpenIndex(QStringLiteral("TEA_ORDER_CLU_IX"));
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->GetIndexKind(), ikCluster);
    // For a cluster index the table box holds the name of the cluster, and the label changes with
    // it.
    EXPECT_EQ(cluster->lblTableName()->text(), "クラスタ");
    EXPECT_EQ(cluster->cmbTableName()->currentText(), "TEA_ORDER_CLU");
    EXPECT_EQ(cluster->pagIndexType()->currentWidget(), cluster->tabCluster());
    EXPECT_FALSE(cluster->chkUnique()->isEnabled());

    TfrmIndex* function = OpenIndex(QStringLiteral("TEA_PRODUCT_UPPER_NAME_IX"));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetIndexKind(), ikFunction);
    EXPECT_EQ(function->pagIndexType()->currentWidget(), function->tabFunc());
    // The database keeps an expression in its own form, with column names in quotes, and the
    // editor shows it that way.
    EXPECT_EQ(FuncLines(function), QStringList{"UPPER(\"NAME\")"});

    // Hidden SYS_NC columns give their expressions, a descending one with " DESC"; a plain
    // key column shows as its quoted name.
    TfrmIndex* descending = OpenIndex(QStringLiteral("TEA_ORDER_DESC_IX"));
    ASSERT_NE(descending, nullptr);
    EXPECT_EQ(descending->GetIndexKind(), ikFunction);
    EXPECT_EQ(FuncLines(descending),
              (QStringList{"LOWER(\"STATUS\")", "\"ORDERED_AT\" DESC", "\"CUSTOMER_ID\""}));
    // Filling the fields while loading must not count as a change by the user.
    EXPECT_FALSE(descending->Modified());
}

TEST_F(IndexEditorTest, OlderDatabasesHideOrBlankWhatTheyLack)
{
    OpenWindowOn(QStringLiteral("10.2.0.4.0"));
    TfrmIndex* editor = OpenIndex(QStringLiteral("TEA_CUSTOMER_KANA_IX"));
    ASSERT_NE(editor, nullptr);
    // Before 11g the box stays hidden and no statement carries a visibility.
    EXPECT_TRUE(editor->chkVisibility()->isHidden());
    QStringList create;
    // Going to the source page writes the statement from the loaded definition.
    editor->pagObject()->setCurrentWidget(editor->tabSource());
    const QString text = editor->fraMemo()->txtSQL()->Lines()->Text();
    EXPECT_FALSE(text.contains("VISIBLE")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("CREATE INDEX TEASHOP.TEA_CUSTOMER_KANA_IX\r\nON TEASHOP.TEA_CUSTOMER\r\n"
                                "(NAME_KANA)\r\n"))
        << text.toStdString();

    // Nothing changed on the definition page: nothing to run.
    editor->pagObject()->setCurrentWidget(editor->tabDefine());
    // Records the statements instead of running them, so an unexpected one shows in `calls` and
    // leaves the database as it was.
    auto log = Record(editor);
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    // Answers the notice with OK. Compile is called directly because a disabled action ignores
    // trigger().
    editor->Compile(nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"変更箇所が見つかりませんでした。"});
    EXPECT_TRUE(log->calls.isEmpty());
}

TEST_F(IndexEditorTest, TheQueryFollowsTheVersionAndTheDbaMode)
{
    OpenWindowOn(QStringLiteral("7.3.4.0.0"));
    // Hands the window's version choice to IndexQuery, which needs just a function that picks one
    // of two texts.
    const auto verStr = [this](int version, const QString& a, const QString& b) {
        return w->VerStr(version, a, b);
    };
    // A column that 7.3 lacks is replaced by a blank under the same name, so the loader finds the
    // same columns in the same order on every version.
    EXPECT_EQ(IndexQuery(verStr, false),
              "SELECT UNIQUENESS, TABLE_TYPE, ' ' INDEX_TYPE, TABLE_OWNER, TABLE_NAME, PCT_FREE, INI_TRANS, "
              "MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
              "PCT_INCREASE, FREELISTS, FREELIST_GROUPS, ' ' BUFFER_POOL, ' ' LOGGING, ' ' DURATION , "
              "' ' VISIBILITY FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
    // Before 8.0 a bitmap index reads as a plain table index, with blanks for what 7.3 lacks.
    const std::optional<TqzIndexRow> row = LoadIndexRow(w->Session(), "TEASHOP", "TEA_ORDER_STATUS_BIX");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->IndexType.trimmed(), "");
    EXPECT_EQ(row->Logging.trimmed(), "");
    const TqzIndexDef def = IndexDefFromRow(*row);
    // With INDEX_TYPE blank there is nothing to show the bitmap, so the kind falls back to the
    // plain one.
    EXPECT_EQ(def.Kind, ikTable);
    EXPECT_FALSE(def.Bitmap);
    // A cluster index is still recognised, because that is read from TABLE_TYPE, which the 7.3
    // query does contain.
    EXPECT_EQ(IndexDefFromRow(*LoadIndexRow(w->Session(), "TEASHOP", "TEA_ORDER_CLU_IX")).Kind, ikCluster);

    // Picks the first text whatever the version, which gives the full query without a connection.
    // The second argument of IndexQuery then switches from ALL_INDEXES to DBA_INDEXES.
    const auto all = [](int, const QString& a, const QString&) { return a; };
    EXPECT_EQ(IndexQuery(all, true),
              "SELECT UNIQUENESS, TABLE_TYPE, INDEX_TYPE, TABLE_OWNER, TABLE_NAME, PCT_FREE, INI_TRANS, "
              "MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
              "PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL, LOGGING, DURATION , "
              "VISIBILITY FROM DBA_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
}

TEST(IndexModel, DomainFunctionClusterAndBlankColumns)
{
    // Filled by hand, without a database. The same row is changed step by step, so each check also
    // sees the values set before it.
    TqzIndexRow row;
    row.IndexType = QStringLiteral("DOMAIN");
    EXPECT_EQ(IndexDefFromRow(row).Kind, ikFunction);
    row.IndexType = QStringLiteral("FUNCTION-BASED BITMAP");
    EXPECT_EQ(IndexDefFromRow(row).Kind, ikFunction);
    // The kind and the bitmap flag are read from the same text but independently: a function-based
    // bitmap index gives both.
    EXPECT_TRUE(IndexDefFromRow(row).Bitmap);
    row.IndexType = QStringLiteral("NORMAL/REV");
    EXPECT_TRUE(IndexDefFromRow(row).Reverse);
    row.TableType = QStringLiteral("CLUSTER");
    // The row still says NORMAL/REV, so the table type decides before the index type does.
    EXPECT_EQ(IndexDefFromRow(row).Kind, ikCluster);
    row.Visibility = QStringLiteral(" ");
    // A blank is what the query gives for a database without the column. It reads as not visible,
    // so this flag tells nothing about such a database.
    EXPECT_FALSE(IndexDefFromRow(row).Visible);
}

TEST_F(IndexEditorTest, MakingAnIndexInvisibleAltersIt)
{
    OpenWindowOn();
    TfrmIndex* editor = OpenIndex(QStringLiteral("TEA_ORDER_CUST_DATE_IX"));
    ASSERT_NE(editor, nullptr);
    ClickBox(editor->chkVisibility());
    EXPECT_TRUE(editor->Modified());
    // The visibility can be changed in place, so there is no DROP and the key and storage stay
    // untouched.
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "INVISIBLE", "/"}));
    // Runs the statement on the sample database and then reloads the editor, which is why Modified
    // is false afterwards.
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(editor->chkVisibility()->isChecked());
    auto session = Open(QStringLiteral("TEASHOP"));
    // Read through another session, so the check sees what the database holds and not what the
    // editor shows.
    EXPECT_EQ(LoadIndexRow(*session, "TEASHOP", "TEA_ORDER_CUST_DATE_IX")->Visibility, "INVISIBLE");

    // From 11g an unchanged definition page still writes the visibility it shows.
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "INVISIBLE", "/"}));
}

TEST_F(IndexEditorTest, KeyChangesRecreateTheIndex)
{
    OpenWindowOn();
    TfrmIndex* editor = OpenIndex(QStringLiteral("TEA_ORDER_CUST_DATE_IX"));
    ASSERT_NE(editor, nullptr);
    // Remove ORDERED_AT with the Delete key, add STATUS by double click.
    QListWidget* keys = editor->lstIdxCol();
    keys->setFocus();
    // The rows are CUSTOMER_ID (0) and ORDERED_AT (1), so Delete removes the second key column.
    keys->setCurrentRow(1);
    QTest::keyClick(keys, Qt::Key_Delete);
    EXPECT_EQ(Items(keys), QStringList{"CUSTOMER_ID"});
    QListWidget* columns = editor->lstTabCol();
    const QList<QListWidgetItem*> status = columns->findItems("STATUS", Qt::MatchExactly);
    ASSERT_EQ(status.size(), 1);
    // A row scrolled out of sight has a rectangle outside the viewport, and the clicks would miss
    // it.
    columns->scrollToItem(status.first());
    const QRect rect = columns->visualItemRect(status.first());
    QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(columns->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Items(keys), (QStringList{"CUSTOMER_ID", "STATUS"}));
    // A key column already there is not added twice.
    editor->btnIns()->click();
    EXPECT_EQ(Items(keys), (QStringList{"CUSTOMER_ID", "STATUS"}));
    EXPECT_TRUE(editor->Modified());

    const QStringList script = editor->BuildScript();
    // The key of an index cannot be altered, so the script drops the index and creates it again.
    // The storage values loaded from the old index are written out, or the new one would fall back
    // to the defaults. Each "/" line ends one statement.
    EXPECT_EQ(script,
              (QStringList{
                  "DROP INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "/",
                  "CREATE INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "ON TEASHOP.TEA_ORDER",
                  "(CUSTOMER_ID, STATUS)", "PCTFREE 10", "INITRANS 2", "MAXTRANS 255", "TABLESPACE TEA_INDEX",
                  "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 BUFFER_POOL DEFAULT)",
                  "LOGGING", "VISIBLE", "/"}))
        << script.join("\n").toStdString();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    // The list was reloaded from the database after the compile, so it confirms the key that was
    // really created.
    EXPECT_EQ(Items(editor->lstIdxCol()), (QStringList{"CUSTOMER_ID", "STATUS"}));
}

TEST_F(IndexEditorTest, AnIndexOnATableUnderAQuotedNameLoadsAndRecreatesOnIt)
{
    OpenWindowOn();
    WorkExecutionWindow(true);
    // Counted up before use, so the indexes are named HOSTILE_IX1, HOSTILE_IX2 and so on, and none
    // collides with the one from the round before.
    int n = 0;
    for (const HostileName& h : HostileEntriesOf(HostileName::Table)) {
        // Adds the table name to each failure message of this round.
        SCOPED_TRACE(h.Name);
        // qualified() gives the name as it is written in SQL, with owner and quotes; name() gives
        // it as the editor's boxes show it. Mixing the two up would fail the checks below.
        const QString table = h.qualified(QStringLiteral("TEASHOP"));
        const QString index = QStringLiteral("HOSTILE_IX%1").arg(++n);
        Exec(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
        Exec(QStringLiteral("CREATE INDEX TEASHOP.") + index + QStringLiteral(" ON ") + table +
             QStringLiteral(" (NOTE)"));
        TfrmIndex* editor = OpenIndex(index);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
        EXPECT_EQ(editor->cmbTableName()->currentText(), h.name());
        EXPECT_EQ(Items(editor->lstTabCol()), (QStringList{"ID", "NOTE"}));
        // Opening the table list keeps the name as it is.
        editor->cmbTableName()->showPopup();
        editor->cmbTableName()->hidePopup();
        EXPECT_EQ(editor->cmbTableName()->currentText(), h.name());

        const QList<QListWidgetItem*> id = editor->lstTabCol()->findItems("ID", Qt::MatchExactly);
        ASSERT_EQ(id.size(), 1);
        id.first()->setSelected(true);
        // ID goes after NOTE, since a new key column is appended, although ID comes first in the
        // table.
        editor->btnIns()->click();
        EXPECT_EQ(Items(editor->lstIdxCol()), (QStringList{"NOTE", "ID"}));
        const QStringList script = editor->BuildScript();
        // Makes at(3) valid. The script starts with the DROP line, "/", the CREATE line and then
        // the ON line, which is the one that names the table.
        ASSERT_GE(script.size(), 4);
        EXPECT_EQ(script.at(3), QStringLiteral("ON ") + table) << script.join("\n").toStdString();
        editor->actCompile()->trigger();
        EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
        EXPECT_FALSE(editor->Modified());
        EXPECT_EQ(Items(editor->lstIdxCol()), (QStringList{"NOTE", "ID"}));
        // The parent is the MDI subwindow that holds the editor. Closing it keeps editors from
        // piling up over the rounds.
        editor->parentWidget()->close();

        // A new index opened for the table starts on it.
        TfrmIndex* added = TfrmIndex::Create(*w, QStringLiteral("TEASHOP"), QString(), omDefine, h.name());
        // The empty name makes this a new index, and the last argument is the plain table name,
        // without owner or quotes.
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->cmbTableName()->currentText(), h.name());
        EXPECT_EQ(Items(added->lstTabCol()), (QStringList{"ID", "NOTE"}));
        added->parentWidget()->close();
    }
}

TEST_F(IndexEditorTest, SeveralSelectedColumnsKeepTheTablesOrder)
{
    OpenWindowOn();
    w->actNewExecute(otIndex);
    ASSERT_EQ(Editors<TfrmIndex>().size(), 1);
    TfrmIndex* editor = Editors<TfrmIndex>().first();
    EXPECT_EQ(editor->windowTitle(), "INDEX - 新規");
    // An index that is not in the database yet has no source to show.
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabSource())));
    EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
    EXPECT_EQ(editor->lstTabCol()->count(), 0);

    // The table box left with a name fills the column list.
    Retype(editor->cmbTableName(), QStringLiteral("tea_shop"));
    // Moving the focus away is what makes the table box load its columns; typing alone does not.
    // The lower-case name finds the table too.
    editor->txtName()->setFocus();
    QApplication::processEvents();
    const QStringList columns = Items(editor->lstTabCol());
    // Rows 0 and 2 are used below, so the table has to have at least three columns.
    ASSERT_GE(columns.size(), 3) << columns.join(",").toStdString();
    // Row 2 is selected before row 0 on purpose: the key has to follow the table's order, not the
    // order of selection.
    editor->lstTabCol()->item(2)->setSelected(true);
    editor->lstTabCol()->item(0)->setSelected(true);
    editor->btnIns()->click();
    EXPECT_EQ(Items(editor->lstIdxCol()), (QStringList{columns.at(0), columns.at(2)}));

    // Checks before anything runs.
    auto log = Record(editor);
    {
        const ScriptedPrompter warn([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        // The checks run one after the other and stop at the first failure. The name is still
        // empty here, so only that is reported.
        editor->Compile(nullptr);
        EXPECT_EQ(warn.texts(), QStringList{"名前を入力して下さい。"});
    }
    Retype(editor->txtName(), QStringLiteral("tea_shop_new_ix"));
    // Takes out the two key columns, so with a name typed in the next check in line is the one
    // that fails.
    editor->lstIdxCol()->selectAll();
    editor->btnDel()->click();
    {
        const ScriptedPrompter warn([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->Compile(nullptr);
        EXPECT_EQ(warn.texts(), QStringList{"インデックス列を指定して下さい。"});
    }
    // Rows 0 and 2 are still selected from before and would be added again along with row 1.
    editor->lstTabCol()->clearSelection();
    editor->lstTabCol()->item(1)->setSelected(true);
    editor->btnIns()->click();
    // Neither of the two refused compiles got as far as running a statement.
    EXPECT_TRUE(log->calls.isEmpty());

    // Replaces the recorder with the runner that really executes, so the next compile reaches the
    // database.
    editor->SetDDLRunner(std::make_unique<TqzWindowDDLRunner>(*w));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    // After a successful compile the editor goes on as one for an existing index: it is no longer
    // new, and the title shows the name in capitals.
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "INDEX - TEASHOP.TEA_SHOP_NEW_IX @ " + w->DatabaseName());
    EXPECT_EQ(Items(editor->lstIdxCol()), QStringList{columns.at(1)});
}

TEST_F(IndexEditorTest, KindChangesClearTheTableAndCheckTheirOwnFields)
{
    OpenWindowOn();
    // The empty name asks for a new index, and the last argument sets the table it starts on.
    TfrmIndex* editor =
        TfrmIndex::Create(*w, QStringLiteral("TEASHOP"), QString(), omDefine, QStringLiteral("TEA_PRODUCT"));
    ASSERT_NE(editor, nullptr);
    // A new index opened for a table shows its columns at once.
    EXPECT_TRUE(Items(editor->lstTabCol()).contains("CATEGORY_ID"));
    Retype(editor->txtName(), QStringLiteral("TEA_PRODUCT_FN_IX"));

    // The user picks the function kind with the keyboard.
    editor->cmbIndexType()->setFocus();
    // The kinds stand in the order table, cluster, function. Two steps down lead to the function
    // kind by way of the cluster kind.
    QTest::keyClick(editor->cmbIndexType(), Qt::Key_Down);
    QTest::keyClick(editor->cmbIndexType(), Qt::Key_Down);
    ASSERT_EQ(editor->GetIndexKind(), ikFunction);
    // A change of kind empties the table box, because a table name is no use as a cluster name and
    // the other way round.
    EXPECT_EQ(editor->cmbTableName()->currentText(), "");
    EXPECT_EQ(editor->pagIndexType()->currentWidget(), editor->tabFunc());
    auto log = Record(editor);
    {
        const ScriptedPrompter warn([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->Compile(nullptr);
        EXPECT_EQ(warn.texts(), QStringList{"テーブル名を入力して下さい。"});
    }
    // Set again, or the check for the table would stop the compile before it reaches the
    // expressions.
    editor->cmbTableName()->setCurrentText(QStringLiteral("TEA_PRODUCT"));
    {
        const ScriptedPrompter warn([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->Compile(nullptr);
        EXPECT_EQ(warn.texts(), QStringList{"式列を指定して下さい。"});
    }
    // Two expressions over three lines with an empty one between them. The lines are joined and
    // the empty one dropped, which gives (LOWER(NAME),CATEGORY_ID).
    editor->fraFuncMemo()->txtSQL()->Lines()->SetText(QStringLiteral("LOWER(NAME),\r\n\r\nCATEGORY_ID"));
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE INDEX TEASHOP.TEA_PRODUCT_FN_IX", "ON TEASHOP.TEA_PRODUCT",
                           "(LOWER(NAME),CATEGORY_ID)", "LOGGING", "VISIBLE", "/"}))
        << editor->BuildScript().join("\n").toStdString();

    // The cluster kind: no flags, "クラスタ" in the label and in the check.
    ClickBox(editor->chkUnique());
    QTest::keyClick(editor->cmbIndexType(), Qt::Key_Up);
    ASSERT_EQ(editor->GetIndexKind(), ikCluster);
    EXPECT_FALSE(editor->chkUnique()->isEnabled());
    EXPECT_EQ(editor->lblTableName()->text(), "クラスタ");
    {
        const ScriptedPrompter warn([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->Compile(nullptr);
        // The change of kind emptied the box once more, so the same check fails again, now with
        // the word for a cluster in its text.
        EXPECT_EQ(warn.texts(), QStringList{"クラスタ名を入力して下さい。"});
    }
    EXPECT_TRUE(log->calls.isEmpty());
}

TEST_F(IndexEditorTest, TheOwnerChangeRefillsOnlyWithATableName)
{
    OpenWindowOn();
    TfrmIndex* editor = OpenIndex(QStringLiteral("TEA_ORDER_CUST_DATE_IX"));
    ASSERT_NE(editor, nullptr);
    // The count for TEA_ORDER under TEASHOP, compared with the refilled list at the end.
    const int columns = editor->lstTabCol()->count();
    ASSERT_GT(columns, 0);
    editor->cmbTableOwner()->setCurrentText(QStringLiteral("QSADMIN"));
    // Setting the text from code does not move the focus, so the handler for leaving the box is
    // called directly.
    editor->cmbTableOwnerExit();
    // QSADMIN has no TEA_ORDER: the lists are refilled (empty) and the key emptied.
    EXPECT_EQ(editor->lstTabCol()->count(), 0);
    EXPECT_EQ(editor->lstIdxCol()->count(), 0);

    editor->cmbTableOwner()->setCurrentText(QStringLiteral("TEASHOP"));
    // Both handlers are now called with an empty table name. The lists stay as they were, and
    // QSADMIN stays the owner last loaded.
    editor->cmbTableName()->setCurrentText(QString());
    editor->cmbTableOwnerExit();
    editor->cmbTableNameExit();
    EXPECT_EQ(editor->lstTabCol()->count(), 0); // no table name: nothing happens
    // The table box compares with the table last loaded, the owner box with its owner.
    editor->cmbTableName()->setCurrentText(QStringLiteral("TEA_ORDER"));
    // TEA_ORDER is still the table last loaded, even though its list came out empty under QSADMIN.
    // The table box therefore sees no change and loads nothing.
    editor->cmbTableNameExit();
    EXPECT_EQ(editor->lstTabCol()->count(), 0);
    // The owner last loaded is QSADMIN and the box says TEASHOP, so this handler sees a change and
    // fills the list again.
    editor->cmbTableOwnerExit();
    EXPECT_EQ(editor->lstTabCol()->count(), columns);
}

TEST_F(IndexEditorTest, AnEmptiedSourceTextRunsNothing)
{
    OpenWindowOn();
    // The mode decides the page the editor opens on: here the source page, not the definition
    // page.
    TfrmIndex* editor = OpenIndex(QStringLiteral("TEA_STAFF_SHOP_IX"), omSource);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabSource());
    const QString text = editor->fraMemo()->txtSQL()->Lines()->Text();
    EXPECT_TRUE(
        text.startsWith("CREATE INDEX TEASHOP.TEA_STAFF_SHOP_IX\r\nON TEASHOP.TEA_STAFF\r\n(SHOP_CODE)\r\n"))
        << text.toStdString();
    // A compile from the source page drops the index before its text runs ...
    EXPECT_EQ(editor->BuildScript().mid(0, 3), (QStringList{"DROP INDEX TEASHOP.TEA_STAFF_SHOP_IX", "/",
                                                            "CREATE INDEX TEASHOP.TEA_STAFF_SHOP_IX"}));
    // ... but an emptied text never drops it alone (a deliberate departure from dropping it).
    editor->fraMemo()->txtSQL()->Lines()->Clear();
    // With the recorder in place, a DROP that was sent after all would show up in `calls`.
    auto log = Record(editor);
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    editor->Compile(nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"変更箇所が見つかりませんでした。"});
    EXPECT_TRUE(log->calls.isEmpty());
    auto session = Open(QStringLiteral("TEASHOP"));
    // The index is also looked up in the database, so the test does not rest on the recorder
    // alone.
    EXPECT_TRUE(LoadIndexRow(*session, "TEASHOP", "TEA_STAFF_SHOP_IX").has_value());
}

// What script output writes for each of the seed's kinds runs on the sample database after a
// drop and loads back to the same definition.
TEST_F(IndexEditorTest, EachScriptRunsAndReloadsToTheSameDefinition)
{
    OpenWindowOn();
    // The sample data has no index with both an expression and a descending column, so one is made
    // here.
    Exec(QStringLiteral("CREATE INDEX TEA_ORDER_DESC_IX ON TEA_ORDER (LOWER(STATUS), ORDERED_AT DESC)"));
    const QStringList names{"TEA_ORDER_CUST_DATE_IX", "TEA_ORDER_STATUS_BIX", "TEA_CUSTOMER_EMAIL_RIX",
                            "TEA_CUSTOMER_KANA_IX",   "TEA_ORDER_CLU_IX",     "TEA_PRODUCT_UPPER_NAME_IX",
                            "TEA_ORDER_DESC_IX",      "TEA_SALES_SHOP_IX"};
    auto session = Open(QStringLiteral("TEASHOP"));
    for (const QString& name : names) {
        // The row, keys and expressions are read before the DROP, because afterwards there is
        // nothing left to compare with.
        const std::optional<TqzIndexRow> before = LoadIndexRow(*session, "TEASHOP", name);
        ASSERT_TRUE(before.has_value()) << name.toStdString();
        const QStringList keys = LoadIndexColumns(*session, "TEASHOP", name);
        const QStringList expressions = LoadIndexExpressions(*session, "TEASHOP", name);
        const QString script = Script(w, otIndex, "TEASHOP", name);
        ASSERT_TRUE(script.startsWith("CREATE ")) << name.toStdString() << ": " << script.toStdString();
        ASSERT_TRUE(script.endsWith("\r\n/\r\n")) << script.toStdString();

        session->ExecuteSQL("DROP INDEX TEASHOP." + name);
        // Cuts off the closing "\r\n/\r\n", which is five characters long. The slash belongs to
        // script files and is not part of the statement a session runs.
        const QString statement = script.chopped(5);
        // A statement the database refuses is reported with its text, and the loop goes on, so one
        // bad kind does not hide the results of the others.
        try {
            session->ExecuteSQL(statement);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.what() << "\n" << statement.toStdString();
            continue;
        }
        const std::optional<TqzIndexRow> after = LoadIndexRow(*session, "TEASHOP", name);
        ASSERT_TRUE(after.has_value());
        // Compares the definitions made from the rows and not the rows themselves, which may
        // differ in details the editor does not model. The tablespace is compared separately
        // below.
        EXPECT_EQ(IndexDefFromRow(*after), IndexDefFromRow(*before)) << name.toStdString();
        EXPECT_EQ(after->TablespaceName, before->TablespaceName) << name.toStdString();
        EXPECT_EQ(LoadIndexExpressions(*session, "TEASHOP", name), expressions) << name.toStdString();
        // Key columns by name: a re-created expression may get another hidden column.
        if (!keys.join(",").contains("SYS_NC")) {
            EXPECT_EQ(LoadIndexColumns(*session, "TEASHOP", name), keys) << name.toStdString();
        }
    }
    // Script output works from the database alone and leaves no editor window behind.
    EXPECT_TRUE(Editors<TfrmIndex>().isEmpty());
}

TEST_F(IndexEditorTest, ScriptOutputFollowsTheOwnerOptionAndSkipsMissingIndexes)
{
    OpenWindowOn();
    // With 2, neither the index nor the table is written with its owner.
    ScriptOption.Owner = 2;
    const QString script = Script(w, otIndex, "TEASHOP", "TEA_ORDER_STATUS_BIX");
    EXPECT_TRUE(script.startsWith("CREATE BITMAP INDEX TEA_ORDER_STATUS_BIX\r\nON TEA_ORDER\r\n(STATUS)\r\n"))
        << script.toStdString();
    // Back to names with an owner, which the expected text of the local index below contains.
    ScriptOption.Owner = 0;
    // An index that is not found gives an empty text, not half a statement.
    EXPECT_EQ(Script(w, otIndex, "TEASHOP", "NO_SUCH_IX"), "");
    // A local index lists its partitions.
    const QString local = Script(w, otIndex, "TEASHOP", "TEA_SALES_SHOP_IX");
    EXPECT_TRUE(local.startsWith("CREATE INDEX TEASHOP.TEA_SALES_SHOP_IX\r\nON TEASHOP.TEA_SALES\r\n"
                                 "(SHOP_CODE, SOLD_ON)\r\nLOCAL (\r\n    PARTITION P2024\r\n"))
        << local.toStdString();
    // For a local index the storage goes into the partition list, so VISIBLE follows directly
    // after the closing bracket.
    EXPECT_TRUE(local.endsWith(")\r\nVISIBLE\r\n/\r\n")) << local.toStdString();
    // A partition of an index writes nothing of its own; its index opens.
    EXPECT_EQ(Script(w, otIndexPartition, "TEASHOP", "TEA_SALES_SHOP_IX.P1"), "");
}

TEST_F(IndexEditorTest, DeleteDropsTheIndexAndSaveWritesItsText)
{
    OpenWindowOn();
    TfrmIndex* editor = OpenIndex(QStringLiteral("TEA_SHOP_PREF_IX"));
    ASSERT_NE(editor, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        const ScriptedPrompter ok([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        // The path is given without an extension, and the file is then found as pref.sql.
        editor->SaveToFile(dir.filePath("pref"));
        EXPECT_EQ(ok.texts(), QStringList{"スクリプトが出力されました。"});
    }
    QFile file(dir.filePath("pref.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        file.readAll().startsWith("CREATE INDEX TEASHOP.TEA_SHOP_PREF_IX\r\nON TEASHOP.TEA_SHOP\r\n"));
    // Saving also remembers the folder in the program's options.
    EXPECT_EQ(AppOption.FileDir, QDir(dir.path()).absolutePath());

    // One prompter serves two dialogs: the question has a Yes button and is answered with it,
    // while the notice that follows has none and gets OK.
    const ScriptedPrompter yes([](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
    });
    // Becomes null by itself when the editor is destroyed, whereas the plain pointer would be left
    // dangling.
    QPointer<TfrmIndex> guard(editor);
    editor->actDelete()->trigger();
    EXPECT_EQ(yes.texts(), (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    // The editor may go only after control is back in the event loop, so this keeps processing
    // events until the pointer is null or the time runs out.
    QTRY_VERIFY(guard.isNull());
    auto session = Open(QStringLiteral("TEASHOP"));
    EXPECT_FALSE(LoadIndexRow(*session, "TEASHOP", "TEA_SHOP_PREF_IX").has_value());
}

TEST_F(IndexEditorTest, AMissingIndexSaysSoAndOpensNothing)
{
    OpenWindowOn();
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    // The null result comes after the message has been answered, and the list of editors below
    // confirms that no half-loaded window was left open.
    EXPECT_EQ(OpenIndex(QStringLiteral("NO_SUCH_IX")), nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"定義情報を読み込めませんでした。"});
    EXPECT_TRUE(Editors<TfrmIndex>().isEmpty());
}

} // namespace
