// The table editor's own commands on a real window: script output with the rows and the
// index scripts, the data page reached by a click on its tab, the constraint panel's keys and
// popup, and the delete with the table's options.

#include "shownfields.h"
#include "tablefixture.h"

#include "editors/table/rwhere.h"
#include "editors/table/tablecommands.h"
#include "editors/table/tabledatapage.h"
#include "grid/rdata.h"
#include "shell/fddlexec.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"

#include <QCheckBox>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

namespace {

// Gives each test a small table, QS_T, and works the editor's window the way a user does: the
// helpers click tabs and the compile button, then read the outcome back from the data page's query
// or the constraint tree. A test opens the editor itself after SetUp, so the window loads a table
// that already has its index and rows.
class TableCommandsWindowTest : public TableEditorFixture
{
protected:
    void SetUp() override
    {
        TableEditorFixture::SetUp();
        // TWICE is computed from ID, so it shows up among the data page's columns but must be
        // missing from the INSERT statements, as a virtual column takes no value.
        w->ExecuteSQL(
            QStringLiteral("CREATE TABLE QS_T (ID NUMBER, NAME VARCHAR2(10), TWICE NUMBER AS (ID * 2) "
                           "VIRTUAL)"));
        w->ExecuteSQL(QStringLiteral("CREATE INDEX QS_T_IX ON QS_T(NAME)"));
        // The columns are named because a value for TWICE would be refused. The second row leaves
        // NAME null to cover the null literal in the script.
        w->ExecuteSQL(QStringLiteral("INSERT INTO QS_T(ID, NAME) VALUES(1, '煎茶')"));
        w->ExecuteSQL(QStringLiteral("INSERT INTO QS_T(ID, NAME) VALUES(2, NULL)"));
        w->ExecuteSQL(QStringLiteral("COMMIT"));
    }

    static TTableCommands* Commands(TfrmTable* editor) { return editor->findChild<TTableCommands*>(); }

    static void ClickTab(TfrmTable* editor, QWidget* page)
    {
        // Clicks the middle of the page's own tab, so the change comes through the tab bar as it
        // does from a user. The page must be in pagObject, since indexOf gives -1 otherwise and
        // there is no tab to hit. Events are then processed so that queued work is done before the
        // caller looks.
        QTabBar* bar = editor->pagObject()->tabBar();
        const int index = editor->pagObject()->indexOf(page);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QApplication::processEvents();
    }

    // The columns the data page's query selects, its ROWID left out.
    static QStringList ShownFields(TfrmTable* editor)
    {
        TqzQuery& query = Commands(editor)->DataPage()->fraData()->qryData();
        QStringList names;
        // A query that isn't open gives an empty list, which fails the callers' comparisons
        // without touching the fields. Otherwise the names keep the order of the query, which the
        // callers compare too.
        if (!query.active())
            return names;
        for (int i = 0; i < query.fieldCount(); ++i)
            if (query.fields(i).fieldName() != QLatin1String("ROWID"))
                names << query.fields(i).fieldName();
        return names;
    }
    static void ClickCompile(TfrmTable* editor)
    {
        // The action's state is brought up to date by hand, since a button ignores clicks while
        // its action is disabled. The ASSERT needs a void function, and its failure leaves this
        // helper but not the test that called it.
        editor->UpdateActions();
        ASSERT_TRUE(editor->actCompile()->isEnabled());
        QTest::mouseClick(editor->tolCmd()->widgetForAction(editor->actCompile()), Qt::LeftButton);
        QApplication::processEvents();
    }

    static TqzTreeNode* ConstNode(TfrmTable* editor, const QString& name)
    {
        // The search starts at the invisible root, above the groups, because an index node sits
        // below the INDEX group. A name that isn't found gives nullptr, which the delete test uses
        // to see that the node is gone.
        return TqzTreeNode::FindName(editor->lstConst()->invisibleRootItem(), name, true);
    }
};

TEST_F(TableCommandsWindowTest, ScriptOutputAppendsTheRowsAndTheIndexScripts)
{
    StandIn(otIndex, {{QStringLiteral("QS_T_IX"),
                       QStringLiteral("CREATE INDEX TEASHOP.QS_T_IX ON TEASHOP.QS_T (NAME)\r\n/\r\n")}});
    ScriptOption.Insert = true;
    ScriptOption.Index = true;
    const QStringList lines = Script(QStringLiteral("TEASHOP"), QStringLiteral("QS_T"));
    // The position is -1 when the row is missing, and 0 would mean that nothing stands before it;
    // the table's own statement has to come first, hence greater than 0.
    const int insert = lines.indexOf(QStringLiteral("INSERT INTO TEASHOP.QS_T(ID,NAME) VALUES(1,'煎茶')"));
    ASSERT_GT(insert, 0) << lines.join('\n').toStdString();
    // Comparing the rest of the list from there on also proves that nothing follows the index
    // script. TWICE is in neither column list, and the empty NAME is written as null.
    EXPECT_EQ(
        lines.mid(insert),
        (QStringList{
            QStringLiteral("INSERT INTO TEASHOP.QS_T(ID,NAME) VALUES(1,'煎茶')"), QStringLiteral("/"),
            QStringLiteral("INSERT INTO TEASHOP.QS_T(ID,NAME) VALUES(2,null)"), QStringLiteral("/"),
            QStringLiteral("CREATE INDEX TEASHOP.QS_T_IX ON TEASHOP.QS_T (NAME)"), QStringLiteral("/")}));

    // A copy takes the rows under its own name; without the options nothing is appended.
    const QStringList copy = Script(QStringLiteral("TEASHOP"), QStringLiteral("QS_T"),
                                    QStringLiteral("QSADMIN"), QStringLiteral("QS_COPY"));
    EXPECT_TRUE(copy.contains(QStringLiteral("INSERT INTO QSADMIN.QS_COPY(ID,NAME) VALUES(1,'煎茶')")))
        << copy.join('\n').toStdString();
    ScriptOption.Insert = false;
    ScriptOption.Index = false;
    const QStringList plain = Script(QStringLiteral("TEASHOP"), QStringLiteral("QS_T"));
    EXPECT_FALSE(plain.join('\n').contains(QStringLiteral("INSERT")));
    EXPECT_FALSE(plain.join('\n').contains(QStringLiteral("QS_T_IX ON")));
}

// The key's own index is listed with the table's indexes but made only by the key's clause:
// the script output never adds a second statement for it.
TEST_F(TableCommandsWindowTest, TheKeysIndexIsListedButScriptedOnlyByItsKey)
{
    w->ExecuteSQL(QStringLiteral("CREATE TABLE QS_K (ID NUMBER, NAME VARCHAR2(10), CONSTRAINT QS_K_PK "
                                 "PRIMARY KEY (ID))"));
    w->ExecuteSQL(QStringLiteral("CREATE INDEX QS_K_IX ON QS_K(NAME)"));
    // Text is supplied for the key's index as well, so a script that asked for it would contain
    // CREATE UNIQUE INDEX and fail the last check.
    StandIn(otIndex, {{QStringLiteral("QS_K_IX"),
                       QStringLiteral("CREATE INDEX TEASHOP.QS_K_IX ON TEASHOP.QS_K (NAME)\r\n/\r\n")},
                      {QStringLiteral("QS_K_PK"),
                       QStringLiteral("CREATE UNIQUE INDEX TEASHOP.QS_K_PK ON TEASHOP.QS_K (ID)\r\n/\r\n")}});
    TfrmTable* editor = OpenTable(QStringLiteral("QS_K"));
    ASSERT_NE(editor, nullptr);
    const QStringList nodes = ConstNodes(editor);
    const qsizetype indexGroup = nodes.indexOf(QStringLiteral("INDEX"));
    ASSERT_GT(indexGroup, 0) << nodes.join('\n').toStdString();
    // Two leading blanks mark a node below its group. The list runs to the end, so it also shows
    // that TRIGGER comes last and has no nodes.
    EXPECT_EQ(nodes.mid(indexGroup),
              (QStringList{QStringLiteral("INDEX"),
                           QStringLiteral("  QS_K_IX [46] NONUNIQUE INDEX|NAME|VISIBLE|TEASHOP"),
                           QStringLiteral("  QS_K_PK [46] UNIQUE INDEX|ID|VISIBLE|TEASHOP"),
                           QStringLiteral("TRIGGER")}));

    ScriptOption.Index = true;
    const QStringList lines = Script(QStringLiteral("TEASHOP"), QStringLiteral("QS_K"));
    ScriptOption.Index = false;
    const QString text = lines.join('\n');
    EXPECT_EQ(text.count(QStringLiteral("CREATE INDEX TEASHOP.QS_K_IX")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("PRIMARY KEY")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("CREATE UNIQUE INDEX"))) << text.toStdString();
}

TEST_F(TableCommandsWindowTest, TheDataTabShowsTheRowsWithTheGridsConditions)
{
    TfrmTable* editor = OpenTable(QStringLiteral("QS_T"));
    ASSERT_NE(editor, nullptr);
    TTableDataPage* page = Commands(editor)->DataPage();
    ClickTab(editor, editor->tabData());
    TqzQuery& query = page->fraData()->qryData();
    ASSERT_TRUE(query.active());
    // Without fetching to the end, recordCount could cover just the rows read so far.
    query.fetchAll();
    EXPECT_EQ(query.recordCount(), 2);
    // Cells takes the column first, then the row. Table columns start at row 1, so the third one,
    // TWICE, is in row 3.
    EXPECT_EQ(page->fraWhere()->grdWhere()->Cells(0, 3), QStringLiteral("TWICE"));
    Commands(editor)->UpdateActions();
    EXPECT_FALSE(editor->actDelete()->isEnabled()); // not while the rows are shown

    // Row 1 belongs to ID, so this asks for ID = 2 and leaves one of the two rows.
    page->fraWhere()->grdWhere()->SetCells(wcEqual, 1, QStringLiteral("2"));
    QTest::mouseClick(page->fraWhere()->btnExec(), Qt::LeftButton);
    QApplication::processEvents();
    query.fetchAll();
    ASSERT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.fields(0).asString(), QStringLiteral("2"));
}

TEST_F(TableCommandsWindowTest, ACompileWithNothingToRunShowsEveryColumnAgain)
{
    TfrmTable* editor = OpenTable(QStringLiteral("QS_T"));
    ASSERT_NE(editor, nullptr);
    ClickTab(editor, editor->tabData());
    ChooseShownColumns(Commands(editor)->DataPage()->fraWhere(), {QStringLiteral("NAME")});
    EXPECT_EQ(ShownFields(editor), QStringList{QStringLiteral("NAME")});

    // A comment typed and taken back: the window counts as modified, the table is unchanged.
    ClickTab(editor, editor->tabDefine());
    editor->txtComment()->setFocus();
    QTest::keyClicks(editor->txtComment(), QStringLiteral("x"));
    QTest::keyClick(editor->txtComment(), Qt::Key_Backspace);
    ASSERT_TRUE(editor->Modified());
    {
        // The prompter lives in a block of its own, so it answers the dialogs of the compile and
        // is gone before the tabs are used again.
        ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
        ClickCompile(editor);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("変更箇所が見つかりませんでした。")});
    }
    ClickTab(editor, editor->tabData());
    EXPECT_EQ(ShownFields(editor), (QStringList{"ID", "NAME", "TWICE"}));
    // The page's own list of shown columns is checked besides the query, because a choice left
    // there would come back with the next query.
    EXPECT_EQ(Commands(editor)->DataPage()->FShowFld(), (QStringList{"ID", "NAME", "TWICE"}));
}

TEST_F(TableCommandsWindowTest, AnAppliedCompileShowsEveryColumnWithTheNewOne)
{
    TfrmTable* editor = OpenTable(QStringLiteral("QS_T"));
    ASSERT_NE(editor, nullptr);
    ClickTab(editor, editor->tabData());
    // The columns are chosen against the table's order, so the check also shows that the query
    // follows the choice, TWICE before ID.
    ChooseShownColumns(Commands(editor)->DataPage()->fraWhere(),
                       {QStringLiteral("TWICE"), QStringLiteral("ID")});
    EXPECT_EQ(ShownFields(editor), (QStringList{"TWICE", "ID"}));

    ClickTab(editor, editor->tabDefine());
    TqzStringGrid* grid = editor->grdColumn();
    // The last row of the grid is the blank one for a new column. Filling its name, type and size,
    // in grid columns 0 to 2, appends NOTE at the end.
    const int last = grid->RowCount() - 1;
    TypeIntoCell(grid, 0, last, QStringLiteral("NOTE"));
    TypeIntoCell(grid, 1, last, QStringLiteral("VARCHAR2"));
    TypeIntoCell(grid, 2, last, QStringLiteral("10"));
    ClickCompile(editor);
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(Rows("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'QS_T' "
                   "AND COLUMN_NAME = 'NOTE'"),
              QStringList{"NOTE"});
    ClickTab(editor, editor->tabData());
    EXPECT_EQ(ShownFields(editor), (QStringList{"ID", "NAME", "TWICE", "NOTE"}));
}

TEST_F(TableCommandsWindowTest, DeleteKeyOnAnIndexDropsItAfterAskingWithNoAsDefault)
{
    TfrmTable* editor = OpenTable(QStringLiteral("QS_T"));
    ASSERT_NE(editor, nullptr);
    TqzTreeNode* node = ConstNode(editor, QStringLiteral("QS_T_IX"));
    ASSERT_NE(node, nullptr);
    editor->lstConst()->setCurrentItem(node);
    // Works out the menu items for the current node, so the node has to be selected first. The
    // index is in use, therefore it can be disabled but not enabled.
    Commands(editor)->popConstPopup();
    EXPECT_TRUE(Commands(editor)->mnuConstDelete()->isEnabled());
    EXPECT_TRUE(Commands(editor)->mnuConstDisable()->isEnabled());
    EXPECT_FALSE(Commands(editor)->mnuConstEnable()->isEnabled());

    ScriptedPrompter prompter([](QDialog& dialog) {
        auto& box = static_cast<TqzMessageDialog&>(dialog);
        // Just the question is answered with yes; the notice that follows gets OK. The default has
        // to be No, so that a hasty Enter deletes nothing.
        if (box.text() == QStringLiteral("インデックスを削除しますか？")) {
            EXPECT_EQ(box.defaultButtonId(), IDNO);
            return IDYES;
        }
        return IDOK;
    });
    editor->lstConst()->setFocus();
    QTest::keyClick(editor->lstConst(), Qt::Key_Delete);
    // The whole list is compared, so a further dialog, such as an error, would fail the test as
    // well.
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("インデックスを削除しますか？"),
                                             QStringLiteral("インデックスが削除されました。")}));
    EXPECT_TRUE(
        Rows(QStringLiteral("SELECT INDEX_NAME FROM ALL_INDEXES WHERE INDEX_NAME = 'QS_T_IX'")).isEmpty());
    EXPECT_EQ(ConstNode(editor, QStringLiteral("QS_T_IX")), nullptr);
}

TEST_F(TableCommandsWindowTest, DeleteWithPurgeDropsTheTableAndClosesTheWindow)
{
    TfrmTable* editor = OpenTable(QStringLiteral("QS_T"));
    ASSERT_NE(editor, nullptr);
    // The pointer turns null once the window is destroyed, so it can still be asked at the end,
    // when the plain editor pointer may no longer be used.
    QPointer<TfrmTable> guard(editor);
    ScriptedPrompter prompter([](QDialog& dialog) {
        auto& box = static_cast<TqzMessageDialog&>(dialog);
        if (box.text() == QStringLiteral("オブジェクトを削除しますか？")) {
            box.checkBoxes().last()->setChecked(true); // PURGE
            return IDYES;
        }
        return IDOK;
    });
    editor->actDelete()->trigger();
    QApplication::processEvents();
    // The notice is the second text, after the question. value(1) gives an empty string when there
    // was no second dialog, so the comparison fails without reading past the list.
    EXPECT_EQ(prompter.texts().value(1), QStringLiteral("オブジェクトが削除されました。"));
    EXPECT_TRUE(
        Rows(QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE TABLE_NAME = 'QS_T'")).isEmpty());
    QApplication::processEvents();
    // Closing may have destroyed the window or just hidden it while its deletion is pending; both
    // count as closed.
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

} // namespace
