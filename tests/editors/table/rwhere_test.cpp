// The condition panel driven by real key and mouse events under the offscreen platform, on
// TEASHOP.TEA_SHOP of the sample database: conditions typed into the grid and run into the data
// frame, the free condition and its history, bind values, the row limit, clearing, the
// clipboard copy and showing or hiding the grid.

#include "editors/table/rwhere.h"

#include "wherehost.h"

#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "platform/db/sample/sampledatabase.h"
#include "shell/fmain.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <memory>
#include <ostream>

namespace {

// Rows of TEA_SHOP's condition grid.
constexpr int kShopCodeRow = 1;
// Row 0 holds the headings, so a column's row is its position in the table counted from 1:
// PREFECTURE is third and gets 3. The numbers fit the table as the sample database creates it;
// once a test drops NAME, PHONE moves from row 5 to row 4.
constexpr int kPrefectureRow = 3;
constexpr int kOpenedOnRow = 4;
constexpr int kPhoneRow = 5;

// The select list exactly as the panel writes it, in table order. A table editor's statement goes
// on with ", ROWID", a view editor's and the copied one go straight on to FROM, so that part is
// left to each test.
const QString kColumns =
    QStringLiteral("SELECT \"SHOP_CODE\", \"NAME\", \"PREFECTURE\", \"OPENED_ON\", \"PHONE\"");

// Each test gets its own sample database, connection and main form from SetUp. The host window
// comes from Open instead, so a test can destroy it and open another of a different kind on the
// same data.
class WherePanel : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        InitializeCommonServices();
        saved = AppOption;
        AppOption.TempDir = folders.root() + QStringLiteral("/temp/");
        // The expected statements depend on this option: TKY2 typed without quotes must come out
        // as 'TKY2'.
        AppOption.WhereAutoQuote = true;
        AppOption.ShowWhereGrid = true;
        AppOption.DateFormat = QStringLiteral("yyyy/MM/dd");
        // The counter gives each SetUp in the process a new database name, where1, where2 and so
        // on. Without it, a test that alters TEA_SHOP could change what a later test finds.
        static std::atomic<int> counter{0};
        const QString identifier = QStringLiteral("sample:memory:where%1").arg(++counter);
        database = sample::SampleDatabase::open(identifier);
        connection = std::make_unique<TqzConnection>();
        connection->setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
        connection->setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
        // This must be the identifier the sample database was opened under, because the connection
        // finds it by name.
        connection->setParam(QStringLiteral("Database"), identifier);
        connection->open();
        main = std::make_unique<TfrmMain>(QStringList{});
        // Message boxes are answered here rather than by a user, which would block the test. The
        // text and icon of each message box are kept in step in two lists; any other dialog is
        // answered without being recorded.
        previous = SetPrompter([this](QDialog& dialog) {
            if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
                messages << box->text();
                icons << box->iconKind();
            }
            return answer;
        });
    }
    void TearDown() override
    {
        // The host holds a raw pointer to the connection, so it goes before the connection does.
        // The prompter stays in place until both windows are gone, and must be taken out before
        // the fixture dies because it captures this.
        host.reset();
        main.reset();
        SetPrompter(previous);
        connection.reset();
        database.reset();
        AppOption = saved;
        FinalizeCommonServices();
    }

    // Every test starts here, and the first query has already run when it returns. A failed
    // assertion inside leaves this function but not the calling test.
    void Open(TDataHostKind kind = TDataHostKind::TableEditor)
    {
        host = std::make_unique<WhereTestHost>(connection.get(), kind, QStringLiteral("TEASHOP"),
                                               QStringLiteral("TEA_SHOP"));
        host->resize(1200, 600);
        host->show();
        // Keyboard focus needs an active window, and one test reads the application's focus
        // widget.
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        host->pagObjectChange();
    }

    // Clicks a cell of the grid and types into the editor that opens.
    static void TypeInto(TqzStringGrid* grid, int col, int row, const QString& text)
    {
        // Grid coordinates count the fixed rows and columns, the model's do not. With one of each,
        // cell 1,1 is model index 0,0.
        const QModelIndex index = grid->model()->index(row - grid->FixedRows(), col - grid->FixedCols());
        // Scrolling comes before visualRect is asked for, since a cell out of view has no position
        // in the viewport to click.
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        // A grid that keeps no editor open starts one with the first key typed.
        QString rest = text;
        // For OSK1 the grid gets "O", which opens the editor, and the editor gets "SK1". The text
        // must not be empty, or no key is sent and no editor opens.
        if (!grid->InplaceEditor()) {
            QTest::keyClicks(grid, rest.left(1));
            rest = rest.mid(1);
        }
        ASSERT_NE(grid->InplaceEditor(), nullptr) << "no editor in cell " << col << "," << row;
        // The editor is left open on purpose: committing the value is up to whatever the test does
        // next, usually a run.
        QTest::keyClicks(grid->InplaceEditor(), rest);
    }
    // Types into the condition box and presses Enter there.
    void RunWithCondition(const QString& text)
    {
        QLineEdit* edit = host->where->cmbWhere()->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        // Selecting first makes the new text replace the old condition. Empty text needs a real
        // Delete, as typing an empty string sends no keys and would leave the old condition
        // standing.
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        // Enter runs the grid's conditions along with this one, so passing an empty text runs the
        // grid alone.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString Cell(int col, int row) const { return host->where->grdWhere()->Cells(col, row); }

    TqzOption saved;
    std::shared_ptr<sample::SampleDatabase> database;
    std::unique_ptr<TqzConnection> connection;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<WhereTestHost> host;
    TqzPrompter previous;
    QStringList messages;
    QList<TqzMessageDialog::Icon> icons;
    // Tests set this to IDNO before an action to refuse its question.
    int answer = IDYES;
};

} // namespace

TEST_F(WherePanel, TheGridHasARowPerColumnAndTheFirstRunShowsEveryRow)
{
    Open();
    TqzStringGrid* grid = host->where->grdWhere();
    // Five columns and the heading row.
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Header(), QStringList({"項目名", "＝(一致)", "＜＞(不一致)", "≦(下限値)", "≧(上限値)",
                                           "LIKE(部分一致)", "ソート順序"}));
    EXPECT_EQ(Cell(0, kOpenedOnRow), "OPENED_ON");
    EXPECT_EQ(host->data->SQL(), kColumns + ", ROWID FROM \"TEASHOP\".\"TEA_SHOP\"");
    EXPECT_EQ(host->Values(0).size(), 6);
    EXPECT_FALSE(host->where->grdParam()->isVisible());
}

TEST_F(WherePanel, TypedConditionsAreQuotedByTypeRunAndSortedAndTheSortCellIsRenumbered)
{
    Open();
    TqzStringGrid* grid = host->where->grdWhere();
    TypeInto(grid, wcNotEqual, kShopCodeRow, "TKY2");
    // An expression typed for a date column has to reach the statement without quotes around it.
    TypeInto(grid, wcLower, kOpenedOnRow, "TO_DATE('2012-01-01','YYYY-MM-DD')");
    // As the one sort entry, 3 becomes 1 after the run, and the direction is written back in
    // capitals.
    TypeInto(grid, wcSort, kOpenedOnRow, "3 desc");
    RunWithCondition(QString());

    EXPECT_EQ(host->data->SQL(),
              kColumns + ", ROWID FROM \"TEASHOP\".\"TEA_SHOP\" WHERE SHOP_CODE <> 'TKY2' AND "
                         "OPENED_ON >= TO_DATE('2012-01-01','YYYY-MM-DD')  ORDER BY OPENED_ON DESC");
    EXPECT_EQ(host->Values(0), QStringList({"FKO1", "SZK1", "KYT1", "OSK1"}));
    EXPECT_EQ(Cell(wcNotEqual, kShopCodeRow), "'TKY2'");
    EXPECT_EQ(Cell(wcLower, kOpenedOnRow), "TO_DATE('2012-01-01','YYYY-MM-DD')");
    EXPECT_EQ(Cell(wcSort, kOpenedOnRow), "1 DESC");
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(WherePanel, ABadConditionShowsTheDatabaseErrorAndTheGridKeepsItsText)
{
    Open();
    // The text brings its own quotes, so it goes into the statement as typed and the dangling plus
    // makes the database reject it.
    TypeInto(host->where->grdWhere(), wcEqual, kShopCodeRow, "'A' +");
    RunWithCondition(QString());
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages.first().startsWith("ORA-")) << messages.first().toStdString();
    EXPECT_EQ(Cell(wcEqual, kShopCodeRow), "'A' +");
}

TEST_F(WherePanel, TheFreeConditionJoinsTheGridAndMovesToTheTopOfItsSavedHistory)
{
    Open();
    RunWithCondition("PREFECTURE IS NULL");
    EXPECT_EQ(host->data->SQL(), kColumns + ", ROWID FROM \"TEASHOP\".\"TEA_SHOP\" WHERE PREFECTURE IS NULL");
    EXPECT_EQ(host->Values(0), QStringList({"FKO1"}));

    TypeInto(host->where->grdWhere(), wcLike, kShopCodeRow, "TKY%");
    RunWithCondition("NAME IS NOT NULL");
    // The grid's condition comes first and the free one is joined with AND. The whole text is
    // compared, so the two spaces before AND count.
    EXPECT_EQ(host->data->SQL(), kColumns +
                                     ", ROWID FROM \"TEASHOP\".\"TEA_SHOP\" WHERE SHOP_CODE LIKE 'TKY%'  "
                                     "AND NAME IS NOT NULL");
    EXPECT_EQ(host->Values(0).size(), 2);

    // This repeats the first condition, so the list must still hold two entries, with this one
    // moved up from second place.
    RunWithCondition("PREFECTURE IS NULL");
    TqzComboBox* box = host->where->cmbWhere();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "PREFECTURE IS NULL");
    EXPECT_EQ(box->itemText(1), "NAME IS NOT NULL");
    EXPECT_EQ(box->currentIndex(), 0);
    QStringList stored;
    LoadWhereHistory("TEASHOP", "TEA_SHOP", stored);
    EXPECT_EQ(stored, QStringList({"PREFECTURE IS NULL", "NAME IS NOT NULL"}));

    // A new panel for the same object starts with that history.
    TfraWhere other(TDataHostKind::ViewEditor);
    // Setting the object fills the list but leaves the box itself empty, so an old condition is
    // offered and not applied.
    other.SetObject("TEASHOP", "TEA_SHOP");
    EXPECT_EQ(other.cmbWhere()->count(), 2);
    EXPECT_EQ(other.cmbWhere()->currentText(), "");
}

TEST_F(WherePanel, TheHistoryKeepsTwentyConditions)
{
    Open();
    // The runs enter "ROWNUM < 2" up to "ROWNUM < 23". Twenty are kept, newest first, so 23 is on
    // top, 4 is last, and 2 and 3 have dropped out.
    for (int i = 1; i <= 22; ++i)
        RunWithCondition(QStringLiteral("ROWNUM < %1").arg(i + 1));
    TqzComboBox* box = host->where->cmbWhere();
    EXPECT_EQ(box->count(), 20);
    EXPECT_EQ(box->itemText(0), "ROWNUM < 23");
    EXPECT_EQ(box->itemText(19), "ROWNUM < 4");
    QStringList stored;
    LoadWhereHistory("TEASHOP", "TEA_SHOP", stored);
    EXPECT_EQ(stored.size(), 20);
}

TEST_F(WherePanel, BindVariablesAreAskedForFirstAndRunWithTheirValues)
{
    Open();
    RunWithCondition("SHOP_CODE = :CODE");
    TqzStringGrid* params = host->where->grdParam();
    EXPECT_TRUE(params->isVisible());
    ASSERT_EQ(params->RowCount(), 2);
    EXPECT_EQ(params->Cells(0, 1), "CODE");
    EXPECT_EQ(params->columnViewportPosition(0), 0); // the names are in view
    EXPECT_EQ(main->MessageText(), "バインド変数値を入力して下さい。");
    // Open had already run a query, so an inactive one here shows that asking for values closes
    // the old result and runs nothing yet.
    EXPECT_FALSE(host->data->qryData().active()) << host->data->qryData().sql().toStdString() << host->runs;

    TypeInto(params, 1, 1, "OSK1");
    RunWithCondition("SHOP_CODE = :CODE");
    EXPECT_EQ(host->Values(0), QStringList({"OSK1"}));
    EXPECT_EQ(params->Cells(1, 1), "OSK1");

    // The same name keeps its value; a new name empties it and asks again.
    main->ShowMessage(QString(), nullptr);
    RunWithCondition("SHOP_CODE = :CODE");
    EXPECT_EQ(host->Values(0), QStringList({"OSK1"}));
    RunWithCondition("SHOP_CODE = :SHOP");
    EXPECT_EQ(params->Cells(0, 1), "SHOP");
    EXPECT_EQ(params->Cells(1, 1), "");
    // The message was blanked before these runs, so finding it again proves a second request and
    // not a leftover from the first.
    EXPECT_EQ(main->MessageText(), "バインド変数値を入力して下さい。");
    EXPECT_FALSE(host->data->qryData().active());

    // Without parameters the bind grid goes away.
    RunWithCondition(QString());
    EXPECT_FALSE(params->isVisible());
    EXPECT_EQ(host->Values(0).size(), 6);
}

TEST_F(WherePanel, TheRowLimitLimitsTheRowsAndZeroIsRefused)
{
    Open();
    TqzNumEdit* limit = host->where->txtRecord();
    QTest::mouseClick(limit, Qt::LeftButton);
    QTest::keyClicks(limit, "2");
    QTest::keyClick(limit, Qt::Key_Return);
    EXPECT_EQ(host->Values(0).size(), 2);

    // The host counts the refused attempt too, hence one more run below, although the rows stay as
    // they were.
    const int runs = host->runs;
    limit->selectAll();
    QTest::keyClicks(limit, "0");
    QTest::keyClick(limit, Qt::Key_Return);
    EXPECT_EQ(host->runs, runs + 1);
    ASSERT_EQ(messages, QStringList({"表示件数には1以上の整数を入力して下さい。"}));
    EXPECT_EQ(icons.first(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(QApplication::focusWidget(), limit);
    // The frame still shows the last run.
    EXPECT_EQ(host->Values(0).size(), 2);
}

TEST_F(WherePanel, ClearingEmptiesConditionsAndSortButKeepsNamesAndTheFreeCondition)
{
    Open();
    TqzStringGrid* grid = host->where->grdWhere();
    TypeInto(grid, wcEqual, kPrefectureRow, "x");
    TypeInto(grid, wcSort, kShopCodeRow, "1");
    RunWithCondition("NAME IS NOT NULL");

    answer = IDNO;
    host->where->btnGrdWhereClear()->click();
    // The quotes come from the earlier run; answering No must leave the cell as that run wrote it.
    EXPECT_EQ(Cell(wcEqual, kPrefectureRow), "'x'");
    answer = IDYES;
    host->where->btnGrdWhereClear()->click();
    EXPECT_EQ(messages.last(), "抽出条件・ソート順をクリアしますか？");
    EXPECT_EQ(icons.last(), TqzMessageDialog::Icon::Question);
    // Starting at row 1 and wcEqual leaves out the headings and the column names, which clearing
    // must not touch.
    for (int row = 1; row < grid->RowCount(); ++row)
        for (int col = wcEqual; col <= wcSort; ++col)
            EXPECT_EQ(Cell(col, row), "") << col << "," << row;
    EXPECT_EQ(Cell(0, kPrefectureRow), "PREFECTURE");
    EXPECT_EQ(host->where->cmbWhere()->currentText(), "NAME IS NOT NULL");
}

TEST_F(WherePanel, TheCopiedSelectHasNoRowIdAndTheViewsHasNoneAnyway)
{
    Open();
    TypeInto(host->where->grdWhere(), wcUpper, kShopCodeRow, "'M'");
    // No run comes between typing and this click, so the copy has to pick up the value from the
    // editor that is still open.
    host->where->btnExecSQL()->click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              kColumns + " FROM \"TEASHOP\".\"TEA_SHOP\" WHERE SHOP_CODE <= 'M' ");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), "指定した条件のSELECT文を、\r\nクリップボードに出力しました。");
    EXPECT_EQ(icons.first(), TqzMessageDialog::Icon::Information);

    // Open builds the new host before its assignment would delete the old one, so the old one is
    // removed first to avoid two panels at once.
    host.reset();
    Open(TDataHostKind::ViewEditor);
    EXPECT_EQ(host->data->SQL(), kColumns + " FROM \"TEASHOP\".\"TEA_SHOP\"");
}

TEST_F(WherePanel, ConditionsFollowTheirColumnsWhenTheTableChanges)
{
    Open();
    TqzStringGrid* grid = host->where->grdWhere();
    TypeInto(grid, wcUpper, kPhoneRow, "04-9");
    RunWithCondition(QString());
    EXPECT_EQ(host->Values(0).size(), 2);

    // The table is changed behind the panel's back, through a separate query on the same
    // connection.
    TqzQuery alter;
    alter.setConnection(connection.get());
    alter.setSQL("ALTER TABLE TEA_SHOP DROP COLUMN NAME");
    alter.execSQL();
    alter.setSQL("ALTER TABLE TEA_SHOP ADD (NOTE VARCHAR2(10))");
    alter.execSQL();
    host->where->FShowFld() = QStringList({"SHOP_CODE", "NAME"});
    host->where->btnExec()->click();

    // One column dropped and one added leaves the count at 6, so the checks of names and cells
    // below are what show that the grid was rebuilt.
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(Cell(0, 4), "PHONE");
    EXPECT_EQ(Cell(wcUpper, 4), "'04-9'");
    EXPECT_EQ(Cell(0, 5), "NOTE");
    EXPECT_EQ(Cell(wcEqual, 5), "");
    // The shown column that was dropped is gone from the choice.
    EXPECT_EQ(host->where->FShowFld(), QStringList({"SHOP_CODE"}));
    EXPECT_EQ(host->Values(0), QStringList({"TKY1", "TKY2"}));
}

TEST_F(WherePanel, TheWhereButtonHidesTheGridAndShowsItAgainAtAThirdOfThePage)
{
    Open();
    TfraWhere* where = host->where;
    EXPECT_TRUE(where->grdWhere()->isVisible());
    EXPECT_NEAR(where->height(), host->splWhere->height() / 3, 10);

    QTest::mouseClick(where->btnWhere(), Qt::LeftButton);
    // The splitter's new sizes are read below, so pending layout events have to be handled first.
    QApplication::processEvents();
    EXPECT_FALSE(where->grdWhere()->isVisible());
    EXPECT_FALSE(where->btnGrdWhereClear()->isVisible());
    EXPECT_FALSE(where->btnExecSQL()->isVisible());
    EXPECT_TRUE(where->btnWhere()->isVisible());
    EXPECT_LE(where->height(), 40);
    EXPECT_TRUE(where->cmbWhere()->isVisible());

    // Conditions of the hidden grid still apply.
    host->where->grdWhere()->SetCells(wcEqual, kShopCodeRow, "'OSK1'");
    RunWithCondition(QString());
    // The cell was set directly because a hidden grid cannot be clicked.
    EXPECT_EQ(host->Values(0), QStringList({"OSK1"}));

    QTest::mouseClick(where->btnWhere(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(where->grdWhere()->isVisible());
    EXPECT_TRUE(where->btnExecSQL()->isVisible());
    EXPECT_NEAR(where->height(), host->splWhere->height() / 3, 10);
}

TEST_F(WherePanel, AValueStillBeingTypedGoesWithItsColumnWhenTheColumnsAreReordered)
{
    Open();
    TypeInto(host->where->grdWhere(), wcEqual, kShopCodeRow, "'X'");
    QList<TDataHostColumn> reversed = host->LoadColumns();
    std::reverse(reversed.begin(), reversed.end());
    // The columns change while the editor is still open on row 1, which now belongs to PHONE.
    host->where->SetColumns(reversed);
    host->where->EndConditionEdit();
    EXPECT_EQ(Cell(0, 1), "PHONE");
    // Committing by row number would have put the value here; it has to follow SHOP_CODE from row
    // 1 to row 5.
    EXPECT_EQ(Cell(wcEqual, 1), "");
    EXPECT_EQ(Cell(0, 5), "SHOP_CODE");
    EXPECT_EQ(Cell(wcEqual, 5), "'X'");
}
