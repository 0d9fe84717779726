// The data frame on the sample database, hosted by a small host of the test: statement and
// row limit, title-click sorts with binds, cell text and drawing, the direction and edit
// toggles, remembered column widths, the popup menus by mouse zone and the aggregates.

#include "platform/db/sampletestenv.h"

#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "editor/heditor.h"
#include "grid/flob.h"
#include "grid/qzdbgriddatalink.h"
#include "grid/qzdbgridinplace.h"
#include "grid/qzlobstream.h"
#include "grid/rdata.h"
#include "grid/rdatacolwidth.h"
#include "grid/rdatasql.h"
#include "shell/eabort.h"
#include "shell/fmemo.h"
#include "shell/objectwindow.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The connection window as far as the frame asks for it: the server version and COMMIT.
class TestObjectWindow : public IObjectWindow
{
public:
    // The connection is borrowed: the fixture owns it and has to keep it alive for as long as
    // statements may be executed through this window.
    explicit TestObjectWindow(TqzConnection* connection)
        : m_connection(connection)
    {
    }
    QWidget* Window() override { return nullptr; }
    int MYSID() const override { return 1; }
    int ConnectionNo() const override { return 1; }
    int WindowKey() const override { return 1; }
    int DBVer() const override { return dbVer; }
    // Both version numbers come from the one field, so a test that changes dbVer keeps them
    // consistent: 190000 gives 190000000 and 90200 gives 90200000.
    int DBVerEx() const override { return dbVer * 1000; }
    TDBType G_wDBType() const override { return dbtNomal; }
    int G_nAcsPoint() const override { return 0; }
    TqzConnection* dbsMain() override { return m_connection; }
    QString UserName() const override { return QStringLiteral("SCOTT"); }
    QString DatabaseName() const override { return QStringLiteral("sample:memory"); }
    int ObjectCount() const override { return 0; }
    int SelectedObjectCount() const override { return 0; }
    void SetObjectListStyle(int) override {}
    // Notes the statement and then really runs it on the same connection, so a COMMIT sent by the
    // frame both appears in the list and makes the data visible to a second session.
    void ExecuteSQL(const QString& sql) override
    {
        executed << sql;
        TqzQuery query;
        query.setConnection(m_connection);
        query.setSQL(sql);
        query.execSQL();
    }
    void actNewExecute(int) override {}
    bool HasObjectEditor(int) const override { return false; }
    void FormActivate() override {}
    void SetShortCut() override {}
    bool chkDirObjGrant() override { return false; }

    // Plain and writable so that a test can pose as another server; the version 9 LOB test sets
    // 90200 before it opens its frame.
    int dbVer = 190000;
    QStringList executed;

private:
    TqzConnection* m_connection;
};

// Answers the frame from public fields that the tests change at will, even between two openings of
// one frame. The row limit is text, and an empty one means no limit. Reload requests are merely
// counted, and the window stays null unless a fixture supplies one.
class TestHost : public IDataFrameHost
{
public:
    TDataHostKind DataHostKind() const override { return kind; }
    QString RecordLimitText() const override { return limit; }
    IObjectWindow* ObjectWindow() const override { return window; }
    void ReloadData() override { ++reloads; }

    TDataHostKind kind = TDataHostKind::SQLWindow;
    QString limit;
    IObjectWindow* window = nullptr;
    int reloads = 0;
};

// Fixture for a frame over a four-row FRUIT table. The tests go through make() and openFrame(),
// act by mouse, button or direct call, and then compare the query, the drawn pixels or the
// collected messages. Dialogs never wait for a user, because a prompter installed in SetUp()
// answers them.
class DataFrame : public dbtest::SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE FRUIT (NAME VARCHAR2(20), PRICE NUMBER(6,2), NOTE CLOB)");
        exec("INSERT INTO FRUIT VALUES ('apple', 0.5, 'crisp')");
        exec("INSERT INTO FRUIT VALUES ('pear', 3, NULL)");
        // The gaps are deliberate: fig has no PRICE and pear has no NOTE, which gives the sort,
        // drawing and aggregate tests a NULL number and a NULL CLOB.
        exec("INSERT INTO FRUIT VALUES ('fig', NULL, 'soft')");
        exec("INSERT INTO FRUIT VALUES ('kiwi', 2, 'green')");
        // The editing tests look at the table from a second connection, which would not see
        // uncommitted rows.
        exec("COMMIT");
        // Copies the complete option object before anything is changed, so TearDown() can restore
        // it whatever a test has set.
        saved = AppOption;
        // Files the frame writes end up under the temporary directory of this test. The
        // subdirectory itself is not created here, so a test that puts a file there first has to
        // make it.
        AppOption.TempDir = work.path() + QStringLiteral("/temp/");
        AppOption.ShowNull = true;
        AppOption.AddStripe = false;
        AppOption.DataShowMode = 0;
        AppOption.UpdateMode = false;
        // Message boxes are recorded with text and icon and answered with the current value of
        // answer. Other dialogs go to the editor callback, or are rejected if the test has set
        // none.
        previous = SetPrompter([this](QDialog& dialog) {
            auto* box = qobject_cast<TqzMessageDialog*>(&dialog);
            if (!box)
                return editor ? editor(dialog) : int(QDialog::Rejected);
            messages << box->text();
            icons << box->iconKind();
            return answer;
        });
    }
    void TearDown() override
    {
        // The frame goes first, while the prompter, the options and the connection it works with
        // are still in place.
        frame.reset();
        SetPrompter(previous);
        AppOption = saved;
        SampleFixture::TearDown();
    }

    // Builds a frame for the given kind of host and gives both of its queries the connection. On a
    // repeated call the new frame is constructed before the old one is destroyed, because the
    // assignment happens last. The default table name also decides which width file would belong
    // to the frame.
    void make(TDataHostKind kind, const QString& tableName = QStringLiteral("SQL"))
    {
        host.kind = kind;
        frame = std::make_unique<TfraData>(&host);
        frame->qryData().setConnection(main.get());
        frame->qryLob().setConnection(main.get());
        frame->setTableName(tableName);
        frame->resize(900, 300);
        frame->show();
    }
    // The order is fixed: the statement, then Prepare(), then Open(). Tests that bind values spell
    // the three calls out so that they can set the parameters between the last two.
    void openFrame(const QString& sql)
    {
        frame->setSQL(sql);
        frame->Prepare();
        frame->Open();
    }
    // The values of one field, record by record; the current record stays.
    QStringList values(int field)
    {
        TqzQuery& query = frame->qryData();
        const int current = query.recordIndex();
        // The loop runs up to recordCount(), so the remaining rows are fetched beforehand.
        query.fetchAll();
        QStringList result;
        for (int i = 0; i < query.recordCount(); ++i) {
            query.moveTo(i);
            // NULL gets a text of its own so that an expectation can tell it from an empty string.
            result << (query.fields(field).isNull() ? QStringLiteral("<null>")
                                                    : query.fields(field).asString());
        }
        query.moveTo(current);
        return result;
    }
    // Clicks with real mouse events. The column counts the data columns as they stand on screen;
    // IndicatorOffset() skips the leading indicator column, and row 0 is the title row.
    void clickTitle(TqzDBGridV& grid, int dataCol)
    {
        const QRect title = grid.GetCellRect(dataCol + grid.IndicatorOffset(), 0);
        QTest::mouseClick(&grid, Qt::LeftButton, {}, title.center());
    }

    QTemporaryDir work;
    TqzOption saved;
    TqzPrompter previous;
    TestHost host;
    std::unique_ptr<TfraData> frame;
    QStringList messages;
    QList<TqzMessageDialog::Icon> icons;
    int answer = IDOK;
    // The callback's return value becomes the dialog's result, so it decides between accepted and
    // rejected.
    std::function<int(QDialog&)> editor; // operates the string and LOB editors
};

// --- statement, limit and opening -------------------------------------------------------------

TEST_F(DataFrame, ANewFrameShowsTheRecordGridWithEveryDataActionDisabled)
{
    make(TDataHostKind::SQLWindow);
    EXPECT_TRUE(frame->GridType());
    EXPECT_TRUE(frame->grdData1()->isVisible());
    EXPECT_FALSE(frame->grdData2()->isVisible());
    EXPECT_FALSE(frame->btnFirst()->isEnabled());
    EXPECT_FALSE(frame->mnuSort()->isEnabled());
    EXPECT_FALSE(frame->mnuAggregate(TDataAggregate::Sum)->isEnabled());
    openFrame("SELECT NAME FROM FRUIT");
    EXPECT_TRUE(frame->btnFirst()->isEnabled());
    EXPECT_TRUE(frame->mnuAggregate(TDataAggregate::Sum)->isEnabled());
}

TEST_F(DataFrame, TheEditorsDataPageLimitsTheRowsAndSortsInsideTheLimit)
{
    host.limit = QStringLiteral("2");
    make(TDataHostKind::ViewEditor, QStringLiteral("SCOTT.FRUIT"));
    // The trailing comment matters here: left in the statement, it would swallow the closing
    // bracket of the row limit if that followed on the same line. The expected text has neither
    // the comment nor the risk, as a line break follows too.
    openFrame("SELECT NAME, PRICE FROM FRUIT -- all of them");
    EXPECT_EQ(frame->qryData().sql(),
              QStringLiteral("SELECT * FROM (SELECT NAME, PRICE FROM FRUIT \r\n) WHERE ROWNUM <= 2"));
    EXPECT_EQ(frame->qryData().recordCount(), 2);
    // The global flag has to be down again once the opening is over; the test of a refused
    // statement checks the same for the failing path.
    EXPECT_FALSE(UserQueryOpening);

    clickTitle(*frame->grdData1(), 0);
    EXPECT_EQ(frame->qryData().sql(),
              QStringLiteral(
                  "SELECT * FROM (SELECT NAME, PRICE FROM FRUIT \r\n ORDER BY 1\r\n) WHERE ROWNUM <= 2"));
    // Shows that the sort runs before the limit. Sorting the four names gives apple, fig, kiwi,
    // pear, of which the first two remain; sorting after the limit could only reorder whichever
    // two rows had been cut off.
    EXPECT_EQ(values(0), QStringList({"apple", "fig"}));
}

TEST_F(DataFrame, WithoutALimitOrOnTheSqlWindowNoRowLimitApplies)
{
    make(TDataHostKind::TableEditor, QStringLiteral("SCOTT.FRUIT"));
    openFrame("SELECT NAME FROM FRUIT");
    EXPECT_EQ(frame->qryData().sql(), QStringLiteral("SELECT NAME FROM FRUIT\r\n"));
    host.limit = QStringLiteral("1");
    // The same frame is prepared again after its host has changed kind, so the kind is asked for
    // anew and not remembered from construction. The limit of 1 is ignored and four records
    // arrive.
    host.kind = TDataHostKind::SQLWindow;
    frame->Prepare();
    frame->Open();
    EXPECT_EQ(frame->qryData().recordCount(), 4);
}

TEST_F(DataFrame, ARefusedStatementIsShownAndEndsQuietlyWithTheFrameClosed)
{
    make(TDataHostKind::SQLWindow);
    frame->setSQL("SELECT NOPE FROM FRUIT");
    frame->Prepare();
    // The server's error is shown once as a message, and what leaves Open() is EAbort, so a caller
    // can stop without reporting it a second time.
    EXPECT_THROW(frame->Open(), EAbort);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith("ORA-")) << messages.first().toStdString();
    EXPECT_EQ(icons.first(), TqzMessageDialog::Icon::Error);
    EXPECT_FALSE(frame->qryData().active());
    EXPECT_FALSE(frame->btnNext()->isEnabled());
    EXPECT_FALSE(UserQueryOpening);
}

// --- the title-click sort -----------------------------------------------------------------------

TEST_F(DataFrame, TitleClicksSortAscendingThenDescendingAndAnotherColumnRestarts)
{
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME, PRICE, NOTE FROM FRUIT");
    TqzDBGridV& grid = *frame->grdData1();

    // Column 1 on screen is the second item of the statement, and the sort is kept as its
    // one-based position, hence "2".
    clickTitle(grid, 1);
    EXPECT_EQ(frame->Sort(), "2");
    EXPECT_FALSE(frame->Desc());
    // Oracle puts NULL last when ascending and first when descending, which is why fig ends the
    // list here and leads it after the second click.
    EXPECT_EQ(values(1), QStringList({"0.5", "2", "3", "<null>"}));

    clickTitle(grid, 1);
    EXPECT_TRUE(frame->Desc());
    EXPECT_EQ(values(0), QStringList({"fig", "pear", "kiwi", "apple"}));

    clickTitle(grid, 0);
    EXPECT_EQ(frame->Sort(), "1");
    EXPECT_FALSE(frame->Desc());
    EXPECT_EQ(values(0), QStringList({"apple", "fig", "kiwi", "pear"}));

    // The CLOB column's title sorts nothing.
    const QString before = frame->qryData().sql();
    // Oracle cannot order by a CLOB, so this click has to leave both the remembered sort and the
    // statement as they were.
    clickTitle(grid, 2);
    EXPECT_EQ(frame->Sort(), "1");
    EXPECT_EQ(frame->qryData().sql(), before);

    // A new statement from the host forgets the sort.
    frame->setSQL("SELECT NAME FROM FRUIT");
    EXPECT_TRUE(frame->Sort().isEmpty());
}

TEST_F(DataFrame, SortingKeepsTheValuesTheHostBound)
{
    make(TDataHostKind::SQLWindow);
    frame->setSQL("SELECT NAME, PRICE FROM FRUIT WHERE PRICE >= :LOW");
    frame->Prepare();
    // Bound after Prepare() and before Open(), as a host does it.
    frame->qryData().paramByName("LOW").setAsFloat(1);
    frame->Open();
    EXPECT_EQ(values(0).size(), 2);

    // A title click changes the statement and opens it again, so the bound value has to be carried
    // over each time. With LOW at 1, pear (3) and kiwi (2) qualify, and the second click puts them
    // in descending order.
    clickTitle(*frame->grdData1(), 1);
    clickTitle(*frame->grdData1(), 1);
    EXPECT_EQ(values(0), QStringList({"pear", "kiwi"}));
    EXPECT_EQ(frame->qryData().paramByName("LOW").value().toDouble(), 1.0);
}

TEST_F(DataFrame, TheTransposedGridSortsByARowTitleAndTheColumnMenuSortsItsColumn)
{
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME, PRICE FROM FRUIT");
    frame->btnGridType()->click();
    ASSERT_FALSE(frame->GridType());
    // In the transposed grid a row stands for a field, so row 1 is PRICE and its title takes the
    // part of a column title.
    frame->grdData2TitleClick(&frame->grdData2()->Rows().GetRow(1));
    EXPECT_EQ(values(1).first(), "0.5");
    frame->SelectedRow = &frame->grdData2()->Rows().GetRow(1);
    // The column menu works on the remembered row. PRICE is already sorted ascending, so the same
    // column again turns to descending and the NULL comes first.
    frame->mnuSortClick();
    EXPECT_TRUE(frame->Desc());
    EXPECT_EQ(values(1).first(), "<null>");
}

// --- cells --------------------------------------------------------------------------------------

TEST_F(DataFrame, CellTextFollowsTheFieldsType)
{
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME, PRICE, NOTE FROM FRUIT ORDER BY NAME");
    TqzQuery& query = frame->qryData();
    struct Case
    {
        int record;
        int field;
        const char* text;
        bool isNull;
        bool right;
    };
    // Records are numbered in NAME order: 0 is apple, 1 fig, 2 kiwi and 3 pear. That makes record
    // 1, field 1 the missing price of fig and record 3, field 2 the missing note of pear.
    const Case cases[] = {
        {0, 0, "apple", false, false}, // string
        {0, 1, "0.5", false, true},    // ".5" gets its zero, numbers stand right
        {1, 1, "", true, false},       // a NULL number stays at the left
        {0, 2, "crisp", false, false}, // CLOB text
        {3, 2, "", true, false},       // a NULL CLOB shows nothing
    };
    for (const Case& c : cases) {
        query.moveTo(c.record);
        const TDataCellText cell = DataCellText(query.fields(c.field));
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text)) << c.record << "/" << c.field;
        EXPECT_EQ(cell.isNull, c.isNull) << c.record << "/" << c.field;
        EXPECT_EQ(cell.rightAligned, c.right) << c.record << "/" << c.field;
    }
}

// The columns of a cell's pixels that differ from its background, leftmost and rightmost.
QPair<int, int> InkSpan(const QImage& image, const QRect& cell, const QColor& background)
{
    // Stays at -1 if nothing but background is found, so an empty cell yields {-1, -1}.
    int left = -1;
    int right = -1;
    // The last pixel column, the first row and the last row are left out, so anything drawn on
    // those edges is not taken for text.
    for (int x = cell.left(); x < cell.right(); ++x) {
        for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
            if (image.pixelColor(x, y) != background) {
                if (left < 0)
                    left = x;
                right = x;
                // One differing pixel is enough to count the column, so the scan goes on with the
                // next x.
                break;
            }
        }
    }
    return {left, right};
}

// Looks for an exact match. Pixels that text smoothing has blended with the background do not
// count, so at least one pixel of the text must have the full colour.
bool HasColor(const QImage& image, const QRect& cell, const QColor& color)
{
    for (int x = cell.left(); x < cell.right(); ++x)
        for (int y = cell.top(); y < cell.bottom(); ++y)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

TEST_F(DataFrame, OddRecordsAreStripedExceptWhileSelectedAndNullsAreMarkedInBlue)
{
    AppOption.AddStripe = true;
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME, PRICE FROM FRUIT ORDER BY NAME");
    TqzDBGridV& grid = *frame->grdData1();
    const QColor stripe(255, 255, 204);
    // Turns a record number into a screen row by adding the title rows. This holds while the grid
    // is not scrolled, as with the four records here.
    const auto cell = [&grid](int dataCol, int record) {
        return grid.GetCellRect(dataCol + grid.IndicatorOffset(), record + grid.TitleOffset());
    };
    QImage image = grid.grab().toImage();
    // The sample is taken one pixel inside the corner, away from the cell's edge and its text. Odd
    // is counted from one, so the striped records have the indexes 0 and 2.
    EXPECT_EQ(image.pixelColor(cell(0, 0).topLeft() + QPoint(1, 1)), stripe);
    EXPECT_NE(image.pixelColor(cell(0, 1).topLeft() + QPoint(1, 1)), stripe);
    EXPECT_EQ(image.pixelColor(cell(0, 2).topLeft() + QPoint(1, 1)), stripe);
    // fig has no price: "(NULL)" in blue.
    EXPECT_TRUE(HasColor(image, cell(1, 1), QColor(Qt::blue)));
    EXPECT_FALSE(HasColor(image, cell(1, 0), QColor(Qt::blue)));

    frame->qryData().moveTo(2);
    // Record 2 was striped a moment ago; once selected it must show the selection's colour
    // instead.
    grid.SelectedRows().setCurrentRowSelected(true);
    image = grid.grab().toImage();
    EXPECT_NE(image.pixelColor(cell(0, 2).topLeft() + QPoint(1, 1)), stripe);
}

TEST_F(DataFrame, NumbersStandRightAndTheTransposedGridAlignsByDataShowMode)
{
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME, PRICE FROM FRUIT ORDER BY NAME");
    TqzDBGridV& grid = *frame->grdData1();
    const QRect price = grid.GetCellRect(1 + grid.IndicatorOffset(), grid.TitleOffset());
    const QImage image = grid.grab().toImage();
    // The background is read from the cell itself instead of being assumed, so the measurement
    // does not depend on the palette in use.
    const auto span = InkSpan(image, price, image.pixelColor(price.topLeft() + QPoint(1, 1)));
    EXPECT_GT(span.first, price.center().x()) << "0.5 stands at the right";
    EXPECT_GE(span.second, price.right() - 6);

    frame->btnGridTypeClick();
    TqzDBGridH& transposed = *frame->grdData2();
    // Rows and columns change places here: the title offset counts columns and the indicator
    // offset counts rows. The cell is the NAME of the first record, and the one below it is its
    // PRICE.
    const QRect name = transposed.GetCellRect(transposed.TitleOffset(), transposed.IndicatorOffset());
    // Sets the mode and grabs the grid again without telling the frame, so the test also requires
    // that the option is read while painting.
    const auto inkOf = [&](int mode) {
        AppOption.DataShowMode = mode;
        const QImage shot = transposed.grab().toImage();
        return InkSpan(shot, name, shot.pixelColor(name.topLeft() + QPoint(1, 1)));
    };
    EXPECT_LT(inkOf(0).first, name.left() + 6) << "text stays at the left";
    EXPECT_GT(inkOf(2).first, name.center().x() - 10) << "mode 2 right-aligns every cell";
    EXPECT_GE(inkOf(2).second, name.right() - 6);
    const QRect number = transposed.GetCellRect(transposed.TitleOffset(), transposed.IndicatorOffset() + 1);
    AppOption.DataShowMode = 1;
    const QImage shot = transposed.grab().toImage();
    EXPECT_LT(InkSpan(shot, number, shot.pixelColor(number.topLeft() + QPoint(1, 1))).first,
              number.left() + 6)
        << "mode 1 left-aligns numbers too";
}

// --- toggles and navigation ---------------------------------------------------------------------

TEST_F(DataFrame, TheDirectionToggleSwitchesGridsOnTheSameRecord)
{
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME, NOTE FROM FRUIT ORDER BY NAME");
    // Two steps from record 0 lead to record 2, a position that a switch which reopened or rewound
    // the query would lose.
    frame->btnNext()->click();
    frame->btnNext()->click();
    frame->btnGridType()->click();
    EXPECT_FALSE(frame->grdData1()->isVisible());
    EXPECT_TRUE(frame->grdData2()->isVisible());
    EXPECT_EQ(frame->qryData().recordIndex(), 2);
    // Row 1 is NOTE, a CLOB, and its button must also be present in the transposed grid.
    EXPECT_EQ(frame->grdData2()->Rows().GetRow(1).ButtonStyle(), TColumnButtonStyle::cbsEllipsis);
    frame->btnLast()->click();
    EXPECT_EQ(frame->qryData().recordIndex(), 3);
    frame->btnFirst()->click();
    EXPECT_EQ(frame->qryData().recordIndex(), 0);
}

TEST_F(DataFrame, ATitleClickAfterAColumnMoveSortsByThatColumn)
{
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME, PRICE FROM FRUIT");
    TqzDBGridV& grid = *frame->grdData1();
    // Moves PRICE to the front. Position 0 on screen is now item 2 of the statement, so the sort
    // has to go by the column's field and not by where the title stands.
    grid.Columns().GetColumn(1).setIndex(0);
    ASSERT_EQ(grid.Columns().GetColumn(0).Field()->fieldName(), "PRICE");
    clickTitle(grid, 0);
    EXPECT_EQ(values(0), QStringList({"apple", "kiwi", "pear", "fig"})) << "sorted by PRICE";
}

// The warning says why the query cannot be written; a sort on several keys can be.
TEST_F(DataFrame, TheEditToggleOnAResultThatCannotBeWrittenIsReleasedWithAWarning)
{
    const struct
    {
        const char* sql;
        const char* why; // nullptr: writable
    } cases[] = {
        {"SELECT F.NAME FROM FRUIT F, FRUIT G WHERE F.NAME = G.NAME", "複数の表を結合しています。"},
        {"SELECT UPPER(NAME) FROM FRUIT ORDER BY 1",
         "表の列でない項目(式、関数、DISTINCT など)を選択しています。"},
        {"SELECT NAME FROM (SELECT NAME FROM FRUIT) ORDER BY NAME",
         "FROM 句が表ではありません(副問合せなど)。"},
        {"SELECT NAME FROM FRUIT WHERE NAME > 'a' GROUP BY NAME", "GROUP を含みます。"},
        {"SELECT NAME, PRICE FROM FRUIT ORDER BY PRICE, NAME DESC", nullptr},
    };
    // Each statement gets a new frame, so the toggle starts released and no sort or error is
    // carried over from the previous case.
    for (const auto& c : cases) {
        make(TDataHostKind::SQLWindow);
        openFrame(c.sql);
        messages.clear();
        EXPECT_FALSE(frame->grdData1()->options() & dgEditing);
        frame->btnUpdate()->click();
        // A refusal must not cost the user the result: the query is still open whether or not it
        // could be made writable.
        EXPECT_TRUE(frame->qryData().active()) << c.sql;
        if (!c.why) {
            EXPECT_TRUE(frame->btnUpdate()->isChecked()) << c.sql;
            EXPECT_TRUE(frame->qryData().canModify()) << c.sql;
            EXPECT_EQ(messages, QStringList()) << c.sql;
            continue;
        }
        EXPECT_FALSE(frame->btnUpdate()->isChecked()) << c.sql;
        // The message is a fixed sentence followed by the reason on a new line, so each case
        // checks that its own reason was found.
        EXPECT_EQ(messages, QStringList{QStringLiteral("この結果セットには書き込み出来ません。\r\n") +
                                        QString::fromUtf8(c.why)})
            << c.sql;
    }
}

TEST_F(DataFrame, TheEditToggleMakesTheEditorsResultWritable)
{
    make(TDataHostKind::TableEditor, QStringLiteral("SCOTT.FRUIT"));
    openFrame("SELECT NAME, PRICE, ROWID FROM FRUIT");
    // Selecting ROWID alone does not make the result writable; that takes the toggle.
    EXPECT_FALSE(frame->qryData().canModify());
    frame->btnUpdate()->click();
    EXPECT_TRUE(frame->btnUpdate()->isChecked());
    EXPECT_TRUE(frame->qryData().canModify());
    EXPECT_TRUE(frame->grdData1()->options() & dgEditing);
    EXPECT_TRUE(messages.isEmpty());
    // The table editor's ROWID column is hidden.
    EXPECT_FALSE(frame->qryData().fields(2).visible());
}

// --- column widths ------------------------------------------------------------------------------

TEST_F(DataFrame, TheTableEditorRestoresAndSavesColumnWidthsBesideTheWhereHistory)
{
    // The option counts characters: a column without a stored width may be as wide as three
    // letters A in the grid's font.
    AppOption.DataColWidthV = 3;
    const QString path = TDataColumnWidthFile::PathOf(QStringLiteral("SCOTT.FRUIT"));
    ASSERT_TRUE(QDir().mkpath(AppOption.TempDir));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file serves two purposes. Its first section holds remembered WHERE conditions, the
        // other two the widths for the two grids, and saving the widths must leave the conditions
        // alone.
        file.write("[WHERE]\n00=NAME = 'x'\n\n[COLWIDTH_V]\nNAME=77\n\n[COLWIDTH_H]\n(ALL)=123\n");
    }
    make(TDataHostKind::TableEditor, QStringLiteral("SCOTT.FRUIT"));
    openFrame("SELECT NAME, PRICE, ROWID FROM FRUIT");
    TDBGridColumns& columns = frame->grdData1()->Columns();
    // A stored width wins over the cap.
    EXPECT_EQ(columns.GetColumn(0).Width(), 77);
    const int cap = QFontMetrics(frame->grdData1()->font()).horizontalAdvance(QStringLiteral("AAA"));
    EXPECT_EQ(columns.GetColumn(1).Width(), cap) << "an unstored column is capped";
    // The transposed grid has one width for its records, stored under (ALL) and not under a column
    // name.
    EXPECT_EQ(frame->grdData2()->defaultColWidth(), 123);

    // PRICE had no entry in the file. After the save it has one, next to the unchanged 77 of NAME.
    columns.GetColumn(1).SetWidth(55);
    frame->Prepare(); // closes, which saves
    const TDataColumnWidthFile saved(path);
    EXPECT_EQ(saved.Width("COLWIDTH_V", "NAME"), 77);
    EXPECT_EQ(saved.Width("COLWIDTH_V", "PRICE"), 55);
    EXPECT_EQ(saved.Width("COLWIDTH_H", "(ALL)"), 123);
    QStringList where;
    LoadWhereHistory("SCOTT", "FRUIT", where);
    EXPECT_EQ(where, QStringList({"NAME = 'x'"}));
}

TEST_F(DataFrame, OtherHostsOnlyCapWidthsAndStoreNothing)
{
    AppOption.DataColWidthV = 2;
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME FROM FRUIT");
    EXPECT_EQ(frame->grdData1()->Columns().GetColumn(0).Width(),
              QFontMetrics(frame->grdData1()->font()).horizontalAdvance(QStringLiteral("AA")));
    // Closes the frame, which is the moment when the table editor would save; here no file may
    // appear.
    frame->Prepare();
    EXPECT_FALSE(QFile::exists(TDataColumnWidthFile::PathOf("SQL")));
}

TEST_F(DataFrame, AHundredColumnsKeepTheirWidthsUnlessTheOptionSaysOtherwise)
{
    AppOption.DataColWidthV = 1;
    QStringList items;
    // A hundred columns is the count at which the cap of one letter is no longer applied, so
    // column 0 stays wider than a single A.
    for (int i = 0; i < 100; ++i)
        items << QStringLiteral("'abcdefgh' C%1").arg(i);
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT " + items.join(", ") + " FROM DUAL");
    const int one = QFontMetrics(frame->grdData1()->font()).horizontalAdvance(QStringLiteral("A"));
    EXPECT_GT(frame->grdData1()->Columns().GetColumn(0).Width(), one);
    AppOption.Draw100ColOver = true;
    // The changed option takes effect when the statement is opened again, hence the second
    // Prepare() and Open().
    frame->Prepare();
    frame->Open();
    EXPECT_EQ(frame->grdData1()->Columns().GetColumn(0).Width(), one);
}

// --- popup menus and aggregates -----------------------------------------------------------------

TEST_F(DataFrame, EachGridOffersItsMenusByMouseZone)
{
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME, PRICE FROM FRUIT");
    TqzDBGridV& grid = *frame->grdData1();
    // Three zones are probed: x = 5 lies on the indicator and gives the record menu, y = 5 lies on
    // the title and gives the column menu, and a point over the data gives neither.
    EXPECT_EQ(frame->PopupMenuAt(grid, QPoint(5, 40)), frame->popRecord());
    EXPECT_EQ(frame->PopupMenuAt(grid, QPoint(60, 5)), frame->popColumn());
    EXPECT_EQ(frame->PopupMenuAt(grid, QPoint(60, 40)), nullptr);

    TqzDBGridH& transposed = *frame->grdData2();
    // In the transposed grid the zones swap: the top edge belongs to records and the left edge to
    // columns. The last probe starts from the width of column 0 to be sure of landing on data.
    EXPECT_EQ(frame->PopupMenuAt(transposed, QPoint(200, 5)), frame->popRecord());
    EXPECT_EQ(frame->PopupMenuAt(transposed, QPoint(5, 40)), frame->popColumn());
    EXPECT_EQ(frame->PopupMenuAt(transposed, QPoint(transposed.ColWidths(0) + 20, 40)), nullptr);

    frame->btnUpdate()->hide();
    EXPECT_EQ(frame->PopupMenuAt(grid, QPoint(60, 5)), nullptr);
}

TEST_F(DataFrame, TheColumnMenuRemembersTheColumnUnderTheRightClick)
{
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME, PRICE FROM FRUIT");
    TqzDBGridV& grid = *frame->grdData1();
    const QRect title = grid.GetCellRect(1 + grid.IndicatorOffset(), 0);
    QTest::mouseClick(&grid, Qt::RightButton, {}, title.center());
    // The popup handler is called directly after the right click. It has to find the column from
    // that click, as nothing else has named one.
    frame->popColumnPopup();
    ASSERT_NE(frame->SelectedColumn, nullptr);
    EXPECT_EQ(frame->SelectedColumn->FieldName(), "PRICE");
}

TEST_F(DataFrame, AggregatesCoverTheWholeStatementAndSayWhenThereIsNothing)
{
    // The grid is limited to one record, but the aggregates must ignore this: the sum 5.5 is 0.5 +
    // 3 + 2 from the complete table.
    host.limit = QStringLiteral("1");
    make(TDataHostKind::TableEditor, QStringLiteral("SCOTT.FRUIT"));
    openFrame("SELECT NAME, PRICE, ROWID FROM FRUIT");
    // A statement that ends with ";" is aggregated without it.
    frame->setSQL("SELECT NAME, PRICE, ROWID FROM FRUIT;\n");
    frame->SelectedColumn = &frame->grdData1()->Columns().GetColumn(1);
    // Works from the statement the frame holds, which was replaced above without being opened
    // again. The count is 3 and not 4, because a NULL price is not counted.
    frame->ShowAggregate(TDataAggregate::Sum);
    frame->ShowAggregate(TDataAggregate::Count);
    frame->ShowAggregate(TDataAggregate::Max);
    EXPECT_EQ(messages,
              QStringList({"\"PRICE\"列の合計 = 5.5", "\"PRICE\"列の件数 = 3", "\"PRICE\"列の最大 = 3"}));
    EXPECT_EQ(icons.first(), TqzMessageDialog::Icon::None);

    messages.clear();
    frame->setSQL("SELECT NAME, PRICE FROM FRUIT WHERE NAME = 'none'");
    frame->ShowAggregate(TDataAggregate::Count);
    // Over no rows a count is still a proper answer, 0, while an average is NULL. The latter is
    // therefore reported as a warning and ends in EAbort.
    EXPECT_THROW(frame->ShowAggregate(TDataAggregate::Average), EAbort);
    EXPECT_EQ(messages, QStringList({"\"PRICE\"列の件数 = 0", "レコードがありません"}));
    EXPECT_EQ(icons.last(), TqzMessageDialog::Icon::Warning);

    messages.clear();
    frame->setSQL("SELECT NAME, PRICE FROM FRUIT -- a note");
    frame->ShowAggregate(TDataAggregate::Min);
    EXPECT_EQ(messages, QStringList({"集計情報を求めることができません。"}));
}

TEST_F(DataFrame, AnAggregateOfAColumnWhoseNameNeedsQuotingQuotesIt)
{
    exec("CREATE TABLE \"odd-table\" (\"low sal\" NUMBER)");
    exec("INSERT INTO \"odd-table\" VALUES (4)");
    exec("INSERT INTO \"odd-table\" VALUES (6)");
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT * FROM \"odd-table\"");
    frame->SelectedColumn = &frame->grdData1()->Columns().GetColumn(0);
    // The name contains a space, so the built statement works only if the column is quoted: (4 +
    // 6) / 2 = 5.
    frame->ShowAggregate(TDataAggregate::Average);
    EXPECT_EQ(messages, QStringList({"\"low sal\"列の平均 = 5"}));
}

// --- record editing -------------------------------------------------------------------------------

class DataFrameEditing : public DataFrame
{
protected:
    // The base comes first because it creates the database and the main connection that this part
    // builds on. The second session shows what has been committed, and the host gets a window so
    // that the frame can reach the server version and COMMIT.
    void SetUp() override
    {
        DataFrame::SetUp();
        other = connect("SCOTT");
        window = std::make_unique<TestObjectWindow>(main.get());
        host.window = window.get();
    }
    void TearDown() override
    {
        // The frame is destroyed before the second connection is closed and before the base cleans
        // up. The base resets the frame as well, which then has no effect.
        frame.reset();
        other.reset();
        DataFrame::TearDown();
    }
    void openWritable(const QString& sql, TDataHostKind kind = TDataHostKind::TableEditor,
                      const QString& table = QStringLiteral("SCOTT.FRUIT"))
    {
        make(kind, table);
        openFrame(sql);
        frame->btnUpdate()->click();
        // An ASSERT in a helper returns from the helper only. If the result is not writable, the
        // failure is recorded but the calling test carries on.
        ASSERT_TRUE(frame->qryData().canModify());
    }
    // Asks through the second connection, so changes that are merely posted on the main one do not
    // appear.
    QStringList committedNames() { return rows(*other, "SELECT NAME FROM FRUIT ORDER BY NAME"); }

    std::unique_ptr<TqzConnection> other;
    std::unique_ptr<TestObjectWindow> window;
};

TEST_F(DataFrameEditing, DeleteWithoutSelectionDeletesTheCurrentRecordAndCommitsByTheOption)
{
    AppOption.UpdateToCommit = true;
    openWritable("SELECT NAME, PRICE, ROWID FROM FRUIT ORDER BY NAME");
    EXPECT_TRUE(frame->btnDel()->isEnabled());
    // Record 1 in NAME order is fig, the name missing from the expected list.
    frame->qryData().moveTo(1);
    frame->btnDel()->click();
    EXPECT_EQ(messages, QStringList({"レコードを削除しますか？"}));
    EXPECT_EQ(icons.first(), TqzMessageDialog::Icon::Question);
    EXPECT_EQ(committedNames(), QStringList({"apple", "kiwi", "pear"}));
    // Auto-commit is on for the delete alone and must not stay on for statements that follow.
    EXPECT_FALSE(main->autoCommit());
}

TEST_F(DataFrameEditing, CancelInTheConfirmationDeletesNothing)
{
    openWritable("SELECT NAME, PRICE, ROWID FROM FRUIT ORDER BY NAME");
    answer = IDCANCEL;
    frame->btnDel()->click();
    EXPECT_EQ(frame->qryData().recordCount(), 4);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM FRUIT"), QStringList({"4"}));
}

TEST_F(DataFrameEditing, DeleteWithSelectedRecordsDeletesThemAllAndReReads)
{
    AppOption.UpdateToCommit = false;
    openWritable("SELECT NAME, PRICE, ROWID FROM FRUIT ORDER BY NAME");
    TqzDBGridV& grid = *frame->grdData1();
    // Picks apple and kiwi, which are not neighbours, so the deletion has to handle a selection
    // with a gap.
    for (int record : {0, 2}) {
        frame->qryData().moveTo(record);
        grid.SelectedRows().setCurrentRowSelected(true);
    }
    frame->btnDel()->click();
    EXPECT_TRUE(frame->qryData().active());
    EXPECT_EQ(values(0), QStringList({"fig", "pear"}));
    // Read on the main connection, which sees its own uncommitted deletes; the second connection
    // still counts four.
    EXPECT_EQ(rows("SELECT NAME FROM FRUIT ORDER BY NAME"), QStringList({"fig", "pear"}));
    EXPECT_EQ(committedNames().size(), 4) << "without UpdateToCommit the deletes wait for a commit";
    EXPECT_FALSE(main->autoCommit());
    EXPECT_FALSE(frame->qryData().controlsDisabled());
}

TEST_F(DataFrameEditing, InsertAddsAnEmptyRecordAtTheCurrentPosition)
{
    openWritable("SELECT NAME, PRICE, ROWID FROM FRUIT ORDER BY NAME");
    frame->qryData().moveTo(1);
    frame->grdData1()->SelectedRows().setCurrentRowSelected(true);
    frame->btnIns()->click();
    EXPECT_EQ(frame->qryData().state(), TDataSetState::dsInsert);
    // The new record takes the place of the current one, index 1, instead of being appended.
    // Inserting also drops the selection made just before.
    EXPECT_EQ(frame->qryData().recordIndex(), 1);
    EXPECT_EQ(frame->grdData1()->SelectedRows().Count(), 0);
}

TEST_F(DataFrameEditing, TheRecordMenuCopiesAndPastesThroughTheFocusedControl)
{
    openWritable("SELECT NAME, PRICE, ROWID FROM FRUIT ORDER BY NAME");
    TqzDBGridV& grid = *frame->grdData1();
    // The menu sends its request to whichever control has the focus, and Qt reports a focused
    // control only in an active window. Without these steps the copy and the paste would find no
    // target.
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    grid.setFocus();
    frame->qryData().moveTo(3);
    grid.SelectedRows().setCurrentRowSelected(true);
    // Emptied first, so that the text found afterwards can only come from this copy.
    QApplication::clipboard()->clear();
    frame->mnuCopyClick();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("pear"))
        << QApplication::clipboard()->text().toStdString();

    // Records on the clipboard reach the grid's editor, which makes new records of them.
    grid.SelectedRows().Clear();
    QApplication::clipboard()->setText("plum\t4\r\nlime\t1\r\n");
    frame->mnuPasteClick();
    EXPECT_TRUE(frame->grdData1()->EditorMode());
    EXPECT_EQ(rows("SELECT PRICE FROM FRUIT WHERE NAME = 'lime'"), QStringList({"1"}));
}

TEST_F(DataFrameEditing, PastedRecordsCarryThePastedValueInTheColumnOfTheCursor)
{
    AppOption.UpdateToCommit = true;
    openWritable("SELECT NAME, PRICE, ROWID FROM FRUIT ORDER BY NAME");
    TqzDBGridV& grid = *frame->grdData1();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    grid.setFocus();
    frame->qryData().moveTo(3); // pear, 3
    // The cursor stands on PRICE of pear, whose value is 3. If the cell editor wrote its own text
    // back while the records are pasted, plum and lime would receive that instead of 4 and 1.
    grid.setSelectedIndex(1);
    QApplication::clipboard()->setText("plum\t4\r\nlime\t1\r\n");
    frame->mnuPasteClick();
    // Oracle writes 0.5 as .5 when it turns the number into text, and fig's NULL price adds
    // nothing after the slash.
    EXPECT_EQ(rows(*other, "SELECT NAME || '/' || PRICE FROM FRUIT ORDER BY NAME"),
              QStringList({"apple/.5", "fig/", "kiwi/2", "lime/1", "pear/3", "plum/4"}));
}

TEST_F(DataFrameEditing, ATitleClickPostsTheValueBeingTypedBeforeItSorts)
{
    AppOption.UpdateToCommit = true;
    openWritable("SELECT NAME, PRICE, ROWID FROM FRUIT ORDER BY NAME");
    TqzDBGridV& grid = *frame->grdData1();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    grid.setFocus();
    // A click on the PRICE cell of the first record opens the in-place editor there, which the
    // next steps type into.
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      grid.GetCellRect(1 + grid.IndicatorOffset(), grid.TitleOffset()).center());
    ASSERT_EQ(frame->qryData().fieldByName("NAME").asString(), "apple");
    QLineEdit* cell = grid.InplaceEditor();
    ASSERT_TRUE(cell->isVisible());
    cell->selectAll();
    QTest::keyClicks(cell, "9");
    // The 9 exists only in the editor at this point. Sorting opens the query again, so the value
    // has to be posted before, or it would be lost. Apple then sorts as 9, behind kiwi (2) and
    // pear (3) and ahead of the NULL of fig.
    clickTitle(grid, 1);
    EXPECT_EQ(rows(*other, "SELECT PRICE FROM FRUIT WHERE NAME = 'apple'"), QStringList({"9"}));
    EXPECT_EQ(values(0), QStringList({"kiwi", "pear", "apple", "fig"}));
}

TEST_F(DataFrameEditing, TheSqlWindowWritesAQueryOfOneTableAndReleasesTheToggleOverAJoin)
{
    AppOption.UpdateToCommit = true;
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT * FROM FRUIT ORDER BY NAME");
    frame->btnUpdate()->click();
    ASSERT_TRUE(frame->btnUpdate()->isChecked());
    TqzQuery& query = frame->qryData();
    ASSERT_TRUE(query.canModify());
    // The statement did not ask for ROWID. Making it writable adds it as the last field, which is
    // needed to address the row but is not shown to the user.
    EXPECT_FALSE(query.fields(query.fieldCount() - 1).visible()) << "the ROWID added is hidden";
    EXPECT_TRUE(messages.isEmpty());
    query.moveTo(0);
    query.edit();
    query.fieldByName("PRICE").setAsString("7");
    {
        // The bracket ends with the block, after the post, so the change is committed before the
        // second connection looks for it.
        const TAutoCommitBracket bracket(main.get());
        query.post();
    }
    EXPECT_EQ(rows(*other, "SELECT PRICE FROM FRUIT WHERE NAME = 'apple'"), QStringList({"7"}));

    // A join run with the toggle down is read-only, and the toggle comes up.
    const QString join = "SELECT F.NAME, G.PRICE FROM FRUIT F, FRUIT G WHERE F.NAME = G.NAME";
    // The toggle is still down from the first half, so this opening itself asks for a writable
    // result, without a click.
    openFrame(join);
    EXPECT_FALSE(query.canModify());
    EXPECT_FALSE(frame->btnUpdate()->isChecked());
    EXPECT_FALSE(frame->grdData1()->options() & dgEditing);
}

TEST_F(DataFrameEditing, ADoubleClickOnTheCurrentCellOpensTheStringEditor)
{
    openWritable("SELECT NAME, ROWID FROM FRUIT ORDER BY NAME");
    TqzDBGridV& grid = *frame->grdData1();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    grid.setFocus();
    QString shown;
    editor = [&shown](QDialog& dialog) {
        if (auto* memo = qobject_cast<TfrmMemo*>(&dialog))
            shown = memo->txtComment()->Text();
        // Rejected, so the editor is merely looked at and the record stays untouched.
        return int(QDialog::Rejected);
    };
    const QPoint cell = grid.GetCellRect(grid.IndicatorOffset(), grid.TitleOffset()).center();
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cell);
    QLineEdit* inplace = grid.InplaceEditor();
    ASSERT_TRUE(inplace->isVisible());
    // The first click has put the in-place editor over the cell, so the double click is received
    // by that editor and not by the grid. Its position is therefore converted to the editor's
    // coordinates.
    QTest::mouseDClick(inplace, Qt::LeftButton, {}, inplace->mapFrom(&grid, cell));
    EXPECT_EQ(shown, "apple");
}

TEST_F(DataFrameEditing, TheStringEditorEditsARowOfATableWhoseNameNeedsQuoting)
{
    exec("CREATE TABLE \"odd-table\" (\"nick name\" VARCHAR2(40))");
    exec("INSERT INTO \"odd-table\" VALUES ('before')");
    exec("COMMIT");
    AppOption.UpdateToCommit = true;
    openWritable("SELECT \"nick name\", ROWID FROM \"odd-table\"", TDataHostKind::TableEditor,
                 QStringLiteral("SCOTT.odd-table"));
    bool wasReadOnly = true;
    editor = [&wasReadOnly](QDialog& dialog) {
        auto* memo = qobject_cast<TfrmMemo*>(&dialog);
        if (!memo)
            return int(QDialog::Rejected);
        // The state of the OK button serves as the sign of whether the editor allows changes.
        wasReadOnly = !memo->btnOk()->isEnabled();
        EXPECT_EQ(memo->txtComment()->Text(), "before");
        // The apostrophe has to arrive unchanged, which fails if the text is placed in a statement
        // without being bound or escaped.
        memo->txtComment()->SetText("after, with a ' quote");
        return int(QDialog::Accepted);
    };
    frame->grdData1EditButtonClick();
    EXPECT_FALSE(wasReadOnly);
    // Accepting the dialog only puts the text into the record; nothing reaches the table until the
    // post below.
    EXPECT_EQ(frame->qryData().state(), TDataSetState::dsEdit);
    {
        // The grid posts inside its auto-commit bracket.
        const TAutoCommitBracket bracket(main.get());
        frame->qryData().post();
    }
    EXPECT_EQ(rows(*other, "SELECT \"nick name\" FROM \"odd-table\""),
              QStringList({"after, with a ' quote"}));
}

TEST_F(DataFrameEditing, TheStringEditorIsReadOnlyOnTheMaterializedViewsPage)
{
    openWritable("SELECT NAME, ROWID FROM FRUIT ORDER BY NAME", TDataHostKind::MViewEditor);
    bool wasReadOnly = false;
    editor = [&wasReadOnly](QDialog& dialog) {
        auto* memo = qobject_cast<TfrmMemo*>(&dialog);
        wasReadOnly = memo && !memo->btnOk()->isEnabled();
        // Answers with acceptance on purpose: even then a read-only editor must not put the record
        // into edit mode.
        return int(QDialog::Accepted);
    };
    frame->grdData1EditButtonClick();
    EXPECT_TRUE(wasReadOnly);
    EXPECT_EQ(frame->qryData().state(), TDataSetState::dsBrowse);
}

TEST_F(DataFrameEditing, AnEmptyDateCellOpensThePickerOnTodayAndTheFirstChangeWritesIt)
{
    AppOption.DateFormat = QStringLiteral("yyyy/MM/dd");
    AppOption.TimeFormat = QStringLiteral("HH:mm:ss");
    exec("CREATE TABLE VISIT (WHO VARCHAR2(10), SEEN DATE)");
    exec("INSERT INTO VISIT VALUES ('ann', NULL)");
    exec("COMMIT");
    openWritable("SELECT WHO, SEEN, ROWID FROM VISIT", TDataHostKind::TableEditor,
                 QStringLiteral("SCOTT.VISIT"));
    TqzDBGridV& grid = *frame->grdData1();
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      grid.GetCellRect(1 + grid.IndicatorOffset(), grid.TitleOffset()).center());
    ASSERT_EQ(grid.SelectedField()->fieldName(), "SEEN");
    frame->grdData1EditButtonClick();
    QDateTimeEdit* picker = frame->dtpInputDate();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    // The time is part of the format as long as the field is empty. Once a value at midnight has
    // been set, the format shrinks to the date alone, as checked further down.
    EXPECT_EQ(picker->displayFormat(), "yyyy/MM/dd HH:mm:ss");
    const auto* calendar = picker->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible()) << "the calendar drops down";
    // The calendar sits in a popup window of its own; it is hidden here so that it does not stay
    // open while the picker is changed.
    calendar->window()->hide();

    // Stands in for picking a day. The change alone must start the edit and fill the field, before
    // the picker is closed.
    picker->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(frame->qryData().state(), TDataSetState::dsEdit);
    EXPECT_EQ(frame->qryData().fieldByName("SEEN").asDateTime().date(), QDate(2024, 2, 29));
    EXPECT_EQ(picker->displayFormat(), "yyyy/MM/dd");
    frame->dtpInputDateCloseUp();
    EXPECT_FALSE(picker->isVisible());
}

TEST(ClobPieces, TwentyFiveThousandCharactersMakeFivePieces)
{
    // Pieces hold at most 5120 characters: 4 x 5120 = 20480, which leaves 4520 for the fifth.
    const QStringList pieces = SplitClobPieces(EncodeUtf16(QString(25000, u'x'), false));
    ASSERT_EQ(pieces.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pieces.at(i).size(), 5120);
    EXPECT_EQ(pieces.at(4).size(), 4520);
    EXPECT_TRUE(SplitClobPieces(QByteArray()).isEmpty());
    // A pair of UTF-16 units stays whole.
    const QString text = QString(5119, u'x') + QString::fromUtf8("😀") + QStringLiteral("y");
    // The emoji takes two UTF-16 units, at positions 5119 and 5120, right across the limit of
    // 5120. The first piece therefore ends one unit early, at 5119, and the joined pieces still
    // give the text.
    const QStringList split = SplitClobPieces(EncodeUtf16(text, false));
    EXPECT_EQ(split.join(QString()), text);
    EXPECT_EQ(split.first().size(), 5119);
}

TEST(ClobPieces, TheStatementsQuoteTableAndColumn)
{
    // SCOTT stays bare because it is a plain upper-case name. The hyphen forces quotes on the
    // table, and the lower-case column needs them because Oracle would otherwise read it as NOTE.
    EXPECT_EQ(BuildEmptyClobStatement(QuoteTableName("SCOTT.odd-table"), QuoteIdentifier("note")),
              "UPDATE SCOTT.\"odd-table\" SET \"note\" = EMPTY_CLOB() WHERE ROWID = :c");
    EXPECT_EQ(
        BuildClobAppendBlock("T", "C", "CLOB"),
        "DECLARE  LEN INTEGER := :a;  BUFFER CLOB := :b;  CLOB_COL CLOB;BEGIN  SELECT C INTO CLOB_COL FROM T"
        "  WHERE ROWID = :c FOR UPDATE NOWAIT;  DBMS_LOB.WRITEAPPEND(CLOB_COL, LEN, BUFFER);END;");
}

TEST_F(DataFrameEditing, AClobOnAVersion9ServerIsWrittenByStatementsCommittedAndReloaded)
{
    // This version makes the frame write the CLOB by its own statements instead of through the
    // record.
    window->dbVer = 90200;
    openWritable("SELECT NAME, NOTE, ROWID FROM FRUIT ORDER BY NAME");
    EXPECT_EQ(frame->LobColumnType("NOTE"), "CLOB");
    // 25000 characters, so the value needs several pieces. The ! marks the end: reading from
    // position 24998 gives xx!, which shows that the last piece arrived in its place.
    const QString value = QString(24999, u'x') + u'!';
    bool wasReadOnly = true;
    editor = [&](QDialog& dialog) {
        auto* lob = qobject_cast<TfrmLob*>(&dialog);
        if (!lob)
            return int(QDialog::Rejected);
        wasReadOnly = !lob->btnOk()->isEnabled();
        lob->txtData()->SetText(value);
        // Clicks the real OK button so that the dialog's own handling runs, and then passes on the
        // result it has set.
        lob->btnOk()->click();
        return dialog.result();
    };
    TqzDBGridV& grid = *frame->grdData1();
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      grid.GetCellRect(1 + grid.IndicatorOffset(), grid.TitleOffset()).center());
    ASSERT_EQ(grid.SelectedField()->fieldName(), "NOTE");
    frame->grdData1EditButtonClick();
    EXPECT_FALSE(wasReadOnly);
    // The data went in by separate statements, so the frame commits through the window and asks
    // the host once to load the data again.
    EXPECT_EQ(window->executed, QStringList({"COMMIT"}));
    EXPECT_EQ(host.reloads, 1);
    EXPECT_EQ(rows(*other, "SELECT LENGTH(NOTE), SUBSTR(NOTE, 24998) FROM FRUIT WHERE NAME = 'apple'"),
              QStringList({"25000|xx!"}));
}

TEST_F(DataFrameEditing, LobsAreReadOnlyInTheSqlWindowAndOnNewerServersWrittenThroughTheRecord)
{
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT NAME, NOTE FROM FRUIT ORDER BY NAME");
    bool wasReadOnly = false;
    editor = [&wasReadOnly](QDialog& dialog) {
        auto* lob = qobject_cast<TfrmLob*>(&dialog);
        wasReadOnly = lob && !lob->btnOk()->isEnabled();
        return int(QDialog::Rejected);
    };
    frame->grdData1()->setSelectedIndex(1);
    frame->grdData1EditButtonClick();
    EXPECT_TRUE(wasReadOnly);

    // Removes the SQL window's frame before the second half, which starts afresh as a table editor
    // on the default, newer server.
    frame.reset();
    openWritable("SELECT NAME, NOTE, ROWID FROM FRUIT ORDER BY NAME");
    editor = [](QDialog& dialog) {
        auto* lob = qobject_cast<TfrmLob*>(&dialog);
        lob->txtData()->SetText("ripe");
        lob->btnOk()->click();
        return dialog.result();
    };
    frame->grdData1()->setSelectedIndex(1);
    frame->grdData1EditButtonClick();
    // The text waits in the record and is written by the ordinary post. The window has executed
    // nothing, so no COMMIT was sent on this path.
    EXPECT_EQ(frame->qryData().state(), TDataSetState::dsEdit);
    frame->qryData().post();
    EXPECT_TRUE(window->executed.isEmpty());
    EXPECT_EQ(rows("SELECT NOTE FROM FRUIT WHERE NAME = 'apple'"), QStringList({"ripe"}));
}

// A TIMESTAMP WITH TIME ZONE cell keeps its zone when another cell or its own wall time is
// edited; a zone typed after the time is taken.
// A TIMESTAMP WITH TIME ZONE shows its zone in the cells and in the cell's editor, which reads
// it back unchanged; a local or plain timestamp shows as the field's own text.
TEST_F(DataFrameEditing, ZonedTimestampsShowTheirZoneInTheGrid)
{
    exec("CREATE TABLE STAMPS (AT_TZ TIMESTAMP WITH TIME ZONE, AT_LOCAL TIMESTAMP WITH LOCAL TIME ZONE, "
         "AT_PLAIN TIMESTAMP)");
    exec("INSERT INTO STAMPS VALUES (TIMESTAMP '2026-01-01 10:00:00 Asia/Tokyo', "
         "TIMESTAMP '2026-01-01 10:00:00 +09:00', TIMESTAMP '2026-01-01 10:00:00')");
    exec("INSERT INTO STAMPS VALUES (TIMESTAMP '2026-07-01 10:30:00 -03:30', NULL, NULL)");
    exec("INSERT INTO STAMPS VALUES (TIMESTAMP '2026-08-01 00:00:00 +00:00', NULL, NULL)");
    exec("COMMIT");
    make(TDataHostKind::SQLWindow);
    // Zoned values sort by their moment in time, so the January, July and August rows come in the
    // order of the expected texts.
    openFrame("SELECT * FROM STAMPS ORDER BY AT_TZ");
    frame->btnUpdate()->click();
    ASSERT_TRUE(frame->qryData().canModify());
    TqzQuery& query = frame->qryData();
    // Named zones and offsets are both shown as they were entered. The third value is at midnight,
    // and its text has the date and the zone but no time.
    const char* const zoned[] = {"2026/01/01 10:00:00 Asia/Tokyo", "2026/07/01 10:30:00 -03:30",
                                 "2026/08/01 +00:00"};
    for (int record = 0; record < 3; ++record) {
        query.moveTo(record);
        EXPECT_EQ(DataCellText(query.fields(0)).text, QString::fromLatin1(zoned[record])) << record;
        for (int field : {1, 2})
            EXPECT_EQ(DataCellText(query.fields(field)).text, query.fields(field).asString()) << field;
    }
    // The editor of the first record's cell holds the zone; leaving it changes nothing.
    TqzDBGridV& grid = *frame->grdData1();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    grid.setFocus();
    query.moveTo(0);
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      grid.GetCellRect(grid.IndicatorOffset(), grid.TitleOffset()).center());
    QLineEdit* cell = grid.InplaceEditor();
    ASSERT_TRUE(cell->isVisible());
    EXPECT_EQ(cell->text(), QString::fromLatin1(zoned[0]));
    // Down leaves the cell with its text unchanged. The zone names read back below must be the
    // stored ones, not offsets made from them.
    QTest::keyClick(cell, Qt::Key_Down);
    EXPECT_EQ(
        rows(*other, "SELECT TO_CHAR(AT_TZ, 'YYYY-MM-DD HH24:MI TZR') FROM STAMPS ORDER BY AT_TZ"),
        QStringList({"2026-01-01 10:00 Asia/Tokyo", "2026-07-01 10:30 -03:30", "2026-08-01 00:00 +00:00"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(";").toStdString();
}

TEST_F(DataFrameEditing, ZonedTimestampsKeepTheirZoneThroughAnEdit)
{
    AppOption.UpdateToCommit = true;
    exec("CREATE TABLE STAMPS (WHO VARCHAR2(10), AT_TZ TIMESTAMP WITH TIME ZONE, "
         "AT_LOCAL TIMESTAMP WITH LOCAL TIME ZONE, AT_PLAIN TIMESTAMP)");
    exec("INSERT INTO STAMPS VALUES ('ann', TIMESTAMP '2026-01-01 10:00:00 Asia/Tokyo', "
         "TIMESTAMP '2026-01-01 10:00:00 +09:00', TIMESTAMP '2026-01-01 10:00:00')");
    exec("INSERT INTO STAMPS VALUES ('cy', TIMESTAMP '2026-01-01 10:00:00 -03:30', NULL, NULL)");
    exec("COMMIT");
    make(TDataHostKind::SQLWindow);
    openFrame("SELECT * FROM STAMPS ORDER BY WHO");
    frame->btnUpdate()->click();
    ASSERT_TRUE(frame->qryData().canModify());

    TqzDBGridV& grid = *frame->grdData1();
    QApplication::setActiveWindow(frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    grid.setFocus();
    // Types into a cell of bob's (once ann's) record, where the last sort put it.
    const auto type = [&](int column, const char* text) {
        // A sort on WHO can move the record, so it is looked up before each click. On the first
        // call it is still called ann, indexOf() gives -1, and max() turns this into record 0,
        // where ann stands.
        const int record = std::max(0, static_cast<int>(values(0).indexOf("bob")));
        QTest::mouseClick(
            &grid, Qt::LeftButton, {},
            grid.GetCellRect(column + grid.IndicatorOffset(), grid.TitleOffset() + record).center());
        QLineEdit* cell = grid.InplaceEditor();
        ASSERT_TRUE(cell->isVisible());
        cell->selectAll();
        QTest::keyClicks(cell, text);
    };
    // Sorted by WHO regardless of the grid's order, so bob is the first row in the comparisons.
    // Seconds are not part of the format, so 4:05:06 reads back as 04:05.
    const QString stored = "SELECT WHO, TO_CHAR(AT_TZ, 'YYYY-MM-DD HH24:MI TZR') FROM STAMPS ORDER BY WHO";
    type(0, "bob");
    // The title click is what posts the typed text, before it sorts. Only WHO was edited here, yet
    // the record's zoned value must come through the update with Asia/Tokyo intact.
    clickTitle(grid, 0);
    EXPECT_EQ(rows(*other, stored),
              QStringList({"bob|2026-01-01 10:00 Asia/Tokyo", "cy|2026-01-01 10:00 -03:30"}));

    // A wall time typed without a zone stays in the value's zone; a typed zone is taken.
    struct Case
    {
        const char* typed;
        const char* kept;
    };
    // The cases build on one another and must keep this order: the second sets +05:45, and the
    // third, typed without a zone, is expected to keep it.
    for (const Case& c : {Case{"2026/02/03 4:05:06", "bob|2026-02-03 04:05 Asia/Tokyo"},
                          Case{"2026/02/03 4:05:06 +05:45", "bob|2026-02-03 04:05 +05:45"},
                          Case{"2026/02/03 7:08:09", "bob|2026-02-03 07:08 +05:45"},
                          Case{"2026/02/03 4:05:06 Europe/Paris", "bob|2026-02-03 04:05 Europe/Paris"}}) {
        type(1, c.typed);
        clickTitle(grid, 0);
        EXPECT_EQ(rows(*other, stored).value(0), QString::fromLatin1(c.kept)) << c.typed;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(";").toStdString();
}

} // namespace
