// The transposed record grid through real key, mouse and wheel events on Qt's offscreen
// platform, over queries of the sample database: one column per record, one row per field.

#include "gridfixture.h"

#include "common/qzoption.h"
#include "grid/qzdbgrid.h"
#include "grid/qzdbgriddatalink.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// In this grid a raw column stands for a record and a raw row for a field, with the titles in
// column 0 and the indicators in row 0. The helpers translate from 0-based fields and records, so
// most tests needn't handle the offsets.
class TransposedGrid : public gridtest::QuadGridFixture<TqzDBGridH>
{
protected:
    void SetUp() override
    {
        QuadGridFixture::SetUp();
        // The fixed size decides how many record columns fit, on which the paging, scrolling and
        // clicking tests depend.
        grid.resize(500, 300);
    }

    void openQuad(bool editing = true)
    {
        // The editor options are taken off before the query opens. They also decide whether Right
        // on the last record appends a new one, so tests that count records choose this
        // deliberately.
        if (!editing)
            grid.setOptions(grid.options() & ~(dgEditing | dgAlwaysShowEditor));
        QuadGridFixture::openQuad();
    }
    // Turns the raw row into a field number from 0, where K is 0 and C is 3.
    int dataRow() const { return grid.Row() - grid.IndicatorOffset(); }
    // A press on the cell of (data row, buffer column); row -1 is the indicator row.
    void click(int dataRowIndex, int bufferCol, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        // GetCellRect() takes the column first, while this helper takes the field first. click(2,
        // 1) means field B of the second record and ends up at raw column 2, row 3.
        const QRect cell =
            grid.GetCellRect(bufferCol + grid.TitleOffset(), dataRowIndex + grid.IndicatorOffset());
        QTest::mouseClick(&grid, button, modifiers, cell.center());
    }
    void dragEdge(int rawCol, int dx)
    {
        const QRect cell = grid.GetCellRect(rawCol, 0);
        // right() is the last pixel inside the cell, so one more lands on the line between two
        // columns, where a drag changes the width.
        const QPoint edge(cell.right() + 1, cell.center().y());
        QTest::mousePress(&grid, Qt::LeftButton, {}, edge);
        const QPointF to(edge + QPoint(dx, 0));
        // The move is built by hand so that it reports the left button as held. A move event names
        // no button of its own, hence NoButton before LeftButton.
        QMouseEvent move(QEvent::MouseMove, to, grid.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&grid, &move);
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, edge + QPoint(dx, 0));
    }
    QString copied()
    {
        // Clearing first makes a copy that writes nothing show up as empty text, not as the result
        // of the copy before.
        QApplication::clipboard()->clear();
        grid.copySelection();
        return QApplication::clipboard()->text();
    }
    bool highlighted(int dataRowIndex, int bufferCol)
    {
        // Judges the selection by one pixel near the right edge at half height, away from the
        // short left-aligned text, and compares it with the palette's highlight colour.
        const QImage image = grid.grab().toImage();
        const QRect cell =
            grid.GetCellRect(bufferCol + grid.TitleOffset(), dataRowIndex + grid.IndicatorOffset());
        return image.pixelColor(cell.right() - 2, cell.center().y()) ==
               grid.palette().color(QPalette::Highlight);
    }
};

// --- layout ---------------------------------------------------------------------------------

TEST_F(TransposedGrid, AClosedDataSetLeavesOneRecordColumnBesideTheTitleColumn)
{
    // Even without records the grid keeps one column beside the titles and one row below the
    // indicators, so code that takes the first data cell still finds one.
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.GetColWidth(0), 64);
    EXPECT_TRUE(grid.isTransposed());
}

TEST_F(TransposedGrid, RowsAreTheFieldsAndColumnsTheRecordWindowThatFits)
{
    openQuad();
    // Four field rows, K, A, B and C, plus the indicator row.
    EXPECT_EQ(grid.RowCount(), 4 + 1);
    const int visible = grid.VisibleRecordCount();
    // Both limits are needed for the rest to mean anything: several records must show, but not all
    // 12, or there would be nothing to scroll to.
    ASSERT_GT(visible, 2);
    ASSERT_LT(visible, 12);
    // The data link buffers exactly as many records as there are record columns, so each buffered
    // record has a column to be drawn in.
    EXPECT_EQ(grid.dataLink().bufferCount(), visible);
    EXPECT_EQ(grid.ColCount(), visible + 1);
    // Every record column is DefaultColWidth wide: the columns that fit the width.
    const int right =
        grid.width() - grid.verticalScrollBar()->width() * grid.verticalScrollBar()->isVisible();
    // Every column takes its width plus a 1-pixel line. With 500 pixels available and both widths
    // at 64, (500 - 65) / 65 gives 6, as the integer division drops a column that would fit only
    // in part.
    EXPECT_EQ(visible, (right - (grid.GetColWidth(0) + 1)) / (grid.defaultColWidth() + 1));
    for (int c = 1; c < grid.ColCount(); ++c)
        EXPECT_EQ(grid.GetColWidth(c), grid.defaultColWidth());
    // The record bar is the horizontal one.
    EXPECT_TRUE(grid.horizontalScrollBar()->isVisible());
    grid.resize(900, 300);
    // Resizing alone must enlarge the buffer along with the window, without reopening the query.
    EXPECT_EQ(grid.dataLink().bufferCount(), grid.VisibleRecordCount());
    EXPECT_GT(grid.VisibleRecordCount(), visible);
}

TEST_F(TransposedGrid, TheTitleColumnIsAtLeast64PixelsOrItsWidestCaption)
{
    query.setSQL("SELECT K AS \"A_RATHER_LONG_COLUMN_CAPTION_HERE\", A FROM QUAD");
    query.open();
    const int caption = QFontMetrics(grid.Rows().GetRow(0).Title().font())
                            .horizontalAdvance("A_RATHER_LONG_COLUMN_CAPTION_HERE");
    // The caption is wide enough to exceed the minimum, so the width is its text plus 4 pixels.
    EXPECT_EQ(grid.GetColWidth(0), caption + 4);
    query.close();
    // The same grid reopens with short captions. The title column must shrink back to 64, so its
    // width can't be a maximum kept from earlier queries.
    query.setSQL("SELECT K, A FROM QUAD");
    query.open();
    EXPECT_EQ(grid.GetColWidth(0), 64);
}

TEST_F(TransposedGrid, FieldRowsThatDoNotFitScrollByTheVerticalBar)
{
    // Five rows are needed, the indicators and four fields, and the horizontal bar takes height as
    // well, so room for four rows is sure to be too little.
    grid.resize(500, 4 * grid.DefaultRowHeight());
    openQuad(false);
    ASSERT_TRUE(grid.verticalScrollBar()->isVisible());
    const int bottom = grid.height() - grid.horizontalScrollBar()->height();
    // A row out of view may have an empty rectangle or one that reaches below the visible part,
    // and either counts as not fully shown.
    EXPECT_TRUE(grid.GetCellRect(1, grid.RowCount() - 1).isEmpty() ||
                grid.GetCellRect(1, grid.RowCount() - 1).bottom() >= bottom);
    key(Qt::Key_End); // the last field comes into view, the first row goes out
    EXPECT_EQ(dataRow(), 3);
    EXPECT_LT(grid.GetCellRect(1, grid.RowCount() - 1).bottom(), bottom);
    // Raw row 1 is the first field. Its empty rectangle shows that it has scrolled out, and Home
    // must bring it back.
    EXPECT_TRUE(grid.GetCellRect(1, 1).isEmpty());
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    key(Qt::Key_Home);
    EXPECT_FALSE(grid.GetCellRect(1, 1).isEmpty());
}

TEST_F(TransposedGrid, DraggingARecordColumnEdgeSizesEveryRecordColumnAndTheTitleSnapsBack)
{
    openQuad();
    const int before = grid.defaultColWidth();
    // Raw column 2 is the second record. Record columns have no widths of their own but share
    // defaultColWidth(), so dragging one edge by 25 widens them all by 25.
    dragEdge(2, 25);
    EXPECT_EQ(grid.defaultColWidth(), before + 25);
    for (int c = 1; c < grid.ColCount(); ++c)
        EXPECT_EQ(grid.GetColWidth(c), before + 25) << c;
    // Wider columns mean that fewer records fit, so the buffer has to be resized in the same step.
    EXPECT_EQ(grid.dataLink().bufferCount(), grid.VisibleRecordCount());
    EXPECT_EQ(current(), 0); // the press moved nothing
    // The title column's edge moves while dragged and snaps back on release.
    dragEdge(0, 40);
    // The title width follows from the captions, so a drag can't last. The check after it makes
    // sure that the 40 pixels didn't reach the record columns instead.
    EXPECT_EQ(grid.GetColWidth(0), 64);
    EXPECT_EQ(grid.defaultColWidth(), before + 25);
}

// --- keys ------------------------------------------------------------------------------------

TEST_F(TransposedGrid, KeyTable)
{
    openQuad(false);
    const int visible = grid.VisibleRecordCount();
    // The cases form one walk: each starts where the one before ended, beginning at record 0,
    // field 0. Inserting or moving a case changes what the later ones must expect.
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int record; // expected 0-based current record
        int row;    // expected data row (field)
    };
    // The page cases depend on the window. With 6 records visible, PageDown goes from record 0 to
    // 6, PageUp returns to 0, and Ctrl+Right stops at 5, the last one shown. Tab and Backtab treat
    // the fields as one long line, so leaving field 3 of record 1 leads to field 0 of record 2 and
    // back.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 1, 0},
        {Qt::Key_Down, Qt::NoModifier, 1, 1},
        {Qt::Key_Return, Qt::NoModifier, 1, 2},
        {Qt::Key_End, Qt::NoModifier, 1, 3},
        {Qt::Key_Down, Qt::NoModifier, 1, 3}, // clamped at the last field
        {Qt::Key_Home, Qt::NoModifier, 1, 0},
        {Qt::Key_Up, Qt::NoModifier, 1, 0},
        {Qt::Key_Down, Qt::ControlModifier, 1, 3},
        {Qt::Key_Tab, Qt::NoModifier, 2, 0}, // past the last field to the next record
        {Qt::Key_Backtab, Qt::ShiftModifier, 1, 3},
        {Qt::Key_Up, Qt::ControlModifier, 1, 0},
        {Qt::Key_Left, Qt::NoModifier, 0, 0},
        {Qt::Key_PageDown, Qt::NoModifier, visible, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 0},
        {Qt::Key_PageDown, Qt::ControlModifier, 0, 0},        // clears the selection only
        {Qt::Key_Right, Qt::ControlModifier, visible - 1, 0}, // last record shown
        {Qt::Key_Left, Qt::ControlModifier, 0, 0},            // first record shown
        {Qt::Key_End, Qt::ControlModifier, 11, 0},
        {Qt::Key_Right, Qt::NoModifier, 11, 0}, // not editable: no new record
        {Qt::Key_Home, Qt::ControlModifier, 0, 0},
    };
    for (const Case& c : cases) {
        key(c.key, c.modifiers);
        const std::string name = QKeySequence(c.key | c.modifiers).toString().toStdString();
        EXPECT_EQ(current(), c.record) << name;
        EXPECT_EQ(dataRow(), c.row) << name;
    }
    // Right was pressed on the last record with editing off, and the count proves that no record
    // was added on the way.
    EXPECT_EQ(query.recordCount(), 12);
}

TEST_F(TransposedGrid, RightOnTheLastRecordAppendsWhenEditingIsAllowed)
{
    openQuad();
    // Ctrl+End reaches record 11, the last of 12, so the next Right has nowhere to go and starts a
    // new record, counted as the 13th while still unposted.
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Right);
    EXPECT_EQ(query.state(), TDataSetState::dsInsert);
    EXPECT_EQ(query.recordCount(), 13);
    // Nothing was typed into the new record, so moving off it discards it instead of posting an
    // empty row.
    key(Qt::Key_Left);
    EXPECT_EQ(query.recordCount(), 12);
}

TEST_F(TransposedGrid, TheWheelMovesTheFieldRowOnlyAndLeavesTheFieldRange)
{
    openQuad();
    // A key move sets the field range along with the row, here to 1..1. The wheel then moves the
    // row to 3 while both ends of the range stay at 1, so the current field may lie outside the
    // range.
    key(Qt::Key_Down); // field 1, range 1..1
    ASSERT_EQ(grid.RowStart(), 1);
    wheel(-1);
    wheel(-1);
    EXPECT_EQ(dataRow(), 3);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(grid.RowStart(), 1);
    EXPECT_EQ(grid.RowEnd(), 1);
    wheel(-1); // no row below the last
    EXPECT_EQ(dataRow(), 3);
    // Positive steps go up, so three of them lead from field 3 to field 0, and the record stays
    // the same throughout.
    wheel(3);
    EXPECT_EQ(dataRow(), 0);
    EXPECT_EQ(current(), 0);
}

TEST_F(TransposedGrid, TypingEditsTheCellAndAClickOnTheNextRecordPostsIt)
{
    // AppOption outlives this test, so the setting is put back to false at the end, or later tests
    // would commit on post as well.
    AppOption.UpdateToCommit = true;
    openQuad();
    key(Qt::Key_Down); // field A of record 1
    // The first key replaces the old value a1 instead of adding to it, which is why the row ends
    // up as xy.
    key(Qt::Key_X);
    key(Qt::Key_Y);
    EXPECT_EQ(query.state(), TDataSetState::dsEdit);
    click(1, 1); // record 2
    EXPECT_EQ(query.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(current(), 1);
    // A second connection sees only committed data. Automatic commit is off on the main one, so
    // finding xy here shows that the post itself was followed by a commit.
    auto other = connect("SCOTT");
    EXPECT_EQ(rows(*other, "SELECT A FROM QUAD WHERE K = 1"), QStringList{"xy"});
    EXPECT_FALSE(main->autoCommit());
    AppOption.UpdateToCommit = false;
}

TEST_F(TransposedGrid, ClicksAndFieldMovesNameTheirRow)
{
    openQuad();
    QStringList events;
    grid.OnTitleClick = [&](TRow* row) { events << "title " + row->FieldName(); };
    grid.OnCellClick = [&](TRow* row) { events << "cell " + row->FieldName(); };
    // The exit and enter handlers ask for the selected field at the moment they run. Exit must
    // therefore fire before the move, while K is still selected, and enter after it, when B is.
    grid.OnRowExit = [&] { events << "exit " + grid.SelectedField()->fieldName(); };
    grid.OnRowEnter = [&] { events << "enter " + grid.SelectedField()->fieldName(); };
    // Raw column 0 holds the titles, and raw row 3 is field 2, which is B.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.GetCellRect(0, 3).center());
    EXPECT_EQ(events, QStringList{"title B"});
    EXPECT_EQ(dataRow(), 0); // a title press moves nothing
    grid.setOptions(grid.options() & ~dgAlwaysShowEditor);
    events.clear();
    click(2, 1);
    // One click changes both field and record. The three events must come in this order, with the
    // cell event last, so its handler finds the new position in place.
    EXPECT_EQ(events, (QStringList{"exit K", "enter B", "cell B"}));
    EXPECT_EQ(current(), 1);
}

// --- selection -------------------------------------------------------------------------------

TEST_F(TransposedGrid, SelectionTable)
{
    openQuad();
    // The steps build on each other, so their order matters. Buffer column n holds the record
    // whose K is n + 1, which is why an indicator click in column 2 selects 3.
    struct Step
    {
        const char* what;
        int row; // -1: indicator row; -2: a key given in col
        int col;
        Qt::KeyboardModifiers modifiers;
        QStringList keys;
        bool allRows;
    };
    // Ctrl+click works differently by place. On the data cell of an unselected record it adds
    // nothing, on the data cell of a selected one it removes that record, and on the indicator it
    // puts the record back. Whole-record selections set allRows, while a move to another field or
    // a Shift+click on a data cell narrows the range and clears it.
    const Step steps[] = {
        {"click cell", 1, 1, Qt::NoModifier, {}, false},
        {"indicator click", -1, 2, Qt::NoModifier, {"3"}, true},
        {"shift-click indicator", -1, 0, Qt::ShiftModifier, {"1", "2", "3"}, true},
        {"ctrl-click a data cell", 2, 3, Qt::ControlModifier, {"1", "2", "3"}, true},
        {"ctrl-click a selected data cell", 2, 1, Qt::ControlModifier, {"1", "3"}, true},
        {"ctrl-click its indicator", -1, 1, Qt::ControlModifier, {"1", "2", "3"}, true},
        {"down moves the field and selects the current",
         -2,
         Qt::Key_Down,
         Qt::NoModifier,
         {"1", "2", "3"},
         false},
        {"left clears", -2, Qt::Key_Left, Qt::NoModifier, {}, false},
        {"ctrl-down", -2, Qt::Key_Down, Qt::ControlModifier, {"1"}, true},
        {"shift-click a data cell", 1, 2, Qt::ShiftModifier, {"1", "2", "3"}, false},
    };
    for (const Step& s : steps) {
        if (s.row == -2)
            key(s.col, s.modifiers);
        else
            click(s.row, s.col, s.modifiers);
        EXPECT_EQ(selectedKeys(), s.keys) << s.what;
        EXPECT_EQ(AllRowsSelected, s.allRows) << s.what;
        EXPECT_FALSE(AllColumnsSelected) << s.what << ": the record grid's flag is another";
    }
    // The last Shift+click ran from the anchor field (the last by Ctrl+Down) to field 1.
    EXPECT_EQ(grid.RowStart(), 3);
    EXPECT_EQ(grid.RowEnd(), 1);
    // Field 2 lies between 3 and 1 and is highlighted although the range runs backwards; field 0
    // is outside it, in the same selected record.
    EXPECT_TRUE(highlighted(2, 1));
    EXPECT_FALSE(highlighted(0, 1));
    // The point is in raw coordinates: record 2 and field 1, each shifted by one for the titles
    // and indicators.
    EXPECT_EQ(grid.SelectedCell(), QPoint(3, 2));
}

TEST_F(TransposedGrid, ARightPressInTheIndicatorBandKeepsTheSelection)
{
    openQuad();
    click(-1, 0);
    click(-1, 2, Qt::ShiftModifier);
    ASSERT_EQ(selectedKeys(), (QStringList{"1", "2", "3"}));
    // The press lies over raw column 2, which is record 1, while record 2 is current. An unchanged
    // selection and current record show that a right press in this band moves nothing.
    QTest::mouseClick(&grid, Qt::RightButton, {}, QPoint(grid.GetCellRect(2, 1).center().x(), 16));
    EXPECT_EQ(selectedKeys(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(current(), 2);
    click(1, 0, Qt::NoModifier, Qt::RightButton); // lower down: moves and clears
    EXPECT_EQ(selectedKeys(), QStringList{});
    EXPECT_EQ(current(), 0);
}

// --- copy ------------------------------------------------------------------------------------

TEST_F(TransposedGrid, TheCopyIsNotTransposed)
{
    openQuad();
    click(1, 1);
    EXPECT_EQ(copied(), "a2"); // no record selected: the cell's value
    click(-1, 0);
    // Each record makes one line with its fields separated by tabs, in contrast to the screen,
    // where records are columns. Only a copy of several records ends each line with CR LF.
    EXPECT_EQ(copied(), "1\ta1\tb1\tc1"); // the whole record, one line without an end
    click(-1, 1, Qt::ShiftModifier);
    EXPECT_EQ(copied(), "1\ta1\tb1\tc1\r\n2\ta2\tb2\tc2\r\n");
    // A field range: Shift+clicks on data cells select records times fields.
    click(1, 0);
    // The plain click before it sets the anchor at field A of record 0. Extending to field B of
    // record 2 gives three records with two fields each.
    click(2, 2, Qt::ShiftModifier);
    EXPECT_EQ(copied(), "a1\tb1\r\na2\tb2\r\na3\tb3\r\n");
    // A field move by key selects the current record with that one field.
    click(2, 2);
    // Up moves from B to A within record 2 and narrows the range to that one field, so the copy
    // holds a single value without a line end.
    key(Qt::Key_Up);
    EXPECT_EQ(copied(), "a3");
    EXPECT_EQ(current(), 2); // the copy returned to the current record
}

TEST_F(TransposedGrid, TheTwoGridsShareTheCurrentRecordButNotTheSelection)
{
    openQuad();
    // A second grid of the other kind on the same source. Its rows are records, so its active
    // record is compared with Row(), not with a column.
    TqzDBGridV records;
    records.setOptions(records.options() | dgMultiSelect);
    records.setDataSource(&source);
    records.resize(500, 300);
    // The click selects record 3 in the transposed grid and makes it current in the shared data
    // set. The other grid follows the position, but its own list stays empty.
    click(-1, 3);
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(records.dataLink().activeRecord() + records.TitleOffset(), records.Row());
    EXPECT_EQ(records.SelectedRows().Count(), 0);
    EXPECT_EQ(grid.SelectedCols().Count(), 1);
    // The local grid is about to be destroyed while the fixture's source lives on, so it is
    // detached first.
    records.setDataSource(nullptr);
}

} // namespace
