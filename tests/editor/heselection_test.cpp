// Selections made with the mouse, whole rows from the left bar, dragging selected text, and
// the clipboard with box selections.

#include "editorinpututil.h"

#include <QClipboard>
#include <QMimeData>
#include <QWheelEvent>

namespace {

using Selection = EditorInputTest;

TEST_F(Selection, MouseDragSelectsAndShiftClickExtends)
{
    Load(QStringLiteral("abcdef\r\nghijkl"));
    // Cell takes row then column, while Caret() gives column as x and row as y. The end is
    // exclusive: a drag to column 3 of row 1 takes "ghi" and leaves "jkl".
    Drag(Cell(0, 1), Cell(1, 3));
    EXPECT_TRUE(ed.Selected());
    EXPECT_EQ(ed.SelText(), QStringLiteral("bcdef\r\nghi"));
    EXPECT_EQ(Caret(), QPoint(3, 1));

    // A click removes it; Shift+click extends from the caret.
    Press(Cell(0, 0));
    Release(Cell(0, 0));
    EXPECT_FALSE(ed.Selected());
    Press(Cell(0, 4), Qt::ShiftModifier);
    Release(Cell(0, 4), Qt::ShiftModifier);
    EXPECT_EQ(ed.SelText(), QStringLiteral("abcd"));
    // The second Shift+click still measures from column 0, where the plain click put the caret,
    // and not from column 4.
    Press(Cell(1, 2), Qt::ShiftModifier);
    Release(Cell(1, 2), Qt::ShiftModifier);
    EXPECT_EQ(ed.SelText(), QStringLiteral("abcdef\r\ngh"));
}

TEST_F(Selection, DoubleClickSelectsTheWord)
{
    int clicks = 0;
    ed.OnDblClick = [&](TEditor*) { ++clicks; };
    Load(QStringLiteral("select employee_id, name"));
    Press(Cell(0, 10));
    Release(Cell(0, 10));
    // Qt delivers a double click as press, release, double click, release, so the test sends the
    // same sequence.
    Mouse(QEvent::MouseButtonDblClick, Cell(0, 10), Qt::LeftButton);
    Release(Cell(0, 10));
    EXPECT_EQ(ed.SelText(), QStringLiteral("employee_id"));
    EXPECT_EQ(clicks, 1);
    // A click elsewhere removes it.
    Press(Cell(0, 20));
    Release(Cell(0, 20));
    EXPECT_FALSE(ed.Selected());
}

TEST_F(Selection, TheWheelWaitsWhileTheButtonIsHeld)
{
    QStringList rows;
    // A hundred rows leave plenty of text to scroll to, so an unchanged top row means the wheel
    // was ignored.
    for (int i = 0; i < 100; ++i)
        rows << QStringLiteral("row %1").arg(i);
    Load(rows.join(QStringLiteral("\r\n")));
    ed.SetScrollBars(ssVertical);
    auto wheel = [this] {
        const QPointF p = Cell(1, 1);
        // An angle delta of -120 is one wheel notch downwards. The event itself reports no button,
        // so the editor has to know from the earlier press that one is held.
        QWheelEvent e(p, ed.viewport()->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ed.viewport(), &e);
    };
    Press(Cell(0, 0));
    wheel();
    EXPECT_EQ(ed.TopRow(), 0);
    Release(Cell(0, 0));
    wheel();
    EXPECT_GT(ed.TopRow(), 0);
}

TEST_F(Selection, TinyMovesDoNotSelect)
{
    Load(QStringLiteral("abcdef"));
    Press(Cell(0, 2));
    // The pointer moves one pixel less than half a column, which still counts as the same caret
    // position.
    DragTo(Cell(0, 2) + QPoint(ed.ColWidth() / 2 - 1, 0));
    EXPECT_FALSE(ed.Selected());
    Release(Cell(0, 2));
    EXPECT_FALSE(ed.Selected());
    EXPECT_EQ(Caret(), QPoint(2, 0));
}

TEST_F(Selection, WholeRowsFromTheLeftBar)
{
    Load(QStringLiteral("aa\r\nbb\r\ncc\r\ndd"));
    // A press on the bar takes the row together with its line break and puts the caret at the
    // row's start.
    Press(LeftBar(1));
    EXPECT_EQ(ed.SelText(), QStringLiteral("bb\r\n"));
    EXPECT_EQ(Caret(), QPoint(0, 1));
    DragTo(LeftBar(2));
    EXPECT_EQ(ed.SelText(), QStringLiteral("bb\r\ncc\r\n"));
    // Going above the first row keeps that row selected.
    DragTo(LeftBar(0));
    EXPECT_EQ(ed.SelText(), QStringLiteral("aa\r\nbb\r\n"));
    // The anchor row is still row 1 after the pointer has been above it, so rows 1 to 3 are
    // selected and row 0 is dropped.
    DragTo(LeftBar(3));
    EXPECT_EQ(ed.SelText(), QStringLiteral("bb\r\ncc\r\ndd"));
    Release(LeftBar(3));

    // The last row, without a line break, and the rows below it.
    Press(LeftBar(3));
    Release(LeftBar(3));
    EXPECT_EQ(ed.SelText(), QStringLiteral("dd"));
    // Row 6 does not exist, so the press falls back to the last row, 3. The drag up to row 2 then
    // extends from there.
    Press(LeftBar(6));
    EXPECT_EQ(ed.SelText(), QStringLiteral("dd"));
    DragTo(LeftBar(2));
    EXPECT_EQ(ed.SelText(), QStringLiteral("cc\r\ndd"));
    Release(LeftBar(2));

    // Without row selection a click there is an ordinary click at column 0.
    ed.Caret()->RowSelect = false;
    Press(LeftBar(1));
    Release(LeftBar(1));
    EXPECT_FALSE(ed.Selected());
    EXPECT_EQ(Caret(), QPoint(0, 1));
}

class SelectionDrag : public EditorInputTest
{
protected:
    // Loads two rows and selects the six characters "hello ", blank included, so that the next
    // press in columns 0 to 5 lands inside a selection. It returns void because ASSERT_EQ can only
    // be used in such functions.
    void SelectHello()
    {
        Load(QStringLiteral("hello world\r\nxyz"));
        Drag(Cell(0, 0), Cell(0, 6));
        ASSERT_EQ(ed.SelText(), QStringLiteral("hello "));
    }
};

TEST_F(SelectionDrag, MoveIsOneEdit)
{
    SelectHello();
    const int undo = ed.EditorUndoObj()->UndoCount();
    Press(Cell(0, 2));
    // The press only arms the drag; the first real movement turns sdInit into sdDragging. Until
    // then the press may still turn out to be a plain click.
    EXPECT_EQ(ed.SelDragState(), sdInit);
    DragTo(Cell(1, 1));
    EXPECT_EQ(ed.SelDragState(), sdDragging);
    EXPECT_EQ(ed.CursorState(), mcDragging);
    DragTo(Cell(1, 3));
    Release(Cell(1, 3));
    EXPECT_EQ(ed.SelDragState(), sdNone);
    EXPECT_EQ(Text(), QStringLiteral("world\r\nxyzhello "));
    // The text lands at column 3 and the caret goes behind it: 3 + 6 = 9.
    EXPECT_EQ(Caret(), QPoint(9, 1));
    EXPECT_FALSE(ed.Selected());
    // Removing the text and inserting it elsewhere must be undone by a single step.
    EXPECT_EQ(ed.EditorUndoObj()->UndoCount(), undo + 1);
}

TEST_F(SelectionDrag, MoveUpAndLeftWithinTheText)
{
    Load(QStringLiteral("abc\r\ndef\r\nghi"));
    Drag(Cell(1, 1), Cell(2, 2)); // "ef\r\ngh"
    ASSERT_EQ(ed.SelText(), QStringLiteral("ef\r\ngh"));
    // Taking out "ef\r\ngh" leaves "abc\r\ndi". Inserted at row 0, column 1, it splits that row
    // after "a", and the caret ends behind "gh" at row 1, column 2.
    Drag(Cell(1, 2), Cell(0, 1));
    EXPECT_EQ(Text(), QStringLiteral("aef\r\nghbc\r\ndi"));
    EXPECT_EQ(Caret(), QPoint(2, 1));

    // Left of the selection on its own row.
    Load(QStringLiteral("abcdef"));
    Drag(Cell(0, 3), Cell(0, 5));
    Drag(Cell(0, 4), Cell(0, 1));
    EXPECT_EQ(Text(), QStringLiteral("adebcf"));
    EXPECT_EQ(Caret(), QPoint(3, 0));

    // Right of it on its own row.
    Load(QStringLiteral("abcdef"));
    Drag(Cell(0, 1), Cell(0, 3));
    // The drop column refers to the text before the removal. Dropping "bc" at column 5 means
    // behind "e"; once "bc" is gone that place is column 3, and the caret ends at 3 + 2 = 5.
    Drag(Cell(0, 2), Cell(0, 5));
    EXPECT_EQ(Text(), QStringLiteral("adebcf"));
    EXPECT_EQ(Caret(), QPoint(5, 0));
}

TEST_F(SelectionDrag, CopyWithCtrlLeavesTheOriginal)
{
    SelectHello();
    Press(Cell(0, 2));
    DragTo(Cell(1, 1), Qt::ControlModifier);
    EXPECT_EQ(ed.CursorState(), mcDraggingCopy);
    DragTo(Cell(1, 3), Qt::ControlModifier);
    // Ctrl is held for the moves and for the release as well, so the drop copies and the first row
    // keeps its "hello ".
    Release(Cell(1, 3), Qt::ControlModifier);
    EXPECT_EQ(Text(), QStringLiteral("hello world\r\nxyzhello "));
    EXPECT_FALSE(ed.Selected());
}

TEST_F(SelectionDrag, CtrlKeySwitchesBetweenMoveAndCopy)
{
    SelectHello();
    Press(Cell(0, 2));
    DragTo(Cell(1, 1));
    EXPECT_EQ(ed.CursorState(), mcDragging);
    // The mouse does not move here: the key events alone must switch the cursor during a running
    // drag.
    QTest::keyPress(&ed, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(ed.CursorState(), mcDraggingCopy);
    QTest::keyRelease(&ed, Qt::Key_Control);
    EXPECT_EQ(ed.CursorState(), mcDragging);
    Release(Cell(1, 1));
}

TEST_F(SelectionDrag, DropInsideOrOutsideOnlyRemovesTheSelection)
{
    SelectHello();
    Press(Cell(0, 1));
    // Column 4 is still within the selected columns 0 to 5, so there is nothing to move and the
    // text stays as it was.
    DragTo(Cell(0, 4));
    Release(Cell(0, 4));
    EXPECT_EQ(Text(), QStringLiteral("hello world\r\nxyz"));
    EXPECT_FALSE(ed.Selected());

    SelectHello();
    Press(Cell(0, 1));
    DragTo(Cell(1, 2));
    // Ten pixels to the right of the visible area, at the height of row 1. The drag had already
    // passed over a valid target, so only the place of the release decides.
    const QPoint outside(ed.viewport()->width() + 10, Cell(1, 2).y());
    DragTo(outside);
    Release(outside);
    EXPECT_EQ(Text(), QStringLiteral("hello world\r\nxyz"));
    EXPECT_FALSE(ed.Selected());

    // Released without moving: the press only put the caret there.
    SelectHello();
    Press(Cell(0, 3));
    Release(Cell(0, 3));
    EXPECT_FALSE(ed.Selected());
    EXPECT_EQ(Caret(), QPoint(3, 0));
}

TEST_F(SelectionDrag, DropBeyondAShortRowPadsIt)
{
    Load(QStringLiteral("abc\r\nx"));
    Drag(Cell(0, 0), Cell(0, 3));
    // Row 1 holds one character but the drop is at column 4, so three blanks fill columns 1 to 3.
    // The caret ends at 4 + 3 = 7, and row 0 stays as an empty row.
    Drag(Cell(0, 1), Cell(1, 4));
    EXPECT_EQ(Text(), QStringLiteral("\r\nx   abc"));
    EXPECT_EQ(Caret(), QPoint(7, 1));
}

TEST_F(SelectionDrag, EscapeCancelsAndKeysWaitWhilePending)
{
    SelectHello();
    Press(Cell(0, 2));
    // With the button down on the selection a drag is pending, and typed characters are dropped;
    // otherwise "x" would replace the selected text.
    Type(QStringLiteral("x"));
    EXPECT_EQ(Text(), QStringLiteral("hello world\r\nxyz"));
    DragTo(Cell(1, 1));
    Key(Qt::Key_Escape);
    EXPECT_EQ(ed.SelDragState(), sdNone);
    EXPECT_FALSE(ed.Selected());
    // Escape has already ended the drag, so the release that follows must not drop anything.
    Release(Cell(1, 1));
    EXPECT_EQ(Text(), QStringLiteral("hello world\r\nxyz"));
}

TEST_F(SelectionDrag, OnlyLineSelectionsOfAWritableEditorMove)
{
    SelectHello();
    EXPECT_TRUE(ed.CanSelDrag());
    ed.Caret()->SelMove = false;
    EXPECT_FALSE(ed.CanSelDrag());
    // A press in the selection then starts a new one.
    Press(Cell(0, 2));
    EXPECT_EQ(ed.SelDragState(), sdNone);
    Release(Cell(0, 2));
    EXPECT_FALSE(ed.Selected());
    ed.Caret()->SelMove = true;

    // The click above removed the selection, so it is made again; without one the read-only check
    // would prove nothing.
    SelectHello();
    ed.SetReadOnly(true);
    EXPECT_FALSE(ed.CanSelDrag());
    ed.SetReadOnly(false);
    ed.SetSelectionMode(smBox);
    EXPECT_FALSE(ed.CanSelDrag());
}

TEST_F(Selection, DeletingWhatIsSelected)
{
    struct Case
    {
        const char* name;
        QString text;
        // Offset into the whole text, where a line break counts as two characters. In
        // "abc\r\ndef", start 1 and length 4 cover "bc\r\n", which joins the two rows into "adef".
        int start;
        int length;
        QString result;
        // Column first, then row, as Caret() returns it.
        QPoint caret;
    } cases[] = {
        {"within a row", QStringLiteral("abcdef"), 1, 3, QStringLiteral("aef"), {1, 0}},
        {"ending at a row start", QStringLiteral("abc\r\ndef"), 1, 4, QStringLiteral("adef"), {1, 0}},
        {"up to the end", QStringLiteral("abc\r\ndef\r\n"), 2, 8, QStringLiteral("ab"), {2, 0}},
        {"everything", QStringLiteral("abc\r\nd"), 0, 6, QString(), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text);
        ed.SetSelStart(c.start);
        ed.SetSelLength(c.length);
        Key(Qt::Key_Delete);
        EXPECT_EQ(Text(), c.result);
        EXPECT_EQ(Caret(), c.caret);
        EXPECT_FALSE(ed.Selected());
    }
}

TEST_F(Selection, BoxDeleteRemovesTheColumns)
{
    Load(QStringLiteral("abcd\r\nef\r\nijkl"));
    // Stands in for a held Alt key, which makes the following drag select a box.
    ed.KeyDownAltKey = true;
    Drag(Cell(0, 1), Cell(2, 3));
    ASSERT_EQ(ed.SelectionMode(), smBox);
    // The box covers columns 1 and 2. The short row "ef" gives only its "f", and each piece, the
    // last one too, ends with a line break.
    EXPECT_EQ(ed.SelText(), QStringLiteral("bc\r\nf\r\njk\r\n"));
    ed.DeleteSelection();
    EXPECT_EQ(Text(), QStringLiteral("ad\r\ne\r\nil"));
    // The caret goes to the top left corner of the removed box.
    EXPECT_EQ(Caret(), QPoint(1, 0));
}

TEST_F(Selection, SelectAllAndTheSelectionAsABuffer)
{
    Load(QStringLiteral("ab\r\ncd"), 1, 1);
    ed.SelectAll();
    EXPECT_EQ(ed.SelText(), QStringLiteral("ab\r\ncd"));
    // Filled with "x" so that the terminating zero written by the call can be told from untouched
    // memory.
    QChar buffer[4] = {QLatin1Char('x'), QLatin1Char('x'), QLatin1Char('x'), QLatin1Char('x')};
    // The size includes the terminating zero: size 1 leaves room for no character, and size 4 for
    // three. The cut is by character count, so it may fall between "\r" and "\n".
    EXPECT_EQ(ed.GetSelTextBuf(buffer, 1), 0);
    EXPECT_EQ(buffer[0], QChar(0));
    EXPECT_EQ(ed.GetSelTextBuf(buffer, 4), 3);
    EXPECT_EQ(QString(buffer, 3), QStringLiteral("ab\r"));
    EXPECT_EQ(buffer[3], QChar(0));
}

TEST_F(Selection, AHitBecomesASelection)
{
    TEditor other;
    other.Lines()->SetText(QStringLiteral("abc abc"));
    other.SetHitStyle(hsDraw);
    other.SetSelStart(4);
    // Marks the three characters from offset 4 as a hit; HitToSelected() then turns the same range
    // into a real selection.
    other.SetHitSelLength(3);
    EXPECT_TRUE(other.HitSelected());
    other.HitToSelected();
    EXPECT_TRUE(other.Selected());
    EXPECT_EQ(other.SelText(), QStringLiteral("abc"));
}

// Only a real selection counts for dragging: a search hit drawn as a selection does not.
TEST(SelectionArea, AHitDrawnAsASelectionIsNotASelectedArea)
{
    TEditor ed;
    ed.Lines()->SetText(QStringLiteral("abc abc"));
    ed.SetHitStyle(hsDraw);
    ed.SetSelStart(4);
    ed.SetHitSelLength(3);
    ASSERT_TRUE(ed.SelectedDraw());
    ASSERT_TRUE(ed.HitSelected());
    // Column 5 lies within the hit at columns 4 to 6, yet it does not count until the hit is
    // converted. Afterwards column 3 is before the start, and column 7 is the exclusive end.
    EXPECT_FALSE(ed.IsSelectedArea(0, 5));
    ed.HitToSelected();
    ASSERT_TRUE(ed.Selected());
    EXPECT_TRUE(ed.IsSelectedArea(0, 5));
    EXPECT_FALSE(ed.IsSelectedArea(0, 3));
    EXPECT_FALSE(ed.IsSelectedArea(0, 7));
}

// The clipboard belongs to the application and not to the fixture, so its content outlives a
// single test. Each test therefore puts its own data there before it pastes or checks.
class Clipboard : public EditorInputTest
{
protected:
    QClipboard* cb = QGuiApplication::clipboard();
    // Tells a box copy from plain text by the extra format alone. mimeData() may be null, hence
    // the first check.
    bool BoxMarked() const { return cb->mimeData() && cb->mimeData()->hasFormat(TEditor::BoxMimeType()); }
};

TEST_F(Clipboard, CopyCutAndPasteText)
{
    Load(QStringLiteral("abc\r\ndef"));
    ed.SetSelStart(1);
    ed.SetSelLength(4);
    ed.Copy();
    EXPECT_EQ(cb->text(), QStringLiteral("bc\r\n"));
    EXPECT_FALSE(BoxMarked());
    ed.Cut();
    EXPECT_EQ(Text(), QStringLiteral("adef"));
    // Behind the last character of "adef". The pasted text ends with a line break, so the caret
    // moves on to the start of a new row 1.
    ed.SetRowCol(0, 4);
    ed.Paste();
    EXPECT_EQ(Text(), QStringLiteral("adefbc\r\n"));
    EXPECT_EQ(Caret(), QPoint(0, 1));

    // Nothing selected, or read-only: cut and copy leave an empty text.
    cb->setText(QStringLiteral("x"));
    ed.Copy();
    EXPECT_EQ(cb->text(), QString());
    ed.SelectAll();
    ed.SetReadOnly(true);
    cb->setText(QStringLiteral("x"));
    // Everything is selected, but the read-only editor neither hands out the text nor deletes it.
    ed.Cut();
    EXPECT_EQ(cb->text(), QString());
    EXPECT_EQ(Text(), QStringLiteral("adefbc\r\n"));
    ed.Paste();
    ed.Clear();
    EXPECT_EQ(Text(), QStringLiteral("adefbc\r\n"));
}

TEST_F(Clipboard, BoxCopyAndPasteBelowTheText)
{
    Load(QStringLiteral("abcd\r\nefgh\r\nijkl"));
    ed.KeyDownAltKey = true;
    Drag(Cell(0, 1), Cell(1, 3));
    ed.Copy();
    EXPECT_EQ(cb->text(), QStringLiteral("bc\r\nfg\r\n"));
    EXPECT_TRUE(BoxMarked());
    EXPECT_TRUE(cb->mimeData()->hasFormat(QStringLiteral("TEditor Box Type")));
    EXPECT_EQ(ed.SelText(), QStringLiteral("bc\r\nfg\r\n"));

    // Pasted at row 2, column 2: the second line makes a new row indented to the box.
    Press(Cell(2, 2));
    Release(Cell(2, 2));
    const int undo = ed.EditorUndoObj()->UndoCount();
    ed.Paste();
    // The first piece goes into row 2 at column 2. The second finds no row below, so a new one is
    // made with two blanks in front, and the caret ends behind "fg" at column 4.
    EXPECT_EQ(Text(), QStringLiteral("abcd\r\nefgh\r\nijbckl\r\n  fg\r\n"));
    EXPECT_EQ(Caret(), QPoint(4, 3));
    EXPECT_EQ(ed.EditorUndoObj()->UndoCount(), undo + 1);
}

TEST_F(Clipboard, BoxPasteIntoShortRowsPadsThem)
{
    Load(QStringLiteral("abcdef\r\nx\r\n\tz"), 0, 4);
    auto* data = new QMimeData;
    data->setText(QStringLiteral("12\r\n34\r\n56\r\n"));
    // The format's presence marks the text as a box, so no payload is needed. The clipboard takes
    // ownership of the object in setMimeData().
    data->setData(TEditor::BoxMimeType(), QByteArray());
    cb->setMimeData(data);
    ed.Paste();
    // The third row's tab covers the box column: the piece goes after the tab.
    EXPECT_EQ(Text(), QStringLiteral("abcd12ef\r\nx   34\r\n\t56z\r\n"));
    // The tab fills columns 0 to 7, so "56" takes columns 8 and 9 and the caret ends at 10.
    EXPECT_EQ(Caret(), QPoint(10, 2));
}

TEST_F(Clipboard, BoxPasteOverABoxSelection)
{
    Load(QStringLiteral("abcd\r\nefgh"));
    ed.KeyDownAltKey = true;
    Drag(Cell(0, 1), Cell(1, 3));
    // Two box rows receive three pieces: "X" and "Y" replace columns 1 and 2 of their rows, and
    // "Z" gets a new row, indented by one blank to the box's left edge.
    ed.SetSelTextBox(QStringLiteral("X\r\nY\r\nZ"));
    EXPECT_EQ(Text(), QStringLiteral("aXd\r\neYh\r\n Z\r\n"));
    EXPECT_FALSE(ed.Selected());
}

TEST_F(Clipboard, TextFromElsewhereIsPastedAsText)
{
    Load(QStringLiteral("abcd\r\nefgh"), 0, 2);
    cb->setText(QStringLiteral("12\r\n34"));
    ed.Paste();
    // Without the box format the line break splits the row at the caret, and the rest, "cd",
    // follows "34".
    EXPECT_EQ(Text(), QStringLiteral("ab12\r\n34cd\r\nefgh"));
    EXPECT_EQ(Caret(), QPoint(2, 1));
}

} // namespace
