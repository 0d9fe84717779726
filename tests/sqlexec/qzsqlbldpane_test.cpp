#include "sqlbldfixture.h"

#include "common/qzobjectdrag.h"
#include "common/qzsubdialogs.h"
#include "shell/cmdline.h"
#include "shell/guisettings.h"
#include "sqlexec/fsqlbldc.h"
#include "sqlexec/ftablelist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Runs `operate` on the next dialog instead of blocking and returns its answer.
struct DialogDriver
{
    explicit DialogDriver(std::function<int(QDialog&)> operate)
    {
        previous = SetPrompter(std::move(operate));
    }
    ~DialogDriver() { SetPrompter(previous); }
    TqzPrompter previous;
};

// Sends a drag over `target` and, when it was accepted, the drop; true when the drop was taken.
bool Drop(QWidget* target, const QPoint& pos, QMimeData* data)
{
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) {
        delete data;
        return false;
    }
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    delete data;
    return drop.isAccepted();
}

TDraggedObject Object(const QString& owner, const QString& name, int image)
{
    TDraggedObject object;
    object.owner = owner;
    object.name = name;
    object.imageIndex = image;
    object.type = image == 45   ? QStringLiteral("TABLE")
                  : image == 47 ? QStringLiteral("VIEW")
                                : QStringLiteral("SYNONYM");
    return object;
}

QPoint ItemCenter(const TListBoxEx* list, const QString& column)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == column)
            return list->visualItemRect(list->item(i)).center();
    return {};
}

} // namespace

TEST_F(SQLBuildTest, TablesAndViewsDroppedFromTheWindowsOwnListsAreAdded)
{
    Open();
    QWidget* surface = design->Surface();
    TObjectDrag drag;
    drag.source = TObjectDragSource::ObjectList;
    drag.sessionId = window->MYSID();
    drag.objects = {Object(QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOP"), 45),
                    Object(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT_V"), 47),
                    Object(QStringLiteral("TEAREAD"), QStringLiteral("TEA_PRODUCT"), 60)};
    EXPECT_TRUE(Drop(surface, QPoint(400, 300), MakeObjectDragData(drag)));
    ASSERT_EQ(design->Tables().size(), 2);
    EXPECT_EQ(design->Tables().at(1)->TableName(), QStringLiteral("TEA_PRODUCT_V"));
    EXPECT_TRUE(design->Tables().at(1)->HasColumn(QStringLiteral("PRODUCT_ID")));
    EXPECT_TRUE(Statement().contains(QStringLiteral("TEA_PRODUCT_V b"))) << Statement().toStdString();

    // A synonym alone adds nothing.
    drag.objects = {Object(QStringLiteral("TEAREAD"), QStringLiteral("TEA_PRODUCT"), 60)};
    Drop(surface, QPoint(400, 300), MakeObjectDragData(drag));
    EXPECT_EQ(design->Tables().size(), 2);
    // Another connection's object list is refused.
    drag.sessionId = window->MYSID() + 1;
    drag.objects = {Object(QStringLiteral("TEASHOP"), QStringLiteral("TEA_STAFF"), 45)};
    EXPECT_FALSE(Drop(surface, QPoint(400, 300), MakeObjectDragData(drag)));
    EXPECT_EQ(design->Tables().size(), 2);
    // The workspace list holds objects of any connection by owner and name.
    drag.source = TObjectDragSource::WorkSpace;
    drag.sessionId = 0;
    EXPECT_TRUE(Drop(surface, QPoint(400, 300), MakeObjectDragData(drag)));
    EXPECT_EQ(design->Tables().size(), 3);
    // Anything else is no drop for the surface.
    auto* text = new QMimeData;
    text->setText(QStringLiteral("TEA_SHOP"));
    EXPECT_FALSE(Drop(surface, QPoint(400, 300), text));
}

TEST_F(SQLBuildTest, DraggingAColumnOntoAnotherTablesColumnJoinsThem)
{
    Open();
    TqzSQLBuildTable* staff = design->AddTable(QStringLiteral("TEA_STAFF"));
    TqzSQLBuildTable* shop = design->AddTable(QStringLiteral("TEA_SHOP"));
    QApplication::processEvents();
    TListBoxEx* from = staff->ItemList();
    TListBoxEx* to = shop->ItemList();
    const auto pick = [](TListBoxEx* list, const QString& column) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ItemCenter(list, column));
    };

    // "*" on either end makes no join, nor does a drop on the list it came from.
    pick(from, QStringLiteral("*"));
    EXPECT_FALSE(Drop(to->viewport(), ItemCenter(to, QStringLiteral("SHOP_CODE")),
                      TListBoxEx::MakeColumnDragData(from)));
    pick(from, QStringLiteral("SHOP_CODE"));
    EXPECT_FALSE(
        Drop(to->viewport(), ItemCenter(to, QStringLiteral("*")), TListBoxEx::MakeColumnDragData(from)));
    EXPECT_FALSE(Drop(from->viewport(), ItemCenter(from, QStringLiteral("NAME")),
                      TListBoxEx::MakeColumnDragData(from)));
    EXPECT_TRUE(design->Connects().isEmpty());

    EXPECT_TRUE(Drop(to->viewport(), ItemCenter(to, QStringLiteral("SHOP_CODE")),
                     TListBoxEx::MakeColumnDragData(from)));
    ASSERT_EQ(design->Connects().size(), 1);
    const TqzSQLBuildConnect* connect = design->Connects().first();
    EXPECT_EQ(connect->FromTable(), staff);
    EXPECT_EQ(connect->ToTable(), shop);
    EXPECT_EQ(connect->ConnectType(), ctEQ);
    EXPECT_EQ(connect->JoinType(), jtInner);
    EXPECT_TRUE(Statement().contains(QStringLiteral("a.SHOP_CODE = b.SHOP_CODE")))
        << Statement().toStdString();

    // The line runs from the staff table's right edge to the shop table's left edge at the
    // height of the two columns.
    design->Connects().first()->CalcLines();
    const auto& points = design->Connects().first()->Lines();
    EXPECT_EQ(points[0].x(), staff->x() + staff->width());
    EXPECT_EQ(points[1].x(), points[0].x() + 16);
    EXPECT_EQ(points[3].x(), shop->x());
    EXPECT_EQ(points[2].x(), points[3].x() - 16);
    const QPoint fromItem =
        from->viewport()->mapTo(design->Surface(), ItemCenter(from, QStringLiteral("SHOP_CODE")));
    EXPECT_NEAR(points[0].y(), fromItem.y() + 4, 2);
    // Moved to the left of the shop table, the from-table's line starts at its left edge.
    QTest::mousePress(staff, Qt::LeftButton, {}, QPoint(30, 8));
    QTest::mouseMove(staff, QPoint(30 + 400, 8));
    QTest::mouseRelease(staff, Qt::LeftButton, {}, QPoint(30 + 400, 8));
    EXPECT_EQ(staff->pos(), QPoint(16 + 400, 16));
    EXPECT_EQ(design->State(), dsNormal);
    design->Connects().first()->CalcLines();
    EXPECT_EQ(design->Connects().first()->Lines()[0].x(), staff->x());
    EXPECT_FALSE(design->Connects().first()->FromOnLeft());
}

TEST_F(SQLBuildTest, ColumnsGoIntoTheGridByDoubleClickAndByDrag)
{
    Open();
    TqzSQLBuildTable* shop = design->AddTable(QStringLiteral("TEA_SHOP"));
    QApplication::processEvents();
    TListBoxEx* list = shop->ItemList();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, ItemCenter(list, QStringLiteral("NAME")));
    EXPECT_EQ(GridDump(), QStringLiteral("a.NAME||1||||\n||||||"));
    list->clearSelection();
    list->item(0)->setSelected(true);
    list->item(3)->setSelected(true);
    EXPECT_TRUE(Drop(grid->viewport(), QPoint(20, 20), TListBoxEx::MakeColumnDragData(list)));
    EXPECT_EQ(GridDump(), QStringLiteral("a.NAME||1||||\na.*||1||||\na.PREFECTURE||1||||\n||||||"));
    EXPECT_EQ(Statement(), Formatted({QStringLiteral("SELECT"), QStringLiteral("  a.NAME,"),
                                      QStringLiteral("  a.*,"), QStringLiteral("  a.PREFECTURE"),
                                      QStringLiteral("FROM"), QStringLiteral("  TEA_SHOP a")})
                               .simplified());
    // The pick list of column 0 offers every column of every table.
    EXPECT_EQ(design->PickColumns().mid(0, 3),
              QStringList({QStringLiteral("a.*"), QStringLiteral("a.SHOP_CODE"), QStringLiteral("a.NAME")}));
}

TEST_F(SQLBuildTest, GridButtonsDeleteAndMoveRows)
{
    Open();
    design->AddTable(QStringLiteral("TEA_SHOP"));
    PutRow(1, {QStringLiteral("a.NAME"), QString(), QStringLiteral("1")});
    PutRow(2, {QStringLiteral("a.PHONE"), QString(), QStringLiteral("1")});
    design->DesignToSQL();

    grid->SetCurrentCell(0, 2);
    QTest::mouseClick(pane->btnUpColumn(), Qt::LeftButton);
    EXPECT_EQ(GridDump(), QStringLiteral("a.PHONE||1||||\na.NAME||1||||\n||||||"));
    EXPECT_EQ(grid->Row(), 1);
    QTest::mouseClick(pane->btnDownColumn(), Qt::LeftButton);
    EXPECT_EQ(GridDump(), QStringLiteral("a.NAME||1||||\na.PHONE||1||||\n||||||"));
    // The empty last row stays where it is.
    QTest::mouseClick(pane->btnDownColumn(), Qt::LeftButton);
    EXPECT_EQ(grid->Row(), 2);

    grid->SetCurrentCell(0, 1);
    QTest::mouseClick(pane->btnDelColumn(), Qt::LeftButton);
    EXPECT_EQ(GridDump(), QStringLiteral("a.PHONE||1||||\n||||||"));
    EXPECT_TRUE(Statement().contains(QStringLiteral("a.PHONE")));
    EXPECT_FALSE(Statement().contains(QStringLiteral("a.NAME")));
    // The last row is emptied, not removed.
    grid->SetCells(0, 2, QStringLiteral("junk"));
    grid->SetCurrentCell(0, 2);
    QTest::mouseClick(pane->btnDelColumn(), Qt::LeftButton);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(GridDump(), QStringLiteral("a.PHONE||1||||\n||||||"));
}

TEST_F(SQLBuildTest, EditingACellWritesTheStatementAndKeepsAnEmptyLastRow)
{
    Open();
    design->AddTable(QStringLiteral("TEA_SHOP"));
    grid->SetEditText(SQLBuildCol::Expr, 1, QStringLiteral("a.NAME"));
    EXPECT_EQ(GridDump(), QStringLiteral("a.NAME||1||||\n||||||"));
    EXPECT_TRUE(Statement().contains(QStringLiteral("a.NAME")));
    grid->SetEditText(SQLBuildCol::SortOrder, 1, QStringLiteral("1"));
    EXPECT_EQ(grid->Cells(SQLBuildCol::Sort, 1), kSortAscending);
    // Emptying the direction empties the position too.
    grid->SetEditText(SQLBuildCol::Sort, 1, QString());
    EXPECT_EQ(grid->Cells(SQLBuildCol::SortOrder, 1), QString());
    EXPECT_FALSE(Statement().contains(QStringLiteral("ORDER BY")));

    // Cells a kind does not use cannot be edited.
    design->SetSQLType(sqltDelete);
    EXPECT_EQ(grid->Cells(SQLBuildCol::Alias, 0), QStringLiteral("値"));
    EXPECT_EQ(grid->GetEditStyles(SQLBuildCol::Output), TqzGridEditStyle::geViewCheckBox);
    grid->setFocus();
    grid->SetCurrentCell(SQLBuildCol::Alias, 1);
    EXPECT_FALSE(grid->Options() & goEditing);
    grid->SetCurrentCell(SQLBuildCol::Condition, 1);
    EXPECT_TRUE(grid->Options() & goEditing);
}

TEST_F(SQLBuildTest, TheKindMenuKeepsTheDesignBetweenSelectAndCreateView)
{
    Open();
    design->AddTable(QStringLiteral("TEA_SHOP"));
    PutRow(1, {QStringLiteral("a.NAME"), QString(), QStringLiteral("1")});
    design->DesignToSQL();
    {
        DialogDriver driver([](QDialog& dialog) {
            if (auto* edit = dialog.findChild<QLineEdit*>())
                edit->setText(QStringLiteral("TEA_SHOP_V"));
            return QDialog::Accepted;
        });
        pane->mnuSQLSelectClick(sqltCreateView);
    }
    EXPECT_EQ(design->SQLType(), sqltCreateView);
    EXPECT_EQ(design->ViewName(), QStringLiteral("TEA_SHOP_V"));
    EXPECT_EQ(design->Tables().size(), 1);
    EXPECT_TRUE(Statement().startsWith(QStringLiteral("CREATE VIEW TEA_SHOP_V")))
        << Statement().toStdString();
    pane->popSQLTypePopup();
    for (QAction* item : pane->popSQLType()->actions())
        EXPECT_EQ(item->isChecked(), item->text() == QLatin1String("CREATE VIEW"));
    pane->mnuSQLSelectClick(sqltSelect);
    EXPECT_EQ(design->Tables().size(), 1);
    EXPECT_TRUE(Statement().startsWith(QStringLiteral("SELECT")));
    // Any other kind starts an empty design.
    pane->mnuSQLSelectClick(sqltInsert);
    EXPECT_TRUE(design->Tables().isEmpty());
    EXPECT_TRUE(memo->Text().isEmpty());
    EXPECT_TRUE(pane->actInsTable()->isEnabled());
}

TEST_F(SQLBuildTest, WithInsertOnlyTheFirstPickedTableIsAdded)
{
    Open();
    pane->mnuSQLSelectClick(sqltInsert);
    {
        DialogDriver driver([](QDialog& dialog) {
            auto& picker = static_cast<TfrmTableList&>(dialog);
            QListWidget* list = picker.lstTable();
            for (const char* name : {"TEA_STAFF", "TEA_SHOP", "TEA_ORDER"})
                list->findItems(QString::fromLatin1(name), Qt::MatchExactly).first()->setSelected(true);
            return QDialog::Accepted;
        });
        pane->actInsTable()->trigger();
    }
    ASSERT_EQ(design->Tables().size(), 1);
    // List order: TEA_ORDER comes first.
    EXPECT_EQ(design->Tables().first()->TableName(), QStringLiteral("TEA_ORDER"));
    EXPECT_TRUE(Statement().startsWith(QStringLiteral("INSERT INTO TEA_ORDER")));
    pane->actInsTableUpdate();
    EXPECT_FALSE(pane->actInsTable()->isEnabled());
}

TEST_F(SQLBuildTest, ThePickerListsAnOwnersObjectsByTypeAndExactSearch)
{
    Open();
    window->ExecuteSQL(QStringLiteral("CREATE TABLE \"tea_order_note\" (X NUMBER)"));
    QStringList chosen;
    DialogDriver driver([this, &chosen](QDialog& dialog) {
        auto& list = static_cast<TfrmTableList&>(dialog);
        list.show();
        EXPECT_EQ(list.cmbOwner()->currentText(), QStringLiteral("TEASHOP"));
        EXPECT_EQ(list.windowTitle(), QStringLiteral("表の選択 - TEASHOP @ ") + window->DatabaseName());
        EXPECT_TRUE(list.qryTable()->sql().contains(QStringLiteral("USER_RECYCLEBIN")));
        // Only tables: the table button stays down when it is the last one.
        QTest::mouseClick(list.btnView(), Qt::LeftButton);
        QTest::mouseClick(list.btnSynonym(), Qt::LeftButton);
        QTest::mouseClick(list.btnTable(), Qt::LeftButton);
        EXPECT_TRUE(list.btnTable()->isChecked());
        EXPECT_TRUE(list.qryTable()->sql().contains(QStringLiteral("IN ('TABLE')")));
        QTest::keyClicks(list.txtFindTable(), QStringLiteral("tea_order"));
        QTest::keyClick(list.txtFindTable(), Qt::Key_Return);
        QStringList names;
        for (int i = 0; i < list.lstTable()->count(); ++i)
            names << list.lstTable()->item(i)->text();
        // Upper case only, matched exactly: the lower-case table is not listed.
        EXPECT_TRUE(names.contains(QStringLiteral("TEA_ORDER")));
        EXPECT_TRUE(names.contains(QStringLiteral("TEA_ORDER_LINE")));
        EXPECT_FALSE(names.contains(QStringLiteral("tea_order_note")));
        for (const QString& name : names)
            EXPECT_TRUE(name.contains(QStringLiteral("TEA_ORDER"))) << name.toStdString();
        list.lstTable()
            ->findItems(QStringLiteral("TEA_ORDER_LINE"), Qt::MatchExactly)
            .first()
            ->setSelected(true);
        list.lstTable()->findItems(QStringLiteral("TEA_ORDER"), Qt::MatchExactly).first()->setSelected(true);
        chosen = list.ChosenNames();
        return QDialog::Accepted;
    });
    QStringList tables{QStringLiteral("kept")};
    TfrmTableList::ShowWindow(window, tables);
    EXPECT_EQ(chosen,
              QStringList({QStringLiteral("TEASHOP.TEA_ORDER"), QStringLiteral("TEASHOP.TEA_ORDER_LINE")}));
    EXPECT_EQ(tables, QStringList({QStringLiteral("kept"), QStringLiteral("TEASHOP.TEA_ORDER"),
                                   QStringLiteral("TEASHOP.TEA_ORDER_LINE")}));
    // The type choice is kept for the next showing.
    EXPECT_FALSE(GuiSettings::ReadBool(QStringLiteral("TABLELIST"), QStringLiteral("ShowView"), true));
}

TEST_F(SQLBuildTest, AForcedVersionBeforeTenLeavesTheRecycleBinAlone)
{
    Open();
    const int saved = ForcedDBVersion;
    ForcedDBVersion = 90200;
    int version = 0;
    QString sql;
    {
        DialogDriver driver([&](QDialog& dialog) {
            auto& list = static_cast<TfrmTableList&>(dialog);
            version = list.DBVer();
            sql = list.qryTable()->sql();
            return QDialog::Rejected;
        });
        QStringList tables;
        TfrmTableList::ShowWindow(window, tables);
        EXPECT_TRUE(tables.isEmpty());
    }
    ForcedDBVersion = saved;
    EXPECT_EQ(version, 90200);
    EXPECT_FALSE(sql.contains(QStringLiteral("RECYCLEBIN")));
}

TEST_F(SQLBuildTest, TheJoinDialogEditsOrDeletesAJoin)
{
    Open();
    TqzSQLBuildTable* staff = design->AddTable(QStringLiteral("TEA_STAFF"));
    TqzSQLBuildTable* shop = design->AddTable(QStringLiteral("TEA_SHOP"));
    auto* connect =
        new TqzSQLBuildConnect(design, staff, shop, QStringLiteral("SHOP_CODE"), QStringLiteral("SHOP_CODE"));
    connect->CalcLines();
    const QPoint onLine = (connect->Lines()[1] + connect->Lines()[2]) / 2;
    {
        DialogDriver driver([](QDialog& dialog) {
            auto& join = static_cast<TfrmSQLBldConnect&>(dialog);
            EXPECT_EQ(join.grpTable1()->title(), QStringLiteral(" TEA_STAFF の列選択 "));
            EXPECT_EQ(join.cmbColumn1()->currentText(), QStringLiteral("SHOP_CODE"));
            EXPECT_EQ(join.cmbColumn1()->count(), 5);
            EXPECT_EQ(join.ConnectTypeIndex(), 0);
            join.chkRightFull()->setChecked(true);
            join.chkLeftFull()->setChecked(true);
            EXPECT_FALSE(join.chkRightFull()->isChecked());
            join.cmbColumn2()->setCurrentIndex(join.cmbColumn2()->findText(QStringLiteral("NAME")));
            join.ConnectTypeButton(5)->setChecked(true);
            return QDialog::Accepted;
        });
        // A double click on the line opens the dialog.
        const QPoint viewportPos = design->Surface()->mapTo(design->viewport(), onLine);
        QTest::mouseDClick(design->viewport(), Qt::LeftButton, {}, viewportPos);
    }
    EXPECT_EQ(connect->JoinType(), jtLeftOuter);
    EXPECT_EQ(connect->ConnectType(), ctNE);
    EXPECT_EQ(connect->ToColumn(), QStringLiteral("NAME"));
    EXPECT_TRUE(Statement().contains(QStringLiteral("a.SHOP_CODE != b.NAME(+)")))
        << Statement().toStdString();
    {
        DialogDriver driver([](QDialog& dialog) {
            static_cast<TfrmSQLBldConnect&>(dialog).btnDelete()->click();
            return QDialog::Accepted;
        });
        pane->SQLDesignConnectDblClick(connect);
    }
    EXPECT_TRUE(design->Connects().isEmpty());
    EXPECT_FALSE(Statement().contains(QStringLiteral("WHERE")));
}

TEST_F(SQLBuildTest, TheBuildersVisibilityIsKeptAndTheTextFollowsOnlyWhileShown)
{
    Open();
    pane->SaveState();
    EXPECT_TRUE(GuiSettings::ReadBool(QStringLiteral("EXECSQL"), QStringLiteral("ShowBuild"), false));
    QTest::mouseClick(pane->btnShowDesign(), Qt::LeftButton);
    EXPECT_TRUE(pane->isHidden());
    pane->SaveState();
    EXPECT_FALSE(GuiSettings::ReadBool(QStringLiteral("EXECSQL"), QStringLiteral("ShowBuild"), true));

    // Hidden, a loaded text does not touch the design.
    memo->SetText(QStringLiteral("SELECT a.NAME FROM TEA_SHOP a"));
    pane->TextReplaced();
    EXPECT_TRUE(design->Tables().isEmpty());
    // Shown again, the design follows the text.
    QTest::mouseClick(pane->btnShowDesign(), Qt::LeftButton);
    EXPECT_FALSE(pane->isHidden());
    ASSERT_EQ(design->Tables().size(), 1);
    memo->SetText(QStringLiteral("SELECT b.NAME FROM TEA_STAFF b"));
    pane->TextReplaced();
    EXPECT_EQ(design->Tables().first()->TableName(), QStringLiteral("TEA_STAFF"));

    // A new pane takes the state from the settings.
    GuiSettings::WriteBool(QStringLiteral("EXECSQL"), QStringLiteral("ShowBuild"), true);
    BuildHost other(window);
    other.show();
    other.pane->LoadState();
    EXPECT_TRUE(other.pane->btnShowDesign()->isChecked());
    EXPECT_FALSE(other.pane->isHidden());
}

TEST_F(SQLBuildTest, TheHeightCheckNoticesASqueezedBuilder)
{
    EXPECT_TRUE(TqzSQLBuildPane::BuilderSqueezed(300, 30, 5, 280));
    EXPECT_FALSE(TqzSQLBuildPane::BuilderSqueezed(300, 30, 5, 265));
    EXPECT_FALSE(TqzSQLBuildPane::BuilderSqueezed(300, 30, 5, 250));
}
