#include "common/testprompter.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstsbar.h"

#include "common/qzsubwidgets.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusTipEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A list of segments: name, type and a right-aligned size column.
class ListViewTest : public ::testing::Test
{
protected:
    QWidget form;
    QLineEdit* edit = new QLineEdit(&form);
    TqzListView* view = new TqzListView(&form);

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(edit);
        layout->addWidget(view);
        view->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("種類"), QStringLiteral("サイズ")});
        view->SetColumnAlignment(2, Qt::AlignRight);
        add("EMP", "TABLE", "1,200");
        add("DEPT", "TABLE", "950");
        add("PK_EMP", "INDEX", "64");
        add("BONUS", "TABLE", "abc");
        form.resize(400, 300);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    void add(const char* name, const char* type, const char* size)
    {
        view->addTopLevelItem(new QTreeWidgetItem(
            {QString::fromLatin1(name), QString::fromLatin1(type), QString::fromLatin1(size)}));
    }

    QString order() const
    {
        QStringList names;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            names << view->topLevelItem(i)->text(0);
        return names.join(QLatin1Char(' '));
    }

    void clickHeader(int column)
    {
        QHeaderView* header = view->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
};

TEST_F(ListViewTest, HeaderClicksChooseAndReverseTheSortColumn)
{
    QList<int> clicked;
    QObject::connect(view, &TqzListView::ColumnClick, [&](int c) { clicked << c; });
    EXPECT_EQ(view->SortID(), 1);
    view->Sort();
    EXPECT_EQ(order(), QStringLiteral("BONUS DEPT EMP PK_EMP"));
    clickHeader(0);
    EXPECT_EQ(view->SortID(), -1);
    EXPECT_EQ(order(), QStringLiteral("PK_EMP EMP DEPT BONUS"));
    clickHeader(2);
    EXPECT_EQ(view->SortID(), 3);
    EXPECT_EQ(order(), QStringLiteral("BONUS PK_EMP DEPT EMP"))
        << "numbers with thousands separators; a non-number counts as 0";
    clickHeader(2);
    EXPECT_EQ(view->SortID(), -3);
    EXPECT_EQ(order(), QStringLiteral("EMP DEPT PK_EMP BONUS"));
    EXPECT_EQ(clicked, (QList<int>{0, 2, 2}));
}

TEST_F(ListViewTest, ALeftAlignedColumnSortsNumbersAsText)
{
    view->SetColumnAlignment(2, Qt::AlignLeft);
    view->SetSortID(3);
    view->Sort();
    EXPECT_EQ(order(), QStringLiteral("EMP PK_EMP DEPT BONUS"));
}

TEST_F(ListViewTest, NumericKeysCloserThanAHundredthCompareEqual)
{
    QTreeWidgetItem a({QStringLiteral("A"), QString(), QStringLiteral("1.001")});
    QTreeWidgetItem b({QStringLiteral("B"), QString(), QStringLiteral("1.004")});
    QTreeWidgetItem c({QStringLiteral("C"), QString(), QStringLiteral("1.02")});
    view->SetSortID(3);
    EXPECT_EQ(view->Compare(&a, &b), 0);
    EXPECT_LT(view->Compare(&a, &c), 0);
    view->SetSortID(-3);
    EXPECT_GT(view->Compare(&a, &c), 0);
    QTreeWidgetItem huge({QStringLiteral("H"), QString(), QStringLiteral("1e300")});
    view->SetSortID(3);
    EXPECT_GT(view->Compare(&huge, &a), 0) << "an overflowing difference keeps its sign";
    EXPECT_LT(view->Compare(&a, &huge), 0);
    view->SetSortID(9);
    EXPECT_EQ(view->Compare(&a, &c), 0) << "a column that does not exist compares nothing";
}

TEST_F(ListViewTest, OnCompareMayChangeTheResult)
{
    view->OnCompare = [](QTreeWidgetItem*, QTreeWidgetItem*, int& result) { result = -result; };
    view->Sort();
    EXPECT_EQ(order(), QStringLiteral("PK_EMP EMP DEPT BONUS"));
    view->OnCompare = nullptr;
}

TEST_F(ListViewTest, CopyPutsTheSelectedCaptionsOnTheClipboard)
{
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QApplication::clipboard()->setText(QStringLiteral("unchanged"));
    view->setFocus();
    view->clearSelection();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("unchanged"));

    view->topLevelItem(3)->setSelected(true);
    view->topLevelItem(0)->setSelected(true);
    view->topLevelItem(2)->setSelected(true);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("EMP\r\nPK_EMP\r\nBONUS"));
}

TEST_F(ListViewTest, SortKeepsTheSelection)
{
    view->setCurrentItem(view->topLevelItem(1));
    clickHeader(0);
    ASSERT_EQ(view->selectedItems().size(), 1);
    EXPECT_EQ(view->selectedItems().at(0)->text(0), QStringLiteral("DEPT"));
    EXPECT_EQ(view->currentItem()->text(0), QStringLiteral("DEPT"));
}

TEST_F(ListViewTest, WholeRowSelectionHighlightsEveryColumnOnlyWhenOn)
{
    // The far right of the type cell holds no text: only the selection can colour it.
    auto typeCellColour = [&] {
        const QImage image = view->viewport()->grab().toImage();
        const QRect cell = view->visualRect(view->model()->index(0, 1));
        return image.pixelColor(cell.right() - 2, cell.center().y());
    };
    view->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(view->RowSelect()) << "off at creation";
    EXPECT_EQ(typeCellColour(), view->palette().color(QPalette::Base));
    view->SetRowSelect(true);
    EXPECT_NE(typeCellColour(), view->palette().color(QPalette::Base));
}

TEST_F(ListViewTest, ListStyleShowsCaptionsOnlyAndKeepsTheColumnWidths)
{
    view->setColumnWidth(1, 123);
    view->SetViewStyle(TListViewStyle::List);
    EXPECT_FALSE(view->header()->isVisible());
    EXPECT_FALSE(view->isColumnHidden(0));
    EXPECT_TRUE(view->isColumnHidden(1));
    EXPECT_TRUE(view->isColumnHidden(2));

    // Columns made while in list style are hidden too.
    view->setColumnCount(4);
    EXPECT_TRUE(view->isColumnHidden(3));

    view->SetViewStyle(TListViewStyle::Report);
    EXPECT_TRUE(view->header()->isVisible());
    EXPECT_FALSE(view->isColumnHidden(3));
    EXPECT_EQ(view->columnWidth(1), 123);
}

TEST_F(ListViewTest, RightAlignedColumnsDrawTheirCellsAtTheRight)
{
    view->clearSelection();
    view->setCurrentItem(nullptr);
    const QImage image = view->viewport()->grab().toImage();
    const QColor base = view->palette().color(QPalette::Base);
    auto inkRange = [&](int column) {
        const QRect cell = view->visualRect(view->model()->index(1, column));
        int first = cell.width(), last = -1;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (image.pixelColor(x, y) != base) {
                    first = std::min(first, x - cell.left());
                    last = std::max(last, x - cell.left());
                }
        EXPECT_GE(last, first) << "the cell shows text";
        return std::make_pair(first, cell.width() - 1 - last);
    };
    const auto [sizeLeft, sizeRight] = inkRange(2);
    const auto [typeLeft, typeRight] = inkRange(1);
    EXPECT_GT(sizeLeft, sizeRight) << "950 sits at the right of its cell";
    EXPECT_LT(typeLeft, typeRight) << "TABLE sits at the left of its cell";
}

TEST_F(ListViewTest, IncrementalSearchLooksIntoSubItems)
{
    edit->setText(QStringLiteral("index"));
    FindInListView(edit, view);
    EXPECT_EQ(view->currentItem()->text(0), QStringLiteral("PK_EMP"));
}

TEST(TqzTreeNode, FindNameIgnoresAsciiCaseAndSearchesDepthFirst)
{
    TqzTreeView tree;
    TqzTreeNode* scott = tree.AddChild(nullptr, QStringLiteral("SCOTT"));
    TqzTreeNode* tables = tree.AddChild(scott, QStringLiteral("TABLE"));
    TqzTreeNode* emp = tree.AddChild(tables, QStringLiteral("EMP"));
    TqzTreeNode* views = tree.AddChild(scott, QStringLiteral("VIEW"));
    TqzTreeNode* vemp = tree.AddChild(views, QStringLiteral("emp"));
    int marker = 0;
    vemp->SetData(&marker);

    EXPECT_EQ(tables->FindName(QStringLiteral("emp"), false), emp);
    EXPECT_EQ(scott->FindName(QStringLiteral("emp"), false), nullptr);
    EXPECT_EQ(scott->FindName(QStringLiteral("Emp"), true), emp) << "pre-order: TABLE first";
    EXPECT_EQ(scott->FindData(&marker, true), vemp);
    EXPECT_EQ(scott->FindData(&marker, false), nullptr);
    EXPECT_EQ(TqzTreeNode::FindName(tree.invisibleRootItem(), QStringLiteral("scott"), false), scott);
    EXPECT_EQ(scott->FindName(QStringLiteral("ｅｍｐ"), true), nullptr) << "only ASCII letters are folded";
}

TEST(TqzTreeView, DrawsNoMoreSubItemsThanItHasColumns)
{
    TqzTreeView tree;
    tree.setHeaderLabels({QStringLiteral("操作"), QStringLiteral("オブジェクト"), QStringLiteral("コスト")});
    TqzTreeNode* root = tree.AddChild(nullptr, QStringLiteral("SELECT STATEMENT"));
    root->SetSubItems({QString(), QStringLiteral("12"), QStringLiteral("extra")});
    TqzTreeNode* plain = tree.AddChild(root, QStringLiteral("TABLE ACCESS"));
    root->setExpanded(true);
    QList<std::pair<QString, int>> drawn;
    tree.OnCustomDrawSubItem = [&](TqzTreeView*, TqzTreeNode* node, int index, QStyle::State, const QRect&,
                                   QPainter*, bool& defaultDraw) {
        drawn << std::make_pair(node->text(0), index);
        defaultDraw = index != 1;
    };
    tree.resize(400, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    drawn.clear();
    (void)tree.grab();
    const QList<std::pair<QString, int>> rootOnly{{QStringLiteral("SELECT STATEMENT"), 0},
                                                  {QStringLiteral("SELECT STATEMENT"), 1}};
    for (const auto& d : drawn)
        EXPECT_TRUE(rootOnly.contains(d)) << d.first.toStdString() << " " << d.second;
    EXPECT_TRUE(drawn.contains(rootOnly.at(1)));
    EXPECT_EQ(root->SubItems().size(), 3);
    EXPECT_EQ(root->text(2), QStringLiteral("12"));
    EXPECT_TRUE(plain->SubItems().isEmpty());
}

TEST(TqzTreeView, AClickBesideTheNodesLeavesNoneSelected)
{
    TqzTreeView tree;
    TqzTreeNode* a = tree.AddChild(nullptr, QStringLiteral("A"));
    tree.AddChild(nullptr, QStringLiteral("B"));
    tree.resize(200, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(a).center());
    EXPECT_EQ(tree.Selected(), a);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(100, 180));
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_TRUE(tree.selectedItems().isEmpty());
}

TEST(TqzTreeView, ScrollingIsSignalled)
{
    TqzTreeView tree;
    for (int i = 0; i < 100; ++i)
        tree.AddChild(nullptr, QString::number(i));
    tree.resize(200, 100);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    int scrolls = 0;
    QObject::connect(&tree, &TqzTreeView::Scroll, [&] { ++scrolls; });
    tree.scrollToBottom();
    EXPECT_GT(scrolls, 0);
}

TEST(TqzStatusBar, HintsOfActionsAreNotWrittenIntoIt)
{
    QMainWindow window;
    auto* bar = new TqzStatusBar;
    window.setStatusBar(bar);
    QStatusTipEvent tip(QStringLiteral("ファイルを開きます"));
    QApplication::sendEvent(&window, &tip);
    EXPECT_EQ(bar->currentMessage(), QString());
    bar->showMessage(QStringLiteral("接続しました"));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("接続しました"));
    EXPECT_FALSE(bar->ExecuteAction(nullptr));
}

} // namespace
