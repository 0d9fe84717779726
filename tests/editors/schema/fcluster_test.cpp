// The CLUSTER editor in a main window on the sample database: the seed hash and index
// clusters loaded, their CREATE text, a size-only change altered, a key change re-created,
// the key-grid checks typed through the grid, the table page and delete with its options.

#include "editorfixture.h"

#include "editors/schema/fcluster.h"
#include "editors/table/rstorage.h"
#include "platform/db/qzquery.h"
#include "shell/fddlexec.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>

namespace {

// Drives the cluster editor through its widgets and checks two results: the script it builds and
// what the sample database holds after a compile. SetUp opens an object window for TEASHOP; the
// tests open editors from it, change controls, then call BuildScript or trigger the compile
// action. Rows reads the dictionary through a separate session, so a check does not rest on what
// the editor shows. A loaded cluster starts unmodified, and the kind of change decides whether the
// script alters it or drops and creates it.
class ClusterEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first: it registers the schema editors and shows the main window
        // that the object window needs.
        SchemaEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use w
        // without checking it again.
        ASSERT_NE(w, nullptr);
        // A failing statement would keep the execution window open: it is worked through.
        WorkExecutionWindow(true);
    }
    // The cast gives null both when nothing was opened and when another kind of editor came back,
    // so callers assert on the result before using it.
    TfrmCluster* OpenCluster(TfrmObject* window, const QString& schema, const QString& name,
                             TOpenMode mode = omDefine)
    {
        return qobject_cast<TfrmCluster*>(window->OpenObject(otCluster, schema, name, mode));
    }
    // Returns one string per row with the values joined by "|", so a whole result compares in one
    // step, as in "HASH|101|2048". No rows give an empty list, which the delete test reads as "the
    // cluster is gone".
    QStringList Rows(const QString& sql)
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        TqzQuery* query = session->OpenSQL(sql);
        QStringList rows;
        for (; !query->eof(); query->next()) {
            QStringList row;
            for (int i = 0; i < query->fieldCount(); ++i)
                row << query->fields(i).asString();
            rows << row.join(QLatin1Char('|'));
        }
        query->close();
        return rows;
    }
    // Types a cell's text as a user does: the cell selected, the editor opened, the text typed
    // and the edit finished.
    static void TypeCell(TqzStringGrid* grid, int col, int row, const QString& text)
    {
        grid->setFocus();
        // The cell is made current before its text is set, so that the edit belongs to the
        // selected cell. The text is handed over in one call, not key by key.
        grid->SetCurrentCell(col, row);
        grid->SetEditText(col, row, text);
    }

    // The TEASHOP window. Windows for other logins are kept in locals of the tests that need them.
    TfrmObject* w = nullptr;
};

TEST_F(ClusterEditorTest, TheSeedHashClusterLoadsAndWritesItsCreateStatement)
{
    Select(w, {"TEASHOP", "CLUSTER"});
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
        if (w->lstObject()->topLevelItem(i)->text(0) == QLatin1String("TEA_SHOP_CLU"))
            item = w->lstObject()->topLevelItem(i);
    // The loop leaves item null when the cluster is not listed; stopping here keeps visualItemRect
    // from being asked about nothing.
    ASSERT_NE(item, nullptr);
    const QRect rect = w->lstObject()->visualItemRect(item);
    QTest::mouseClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    // The single click followed by the double click must open one editor, not two.
    ASSERT_EQ(Editors<TfrmCluster>().size(), 1);
    TfrmCluster* editor = Editors<TfrmCluster>().first();

    EXPECT_EQ(editor->windowTitle(), "CLUSTER - TEASHOP.TEA_SHOP_CLU @ " + w->DatabaseName());
    EXPECT_TRUE(editor->rdoHash()->isChecked());
    EXPECT_TRUE(editor->txtHashKey()->isEnabled());
    // The server keeps the next prime of the number of hash keys asked for.
    EXPECT_EQ(editor->txtHashKey()->text(), "53");
    EXPECT_EQ(editor->txtSize()->text(), "512");
    EXPECT_EQ(editor->cmbSize()->currentText(), "B");
    // Three rows are the heading, the one key column and an empty last row for typing the next
    // column, which is why the cell at row 2 is checked to be blank.
    EXPECT_EQ(editor->grdColumn()->RowCount(), 3);
    EXPECT_EQ(editor->grdColumn()->Cells(0, 1), "SHOP_CODE");
    EXPECT_EQ(editor->grdColumn()->Cells(1, 1), "CHAR");
    EXPECT_EQ(editor->grdColumn()->Cells(2, 1), "4");
    EXPECT_EQ(editor->grdColumn()->Cells(0, 2), "");
    EXPECT_EQ(editor->fraStorage()->cmbTBS->currentText(), "TEA_DATA");
    // Filling the controls while loading must not count as a change by the user.
    EXPECT_FALSE(editor->Modified());
    Shot(editor, "cluster-define");

    // The type starts at a fixed column: SHOP_CODE has 9 characters and is followed by 22 blanks,
    // 31 in all. CODE in the new-cluster test has 4 and gets 27, again 31.
    const QString script = Script(w, otCluster, QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOP_CLU"));
    // Script output leaves out the schema of the login user's own cluster.
    EXPECT_TRUE(script.startsWith("CREATE CLUSTER TEA_SHOP_CLU\r\n(\r\n    SHOP_CODE" + QString(22, ' ') +
                                  "CHAR(4)\r\n)\r\nHASHKEYS 53\r\nSIZE 512\r\n"))
        << script.toStdString();
    EXPECT_TRUE(script.endsWith("/\r\n")) << script.toStdString();
}

TEST_F(ClusterEditorTest, OnlyTheSizeChangedIsAlteredInThreeLines)
{
    TfrmCluster* editor = OpenCluster(w, "TEASHOP", "TEA_ORDER_CLU");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->rdoIndex()->isChecked());
    EXPECT_FALSE(editor->txtHashKey()->isEnabled());
    EXPECT_EQ(editor->txtSize()->text(), "1");
    EXPECT_EQ(editor->cmbSize()->currentText(), "KB");
    Retype(editor->txtSize(), QStringLiteral("8"));
    // An existing cluster whose size alone differs is altered in place, without the DROP that a
    // key change brings. The number and unit boxes are joined, 8 and KB giving 8K.
    EXPECT_EQ(editor->BuildScript(), (QStringList{"ALTER CLUSTER TEASHOP.TEA_ORDER_CLU", "SIZE 8K", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    // The dictionary holds bytes: 8 x 1024 = 8192. Loading turns this back into a number and a
    // unit.
    EXPECT_EQ(Rows("SELECT KEY_SIZE FROM ALL_CLUSTERS WHERE CLUSTER_NAME = 'TEA_ORDER_CLU'"),
              QStringList{"8192"});
    // A KEY_SIZE of 8192 loads as 8 KB.
    EXPECT_EQ(editor->txtSize()->text(), "8");
    EXPECT_EQ(editor->cmbSize()->currentText(), "KB");
    EXPECT_FALSE(editor->Modified());
}

TEST_F(ClusterEditorTest, TheKeyGridIsCheckedCellByCell)
{
    // An empty name opens the editor for a new cluster, which has no tables yet, so its table page
    // is hidden.
    auto* editor = OpenCluster(w, "TEASHOP", QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "CLUSTER - 新規");
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabTable())));
    QTest::keyClicks(editor->txtName(), QStringLiteral("TEA_NEW_CLU"));
    TqzStringGrid* grid = editor->grdColumn();
    TypeCell(grid, 0, 1, QStringLiteral("CODE"));
    EXPECT_EQ(grid->RowCount(), 3); // typing into the last row opened another
    TypeCell(grid, 1, 1, QStringLiteral("VARCHAR2"));
    EXPECT_TRUE(editor->Modified());
    {
        // The prompter lives for this block alone, so its list holds the messages of this one
        // compile.
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"列の長さを指定して下さい。"});
        // The refused compile leaves the cursor on the cell to be filled: column 2, the length, of
        // row 1.
        EXPECT_EQ(grid->Col(), 2);
        EXPECT_EQ(grid->Row(), 1);
    }
    // The length is filled first so that changing the type to DATE has something to clear.
    TypeCell(grid, 2, 1, QStringLiteral("10"));
    // A type without a length empties the length cell.
    TypeCell(grid, 1, 1, QStringLiteral("DATE"));
    EXPECT_EQ(grid->Cells(2, 1), "");
    TypeCell(grid, 1, 1, QStringLiteral("NUMBER"));
    TypeCell(grid, 2, 1, QStringLiteral("6"));
    QTest::mouseClick(editor->rdoHash(), Qt::LeftButton);
    EXPECT_TRUE(editor->txtHashKey()->isEnabled());
    Retype(editor->txtHashKey(), QStringLiteral("100"));
    Retype(editor->txtSize(), QStringLiteral("2"));
    editor->cmbSize()->setCurrentIndex(editor->cmbSize()->findText("KB"));
    const QStringList script = editor->BuildScript();
    // Just the first six lines are compared, which leaves the text after SIZE free to change.
    EXPECT_EQ(script.mid(0, 6),
              (QStringList{"CREATE CLUSTER TEASHOP.TEA_NEW_CLU", "(",
                           "    CODE" + QString(27, ' ') + "NUMBER(6)", ")", "HASHKEYS 100", "SIZE 2K"}))
        << script.join('\n').toStdString();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    // The server raises the 100 hash keys asked for to the next prime, 101, and 2 KB is stored as
    // 2 x 1024 = 2048 bytes.
    EXPECT_EQ(
        Rows("SELECT CLUSTER_TYPE, HASHKEYS, KEY_SIZE FROM ALL_CLUSTERS WHERE CLUSTER_NAME = 'TEA_NEW_CLU'"),
        QStringList{"HASH|101|2048"});
}

TEST_F(ClusterEditorTest, AKeyChangeDropsAndCreatesTheCluster)
{
    TfrmCluster* editor = OpenCluster(w, "TEASHOP", "TEA_SHOP_CLU");
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtHashKey(), QStringLiteral("60"));
    // Going from 53 to 60 hash keys changes the key definition, so the script drops the cluster
    // before creating it under the same name. The script is built here but not run.
    const QStringList script = editor->BuildScript();
    EXPECT_EQ(script.mid(0, 3),
              (QStringList{"DROP CLUSTER TEASHOP.TEA_SHOP_CLU", "/", "CREATE CLUSTER TEASHOP.TEA_SHOP_CLU"}));
    EXPECT_TRUE(script.contains("HASHKEYS 60"));
}

TEST_F(ClusterEditorTest, AHashExpressionLoadsAsTheDictionaryHoldsIt)
{
    auto session = Open(QStringLiteral("TEASHOP"));
    // The quoted lower-case column makes case matter: folding the expression to upper case would
    // turn "code" into another column name.
    session->ExecuteSQL(QStringLiteral("CREATE CLUSTER TEASHOP.CODE_CLU (\"code\" NUMBER(5)) HASHKEYS 10 "
                                       "HASH IS MOD(\"code\", 10)"));
    const QStringList stored = Rows(QStringLiteral(
        "SELECT HASH_EXPRESSION FROM ALL_CLUSTER_HASH_EXPRESSIONS WHERE CLUSTER_NAME = 'CODE_CLU'"));
    ASSERT_EQ(stored.size(), 1);
    // Makes sure the dictionary itself kept the quoted name; otherwise the later comparisons would
    // prove nothing about case.
    ASSERT_TRUE(stored.first().contains("\"code\"")) << stored.first().toStdString();

    TfrmCluster* editor = OpenCluster(w, "TEASHOP", "CODE_CLU");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->txtHashis()->text(), stored.first().trimmed());
    EXPECT_FALSE(editor->Modified());
    // A changed hash key count forces a new CREATE, which must carry the untouched expression
    // along on the HASHKEYS line.
    Retype(editor->txtHashKey(), QStringLiteral("20"));
    const QStringList script = editor->BuildScript();
    EXPECT_TRUE(script.contains("HASHKEYS 20 HASH IS " + stored.first().trimmed()))
        << script.join("\n").toStdString();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << executionLog.join("\n").toStdString();
    // After the cluster has been made again, the stored expression equals the one read at the
    // start, so load, script and compile left it unchanged.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "SELECT HASH_EXPRESSION FROM ALL_CLUSTER_HASH_EXPRESSIONS WHERE CLUSTER_NAME = 'CODE_CLU'")),
        stored);
    // Typed text is still upper-cased.
    Retype(editor->txtHashis(), QStringLiteral("mod(x, 3)"));
    EXPECT_EQ(editor->txtHashis()->text(), "MOD(X, 3)");
}

TEST_F(ClusterEditorTest, TheTablePageListsTheOwnClustersTablesOnly)
{
    TfrmCluster* editor = OpenCluster(w, "TEASHOP", "TEA_SHOP_CLU");
    ASSERT_NE(editor, nullptr);
    editor->pagObject()->setCurrentWidget(editor->tabTable());
    ASSERT_EQ(editor->lstTable()->topLevelItemCount(), 1);
    EXPECT_EQ(editor->lstTable()->topLevelItem(0)->text(0), "TEA_SHOP_NOTE");
    EXPECT_EQ(editor->lstTable()->topLevelItem(0)->text(1), "SHOP_CODE");

    // Another schema's cluster: a DBA reads it from DBA_CLU_COLUMNS, others see no table.
    editor->actExit()->trigger();
    // The window may go away after the trigger returns, so the check is repeated while events are
    // processed.
    QTRY_VERIFY(Editors<TfrmCluster>().isEmpty());
    TfrmObject* dba = OpenWindow(QStringLiteral("QSADMIN"));
    TfrmCluster* other = OpenCluster(dba, "TEASHOP", "TEA_SHOP_CLU", omDefine);
    ASSERT_NE(other, nullptr);
    other->pagObject()->setCurrentWidget(other->tabTable());
    EXPECT_EQ(other->lstTable()->topLevelItemCount(), 1);
    TfrmObject* reader = OpenWindow(QStringLiteral("TEAREAD"));
    // The loader is called directly with the reader's window: missing rights give an empty list
    // here.
    EXPECT_TRUE(LoadClusterTables(*reader, "TEASHOP", "TEA_SHOP_CLU").isEmpty());
}

TEST_F(ClusterEditorTest, DeleteOptions)
{
    // The order of the rows matters, since both use the same cluster: the refused drop comes first
    // and leaves it in place for the one that succeeds.
    struct Case
    {
        const char* name;
        bool including;
        bool cascade;
        bool dropped;
    };
    // CASCADE CONSTRAINTS alone runs a plain DROP, which a cluster holding a table refuses.
    const QList<Case> cases{{"cascade alone", false, true, false}, {"including tables", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmCluster* editor = OpenCluster(w, "TEASHOP", "TEA_ORDER_CLU");
        ASSERT_NE(editor, nullptr);
        // One prompter serves the dialogs of the whole delete. Two check boxes mark the delete
        // question; any other dialog is a message and gets OK.
        const ScriptedPrompter prompter([&c](QDialog& d) {
            const QList<QCheckBox*> boxes = d.findChildren<QCheckBox*>();
            if (boxes.size() == 2) {
                boxes.at(0)->setChecked(c.including);
                boxes.at(1)->setChecked(c.cascade);
                return ScriptedPrompter::press(d, IDYES);
            }
            return ScriptedPrompter::press(d, IDOK);
        });
        editor->actDelete()->trigger();
        EXPECT_EQ(prompter.texts().first(), "オブジェクトを削除しますか？");
        // The outcome is read from the dictionary, because the first row also passes through the
        // question and is answered with Yes.
        const bool gone =
            Rows("SELECT CLUSTER_NAME FROM ALL_CLUSTERS WHERE CLUSTER_NAME = 'TEA_ORDER_CLU'").isEmpty();
        EXPECT_EQ(gone, c.dropped);
        // A refused drop leaves the editor open, so it is closed before the next row opens the
        // cluster again.
        if (!gone)
            editor->actExit()->trigger();
    }
}

} // namespace
