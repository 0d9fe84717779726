// The editor answering as an edit control: offsets, lines, positions, undo and read-only.

#include "editorinpututil.h"

namespace {

using EditControl = EditorInputTest;

TEST_F(EditControl, SelectionAsOffsets)
{
    Load(QStringLiteral("abc\r\nde"));
    ed.SetSel(0, -1);
    EXPECT_EQ(ed.SelText(), QStringLiteral("abc\r\nde"));
    int start = 0, end = 0;
    ed.SetSel(5, 2);
    ed.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(ed.SelText(), QStringLiteral("c\r\n"));
    ed.SetSel(6, 6);
    ed.GetSel(start, end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(Caret(), QPoint(1, 1));
    EXPECT_EQ(ed.TextLength(), 7);
    EXPECT_EQ(ed.Text(), QStringLiteral("abc\r\nde"));
}

TEST_F(EditControl, LinesAndOffsets)
{
    Load(QStringLiteral("abcdef\r\ngh\r\n"), 1, 1);
    EXPECT_EQ(ed.GetLineCount(), 2);
    EXPECT_EQ(ed.GetLine(0, 3), QStringLiteral("abc"));
    EXPECT_EQ(ed.GetLine(0, 100), QStringLiteral("abcdef"));
    EXPECT_EQ(ed.GetLine(2, 100), QString());
    EXPECT_EQ(ed.LineIndex(-1), 8);
    EXPECT_EQ(ed.LineIndex(0), 0);
    EXPECT_EQ(ed.LineIndex(2), -1);
    struct Case
    {
        int offset;
        int row;
        int length;
    } cases[] = {{0, 0, 6}, {6, 0, 6}, {7, 0, 6}, {8, 1, 2}, {11, 1, 2}, {12, 2, 0}, {99, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(ed.LineFromChar(c.offset), c.row);
        EXPECT_EQ(ed.LineLength(c.offset), c.length);
    }
    EXPECT_EQ(ed.LineFromChar(-1), 1);
    EXPECT_EQ(ed.LineLength(-1), 2);
    // With a selection: its first row, and the characters of its last row left unselected.
    ed.SetSel(2, 4);
    EXPECT_EQ(ed.LineFromChar(-1), 0);
    EXPECT_EQ(ed.LineLength(-1), 4);
}

TEST_F(EditControl, PositionsOfCharacters)
{
    Load(QStringLiteral("a\tb\r\nxyz"));
    ed.Caret()->SetTabSpaceCount(4);
    EXPECT_EQ(ed.PosFromChar(0), QPoint(ed.LeftMargin(), ed.TopMargin()));
    EXPECT_EQ(ed.PosFromChar(2), QPoint(ed.LeftMargin() + 4 * ed.ColWidth(), ed.TopMargin()));
    EXPECT_EQ(ed.PosFromChar(6), QPoint(ed.LeftMargin() + ed.ColWidth(), ed.TopMargin() + ed.RowHeight()));

    int row = -1;
    EXPECT_EQ(ed.CharFromPos(Cell(1, 2), &row), 7);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(ed.CharFromPos(Cell(0, 4)), 2);
    EXPECT_EQ(ed.CharFromPos(QPoint(-1, 5)), -1);
    EXPECT_EQ(ed.CharFromPos(QPoint(5, ed.viewport()->height() + 1)), -1);
}

TEST_F(EditControl, ScrollCaretIntoViewPutsItAThirdDown)
{
    QStringList rows;
    for (int i = 0; i < 200; ++i)
        rows << QStringLiteral("row %1").arg(i);
    ed.Lines()->SetText(rows.join(QStringLiteral("\r\n")));
    ed.clearFocus(); // so that moving the caret does not scroll by itself
    ed.SetRowCol(150, 0);
    EXPECT_EQ(ed.TopRow(), 0);
    ed.ScrollCaretIntoView();
    EXPECT_EQ(ed.TopRow(), 150 - ed.RowCount() / 3);
    EXPECT_EQ(ed.GetFirstVisibleLine(), ed.TopRow());
}

TEST_F(EditControl, UndoRedoAndTheModifyFlag)
{
    Load(QStringLiteral("abc"), 0, 3);
    ed.SetModify(false);
    EXPECT_FALSE(ed.EditCanUndo());
    Type(QStringLiteral("d"));
    EXPECT_TRUE(ed.Modified());
    EXPECT_TRUE(ed.EditCanUndo());
    EXPECT_TRUE(ed.EditUndo());
    EXPECT_EQ(Text(), QStringLiteral("abc"));
    EXPECT_TRUE(ed.EditRedo());
    EXPECT_EQ(Text(), QStringLiteral("abcd"));

    ed.SetSel(0, 1);
    ed.ReplaceSel(QStringLiteral("X\r\nY"));
    EXPECT_EQ(Text(), QStringLiteral("X\r\nYbcd"));
    EXPECT_TRUE(ed.EditUndo());
    EXPECT_EQ(Text(), QStringLiteral("abcd"));

    // Read-only: no edit, no undo, the flag and the history stay.
    ed.SetReadOnly(true);
    EXPECT_FALSE(ed.EditCanUndo());
    EXPECT_FALSE(ed.EditUndo());
    ed.ReplaceSel(QStringLiteral("q"));
    ed.SetText(QStringLiteral("other"));
    ed.SetModify(false);
    ed.EmptyUndoBuffer();
    EXPECT_EQ(Text(), QStringLiteral("abcd"));
    EXPECT_TRUE(ed.Modified());
    ed.SetReadOnly(false);
    EXPECT_TRUE(ed.EditCanUndo());
    ed.EmptyUndoBuffer();
    EXPECT_FALSE(ed.EditCanUndo());
    ed.SetText(QStringLiteral("new\r\ntext"));
    EXPECT_EQ(Text(), QStringLiteral("new\r\ntext"));
}

} // namespace
