#include "../../browser/objectwindowfixture.h"
#include "../../common/testprompter.h"

#include "common/qzobjtype.h"
#include "editors/table/finmemory.h"
#include "editors/table/rinmemory.h"
#include "editors/table/rstorage.h"
#include "shell/eabort.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A small editor that lays the frame out as the table and index editors do.
class StorageHost : public TqzForm
{
public:
    StorageHost(QWidget* owner, int objType)
        : TqzForm(owner)
    {
        SetObjType(objType);
        frame = new TfraStorage(this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(frame);
        resize(900, 520);
    }
    TfraStorage* frame;
};

class StorageFrameTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        AppOption.ShowStorageSource = true;
        AppOption.flgCallFromTbl = false;
        savedInMemoryDialog = TfraStorage::InMemoryDialog;
    }
    void TearDown() override
    {
        TfraStorage::InMemoryDialog = savedInMemoryDialog;
        hosts.clear();
        ObjectWindowFixture::TearDown();
    }

    // The frame of an editor showing an existing object, loaded as its owner loads it.
    TfraStorage::TInMemoryDialog savedInMemoryDialog;

    TfraStorage* Load(TfrmObject* window, int objType, const QString& name,
                      const QString& tablespace = QString())
    {
        hosts.push_back(std::make_unique<StorageHost>(window, objType));
        TfraStorage* frame = hosts.back()->frame;
        frame->Init(QStringLiteral("TEASHOP"), name, false);
        frame->cmbTBS->setCurrentText(tablespace);
        frame->ShowDefine();
        frame->Save();
        hosts.back()->SetModified(false);
        return frame;
    }

    static void SelectKind(TfraStorage* frame, TStorageType kind)
    {
        frame->cmbStorageType->setCurrentIndex(frame->cmbStorageType->findText(StorageTypeCaption(kind)));
        frame->cmbStorageTypeChange(true);
    }

    static QStringList Names(TqzStringGrid* grid, int col = 0)
    {
        QStringList names;
        for (int r = 1; r < grid->RowCount(); ++r)
            names << grid->Cells(col, r);
        return names;
    }

    // Screenshots for a look at the frame, written when QS_STORAGE_SHOTS names a folder.
    static void Shot(QWidget* host, const char* name)
    {
        const QString folder = qEnvironmentVariable("QS_STORAGE_SHOTS");
        if (!folder.isEmpty())
            TestEnv::grab(host).save(folder + QStringLiteral("/h220-") + QString::fromLatin1(name) +
                                     QStringLiteral(".png"));
    }

    std::vector<std::unique_ptr<StorageHost>> hosts;
};

} // namespace

TEST_F(StorageFrameTest, RangeHashTableShowsBothGrids)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    TfraStorage* frame = Load(window, otTable, QStringLiteral("TEA_SALES"), QStringLiteral("TEA_DATA"));
    EXPECT_EQ(frame->cmbStorageType->currentText(), QStringLiteral("レンジ・ハッシュパーティション"));
    EXPECT_EQ(frame->pagStorage->currentWidget(), frame->tabPartition);
    EXPECT_FALSE(frame->pnlSubPartition->isHidden());
    EXPECT_TRUE(frame->chkLogging->isHidden());
    EXPECT_EQ(frame->txtPartItem->text(), QStringLiteral("SOLD_ON"));
    EXPECT_EQ(Names(frame->grdPartition), (QStringList{"P2024", "P2025", "P2026", "PMAX", ""}));
    EXPECT_EQ(frame->grdSubPartition->RowCount(), 10);
    EXPECT_EQ(frame->grdPartition->Objects(0, 2).toInt(), 2);
    EXPECT_FALSE(frame->IsCreate());
    hosts.back()->show();
    Shot(hosts.back().get(), "range-hash");
}

TEST_F(StorageFrameTest, SwitchingKindsEmptiesTheGridsAndTheStoredKindReloadsThem)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    TfraStorage* frame = Load(window, otTable, QStringLiteral("TEA_SALES"), QStringLiteral("TEA_DATA"));
    SelectKind(frame, ptHash);
    EXPECT_EQ(frame->txtPartItem->text(), QString());
    EXPECT_EQ(Names(frame->grdPartition), QStringList{""});
    EXPECT_EQ(Names(frame->grdSubPartition), QStringList{""});
    EXPECT_TRUE(frame->pnlSubPartition->isHidden());
    EXPECT_TRUE(frame->IsCreate());
    EXPECT_TRUE(hosts.back()->Modified());
    // In a hash grid only the name, In-Memory and tablespace cells are editable.
    EXPECT_TRUE(frame->IsReadOnlyCell(frame->grdPartition, StoragePartCol::Bound));
    EXPECT_FALSE(frame->IsReadOnlyCell(frame->grdPartition, StoragePartCol::Tablespace));
    SelectKind(frame, ptRangeHash);
    EXPECT_EQ(frame->txtPartItem->text(), QStringLiteral("SOLD_ON"));
    EXPECT_EQ(Names(frame->grdPartition), (QStringList{"P2024", "P2025", "P2026", "PMAX", ""}));
    EXPECT_FALSE(frame->IsCreate());
}

TEST_F(StorageFrameTest, TypingIntoTheLastRowAddsAPartition)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    TfraStorage* frame =
        Load(window, otTable, QStringLiteral("TEA_PRICE_HISTORY"), QStringLiteral("TEA_DATA"));
    EXPECT_EQ(frame->grdPartition->Header().value(1), QStringLiteral("値リスト"));
    TqzStringGrid* grid = frame->grdPartition;
    const int last = grid->RowCount() - 1;
    grid->SetEditText(StoragePartCol::Bound, last, QStringLiteral("'沖縄県'"));
    EXPECT_EQ(grid->RowCount(), last + 2);
    grid->SetEditText(StoragePartCol::Name, last, QStringLiteral("P_OKINAWA"));
    EXPECT_EQ(grid->Cells(StoragePartCol::Bound, last), QStringLiteral("'沖縄県'"));
    EXPECT_EQ(grid->RowCount(), last + 2);
    EXPECT_EQ(grid->Objects(0, last + 1).toInt(), 0);
    EXPECT_FALSE(frame->IsCreate());
    QStringList source;
    frame->GetSourceAlterP(source);
    EXPECT_EQ(source,
              (QStringList{"ALTER TABLE TEASHOP.TEA_PRICE_HISTORY ADD PARTITION P_OKINAWA VALUES ('沖縄県')",
                           "/"}));
    // A name typed first gets the highest bound.
    const int next = grid->RowCount() - 1;
    grid->SetEditText(StoragePartCol::Name, next, QStringLiteral("P_X"));
    EXPECT_EQ(grid->Cells(StoragePartCol::Bound, next), QStringLiteral("MAXVALUE"));
}

TEST_F(StorageFrameTest, DeleteKeepsTheLastDataRowAndInsertAddsANewRow)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    hosts.push_back(std::make_unique<StorageHost>(window, otTable));
    TfraStorage* frame = hosts.back()->frame;
    frame->Init(QStringLiteral("TEASHOP"), QStringLiteral("NEW_TABLE"), true);
    frame->Save();
    SelectKind(frame, ptRangeHash);
    frame->grdPartition->SetEditText(0, 1, QStringLiteral("P1"));
    ASSERT_EQ(frame->grdPartition->RowCount(), 3);
    frame->grdPartition->SetRow(2);
    frame->btnPartDelClick(false);
    frame->grdPartition->SetRow(1);
    frame->btnPartDelClick(false);
    EXPECT_EQ(frame->grdPartition->RowCount(), 2);
    frame->grdSubPartition->SetEditText(1, 1, QStringLiteral("S1"));
    frame->grdSubPartition->SetEditText(1, 2, QStringLiteral("S2"));
    frame->grdSubPartition->SetRow(2);
    frame->btnPartInsClick(true);
    EXPECT_EQ(Names(frame->grdSubPartition, 1), (QStringList{"S1", "", "S2", ""}));
    EXPECT_EQ(frame->grdSubPartition->Objects(0, 2).toInt(), 0);
}

TEST_F(StorageFrameTest, CheckShowsTheMessageAndFocusesTheCell)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    ShowMainWindow();
    TfraStorage* frame =
        Load(window, otTable, QStringLiteral("TEA_PRICE_HISTORY"), QStringLiteral("TEA_DATA"));
    hosts.back()->ShowChild();
    frame->grdPartition->SetCells(StoragePartCol::Bound, 2, QString());
    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    EXPECT_THROW(frame->Check(), EAbort);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("値リストを指定して下さい。")});
    EXPECT_EQ(frame->grdPartition->Row(), 2);
    EXPECT_EQ(frame->grdPartition->Col(), StoragePartCol::Bound);
}

TEST_F(StorageFrameTest, IndexOrganizedThenNormalShowsPctUsedAgain)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    hosts.push_back(std::make_unique<StorageHost>(window, otTable));
    TfraStorage* frame = hosts.back()->frame;
    frame->Init(QStringLiteral("TEASHOP"), QStringLiteral("NEW_TABLE"), true);
    frame->Save();
    SelectKind(frame, ptIndexOrganized);
    EXPECT_TRUE(frame->txtPctUsed->isHidden());
    EXPECT_FALSE(frame->chkOverFlow->isHidden());
    EXPECT_TRUE(frame->chkRowMovement->isHidden());
    frame->chkOverFlow->click();
    EXPECT_TRUE(frame->cmbIOTTBS->isEnabled());
    hosts.back()->show();
    Shot(hosts.back().get(), "iot");
    // Unlike the original, PCTUSED comes back for a heap table.
    SelectKind(frame, ptNormal);
    EXPECT_FALSE(frame->txtPctUsed->isHidden());
    EXPECT_TRUE(frame->chkOverFlow->isHidden());
}

TEST_F(StorageFrameTest, IndexPartitionsHideWhatIndexesLack)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    hosts.push_back(std::make_unique<StorageHost>(window, otIndex));
    TfraStorage* frame = hosts.back()->frame;
    frame->BaseTable = [] { return std::pair{QStringLiteral("TEASHOP"), QStringLiteral("TEA_SALES")}; };
    frame->Init(QStringLiteral("TEASHOP"), QStringLiteral("TEA_SALES_SHOP_IX"), false);
    frame->cmbTBS->setCurrentText(QStringLiteral("TEA_INDEX"));
    frame->ShowDefine();
    frame->Save();
    EXPECT_EQ(frame->BaseMode, ptRangeHash);
    EXPECT_EQ(frame->cmbStorageType->currentText(), QStringLiteral("ローカルパーティション"));
    EXPECT_TRUE(frame->txtPctUsed->isHidden());
    EXPECT_TRUE(frame->IsReadOnlyCell(frame->grdPartition, StoragePartCol::PctUsed));
    EXPECT_TRUE(frame->IsReadOnlyCell(frame->grdPartition, StoragePartCol::InMemory));
    EXPECT_FALSE(frame->txtPartItem->isEnabled());
    hosts.back()->show();
    Shot(hosts.back().get(), "local-index");
}

TEST_F(StorageFrameTest, InMemoryDialogChangesAPartition)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    int calls = 0;
    TfraStorage::InMemoryDialog = [&](QWidget*, int objType, const QString& schema, const QString& object,
                                      const QString& partition, const QString& sub, bool,
                                      GTIMPTInf& settings) {
        ++calls;
        EXPECT_EQ(objType, otTable);
        EXPECT_EQ(schema + "." + object + "." + partition + sub,
                  QStringLiteral("TEASHOP.TEA_PRICE_HISTORY.P_KANSAI"));
        settings.bUsed = true;
        settings.sSQL = QStringLiteral("INMEMORY\r\nPRIORITY HIGH");
        return true;
    };
    TfraStorage* frame =
        Load(window, otTable, QStringLiteral("TEA_PRICE_HISTORY"), QStringLiteral("TEA_DATA"));
    EXPECT_FALSE(frame->IsReadOnlyCell(frame->grdPartition, StoragePartCol::InMemory));
    frame->grdPartition->SetCurrentCell(StoragePartCol::InMemory, 2);
    frame->grdEditButtonClick(frame->grdPartition);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame->grdPartition->Cells(StoragePartCol::InMemory, 2), QStringLiteral("使用"));
    QStringList source;
    frame->GetSourceAlterP(source);
    EXPECT_EQ(source, (QStringList{"ALTER TABLE TEASHOP.TEA_PRICE_HISTORY MODIFY PARTITION P_KANSAI",
                                   "    INMEMORY", "        PRIORITY HIGH", "/"}));
}

// Without a replacement the In-Memory cell opens the partition dialog itself.
TEST_F(StorageFrameTest, InMemoryCellOpensThePartitionDialog)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    TfraStorage* frame =
        Load(window, otTable, QStringLiteral("TEA_PRICE_HISTORY"), QStringLiteral("TEA_DATA"));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TfrmInmemory*>(w); dialog && dialog->isVisible()) {
                shown = true;
                QTest::mouseClick(dialog->fraInMemory()->chkTBLUse(), Qt::LeftButton);
                QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
                return;
            }
    });
    frame->grdPartition->SetCurrentCell(StoragePartCol::InMemory, 2);
    frame->grdEditButtonClick(frame->grdPartition);
    ASSERT_TRUE(shown);
    EXPECT_EQ(frame->grdPartition->Cells(StoragePartCol::InMemory, 2), QStringLiteral("使用"));
    QStringList source;
    frame->GetSourceAlterP(source);
    ASSERT_FALSE(source.isEmpty());
    EXPECT_EQ(source.first(), "ALTER TABLE TEASHOP.TEA_PRICE_HISTORY MODIFY PARTITION P_KANSAI");
    EXPECT_TRUE(source.contains("    INMEMORY")) << source.join('|').toStdString();
}

// The CREATE clauses a loaded frame writes make a table that loads to the same frame.
TEST_F(StorageFrameTest, GeneratedCreateReloadsToTheSameFrameState)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    TfraStorage* frame = Load(window, otTable, QStringLiteral("TEA_SALES"), QStringLiteral("TEA_DATA"));
    QStringList source;
    frame->GetSourceCreate(source);
    window->ExecuteSQL(
        QStringLiteral("CREATE TABLE TEA_SALES_COPY (SALE_ID NUMBER(10), SOLD_ON DATE, SHOP_CODE "
                       "CHAR(4), PRODUCT_ID NUMBER(6), QUANTITY NUMBER(5), AMOUNT NUMBER(10,2))\n") +
        source.join(QLatin1Char('\n')));
    TfraStorage* copy = Load(window, otTable, QStringLiteral("TEA_SALES_COPY"), QStringLiteral("TEA_DATA"));
    const TStorageState before = frame->State();
    const TStorageState after = copy->State();
    EXPECT_EQ(after.kindCaption, before.kindCaption);
    EXPECT_EQ(after.partItem, before.partItem);
    EXPECT_EQ(after.subPartItem, before.subPartItem);
    EXPECT_FALSE(GridRowsChanged(before.partitions, after.partitions));
    EXPECT_FALSE(GridRowsChanged(before.subPartitions, after.subPartitions));
    QStringList again;
    copy->GetSourceCreate(again);
    EXPECT_EQ(again, source);
}

TEST_F(StorageFrameTest, IndexOrganizedTableTakesItsStorageFromTheTopIndex)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    window->ExecuteSQL(QStringLiteral("CREATE TABLE TEA_STOCK_IOT (PRODUCT_ID NUMBER(6) PRIMARY KEY, NOTE "
                                      "VARCHAR2(200)) ORGANIZATION INDEX TABLESPACE TEA_DATA PCTTHRESHOLD 20 "
                                      "OVERFLOW TABLESPACE USERS"));
    hosts.push_back(std::make_unique<StorageHost>(window, otTable));
    TfraStorage* frame = hosts.back()->frame;
    frame->Init(QStringLiteral("TEASHOP"), QStringLiteral("TEA_STOCK_IOT"), false);
    frame->isIOT = true;
    frame->ShowDefine();
    frame->Save();
    EXPECT_EQ(frame->cmbStorageType->currentText(), QStringLiteral("索引構成表"));
    EXPECT_TRUE(frame->chkOverFlow->isChecked());
    EXPECT_TRUE(frame->cmbIOTTBS->isEnabled());
    EXPECT_EQ(frame->cmbIOTTBS->currentText(), QStringLiteral("USERS"));
    EXPECT_EQ(frame->txtPctThreshold->text(), QStringLiteral("20"));
    EXPECT_EQ(frame->cmbTBS->currentText(), QStringLiteral("TEA_DATA"));
    EXPECT_FALSE(frame->IsCreate());
    frame->txtPctThreshold->setText(QStringLiteral("30"));
    EXPECT_TRUE(frame->IsCreate());

    // Without a tablespace and not index-organized, a table is a temporary one.
    TfraStorage* temp = Load(window, otTable, QStringLiteral("TEA_CATEGORY"));
    EXPECT_EQ(temp->cmbStorageType->currentText(), QStringLiteral("一時表"));
    EXPECT_EQ(temp->pagStorage->currentWidget(), temp->tabTemporary);
}

TEST_F(StorageFrameTest, TableInAClusterListsTheClusterColumns)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    window->ExecuteSQL(QStringLiteral("CREATE CLUSTER TEA_NOTE_CLU (SHOP_CODE CHAR(4))"));
    hosts.push_back(std::make_unique<StorageHost>(window, otTable));
    TfraStorage* frame = hosts.back()->frame;
    frame->Init(QStringLiteral("TEASHOP"), QStringLiteral("TEA_NOTE"), false);
    frame->cmbCluster->setCurrentText(QStringLiteral("TEA_NOTE_CLU"));
    frame->ShowDefine();
    frame->Save();
    EXPECT_EQ(frame->cmbStorageType->currentText(), QStringLiteral("クラスタ"));
    ASSERT_EQ(frame->lstColumn->topLevelItemCount(), 1);
    EXPECT_EQ(frame->lstColumn->topLevelItem(0)->text(0), QStringLiteral("SHOP_CODE"));
    QStringList source;
    frame->GetSourceCreate(source);
    EXPECT_EQ(source.value(0), QStringLiteral("CLUSTER TEA_NOTE_CLU (SHOP_CODE)"));
    window->ExecuteSQL(QStringLiteral("CREATE TABLE TEA_NOTE (SHOP_CODE CHAR(4), NOTE VARCHAR2(100)) ") +
                       source.value(0));
}

TEST_F(StorageFrameTest, KeyColumnsComeFromThePicker)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    QStringList offered;
    bool accept = true;
    const TfraStorage::TFieldListDialog picker = TfraStorage::FieldListDialog;
    TfraStorage::FieldListDialog = [&](IObjectWindow*, const QString& schema, const QString& table,
                                       QStringList& columns) {
        offered = QStringList{schema, table} + columns;
        if (!accept)
            return false;
        columns = QStringList{QStringLiteral("B"), QStringLiteral("C")};
        return true;
    };
    hosts.push_back(std::make_unique<StorageHost>(window, otTable));
    TfraStorage* frame = hosts.back()->frame;
    frame->Init(QStringLiteral("TEASHOP"), QStringLiteral("NEW_TABLE"), true);
    frame->txtPartItem->setText(QStringLiteral("A, "));
    accept = false;
    frame->btnFieldClick(false);
    EXPECT_EQ(offered, (QStringList{"TEASHOP", "NEW_TABLE", "A"}));
    EXPECT_EQ(frame->txtPartItem->text(), QStringLiteral("A, "));
    accept = true;
    frame->btnFieldClick(false);
    EXPECT_EQ(frame->txtPartItem->text(), QStringLiteral("B, C"));
    TfraStorage::FieldListDialog = picker;
}

TEST_F(StorageFrameTest, AKeyColumnUnderAQuotedNameKeepsItsCase)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    window->ExecuteSQL(QStringLiteral(
        "CREATE TABLE TEASHOP.SOLD_PARTS (\"sold on\" DATE, ID NUMBER(5)) PARTITION BY RANGE (\"sold on\") "
        "(PARTITION P1 VALUES LESS THAN (DATE '2025-01-01'), PARTITION P2 VALUES LESS THAN (MAXVALUE))"));
    TfraStorage* frame = Load(window, otTable, QStringLiteral("SOLD_PARTS"), QStringLiteral("TEA_DATA"));
    EXPECT_EQ(frame->txtPartItem->text(), QStringLiteral("\"sold on\""));
    QStringList source;
    frame->GetSourceCreate(source);
    window->ExecuteSQL(
        QStringLiteral("CREATE TABLE TEASHOP.SOLD_PARTS_COPY (\"sold on\" DATE, ID NUMBER(5))\n") +
        source.join(QLatin1Char('\n')));
    TfraStorage* copy = Load(window, otTable, QStringLiteral("SOLD_PARTS_COPY"), QStringLiteral("TEA_DATA"));
    EXPECT_EQ(copy->txtPartItem->text(), QStringLiteral("\"sold on\""));

    // Columns picked from the list go in quoted as they are.
    const TfraStorage::TFieldListDialog picker = TfraStorage::FieldListDialog;
    TfraStorage::FieldListDialog = [](IObjectWindow*, const QString&, const QString&, QStringList& columns) {
        columns = QStringList{QStringLiteral("ID"), QStringLiteral("sold on")};
        return true;
    };
    frame->btnFieldClick(false);
    TfraStorage::FieldListDialog = picker;
    EXPECT_EQ(frame->txtPartItem->text(), QStringLiteral("ID, \"sold on\""));
}

TEST_F(StorageFrameTest, ANameUnderQuotesStaysAsItIsWhenItsListOpens)
{
    TfrmObject* window = OpenWindow(QStringLiteral("TEASHOP"));
    hosts.push_back(std::make_unique<StorageHost>(window, otTable));
    TfraStorage* frame = hosts.back()->frame;
    frame->Init(QStringLiteral("TEASHOP"), QStringLiteral("NEW_TABLE"), true);
    for (TqzComboBox* box : {frame->cmbTBS, frame->cmbCluster}) {
        // As an editor loads a name from the dictionary.
        box->SetCurrentTextAsIs(QStringLiteral("qs data"));
        QTest::keyClick(box, Qt::Key_F4);
        box->hidePopup();
        EXPECT_GT(box->count(), 0);
        EXPECT_EQ(box->currentText(), QStringLiteral("qs data"));
    }
}
