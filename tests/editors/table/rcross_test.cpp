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

class CrossFrameTest : public FrameHostFixture
{
protected:
    void SetUp() override
    {
        FrameHostFixture::SetUp();
        savedLevel = AppOption.CrossLevel;
        savedMode = AppOption.OpenMode;
        AppOption.CrossLevel = 3;
    }
    void TearDown() override
    {
        AppOption.CrossLevel = savedLevel;
        AppOption.OpenMode = savedMode;
        TqzObjectEditors::Unregister(otView);
        FrameHostFixture::TearDown();
    }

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
        const std::function<void(const QTreeWidgetItem*, int)> add = [&](const QTreeWidgetItem* node,
                                                                         int depth) {
            text += QString(depth * 2, QLatin1Char(' ')) + node->text(0) +
                    QStringLiteral(" [%1]").arg(node->data(0, Qt::UserRole).toInt()) +
                    (node->childCount() > 0 && !node->isExpanded() ? QStringLiteral(" +") : QString()) +
                    QLatin1Char('\n');
            for (int i = 0; i < node->childCount(); ++i)
                add(node->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            add(tree->topLevelItem(i), 0);
        return text;
    }
    QString References() const { return Dump(frame->lstTree1()); }
    QString ReferencedBy() const { return Dump(frame->lstTree2()); }

    static QTreeWidgetItem* Find(const QTreeWidget* tree, const QString& text, int type)
    {
        QTreeWidgetItem* found = nullptr;
        const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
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

const char* const kPackageCaller = "CREATE OR REPLACE PROCEDURE TEA_SHOW_TOTAL(P_ORDER_ID IN NUMBER) IS\n"
                                   "  V_TOTAL NUMBER;\n"
                                   "BEGIN\n"
                                   "  V_TOTAL := TEA_ORDER_PKG.ORDER_TOTAL(P_ORDER_ID);\n"
                                   "END;";

TEST_F(CrossFrameTest, TableListsItsIndexesAndWhatRefersToIt)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otTable);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    EXPECT_FALSE(frame->UsesBaseTables());

    EXPECT_EQ(References(), QStringLiteral("TEASHOP.TEA_PRODUCT [45]\n"
                                           "  TEASHOP.TEA_PRODUCT_CATEGORY_IX [46]\n"
                                           "  TEASHOP.TEA_PRODUCT_CODE_UK [46]\n"
                                           "  TEASHOP.TEA_PRODUCT_PK [46]\n"
                                           "  TEASHOP.TEA_PRODUCT_UPPER_NAME_IX [46]\n"));
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.TEA_PRODUCT [45]\n"
                                             "  TEASHOP.TEA_ORDER_PKG [53]\n"
                                             "    TEASHOP.TEA_ORDER_PKG [54]\n"
                                             "  TEASHOP.TEA_PRODUCT_V [47]\n"));
}

TEST_F(CrossFrameTest, PackageShowsItsBodyFirstAndTheBodyNotItsOwnSpecification)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    w->ExecuteSQL(QString::fromUtf8(kPackageCaller));
    NewFrame(w, otProcedure);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOW_TOTAL"));

    // The units' dependency on SYS.STANDARD never shows.
    EXPECT_EQ(References(), QStringLiteral("TEASHOP.TEA_SHOW_TOTAL [51]\n"
                                           "  TEASHOP.TEA_ORDER_PKG [53]\n"
                                           "    TEASHOP.TEA_ORDER_PKG [54]\n"
                                           "      TEASHOP.TEA_ORDER [45]\n"
                                           "      TEASHOP.TEA_ORDER_LINE [45]\n"
                                           "      TEASHOP.TEA_ORDER_SEQ [58]\n"
                                           "    TEASHOP.TEA_ORDER [45]\n"
                                           "      TEASHOP.TEA_ORDER_CUST_DATE_IX [46]\n"
                                           "      TEASHOP.TEA_ORDER_PK [46]\n"
                                           "      TEASHOP.TEA_ORDER_STATUS_BIX [46]\n"
                                           "    TEASHOP.TEA_PRODUCT [45]\n"
                                           "      TEASHOP.TEA_PRODUCT_CATEGORY_IX [46]\n"
                                           "      TEASHOP.TEA_PRODUCT_CODE_UK [46]\n"
                                           "      TEASHOP.TEA_PRODUCT_PK [46]\n"
                                           "      TEASHOP.TEA_PRODUCT_UPPER_NAME_IX [46]\n"));
    EXPECT_FALSE(References().contains(QStringLiteral("STANDARD")));
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.TEA_SHOW_TOTAL [51]\n"));
}

TEST_F(CrossFrameTest, StandardIsListedWhenOpenedOnItself)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otPackage);
    frame->ShowData(QStringLiteral("SYS"), QStringLiteral("STANDARD"));
    const QString dump = ReferencedBy();
    EXPECT_TRUE(dump.contains(QStringLiteral("\n  TEASHOP.TEA_TAX [52]\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\n  TEASHOP.TEA_ORDER_PKG [53]\n"))) << dump.toStdString();
}

TEST_F(CrossFrameTest, DepthOptionBoundsReferencesOneLevelShorterThanReferencedBy)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    w->ExecuteSQL(QString::fromUtf8(kPackageCaller));
    w->ExecuteSQL(QStringLiteral("CREATE VIEW TEA_PRODUCT_V2 AS SELECT PRODUCT_ID, NAME FROM TEA_PRODUCT_V"));
    AppOption.CrossLevel = 1;

    NewFrame(w, otProcedure);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOW_TOTAL"));
    // A package's body comes with its package, but nothing under either is followed.
    EXPECT_EQ(References(), QStringLiteral("TEASHOP.TEA_SHOW_TOTAL [51]\n"
                                           "  TEASHOP.TEA_ORDER_PKG [53]\n"
                                           "    TEASHOP.TEA_ORDER_PKG [54]\n"));
    delete host.data();

    NewFrame(w, otTable);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.TEA_PRODUCT [45]\n"
                                             "  TEASHOP.TEA_ORDER_PKG [53]\n"
                                             "    TEASHOP.TEA_ORDER_PKG [54]\n"
                                             "    TEASHOP.TEA_SHOW_TOTAL [51]\n"
                                             "  TEASHOP.TEA_PRODUCT_V [47]\n"
                                             "    TEASHOP.TEA_PRODUCT_V2 [47]\n"));
}

TEST_F(CrossFrameTest, ReleasedTypeButtonsHideTheirRowsAtTheNextShowData)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otTable);
    ShowHost();
    ASSERT_EQ(frame->FilterButtons().size(), 12);
    EXPECT_EQ(frame->FilterButton(otPackageBody), frame->FilterButton(otPackage));
    EXPECT_EQ(frame->FilterButton(otTypeBody), frame->FilterButton(otType));
    EXPECT_EQ(frame->FilterButton(otJavaSource), nullptr);
    EXPECT_EQ(frame->FilterButton(otIndex)->toolTip(), QStringLiteral("インデックス"));

    // The package button also hides package bodies.
    QToolButton* pack = frame->FilterButton(otPackage);
    QTest::mouseClick(pack, Qt::LeftButton);
    EXPECT_FALSE(pack->isChecked());
    EXPECT_EQ(References(), QString()); // nothing until the next ShowData
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.TEA_PRODUCT [45]\n"
                                             "  TEASHOP.TEA_PRODUCT_V [47]\n"));

    for (QToolButton* button : frame->FilterButtons())
        if (button->isChecked())
            QTest::mouseClick(button, Qt::LeftButton);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    EXPECT_EQ(References(), QStringLiteral("TEASHOP.TEA_PRODUCT [45]\n"));
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.TEA_PRODUCT [45]\n"));
}

TEST_F(CrossFrameTest, DbaReadsTheBaseTablesAndSeesTheSameTrees)
{
    TfrmObject* owner = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(owner, nullptr);
    owner->ExecuteSQL(QString::fromUtf8(kPackageCaller));
    NewFrame(owner, otTable);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER"));
    EXPECT_FALSE(frame->TestDbaTableAccess());
    EXPECT_FALSE(frame->UsesBaseTables());
    const QString references = References();
    const QString referencedBy = ReferencedBy();
    delete host.data();

    TfrmObject* dba = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(dba, nullptr);
    NewFrame(dba, otTable);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER"));
    EXPECT_TRUE(frame->TestDbaTableAccess());
    EXPECT_TRUE(frame->UsesBaseTables());
    EXPECT_EQ(References(), references);
    EXPECT_EQ(ReferencedBy(), referencedBy);
    EXPECT_TRUE(referencedBy.contains(QStringLiteral("TEASHOP.TEA_SALES_SUMMARY_V [47]")))
        << referencedBy.toStdString();
    EXPECT_TRUE(referencedBy.contains(QStringLiteral("TEASHOP.TEA_SHOW_TOTAL [51]")))
        << referencedBy.toStdString();
}

TEST_F(CrossFrameTest, BaseTableDependenciesNameTypesAsTheDependencyView)
{
    TfrmObject* dba = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(dba, nullptr);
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
    const QString where =
        QStringLiteral(" WHERE OWNER = :OWNER AND NAME = :NAME AND REFERENCED_OWNER <> 'SYS' "
                       "ORDER BY 1, 2, 3");
    const QString columns = QStringLiteral("SELECT TYPE, REFERENCED_NAME, REFERENCED_TYPE FROM ");
    const QStringList base =
        rows(columns + QLatin1Char('(') + CrossBaseTableDependencies() + QLatin1Char(')') + where);
    EXPECT_EQ(base, rows(columns + QStringLiteral("ALL_DEPENDENCIES") + where));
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
    const QPoint at = tree->visualItemRect(view).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].Schema, QStringLiteral("TEASHOP"));
    EXPECT_EQ(opened[0].ObjectName, QStringLiteral("TEA_PRODUCT_V"));
    EXPECT_EQ(opened[0].OpenMode, omData);
    EXPECT_EQ(opened[0].DefTopRecord, 0);
}

TEST_F(CrossFrameTest, MenuCommandsExpandAndCollapseTheFocusedTreesNode)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otTable);
    ShowHost();
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    QTreeWidget* tree = frame->lstTree2();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);

    // Nothing happens while no tree has the focus.
    frame->popCollapseAllClick();
    EXPECT_TRUE(root->isExpanded());

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
    ASSERT_TRUE(tree->hasFocus());
    frame->popCollapseAll()->trigger();
    EXPECT_EQ(ReferencedBy(), QStringLiteral("TEASHOP.TEA_PRODUCT [45] +\n"
                                             "  TEASHOP.TEA_ORDER_PKG [53] +\n"
                                             "    TEASHOP.TEA_ORDER_PKG [54]\n"
                                             "  TEASHOP.TEA_PRODUCT_V [47]\n"));
    frame->popExpand()->trigger();
    EXPECT_TRUE(root->isExpanded());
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
    NewFrame(w, otTable);
    frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    EXPECT_EQ(TfraCross::TreeText(frame->lstTree2()), QStringLiteral("TEASHOP.TEA_PRODUCT\n"
                                                                     "\tTEASHOP.TEA_ORDER_PKG\n"
                                                                     "\t\tTEASHOP.TEA_ORDER_PKG\n"
                                                                     "\tTEASHOP.TEA_PRODUCT_V\n"));
}

TEST_F(CrossFrameTest, LeftTreeTakesHalfTheWidth)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    NewFrame(w, otTable);
    ShowHost();
    host->resize(800, 500);
    QApplication::processEvents();
    const int handle = frame->splitter()->handleWidth();
    EXPECT_EQ(frame->pnlTree1()->width(), (frame->width() - handle) / 2);

    // Moved by the user, the splitter goes back to the middle when the focus comes in again.
    frame->splitter()->setSizes({100, frame->splitter()->width() - handle - 100});
    EXPECT_EQ(frame->pnlTree1()->width(), 100);
    w->lstObject()->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(frame->lstTree2()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(frame->pnlTree1()->width(), (frame->width() - handle) / 2);
}

TEST_F(CrossFrameTest, NothingHappensOutsideAnEditorWindow)
{
    TfraCross loose;
    loose.ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
    EXPECT_EQ(loose.lstTree1()->topLevelItemCount(), 0);
    EXPECT_EQ(loose.lstTree2()->topLevelItemCount(), 0);
}

} // namespace
