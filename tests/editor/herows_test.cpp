/*
 * Edits a small row list, directly by rows or through its view as logical lines, and compares the
 * outcome with written-out rows. The list reports each edit to the fake editor, whose recorded
 * changes, invalidated rows and caret the tests read; they clear those records first, since
 * loading a text may report too. In the dumps "$" is a line break, ">" a wrapped row, "#" the end
 * of the text without a break, and braces hold the row's marks. Colouring has to be switched on
 * before the text is loaded for the state tests to have states to look at.
 */
#include "editor/helines.h"
#include "fakeeditor.h"

#include <gtest/gtest.h>

namespace {

class RowList : public ::testing::Test
{
protected:
    // The list comes first because the other two members take its address: it is built before them
    // and destroyed after them.
    TEditorScreenStrings list;
    FakeEditor editor{&list};
    TEditorStrings lines{&editor, &list};
};

TEST_F(RowList, EditsReplaceRowsAndKeepTheEndOfText)
{
    list.SetText(QStringLiteral("abc\r\nde"));
    EXPECT_EQ(Dump(list), L({"abc$", "de#"}));
    list.UpdateRows(0, 1, QStringLiteral("aXbc\r\n"));
    EXPECT_EQ(Dump(list), L({"aXbc$", "de#"}));
    // The new text has no final break, so its last piece becomes the unbroken end of the text.
    list.UpdateRows(1, 1, QStringLiteral("d\r\ne"));
    EXPECT_EQ(Dump(list), L({"aXbc$", "d$", "e#"}));
    // A count of zero inserts in front of the row and replaces nothing.
    list.UpdateRows(1, 0, QStringLiteral("new\r\n"));
    EXPECT_EQ(Dump(list), L({"aXbc$", "new$", "d$", "e#"}));
    list.UpdateRows(1, 2, QString()); // whole rows: the pure deletion
    EXPECT_EQ(Dump(list), L({"aXbc$", "e#"}));
    // A final break closes the last row without adding an empty one after it.
    list.UpdateRows(1, 1, QStringLiteral("e\r\n"));
    EXPECT_EQ(Dump(list), L({"aXbc$", "e$"}));
    // Row 2 is one past the last row here, which is allowed for an insertion and appends.
    list.UpdateRows(2, 0, QStringLiteral("tail"));
    EXPECT_EQ(Dump(list), L({"aXbc$", "e$", "tail#"}));
    // Nothing to do, or outside the rows: no change and no undo step.
    const int steps = list.UndoObj()->UndoCount();
    // In turn: no rows and no text, a negative row, and rows 2 to 3 where only 0 to 2 exist.
    list.UpdateRows(1, 0, QString());
    list.UpdateRows(-1, 1, QStringLiteral("x"));
    list.UpdateRows(2, 2, QStringLiteral("x"));
    EXPECT_EQ(list.UndoObj()->UndoCount(), steps);
    EXPECT_EQ(Dump(list), L({"aXbc$", "e$", "tail#"}));
}

TEST_F(RowList, EveryEditIsOneNotificationWithItsDrawInfo)
{
    list.SetText(QStringLiteral("a\r\nb\r\nc\r\n"));
    editor.Changes.clear();
    list.UpdateRows(1, 1, QStringLiteral("x\r\ny\r\nz\r\n"));
    ASSERT_EQ(editor.Changes.size(), 1u);
    const TEditorDrawInfo& d = editor.Changes[0];
    EXPECT_TRUE(d.NeedUpdate);
    EXPECT_EQ(d.Start, 1);
    // The next line joins the region, since new text may run on into it.
    EXPECT_EQ(d.Delete, 2);
    // Three new rows and the joined "c" make four, against "b" and "c" taken out.
    EXPECT_EQ(d.Insert, 4);
    EXPECT_FALSE(list.DrawInfo().NeedUpdate); // cleared after the notification
}

TEST_F(RowList, MarksFollowTheirRowsThroughInsertsAndDeletes)
{
    list.SetText(QStringLiteral("abcdef\r\nnext\r\n"));
    list.SetRowMarks(0, RowMarkBit(rm1));
    // The caret decides where the marks go when a row is split. At column 0 the break lands in
    // front of the text, so the mark moves down with "abcdef"; at column 3, in the second case, it
    // stays with the first half "abc".
    editor.CaretCol = 0;
    list.UpdateRows(0, 1, QStringLiteral("x\r\nabcdef\r\n"));
    EXPECT_EQ(Dump(list), L({"x$", "abcdef${1}", "next$"}));

    list.SetText(QStringLiteral("abcdef\r\nnext\r\n"));
    list.SetRowMarks(0, RowMarkBit(rm1));
    editor.CaretCol = 3;
    list.UpdateRows(0, 1, QStringLiteral("abc\r\ndef\r\n"));
    EXPECT_EQ(Dump(list), L({"abc${1}", "def$", "next$"}));

    // Deleting a marked line merges its marks into the row that takes its place.
    list.SetRowMarks(1, RowMarkBit(rm2));
    list.IncludeRowMarks(RowMarkBit(rm1) | RowMarkBit(rm2));
    lines.Delete(1);
    EXPECT_EQ(Dump(list), L({"abc${1}", "next${2}"}));
    // The first call moves "next" up to row 0, so the same index then deletes it too. No row is
    // left to take over the marks, and none may remain valid.
    lines.Delete(0);
    lines.Delete(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ValidRowMarks(), 0);
}

TEST_F(RowList, ReplacingThreeRowsByOneKeepsAllTheirMarks)
{
    list.SetText(QStringLiteral("a\r\nb\r\nc\r\nd\r\n"));
    list.SetRowMarks(0, RowMarkBit(rm3));
    list.SetRowMarks(1, RowMarkBit(rm4));
    list.SetRowMarks(2, RowMarkBit(rm5));
    TEditorStringList one;
    one.Add(QStringLiteral("abc"));
    list.ReplaceRows(0, 3, one);
    EXPECT_EQ(Dump(list), L({"abc${3,4,5}", "d$"}));
}

TEST_F(RowList, LinesAddInsertPutAndText)
{
    // Added to an empty list, a line gets its own break. Added after a last line without one, as
    // with "x" below, it gives that line the break and becomes the unbroken end itself.
    lines.Add(QStringLiteral("a"));
    EXPECT_EQ(lines.Text(), QStringLiteral("a\r\n"));
    EXPECT_EQ(Dump(list), L({"a$"}));
    lines.Add(QStringLiteral("b"));
    EXPECT_EQ(lines.Text(), QStringLiteral("a\r\nb\r\n"));

    lines.SetText(QStringLiteral("x"));
    lines.Add(QStringLiteral("a"));
    EXPECT_EQ(Dump(list), L({"x$", "a#"}));
    EXPECT_EQ(lines.Text(), QStringLiteral("x\r\na"));

    lines.SetText(QStringLiteral("a\r\nb"));
    EXPECT_EQ(Dump(list), L({"a$", "b#"}));
    lines.SetText(QStringLiteral("a\r\n"));
    EXPECT_EQ(Dump(list), L({"a$"}));
    // A lone CR and a lone LF each end a line and come back as ordinary breaks.
    lines.SetText(QStringLiteral("a\rb\nc"));
    EXPECT_EQ(Dump(list), L({"a$", "b$", "c#"}));
    lines.SetText(QString());
    EXPECT_EQ(list.Count(), 0);

    lines.SetText(QStringLiteral("one\r\ntwo\r\n"));
    lines.Insert(1, QStringLiteral("mid"));
    lines.Put(0, QStringLiteral("ONE"));
    EXPECT_EQ(lines.Text(), QStringLiteral("ONE\r\nmid\r\ntwo\r\n"));
    EXPECT_EQ(editor.CaretRow, 1); // after the put line's break
    // An index equal to the line count appends.
    lines.Insert(3, QStringLiteral("end"));
    EXPECT_EQ(lines.Text(), QStringLiteral("ONE\r\nmid\r\ntwo\r\nend\r\n"));
    EXPECT_THROW(lines.Get(9), EStringListError);
}

TEST_F(RowList, AssigningLinesPutsTheCaretAfterThem)
{
    lines.Assign({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(Dump(list), L({"a$", "b$"}));
    // Row 2 is the empty position after the final break, one past the two rows.
    EXPECT_EQ(editor.CaretRow, 2);
    EXPECT_EQ(editor.CaretCol, 0);
}

TEST_F(RowList, SettingTheTextIsNoChangeButClearingIs)
{
    lines.SetText(QStringLiteral("a\r\nb"));
    EXPECT_FALSE(list.UndoObj()->CanUndo());
    // Loading may notify the editor, but no notification may ask for an update, as that would mark
    // a fresh text as changed.
    for (const TEditorDrawInfo& d : editor.Changes)
        EXPECT_FALSE(d.NeedUpdate);
    editor.Changes.clear();
    list.Clear();
    ASSERT_EQ(editor.Changes.size(), 1u);
    EXPECT_TRUE(editor.Changes[0].NeedUpdate);
    editor.Changes.clear();
    // Clearing an empty list changes nothing, so nobody is told.
    list.Clear();
    EXPECT_TRUE(editor.Changes.empty());
}

TEST_F(RowList, WrappedLinesAsLogicalLines)
{
    list.WrapOption()->SetWrapByte(20);
    lines.SetText(QStringLiteral("short\r\n") + QString(45, QLatin1Char('x')) + QStringLiteral("\r\nlast"));
    list.SetWordWrap(true);
    EXPECT_EQ(Dump(list), (QStringList{"short$", QString(20, 'x') + ">", QString(20, 'x') + ">",
                                       QString(5, 'x') + "$", "last#"}));
    EXPECT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Get(1), QString(45, QLatin1Char('x')));
    EXPECT_EQ(lines.Get(2), QStringLiteral("last"));
    EXPECT_EQ(lines.LineToRow(2), 4);
    EXPECT_EQ(list.RowToLine(3), 1);
    EXPECT_EQ(list.RowToLine(4), 2);
    EXPECT_THROW(lines.LineToRow(4), EStringListError);
    list.SetWordWrap(false);
    EXPECT_EQ(Dump(list), (QStringList{"short$", QString(45, 'x') + "$", "last#"}));
}

TEST_F(RowList, RewrappingCarriesMarksRowByRow)
{
    list.WrapOption()->SetWrapByte(20);
    list.SetWordWrap(true);
    lines.SetText(QString(50, QLatin1Char('a')) + QStringLiteral("\r\nz"));
    // The 50 characters take three rows and "z" the fourth, so the marks sit on the first and
    // third rows of one line and on the line after it.
    ASSERT_EQ(list.Count(), 4);
    list.SetRowMarks(0, RowMarkBit(rm1));
    list.SetRowMarks(2, RowMarkBit(rm3));
    list.SetRowMarks(3, RowMarkBit(rm4));
    // Now the line needs two rows: the first keeps its marks, the second takes the second's
    // and the third's.
    list.WrapOption()->SetWrapByte(30);
    EXPECT_EQ(Dump(list), (QStringList{QString(30, 'a') + ">{1}", QString(20, 'a') + "${3}", "z#{4}"}));
    list.SetWordWrap(false);
    // Joined into one row, the line keeps the marks of all its rows.
    EXPECT_EQ(Dump(list), (QStringList{QString(50, 'a') + "${1,3}", "z#{4}"}));
}

TEST_F(RowList, UnwrappingKeepsTheLastLinesEnd)
{
    list.WrapOption()->SetWrapByte(20);
    list.SetWordWrap(true);
    lines.SetText(QStringLiteral("x\r\n") + QString(30, QLatin1Char('b')));
    EXPECT_EQ(Dump(list), (QStringList{"x$", QString(20, 'b') + ">", QString(10, 'b') + "#"}));
    list.SetWordWrap(false);
    EXPECT_EQ(Dump(list), (QStringList{"x$", QString(30, 'b') + "#"}));
    // The same line, now with a final break: unwrapping must bring back whichever ending the last
    // line had, not a fixed one.
    lines.SetText(QStringLiteral("x\r\n") + QString(30, QLatin1Char('b')) + QStringLiteral("\r\n"));
    list.SetWordWrap(true);
    list.SetWordWrap(false);
    EXPECT_EQ(Dump(list), (QStringList{"x$", QString(30, 'b') + "$"}));
}

TEST(RowListTexts, TextsHandedOutOutliveTheLoadedText)
{
    // Declared outside the block so that they are read after the list is destroyed. A text still
    // pointing into the loaded buffer, and not owning its characters, would fail the checks at the
    // end.
    QString got, read, wrappedLine, joined;
    {
        TEditorScreenStrings list;
        FakeEditor editor(&list);
        TEditorStrings lines(&editor, &list);
        list.SetText(QStringLiteral("first row\r\nsecond") + QString(30, QLatin1Char('x')));
        got = lines.Get(0);
        int rows = 0;
        TRowAttribute last;
        list.ReadRows(1, 1, read, rows, last);
        list.WrapOption()->SetWrapByte(20);
        list.SetWordWrap(true);
        // The line has 36 characters and now spans two rows, so its text must be put together from
        // both.
        wrappedLine = lines.Get(1);
        joined = lines.Text();
        list.SetText(QStringLiteral("replaced")); // the first text is let go here
        EXPECT_EQ(got, QStringLiteral("first row"));
    }
    EXPECT_EQ(got, QStringLiteral("first row"));
    EXPECT_EQ(read, QStringLiteral("second") + QString(30, QLatin1Char('x')));
    EXPECT_EQ(wrappedLine, read);
    EXPECT_EQ(joined, QStringLiteral("first row\r\n") + read);
}

TEST_F(RowList, LoadsUtf8TextRowByRow)
{
    list.SetTextUtf8(QByteArray("select 'あ'\r\n\nlast"));
    EXPECT_EQ(Dump(list), (QStringList{"select 'あ'$", "$", "last#"}));
    // A CR as the very last byte ends its line, with no LF to wait for and no empty row after it.
    list.SetTextUtf8(QByteArray("one\r"));
    EXPECT_EQ(Dump(list), (QStringList{"one$"}));
}

TEST_F(RowList, TypingOnAWrappedRowRewrapsOnlyItsLine)
{
    list.WrapOption()->SetWrapByte(20);
    list.SetWordWrap(true);
    lines.SetText(QStringLiteral("before\r\n") + QString(50, QLatin1Char('a')) +
                  QStringLiteral("\r\nafter\r\n"));
    ASSERT_EQ(list.Count(), 5);
    editor.Changes.clear();
    // Type "b" at column 5 of the line's second row.
    list.UpdateRows(2, 1, QString(5, QLatin1Char('a')) + QLatin1Char('b') + QString(15, QLatin1Char('a')));
    EXPECT_EQ(Dump(list),
              (QStringList{"before$", QString(20, 'a') + ">", QString(5, 'a') + "b" + QString(14, 'a') + ">",
                           QString(11, 'a') + "$", "after$"}));
    ASSERT_EQ(editor.Changes.size(), 1u);
    EXPECT_EQ(editor.Changes[0].Start, 1);
    EXPECT_EQ(editor.Changes[0].Delete, 3);
    // The undo step holds the whole logical line from its first row, not just the row typed on,
    // because rewrapping may move text across all its rows.
    const TUndoData& u = list.UndoObj()->UndoItem(list.UndoObj()->UndoCount() - 1);
    EXPECT_EQ(u.DataRow, 1);
    EXPECT_EQ(u.InsertStr, QString(50, QLatin1Char('a')) + QStringLiteral("\r\n"));
}

TEST_F(RowList, ColouringStateIsComputedIncrementally)
{
    editor.UseSqlColouring();
    // Two screens are 10 rows, so loading computes states down to row 10. A bracket index of -2
    // means not computed yet, -1 nothing open and 0 inside the comment.
    editor.Screen = 5;
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("select %1 from t\r\n").arg(i);
    lines.SetText(text);
    EXPECT_EQ(list.Brackets(10), -1);
    EXPECT_EQ(list.Brackets(11), -2); // beyond two screens: not computed yet

    // An edit that changes no state stops at once.
    editor.Invalidated.clear();
    list.UpdateRows(5, 1, QStringLiteral("select 5x from t\r\n"));
    // (the next line joins every edit, so it is re-made too)
    EXPECT_EQ(editor.Invalidated, (std::vector<int>{5, 6}));

    // Opening a block comment changes every row below: at most two screens are done.
    editor.Invalidated.clear();
    list.UpdateRows(3, 1, QStringLiteral("/* select 3 from t\r\n"));
    // Computing starts at the edited row 3 and stops after row 13, which makes the 11 invalidated
    // rows. From row 14 on the old states no longer hold, so they go back to -2.
    EXPECT_EQ(list.Brackets(4), 0);
    EXPECT_EQ(list.Brackets(13), 0);
    EXPECT_EQ(list.Brackets(14), -2);
    EXPECT_EQ(editor.Invalidated.size(), 11u);
    // Asking for a row further down computes up to it.
    list.UpdateRowStates(50, false);
    EXPECT_EQ(list.Brackets(50), 0);
    // Closing the comment again.
    list.UpdateRows(3, 1, QStringLiteral("/* select 3 */\r\n"));
    EXPECT_EQ(list.Brackets(4), -1);
}

// A block comment opened at row 0 and closed at row 300, plain statements after it.
QString CommentedScript()
{
    // The loop counters equal the row numbers, so row n reads "select n from t" except at rows 0
    // and 300; there are 600 rows.
    QString text = QStringLiteral("/* start\r\n");
    for (int i = 1; i < 300; ++i)
        text += QStringLiteral("select %1 from t\r\n").arg(i);
    text += QStringLiteral("end */\r\n");
    for (int i = 301; i < 600; ++i)
        text += QStringLiteral("select %1 from t\r\n").arg(i);
    return text;
}

TEST_F(RowList, RowsFarBelowTheComputedOnesAreComputedAheadInSlices)
{
    editor.UseSqlColouring();
    lines.SetText(CommentedScript());
    // The slice count below depends on starting near the top.
    ASSERT_LT(list.ComputedEnd(), 100);
    // The same states as computing down to a row at once.
    TEditorScreenStrings reference;
    FakeEditor other{&reference};
    other.UseSqlColouring();
    reference.SetText(CommentedScript());
    reference.UpdateRowStates(590, false);

    int slices = 0;
    // The call returns true once the row asked for is reached. Starting below row 100, five slices
    // of 100 rows fall short of row 590 and the sixth gets there, so five are counted.
    while (!list.ComputeRowStatesAhead(590, 100))
        ++slices;
    EXPECT_EQ(slices, 5);
    EXPECT_GT(list.ComputedEnd(), 590);
    // Rows 299 to 301 straddle the end of the comment, where a wrong state carried from one slice
    // to the next would show.
    for (const int r : {0, 1, 150, 299, 300, 301, 450, 590}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(list.RowData(r), reference.RowData(r));
    }
    EXPECT_EQ(list.Brackets(150), 0) << "inside the comment";
    EXPECT_EQ(list.Brackets(450), -1);
    // Computed rows are not done again.
    const int end = list.ComputedEnd();
    EXPECT_TRUE(list.ComputeRowStatesAhead(590, 100));
    EXPECT_EQ(list.ComputedEnd(), end);
}

TEST_F(RowList, GuessedStatesReadFromALittleAboveAndStoreNothing)
{
    editor.UseSqlColouring();
    lines.SetText(CommentedScript());
    const int computed = list.ComputedEnd();
    // Deep inside the comment the guess cannot know it began at row 0.
    const std::vector<TRowAttributeData> inside = list.GuessRowStates(200, 210);
    ASSERT_EQ(inside.size(), 11u);
    // The true state here is 0; the guess sees only plain statements above and takes them for
    // code.
    EXPECT_EQ(inside[0].BracketIndex, -1);
    // Past the comment's end the guess starts inside the comment it sees closing and is right.
    list.ComputeRowStatesAhead(599, 1000);
    const std::vector<TRowAttributeData> after = list.GuessRowStates(320, 330);
    for (int r = 320; r <= 330; ++r)
        EXPECT_EQ(after[size_t(r - 320)].BracketIndex, list.RowData(r).BracketIndex) << r;
    EXPECT_EQ(list.GuessRowStates(598, 700).size(), 2u) << "cut at the last row";
    EXPECT_TRUE(list.GuessRowStates(700, 710).empty());

    TEditorScreenStrings fresh;
    FakeEditor freshEditor{&fresh};
    freshEditor.UseSqlColouring();
    fresh.SetText(CommentedScript());
    // A list of its own, because the first one has been computed to the end and could not show
    // whether a guess stores states. It has the same text and settings, so its computed end must
    // still equal the first list's.
    fresh.GuessRowStates(400, 410);
    EXPECT_EQ(fresh.Brackets(400), -2) << "nothing stored";
    EXPECT_EQ(fresh.ComputedEnd(), computed);
}

TEST_F(RowList, AnEditFarBelowTheComputedRowsLeavesTheirStatesToLater)
{
    editor.UseSqlColouring();
    // An edit farther than this many rows below the computed ones leaves the states alone. Row 400
    // is beyond that limit, row 60 within it.
    list.LazyStateRows = 100;
    lines.SetText(CommentedScript());
    const int computed = list.ComputedEnd();
    ASSERT_LT(computed, 100);
    editor.Changes.clear();
    editor.Invalidated.clear();
    list.UpdateRows(400, 1, QStringLiteral("update t set a = 1\r\n"));
    EXPECT_EQ(list.Get(400), QStringLiteral("update t set a = 1"));
    EXPECT_EQ(list.ComputedEnd(), computed);
    EXPECT_EQ(list.Brackets(400), -2);
    EXPECT_TRUE(editor.Invalidated.empty());
    ASSERT_EQ(editor.Changes.size(), 1u);
    EXPECT_EQ(editor.Changes[0].Invalid, 0);
    // Nearer the computed rows an edit computes as before; so does undo.
    list.UpdateRows(60, 1, QStringLiteral("select 60 from u\r\n"));
    EXPECT_NE(list.Brackets(60), -2);
    // The first undo takes back the edit of row 60, the second the one of row 400, whose state
    // must stay uncomputed.
    list.Undo();
    list.Undo();
    EXPECT_EQ(list.Get(400), QStringLiteral("select 400 from t"));
    EXPECT_EQ(list.Brackets(400), -2);
}

TEST_F(RowList, ClientsShareOneListAndItsHistory)
{
    // Both editors are clients of the same list, so each one hears of both edits, whichever of
    // them made it.
    FakeEditor second(&list);
    lines.SetText(QStringLiteral("a\r\n"));
    editor.Changes.clear();
    second.Changes.clear();
    editor.CaretCol = 1;
    list.UpdateRows(0, 1, QStringLiteral("ab\r\n"));
    second.CaretCol = 2;
    second.Focus = true;
    list.UpdateRows(0, 1, QStringLiteral("abc\r\n"));
    EXPECT_EQ(editor.Changes.size(), 2u);
    EXPECT_EQ(second.Changes.size(), 2u);
    EXPECT_EQ(list.ActiveClient(), &second);
    list.Undo();
    EXPECT_EQ(Dump(list), L({"ab$"}));
    EXPECT_EQ(second.CaretCol, 2); // the focused editor's caret is put back
    list.Undo();
    EXPECT_EQ(Dump(list), L({"a$"}));
    // Column 1 is where the first editor's caret stood before the first edit. Undo hands it to the
    // focused editor, since the history belongs to the list and not to one client.
    EXPECT_EQ(second.CaretCol, 1);
}

TEST_F(RowList, CaretRowsAreKeptInsideTheText)
{
    lines.SetText(QStringLiteral("a\r\nb\r\nc"));
    editor.CaretRow = 2;
    // Removing "b" and "c" leaves one row that ends in a break, so the caret's row 2 no longer
    // exists and is pulled back to row 1.
    list.UpdateRows(1, 2, QString());
    EXPECT_EQ(Dump(list), L({"a$"}));
    EXPECT_EQ(editor.CaretRow, 1); // the end-of-text row after a final line break
    lines.SetText(QStringLiteral("a\r\nb"));
    editor.CaretRow = 5;
    list.UpdateRows(1, 1, QStringLiteral("c"));
    EXPECT_EQ(editor.CaretRow, 1); // the last row, since it has no line break
}

} // namespace
