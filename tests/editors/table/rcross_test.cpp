// The cross-reference page on the sample database: what an object refers to and what refers
// to it, the depth option, the type buttons, package bodies, SYS.STANDARD, the base-table
// source of a DBA, and the commands on the nodes.

#include "framehostfixture.h"

#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "editors/table/crosssql.h"
#include "editors/table/rcross.h"
#include "platform/db/qzquery.h"
#include "shell/qzcomctrls.h"

#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the cross-reference page against the sample database and compares its two trees, written
// out as text, with the expected lines. A test on an editor window opens it under a login, creates
// objects of its own where the seed would not do, embeds a page through NewFrame, calls ShowData
// and then reads the trees. NewFrame sets the frame that the two dump methods read, so it must
// come before them. The depth and open mode live in AppOption, which outlasts a test, so they are
// saved before and put back after it.
class CrossFrameTest : public FrameHostFixture
{
protected:
    void SetUp() override
    {
        FrameHostFixture::SetUp();
        savedLevel = AppOption.CrossLevel;
        savedMode = AppOption.OpenMode;
        // The expected trees are written for three levels. A test about another depth sets its own
        // value later, before its ShowData.
        AppOption.CrossLevel = 3;
    }
    void TearDown() override
    {
        AppOption.CrossLevel = savedLevel;
        AppOption.OpenMode = savedMode;
        // Runs after every test, including those that registered nothing. The double-click test
        // registers a handler that refers to one of its own local variables, and doing the removal
        // here also covers a test that an ASSERT ended early.
        TqzObjectEditors::Unregister(otView);
        FrameHostFixture::TearDown();
    }

    // The host has to exist before the page can be embedded in it. A second call in the same test
    // points frame at the new page; the tests that do this delete the old host first.
    TfraCross* NewFrame(TfrmObject* owner, int objectType)
    {
        NewHost(owner, objectType);
        frame = host->Embed(new TfraCross);
        return frame;
    }

    // One line per node: indentation by depth, text and image (the object type code).
    static QString Dump(const QTreeWidget* tree)
    {
        QString text;
        // The type is spelled out as std::function because the lambda calls itself by name, which
        // a variable declared with auto cannot do inside its own initializer.
        const std::function<void(const QTreeWidgetItem*, int)> add = [&](const QTreeWidgetItem* node,
                                                                         int depth) {
            // A child at depth 1 with type code 46 becomes two spaces, its text and " [46]". The "
            // +" is added only to a node that has children and is collapsed, so an expected text
            // without any plus also asserts that every parent is expanded.
            text += QString(depth * 2, QLatin1Char(' ')) + node->text(0) +
                    QStringLiteral(" [%1]").arg(node->data(0, Qt::UserRole).toInt()) +
                    (node->childCount() > 0 && !node->isExpanded() ? QStringLiteral(" +") : QString()) +
                    QLatin1Char('\n');
            for (int i = 0; i < node->childCount(); ++i)
                add(node->child(i), depth + 1);
        };
        // A tree without items gives an empty string, which is how a test tells "not loaded" from
        // "loaded with only the root".
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            add(tree->topLevelItem(i), 0);
        return text;
    }
    QString References() const { return Dump(frame->lstTree1()); }
    QString ReferencedBy() const { return Dump(frame->lstTree2()); }

    // Needs the type as well as the text, because a package and its body carry the same text, for
    // example TEASHOP.XR_PKG with 53 and with 54. Returns null if no node matches both.
    static QTreeWidgetItem* Find(const QTreeWidget* tree, const QString& text, int type)
    {
        QTreeWidgetItem* found = nullptr;
        const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
            // The first match in top-down order wins. The walk still visits the remaining nodes,
            // but the check on found keeps them from replacing it.
            if (!found && node->text(0) == text && node->data(0, Qt::UserRole).toInt() == type)
                found = node;
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i));
        return found;
    }

    TfraCross* frame = nullptr;
    int savedLevel = 0;
    TOpenMode savedMode = omDefine;
};

// A small web of dependencies of its own, so that the trees do not move with the seed: a
// table with two indexes, two views over it, a package whose declaration and body refer to
// it, and a procedure calling the package.
const char* const kFixture[] = {
    "CREATE TABLE XR_ITEM (ID NUMBER CONSTRAINT XR_ITEM_PK PRIMARY KEY, NAME VARCHAR2(20))",
    "CREATE INDEX XR_ITEM_NAME_IX ON XR_ITEM (NAME)",
    "CREATE SEQUENCE XR_SEQ",
    "CREATE VIEW XR_ITEM_V AS SELECT ID, NAME FROM XR_ITEM",
    "CREATE VIEW XR_ITEM_V2 AS SELECT ID FROM XR_ITEM_V",
    "CREATE OR REPLACE PACKAGE XR_PKG AS\n"
    "  FUNCTION ITEM_NAME(P_ID IN XR_ITEM.ID%TYPE) RETURN VARCHAR2;\n"
    "END XR_PKG;",
    "CREATE OR REPLACE PACKAGE BODY XR_PKG AS\n"
    "  FUNCTION ITEM_NAME(P_ID IN XR_ITEM.ID%TYPE) RETURN VARCHAR2 IS\n"
    "    V_NEXT NUMBER;\n"
    "  BEGIN\n"
    "    V_NEXT := XR_SEQ.NEXTVAL;\n"
    "    RETURN 'X';\n"
    "  END ITEM_NAME;\n"
    "END XR_PKG;",
    "CREATE OR REPLACE PROCEDURE XR_SHOW(P_ID IN NUMBER) IS\n"
    "  V VARCHAR2(20);\n"
    "BEGIN\n"
    "  V := XR_PKG.ITEM_NAME(P_ID);\n"
    "END XR_SHOW;",
};

// The statements run in array order, which lets each object find what it refers to: the table
// before its index and views, the sequence and the package declaration before the body, and the
// package before the procedure. The names carry no schema, so the window must be logged in as
// TEASHOP for the expected texts to match.
void CreateFixture(TfrmObject* w)
{
    for (const char* sql : kFixture)
        w->ExecuteSQL(QString::fromUtf8(sql));
}

TEST_F(CrossFrameTest, TableListsItsIndexesAndWhatRefersToIt)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    CreateFixture(w);
    NewFrame(w, otTable);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_ITEM"));
    EXPECT_FALSE(frame->UsesBaseTables());

    // XR_ITEM_PK has no CREATE INDEX of its own; it comes from the primary key constraint in
    // CREATE TABLE. For a table, this tree lists its indexes.
    EXPECT_EQ(References(), QStringLiteral("TEASHOP.XR_ITEM [45]\n"
                                           "  TEASHOP.XR_ITEM_NAME_IX [46]\n"
                                           "  TEASHOP.XR_ITEM_PK [46]\n"));
    // The body of XR_PKG appears twice: below its package, and at the first level because its own
    // parameter type XR_ITEM.ID%TYPE refers to the table directly.
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.XR_ITEM [45]\n"
                                             "  TEASHOP.XR_ITEM_V [47]\n"
                                             "    TEASHOP.XR_ITEM_V2 [47]\n"
                                             "  TEASHOP.XR_PKG [53]\n"
                                             "    TEASHOP.XR_PKG [54]\n"
                                             "    TEASHOP.XR_SHOW [51]\n"
                                             "  TEASHOP.XR_PKG [54]\n"));

    // The seed's product table: its indexes, its view and the package using it.
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    // Only single lines are looked for, so other rows of the seed do not matter. The leading line
    // break and exactly two spaces pin the node to the first level; a deeper node would have more
    // spaces and not match.
    for (const char* line :
         {"\n  TEASHOP.TEA_PRODUCT_PK [46]\n", "\n  TEASHOP.TEA_PRODUCT_CATEGORY_IX [46]\n"})
        EXPECT_TRUE(References().contains(QString::fromUtf8(line))) << References().toStdString();
    // The second pattern spans two lines, so the body must stand directly below its package and
    // not merely somewhere in the tree.
    for (const char* line : {"\n  TEASHOP.TEA_PRODUCT_V [47]\n",
                             "\n  TEASHOP.TEA_ORDER_PKG [53]\n    TEASHOP.TEA_ORDER_PKG [54]\n"})
        EXPECT_TRUE(ReferencedBy().contains(QString::fromUtf8(line))) << ReferencedBy().toStdString();
}

// A body depends on its own package declaration, and the dependency rows say so. The tree must
// leave that row out below the body, or package and body would list each other in turn.
TEST_F(CrossFrameTest, PackageShowsItsBodyFirstAndTheBodyNotItsOwnPackage)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    CreateFixture(w);
    NewFrame(w, otProcedure);
    // Counting the root as level 0, XR_ITEM below the package is at level 2 and still gets its
    // indexes at level 3. Below the body it is already at level 3, so with CrossLevel 3 nothing is
    // listed under it.
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_SHOW"));

    // The units' dependency on SYS.STANDARD never shows; three levels are followed.
    EXPECT_EQ(References(), QStringLiteral("TEASHOP.XR_SHOW [51]\n"
                                           "  TEASHOP.XR_PKG [53]\n"
                                           "    TEASHOP.XR_PKG [54]\n"
                                           "      TEASHOP.XR_ITEM [45]\n"
                                           "      TEASHOP.XR_SEQ [58]\n"
                                           "    TEASHOP.XR_ITEM [45]\n"
                                           "      TEASHOP.XR_ITEM_NAME_IX [46]\n"
                                           "      TEASHOP.XR_ITEM_PK [46]\n"));
    // Nothing calls XR_SHOW, so the root stands alone; it is shown even when there are no rows for
    // it.
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.XR_SHOW [51]\n"));
}

// The dependency on SYS.STANDARD is left out of the other trees, but when the page is opened on
// that package itself, the units depending on it are what the user asked for.
TEST_F(CrossFrameTest, StandardIsListedWhenOpenedOnItself)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otPackage);
    // The owner passed to ShowData need not be the login: the window belongs to TEASHOP and the
    // object to SYS.
    frame->ShowData(QStringLiteral("SYS"), QStringLiteral("STANDARD"));
    const QString dump = ReferencedBy();
    EXPECT_TRUE(dump.contains(QStringLiteral("\n  TEASHOP.TEA_TAX [52]\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\n  TEASHOP.TEA_ORDER_PKG [53]\n"))) << dump.toStdString();
}

// References goes CrossLevel levels deep and ReferencedBy one more. With 1 that is one level
// against two; with 0 ReferencedBy still shows its first level.
TEST_F(CrossFrameTest, DepthOptionBoundsReferencesOneLevelShorterThanReferencedBy)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    CreateFixture(w);
    AppOption.CrossLevel = 1;

    NewFrame(w, otProcedure);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_SHOW"));
    // A package's body comes with its package, but nothing under either is followed.
    EXPECT_EQ(References(), QStringLiteral("TEASHOP.XR_SHOW [51]\n"
                                           "  TEASHOP.XR_PKG [53]\n"
                                           "    TEASHOP.XR_PKG [54]\n"));
    delete host.data();

    NewFrame(w, otTable);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_ITEM"));
    // The indexes are at the first level, so a depth of 1 keeps them.
    EXPECT_EQ(References(), QStringLiteral("TEASHOP.XR_ITEM [45]\n"
                                           "  TEASHOP.XR_ITEM_NAME_IX [46]\n"
                                           "  TEASHOP.XR_ITEM_PK [46]\n"));
    // XR_ITEM_V2, the body below XR_PKG and XR_SHOW are at the second level, which a CrossLevel of
    // 1 still reaches in this tree.
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.XR_ITEM [45]\n"
                                             "  TEASHOP.XR_ITEM_V [47]\n"
                                             "    TEASHOP.XR_ITEM_V2 [47]\n"
                                             "  TEASHOP.XR_PKG [53]\n"
                                             "    TEASHOP.XR_PKG [54]\n"
                                             "    TEASHOP.XR_SHOW [51]\n"
                                             "  TEASHOP.XR_PKG [54]\n"));

    // Changed between two ShowData calls on the same page, so the option has to be read at each
    // load and not once when the page is made.
    AppOption.CrossLevel = 0;
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_ITEM"));
    // The first-level body stays because it refers to the table itself, while its copy below
    // XR_PKG is gone. In this tree the body counts as an ordinary second-level row, unlike in
    // References, where it comes with its package at any depth tested here.
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.XR_ITEM [45]\n"
                                             "  TEASHOP.XR_ITEM_V [47]\n"
                                             "  TEASHOP.XR_PKG [53]\n"
                                             "  TEASHOP.XR_PKG [54]\n"));
}

TEST_F(CrossFrameTest, ReleasedTypeButtonsHideTheirRowsAtTheNextShowData)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    CreateFixture(w);
    NewFrame(w, otTable);
    // The buttons are pressed with simulated mouse clicks, which need a visible widget.
    ShowHost();
    ASSERT_EQ(frame->FilterButtons().size(), 12);
    // A declaration and its body share one button, so releasing it hides both.
    EXPECT_EQ(frame->FilterButton(otPackageBody), frame->FilterButton(otPackage));
    EXPECT_EQ(frame->FilterButton(otTypeBody), frame->FilterButton(otType));
    // A type without a button gives null, so a caller has to check before using the result.
    EXPECT_EQ(frame->FilterButton(otJavaSource), nullptr);
    EXPECT_EQ(frame->FilterButton(otIndex)->toolTip(), QStringLiteral("インデックス"));

    // The package button also hides package bodies.
    QToolButton* pack = frame->FilterButton(otPackage);
    QTest::mouseClick(pack, Qt::LeftButton);
    EXPECT_FALSE(pack->isChecked());
    EXPECT_EQ(References(), QString()); // nothing until the next ShowData
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_ITEM"));
    // XR_SHOW disappears too, although the procedure button was not touched: its only way into
    // this tree leads through XR_PKG, and a hidden row takes the rows below it along.
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.XR_ITEM [45]\n"
                                             "  TEASHOP.XR_ITEM_V [47]\n"
                                             "    TEASHOP.XR_ITEM_V2 [47]\n"));

    // Only buttons still pressed are clicked. The package button is already up, and a second click
    // would press it again.
    for (QToolButton* button : frame->FilterButtons())
        if (button->isChecked())
            QTest::mouseClick(button, Qt::LeftButton);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_ITEM"));
    // The filter applies to the rows below the root; the root itself stays with every button
    // released.
    EXPECT_EQ(References(), QStringLiteral("TEASHOP.XR_ITEM [45]\n"));
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.XR_ITEM [45]\n"));
}

// Loads the same table first as its owner and then as a DBA. The source of the rows differs
// between the two, and the trees must not.
TEST_F(CrossFrameTest, DbaReadsTheBaseTablesAndSeesTheSameTrees)
{
    TfrmObject* owner = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(owner, nullptr);
    CreateFixture(owner);
    NewFrame(owner, otTable);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_ITEM"));
    EXPECT_FALSE(frame->TestDbaTableAccess());
    EXPECT_FALSE(frame->UsesBaseTables());
    // Kept as strings because the page they were read from goes away with its host below.
    const QString references = References();
    const QString referencedBy = ReferencedBy();
    delete host.data();

    TfrmObject* dba = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(dba, nullptr);
    NewFrame(dba, otTable);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_ITEM"));
    EXPECT_TRUE(frame->TestDbaTableAccess());
    EXPECT_TRUE(frame->UsesBaseTables());
    // Whole dumps are compared, so the base-table source must give the same order and depth as
    // well as the same objects.
    EXPECT_EQ(References(), references);
    EXPECT_EQ(ReferencedBy(), referencedBy);
    // Views and program units alike come from the base tables.
    EXPECT_TRUE(referencedBy.contains(QStringLiteral("    TEASHOP.XR_ITEM_V2 [47]\n")))
        << referencedBy.toStdString();
    EXPECT_TRUE(referencedBy.contains(QStringLiteral("    TEASHOP.XR_SHOW [51]\n")))
        << referencedBy.toStdString();
}

TEST_F(CrossFrameTest, BaseTableDependenciesNameTypesAsTheDependencyView)
{
    TfrmObject* dba = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(dba, nullptr);
    // Runs a query with the owner and name bound in that order and turns each row into its three
    // columns joined by single spaces.
    const auto rows = [dba](const QString& sql) {
        QStringList lines;
        TqzQuery* query =
            dba->OpenSQLWithParams(sql, {QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_PKG")});
        for (; !query->eof(); query->next())
            lines << query->fields(0).asString() + QLatin1Char(' ') + query->fields(1).asString() +
                         QLatin1Char(' ') + query->fields(2).asString();
        query->close();
        return lines;
    };
    // The leading space is needed, since this text is appended straight to a view name or a
    // closing parenthesis. Sorting by all three columns puts both results in the same order, so
    // the lists can be compared directly.
    const QString where =
        QStringLiteral(" WHERE OWNER = :OWNER AND NAME = :NAME AND REFERENCED_OWNER <> 'SYS' "
                       "ORDER BY 1, 2, 3");
    const QString columns = QStringLiteral("SELECT TYPE, REFERENCED_NAME, REFERENCED_TYPE FROM ");
    // The base-table text is a query of its own and is used as an inline view, so it has to offer
    // the same column names as ALL_DEPENDENCIES.
    const QStringList base =
        rows(columns + QLatin1Char('(') + CrossBaseTableDependencies() + QLatin1Char(')') + where);
    EXPECT_EQ(base, rows(columns + QStringLiteral("ALL_DEPENDENCIES") + where));
    // Reads as type PACKAGE BODY, name TEA_ORDER_PKG, referenced type PACKAGE. The two lookups
    // also show that rows came back, as two empty lists would compare equal.
    EXPECT_TRUE(base.contains(QStringLiteral("PACKAGE BODY TEA_ORDER_PKG PACKAGE")))
        << base.join(',').toStdString();
    EXPECT_TRUE(base.contains(QStringLiteral("PACKAGE TEA_PRODUCT TABLE"))) << base.join(',').toStdString();
}

TEST_F(CrossFrameTest, DoubleClickOpensTheNodesObject)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    QList<TqzOpenRequest> opened;
    TqzObjectEditor viewEditor;
    // Stands in for the real view editor: it records the request and returns null, so no window is
    // opened.
    viewEditor.Open = [&opened](TfrmObject&, const TqzOpenRequest& request) -> QWidget* {
        opened << request;
        return nullptr;
    };
    TqzObjectEditors::Register(otView, viewEditor);
    AppOption.OpenMode = omData;

    NewFrame(w, otTable);
    ShowHost();
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    QTreeWidget* tree = frame->lstTree2();
    QTreeWidgetItem* view = Find(tree, QStringLiteral("TEASHOP.TEA_PRODUCT_V"), otView);
    ASSERT_NE(view, nullptr);
    // The rectangle is in viewport coordinates, which is why the clicks below go to the viewport
    // and not to the tree.
    const QPoint at = tree->visualItemRect(view).center();
    // A real double click starts with a single one. Exactly one request after both shows that the
    // single click alone opens nothing.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(opened.size(), 1);
    // The node shows one text, TEASHOP.TEA_PRODUCT_V, but the request carries schema and name
    // apart, together with the open mode set above.
    EXPECT_EQ(opened[0].Schema, QStringLiteral("TEASHOP"));
    EXPECT_EQ(opened[0].ObjectName, QStringLiteral("TEA_PRODUCT_V"));
    EXPECT_EQ(opened[0].OpenMode, omData);
    EXPECT_EQ(opened[0].DefTopRecord, 0);
}

TEST_F(CrossFrameTest, MenuCommandsExpandAndCollapseTheFocusedTreesNode)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    CreateFixture(w);
    NewFrame(w, otTable);
    ShowHost();
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_ITEM"));
    QTreeWidget* tree = frame->lstTree2();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);

    // Nothing happens while no tree has the focus.
    frame->popCollapseAllClick();
    EXPECT_TRUE(root->isExpanded());

    // The click gives the tree the focus and makes the root its current node; the commands below
    // act on that node.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
    ASSERT_TRUE(tree->hasFocus());
    frame->popCollapseAll()->trigger();
    // The dump walks collapsed nodes too, so each node with children shows its plus, not just the
    // root.
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.XR_ITEM [45] +\n"
                                             "  TEASHOP.XR_ITEM_V [47] +\n"
                                             "    TEASHOP.XR_ITEM_V2 [47]\n"
                                             "  TEASHOP.XR_PKG [53] +\n"
                                             "    TEASHOP.XR_PKG [54]\n"
                                             "    TEASHOP.XR_SHOW [51]\n"
                                             "  TEASHOP.XR_PKG [54]\n"));
    frame->popExpand()->trigger();
    EXPECT_TRUE(root->isExpanded());
    // The plain expand command opens one level only; XR_ITEM_V, the first child, keeps its
    // collapsed state until the expand-all command below.
    EXPECT_FALSE(root->child(0)->isExpanded());
    frame->popCollapse()->trigger();
    EXPECT_FALSE(root->isExpanded());
    frame->popExpandAll()->trigger();
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(root->child(0)->isExpanded());
}

TEST_F(CrossFrameTest, TreeTextGivesDepthByTabs)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    CreateFixture(w);
    NewFrame(w, otTable);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("XR_ITEM"));
    // One tab per level and no type codes, so a package and its body give lines that differ only
    // in depth.
    EXPECT_EQ(TfraCross::TreeText(frame->lstTree2()), QStringLiteral("TEASHOP.XR_ITEM\n"
                                                                     "\tTEASHOP.XR_ITEM_V\n"
                                                                     "\t\tTEASHOP.XR_ITEM_V2\n"
                                                                     "\tTEASHOP.XR_PKG\n"
                                                                     "\t\tTEASHOP.XR_PKG\n"
                                                                     "\t\tTEASHOP.XR_SHOW\n"
                                                                     "\tTEASHOP.XR_PKG\n"));
}

TEST_F(CrossFrameTest, LeftTreeTakesHalfTheWidth)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otTable);
    ShowHost();
    host->resize(800, 500);
    // Lets the pending resize reach the splitter before its widths are read.
    QApplication::processEvents();
    // The handle takes part of the width, so it is subtracted before halving: a page 800 wide with
    // a handle of 4 would give 398.
    const int handle = frame->splitter()->handleWidth();
    EXPECT_EQ(frame->pnlTree1()->width(), (frame->width() - handle) / 2);

    // Moved by the user, the splitter goes back to the middle when the focus comes in again.
    frame->splitter()->setSizes({100, frame->splitter()->width() - handle - 100});
    // The sizes set above add up to the splitter width less the handle. With another sum QSplitter
    // would spread the difference and the 100 would not hold.
    EXPECT_EQ(frame->pnlTree1()->width(), 100);
    // The focus has to leave the page first; otherwise the click below would not count as the
    // focus coming in.
    w->lstObject()->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(frame->lstTree2()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(frame->pnlTree1()->width(), (frame->width() - handle) / 2);
}

// A page that was never embedded has no editor window to query through, so ShowData must leave
// both trees empty, without even a root.
TEST_F(CrossFrameTest, NothingHappensOutsideAnEditorWindow)
{
    TfraCross loose;
    loose.ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    EXPECT_EQ(loose.lstTree1()->topLevelItemCount(), 0);
    EXPECT_EQ(loose.lstTree2()->topLevelItemCount(), 0);
}

} // namespace
