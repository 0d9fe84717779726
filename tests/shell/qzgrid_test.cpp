/*
 * Drives a TqzStringGrid through direct calls, key presses and mouse clicks, then checks its cell
 * text, current cell, options and callbacks. The fixture shows a form holding a line edit and a
 * filled grid, gives the grid the focus and records the two edit callbacks in a shared list, whose
 * order the tests compare. Grid coordinates put the column first and count the title row as row 0,
 * while the Qt model index takes the row first and starts at the first data row. Once an editor is
 * open it has the focus, so later keys go to the focus widget and not to the grid.
 */
#include "shell/qzgrid.h"

#include "common/testprompter.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using S = TqzGridEditStyle;
using M = TqzGridEditorMode;

// A column grid as the table editor has it: name, type (pick list), null (check), primary key
// (view-only check), comment (ellipsis); a title row and three data rows.
class GridTest : public ::testing::Test
{
protected:
    // Owns the line edit and the grid through Qt parenting, so the fixture deletes neither. Being
    // declared first, it is destroyed last, after the event list below.
    QWidget form;
    QLineEdit* before = new QLineEdit(&form);
    TqzStringGrid* grid = new TqzStringGrid(&form);
    QStringList events;

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(before);
        layout->addWidget(grid);
        grid->SetColCount(5);
        grid->SetRowCount(4);
        grid->SetHeader({QStringLiteral("列名"), QStringLiteral("型"), QStringLiteral("NULL"),
                         QStringLiteral("PK"), QStringLiteral("コメント")});
        grid->SetEditStyles(1, S::gePickList);
        grid->SetEditStyles(2, S::geCheckBox);
        grid->SetEditStyles(3, S::geViewCheckBox);
        grid->SetEditStyles(4, S::geEllipsis);
        // The null column holds all three check states as text: empty in row 1, "1" in row 2 and
        // "2" in row 3.
        const char* rows[][5] = {{"EMPNO", "NUMBER", "", "1", ""},
                                 {"ENAME", "VARCHAR2", "1", "", "氏名"},
                                 {"HIREDATE", "DATE", "2", "", ""}};
        // The data starts at grid row 1, hence r + 1; SetHeader has already filled row 0.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                grid->SetCells(c, r + 1, QString::fromUtf8(rows[r][c]));
        grid->SetOptions(goEditing);
        // Order matters to the tests: TABLE comes before TABLESPACE and is a prefix of it, so
        // completion has to choose between them, and NUMBER, the value of cell 1,1, is last, at
        // index 2, so stepping on from it wraps.
        grid->OnGetPickListitems = [](int, int, QStringList& items) {
            items << QStringLiteral("TABLE") << QStringLiteral("TABLESPACE") << QStringLiteral("NUMBER");
        };
        // Installed after the cells are filled, so the filling leaves nothing in events.
        grid->OnBeforeSetEditText = [this](TqzStringGrid*, int c, int r, const QString& v) {
            events << QStringLiteral("before %1,%2=%3").arg(c).arg(r).arg(v);
        };
        grid->OnSetEditText = [this](TqzStringGrid*, int c, int r, const QString& v) {
            events << QStringLiteral("set %1,%2=%3").arg(c).arg(r).arg(v);
        };
        form.resize(600, 300);
        form.show();
        // Focus moves and key handling depend on an active window. If the window never becomes
        // active, the assertion stops the test before its body runs.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        grid->setFocus();
        grid->SetCurrentCell(0, 1);
    }

    // The handlers capture this or a test's local variables, while the grid lives until form is
    // destroyed, which is after events and those locals are gone. Clearing them keeps a late
    // commit from writing to dead objects. OnSelectCell and OnDrawCell are not covered here, so a
    // test that sets one clears it itself.
    void TearDown() override
    {
        grid->OnShowEditor = nullptr;
        grid->OnBeforeSetEditText = nullptr;
        grid->OnSetEditText = nullptr;
        grid->OnSelectListItems = nullptr;
        grid->OnEditButtonClick = nullptr;
    }

    // Gives the point in viewport coordinates, so clicks must be sent to grid->viewport().
    // Subtracting the fixed rows turns a grid row into a model row: with one title row, grid row 3
    // is model row 2.
    QPoint cellCentre(int col, int row) const
    {
        return grid->visualRect(grid->model()->index(row - grid->FixedRows(), col)).center();
    }

    // Null on a check cell, where no text editor opens, so a test asserts on it before relying on
    // the editor.
    TqzInplaceEditor* openEditor() const { return grid->InplaceEditor(); }

    // Sends bare key presses that carry only text, with key code 0, to whatever has the focus. The
    // target is looked up again after each character because a key can open an editor and move the
    // focus there.
    void typeText(const QString& text)
    {
        QWidget* target = QApplication::focusWidget();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            target = QApplication::focusWidget();
        }
    }
};

TEST_F(GridTest, CellsCountTheTitleRowAsRowZero)
{
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("列名"));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("列名"));
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("ENAME"));
    // A position outside the grid reads as empty text and does not fail.
    EXPECT_EQ(grid->Cells(9, 9), QString());
    EXPECT_EQ(grid->Header().size(), 5);
}

// Save takes a snapshot that later calls compare with the current cells, so a change is a
// difference in content and not a record that an edit took place.
TEST_F(GridTest, ChangeTrackingOverCellsRowsAndColumns)
{
    grid->Save();
    EXPECT_FALSE(grid->IsChanged());
    EXPECT_EQ(grid->SaveRowCount(), 4);
    // The saved column includes the title as its first entry, which is why the saved row count is
    // 4 for three data rows.
    EXPECT_EQ(grid->GetSaveCols(0), (QStringList{QStringLiteral("列名"), QStringLiteral("EMPNO"),
                                                 QStringLiteral("ENAME"), QStringLiteral("HIREDATE")}));

    grid->SetCells(0, 2, QStringLiteral("ename"));
    EXPECT_TRUE(grid->IsChanged());
    EXPECT_TRUE(grid->GetIsChangedRow(2));
    EXPECT_FALSE(grid->GetIsChangedRow(1));
    EXPECT_TRUE(grid->GetIsChangedCol(0));
    EXPECT_FALSE(grid->GetIsChangedCol(1));
    EXPECT_TRUE(grid->GetIsChangedCell(0, 2));
    EXPECT_FALSE(grid->GetIsChangedCell(1, 2));
    EXPECT_EQ(grid->GetSaveCells(0, 2), QStringLiteral("ENAME"));

    grid->SetCells(0, 2, QStringLiteral("ENAME"));
    EXPECT_FALSE(grid->IsChanged()) << "edited back to the saved text";

    // Adds grid row 4, which the snapshot does not have.
    grid->SetRowCount(5);
    EXPECT_TRUE(grid->IsChanged()) << "an extra row, even empty";
    EXPECT_TRUE(grid->GetIsChangedRow(4)) << "a new row of empty cells is a change";
    EXPECT_TRUE(grid->GetIsChangedCol(1)) << "the row count differs";
    // The cell is compared by text alone: a new empty cell equals the empty text of a position
    // that was never saved, although its row counts as changed.
    EXPECT_FALSE(grid->GetIsChangedCell(2, 4));
    // Column 7 lies outside the five columns and still reports a change here.
    EXPECT_TRUE(grid->GetIsChangedCol(7));
}

// The state lives in the cell text: "1" is checked, while empty text and "2" are not. SetChecked
// writes that text and raises the same pair of events as an edit.
TEST_F(GridTest, CheckCellsKeepTheirStateAsText)
{
    EXPECT_FALSE(grid->GetChecked(2, 1));
    EXPECT_TRUE(grid->GetChecked(2, 2));
    EXPECT_FALSE(grid->GetChecked(2, 3)) << "2 draws greyed but is not checked";
    EXPECT_TRUE(grid->GetChecked(3, 1));
    EXPECT_FALSE(grid->GetChecked(0, 1)) << "not a check column";

    // Column 0 has no check style, so the call leaves the text alone and raises no event.
    grid->SetChecked(0, 1, true);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("EMPNO"));
    EXPECT_TRUE(events.isEmpty());

    grid->SetChecked(2, 1, true);
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("1"));
    // Unchecking stores empty text, not "0", and reports the empty value in both events.
    grid->SetChecked(2, 1, false);
    EXPECT_EQ(grid->Cells(2, 1), QString());
    EXPECT_EQ(events, (QStringList{QStringLiteral("before 2,1=1"), QStringLiteral("set 2,1=1"),
                                   QStringLiteral("before 2,1="), QStringLiteral("set 2,1=")}));
}

TEST_F(GridTest, SpaceAndClicksToggleAnEditableCheckCellOnly)
{
    grid->SetCurrentCell(2, 1);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("1"));
    // A letter key toggles as well: the "1" set by the space goes back to empty, and no editor
    // opens to receive the letter.
    QTest::keyClick(grid, Qt::Key_X);
    EXPECT_EQ(grid->Cells(2, 1), QString());
    EXPECT_EQ(openEditor(), nullptr) << "no text editor on a check cell";

    // One click both moves the current cell to row 3 and toggles it, from "2" to "1".
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(2, 3));
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Cells(2, 3), QStringLiteral("1")) << "a greyed cell becomes checked";

    // The view-only column ignores the key on a checked cell and the click on an unchecked one, so
    // both texts stay as filled.
    grid->SetCurrentCell(3, 1);
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(3, 2));
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("1"));
    EXPECT_EQ(grid->Cells(3, 2), QString());
}

TEST_F(GridTest, CheckCellsAreDrawnByState)
{
    grid->SetCells(2, 1, QString());
    // Model rows 0, 1 and 2 are grid rows 1, 2 and 3, whose texts are empty, "1" and "2".
    const QRect unchecked = grid->visualRect(grid->model()->index(0, 2));
    const QRect checked = grid->visualRect(grid->model()->index(1, 2));
    const QRect greyed = grid->visualRect(grid->model()->index(2, 2));
    // The current cell is moved to column 0 and the selection cleared, so that a highlight cannot
    // make the three images differ or tint the background compared below.
    grid->SetCurrentCell(0, 1);
    grid->clearSelection();
    const QImage image = grid->viewport()->grab().toImage();
    const QImage a = image.copy(unchecked), b = image.copy(checked), c = image.copy(greyed);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // No text is drawn: the check box occupies only the middle of the cell.
    const QColor base = grid->palette().color(QPalette::Base);
    // Samples the third pixel from the left and from the right at mid height, where cell text
    // could reach but a centred check box does not.
    EXPECT_EQ(b.pixelColor(2, b.height() / 2), base);
    EXPECT_EQ(b.pixelColor(b.width() - 3, b.height() / 2), base);
}

// Switching to access mode turns on goAlwaysShowEditor, so moving to a text cell already gives an
// editor, without F2. Going back to normal mode takes the option away again.
TEST_F(GridTest, AccessModeEnterMovesRightAndStopsAtTheLastColumn)
{
    grid->SetGridMode(M::geAccess);
    EXPECT_TRUE(grid->Options() & goAlwaysShowEditor);
    grid->SetCurrentCell(0, 1);
    ASSERT_NE(openEditor(), nullptr) << "the editor is always shown";
    // The opened editor has its whole text selected, so typing replaces EMPNO and does not add to
    // it.
    typeText(QStringLiteral("EMP_NO"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("EMP_NO"));
    EXPECT_EQ(grid->Col(), 1);
    // Column 4 is the last. Enter there neither wraps to column 0 nor goes on to the next row.
    grid->SetCol(4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(grid->Row(), 1);
    grid->SetGridMode(M::geNormal);
    EXPECT_FALSE(grid->Options() & goAlwaysShowEditor);
}

TEST_F(GridTest, AccessModeArrowsLeaveAWhollySelectedCell)
{
    grid->SetGridMode(M::geAccess);
    grid->SetCurrentCell(0, 2);
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(openEditor()->selectedText(), QStringLiteral("ENAME"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 1) << "a wholly selected text moves to the next cell";
    ASSERT_NE(openEditor(), nullptr);
    // Setting the caret drops the selection and leaves it inside VARCHAR2, after the third letter,
    // so Left has room to move within the text.
    openEditor()->setCursorPosition(3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1) << "inside the text the caret moves";
    // Down goes from row 2 to row 3 although column 1 is a pick list; in normal mode the same key
    // drops the list down.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 3);
}

TEST_F(GridTest, ExcelModeEnterCommitsAndMovesDownShiftEnterUp)
{
    grid->SetGridMode(M::geExcel);
    grid->SetCurrentCell(0, 1);
    // The key goes to the grid, opens the editor and becomes its first character, replacing EMPNO,
    // so the committed text is just "z".
    QTest::keyClick(grid, Qt::Key_Z);
    ASSERT_NE(openEditor(), nullptr) << "typing opens the editor";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("z"));
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_FALSE(grid->EditorMode());

    // From row 2 the first Shift+Enter reaches row 1 and the second stays there, because row 0 is
    // the title.
    QTest::keyClick(grid, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(grid->Row(), 1);
    QTest::keyClick(grid, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(grid->Row(), 1) << "the first data row stays";
    grid->SetRow(3);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Row(), 3) << "the last row stays";

    // Column 1 is a pick list, so Enter does not move down as it does in column 0.
    grid->SetCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->Row(), 1) << "only plain columns move";
}

// In normal mode Enter works as a switch: the first press opens the editor, the second stores its
// text and closes it, and the current row stays at 2.
TEST_F(GridTest, NormalModeEnterOpensAndClosesTheEditor)
{
    grid->SetCurrentCell(0, 2);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(grid->EditorMode());
    openEditor()->setText(QStringLiteral("ENAME2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("ENAME2"));
    EXPECT_EQ(grid->Row(), 2);
    // The stored value is reported last, after the "before" event of the same edit.
    EXPECT_EQ(events.last(), QStringLiteral("set 0,2=ENAME2"));
}

TEST_F(GridTest, PickListCompletesTypedTextFromItsList)
{
    grid->SetCurrentCell(1, 1);
    // Emptied first, so that the completed text comes from the typed letters alone and not from
    // NUMBER.
    grid->SetCells(1, 1, QString());
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(openEditor()->EditStyle(), TqzInplaceEditor::TEditStyle::esPickList);
    // Matching ignores case and the text takes the item's spelling. "ta" fits both TABLE and
    // TABLESPACE; the first in the list wins, and the part not typed yet, "BLE", is selected so
    // that the next key overwrites it.
    typeText(QStringLiteral("t"));
    typeText(QStringLiteral("a"));
    EXPECT_EQ(openEditor()->text(), QStringLiteral("TABLE"));
    EXPECT_EQ(openEditor()->selectedText(), QStringLiteral("BLE"));
    // Typing over the selection reaches "TABLES", which only TABLESPACE begins with, so the
    // completion switches to that item.
    typeText(QStringLiteral("BLES"));
    EXPECT_EQ(openEditor()->text(), QStringLiteral("TABLESPACE"));
    // The "x" replaces the selected rest, "PACE". No item begins with "TABLESx", so the text is
    // left without a completion.
    typeText(QStringLiteral("x"));
    EXPECT_EQ(openEditor()->text(), QStringLiteral("TABLESx")) << "no match: typed as is";
}

TEST_F(GridTest, AnOpenedEditorSelectsAllWithTheCaretInFront)
{
    grid->SetCurrentCell(1, 2);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(openEditor()->selectedText(), QStringLiteral("VARCHAR2"));
    // QLineEdit's own selectAll leaves the caret at the end, which would scroll a long text to its
    // tail, so the position is checked apart from the selection.
    EXPECT_EQ(openEditor()->cursorPosition(), 0) << "a long text shows its beginning";
}

TEST_F(GridTest, PickListDropsDownAndReportsTheChosenItem)
{
    int chosen = -1;
    grid->OnSelectListItems = [&](TqzStringGrid*, int, int, int index) { chosen = index; };
    grid->SetCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(openEditor(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_TRUE(openEditor()->ListVisible());
    // NUMBER is the third item that the SetUp callback supplies, so its index is 2.
    EXPECT_EQ(openEditor()->PickList()->currentRow(), 2) << "the cell's value is current";
    openEditor()->PickList()->setCurrentRow(1);
    // Passing true accepts the list's current row: index 1 is reported to OnSelectListItems and
    // its text, TABLESPACE, goes into the editor.
    openEditor()->CloseUp(true);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(openEditor()->text(), QStringLiteral("TABLESPACE"));
}

TEST_F(GridTest, LeavingTheGridStoresTheOpenEditorsText)
{
    grid->SetCurrentCell(4, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(openEditor(), nullptr);
    openEditor()->setText(QStringLiteral("社員の番号"));
    // No Enter is pressed; losing the focus to the line edit is what stores the text and ends
    // editing.
    before->setFocus();
    EXPECT_EQ(grid->Cells(4, 1), QStringLiteral("社員の番号"));
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(GridTest, DoubleClickStepsThroughThePickList)
{
    grid->SetCurrentCell(1, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(openEditor(), nullptr);
    QTest::mouseDClick(openEditor(), Qt::LeftButton);
    EXPECT_EQ(openEditor()->text(), QStringLiteral("TABLE")) << "NUMBER is last: wraps to the first";
    QTest::mouseDClick(openEditor(), Qt::LeftButton);
    EXPECT_EQ(openEditor()->text(), QStringLiteral("TABLESPACE"));

    // The list is asked for again on the double click. With the earlier three items the step would
    // have given NUMBER; with one item the text stays, even though that item differs from it.
    grid->OnGetPickListitems = [](int, int, QStringList& items) { items << QStringLiteral("ONLY"); };
    QTest::mouseDClick(openEditor(), Qt::LeftButton);
    EXPECT_EQ(openEditor()->text(), QStringLiteral("TABLESPACE")) << "one item: nothing to step to";
}

// ExitActiveControl stores the open editor's text without the test moving the focus or pressing
// Enter, and raises each of the two edit events once.
TEST_F(GridTest, CommittingTheActiveControlStoresTheOpenEditorsText)
{
    grid->SetCurrentCell(0, 3);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(openEditor(), nullptr);
    openEditor()->setText(QStringLiteral("HIRED"));
    ExitActiveControl();
    EXPECT_EQ(grid->Cells(0, 3), QStringLiteral("HIRED"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("before 0,3=HIRED"), QStringLiteral("set 0,3=HIRED")}));
}

TEST_F(GridTest, EllipsisButtonRaisesTheEvent)
{
    int clicks = 0;
    grid->OnEditButtonClick = [&](TqzStringGrid* g) {
        EXPECT_EQ(g, grid);
        ++clicks;
    };
    grid->SetCurrentCell(4, 2);
    QTest::keyClick(grid, Qt::Key_F2);
    ASSERT_NE(openEditor(), nullptr);
    ASSERT_NE(openEditor()->EditButton(), nullptr);
    QTest::mouseClick(openEditor()->EditButton(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GridTest, ShowEditorEventSeesTheCell)
{
    QString seen;
    // Runs once the editor already holds the cell's text. QLineEdit cuts text longer than its
    // limit, so the text is read before the limit is set; the check on maxLength shows that the
    // limit outlasts the opening.
    grid->OnShowEditor = [&](TqzStringGrid*, int c, int r, TqzInplaceEditor* e) {
        seen = QStringLiteral("%1,%2:%3").arg(c).arg(r).arg(e->text());
        e->setMaxLength(3);
    };
    grid->SetCurrentCell(0, 3);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(seen, QStringLiteral("0,3:HIREDATE"));
    EXPECT_EQ(openEditor()->maxLength(), 3);
}

TEST_F(GridTest, PageDownScrollsHalfAPage)
{
    grid->SetRowCount(60);
    grid->verticalHeader()->setDefaultSectionSize(20);
    // Leaves room for exactly ten rows of 20 pixels, once the header, the frame and a horizontal
    // scroll bar are taken off the height.
    grid->setFixedHeight(grid->horizontalHeader()->height() + 10 * 20 + 2 * grid->frameWidth() +
                         grid->horizontalScrollBar()->sizeHint().height());
    QApplication::processEvents();
    QScrollBar* bar = grid->verticalScrollBar();
    // The bar counts in rows, so ten visible rows make a page step of 10. The half page expected
    // below, 5, depends on this.
    ASSERT_EQ(bar->pageStep(), 10);
    bar->setValue(0);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 5);
    // The first step goes from 5 back to 0; the second is held at the minimum.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(bar->value(), 0);
}

// Two rows remain, the title and one empty data row, and the current cell goes to that row's first
// column.
TEST_F(GridTest, ClearLeavesOneEmptyDataRow)
{
    grid->Clear();
    EXPECT_EQ(grid->RowCount(), 2);
    for (int c = 0; c < grid->ColCount(); ++c)
        EXPECT_EQ(grid->Cells(c, 1), QString());
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("列名"));
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 0);
}

TEST_F(GridTest, RowsAndColumnsAreInsertedMovedAndDeleted)
{
    // The new row pushes the others down: row 1 is empty, 2 is EMPNO, 3 is ENAME and 4 is
    // HIREDATE.
    grid->InsertRow(1);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Cells(0, 1), QString());
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("EMPNO"));
    // HIREDATE moves up from row 4 to row 1 with all its cells, which puts the empty row at 2 and
    // EMPNO at 3.
    grid->MoveRow(4, 1);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("HIREDATE"));
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("2"));
    // Deletes the empty row, so EMPNO is back at row 2 and the grid has four rows again.
    grid->DeleteRow(2);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("EMPNO"));
    EXPECT_EQ(grid->Row(), 2);

    // The texts shift one column to the right but the edit styles do not: position 2 stays a check
    // column although it now shows the type texts.
    grid->InsertCol(0);
    EXPECT_EQ(grid->ColCount(), 6);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("EMPNO"));
    EXPECT_EQ(grid->GetEditStyles(0), S::geSimple);
    EXPECT_EQ(grid->GetEditStyles(2), S::geCheckBox) << "styles stay with the positions";
    EXPECT_EQ(grid->GetEditStyles(5), S::geSimple) << "a new last position is plain";
    EXPECT_EQ(grid->GetEditStyles(99), S::geSimple);
}

TEST_F(GridTest, SelectCellCanKeepTheCurrentCellWhereItIs)
{
    QStringList asked;
    grid->OnSelectCell = [&](TqzStringGrid*, int c, int r, bool& can) {
        asked << QStringLiteral("%1,%2").arg(c).arg(r);
        // Refuses column 3 in any row and accepts the others.
        can = c != 3;
    };
    grid->SetCurrentCell(2, 1);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 2) << "the view-only column refuses the cursor";
    // A refusal keeps the row too: the click aimed at row 2, yet the current cell stays in row 1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(3, 2));
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(4, 2));
    EXPECT_EQ(grid->Col(), 4);
    grid->SetCurrentCell(3, 3);
    EXPECT_EQ(grid->Col(), 4);
    // Keys, clicks and SetCurrentCell each ask once per attempt, whether the answer is yes or no.
    EXPECT_EQ(asked, (QStringList{"2,1", "3,1", "3,2", "4,2", "3,3"}));
    // TearDown does not clear this handler, and it refers to the local list asked.
    grid->OnSelectCell = nullptr;
}

TEST_F(GridTest, DrawCellFollowsTheDrawingOfEveryDataCell)
{
    QStringList drawn;
    grid->OnDrawCell = [&](TqzStringGrid*, int c, int r, const QRect& rect, QStyle::State,
                           QPainter* painter) {
        drawn << QStringLiteral("%1,%2").arg(c).arg(r);
        painter->fillRect(rect, Qt::red);
    };
    const QImage image = grid->viewport()->grab().toImage();
    // The grab has painted everything by now. The handler goes before the locals it writes to do,
    // so a later repaint cannot call it.
    grid->OnDrawCell = nullptr;
    EXPECT_TRUE(drawn.contains(QStringLiteral("0,1")));
    EXPECT_TRUE(drawn.contains(QStringLiteral("2,3")));
    EXPECT_FALSE(drawn.contains(QStringLiteral("0,0"))) << "the title row is the header's";
    // Model row 1 is grid row 2, whose null cell is checked. Red at its centre shows that the
    // handler paints after the check box.
    const QRect check = grid->visualRect(grid->model()->index(1, 2));
    EXPECT_EQ(image.pixelColor(check.center()), QColor(Qt::red)) << "drawn over the check box";
}

TEST_F(GridTest, CellsKeepTheCallersObjects)
{
    // The object is kept beside the text, which stays VARCHAR2, and moves with its cell when a row
    // is inserted above it.
    grid->SetObjects(1, 2, 42);
    EXPECT_EQ(grid->Objects(1, 2).toInt(), 42);
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("VARCHAR2"));
    grid->InsertRow(2);
    EXPECT_FALSE(grid->Objects(1, 2).isValid()) << "a new row holds no objects";
    EXPECT_EQ(grid->Objects(1, 3).toInt(), 42);
}

TEST_F(GridTest, CopyPutsTheCurrentCellOnTheClipboard)
{
    // Puts known text there first, so that a copy that does nothing cannot pass on what was left
    // over.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    grid->SetCurrentCell(4, 2);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("氏名"));
}

TEST_F(GridTest, IncrementalSearchMovesToTheFoundRowAndEndsEditing)
{
    // The lower-case "date" finds HIREDATE in row 3, so the search ignores case and matches inside
    // the text, not only at its start.
    before->setText(QStringLiteral("date"));
    FindInStringGrid(before, grid, 0, 1);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_FALSE(grid->Options() & goEditing);

    before->setText(QStringLiteral("EMP"));
    // Starts at row 3, which does not contain "EMP", so the match in row 1 comes from the second
    // pass.
    FindInStringGrid(before, grid, 0, 3);
    EXPECT_EQ(grid->Row(), 1) << "the second pass covers the whole column";

    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    before->setText(QStringLiteral("列名"));
    FindInStringGrid(before, grid, 0, 1);
    // Only the title holds this text, so the search ends in one message box, which the prompter
    // answers, and the current row stays where it was.
    EXPECT_EQ(prompter.count(), 1) << "the title row is not searched";
    EXPECT_EQ(grid->Row(), 1);
}

} // namespace
