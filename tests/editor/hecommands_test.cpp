// Editing commands of the editor: typing, inserting, deleting rows, indentation, comments,
// search, row marks and undo, each checked on the text, the caret and the selection.

#include "editor/heditor.h"

#include <gtest/gtest.h>

namespace {

QString Text(const TEditor& ed)
{
    return ed.Lines()->Text();
}

void Load(TEditor& ed, const QString& text)
{
    ed.Lines()->SetText(text);
    ed.EditorUndoObj()->Clear();
}

// Selects from (R1, C1) to (R2, C2) as the keyboard does: anchor, move, extend.
void Select(TEditor& ed, int R1, int C1, int R2, int C2, bool Box = false)
{
    ed.SetRowCol(R1, C1);
    ed.KeyDownAltKey = Box;
    ed.StartSelection();
    ed.SetRowCol(R2, C2);
    ed.ExtendSelection();
}

void ExpectCaret(const TEditor& ed, int Row, int Col)
{
    EXPECT_EQ(ed.Row(), Row);
    EXPECT_EQ(ed.Col(), Col);
}

struct TypingCase
{
    const char* name;
    QString text;
    int row, col;
    bool overwrite;
    QString source;
    QString expected;
    int caretRow, caretCol;
};

TEST(EditorTyping, AtTheCaret)
{
    const TypingCase cases[] = {
        {"past the row end fills with spaces", "abcd", 0, 10, false, "x", "abcd      x", 0, 11},
        {"inside the row", "abcd", 0, 1, false, "XY", "aXYbcd", 0, 3},
        {"on a later line", "ab\r\ncd", 1, 1, false, "X", "ab\r\ncXd", 1, 2},
        {"into an empty text", "", 0, 0, false, "x", "x", 0, 1},
        {"on the row after a final line break", "ab\r\n", 1, 2, false, "x", "ab\r\n  x", 1, 3},
        {"overwrite one character", "abcd", 0, 1, true, "X", "aXcd", 0, 2},
        {"overwrite past the row end", "ab", 0, 1, true, "XYZ", "aXYZ", 0, 4},
        {"overwrite half a wide character", u"\u3042b"_qs, 0, 0, true, "X", "X b", 0, 1},
        {"overwrite keeps the line break", "abc\r\nd", 0, 0, true, "X", "Xbc\r\nd", 0, 1},
        {"overwrite past the end adds at the end", "ab", 0, 2, true, "X", "abX", 0, 3},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEditor ed;
        Load(ed, c.text);
        ed.SetOverWrite(c.overwrite);
        ed.SetRowCol(c.row, c.col);
        ed.PutStringToLine(c.source);
        EXPECT_EQ(Text(ed), c.expected);
        ExpectCaret(ed, c.caretRow, c.caretCol);
        ASSERT_TRUE(ed.CanUndo());
        ed.Undo();
        EXPECT_EQ(Text(ed), c.text);
        EXPECT_FALSE(ed.CanUndo()); // one command, one undo step
    }
}

TEST(EditorTyping, OverwriteRunsOnIntoTheWrappedRow)
{
    TEditor ed;
    ed.WrapOption()->SetWrapByte(20);
    ed.SetWordWrap(true);
    const QString line = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    Load(ed, line);
    ASSERT_EQ(ed.ListCount(), 2);
    ed.SetOverWrite(true);
    ed.SetRowCol(0, 19);
    ed.PutStringToLine(QStringLiteral("XYZ"));
    EXPECT_EQ(Text(ed), QStringLiteral("abcdefghijklmnopqrsXYZwxy"));
    ExpectCaret(ed, 1, 2);
}

TEST(EditorTyping, ReplacesALineSelection)
{
    TEditor ed;
    Load(ed, QStringLiteral("abc\r\ndef\r\nghi"));
    Select(ed, 0, 1, 1, 2);
    ASSERT_TRUE(ed.Selected());
    ed.PutStringToLine(QStringLiteral("X"));
    EXPECT_EQ(Text(ed), QStringLiteral("aXf\r\nghi"));
    ExpectCaret(ed, 0, 2);
    EXPECT_FALSE(ed.SelectedData());
    ed.Undo();
    EXPECT_EQ(Text(ed), QStringLiteral("abc\r\ndef\r\nghi"));
}

TEST(EditorTyping, ReplacesABoxInItsFirstRow)
{
    TEditor ed;
    Load(ed, QStringLiteral("abcd\r\nefgh\r\nijkl"));
    Select(ed, 0, 1, 1, 3, true);
    ASSERT_EQ(ed.SelectionMode(), smBox);
    ed.PutStringToLine(QStringLiteral("X"));
    EXPECT_EQ(Text(ed), QStringLiteral("aXd\r\neh\r\nijkl"));
    ExpectCaret(ed, 0, 2);
}

TEST(EditorTyping, BoxBeyondShortRowsPadsTheFirstRow)
{
    TEditor ed;
    Load(ed, QStringLiteral("ab\r\nefgh"));
    Select(ed, 0, 3, 1, 4, true);
    ed.PutStringToLine(QStringLiteral("X"));
    EXPECT_EQ(Text(ed), QStringLiteral("ab X\r\nefg"));
    ExpectCaret(ed, 0, 4);
}

TEST(EditorSelTextBuf, InsertsAtTheCaret)
{
    TEditor ed;
    Load(ed, QStringLiteral("abcd\r\nnext"));
    ed.SetRowCol(0, 2);
    ed.SetSelTextBuf(QStringLiteral("X\r\nY"));
    EXPECT_EQ(Text(ed), QStringLiteral("abX\r\nYcd\r\nnext"));
    ExpectCaret(ed, 1, 1);
    ed.Undo();
    EXPECT_EQ(Text(ed), QStringLiteral("abcd\r\nnext"));
    EXPECT_FALSE(ed.CanUndo());
    ed.Redo();
    EXPECT_EQ(Text(ed), QStringLiteral("abX\r\nYcd\r\nnext"));
}

TEST(EditorSelTextBuf, PastTheRowEndPads)
{
    TEditor ed;
    Load(ed, QStringLiteral("ab"));
    ed.SetRowCol(0, 4);
    ed.SetSelTextBuf(QStringLiteral("X"));
    EXPECT_EQ(Text(ed), QStringLiteral("ab  X"));
    ExpectCaret(ed, 0, 5);
}

TEST(EditorSelTextBuf, ReplacesTheSelection)
{
    TEditor ed;
    Load(ed, QStringLiteral("hello world\r\nend"));
    Select(ed, 0, 0, 0, 5);
    ed.SetSelTextBuf(QStringLiteral("A\r\nB"));
    EXPECT_EQ(Text(ed), QStringLiteral("A\r\nB world\r\nend"));
    ExpectCaret(ed, 1, 1);
    EXPECT_FALSE(ed.SelectedData());
    ed.Undo();
    EXPECT_EQ(Text(ed), QStringLiteral("hello world\r\nend"));
}

TEST(EditorSelTextBuf, EmptyBufferDeletesTheSelection)
{
    TEditor ed;
    Load(ed, QStringLiteral("abc\r\ndef"));
    Select(ed, 0, 1, 1, 1);
    ed.SetSelTextBuf(QString());
    EXPECT_EQ(Text(ed), QStringLiteral("aef"));
    ExpectCaret(ed, 0, 1);
    // Without a selection an empty buffer changes nothing.
    ed.SetSelTextBuf(QString());
    EXPECT_EQ(Text(ed), QStringLiteral("aef"));
}

TEST(EditorSelTextBuf, ReadOnlyChangesNothing)
{
    TEditor ed;
    Load(ed, QStringLiteral("abc"));
    ed.SetReadOnly(true);
    ed.SetSelTextBuf(QStringLiteral("X"));
    EXPECT_EQ(Text(ed), QStringLiteral("abc"));
    EXPECT_FALSE(ed.CanUndo());
}

TEST(EditorDeleteRow, CaretAndText)
{
    TEditor ed;
    Load(ed, QStringLiteral("one\r\ntwo\r\nthree"));
    ed.SetRowCol(1, 2);
    ed.DeleteRow(1);
    EXPECT_EQ(Text(ed), QStringLiteral("one\r\nthree"));
    ExpectCaret(ed, 1, 0);
    ed.DeleteRow(5); // outside: nothing
    EXPECT_EQ(Text(ed), QStringLiteral("one\r\nthree"));
    ed.Undo();
    EXPECT_EQ(Text(ed), QStringLiteral("one\r\ntwo\r\nthree"));
}

TEST(EditorDeleteRow, TheLastRow)
{
    TEditor ed;
    Load(ed, QStringLiteral("one\r\ntwo"));
    ed.DeleteRow(1);
    // The line break before it stays: the caret is on the empty row after it.
    EXPECT_EQ(Text(ed), QStringLiteral("one\r\n"));
    ExpectCaret(ed, 1, 0);
    // The last row of a wrapped line: its text goes, the caret ends at the end of the text.
    ed.WrapOption()->SetWrapByte(20);
    ed.SetWordWrap(true);
    Load(ed, QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    ASSERT_EQ(ed.ListCount(), 2);
    ed.DeleteRow(1);
    EXPECT_EQ(Text(ed), QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(ed.SelStart(), 20);
}

// --- indentation by one unit ---

struct TabCase
{
    const char* name;
    bool soft;
    QString text;
    int r1, c1, r2, c2;
    QString indented;
};

TEST(EditorTabIndent, IndentsAndUnindentsTheSelectedRows)
{
    const TabCase cases[] = {
        {"soft tab", true, "a\r\nb\r\nc", 0, 0, 1, 1, "    a\r\n    b\r\nc"},
        {"hard tab", false, "a\r\nb\r\nc", 0, 0, 1, 1, "\ta\r\n\tb\r\nc"},
        {"a selection ending at column 0 leaves that row", true, "a\r\nb\r\nc", 0, 0, 2, 0,
         "    a\r\n    b\r\nc"},
        {"empty rows get the unit too", true, "a\r\n\r\nc", 0, 0, 2, 1, "    a\r\n    \r\n    c"},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEditor ed;
        ed.Caret()->SetTabSpaceCount(4);
        ed.Caret()->SoftTab = c.soft;
        Load(ed, c.text);
        Select(ed, c.r1, c.c1, c.r2, c.c2);
        const QString selected = ed.SelText();
        ed.SelTabIndent();
        EXPECT_EQ(Text(ed), c.indented);
        ASSERT_TRUE(ed.Selected());
        // The same text stays selected, now after the new indentation.
        EXPECT_EQ(ed.SelText().remove(QLatin1Char('\t')).remove(QStringLiteral("    ")),
                  QString(selected).remove(QLatin1Char('\t')));
        ed.SelTabUnIndent();
        EXPECT_EQ(Text(ed), c.text);
        ed.Undo();
        EXPECT_EQ(Text(ed), c.indented);
    }
}

TEST(EditorTabIndent, SelectionAndCaretFollowTheText)
{
    TEditor ed;
    ed.Caret()->SetTabSpaceCount(4);
    ed.Caret()->SoftTab = true;
    Load(ed, QStringLiteral("abc\r\ndef"));
    Select(ed, 0, 1, 1, 2);
    ed.SelTabIndent();
    EXPECT_EQ(ed.SelText(), QStringLiteral("bc\r\n    de"));
    ExpectCaret(ed, 1, 6);
    EXPECT_EQ(ed.SelDrawPosition().Sc, 5);
    EXPECT_EQ(ed.SelDrawPosition().Ec, 6);
    ed.SelTabUnIndent();
    EXPECT_EQ(ed.SelText(), QStringLiteral("bc\r\nde"));
    ExpectCaret(ed, 1, 2);
}

TEST(EditorTabIndent, UnindentNeedsAWholeUnit)
{
    TEditor ed;
    ed.Caret()->SetTabSpaceCount(4);
    ed.Caret()->SoftTab = true;
    Load(ed, QStringLiteral("   three\r\n     five"));
    Select(ed, 0, 0, 1, 2);
    ed.SelTabUnIndent();
    EXPECT_EQ(Text(ed), QStringLiteral("   three\r\n five"));
}

TEST(EditorTabIndent, WithoutASelectionWorksOnTheCaretRow)
{
    TEditor ed;
    ed.Caret()->SetTabSpaceCount(4);
    ed.Caret()->SoftTab = true;
    Load(ed, QStringLiteral("ab\r\ncd"));
    ed.SetRowCol(1, 1);
    ed.SelTabIndent();
    EXPECT_EQ(Text(ed), QStringLiteral("ab\r\n    cd"));
    ExpectCaret(ed, 1, 5);
    EXPECT_FALSE(ed.SelectedData());
    ed.SelTabUnIndent();
    EXPECT_EQ(Text(ed), QStringLiteral("ab\r\ncd"));
    ExpectCaret(ed, 1, 1);
    EXPECT_FALSE(ed.SelectedData());
    // The anchor the command made is gone: a caret move selects nothing.
    ed.SetRowCol(0, 0);
    ed.ExtendSelection();
    EXPECT_FALSE(ed.SelectedData());
}

TEST(EditorTabIndent, BoxInsertsAtTheLeftEdge)
{
    TEditor ed;
    ed.Caret()->SetTabSpaceCount(4);
    ed.Caret()->SoftTab = true;
    Load(ed, QStringLiteral("ab cd\r\nef gh\r\nx"));
    Select(ed, 0, 3, 2, 4, true);
    ed.SelTabIndent();
    // The last row is shorter than the box edge and is left alone.
    EXPECT_EQ(Text(ed), QStringLiteral("ab     cd\r\nef     gh\r\nx"));
    ed.SelTabUnIndent();
    EXPECT_EQ(Text(ed), QStringLiteral("ab cd\r\nef gh\r\nx"));
}

TEST(EditorTabIndent, WrappedRowsAreSkipped)
{
    TEditor ed;
    ed.Caret()->SetTabSpaceCount(4);
    ed.Caret()->SoftTab = true;
    ed.WrapOption()->SetWrapByte(20);
    ed.SetWordWrap(true);
    const QString longLine = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    Load(ed, QStringLiteral("short\r\n") + longLine);
    ASSERT_EQ(ed.ListCount(), 3);
    Select(ed, 0, 0, 2, 2);
    ed.SelTabIndent();
    EXPECT_EQ(Text(ed), QStringLiteral("    short\r\n") + longLine);
}

} // namespace

namespace {

// --- indentation by one blank ---

struct BlankCase
{
    const char* name;
    QString row;
    QString indented;
    QString unindented;
};

TEST(EditorBlankIndent, RewritesTheIndentationAsSpaces)
{
    const QString pair = u"\u30FB@"_qs; // the pinned two-character blank
    const BlankCase cases[] = {
        {"tab", "\tx", "     x", "   x"},
        {"spaces", "  x", "   x", " x"},
        {"pinned pair", pair + "x", "   x", " x"},
        {"no indentation", "x", " x", "x"},
        {"empty row", "", "", ""},
    };
    for (const BlankCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int direction : {1, -1}) {
            TEditor ed;
            ed.Caret()->SetTabSpaceCount(4);
            Load(ed, c.row + QStringLiteral("\r\nend"));
            Select(ed, 0, 0, 1, 0);
            direction > 0 ? ed.SelIndent() : ed.SelUnIndent();
            EXPECT_EQ(Text(ed), (direction > 0 ? c.indented : c.unindented) + QStringLiteral("\r\nend"));
            EXPECT_TRUE(ed.Selected());
        }
    }
}

TEST(EditorBlankIndent, NeedsASelection)
{
    TEditor ed;
    Load(ed, QStringLiteral("x"));
    ed.SelIndent();
    EXPECT_EQ(Text(ed), QStringLiteral("x"));
    EXPECT_FALSE(ed.CanUndo());
}

TEST(EditorBlankIndent, SelectionAndCaretFollow)
{
    TEditor ed;
    Load(ed, QStringLiteral("  ab\r\n  cd"));
    Select(ed, 0, 3, 1, 3);
    ed.SelIndent();
    EXPECT_EQ(Text(ed), QStringLiteral("   ab\r\n   cd"));
    EXPECT_EQ(ed.SelText(), QStringLiteral("b\r\n   c"));
    ExpectCaret(ed, 1, 4);
    ed.SelUnIndent();
    ed.SelUnIndent();
    EXPECT_EQ(Text(ed), QStringLiteral(" ab\r\n cd"));
    EXPECT_EQ(ed.SelText(), QStringLiteral("b\r\n c"));
    ExpectCaret(ed, 1, 2);
}

TEST(EditorBlankIndent, BoxMovesTheTextRightOfTheEdge)
{
    TEditor ed;
    ed.Caret()->SetTabSpaceCount(4);
    Load(ed, QStringLiteral("ab  cd\r\nef\tgh\r\nx"));
    Select(ed, 0, 2, 2, 3, true);
    ed.SelIndent();
    // The tab at the edge covered two columns: its blanks become three spaces.
    EXPECT_EQ(Text(ed), QStringLiteral("ab   cd\r\nef   gh\r\nx"));
    ed.SelUnIndent();
    ed.SelUnIndent();
    EXPECT_EQ(Text(ed), QStringLiteral("ab cd\r\nef gh\r\nx"));
}

} // namespace

namespace {

// --- line comments ---

struct CommentCase
{
    const char* name;
    QString text;
    int r1, c1, r2, c2;
    QString toggled;
};

TEST(EditorComment, TogglesLeadersOnTheSelectedRows)
{
    const CommentCase cases[] = {
        {"all commented: the first leader of each goes", "  --a\r\n--b -- c\r\nd", 0, 0, 1, 2,
         "  a\r\nb -- c\r\nd"},
        {"a mix: every row gets one at column 0", "--a\r\n  b\r\nc", 0, 0, 1, 1, "----a\r\n--  b\r\nc"},
        {"a selection ending at column 0 leaves that row", "a\r\nb\r\nc", 0, 0, 2, 0, "--a\r\n--b\r\nc"},
    };
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEditor ed;
        Load(ed, c.text);
        Select(ed, c.r1, c.c1, c.r2, c.c2);
        ed.SelCommentOut();
        EXPECT_EQ(Text(ed), c.toggled);
        EXPECT_TRUE(ed.Selected());
        ed.Undo();
        EXPECT_EQ(Text(ed), c.text);
        EXPECT_FALSE(ed.CanUndo());
    }
}

TEST(EditorComment, ASecondToggleUndoesTheFirst)
{
    TEditor ed;
    Load(ed, QStringLiteral("--a\r\nb"));
    Select(ed, 0, 0, 1, 1);
    ed.SelCommentOut();
    EXPECT_EQ(Text(ed), QStringLiteral("----a\r\n--b"));
    ed.SelCommentOut();
    EXPECT_EQ(Text(ed), QStringLiteral("--a\r\nb"));
}

TEST(EditorComment, TheSelectedTextStaysSelected)
{
    TEditor ed;
    Load(ed, QStringLiteral("ab\r\ncd"));
    Select(ed, 0, 1, 1, 1);
    ed.SelCommentOut();
    EXPECT_EQ(ed.SelText(), QStringLiteral("b\r\n--c"));
    ExpectCaret(ed, 1, 1); // the caret keeps its column
    ed.SelCommentOut();
    EXPECT_EQ(ed.SelText(), QStringLiteral("b\r\nc"));
}

TEST(EditorComment, WithoutASelectionTheCaretRow)
{
    TEditor ed;
    Load(ed, QStringLiteral("x\r\nselect 1"));
    ed.SetRowCol(1, 3);
    ed.SelCommentOut();
    EXPECT_EQ(Text(ed), QStringLiteral("x\r\n--select 1"));
    ExpectCaret(ed, 1, 3);
    EXPECT_FALSE(ed.SelectedData());
    ed.SelCommentOut();
    EXPECT_EQ(Text(ed), QStringLiteral("x\r\nselect 1"));
}

TEST(EditorComment, BoxTogglesAtTheLeftEdge)
{
    TEditor ed;
    Load(ed, QStringLiteral("x a\r\nx b\r\ny"));
    Select(ed, 0, 2, 2, 3, true);
    ed.SelCommentOut();
    EXPECT_EQ(Text(ed), QStringLiteral("x --a\r\nx --b\r\ny"));
    ed.SelCommentOut(); // the short last row is not commented there, so they are added again
    EXPECT_EQ(Text(ed), QStringLiteral("x ----a\r\nx ----b\r\ny"));
    Select(ed, 0, 2, 1, 3, true);
    ed.SelCommentOut();
    EXPECT_EQ(Text(ed), QStringLiteral("x --a\r\nx --b\r\ny"));
}

TEST(EditorComment, WrappedRowsAreSkipped)
{
    TEditor ed;
    ed.WrapOption()->SetWrapByte(20);
    ed.SetWordWrap(true);
    const QString longLine = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    Load(ed, QStringLiteral("short\r\n") + longLine);
    Select(ed, 0, 0, 2, 2);
    ed.SelCommentOut();
    EXPECT_EQ(Text(ed), QStringLiteral("--short\r\n") + longLine);
}

// --- search ---

TEST(EditorSearch, ForwardAndBackwardThroughTheText)
{
    TEditor ed;
    Load(ed, QStringLiteral("ab x\r\nab ab"));
    for (int expected : {0, 6, 9}) {
        ASSERT_TRUE(ed.Search(QStringLiteral("AB"), sfrDown));
        EXPECT_EQ(ed.SelStart(), expected);
        EXPECT_EQ(ed.SelText(), QStringLiteral("ab"));
    }
    EXPECT_FALSE(ed.Search(QStringLiteral("AB"), sfrDown));
    EXPECT_EQ(ed.SelStart(), 9); // a failed search leaves the hit
    for (int expected : {6, 0}) {
        ASSERT_TRUE(ed.Search(QStringLiteral("ab"), 0));
        EXPECT_EQ(ed.SelStart(), expected);
    }
    EXPECT_FALSE(ed.Search(QStringLiteral("ab"), 0));
    EXPECT_FALSE(ed.Search(QStringLiteral("AB"), sfrMatchCase | sfrDown));
}

TEST(EditorSearch, BackwardFromTheEndOfText)
{
    TEditor ed;
    Load(ed, QStringLiteral("ab\r\nab\r\n"));
    ed.SetRowCol(2, 0); // the end-of-text row
    ASSERT_EQ(ed.Row(), 2);
    ASSERT_TRUE(ed.Search(QStringLiteral("ab"), 0));
    EXPECT_EQ(ed.SelStart(), 4);
}

TEST(EditorSearch, AMatchAcrossALineBreak)
{
    TEditor ed;
    Load(ed, QStringLiteral("xabc\r\ndef"));
    EXPECT_FALSE(ed.Search(QStringLiteral("cde"), sfrDown));
    ASSERT_TRUE(ed.Search(QStringLiteral("cde"), sfrDown | sfrIncludeCRLF));
    EXPECT_EQ(ed.SelText(), QStringLiteral("c\r\nde"));
    EXPECT_EQ(ed.SelStart(), 3);
    ExpectCaret(ed, 1, 2);
}

// Rows of dots; a needle is written over the boundary between row Row and the next.
QString NeedleAcross(const TEditor& ed, QString Text, int Row, bool Breaks)
{
    int offset = 0;
    for (int r = 0; r <= Row; ++r)
        offset += int(ed.GetListString(r).size()) + (Breaks ? 2 : 0);
    if (Breaks)
        offset -= 2;
    const QString needle = QStringLiteral("NEEDLE");
    for (int i = 0; i < 3; ++i) {
        Text[offset - 3 + i] = needle.at(i);
        Text[offset + (Breaks ? 2 : 0) + i] = needle.at(3 + i);
    }
    return Text;
}

// The last row of the first forward chunk from row 0.
int FirstChunkEnd(const TEditor& ed, bool Breaks)
{
    int length = 0;
    int r = 0;
    for (; length < 8192; ++r)
        length += int(ed.GetListString(r).size()) + (Breaks ? 2 : 0);
    return r - 1;
}

TEST(EditorSearch, AMatchOverTheEdgeOfTwoChunks)
{
    for (bool breaks : {true, false}) {
        SCOPED_TRACE(breaks ? "hard line breaks" : "one wrapped line");
        TEditor ed;
        QString text;
        if (breaks) {
            QStringList rows;
            for (int i = 0; i < 200; ++i)
                rows << QString(100, QLatin1Char('.'));
            text = rows.join(QStringLiteral("\r\n"));
        } else {
            ed.WrapOption()->SetWrapByte(100);
            ed.SetWordWrap(true);
            text = QString(20000, QLatin1Char('.'));
        }
        Load(ed, text);
        const int edge = FirstChunkEnd(ed, breaks);
        const int rows = ed.ListCount();
        Load(ed, NeedleAcross(ed, text, edge, breaks));
        ASSERT_EQ(ed.ListCount(), rows);
        const TSearchOptions options = sfrDown | (breaks ? sfrIncludeCRLF : 0);
        ASSERT_TRUE(ed.Search(QStringLiteral("NEEDLE"), options));
        EXPECT_EQ(ed.SelText().remove(QStringLiteral("\r\n")), QStringLiteral("NEEDLE"));
        EXPECT_EQ(ed.SelDrawPosition().Sr, edge);
        // And backwards from the end of the text.
        ed.CleanSelection();
        ed.SetRowCol(ed.ListCount() - 1, 100);
        ASSERT_TRUE(ed.Search(QStringLiteral("NEEDLE"), options & ~sfrDown));
        EXPECT_EQ(ed.SelDrawPosition().Sr, edge);
    }
}

TEST(EditorSearch, HitStylesAndReplacingTheHit)
{
    TEditor ed;
    Load(ed, QStringLiteral("one two one"));
    ed.SetHitStyle(hsDraw);
    ASSERT_TRUE(ed.Search(QStringLiteral("one"), sfrDown));
    EXPECT_TRUE(ed.HitSelected());
    ASSERT_TRUE(ed.Search(QStringLiteral("one"), sfrDown)); // goes on after the hit
    EXPECT_EQ(ed.SelDrawPosition().Sc, 8);
    // A hit in the selecting style is a selection, which the replace text takes.
    ed.SetHitStyle(hsSelect);
    ed.SetRowCol(0, 0);
    ASSERT_TRUE(ed.Search(QStringLiteral("two"), sfrDown));
    ASSERT_TRUE(ed.Selected());
    ed.SetSelTextBuf(QStringLiteral("2"));
    EXPECT_EQ(Text(ed), QStringLiteral("one 2 one"));
    ed.Undo();
    EXPECT_EQ(Text(ed), QStringLiteral("one two one"));
}

TEST(EditorSearch, ACaretStyleHitIsSteppedOverOnce)
{
    TEditor ed;
    Load(ed, QStringLiteral("aaaa"));
    ed.SetHitStyle(hsCaret);
    for (int expected : {0, 2}) {
        ASSERT_TRUE(ed.Search(QStringLiteral("aa"), sfrDown));
        EXPECT_TRUE(ed.HitSelected());
        EXPECT_EQ(ed.SelStart(), expected);
        EXPECT_EQ(ed.HitSelLength(), 2);
    }
    EXPECT_FALSE(ed.Search(QStringLiteral("aa"), sfrDown));
}

// --- row marks ---

TEST(EditorRowMarks, BookmarksAreUnique)
{
    TEditor ed;
    Load(ed, QStringLiteral("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6"));
    ed.PutRowMark(2, rm3);
    ed.PutRowMark(2, rm12);
    ed.PutRowMark(5, rm3);
    ed.PutRowMark(5, rm12);
    EXPECT_EQ(ed.GetListRowMarks(2), RowMarkBit(rm12));
    EXPECT_EQ(ed.GetListRowMarks(5), TRowMarks(RowMarkBit(rm3) | RowMarkBit(rm12)));
    ed.PutRowMark(-1, rm3); // takes bookmark 3 away only
    EXPECT_EQ(ed.GetListRowMarks(5), RowMarkBit(rm12));
    ed.DeleteRowMark(5, rm12);
    EXPECT_EQ(ed.GetListRowMarks(5), TRowMarks(0));
    ed.DeleteRowMark(9, rm12); // outside: nothing
    EXPECT_EQ(ed.GetListRowMarks(2), RowMarkBit(rm12));
}

TEST(EditorRowMarks, GotoRowMark)
{
    TEditor ed;
    ed.resize(300, 200);
    QStringList rows;
    for (int i = 0; i < 100; ++i)
        rows << QString::number(i);
    Load(ed, rows.join(QStringLiteral("\r\n")));
    ed.SetRowCol(1, 0);
    ed.GotoRowMark(rm4); // no row carries it
    ExpectCaret(ed, 1, 0);
    ed.PutRowMark(60, rm4);
    ed.GotoRowMark(rm4);
    EXPECT_EQ(ed.Row(), 60);
    EXPECT_EQ(ed.TopRow(), 60 - ed.RowCount() / 2);
    ed.PutRowMark(62, rm5); // in view: no scrolling
    const int top = ed.TopRow();
    ed.GotoRowMark(rm5);
    EXPECT_EQ(ed.Row(), 62);
    EXPECT_EQ(ed.TopRow(), top);
}

} // namespace
