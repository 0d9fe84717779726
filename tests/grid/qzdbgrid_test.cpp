// The record grid through real key, mouse and wheel events on Qt's offscreen platform, over
// queries of the sample database.

#include "gridfixture.h"

#include "common/qzoption.h"
#include "grid/qzdbgrid.h"
#include "grid/qzdbgriddatalink.h"
#include "grid/qzdbgridinplace.h"
#include "shell/editcommands.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class RecordGrid : public gridtest::QuadGridFixture<TqzDBGridV>
{
protected:
    void SetUp() override
    {
        QuadGridFixture::SetUp();
        grid.resize(800, 200);
        AppOption.UpdateToCommit = true;
    }
    void TearDown() override
    {
        AppOption.UpdateToCommit = false;
        QuadGridFixture::TearDown();
    }

    int dataColumn() const { return grid.Col() - grid.IndicatorOffset(); }
    // A press on the data cell (data column, buffer row); column -1 is the indicator.
    void click(int dataCol, int bufferRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect cell = grid.GetCellRect(dataCol + grid.IndicatorOffset(), bufferRow + grid.TitleOffset());
        QTest::mouseClick(&grid, button, modifiers, cell.center());
    }
    // Answers the next message box with the given button and records its text.
    void answerNextBox(QMessageBox::StandardButton answer)
    {
        QTimer::singleShot(0, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            asked << box->text();
            box->button(answer)->click();
        });
    }
    QColor pixelOf(int dataCol, int bufferRow)
    {
        const QImage image = grid.grab().toImage();
        const QRect cell = grid.GetCellRect(dataCol + grid.IndicatorOffset(), bufferRow + grid.TitleOffset());
        return image.pixelColor(cell.right() - 2, cell.center().y());
    }
    bool highlighted(int dataCol, int bufferRow)
    {
        return pixelOf(dataCol, bufferRow) == grid.palette().color(QPalette::Highlight);
    }

    QStringList asked;
};

// --- select all -------------------------------------------------------------------------------

TEST_F(RecordGrid, SelectAllMarksEveryRecordOfALargeResultAndEveryColumn)
{
    exec("CREATE TABLE BIG (N NUMBER(6), T VARCHAR2(20))");
    exec("INSERT INTO BIG SELECT LEVEL, 'row ' || LEVEL FROM DUAL CONNECT BY LEVEL <= 100000");
    exec("COMMIT");
    // A small memory budget: most of the result lies in the store's file.
    query.setRecordStoreLimits({512, 16 * 1024, 64 * 1024});
    query.setSQL("SELECT N, T FROM BIG ORDER BY N");
    query.open();
    grid.setFocus();
    // With the cell editor's whole text selected, as the first Ctrl+A leaves it.
    QLineEdit* cell = grid.InplaceEditor();
    cell->selectAll();
    TqzEditCommands(cell->isVisible() ? static_cast<QWidget*>(cell) : &grid).SelectAll();
    EXPECT_EQ(grid.SelectedRows().Count(), 100000);
    EXPECT_EQ(grid.ColStart(), 0);
    EXPECT_EQ(grid.ColEnd(), 2);
    EXPECT_FALSE(query.controlsDisabled());
    query.moveTo(54321);
    EXPECT_TRUE(grid.SelectedRows().CurrentRowSelected());
    EXPECT_LT(query.recordStore().memoryBytes(), 1024 * 1024);
}

// --- layout ---------------------------------------------------------------------------------

TEST_F(RecordGrid, AClosedDataSetShowsTheTitleRowAndOneEmptyRowWithOneBlankColumn)
{
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.ColWidths(0), 11);
    TqzDBGridV unbound;
    EXPECT_EQ(unbound.RowCount(), 2);
    EXPECT_EQ(unbound.ColCount(), 2);
}

TEST_F(RecordGrid, RowsAreTheRecordWindowPlusTheTitleAndTheWindowIsTheVisibleRows)
{
    openQuad();
    const int visible = grid.VisibleRowCount();
    ASSERT_GT(visible, 2);
    ASSERT_LT(visible, 12);
    EXPECT_EQ(grid.dataLink().bufferCount(), visible);
    EXPECT_EQ(grid.RowCount(), visible + 1);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.ColWidths(0), 11);
    // Growing the window shows more records.
    grid.resize(800, 400);
    EXPECT_EQ(grid.RowCount(), 13);
    EXPECT_EQ(grid.dataLink().bufferCount(), grid.VisibleRowCount());
}

TEST_F(RecordGrid, RowsFollowTheFontAndTheIndicatorColumnStaysElevenPixels)
{
    openQuad();
    const int before = grid.DefaultRowHeight();
    QFont big = grid.font();
    big.setPointSize(big.pointSize() * 2);
    grid.setFont(big);
    EXPECT_EQ(grid.DefaultRowHeight(), QFontMetrics(big).height() + 3 + 1);
    EXPECT_GT(grid.DefaultRowHeight(), before);
    EXPECT_EQ(grid.ColWidths(0), 11);
    EXPECT_EQ(grid.dataLink().bufferCount(), grid.VisibleRowCount());
}

TEST_F(RecordGrid, AnEmptyResultHasOneDataRowMarkedCurrent)
{
    query.setSQL("SELECT K, A FROM QUAD WHERE K < 0");
    query.open();
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.ColCount(), 3);
    // The indicator of that row carries a figure: some pixel is not the fixed colour.
    const QImage image = grid.grab().toImage();
    const QRect indicator = grid.GetCellRect(0, 1);
    int inked = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.right(); ++x)
            inked += image.pixelColor(x, y) != grid.fixedColor();
    EXPECT_GT(inked, 10);
}

TEST_F(RecordGrid, ADateTimeOfDisplayWidth18GetsTheLengthOfTheDateAndTimeFormats)
{
    AppOption.DateFormat = "yyyy/MM/dd";
    AppOption.TimeFormat = "HH:mm:ss";
    exec("CREATE TABLE STAMP (D DATE)");
    exec("INSERT INTO STAMP VALUES (SYSDATE)");
    query.setSQL("SELECT D, D AS E FROM STAMP");
    query.open();
    TqzField& d = query.fields(0);
    ASSERT_EQ(d.dataType(), TFieldType::ftDateTime);
    EXPECT_EQ(d.displayWidth(), 19); // "yyyy/MM/dd HH:mm:ss"
    query.fields(1).setDisplayWidth(12);
    EXPECT_EQ(query.fields(1).displayWidth(), 12);
}

TEST_F(RecordGrid, TheColumnRangeIsHighlightedInEitherOrderAndAllColumnsWithTheFlag)
{
    openQuad();
    grid.setColStart(3);
    grid.setColEnd(1);
    query.moveTo(1);
    grid.SelectedRows().setCurrentRowSelected(true);
    query.moveTo(0);
    EXPECT_FALSE(highlighted(0, 1));
    EXPECT_TRUE(highlighted(1, 1));
    EXPECT_TRUE(highlighted(2, 1));
    EXPECT_TRUE(highlighted(3, 1));
    EXPECT_FALSE(highlighted(1, 2)); // not selected
    // Another grid's indicator click makes every column count here.
    AllColumnsSelected = true;
    EXPECT_TRUE(highlighted(0, 1));
}

TEST_F(RecordGrid, DrawingEventsSeeTheDrawnRecordAndTheHighlightColours)
{
    openQuad();
    click(-1, 1);
    QStringList dataCells;
    QStringList columnCells;
    grid.OnDrawDataCell = [&](QPainter&, const QRect&, TqzField* field, TGridDrawState) {
        if (field->fieldName() == "A")
            dataCells << field->asString();
    };
    grid.OnDrawColumnCell = [&](QPainter& painter, const QRect&, int dataCol, TColumn& column,
                                TGridDrawState) {
        if (dataCol == 1)
            columnCells << column.Field()->asString() +
                               (painter.brush().color() == grid.palette().color(QPalette::Highlight) ? "*"
                                                                                                     : "");
    };
    grid.grab();
    ASSERT_GE(dataCells.size(), 3);
    EXPECT_EQ(dataCells.mid(0, 3), (QStringList{"a1", "a2", "a3"}));
    EXPECT_EQ(columnCells.mid(0, 3), (QStringList{"a1", "a2*", "a3"}));
    EXPECT_EQ(current(), 1); // drawing leaves the current record where it was
}

TEST_F(RecordGrid, ADisabledGridGreysItsText)
{
    openQuad();
    const QImage enabled = grid.grab().toImage();
    grid.setEnabled(false);
    const QImage disabled = grid.grab().toImage();
    EXPECT_NE(enabled, disabled);
}

TEST_F(RecordGrid, OptionsDropTheEditorWithRowSelectAndTheSelectionWithMultiSelect)
{
    openQuad();
    click(-1, 1);
    ASSERT_EQ(grid.SelectedRows().Count(), 1);
    grid.setOptions(grid.options() & ~dgMultiSelect);
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
    grid.setOptions(grid.options() | dgRowSelect);
    EXPECT_EQ(grid.options() & (dgEditing | dgAlwaysShowEditor | dgRowSelect), dgRowSelect);
}

TEST_F(RecordGrid, ReleasingTheButtonFiresTheTitleOrCellClickAndARightClickShowsTheColumnMenu)
{
    openQuad();
    QStringList clicks;
    grid.OnTitleClick = [&](TColumn* column) { clicks << "title " + column->FieldName(); };
    grid.OnCellClick = [&](TColumn* column) { clicks << "cell " + column->FieldName(); };
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.GetCellRect(3, 0).center());
    click(1, 2); // released over the editor that the press showed: no cell click
    EXPECT_EQ(clicks, (QStringList{"title B"}));
    grid.setOptions(grid.options() & ~dgAlwaysShowEditor);
    click(3, 2);
    EXPECT_EQ(clicks, (QStringList{"title B", "cell C"}));
    QMenu menu;
    menu.addAction("x");
    grid.Columns().GetColumn(2).setPopupMenu(&menu);
    click(2, 1, Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(current(), 1); // the right press moved the current cell like a left one
    menu.hide();
}

TEST_F(RecordGrid, DraggingATitleBorderResizesTheColumn)
{
    openQuad();
    const QRect title = grid.GetCellRect(2, 0);
    const QPoint border(title.right() + 1, title.center().y());
    QTest::mousePress(&grid, Qt::LeftButton, {}, border);
    QMouseEvent move(QEvent::MouseMove, QPointF(border + QPoint(30, 0)),
                     grid.mapToGlobal(QPointF(border + QPoint(30, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&grid, &move);
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, border + QPoint(30, 0));
    EXPECT_EQ(grid.Columns().GetColumn(1).Width(), title.width() + 30);
    EXPECT_EQ(grid.ColWidths(2), title.width() + 30);
    EXPECT_EQ(current(), 0); // the press moved nothing
}

TEST_F(RecordGrid, DraggingATitleOntoAnotherMovesTheColumnAndItsField)
{
    openQuad();
    QList<QPair<int, int>> moves;
    grid.OnColumnMoved = [&](int from, int to) { moves << qMakePair(from, to); };
    QTest::mousePress(&grid, Qt::LeftButton, {}, grid.GetCellRect(1, 0).center());
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, grid.GetCellRect(3, 0).center());
    EXPECT_EQ(moves, (QList<QPair<int, int>>{{0, 2}}));
    EXPECT_EQ(grid.Columns().GetColumn(2).FieldName(), "K");
    EXPECT_EQ(query.fields(2).fieldName(), "K");
    EXPECT_EQ(query.fields(0).fieldName(), "A");
}

// --- scrolling -------------------------------------------------------------------------------

TEST_F(RecordGrid, TheWindowFollowsTheCurrentRecordAndTheBarKnowsTheEndOnceFetched)
{
    query.setRowsetSize(3);
    openQuad();
    const int visible = grid.VisibleRowCount();
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(), 11);
    EXPECT_EQ(grid.Row(), visible); // the last row of the window
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), 12);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 12);
    key(Qt::Key_PageUp);
    EXPECT_EQ(current(), 11 - visible);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(grid.Row(), 1);
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(current(), visible);
    grid.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(current(), 0);
}

// --- keys ------------------------------------------------------------------------------------

TEST_F(RecordGrid, KeyTable)
{
    openQuad(false);
    grid.setOptions(grid.options() & ~(dgEditing | dgAlwaysShowEditor));
    const int visible = grid.VisibleRowCount();
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int record; // expected 0-based current record
        int column; // expected data column
    };
    const Case cases[] = {
        {Qt::Key_Down, Qt::NoModifier, 1, 0},
        {Qt::Key_Right, Qt::NoModifier, 1, 1},
        {Qt::Key_Return, Qt::NoModifier, 1, 2},
        {Qt::Key_End, Qt::NoModifier, 1, 3},
        {Qt::Key_Right, Qt::NoModifier, 1, 3}, // clamped at the last column
        {Qt::Key_Home, Qt::NoModifier, 1, 0},
        {Qt::Key_Left, Qt::NoModifier, 1, 0},
        {Qt::Key_Right, Qt::ControlModifier, 1, 3},
        {Qt::Key_Tab, Qt::NoModifier, 2, 0}, // past the last column to the next record
        {Qt::Key_Backtab, Qt::ShiftModifier, 1, 3},
        {Qt::Key_Tab, Qt::AltModifier, 1, 3}, // ignored
        {Qt::Key_Left, Qt::ControlModifier, 1, 0},
        {Qt::Key_PageDown, Qt::NoModifier, 1 + visible, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 1, 0},
        // Paging back left the window starting at record 1.
        {Qt::Key_Down, Qt::ControlModifier, visible, 0}, // last record of the window
        {Qt::Key_Up, Qt::ControlModifier, 1, 0},         // first record of the window
        {Qt::Key_End, Qt::ControlModifier, 11, 0},
        {Qt::Key_Up, Qt::NoModifier, 10, 0},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {Qt::Key_Up, Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        key(c.key, c.modifiers);
        EXPECT_EQ(current(), c.record) << "key " << QKeySequence(c.key).toString().toStdString();
        EXPECT_EQ(dataColumn(), c.column) << "key " << QKeySequence(c.key).toString().toStdString();
    }
}

TEST_F(RecordGrid, DownOnTheLastRecordAppendsAndUpOnTheUntouchedNewRecordCancelsIt)
{
    openQuad();
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Down);
    EXPECT_EQ(query.state(), TDataSetState::dsInsert);
    EXPECT_EQ(query.recordCount(), 13);
    key(Qt::Key_Down); // nothing more
    EXPECT_EQ(query.recordCount(), 13);
    key(Qt::Key_Up);
    EXPECT_EQ(query.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(query.recordCount(), 12);
    EXPECT_EQ(current(), 11);
    // The wheel does the same, and clears the record selection.
    grid.SelectedRows().setCurrentRowSelected(true);
    wheel(-1);
    EXPECT_EQ(query.state(), TDataSetState::dsInsert);
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
    wheel(1);
    EXPECT_EQ(query.recordCount(), 12);
}

TEST_F(RecordGrid, AReadOnlyGridAppendsNothing)
{
    openQuad();
    grid.setReadOnly(true);
    key(Qt::Key_End, Qt::ControlModifier);
    wheel(-1);
    EXPECT_EQ(query.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(query.recordCount(), 12);
    grid.setParent(nullptr);
}

TEST_F(RecordGrid, TypingEditsTheCellAndDownPostsItCommittedWithTheOption)
{
    openQuad();
    key(Qt::Key_Right);
    key(Qt::Key_X);
    key(Qt::Key_Y);
    EXPECT_EQ(query.state(), TDataSetState::dsEdit);
    key(Qt::Key_Down);
    EXPECT_EQ(query.state(), TDataSetState::dsBrowse);
    // Another session sees it: the post was committed.
    auto other = connect("SCOTT");
    EXPECT_EQ(rows(*other, "SELECT A FROM QUAD WHERE K = 1"), QStringList{"xy"});
    EXPECT_FALSE(main->autoCommit());
}

// A read-only column's editor ignores typed characters; they must not bounce between the
// editor and the grid.
TEST_F(RecordGrid, TypingIntoAReadOnlyColumnChangesNothingAndEnds)
{
    openQuad();
    query.fieldByName("A").setReadOnly(true);
    key(Qt::Key_Right);
    QTest::keyPress(&grid, Qt::Key_Shift);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ShiftModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y);
    EXPECT_EQ(query.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(query.fieldByName("A").asString(), QStringLiteral("a1"));
}

TEST_F(RecordGrid, EscapeOnceDropsTheCellEditAndTwiceCancelsTheRecordEdit)
{
    openQuad();
    key(Qt::Key_Right);
    key(Qt::Key_Z);
    EXPECT_EQ(grid.editText(), "z");
    key(Qt::Key_Escape);
    EXPECT_EQ(grid.editText(), "a1");
    EXPECT_EQ(query.state(), TDataSetState::dsEdit);
    key(Qt::Key_Escape);
    EXPECT_EQ(query.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(query.fields(1).asString(), "a1");
}

TEST_F(RecordGrid, InsertAddsARecordAtTheCurrentPosition)
{
    openQuad();
    key(Qt::Key_Down);
    key(Qt::Key_Insert);
    EXPECT_EQ(query.state(), TDataSetState::dsInsert);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(query.recordCount(), 13);
}

TEST_F(RecordGrid, TheAutoCommitBracketIsOpenInsideTheKeyAndClosedAfterAFailingPost)
{
    openQuad();
    std::vector<bool> seen;
    grid.OnKeyDown = [&](int&, Qt::KeyboardModifiers) { seen.push_back(main->autoCommit()); };
    query.edit();
    query.fields(0).setAsString("2"); // the key of the next record
    EXPECT_ANY_THROW(grid.KeyDown(Qt::Key_Down, Qt::NoModifier));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0]);
    EXPECT_FALSE(main->autoCommit());
    EXPECT_EQ(current(), 0);
    // With the option off the bracket keeps auto-commit off throughout.
    AppOption.UpdateToCommit = false;
    query.cancel();
    key(Qt::Key_Down);
    EXPECT_FALSE(seen.back());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.GetCellRect(1, 1).center());
    EXPECT_FALSE(main->autoCommit());
}

TEST_F(RecordGrid, AFailingPostByAKeyEndsInTheErrorBoxWithAutoCommitOff)
{
    openQuad();
    query.edit();
    query.fields(0).setAsString("2");
    answerNextBox(QMessageBox::Ok);
    key(Qt::Key_Down);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("ORA-")) << asked[0].toStdString();
    EXPECT_FALSE(main->autoCommit());
    EXPECT_EQ(query.state(), TDataSetState::dsEdit);
    EXPECT_EQ(current(), 0);
}

TEST_F(RecordGrid, LeavingTheGridWritesThePendingCellAndCancelsAnUntouchedInsert)
{
    // Another control in the grid's window.
    QWidget window;
    QLineEdit other(&window);
    grid.setParent(&window);
    other.move(0, 300);
    window.resize(800, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    grid.setFocus();
    openQuad();
    key(Qt::Key_Right);
    key(Qt::Key_Q);
    other.setFocus();
    EXPECT_EQ(query.fields(1).asString(), "q");
    grid.setFocus();
    query.post();
    key(Qt::Key_Insert);
    ASSERT_EQ(query.state(), TDataSetState::dsInsert);
    other.setFocus();
    EXPECT_EQ(query.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(query.recordCount(), 12);
    grid.setParent(nullptr);
}

TEST_F(RecordGrid, CtrlDeleteAsksForOneRecordOrForAllSelected)
{
    openQuad();
    answerNextBox(QMessageBox::Ok);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{"レコードを削除しますか？"});
    EXPECT_EQ(query.recordCount(), 11);
    click(-1, 0);
    click(-1, 2, Qt::ShiftModifier);
    ASSERT_EQ(grid.SelectedRows().Count(), 3);
    answerNextBox(QMessageBox::Cancel);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(query.recordCount(), 11);
    answerNextBox(QMessageBox::Ok);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(asked.last(), "選択されたレコードをすべて削除してよいですか？");
    EXPECT_EQ(query.recordCount(), 8);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM QUAD"), QStringList{"8"});
}

// --- selection -------------------------------------------------------------------------------

TEST_F(RecordGrid, ClickThenShiftArrowsSelectsARectangleAndShiftUpShrinksIt)
{
    openQuad();
    click(1, 2);
    EXPECT_EQ(grid.SelectedRows().Count(), 0); // a plain click on a cell selects no record
    EXPECT_EQ(current(), 2);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(selectedKeys(), (QStringList{"3", "4", "5"}));
    EXPECT_EQ(grid.ColStart(), 1);
    EXPECT_EQ(grid.ColEnd(), 2);
    EXPECT_TRUE(highlighted(2, 3));
    EXPECT_TRUE(highlighted(1, 4));
    EXPECT_FALSE(highlighted(3, 3));
    EXPECT_FALSE(highlighted(0, 3));
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selectedKeys(), (QStringList{"3", "4"}));
    // Shift+Tab starts a new range at the new column.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.ColStart(), grid.ColEnd());
}

TEST_F(RecordGrid, SelectionTable)
{
    openQuad();
    struct Step
    {
        const char* what;
        int dataCol; // -1: indicator; -2: a key
        int row;
        Qt::KeyboardModifiers modifiers;
        QStringList keys;
        bool allColumns;
    };
    const Step steps[] = {
        {"click cell", 1, 1, Qt::NoModifier, {}, false},
        {"shift-click cell", 2, 4, Qt::ShiftModifier, {"2", "3", "4", "5"}, false},
        {"ctrl-click selected cell", 0, 2, Qt::ControlModifier, {"2", "3", "4", "5"}, true},
        {"ctrl-click its indicator", -1, 2, Qt::ControlModifier, {"2", "4", "5"}, true},
        {"click indicator", -1, 0, Qt::NoModifier, {"1"}, true},
        {"shift-click indicator", -1, 3, Qt::ShiftModifier, {"1", "2", "3", "4"}, true},
        {"right arrow", -2, Qt::Key_Right, Qt::NoModifier, {"1", "2", "3", "4"}, false},
        {"plain click", 3, 0, Qt::NoModifier, {}, false},
    };
    for (const Step& s : steps) {
        if (s.dataCol == -2)
            key(s.row, s.modifiers);
        else
            click(s.dataCol, s.row, s.modifiers);
        EXPECT_EQ(selectedKeys(), s.keys) << s.what;
        EXPECT_EQ(AllColumnsSelected, s.allColumns) << s.what;
    }
    EXPECT_EQ(grid.SelectedCell(), QPoint(4, 1));
}

TEST_F(RecordGrid, ARightClickOnTheIndicatorKeepsTheSelectionAndTheCurrentRecord)
{
    openQuad();
    click(-1, 1);
    click(-1, 3, Qt::ShiftModifier);
    click(-1, 0, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(selectedKeys(), (QStringList{"2", "3", "4"}));
    EXPECT_EQ(current(), 3);
}

TEST_F(RecordGrid, APlainArrowAddsTheCurrentRecordToTheSelection)
{
    openQuad();
    key(Qt::Key_Right);
    EXPECT_EQ(selectedKeys(), QStringList{"1"});
    EXPECT_EQ(grid.ColStart(), 1);
    EXPECT_EQ(grid.ColEnd(), 1);
}

// --- copy ------------------------------------------------------------------------------------

TEST_F(RecordGrid, CopyFormatTable)
{
    exec("CREATE TABLE ODD (N NUMBER(3), V VARCHAR2(40), W VARCHAR2(40), L CLOB)");
    exec("INSERT INTO ODD VALUES (1, 'tab' || CHR(9) || 'in', 'x', 'lob text')");
    exec("INSERT INTO ODD VALUES (2, 'cr' || CHR(13) || CHR(10) || 'lf', 'say \"hi\"', 'lob')");
    exec("INSERT INTO ODD VALUES (3, 'lone' || CHR(13) || 'cr', 'plain', NULL)");
    grid.setOptions(grid.options() | dgMultiSelect);
    query.setSQL("SELECT N, V, W, L FROM ODD ORDER BY N");
    query.open();
    const auto copyOf = [&](std::initializer_list<int> records, int from, int to, bool all) {
        grid.SelectedRows().Clear();
        for (int r : records) {
            query.moveTo(r);
            grid.SelectedRows().setCurrentRowSelected(true);
        }
        grid.setColStart(from);
        grid.setColEnd(to);
        AllColumnsSelected = all;
        QApplication::clipboard()->clear();
        key(Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text();
    };
    EXPECT_EQ(copyOf({0}, 1, 2, false), "\"tab\tin\"\tx");
    EXPECT_EQ(copyOf({0, 1}, 2, 1, false), "\"tab\tin\"\tx\r\n\"cr\nlf\"\t\"say \"\"hi\"\"\"\r\n");
    EXPECT_EQ(copyOf({2}, 1, 1, false), "\"lone\ncr\"");
    EXPECT_EQ(copyOf({0, 1, 2}, 0, 0, true),
              "1\t\"tab\tin\"\tx\t\r\n2\t\"cr\nlf\"\t\"say \"\"hi\"\"\"\t\r\n3\t\"lone\ncr\"\tplain\t\r\n");
    EXPECT_EQ(copyOf({1}, 3, 2, false), "\"say \"\"hi\"\"\"\t");
    // The copy leaves the current record where it was.
    EXPECT_EQ(current(), 1);
    // Without a selected record the current value goes unquoted.
    grid.SelectedRows().Clear();
    query.moveTo(0);
    grid.setSelectedIndex(1);
    grid.SelectedRows().Clear();
    grid.copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), "tab\tin");
}

} // namespace
