// The editor widget: properties, shared text, scroll ranges and the caret rules.

#include "editortestutil.h"

#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Joining puts CRLF only between the rows, so the last one has no final break: Rows(3) is
// "row\r\nrow\r\nrow", and n = 0 gives an empty string.
QString Rows(int n, const QString& text = QStringLiteral("row"))
{
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << text;
    return rows.join(QStringLiteral("\r\n"));
}

// Gives the editor the keyboard focus: the caret exists and the view follows it only then.
void Focus(TEditor& ed)
{
    ed.show();
    ed.activateWindow();
    ed.setFocus();
    QApplication::processEvents();
    // A fatal assertion inside a helper returns from the helper only: the calling test is marked
    // as failed but goes on with its next line.
    ASSERT_TRUE(ed.hasFocus());
}

TEST(EditorClass, Defaults)
{
    TEditor ed;
    EXPECT_EQ(ed.BorderStyle(), bsSingle);
    EXPECT_EQ(ed.Color(), QColor(Qt::white));
    EXPECT_EQ(ed.FontColor(), QColor(Qt::black));
    EXPECT_EQ(ed.EditorFont().family(), QStringLiteral("FixedSys"));
    EXPECT_EQ(ed.ScrollBars(), ssNone);
    EXPECT_EQ(ed.SelectionMode(), smLine);
    EXPECT_EQ(ed.HitStyle(), hsSelect);
    EXPECT_TRUE(ed.WantReturns());
    EXPECT_TRUE(ed.WantTabs());
    EXPECT_FALSE(ed.ReadOnly());
    EXPECT_FALSE(ed.Modified());
    EXPECT_EQ(ed.ScrollMax(), 10000);
    EXPECT_EQ(ed.ActiveFountain(), ed.View()->EditorFountain());
    EXPECT_TRUE(ed.Delimiters().test('.'));
    EXPECT_FALSE(ed.Delimiters().test('_'));
    EXPECT_FALSE(ed.Delimiters().test('a'));
}

TEST(EditorClass, UndoListMaxHasAFloor)
{
    TEditor ed;
    ed.SetUndoListMax(10);
    // A value below the floor is raised to 64 without an error, while 100 is above it and is
    // stored as given.
    EXPECT_EQ(ed.UndoListMax(), 64);
    ed.SetUndoListMax(100);
    EXPECT_EQ(ed.UndoListMax(), 100);
}

TEST(EditorClass, ListAccessOutsideTheRows)
{
    TEditor ed;
    ed.Lines()->SetText(QStringLiteral("ab\r\ncd"));
    // Reading a row before the first or after the last answers raEof instead of failing, so
    // callers may probe one row past the end.
    EXPECT_EQ(ed.GetListRow(-1), raEof);
    EXPECT_EQ(ed.GetListRow(ed.ListCount()), raEof);
    EXPECT_EQ(ed.GetListRow(0), raCrlf);
    EXPECT_EQ(ed.GetListString(ed.ListCount()), QString());
    EXPECT_EQ(ed.GetListString(1), QStringLiteral("cd"));
    EXPECT_EQ(ed.GetListRowMarks(5), TRowMarks(0));
    ed.SetListRowMarks(5, RowMarkBit(rm1)); // ignored
    ed.SetListRowMarks(1, RowMarkBit(rm4));
    EXPECT_EQ(ed.GetListRowMarks(1), RowMarkBit(rm4));
    // ValidRowMarks tells which marks occur in the list. Row 1 is the only row with rm4, so
    // clearing that row's marks must drop the bit here too.
    EXPECT_TRUE(ed.InternalList()->ValidRowMarks() & RowMarkBit(rm4));
    ed.SetListRowMarks(1, 0);
    EXPECT_FALSE(ed.InternalList()->ValidRowMarks() & RowMarkBit(rm4));
    // Unlike the row, string and marks getters above, GetListData throws for a row that does not
    // exist.
    EXPECT_THROW(ed.GetListData(7), EStringListError);
}

TEST(EditorClass, SharedTextBetweenEditors)
{
    auto a = std::make_unique<TEditor>();
    TEditor b;
    a->Lines()->SetText(QStringLiteral("first"));
    // Kept to show that passing nullptr leaves the editor on its own list, still empty although a
    // already has text.
    TEditorScreenStrings* own = b.InternalList();
    b.ExchangeList(nullptr);
    EXPECT_EQ(b.InternalList(), own);
    EXPECT_EQ(b.ListCount(), 0);
    b.ExchangeList(a.get());
    EXPECT_EQ(b.InternalList(), a->InternalList());
    a->Lines()->Add(QStringLiteral("second"));
    EXPECT_EQ(b.GetListString(1), QStringLiteral("second"));
    // The edit went in through a, yet b counts as modified as well, because both editors work on
    // the same list.
    EXPECT_TRUE(b.Modified());
    // The editor that brought the list is destroyed first. The list has to outlive it while b
    // still uses it, so b must keep both rows and be able to add a third.
    a.reset();
    ASSERT_EQ(b.ListCount(), 2);
    b.Lines()->Add(QStringLiteral("third"));
    EXPECT_EQ(b.Lines()->Text(), QStringLiteral("first\r\nsecond\r\nthird"));
}

TEST(EditorClass, ChangesMarkModifiedAndReport)
{
    TEditor ed;
    int changes = 0;
    ed.OnChange = [&](TEditor*) { ++changes; };
    ed.Lines()->Add(QStringLiteral("x"));
    EXPECT_TRUE(ed.Modified());
    // Only a lower bound is checked: one edit may be reported more than once.
    EXPECT_GE(changes, 1);
}

TEST(EditorClass, CaretSettingsEmptyTheUndoHistory)
{
    TEditor ed;
    ed.Lines()->SetText(QStringLiteral("abc"));
    ed.Lines()->Add(QStringLiteral("def"));
    // Makes sure there is a history to lose. Without it the last check would pass even if the tab
    // setting left the undo list alone.
    ASSERT_TRUE(ed.EditorUndoObj()->CanUndo());
    ed.Caret()->SetTabSpaceCount(4);
    EXPECT_FALSE(ed.EditorUndoObj()->CanUndo());
}

TEST(EditorClass, SelStartAndSelLength)
{
    TEditor ed;
    EXPECT_EQ(ed.SelStart(), 0);
    ed.Lines()->SetText(QStringLiteral("abc\r\nde"));
    // An offset counts both characters of a line break: "abc" takes 0 to 2, CR and LF take 3 and
    // 4, so 5 is the start of row 1 and 7 its end. Offset 100 is past the text and stops at that
    // same end.
    const struct
    {
        int offset, row, col;
    } cases[] = {{5, 1, 0}, {7, 1, 2}, {100, 1, 2}, {2, 0, 2}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        ed.SetSelStart(c.offset);
        EXPECT_EQ(ed.Row(), c.row);
        EXPECT_EQ(ed.Col(), c.col);
    }
    ed.SetSelStart(1);
    // Four characters from offset 1 are b, c, CR and LF, which puts the caret at the start of row
    // 1. SelStart still reports the beginning of the selection, 1, and not the caret's offset, 5.
    ed.SetSelLength(4);
    EXPECT_EQ(ed.Row(), 1);
    EXPECT_EQ(ed.Col(), 0);
    EXPECT_EQ(ed.SelText(), QStringLiteral("bc\r\n"));
    EXPECT_EQ(ed.SelLength(), 4);
    EXPECT_EQ(ed.SelStart(), 1);
    // A length of zero drops the selection and takes the caret back to where it began, row 0
    // column 1.
    ed.SetSelLength(0);
    EXPECT_FALSE(ed.SelectedData());
    EXPECT_EQ(ed.Row(), 0);
    EXPECT_EQ(ed.Col(), 1);
}

TEST(EditorClass, BoxSelectionReadsAsLines)
{
    TEditor ed;
    ed.Lines()->SetText(QStringLiteral("abcd\r\nefgh\r\nijkl"));
    ed.SetRowCol(0, 1);
    // With this flag set the selection becomes a box. From (0,1) to (1,3) it covers columns 1 and
    // 2 of both rows, the end column being excluded, and its text has a line break after each row,
    // the last one included.
    ed.KeyDownAltKey = true;
    ed.StartSelection();
    ed.SetRowCol(1, 3);
    ed.ExtendSelection();
    EXPECT_EQ(ed.SelectionMode(), smBox);
    EXPECT_EQ(ed.SelText(), QStringLiteral("bc\r\nfg\r\n"));
    EXPECT_TRUE(ed.IsSelectedArea(1, 1));
    EXPECT_FALSE(ed.IsSelectedArea(1, 3));
    ed.CleanSelection();
    EXPECT_FALSE(ed.KeyDownAltKey);
    EXPECT_EQ(ed.SelText(), QString());
}

// Fixture with the image bar off and fixed margins, so that positions follow from the margins and
// the cell size. FitGrid measures the current font and scroll bar setting, so a test that changes
// either has to do it before calling FitGrid for the grid to hold.
class EditorGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ed.Imagebar()->SetVisible(false);
        ed.Margin()->SetTop(0);
        ed.Margin()->SetLeft(10);
    }
    // Makes the text area hold exactly Rows rows and Cols columns.
    void FitGrid(int rows, int cols)
    {
        const QMargins frame = ed.contentsMargins();
        ed.show(); // a hidden scroll area lays out its viewport only when shown
        // The extra half column keeps the width clear of the limit where one column more or less
        // would be counted.
        ed.resize(ed.LeftMargin() + cols * ed.ColWidth() + ed.ColWidth() / 2 + frame.left() + frame.right(),
                  ed.TopMargin() + rows * ed.RowHeight() + frame.top() + frame.bottom());
        QApplication::processEvents();
        // Scroll bars take their share: widen by what the viewport lacks. Rows are counted
        // from the outer height less 5 pixels and a horizontal bar.
        ed.resize(ed.width() + ed.LeftMargin() + cols * ed.ColWidth() + ed.ColWidth() / 2 -
                      ed.viewport()->width(),
                  ed.TopMargin() + rows * ed.RowHeight() + 5 + HorizontalBarHeight());
        QApplication::processEvents();
        // Showing the window may have given it the focus, and a focused editor scrolls after its
        // caret. Tests that need that call Focus afterwards.
        ed.clearFocus();
        QApplication::processEvents();
        ASSERT_EQ(ed.RowCount(), rows);
        ASSERT_EQ(ed.ColCount(), cols);
    }
    int HorizontalBarHeight() const
    {
        const bool bar = ed.ScrollBars() == ssHorizontal || ed.ScrollBars() == ssBoth;
        return bar ? ed.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &ed) : 0;
    }
    TEditor ed;
};

TEST_F(EditorGeometryTest, VisibleRowsLeaveFivePixelsAndTheHorizontalBar)
{
    ed.Lines()->SetText(Rows(100));
    ed.show();
    const int T = ed.TopMargin();
    const int rh = ed.RowHeight();
    for (const TScrollStyle bars : {ssNone, ssVertical, ssHorizontal, ssBoth}) {
        ed.SetScrollBars(bars);
        const int bar = HorizontalBarHeight();
        // Three rows plus the 5 pixels and the bar is the exact fit, and one pixel less drops a
        // row. With only 4 pixels below the top margin no row fits, but the count never goes below
        // 1.
        const struct
        {
            int height, rows;
        } cases[] = {{T + 3 * rh + 5 + bar, 3}, {T + 3 * rh + 4 + bar, 2}, {T + 4, 1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "bars " << int(bars) << ", height " << c.height);
            ed.resize(300, c.height);
            QApplication::processEvents();
            EXPECT_EQ(ed.RowCount(), c.rows);
        }
    }
}

TEST_F(EditorGeometryTest, AFontChangeWhileScrolledSidewaysPutsTheCaretInColumnZero)
{
    ed.Lines()->SetText(Rows(20, QString(300, QLatin1Char('x'))));
    FitGrid(10, 40);
    Focus(ed);
    ed.SetRowCol(3, 20);
    ASSERT_EQ(ed.TopCol(), 0);
    QFont font = ed.EditorFont();
    font.setPixelSize(20);
    ed.SetEditorFont(font);
    EXPECT_EQ(ed.Col(), 20) << "not scrolled: the caret keeps its column";
    // Column 120 lies outside a view that shows far fewer columns, so the focused editor scrolls
    // sideways. That is the state in which the next font change resets the column but keeps the
    // row.
    ed.SetCol(120);
    ASSERT_GT(ed.LeftScrollWidth(), 0);
    font.setPixelSize(14);
    ed.SetEditorFont(font);
    EXPECT_EQ(ed.Col(), 0);
    EXPECT_EQ(ed.Row(), 3);
    EXPECT_EQ(ed.TopCol(), 0);
    EXPECT_EQ(ed.LeftScrollWidth(), 0);
}

TEST_F(EditorGeometryTest, VerticalRangeLetsTheLastRowReachTheTop)
{
    ed.SetScrollBars(ssVertical);
    ed.Lines()->SetText(Rows(100));
    FitGrid(30, 40);
    QScrollBar* bar = ed.verticalScrollBar();
    EXPECT_EQ(bar->pageStep(), 30);
    EXPECT_EQ(bar->maximum(), 100); // range 0..129 with a page of 30
    // Row 100 is one past the last text row, 99, and is the highest top row: 129 - 30 + 1 = 100.
    // Values outside 0 to 100 are clamped.
    ed.SetTopRow(100);
    EXPECT_EQ(ed.TopRow(), 100);
    ed.SetTopRow(101);
    EXPECT_EQ(ed.TopRow(), 100);
    ed.SetTopRow(-5);
    EXPECT_EQ(ed.TopRow(), 0);
    // The bar and the top row follow each other in both directions.
    bar->setValue(40);
    EXPECT_EQ(ed.TopRow(), 40);
    ed.SetTopRow(12);
    EXPECT_EQ(bar->value(), 12);
}

TEST_F(EditorGeometryTest, TopColStopsHalfAPageBeyondTheWidestColumn)
{
    ed.Lines()->SetText(QStringLiteral("x"));
    FitGrid(5, 40);
    ed.SetTopCol(20000);
    // The limit is ScrollMax, 10000 by default, less half of the 40 visible columns.
    EXPECT_EQ(ed.TopCol(), 10000 - 20);
    EXPECT_EQ(ed.LeftScrollWidth(), ed.TopCol() * ed.ColWidth());
    // Word wrap cuts the maximum from 10000 to 80, so the view at column 9980 must also be brought
    // back within the new limit of 60.
    ed.SetWordWrap(true);
    EXPECT_EQ(ed.ScrollMax(), 80);
    EXPECT_LE(ed.TopCol(), 80 - 20);
}

TEST_F(EditorGeometryTest, PageUpOnTheFirstPageOnlyMovesTheCaret)
{
    ed.Lines()->SetText(Rows(50));
    FitGrid(10, 40);
    ed.SetRow(5);
    // The view is already at the top, so only the caret moves, and 5 - 10 is clamped to row 0.
    // Paging down moves both by the same amount: the view from 0 to 10, the caret from 3 to 13.
    ed.ScrollPage(-10);
    EXPECT_EQ(ed.Row(), 0);
    EXPECT_EQ(ed.TopRow(), 0);
    ed.SetRow(3);
    ed.ScrollPage(10);
    EXPECT_EQ(ed.TopRow(), 10);
    EXPECT_EQ(ed.Row(), 13);
}

TEST_F(EditorGeometryTest, PixelsToRowsAndColumns)
{
    QFont font = ed.EditorFont();
    font.setPixelSize(16);
    ed.SetEditorFont(font);
    // The thirds used below need this width: offset 2 is in the left part of a cell, offset 6 in
    // the right part.
    ASSERT_EQ(ed.ColWidth(), 8);
    ed.Lines()->SetText(Rows(50, QString(200, QLatin1Char('x'))));
    FitGrid(10, 40);
    ed.SetTopCol(5);
    ed.SetTopRow(2);
    const int cw = ed.ColWidth();
    const int L = ed.LeftMargin();
    const int T = ed.TopMargin();
    const int rh = ed.RowHeight();
    int row = 0, col = 0;
    // The left third of cell 3 of the view, then its right third.
    ed.PosToRowCol(L + 3 * cw + cw / 3, T + rh + 1, row, col, true);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 5 + 3);
    ed.PosToRowCol(L + 3 * cw + cw * 2 / 3 + 1, T + rh + 1, row, col, true);
    EXPECT_EQ(col, 5 + 4);
    ed.PosToRowCol(L + 3 * cw + cw * 2 / 3 + 1, T + rh + 1, row, col, false);
    EXPECT_EQ(col, 5 + 3);
    // A point just left of the text.
    ed.PosToRowCol(L - 3, T, row, col, false);
    EXPECT_EQ(col, 4);
    ed.PosToRowCol(L - 3, T, row, col, true);
    EXPECT_EQ(col, 5);
    ed.SetTopCol(0);
    ed.PosToRowCol(L - 3, T, row, col, false);
    EXPECT_EQ(col, 0);
}

TEST_F(EditorGeometryTest, CaretFollowsTheViewOnlyWithFocus)
{
    ed.Lines()->SetText(Rows(100, QString(300, QLatin1Char('x'))));
    FitGrid(10, 40);
    ed.SetRowCol(50, 0);
    EXPECT_EQ(ed.TopRow(), 0) << "an unfocused editor does not scroll";
    Focus(ed);
    ed.SetRowCol(50, 0);
    ed.SetRow(51);
    // Moving down scrolls just enough to make row 51 the last of the ten visible rows, so the top
    // becomes 42. Moving up to row 20 makes that row the top one.
    EXPECT_EQ(ed.TopRow(), 51 - 10 + 1);
    ed.SetRow(20);
    EXPECT_EQ(ed.TopRow(), 20);
    // Right: at least a quarter page; left: back by a quarter page.
    ed.SetCol(40);
    EXPECT_EQ(ed.TopCol(), 10);
    ed.SetCol(9);
    EXPECT_EQ(ed.TopCol(), 0);
    int x = 0, y = 0;
    ed.SetRowCol(22, 3);
    ed.CaretPoint(x, y);
    EXPECT_EQ(x, ed.LeftMargin() + 3 * ed.ColWidth());
    EXPECT_EQ(y, ed.TopMargin() + 2 * ed.RowHeight());
    EXPECT_EQ(ed.CaretRect().topLeft(), QPoint(x, y));
}

class EditorCaretTest : public ::testing::Test
{
protected:
    TEditor ed;
};

TEST_F(EditorCaretTest, ColumnIsRememberedThroughShortRows)
{
    // Without a free caret the column is held at the end of the row, so the 10 characters of row 1
    // pull column 40 back to 10. KeepCaret remembers the 40 and restores it on row 2, which is
    // long enough.
    ed.Caret()->FreeCaret = false;
    ed.Caret()->KeepCaret = true;
    ed.Lines()->SetText(QString(60, QLatin1Char('a')) + QStringLiteral("\r\n") +
                        QString(10, QLatin1Char('b')) + QStringLiteral("\r\n") +
                        QString(50, QLatin1Char('c')) + QStringLiteral("\r\nz"));
    ed.SetRowCol(0, 40);
    ed.SetRow(1);
    EXPECT_EQ(ed.Col(), 10);
    ed.SetRow(2);
    EXPECT_EQ(ed.Col(), 40);
    // A horizontal move in between forgets it.
    ed.SetRow(1);
    ed.SetCol(9);
    ed.SetRow(2);
    EXPECT_EQ(ed.Col(), 9);
    // Without KeepCaret nothing is remembered.
    ed.Caret()->KeepCaret = false;
    ed.SetRowCol(0, 40);
    ed.SetRow(1);
    ed.SetRow(2);
    EXPECT_EQ(ed.Col(), 10);
}

TEST_F(EditorCaretTest, ColumnsAvoidHalvesOfWideCharactersAndTabFillers)
{
    ed.Caret()->SetTabSpaceCount(4);
    ed.Lines()->SetText(QStringLiteral("aあb\r\n12345678\tX"));
    ed.SetRowCol(0, 0);
    // The wide character covers columns 1 and 2. SetCol looks at where the caret comes from: from
    // 0 it goes on to 3, from 3 it falls back to 1. SetRowCol goes to the first half even when it
    // comes from the left.
    ed.SetCol(2); // moving right onto the second half
    EXPECT_EQ(ed.Col(), 3);
    ed.SetCol(2); // moving left onto it
    EXPECT_EQ(ed.Col(), 1);
    ed.SetRowCol(0, 0);
    ed.SetRowCol(0, 2);
    EXPECT_EQ(ed.Col(), 1);

    // The tab covers columns 8 to 11.
    ed.SetRowCol(1, 8);
    ed.SetCol(10);
    EXPECT_EQ(ed.Col(), 12);
    ed.SetCol(10);
    EXPECT_EQ(ed.Col(), 8);
    // With InTab on, the columns inside a tab are valid caret positions.
    ed.Caret()->InTab = true;
    ed.SetCol(10);
    EXPECT_EQ(ed.Col(), 10);
    // Each column has one code: 1 for a narrow character, 2 for the first column of a tab and 3
    // for its remaining columns. The last 1 is the X at column 12.
    EXPECT_EQ(ed.ColumnCodes(1), QByteArray("111111112333") + "1");
}

TEST_F(EditorCaretTest, EndOfTextRowExistsOnlyAfterAFinalBreak)
{
    ed.Lines()->SetText(QStringLiteral("ab\r\ncd"));
    // ListCount is one past the last row. Without a final break the caret stops on the last text
    // row; with one, the row after it can be entered.
    ed.SetRow(ed.ListCount());
    EXPECT_EQ(ed.Row(), 1);
    ed.Lines()->SetText(QStringLiteral("ab\r\ncd\r\n"));
    ASSERT_NE(ed.GetListRow(ed.ListCount() - 1), raEof);
    ed.SetRow(ed.ListCount());
    EXPECT_EQ(ed.Row(), ed.ListCount());
    ed.SetRow(-4);
    EXPECT_EQ(ed.Row(), 0);
    ed.SetCol(20000);
    // The column is capped near ScrollMax, 10000 by default, even though the request was 20000.
    EXPECT_LE(ed.Col(), 10001);
}

TEST_F(EditorCaretTest, OverwriteCaretCoversAWideCharacter)
{
    ed.Lines()->SetText(QStringLiteral("aあ"));
    Focus(ed);
    ed.SetOverWrite(true);
    ed.SetRowCol(0, 0);
    // In overwrite mode the caret is as wide as the character it stands on, one cell for "a" and
    // two for the wide one. In insert mode it is a bar 2 pixels wide and as high as the font.
    const int narrow = ed.CaretRect().width();
    ed.SetRowCol(0, 1);
    EXPECT_EQ(ed.CaretRect().width(), 2 * narrow);
    EXPECT_EQ(narrow, ed.ColWidth());
    ed.SetOverWrite(false);
    EXPECT_EQ(ed.CaretRect().width(), 2);
    EXPECT_EQ(ed.CaretRect().height(), ed.FontHeight());
}

TEST_F(EditorCaretTest, CaretIsDrawnAndBlinks)
{
    ed.resize(300, 200);
    ed.Lines()->SetText(QStringLiteral("abc"));
    Focus(ed);
    ed.SetRowCol(0, 1);
    ASSERT_TRUE(ed.CaretShowing());
    const QRect caret = ed.CaretRect();
    const QImage lit = Shot(ed);
    // The caret inverts the white background under it.
    EXPECT_EQ(lit.pixelColor(caret.left(), caret.top() + 1), QColor(Qt::black));
    // Within a blink period the caret goes dark once.
    bool dark = false;
    // Polls for up to 30 x 50 ms, 1.5 seconds in all, and stops at the first dark picture, so the
    // test needs no exact blink time.
    for (int i = 0; i < 30 && !dark; ++i) {
        QTest::qWait(50);
        dark = Shot(ed).pixelColor(caret.left(), caret.top() + 1) == QColor(Qt::white);
    }
    EXPECT_TRUE(dark);
    ed.clearFocus();
    QApplication::processEvents();
    EXPECT_FALSE(ed.CaretShowing());
    EXPECT_EQ(Shot(ed).pixelColor(caret.left(), caret.top() + 1), QColor(Qt::white));
}

TEST_F(EditorCaretTest, AltKeySwitchesTheSelectionMode)
{
    ed.Lines()->SetText(QStringLiteral("abc"));
    int modeChanges = 0;
    ed.OnSelectionModeChange = [&](TEditor*) { ++modeChanges; };
    // The first call switches to box mode and turns the free caret on, the second goes back to
    // line mode. Each switch is reported once, hence two changes.
    ed.ChangingSelectModeAltKey();
    EXPECT_EQ(ed.SelectionMode(), smBox);
    EXPECT_TRUE(ed.Caret()->FreeCaret);
    ed.ChangedSelectModeAltKey();
    EXPECT_EQ(ed.SelectionMode(), smLine);
    EXPECT_EQ(modeChanges, 2);
}

} // namespace

namespace {

TEST(EditorClass, WordJumps)
{
    TEditor ed;
    ed.Lines()->SetText(QStringLiteral("SELECT a, bc\r\n  FROM t"));
    // NextTokenPos reads and updates both variables, so each call goes on from the previous
    // result. In row 0 the tokens start at 0, 7 and 10, and the row ends at 12.
    int row = 0, col = 0;
    EXPECT_TRUE(ed.NextTokenPos(row, col, 1));
    EXPECT_EQ(col, 7);
    EXPECT_TRUE(ed.NextTokenPos(row, col, 1)); // the comma is passed over
    EXPECT_EQ(col, 10);
    EXPECT_TRUE(ed.NextTokenPos(row, col, 1));
    EXPECT_EQ(col, 12) << "the end of the line";
    EXPECT_TRUE(ed.NextTokenPos(row, col, 1));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 2) << "the first token of the next line";
    EXPECT_TRUE(ed.NextTokenPos(row, col, -1));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 12) << "no token before: the end of the previous row";
    row = 1;
    col = 0;
    EXPECT_TRUE(ed.NextTokenPos(row, col, -1));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 12) << "from column 0: the end of the previous line";
    EXPECT_TRUE(ed.NextTokenPos(row, col, -1));
    EXPECT_EQ(col, 10);
    // A row that does not exist gives false.
    row = 5;
    EXPECT_FALSE(ed.NextTokenPos(row, col, 1));
}

TEST(EditorClass, LoadedWrapsOnceAndClearsModified)
{
    TEditor ed;
    // Text and wrap settings are made while loading, and Loaded then applies the wrap: 100
    // characters at 40 per row make rows of 40, 40 and 20.
    ed.BeginLoading();
    ed.Lines()->SetText(QString(100, QLatin1Char('x')));
    ed.WrapOption()->SetWrapByte(40);
    ed.SetWordWrap(true);
    // Set by hand so that the check below proves that Loaded clears the flag.
    ed.SetModified(true);
    ed.Loaded();
    EXPECT_FALSE(ed.IsLoading());
    EXPECT_FALSE(ed.Modified());
    EXPECT_EQ(ed.ListCount(), 3);
}

} // namespace
