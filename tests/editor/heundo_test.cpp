#include "editor/helines.h"
#include "fakeeditor.h"

#include <gtest/gtest.h>

namespace {

class Undo : public ::testing::Test
{
protected:
    TEditorScreenStrings list;
    FakeEditor editor{&list};
    TEditorStrings lines{&editor, &list};

    // Types one character at the caret, as the editor does: one edit of the caret row.
    void Type(QChar c)
    {
        const int row = editor.CaretRow;
        QString text = row < list.Count() ? list.Get(row) : QString();
        text.insert(editor.CaretCol, c);
        QString t = text;
        list.AddRowBreak(row, t);
        list.UpdateRows(row, row < list.Count() ? 1 : 0, t);
        editor.CaretCol += 1;
    }
};

TEST_F(Undo, TypingUndoRedoRoundTripRestoresTextAndCaret)
{
    for (QChar c : QStringLiteral("abc"))
        Type(c);
    EXPECT_EQ(lines.Text(), QStringLiteral("abc"));
    list.Undo();
    EXPECT_EQ(lines.Text(), QStringLiteral("ab"));
    EXPECT_EQ(editor.CaretCol, 2);
    list.Redo();
    EXPECT_EQ(lines.Text(), QStringLiteral("abc"));
    EXPECT_EQ(editor.CaretCol, 3);
    list.Undo();
    EXPECT_TRUE(list.UndoObj()->CanRedo());
    Type(QLatin1Char('d'));
    EXPECT_FALSE(list.UndoObj()->CanRedo());
    EXPECT_EQ(lines.Text(), QStringLiteral("abd"));
    list.Redo(); // nothing to redo
    EXPECT_EQ(lines.Text(), QStringLiteral("abd"));
}

TEST_F(Undo, HistoryIsBoundedAt64ByDefault)
{
    for (int i = 0; i < 70; ++i)
        Type(QLatin1Char('x'));
    for (int i = 0; i < 70; ++i)
        list.Undo();
    EXPECT_EQ(lines.Text(), QString(6, QLatin1Char('x')));
    list.UndoObj()->SetListMax(10);
    EXPECT_EQ(list.UndoObj()->ListMax(), 64);
    list.UndoObj()->SetListMax(200);
    for (int i = 0; i < 150; ++i)
        Type(QLatin1Char('y'));
    EXPECT_EQ(list.UndoObj()->UndoCount(), 150);
}

TEST_F(Undo, LineDeletionComesBackWithItsBreakAndAttribute)
{
    lines.SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    lines.Delete(1);
    EXPECT_EQ(lines.Text(), QStringLiteral("one\r\nthree"));
    list.Undo();
    EXPECT_EQ(Dump(list), (QStringList{"one$", "two$", "three#"}));
    list.Redo();
    EXPECT_EQ(lines.Text(), QStringLiteral("one\r\nthree"));
    lines.Delete(1); // the last line, without a break
    EXPECT_EQ(Dump(list), (QStringList{"one$"}));
    list.Undo();
    EXPECT_EQ(Dump(list), (QStringList{"one$", "three#"}));
}

TEST_F(Undo, UndoingAPasteRemovesItsRowsAndMovesTheirMarks)
{
    lines.SetText(QStringLiteral("ab\r\nz\r\n"));
    editor.CaretCol = 1;
    list.UpdateRows(0, 1, QStringLiteral("a1\r\n2\r\n3b\r\n"));
    EXPECT_EQ(Dump(list), (QStringList{"a1$", "2$", "3b$", "z$"}));
    list.SetRowMarks(1, RowMarkBit(rm7));
    list.Undo();
    EXPECT_EQ(Dump(list), (QStringList{"ab${7}", "z$"}));
    list.Redo();
    EXPECT_EQ(lines.Text(), QStringLiteral("a1\r\n2\r\n3b\r\nz\r\n"));
}

TEST_F(Undo, UndoOfAnAppendRemovesTheRows)
{
    lines.SetText(QStringLiteral("a\r\n"));
    lines.Add(QStringLiteral("b"));
    EXPECT_EQ(lines.Text(), QStringLiteral("a\r\nb\r\n"));
    list.Undo();
    EXPECT_EQ(lines.Text(), QStringLiteral("a\r\n"));
    list.Redo();
    EXPECT_EQ(lines.Text(), QStringLiteral("a\r\nb\r\n"));
}

TEST_F(Undo, UndoWorksOnWrappedText)
{
    list.WrapOption()->SetWrapByte(20);
    list.SetWordWrap(true);
    lines.SetText(QString(30, QLatin1Char('a')) + QStringLiteral("\r\nend"));
    ASSERT_EQ(Dump(list), (QStringList{QString(20, 'a') + ">", QString(10, 'a') + "$", "end#"}));
    editor.CaretRow = 1;
    editor.CaretCol = 10;
    list.UpdateRows(1, 1,
                    QString(10, QLatin1Char('a')) + QString(15, QLatin1Char('b')) + QStringLiteral("\r\n"));
    EXPECT_EQ(Dump(list), (QStringList{QString(20, 'a') + ">", QString(10, 'a') + QString(10, 'b') + ">",
                                       QString(5, 'b') + "$", "end#"}));
    list.Undo();
    EXPECT_EQ(Dump(list), (QStringList{QString(20, 'a') + ">", QString(10, 'a') + "$", "end#"}));
    EXPECT_EQ(editor.CaretRow, 1);
    EXPECT_EQ(editor.CaretCol, 10);
}

TEST_F(Undo, RewrappingAndClearingEmptyTheHistory)
{
    Type(QLatin1Char('a'));
    Type(QLatin1Char('b'));
    list.Undo();
    ASSERT_TRUE(list.UndoObj()->CanUndo());
    ASSERT_TRUE(list.UndoObj()->CanRedo());
    list.SetWordWrap(true);
    EXPECT_FALSE(list.UndoObj()->CanUndo());
    EXPECT_FALSE(list.UndoObj()->CanRedo());
    Type(QLatin1Char('c'));
    list.WrapOption()->SetWrapByte(30); // wrapping on: the text is rewrapped
    EXPECT_FALSE(list.UndoObj()->CanUndo());
    list.SetWordWrap(false);
    Type(QLatin1Char('d'));
    list.WrapOption()->SetWrapByte(40); // wrapping off: nothing happens to the history
    EXPECT_TRUE(list.UndoObj()->CanUndo());
    lines.Clear();
    EXPECT_FALSE(list.UndoObj()->CanUndo());
}

} // namespace
