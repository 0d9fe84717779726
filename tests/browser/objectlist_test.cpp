// The object window's list on the sample database: what each node lists, the owner rule,
// the find box and its history, version-dependent columns, saved widths, Escape during the
// fill, the status line, and every type folder at every version the sample answers.

#include "objectwindowfixture.h"

#include "common/qzsub.h"
#include "platform/db/qzdberror.h"
#include "shell/qzmessages.h"
#include "shell/qzstdctl.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include <sqlite3.h>

namespace {

// Kinds the seed has no DDL for yet, written into the catalog as the server would hold them:
// a partitioned table, a trigger, a cluster, a materialized view with a log, a refresh group.
const char* const kCatalogFixture = R"(
INSERT INTO "SYS$OBJ"(OBJ_ID, OWNER, NAME, SUBNAME, TYPE, CREATED, LAST_DDL_TIME, STATUS) VALUES
  (90001, 'TEASHOP', 'TEA_SALES_HIST', NULL, 'TABLE', '2026-01-05 09:00:00', '2026-01-05 09:00:00', 'VALID'),
  (90002, 'TEASHOP', 'TEA_SALES_HIST', 'P2025', 'TABLE PARTITION', '2026-01-05 09:00:00', '2026-01-05 09:00:00', 'VALID'),
  (90003, 'TEASHOP', 'TEA_ORDER_AIU', NULL, 'TRIGGER', '2026-01-05 09:00:00', '2026-01-05 09:00:00', 'INVALID'),
  (90004, 'TEASHOP', 'TEA_CLU', NULL, 'CLUSTER', '2026-01-05 09:00:00', '2026-01-05 09:00:00', 'VALID'),
  (90005, 'TEASHOP', 'TEA_SALES_MV', NULL, 'MATERIALIZED VIEW', '2026-01-05 09:00:00', '2026-01-05 09:00:00', 'VALID');
INSERT INTO "SYS$TAB"(OBJ_ID, TABLESPACE_NAME) VALUES(90001, 'TEA_DATA');
INSERT INTO "SYS$PART"(OBJ_ID, BASE_OBJ_ID, PARENT_NAME, POSITION, HIGH_VALUE, TABLESPACE_NAME)
  VALUES(90002, 90001, NULL, 1, 'MAXVALUE', 'TEA_DATA');
INSERT INTO "SYS$TRIGGER"(OBJ_ID, BASE_OBJ_ID, TRIGGER_TYPE, TRIGGERING_EVENT, BASE_OBJECT_TYPE, STATUS, TRIGGER_BODY)
  SELECT 90003, OBJ_ID, 'BEFORE EACH ROW', 'INSERT OR UPDATE', 'TABLE', 'ENABLED', 'BEGIN NULL; END;'
  FROM "SYS$OBJ" WHERE OWNER = 'TEASHOP' AND NAME = 'TEA_ORDER' AND TYPE = 'TABLE';
INSERT INTO "SYS$CLUSTER"(OBJ_ID, TABLESPACE_NAME, KEY_SIZE) VALUES(90004, 'TEA_DATA', 100);
INSERT INTO "SYS$MVIEW"(OBJ_ID, QUERY, REFRESH_METHOD, LAST_REFRESH_DATE)
  VALUES(90005, 'SELECT * FROM TEA_ORDER', 'COMPLETE', '2026-01-06 10:00:00');
INSERT INTO "SYS$MLOG"(LOG_OWNER, MASTER, LOG_TABLE) VALUES('TEASHOP', 'TEA_PRODUCT', 'MLOG$_TEA_PRODUCT');
INSERT INTO "SYS$REFRESH"(REFGROUP, ROWNER, RNAME, NEXT_DATE, INTERVAL)
  VALUES(90006, 'TEASHOP', 'TEA_RG', '2026-01-07 00:00:00', 'SYSDATE + 1');
)";

class ObjectListTest : public ObjectWindowFixture
{
protected:
    void AddCatalogFixture()
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(database->uri().toUtf8().constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, database->vfs()),
                  SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, kCatalogFixture, nullptr, nullptr, &error);
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
        database->catalogChanged();
    }

    // The item whose caption (and, when given, type column) matches; null when none.
    static QTreeWidgetItem* Item(TfrmObject* w, const QString& name, const QString& type = QString())
    {
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w->lstObject()->topLevelItem(i);
            if (item->text(0) == name && (type.isEmpty() || item->text(2) == type))
                return item;
        }
        return nullptr;
    }

    void Find(TfrmObject* w, const QString& text)
    {
        w->cmbFind()->setEditText(text);
        w->ShowObject(false);
    }
};

// With the log of TEA_ORDER, the overflow segment of TEA_STOCK and the materialized view's
// container, which Oracle lists as tables too.
const QStringList kTeashopTables = {
    "CHAINED_ROWS", "MLOG$_TEA_ORDER", "SYS_IOT_OVER_70088",   "TEA_CART_TMP",   "TEA_CATEGORY",
    "TEA_CUSTOMER", "TEA_ORDER",       "TEA_ORDER_LINE",       "TEA_ORDER_MEMO", "TEA_PRICE_HISTORY",
    "TEA_PRODUCT",  "TEA_SALES",       "TEA_SALES_MONTHLY_MV", "TEA_SHOP",       "TEA_SHOP_NOTE",
    "TEA_STAFF",    "TEA_STOCK"};

} // namespace

TEST_F(ObjectListTest, EachNodeListsItsOwnerAndTypeInBothOrders)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    Select(w, {"TEASHOP", "TABLE"});
    EXPECT_EQ(Column(w, 0), kTeashopTables);
    EXPECT_EQ(Distinct(Column(w, 1)), QStringList{"TEASHOP"});
    EXPECT_EQ(Captions(w), (QStringList{"オブジェクト名", "所有者", "タイプ", "状態", "作成日時", "更新日時",
                                        "コメント"}));
    EXPECT_EQ(w->ViewType(), "SOURCE");
    EXPECT_EQ(Item(w, "TEA_PRODUCT")->text(6), "商品マスタ");

    // The user lists all its types, the views among them; the invalid view is marked.
    Select(w, {"TEASHOP"});
    EXPECT_EQ(Distinct(Column(w, 1)), QStringList{"TEASHOP"});
    EXPECT_TRUE(Distinct(Column(w, 2)).contains("VIEW"));
    EXPECT_TRUE(Distinct(Column(w, 2)).contains("CONSTRAINT"));
    EXPECT_EQ(Item(w, "TEA_OLD_PRICE_V")->text(3), "*");
    EXPECT_EQ(Item(w, "TEA_PRODUCT", "TABLE")->text(3), " ");
    EXPECT_EQ(Item(w, "TEA_PRODUCT", "TABLE")->data(0, Qt::UserRole).toInt(), 45);

    // The database node lists every owner the user can see.
    Select(w, {});
    EXPECT_TRUE(Distinct(Column(w, 1)).contains("SYS"));
    EXPECT_TRUE(Distinct(Column(w, 1)).contains("PUBLIC"));

    w->btnTree2()->click();
    Select(w, {"TABLE", "TEASHOP"});
    EXPECT_EQ(Column(w, 0), kTeashopTables);
    Select(w, {"SEQUENCE"});
    EXPECT_EQ(Distinct(Column(w, 2)), QStringList{"SEQUENCE"});
    EXPECT_TRUE(Column(w, 0).contains("TEA_ORDER_SEQ"));
}

TEST_F(ObjectListTest, TheTreesOwnChangeBuildsTheListAfterItsDelay)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    w->lstTree()->setCurrentItem(Node(w, {"TEASHOP", "VIEW"}));
    EXPECT_EQ(w->lstObject()->columnCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w->lstObject()->topLevelItemCount(), 4, 2000);
    EXPECT_EQ(Distinct(Column(w, 2)), QStringList{"VIEW"});
}

TEST_F(ObjectListTest, LevelOptionsOffLeaveTheListEmptyWithoutColumns)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    Select(w, {"TEASHOP", "TABLE"});
    ASSERT_GT(w->lstObject()->columnCount(), 0);
    AppOption.ShowLevel0 = false;
    Select(w, {});
    EXPECT_EQ(w->lstObject()->columnCount(), 0);
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), 0);
    AppOption.ShowLevel1 = false;
    Select(w, {"TEASHOP"});
    EXPECT_EQ(w->lstObject()->columnCount(), 0);
    Select(w, {"TEASHOP", "INDEX"});
    EXPECT_GT(w->lstObject()->topLevelItemCount(), 0);
    w->btnTree2()->click();
    Select(w, {"INDEX"});
    EXPECT_EQ(w->lstObject()->columnCount(), 0);
    // No node selected.
    w->lstTree()->clearSelection();
    w->lstTree()->setCurrentItem(nullptr);
    w->ShowObject(false);
    EXPECT_EQ(w->lstObject()->columnCount(), 0);
}

TEST_F(ObjectListTest, OwnerConditionFollowsTheDisplayedUsers)
{
    WriteTreeKey("Disp", 2);
    WriteTreeKey("Schema", "TEASHOP\r\nPERFSTAT\r\n");
    AppOption.TreeSort = 1;
    TfrmObject* w = OpenWindow("QSADMIN");
    // The database and a type folder: the configured users only.
    Select(w, {});
    EXPECT_EQ(Distinct(Column(w, 1)), (QStringList{"PERFSTAT", "TEASHOP"}));
    Select(w, {"TABLE"});
    EXPECT_EQ(Distinct(Column(w, 1)), (QStringList{"PERFSTAT", "TEASHOP"}));
    // A user node: that user.
    Select(w, {"TABLE", "PERFSTAT"});
    EXPECT_EQ(Distinct(Column(w, 1)), QStringList{"PERFSTAT"});

    // The logon user only: the database node lists that user's objects.
    w->cmbTree()->setCurrentIndex(1);
    w->cmbTreeChange();
    Select(w, {});
    EXPECT_TRUE(Column(w, 0).isEmpty() || Distinct(Column(w, 1)) == QStringList{"QSADMIN"});
    TfrmObject* owner = OpenWindow("TEASHOP");
    owner->cmbTree()->setCurrentIndex(1);
    owner->cmbTreeChange();
    Select(owner, {});
    EXPECT_EQ(Distinct(Column(owner, 1)), QStringList{"TEASHOP"});
    EXPECT_TRUE(Column(owner, 0).contains("TEA_ORDER_SEQ"));
}

TEST_F(ObjectListTest, FindBoxPatternsAndHistory)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    Select(w, {"TEASHOP"});
    const int everything = w->lstObject()->topLevelItemCount();

    Find(w, "CUSTOMER");
    EXPECT_EQ(Column(w, 0), (QStringList{"TEA_CUSTOMER", "TEA_CUSTOMER_EMAIL_RIX", "TEA_CUSTOMER_KANA_IX",
                                         "TEA_CUSTOMER_PK", "TEA_CUSTOMER_PK", "TEA_CUSTOMER_SEQ",
                                         "TEA_ORDER_CUSTOMER_FK"}));
    // A typed "%" is kept: names beginning with the text.
    Find(w, "TEA_CUSTOMER%");
    EXPECT_FALSE(Column(w, 0).contains("TEA_ORDER_CUSTOMER_FK"));
    EXPECT_TRUE(Column(w, 0).contains("TEA_CUSTOMER_SEQ"));
    // A quote is doubled: it matches a quote and cannot change the statement.
    Find(w, "X' OR '1'='1");
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), 0);
    EXPECT_EQ(w->lstObject()->columnCount(), 7);
    // Blanks only: every name with FindAuto, none without.
    Find(w, "   ");
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), everything);
    AppOption.FindAuto = false;
    Find(w, "   ");
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), 0);
    // Without FindAuto "_" still matches any one character.
    Select(w, {"TEASHOP", "TABLE"});
    Find(w, "TEA_SHO_");
    EXPECT_EQ(Column(w, 0), QStringList{"TEA_SHOP"});
    AppOption.FindAuto = true;

    // Newest first, a repeated text moved to the top, saved for the next window.
    Find(w, "CUSTOMER");
    QStringList items;
    for (int i = 0; i < w->cmbFind()->count(); ++i)
        items << w->cmbFind()->itemText(i);
    EXPECT_EQ(items, (QStringList{"CUSTOMER", "TEA_SHO_", "   ", "X' OR '1'='1", "TEA_CUSTOMER%"}));
    EXPECT_EQ(w->cmbFind()->currentIndex(), 0);
    QStringList saved;
    LoadWhereHistory("%", "%", saved);
    EXPECT_EQ(saved, items);

    // The text search lists the node unfiltered and leaves the history alone.
    w->cmbFind()->setEditText("ORDER");
    w->ShowObject(true);
    EXPECT_EQ(Column(w, 0), kTeashopTables);
    EXPECT_EQ(w->cmbFind()->itemText(0), "CUSTOMER");
    // With the find box off the text is ignored too.
    AppOption.Find = false;
    w->ShowObject(false);
    EXPECT_EQ(Column(w, 0), kTeashopTables);
    AppOption.Find = true;

    TfrmObject* next = OpenWindow("TEASHOP");
    EXPECT_EQ(next->cmbFind()->count(), 5);
    EXPECT_EQ(next->cmbFind()->currentText(), "");
}

TEST_F(ObjectListTest, RecycleBinHiddenFromTenOn)
{
    for (const char* version : {"9.2.0.8.0", "10.1.0.2.0", "19.0.0.0.0"}) {
        SCOPED_TRACE(version);
        const bool hidden = QString::fromLatin1(version) != "9.2.0.8.0";
        for (bool treeData : {false, true}) {
            AppOption.TreeData = treeData;
            TfrmObject* w = OpenWindow("TEASHOP", QString::fromLatin1(version));
            Select(w, {"TEASHOP", "TABLE"});
            EXPECT_EQ(Column(w, 0).filter("BIN$").isEmpty(), hidden) << "tree data " << treeData;
            Select(w, {"TEASHOP", "CONSTRAINT"});
            EXPECT_EQ(Column(w, 0).filter("BIN$").isEmpty(), hidden);
            Select(w, {"TEASHOP"});
            if (hidden) {
                EXPECT_TRUE(Column(w, 0).filter("BIN$").isEmpty());
            }
            main->SubWindowOf(w)->close();
        }
    }
}

TEST_F(ObjectListTest, TypeSpecificListsAndTheirColumns)
{
    AddCatalogFixture();
    AppOption.TreeData = true;
    TfrmObject* w = OpenWindow("TEASHOP");

    // Partitions as table.partition in the all-types list; a hidden last column holds a
    // constraint's table.
    Select(w, {"TEASHOP"});
    QTreeWidgetItem* partition = Item(w, "TEA_SALES_HIST.P2025");
    ASSERT_NE(partition, nullptr);
    EXPECT_EQ(partition->text(2), "TABLE PARTITION");
    EXPECT_EQ(partition->data(0, Qt::UserRole).toInt(), 73);
    EXPECT_EQ(Item(w, "TEA_ORDER_LINE_PK", "CONSTRAINT")->text(7), "TEA_ORDER_LINE");
    // Refresh groups follow the objects with two blanks as status and the next date.
    ASSERT_NE(Item(w, "TEA_RG", "REFRESH GROUP"), nullptr);
    EXPECT_EQ(Item(w, "TEA_RG")->text(3), "  ");
    EXPECT_EQ(Item(w, "TEA_RG")->text(4), Item(w, "TEA_RG")->text(5));
    EXPECT_FALSE(Item(w, "TEA_RG")->text(4).isEmpty());
    EXPECT_EQ(Item(w, "TEA_ORDER_AIU")->text(3), "*");

    Select(w, {"TEASHOP", "TABLE"});
    EXPECT_EQ(w->ViewType(), "TABLE");
    EXPECT_EQ(w->lstObject()->columnCount(), 11);
    const QTreeWidgetItem* product = Item(w, "TEA_PRODUCT");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->text(3), "TEA_DATA");
    EXPECT_EQ(product->text(4), "15");
    EXPECT_EQ(product->text(9), "DISABLED");
    EXPECT_EQ(product->text(10), "商品マスタ");
    EXPECT_EQ(w->lstObject()->ColumnAlignment(6), Qt::AlignRight);

    // Index lists leave the fragmentation placeholder out.
    Select(w, {"TEASHOP", "INDEX"});
    EXPECT_EQ(w->lstObject()->columnCount(), 12);
    const QTreeWidgetItem* index = Item(w, "TEA_PRODUCT_CATEGORY_IX");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->text(3), "TEA_PRODUCT");
    EXPECT_EQ(index->text(4), "TEASHOP");
    EXPECT_EQ(index->text(5), "TABLE");
    EXPECT_EQ(index->text(7), "YES");
    EXPECT_EQ(index->text(9), "(NULL)");
    EXPECT_EQ(index->text(11), "VALID");
    EXPECT_EQ(index->text(12), "");

    Select(w, {"TEASHOP", "TRIGGER"});
    EXPECT_EQ(Column(w, 0), (QStringList{"TEA_ORDER_AIU", "TEA_ORDER_BIU", "TEA_PRODUCT_AUD"}));
    EXPECT_EQ(Item(w, "TEA_ORDER_AIU")->text(3), "BEFORE EACH ROW");
    EXPECT_EQ(Item(w, "TEA_ORDER_AIU")->text(5), "TEA_ORDER");
    Select(w, {"TEASHOP", "CLUSTER"});
    EXPECT_EQ(Column(w, 0), (QStringList{"TEA_CLU", "TEA_ORDER_CLU", "TEA_SHOP_CLU"}));
    Select(w, {"TEASHOP", "SEQUENCE"});
    EXPECT_EQ(Item(w, "TEA_ORDER_SEQ")->text(3), "1001");
    // Numbers sort as numbers in right-aligned columns.
    w->lstObject()->ColumnClicked(3);
    EXPECT_EQ(Column(w, 3), (QStringList{"1", "201", "1001"}));
    Select(w, {"TEASHOP", "SYNONYM"});
    EXPECT_EQ(Column(w, 0), QStringList{"TEA_HQ_ORDERS"});
    EXPECT_EQ(Item(w, "TEA_HQ_ORDERS")->text(5), "TEA_HQ_LINK");
    Select(w, {"TEASHOP", "MATERIALIZED VIEW"});
    EXPECT_EQ(w->ViewType(), "MATERIALIZED VIEW");
    EXPECT_EQ(Item(w, "TEA_SALES_MV")->text(5), "COMPLETE");
    Select(w, {"TEASHOP", "MATERIALIZED VIEW LOG"});
    EXPECT_EQ(Column(w, 0), (QStringList{"TEA_ORDER", "TEA_PRODUCT"}));
    EXPECT_EQ(Item(w, "TEA_PRODUCT")->text(3), "MLOG$_TEA_PRODUCT");
    Select(w, {"TEASHOP", "REFRESH GROUP"});
    EXPECT_EQ(w->ViewType(), "REFRESHGROUP");
    EXPECT_EQ(Item(w, "TEA_RG")->text(4), "SYSDATE + 1");
    Select(w, {"TEASHOP", "DATABASE LINK"});
    EXPECT_EQ(w->ViewType(), "DATABASELINK");
    EXPECT_EQ(Item(w, "TEA_HQ_LINK")->text(3), "HQ_READER");
    Select(w, {"TEASHOP", "CONSTRAINT"});
    EXPECT_EQ(Item(w, "TEA_ORDER_LINE_PK")->text(4), "TEA_ORDER_LINE");
    Select(w, {"PUBLIC", "SYNONYM"});
    EXPECT_EQ(Column(w, 0), (QStringList{"PLAN_TABLE", "TEA_CATEGORY"}));

    // Without DBA rights only the logon user's logs appear.
    TfrmObject* reader = OpenWindow("TEAREAD");
    Select(reader, {"TEASHOP", "MATERIALIZED VIEW LOG"});
    EXPECT_EQ(reader->lstObject()->topLevelItemCount(), 0);
    Select(reader, {"PUBLIC", "SYNONYM"});
    EXPECT_EQ(Column(reader, 0), (QStringList{"PLAN_TABLE", "TEA_CATEGORY"}));
    TfrmObject* dba = OpenWindow("QSADMIN");
    Select(dba, {"TEASHOP", "MATERIALIZED VIEW LOG"});
    EXPECT_EQ(Column(dba, 0), (QStringList{"TEA_ORDER", "TEA_PRODUCT"}));
}

TEST_F(ObjectListTest, InMemoryColumnIsEmptyBefore12102)
{
    AppOption.TreeData = true;
    for (const char* version : {"12.1.0.1.0", "12.1.0.2.0"}) {
        SCOPED_TRACE(version);
        TfrmObject* w = OpenWindow("TEASHOP", QString::fromLatin1(version));
        Select(w, {"TEASHOP", "TABLE"});
        EXPECT_EQ(Captions(w).value(9), "IM列ストア");
        // The materialized view's container is the one table in memory.
        EXPECT_EQ(Distinct(Column(w, 9)), QString::fromLatin1(version) == "12.1.0.2.0"
                                              ? (QStringList{"DISABLED", "ENABLED"})
                                              : QStringList{""});
        main->SubWindowOf(w)->close();
    }
}

TEST_F(ObjectListTest, ColumnWidthsAreSavedAndRestoredPerViewType)
{
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(LayoutKey(), true));
        reg.WriteInteger("SOURCE3", 77);
        reg.CloseKey();
    }
    AppOption.TreeData = true;
    TfrmObject* w = OpenWindow("TEASHOP");
    Select(w, {"TEASHOP", "TABLE"});
    ASSERT_EQ(w->lstObject()->columnCount(), 11);
    EXPECT_EQ(w->lstObject()->columnWidth(0), 200);
    EXPECT_EQ(w->lstObject()->columnWidth(10), 200);
    // Widths wider than the captions: a narrower one is widened to its caption.
    for (int i = 0; i < 11; ++i)
        w->lstObject()->setColumnWidth(i, 150 + i);

    Select(w, {"TEASHOP", "PROCEDURE"});
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(LayoutValue(QStringLiteral("TABLE%1").arg(i)), 150 + i) << i;
    EXPECT_EQ(LayoutValue("TABLE11"), -1);
    EXPECT_EQ(w->ViewType(), "SOURCE");
    QList<int> widths;
    for (int i = 0; i < w->lstObject()->columnCount(); ++i)
        widths << w->lstObject()->columnWidth(i);
    EXPECT_EQ(widths, (QList<int>{200, 100, 140, 77, 160, 160, 200}));
    w->lstObject()->setColumnWidth(6, 333);

    // Closing writes the list shown; the next window reads both back.
    main->SubWindowOf(w)->close();
    EXPECT_EQ(LayoutValue("SOURCE6"), 333);
    TfrmObject* again = OpenWindow("TEASHOP");
    Select(again, {"TEASHOP", "TABLE"});
    EXPECT_EQ(again->lstObject()->columnWidth(4), 154);
    Select(again, {"TEASHOP", "VIEW"});
    EXPECT_EQ(again->lstObject()->columnWidth(6), 333);
}

TEST_F(ObjectListTest, ViewStyleAndWholeRowSelectionFollowTheMainWindowAndOptions)
{
    AppOption.RowSelect = true;
    AppOption.TreeData = true;
    // The view menu's choice (its entries are enabled only while a connection is listed).
    main->Action("mnuDispList")->setChecked(true);
    TfrmObject* w = OpenWindow("TEASHOP");
    EXPECT_TRUE(w->lstObject()->RowSelect());
    Select(w, {"TEASHOP", "TABLE"});
    ASSERT_GT(w->lstObject()->columnCount(), 2);
    EXPECT_EQ(w->lstObject()->ViewStyle(), TListViewStyle::List);
    EXPECT_TRUE(w->lstObject()->isColumnHidden(1));

    // Widths of the columns the list style hides are not overwritten by a rebuild.
    w->lstObject()->setColumnWidth(0, 180);
    const QString viewType = w->ViewType();
    Select(w, {"TEASHOP", "INDEX"});
    ASSERT_NE(w->ViewType(), viewType);
    EXPECT_EQ(LayoutValue(viewType + "0"), 180);
    EXPECT_EQ(LayoutValue(viewType + "1"), -1);

    main->Action("mnuDispReport")->trigger();
    EXPECT_EQ(w->lstObject()->ViewStyle(), TListViewStyle::Report);
    EXPECT_FALSE(w->lstObject()->isColumnHidden(1));
    EXPECT_GT(w->lstObject()->columnWidth(1), 0);
}

TEST_F(ObjectListTest, StatusLineCountsTheObjects)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    Select(w, {"TEASHOP", "TABLE"});
    EXPECT_EQ(main->MessageText(), "17個のオブジェクトがあります。");
    w->lstObject()->topLevelItem(0)->setSelected(true);
    w->lstObject()->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(main->MessageText(), "17個中 2個のオブジェクトを選択中。");
}

TEST_F(ObjectListTest, EscapeDuringTheFillKeepsTheRowsReadSoFar)
{
    main->show();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    TfrmObject* w = OpenWindow("TEASHOP");
    for (bool progress : {true, false}) {
        SCOPED_TRACE(progress ? "progress shown" : "bulk update");
        AppOption.Progress = progress;
        w->lstObject()->setFocus();
        // Escape arrives once the first row is on the screen, which is at once.
        bool pressed = false;
        const QMetaObject::Connection watch =
            QObject::connect(w->lstObject()->model(), &QAbstractItemModel::rowsInserted, w, [w, &pressed] {
                if (pressed || w->lstObject()->topLevelItemCount() != 1)
                    return;
                pressed = true;
                QCoreApplication::postEvent(w->lstObject(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            });
        Select(w, {"TEASHOP", "TABLE"});
        QObject::disconnect(watch);
        EXPECT_TRUE(pressed);
        EXPECT_EQ(w->lstObject()->topLevelItemCount(), 1);
        EXPECT_EQ(w->lstObject()->columnCount(), 7);
        EXPECT_TRUE(w->lstObject()->updatesEnabled());
        EXPECT_EQ(main->MessageText(), "1個のオブジェクトがあります。");
    }
    // The next build lists everything again.
    Select(w, {"TEASHOP", "TABLE"});
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), kTeashopTables.size());
}

TEST_F(ObjectListTest, DatabaseErrorReachesTheCallerWithTheListTidied)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    Select(w, {"TEASHOP", "TABLE"});
    database->injectError(
        {QStringLiteral("B.OBJECT_TYPE LIKE 'VIEW'"), 1013, 1, QStringLiteral("user requested cancel")});
    {
        const QSignalBlocker block(w->lstTree());
        w->lstTree()->setCurrentItem(Node(w, {"TEASHOP", "VIEW"}));
    }
    try {
        w->ShowObject(false);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("ORA-01013")) << e.what();
    }
    EXPECT_EQ(w->lstObject()->columnCount(), 7);
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), 0);
    EXPECT_TRUE(w->lstObject()->updatesEnabled());
    EXPECT_EQ(main->MessageText(), "0個のオブジェクトがあります。");
    w->ShowObject(false);
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), 4);
}

TEST_F(ObjectListTest, ReloadRebuildsTheList)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    Select(w, {"TEASHOP", "SEQUENCE"});
    const int before = w->lstObject()->topLevelItemCount();
    w->ExecuteSQL("CREATE SEQUENCE TEA_NEW_SEQ");
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), before);
    QEvent reload(WM_RELOAD);
    QCoreApplication::sendEvent(w, &reload);
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), before + 1);
    EXPECT_NE(Item(w, "TEA_NEW_SEQ"), nullptr);
}

TEST_F(ObjectListTest, EveryTypeFolderListsWithoutErrorAtEveryVersion)
{
    AddCatalogFixture();
    AppOption.TreeSort = 1;
    for (const char* version : {"7.3.4.0.0", "8.0.6.0.0", "8.1.7.4.0", "9.2.0.8.0", "10.1.0.2.0",
                                "12.1.0.1.0", "12.1.0.2.0", "19.0.0.0.0"}) {
        for (const char* user : {"QSADMIN", "TEAREAD"}) {
            TfrmObject* w = OpenWindow(QString::fromLatin1(user), QString::fromLatin1(version));
            for (bool treeData : {false, true}) {
                AppOption.TreeData = treeData;
                QStringList folders = FirstLevel(w);
                folders.prepend(QString());
                for (const QString& folder : folders) {
                    SCOPED_TRACE(std::string(version) + " " + user + " " + folder.toStdString() +
                                 (treeData ? " tree data" : ""));
                    EXPECT_NO_THROW(Select(w, folder.isEmpty() ? QStringList{} : QStringList{folder}));
                    EXPECT_GT(w->lstObject()->columnCount(), 0);
                }
            }
            main->SubWindowOf(w)->close();
        }
    }
}

TEST_F(ObjectListTest, ARebuildOrCloseAskedForDuringTheFillWaitsForIt)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    // Another node chosen while the tables are read: the views are listed once the fill ends.
    bool asked = false;
    QMetaObject::Connection watch =
        QObject::connect(w->lstObject()->model(), &QAbstractItemModel::rowsInserted, w, [&] {
            if (asked || w->lstObject()->topLevelItemCount() != 1)
                return;
            asked = true;
            {
                const QSignalBlocker block(w->lstTree());
                w->lstTree()->setCurrentItem(Node(w, {"TEASHOP", "VIEW"}));
            }
            w->ShowObject(false);
        });
    Select(w, {"TEASHOP", "TABLE"});
    QObject::disconnect(watch);
    EXPECT_TRUE(asked);
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), 1) << "the rows read when the fill stopped";
    QTRY_COMPARE_WITH_TIMEOUT(Distinct(Column(w, 2)), QStringList{"VIEW"}, 2000);
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), 4);

    // Closing while the list fills: the window closes once the fill has let go.
    QPointer<QMdiSubWindow> sub = main->SubWindowOf(w);
    asked = false;
    watch = QObject::connect(w->lstObject()->model(), &QAbstractItemModel::rowsInserted, w, [&] {
        if (!asked && w->lstObject()->topLevelItemCount() == 1) {
            asked = true;
            sub->close();
        }
    });
    Select(w, {"TEASHOP", "TABLE"});
    EXPECT_TRUE(asked);
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(sub.isNull(), 2000);
    EXPECT_EQ(main->cmbDBName()->count(), 0);
}
