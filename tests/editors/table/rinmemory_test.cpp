// The In-Memory settings frame on the sample database: loading a table, a new table and a
// tablespace, the SQL of the user's changes run and loaded again, the checks, the status
// figures, the estimate, and a server without the column store.

#include "inmemoryfixture.h"

#include "common/testprompter.h"

#include "common/qzreg.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString kTable = QStringLiteral(
    "CREATE TABLE IM_ORDERS (ID NUMBER(10) NOT NULL, NOTE VARCHAR2(100), \"Memo\" NVARCHAR2(50), CREATED "
    "DATE) "
    "INMEMORY MEMCOMPRESS FOR QUERY HIGH PRIORITY HIGH INMEMORY MEMCOMPRESS FOR CAPACITY LOW (NOTE) "
    "NO INMEMORY (CREATED)");

// The table editor's definition grid of IM_ORDERS, with its empty last row.
QList<QStringList> ordersDefinitions()
{
    return {{"ID", "NUMBER", "10", "1", "", ""},
            {"NOTE", "VARCHAR2", "100", "", "", ""},
            {"Memo", "NVARCHAR2", "50", "", "", ""},
            {"CREATED", "DATE", "", "", "", ""},
            {"", "", "", "", "", ""}};
}

class InMemoryFrame : public InMemoryTest
{
protected:
    void OpenOrders()
    {
        Open(QStringLiteral("QSADMIN"));
        window->ExecuteSQL(kTable);
        host->definitions = ordersDefinitions();
        Load(TObjectType::TABLE, QStringLiteral("QSADMIN"), QStringLiteral("IM_ORDERS"));
    }

    // The centre of a grid cell, for a mouse click.
    QPoint CellCentre(int col, int row) const
    {
        TqzStringGrid* grid = frame->grdColumn();
        return grid->visualRect(grid->model()->index(row - 1, col)).center();
    }
};

} // namespace

TEST_F(InMemoryFrame, LoadsTheTableAndItsColumnSettings)
{
    OpenOrders();
    EXPECT_TRUE(frame->chkTBLUse()->isChecked());
    EXPECT_EQ(Choices(), "FOR QUERY HIGH|HIGH|AUTO|NO DUPLICATE");
    EXPECT_TRUE(frame->chkCOLUse()->isChecked());
    EXPECT_EQ(GridRows(),
              (QStringList{"1|ID|DEFAULT|NUMBER|10|1||", "1|NOTE|FOR CAPACITY LOW|VARCHAR2|100|||",
                           "1|Memo|DEFAULT|NVARCHAR2|50|||", "|CREATED|NO INMEMORY|DATE||||"}));
    EXPECT_FALSE(frame->IsChange());
    EXPECT_EQ(Source(), "");
    // Its status: one populated segment; the store's usage in the hidden label.
    EXPECT_FALSE(frame->grpSize()->isHidden());
    EXPECT_EQ(frame->lblSize()->text(), "1.13MB");
    EXPECT_TRUE(frame->lblImAreaSize()->text().endsWith(QStringLiteral("/    252.00MB")))
        << frame->lblImAreaSize()->text().toStdString();
    EXPECT_TRUE(frame->lblGrant()->isHidden());
    EXPECT_FALSE(frame->grpColumn()->isHidden());
}

TEST_F(InMemoryFrame, ChangesMadeWithTheMouseAndKeysRunAndLoadAgain)
{
    OpenOrders();
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    // Priority one step down (HIGH to MEDIUM) from the keyboard.
    frame->cmbTBLPriority()->setFocus();
    QTest::keyClick(frame->cmbTBLPriority(), Qt::Key_Up);
    EXPECT_EQ(frame->cmbTBLPriority()->currentText(), "MEDIUM");
    EXPECT_TRUE(host->Modified());
    // "Memo" out of the store, CREATED back in: unchecking sets NO INMEMORY, checking a
    // NO INMEMORY row sets FOR QUERY LOW.
    TqzStringGrid* grid = frame->grdColumn();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(0, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(0, 4));
    EXPECT_EQ(GridRows().mid(2),
              (QStringList{"|Memo|NO INMEMORY|NVARCHAR2|50|||", "1|CREATED|FOR QUERY LOW|DATE||||"}));

    const QString head = "ALTER TABLE QSADMIN.IM_ORDERS\nINMEMORY\nMEMCOMPRESS FOR QUERY HIGH\nPRIORITY "
                         "MEDIUM\nDISTRIBUTE AUTO\n"
                         "NO DUPLICATE\n";
    QStringList lines;
    frame->GetSource(lines);
    EXPECT_EQ(lines.join('\n'),
              head + "NO INMEMORY(\"Memo\")\n/\n" + head + "INMEMORY MEMCOMPRESS FOR QUERY LOW(CREATED)\n/");
    RunScript(lines);
    frame->SetSave(true);
    EXPECT_FALSE(frame->IsChange());

    Load(TObjectType::TABLE, QStringLiteral("QSADMIN"), QStringLiteral("IM_ORDERS"));
    EXPECT_EQ(Choices(), "FOR QUERY HIGH|MEDIUM|AUTO|NO DUPLICATE");
    EXPECT_EQ(GridRows().mid(2),
              (QStringList{"|Memo|NO INMEMORY|NVARCHAR2|50|||", "1|CREATED|FOR QUERY LOW|DATE||||"}));
}

TEST_F(InMemoryFrame, SwitchingTheStoreOffUnchecksTheColumnsAndRunsAgain)
{
    OpenOrders();
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    QTest::mouseClick(frame->chkTBLUse(), Qt::LeftButton);
    EXPECT_FALSE(frame->chkCOLUse()->isChecked());
    EXPECT_FALSE(frame->cmbTBLComp()->isEnabled());
    EXPECT_FALSE(frame->grdColumn()->isEnabled());
    // Checking it again leaves the column settings off.
    QTest::mouseClick(frame->chkTBLUse(), Qt::LeftButton);
    EXPECT_FALSE(frame->chkCOLUse()->isChecked());
    EXPECT_EQ(Source(),
              "ALTER TABLE QSADMIN.IM_ORDERS\nNO INMEMORY\n/\nALTER TABLE QSADMIN.IM_ORDERS\nINMEMORY\n"
              "MEMCOMPRESS FOR QUERY HIGH\nPRIORITY HIGH\nDISTRIBUTE AUTO\nNO DUPLICATE");
    QTest::mouseClick(frame->chkTBLUse(), Qt::LeftButton);
    const QString off = Source();
    EXPECT_EQ(off, "ALTER TABLE QSADMIN.IM_ORDERS\nNO INMEMORY\n/");
    RunScript(off.split('\n'));
    Load(TObjectType::TABLE, QStringLiteral("QSADMIN"), QStringLiteral("IM_ORDERS"));
    EXPECT_FALSE(frame->chkTBLUse()->isChecked());
    EXPECT_EQ(Choices(), "未指定|未指定|未指定|未指定");
}

TEST_F(InMemoryFrame, BulkButtons)
{
    OpenOrders();
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    QTest::mouseClick(frame->btnAllRelease(), Qt::LeftButton);
    EXPECT_EQ(GridRows().first(), "|ID|NO INMEMORY|NUMBER|10|1||");
    // Newly checked rows take the object's compression, or FOR QUERY LOW when it has none a
    // column can use.
    frame->cmbTBLComp()->setCurrentText(QStringLiteral("BASIC"));
    QTest::mouseClick(frame->btnAllSelect(), Qt::LeftButton);
    EXPECT_EQ(GridRows().first(), "1|ID|FOR QUERY LOW|NUMBER|10|1||");
    QTest::mouseClick(frame->btnAllRelease(), Qt::LeftButton);
    frame->cmbTBLComp()->setCurrentText(QStringLiteral("FOR QUERY HIGH"));
    QTest::mouseClick(frame->btnAllSelect(), Qt::LeftButton);
    EXPECT_EQ(GridRows().last(), "1|CREATED|FOR QUERY HIGH|DATE||||");
    frame->cmbAllComp()->setCurrentText(QStringLiteral("FOR DML"));
    QTest::mouseClick(frame->btnAllComp(), Qt::LeftButton);
    for (const QString& row : GridRows())
        EXPECT_TRUE(row.startsWith("1|") && row.section('|', 2, 2) == "FOR DML") << row.toStdString();
}

TEST_F(InMemoryFrame, ANewTableIsLoadedOnceAndGivesTheClausesOfItsCreate)
{
    Open(QStringLiteral("QSADMIN"));
    host->definitions = {{"A", "NUMBER", "", "", "", ""}, {"", "", "", "", "", ""}};
    Load(TObjectType::TABLE, QString(), QString(), true);
    EXPECT_FALSE(frame->chkTBLUse()->isChecked());
    EXPECT_TRUE(frame->grpColumn()->isHidden());
    frame->chkTBLUse()->setChecked(true);
    EXPECT_FALSE(frame->chkCOLUse()->isEnabled());
    frame->cmbTBLComp()->setCurrentText(QStringLiteral("FOR CAPACITY HIGH"));
    // A second visit keeps what the user chose.
    Load(TObjectType::TABLE, QString(), QString(), true);
    EXPECT_TRUE(frame->chkTBLUse()->isChecked());
    EXPECT_EQ(frame->cmbTBLComp()->currentText(), "FOR CAPACITY HIGH");

    // The editor's boxes name the table when the script is built.
    host->schema = QStringLiteral("QSADMIN");
    host->name = QStringLiteral("IM_NEW");
    frame->SetIsNewObj(true);
    frame->SetIsForce(true);
    const QString clauses = Source();
    frame->SetIsForce(false);
    EXPECT_EQ(clauses, "INMEMORY\nMEMCOMPRESS FOR CAPACITY HIGH");
    window->ExecuteSQL("CREATE TABLE QSADMIN.IM_NEW (A NUMBER)\n" + clauses);
    Load(TObjectType::TABLE, QStringLiteral("QSADMIN"), QStringLiteral("IM_NEW"), false);
    EXPECT_TRUE(frame->chkTBLUse()->isChecked());
    EXPECT_EQ(frame->cmbTBLComp()->currentText(), "FOR CAPACITY HIGH");
}

TEST_F(InMemoryFrame, TablespaceDefaultOnAndOff)
{
    Open(QStringLiteral("QSADMIN"));
    Load(TObjectType::TABLESPACE, QString(), QStringLiteral("TEA_ARCHIVE"));
    EXPECT_TRUE(frame->chkTBLUse()->isChecked());
    EXPECT_EQ(Choices(), "FOR QUERY LOW|NONE|AUTO|NO DUPLICATE");
    EXPECT_TRUE(frame->grpSize()->isHidden());
    EXPECT_TRUE(frame->grpColumn()->isHidden());
    EXPECT_TRUE(frame->lblGrant()->isHidden());
    frame->chkTBLUse()->setChecked(false);
    const QString off = Source();
    EXPECT_EQ(off, "ALTER TABLESPACE TEA_ARCHIVE\nDEFAULT NO INMEMORY\n/");
}

TEST_F(InMemoryFrame, WithoutTheRightsToTheStoreTheColumnPartGivesWayToANotice)
{
    Open(QStringLiteral("TEASHOP"));
    window->ExecuteSQL(QStringLiteral("CREATE TABLE IM_PLAIN (A NUMBER) INMEMORY PRIORITY LOW"));
    host->definitions = {{"A", "NUMBER", "", "", "", ""}, {"", "", "", "", "", ""}};
    Load(TObjectType::TABLE, QStringLiteral("TEASHOP"), QStringLiteral("IM_PLAIN"));
    EXPECT_EQ(Choices(), "FOR QUERY LOW|LOW|AUTO|NO DUPLICATE");
    EXPECT_FALSE(frame->lblGrant()->isHidden());
    EXPECT_TRUE(frame->grpColumn()->isHidden());
    EXPECT_TRUE(frame->pnlColumn()->isHidden());
    EXPECT_EQ(frame->lblSize()->text(), " - MB");
}

TEST_F(InMemoryFrame, BeforeTheColumnStoreTheFrameDoesNothing)
{
    SetVersion(QStringLiteral("12.1.0.1.0"));
    Open(QStringLiteral("QSADMIN"));
    ASSERT_EQ(window->DBVerEx(), 12010001);
    host->definitions = ordersDefinitions();
    Load(TObjectType::TABLE, QStringLiteral("QSADMIN"), QStringLiteral("TEA_SALES"));
    EXPECT_EQ(frame->ObjType(), TObjectType::NONE);
    EXPECT_EQ(frame->cmbTBLComp()->count(), 0);
    frame->chkTBLUse()->setChecked(true);
    frame->SetIsForce(true);
    frame->SetIsNewObj(true);
    frame->SetIsDropCreate(true);
    frame->SetSave(true);
    EXPECT_FALSE(frame->IsForce());
    EXPECT_FALSE(frame->IsNewObj());
    EXPECT_FALSE(frame->IsDropCreate());
    EXPECT_TRUE(frame->Save());
    EXPECT_TRUE(frame->IsChange());
    EXPECT_EQ(Source(), "");
    EXPECT_NO_THROW(frame->Check());
}

TEST_F(InMemoryFrame, CheckNamesTheFirstWrongRow)
{
    OpenOrders();
    struct CheckCase
    {
        const char* name;
        std::function<void(InMemoryHost&, TqzStringGrid&)> change;
        QString message;
        int col, row;
    };
    const CheckCase cases[] = {
        {"a column the editor no longer has",
         [](InMemoryHost& h, TqzStringGrid&) { h.definitions.removeAt(2); },
         QStringLiteral("未定義の項目名が使用されています。"), 1, 3},
        {"two rows of one name",
         [](InMemoryHost&, TqzStringGrid& g) { g.SetCells(1, 4, QStringLiteral("NOTE")); },
         QStringLiteral("項目名が重複しています。"), 1, 2},
        {"a row without compression", [](InMemoryHost&, TqzStringGrid& g) { g.SetCells(2, 1, QString()); },
         QStringLiteral("列情報の圧縮方法を指定して下さい。"), 2, 1},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        host->definitions = ordersDefinitions();
        Load(TObjectType::TABLE, QStringLiteral("QSADMIN"), QStringLiteral("IM_ORDERS"));
        EXPECT_NO_THROW(frame->Check());
        c.change(*host, *frame->grdColumn());
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        EXPECT_THROW(frame->Check(), EAbort);
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        EXPECT_EQ(frame->grdColumn()->Col(), c.col);
        EXPECT_EQ(frame->grdColumn()->Row(), c.row);
    }
    // Without column settings nothing is checked.
    frame->chkCOLUse()->setChecked(false);
    EXPECT_NO_THROW(frame->Check());
}

TEST_F(InMemoryFrame, TheEstimateRunsFromItsButtonAndKeepsItsInputs)
{
    Open(QStringLiteral("QSADMIN"));
    window->ExecuteSQL(QStringLiteral("CREATE TABLE IM_ONE (NOTE VARCHAR2(100)) INMEMORY"));
    host->definitions = {{"NOTE", "VARCHAR2", "100", "", "", ""}, {"", "", "", "", "", ""}};
    Load(TObjectType::TABLE, QStringLiteral("QSADMIN"), QStringLiteral("IM_ONE"));
    EXPECT_EQ(frame->txtDataLen()->text(), "40");
    EXPECT_EQ(frame->txtRecCnt()->text(), "10000");
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    QTest::mouseClick(frame->btnCalcSize(), Qt::LeftButton);
    EXPECT_EQ(frame->lblRefSize()->text(), "1.12MB");

    frame->txtRecCnt()->setText(QStringLiteral("2000000"));
    QTest::mouseClick(frame->btnCalcSize(), Qt::LeftButton);
    EXPECT_EQ(frame->lblRefSize()->text(), "84.01MB");
    ASSERT_TRUE(AppRegistry.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\InMEM"), false));
    EXPECT_EQ(AppRegistry.GetInteger(QStringLiteral("RecCnt"), 0), 2000000);
    AppRegistry.CloseKey();

    // No usable space in a block: the error is shown, the last estimate and the stored
    // inputs stay.
    host->iniTrans = 8192 - 89;
    frame->txtRecCnt()->setText(QStringLiteral("30000"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    QTest::mouseClick(frame->btnCalcSize(), Qt::LeftButton);
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(frame->lblRefSize()->text(), "84.01MB");
    ASSERT_TRUE(AppRegistry.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\GUI\\InMEM"), false));
    EXPECT_EQ(AppRegistry.GetInteger(QStringLiteral("RecCnt"), 0), 2000000);
    AppRegistry.CloseKey();
}

TEST_F(InMemoryFrame, TheCountButtonCountsATableWhoseNameNeedsQuotes)
{
    // The name is quoted in the statement, so such a table is counted too.
    Open(QStringLiteral("QSADMIN"));
    window->ExecuteSQL(QStringLiteral("CREATE TABLE \"im Lower\" (A NUMBER) INMEMORY"));
    for (int i = 0; i < 3; ++i)
        window->ExecuteSQL(QStringLiteral("INSERT INTO \"im Lower\" VALUES (%1)").arg(i));
    host->definitions = {{"A", "NUMBER", "", "", "", ""}, {"", "", "", "", "", ""}};
    Load(TObjectType::TABLE, QStringLiteral("QSADMIN"), QStringLiteral("im Lower"));
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    QTest::mouseClick(frame->btnGetRecCnt(), Qt::LeftButton);
    EXPECT_EQ(frame->txtRecCnt()->text(), "3");
}

TEST_F(InMemoryFrame, ARecreatedMaterializedViewWarnsThatItsColumnSettingsGo)
{
    OpenOrders();
    frame->SetIsDropCreate(true);
    frame->SetIsForce(true);
    // The frame was loaded as a table; as a materialized view the same state warns.
    GTIMPTInf none;
    frame->ShowData(TObjectType::MVIEW, QStringLiteral("QSADMIN"), QStringLiteral("IM_ORDERS"), QString(),
                    QString(), none, false);
    frame->chkTBLUse()->setChecked(true);
    frame->chkCOLUse()->setChecked(true);
    for (bool sourcePage : {false, true}) {
        host->sourcePage = sourcePage;
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        QStringList lines;
        frame->GetSource(lines);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.texts().first().startsWith(
            sourcePage ? QStringLiteral("MATERIALIZED VIEW の Create 構文")
                       : QStringLiteral("MATERIALIZED VIEW の Drop → Create")));
        EXPECT_EQ(lines.first(), "ALTER MATERIALIZED VIEW QSADMIN.IM_ORDERS");
    }
}

TEST_F(InMemoryFrame, AMaterializedViewListsItsOwnColumnsAndTakesItsAlter)
{
    Open(QStringLiteral("QSADMIN"));
    window->ExecuteSQL(QStringLiteral("CREATE TABLE IM_BASE (ID NUMBER(6) NOT NULL, NAME VARCHAR2(30 CHAR) "
                                      "DEFAULT 'x', PRICE NUMBER(8,2))"));
    window->ExecuteSQL(QStringLiteral(
        "CREATE MATERIALIZED VIEW IM_MV INMEMORY PRIORITY CRITICAL AS SELECT ID, NAME, PRICE FROM IM_BASE"));
    window->ExecuteSQL(QStringLiteral("COMMENT ON COLUMN IM_MV.NAME IS 'mv name'"));
    Load(TObjectType::MVIEW, QStringLiteral("QSADMIN"), QStringLiteral("IM_MV"));
    EXPECT_EQ(GridRows(),
              (QStringList{"1|ID|DEFAULT|NUMBER|6,0|1||", "1|NAME|DEFAULT|VARCHAR2|30 CHAR|||mv name",
                           "1|PRICE|DEFAULT|NUMBER|8,2|||"}));
    EXPECT_EQ(Choices(), "FOR QUERY LOW|CRITICAL|AUTO|NO DUPLICATE");
    EXPECT_NO_THROW(frame->Check());

    frame->cmbTBLPriority()->setCurrentText(QStringLiteral("LOW"));
    const QString alter = Source();
    EXPECT_EQ(alter,
              "ALTER MATERIALIZED VIEW QSADMIN.IM_MV\nINMEMORY\nMEMCOMPRESS FOR QUERY LOW\nPRIORITY LOW\n"
              "DISTRIBUTE AUTO\nNO DUPLICATE\n/");
    RunScript(alter.split('\n'));
    Load(TObjectType::MVIEW, QStringLiteral("QSADMIN"), QStringLiteral("IM_MV"));
    EXPECT_EQ(Choices(), "FOR QUERY LOW|LOW|AUTO|NO DUPLICATE");
}

TEST_F(InMemoryFrame, TheRootOfAContainerDatabaseCountsItsOwnPoolsOnly)
{
    sample::Knobs knobs = database->knobs();
    knobs.container = QStringLiteral("root");
    database->setKnobs(knobs);
    OpenOrders();
    ASSERT_EQ(window->G_wDBType(), dbtCDB);
    // The PDB's pools would double the allocation.
    EXPECT_TRUE(frame->lblImAreaSize()->text().endsWith(QStringLiteral("/    252.00MB")))
        << frame->lblImAreaSize()->text().toStdString();
    EXPECT_EQ(frame->lblSize()->text(), "1.13MB");
}

TEST_F(InMemoryFrame, ACompressionChosenFromTheCellListPutsTheColumnInTheStore)
{
    OpenOrders();
    host->show();
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    TqzStringGrid* grid = frame->grdColumn();
    grid->setFocus();
    grid->SetCurrentCell(2, 4); // CREATED, out of the store
    TqzInplaceEditor* editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->ListVisible());
    EXPECT_EQ(editor->PickListItems().size(), 7);
    // From the first item ("未指定") down to FOR DML.
    editor->PickList()->setCurrentRow(0);
    QTest::keyClick(editor->PickList(), Qt::Key_Down);
    QTest::keyClick(editor->PickList(), Qt::Key_Down);
    QTest::keyClick(editor->PickList(), Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(GridRows().last(), "1|CREATED|FOR DML|DATE||||");
    // The name and type columns take no editor.
    grid->SetCurrentCell(1, 4);
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
}
