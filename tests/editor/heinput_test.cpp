// The key map, typing with its indentation rules, and the input method, driven by real key
// and input-method events.

#include "editorinpututil.h"
#include "editortestutil.h"

#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

using Keys = EditorInputTest;

TEST_F(Keys, NavigationWithAndWithoutShift)
{
    Load(QStringLiteral("abcdef\r\nxy\r\nlast row"));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ed.SelText(), QStringLiteral("ab"));
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(ed.SelText(), QStringLiteral("abcdef\r\nxy"));
    Key(Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(ed.SelText(), QStringLiteral("abcdef\r\nxy\r\nlast row"));
    EXPECT_EQ(Caret(), QPoint(8, 2));
    // A move without Shift drops the selection.
    Key(Qt::Key_Left);
    EXPECT_FALSE(ed.Selected());
    EXPECT_EQ(Caret(), QPoint(7, 2));
    Key(Qt::Key_Home);
    EXPECT_EQ(Caret(), QPoint(0, 2));
    Key(Qt::Key_Up);
    Key(Qt::Key_End);
    EXPECT_EQ(Caret(), QPoint(2, 1));
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Caret(), QPoint(0, 0));
    Key(Qt::Key_Up);
    EXPECT_EQ(Caret(), QPoint(0, 0));
    Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    Key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(ed.SelText(), QStringLiteral("abcdef\r\nxy\r\n"));
}

TEST_F(Keys, MovingRemovesASearchHit)
{
    Load(QStringLiteral("abc abc"));
    ed.SetHitStyle(hsDraw);
    ed.SetSelStart(4);
    ed.SetHitSelLength(3);
    ASSERT_TRUE(ed.HitSelected());
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_FALSE(ed.HitSelected());
    EXPECT_EQ(ed.SelText(), QStringLiteral("c"));
}

TEST(KeysInAForm, TabIsTypedOnlyWhileTheEditorWantsTabs)
{
    QWidget form;
    auto* ed = new TEditor(&form);
    auto* other = new QWidget(&form);
    other->setFocusPolicy(Qt::StrongFocus);
    form.show();
    form.activateWindow();
    ed->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(ed->hasFocus());
    QTest::keyClick(ed, Qt::Key_Tab);
    EXPECT_EQ(ed->Text(), QStringLiteral("\t"));
    EXPECT_TRUE(ed->hasFocus());
    ed->SetWantTabs(false);
    QTest::keyClick(ed, Qt::Key_Tab);
    EXPECT_EQ(ed->Text(), QStringLiteral("\t"));
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(Keys, RowEndsPassOnlyWithNextLine)
{
    Load(QStringLiteral("ab\r\ncd"), 0, 2);
    ed.Caret()->FreeCaret = false;
    Key(Qt::Key_Right);
    EXPECT_EQ(Caret(), QPoint(2, 0));
    ed.Caret()->NextLine = true;
    Key(Qt::Key_Right);
    EXPECT_EQ(Caret(), QPoint(0, 1));
    Key(Qt::Key_Left);
    EXPECT_EQ(Caret(), QPoint(2, 0));
    ed.Caret()->NextLine = false;
    ed.SetRowCol(1, 0);
    Key(Qt::Key_Left);
    EXPECT_EQ(Caret(), QPoint(0, 1));
}

TEST_F(Keys, CtrlArrowsJumpByWordAndScroll)
{
    Load(QStringLiteral("select name from emp\r\nwhere x"));
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Caret(), QPoint(7, 0));
    Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ed.SelText(), QStringLiteral("name "));
    Key(Qt::Key_End);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Caret(), QPoint(0, 1));
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Caret(), QPoint(20, 0));

    QStringList rows;
    for (int i = 0; i < 100; ++i)
        rows << QStringLiteral("row %1").arg(i);
    Load(rows.join(QStringLiteral("\r\n")), 10, 0);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ed.TopRow(), 1);
    EXPECT_EQ(ed.Row(), 10);
}

TEST_F(Keys, PageKeysMoveHalfAScreenTimesTheRange)
{
    QStringList rows;
    for (int i = 0; i < 200; ++i)
        rows << QStringLiteral("row %1").arg(i);
    Load(rows.join(QStringLiteral("\r\n")), 3, 0);
    ed.Speed()->PageVerticalRange = 2;
    const int step = (ed.RowCount() - 1) / 2 * 2;
    ASSERT_GT(step, 2);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(ed.TopRow(), step);
    EXPECT_EQ(ed.Row(), 3 + step);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(ed.TopRow(), 0);
    EXPECT_EQ(ed.Row(), 3);
    // On the first page Page Up only goes to the first row.
    Key(Qt::Key_PageUp);
    EXPECT_EQ(ed.Row(), 0);
    EXPECT_EQ(ed.TopRow(), 0);
}

using Typing = EditorInputTest;

TEST_F(Typing, EnterSplitsAndAppendsLines)
{
    Type(QStringLiteral("a"));
    EXPECT_EQ(Text(), QStringLiteral("a"));
    EXPECT_EQ(ed.GetListRow(0), raEof);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), QStringLiteral("a\r\n"));
    EXPECT_EQ(Caret(), QPoint(0, 1));
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), QStringLiteral("a\r\n\r\n"));
    EXPECT_EQ(Caret(), QPoint(0, 2));
    Type(QStringLiteral("bc"));
    Key(Qt::Key_Left);
    Key(Qt::Key_Enter);
    EXPECT_EQ(Text(), QStringLiteral("a\r\n\r\nb\r\nc"));
    EXPECT_EQ(Caret(), QPoint(0, 3));

    // Overwrite mode only moves to the next row.
    ed.SetOverWrite(true);
    ed.SetRowCol(0, 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), QStringLiteral("a\r\n\r\nb\r\nc"));
    EXPECT_EQ(Caret(), QPoint(0, 1));
}

TEST_F(Typing, AutoIndentOnEnter)
{
    struct Case
    {
        const char* name;
        QString text;
        int col;
        bool shift;
        bool tabIndent;
        QString result;
        QPoint caret;
    } cases[] = {
        {"after the indent",
         QStringLiteral("    abc"),
         4,
         false,
         false,
         QStringLiteral("    \r\n    abc"),
         {4, 1}},
        {"inside the indent",
         QStringLiteral("    abc"),
         2,
         false,
         false,
         QStringLiteral("  \r\n    abc"),
         {2, 1}},
        {"at the end", QStringLiteral("  x"), 3, false, false, QStringLiteral("  x\r\n  "), {2, 1}},
        {"as tabs",
         QStringLiteral("          x"),
         11,
         false,
         true,
         QStringLiteral("          x\r\n\t  "),
         {10, 1}},
        {"Shift opens a line above",
         QStringLiteral("  x"),
         3,
         true,
         false,
         QStringLiteral("  \r\n  x"),
         {2, 0}},
    };
    ed.Caret()->SetTabSpaceCount(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ed.Caret()->TabIndent = c.tabIndent;
        Load(c.text, 0, c.col);
        Key(Qt::Key_Return, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(Text(), c.result);
        EXPECT_EQ(Caret(), c.caret);
    }
    ed.Caret()->TabIndent = false;
    ed.Caret()->AutoIndent = false;
    Load(QStringLiteral("    abc"), 0, 7);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), QStringLiteral("    abc\r\n"));
}

TEST_F(Typing, EnterOnAnEmptyLineTakesThePreviousIndentWhenAsked)
{
    ed.Caret()->PrevSpaceIndent = true;
    Load(QStringLiteral("   a\r\n\r\n"), 1, 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), QStringLiteral("   a\r\n\r\n   \r\n"));
    EXPECT_EQ(Caret(), QPoint(3, 2));
}

TEST_F(Typing, BackspaceDeletesJoinsAndUnindents)
{
    Load(QStringLiteral("abc\r\ndef"), 1, 0);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("abcdef"));
    EXPECT_EQ(Caret(), QPoint(3, 0));
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("abdef"));
    EXPECT_EQ(Caret(), QPoint(2, 0));
    Key(Qt::Key_Home);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("abdef"));

    // Back to the indentation of the row above.
    Load(QStringLiteral("    a\r\n        x"), 1, 8);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("    a\r\n    x"));
    EXPECT_EQ(Caret(), QPoint(4, 1));
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("    a\r\nx"));
    EXPECT_EQ(Caret(), QPoint(0, 1));
    // No less indented row above: all of it goes.
    Load(QStringLiteral("        a\r\n        x"), 1, 8);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("        a\r\nx"));
    // Switched off: one space at a time.
    ed.Caret()->BackSpaceUnIndent = false;
    Load(QStringLiteral("    a\r\n        x"), 1, 8);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("    a\r\n       x"));

    // At the end of the text after a final line break.
    Load(QStringLiteral("ab\r\n"), 1, 0);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("ab"));
    EXPECT_EQ(Caret(), QPoint(2, 0));
}

TEST_F(Typing, BackspaceAcrossAWrap)
{
    ed.WrapOption()->SetWrapByte(20);
    ed.SetWordWrap(true);
    Load(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 1, 0);
    ASSERT_EQ(ed.GetListRow(0), raWrapped);
    const QString first = ed.GetListString(0);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("abcdefghijklmnopqrstuvwxyz").remove(first.size() - 1, 1));
}

TEST_F(Typing, DeleteKey)
{
    Load(QStringLiteral("ab\r\ncd\r\n"), 0, 1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), QStringLiteral("a\r\ncd\r\n"));
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), QStringLiteral("acd\r\n"));
    EXPECT_EQ(Caret(), QPoint(1, 0));
    // Past the row end (free caret) the gap is filled before the join.
    ed.SetRowCol(0, 5);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), QStringLiteral("acd  "));
    EXPECT_EQ(Caret(), QPoint(5, 0));
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), QStringLiteral("acd  "));
    ed.SetReadOnly(true);
    ed.SetRowCol(0, 0);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), QStringLiteral("acd  "));
}

TEST_F(Typing, WideAndSurrogateCharactersGoWhole)
{
    const QString face = QString::fromUcs4(U"\U0001F600");
    Load(QStringLiteral("a日b"), 0, 3);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("ab"));
    EXPECT_EQ(Caret(), QPoint(1, 0));

    // A character outside the basic plane goes whole, wherever in it the caret stands.
    const QString astral = QStringLiteral("a") + face + QStringLiteral("b");
    Load(astral);
    Key(Qt::Key_End);
    Key(Qt::Key_Left);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("ab"));
    EXPECT_EQ(Caret(), QPoint(1, 0));
    Load(astral, 0, 2);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), QStringLiteral("ab"));
    Load(astral, 0, 1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), QStringLiteral("ab"));
    Load(astral, 0, 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), QStringLiteral("ab"));
    EXPECT_EQ(Caret(), QPoint(1, 0));
}

TEST_F(Typing, TabInsertsOrMoves)
{
    ed.Caret()->SetTabSpaceCount(4);
    ed.Caret()->SoftTab = true;
    Load(QStringLiteral("abcde"), 0, 5);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text(), QStringLiteral("abcde   "));
    EXPECT_EQ(Caret(), QPoint(8, 0));
    ed.Caret()->SoftTab = false;
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text(), QStringLiteral("abcde   \t"));
    EXPECT_EQ(Caret(), QPoint(12, 0));
    ed.SetOverWrite(true);
    ed.SetRowCol(0, 5);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text(), QStringLiteral("abcde   \t"));
    EXPECT_EQ(Caret(), QPoint(8, 0));
    ed.SetOverWrite(false);
    // Ctrl+Tab, or an editor that leaves tabs to the dialog, types nothing.
    Key(Qt::Key_Tab, Qt::ControlModifier);
    ed.SetWantTabs(false);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text(), QStringLiteral("abcde   \t"));
}

TEST_F(Typing, TabOverSeveralRowsIndentsThem)
{
    ed.Caret()->SetTabSpaceCount(4);
    Load(QStringLiteral("a\r\n  b\r\nc"));
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_End, Qt::ShiftModifier);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text(), QStringLiteral("\ta\r\n\t  b\r\nc"));
    EXPECT_TRUE(ed.Selected());
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Text(), QStringLiteral("a\r\n  b\r\nc"));
    Key(Qt::Key_Backtab);
    EXPECT_EQ(Text(), QStringLiteral("a\r\n  b\r\nc"));
    // Within one row a selection is replaced by the tab.
    Load(QStringLiteral("abc"));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Text(), QStringLiteral("\tbc"));
}

TEST_F(Typing, TypedCharactersAndWhatIsIgnored)
{
    Load(QStringLiteral("xy"), 0, 1);
    Type(QStringLiteral("ab"));
    EXPECT_EQ(Text(), QStringLiteral("xaby"));
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Text(), QStringLiteral("xaby"));
    // Typing replaces a selection.
    Key(Qt::Key_Home, Qt::ShiftModifier);
    Type(QStringLiteral("Z"));
    EXPECT_EQ(Text(), QStringLiteral("Zy"));
    // Overwrite mode types over the character at the caret.
    ed.SetOverWrite(true);
    Key(Qt::Key_Home);
    Type(QStringLiteral("AB"));
    EXPECT_EQ(Text(), QStringLiteral("AB"));
    Type(QStringLiteral("C"));
    EXPECT_EQ(Text(), QStringLiteral("ABC"));
    ed.SetOverWrite(false);
    Key(Qt::Key_Home);
    Type(QStringLiteral("_"));
    EXPECT_EQ(Text(), QStringLiteral("_ABC"));
    ed.SetReadOnly(true);
    Type(QStringLiteral("q"));
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), QStringLiteral("_ABC"));
}

// Of the control characters only the line feed is typed, also with Ctrl held (Ctrl+J,
// Ctrl+Enter); the others are commands or nothing. A NUL would end the row's text there.
TEST_F(Typing, LineFeedIsTypedOtherControlCharactersAreNot)
{
    const auto sendText = [this](int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(&ed, &press);
    };
    Load(QStringLiteral("abcd"), 0, 2);
    for (const ushort code : {1, 7, 11, 12, 27, 31})
        sendText(Qt::Key_unknown, Qt::NoModifier, QString(QChar(code)));
    sendText(Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(Text(), QStringLiteral("abcd"));

    sendText(Qt::Key_At, Qt::ControlModifier, QString(QChar(0)));
    sendText(Qt::Key_unknown, Qt::NoModifier, QString(QChar(0)));
    EXPECT_EQ(Text(), QStringLiteral("abcd"));
    EXPECT_EQ(Caret(), QPoint(2, 0));

    sendText(Qt::Key_J, Qt::ControlModifier, QString(QChar(10)));
    EXPECT_EQ(Text(), QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(Caret(), QPoint(0, 1));
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Text(), QStringLiteral("ab\r\n\r\ncd"));
    EXPECT_EQ(Caret(), QPoint(0, 2));
}

TEST_F(Typing, CodeAssistRequests)
{
    QList<QPoint> asked;
    ed.OnCodeAssist = [&](TEditor*, const QPoint& p) { asked << p; };
    Load(QStringLiteral("emp"), 0, 3);
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Text(), QStringLiteral("emp"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0), QPoint(ed.LeftMargin() + 3 * ed.ColWidth(), ed.TopMargin()));
    Key(Qt::Key_F6);
    EXPECT_EQ(asked.size(), 2);
    Type(QStringLiteral("."));
    EXPECT_EQ(asked.size(), 2);
    ed.CodeAssistCallOfDot = true;
    Type(QStringLiteral("."));
    EXPECT_EQ(Text(), QStringLiteral("emp.."));
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.at(2).x(), ed.LeftMargin() + 5 * ed.ColWidth());
    // With a delay the request waits, and a caret moved meanwhile cancels it.
    ed.CodeAssistDelayShow = true;
    ed.CodeAssistDelayTime = 30;
    Type(QStringLiteral("."));
    EXPECT_EQ(asked.size(), 4);
    QTimer::singleShot(5, &ed, [&] { ed.SetCol(0); });
    Type(QStringLiteral("."));
    EXPECT_EQ(asked.size(), 4);
}

using InputMethod = EditorInputTest;

TEST_F(InputMethod, CommitIsOneEditAndPreeditIsNotText)
{
    Load(QStringLiteral("ab"), 0, 1);
    const int undo = ed.EditorUndoObj()->UndoCount();
    QInputMethodEvent preedit(QStringLiteral("にほん"), {});
    QApplication::sendEvent(&ed, &preedit);
    EXPECT_EQ(ed.PreeditText(), QStringLiteral("にほん"));
    EXPECT_EQ(Text(), QStringLiteral("ab"));
    // Drawn at the caret over the rest of the row: three wide characters from column 1.
    const QRect beyond(ed.LeftMargin() + 4 * ed.ColWidth(), ed.TopMargin(), 2 * ed.ColWidth(),
                       ed.FontHeight());
    EXPECT_GT(InkPixels(Shot(ed), beyond, ed.Color()), 0);
    EXPECT_EQ(ed.EditorUndoObj()->UndoCount(), undo);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(&ed, &commit);
    EXPECT_EQ(Text(), QStringLiteral("a日本b"));
    EXPECT_EQ(Caret(), QPoint(5, 0));
    EXPECT_EQ(ed.PreeditText(), QString());
    EXPECT_EQ(ed.EditorUndoObj()->UndoCount(), undo + 1);
    const QRect after(ed.LeftMargin() + 6 * ed.ColWidth(), ed.TopMargin(), 2 * ed.ColWidth(),
                      ed.FontHeight());
    EXPECT_EQ(InkPixels(Shot(ed), after, ed.Color()), 0);

    ed.SetReadOnly(true);
    QApplication::sendEvent(&ed, &commit);
    EXPECT_EQ(Text(), QStringLiteral("a日本b"));
}

TEST_F(InputMethod, CursorRectangleIsTheCaret)
{
    Load(QStringLiteral("abc\r\ndef"), 1, 2);
    QInputMethodQueryEvent query(Qt::ImCursorRectangle | Qt::ImEnabled);
    QApplication::sendEvent(&ed, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
    const QRect r = query.value(Qt::ImCursorRectangle).toRect();
    const QPoint caret = ed.viewport()->mapTo(
        &ed, QPoint(ed.LeftMargin() + 2 * ed.ColWidth(), ed.TopMargin() + ed.RowHeight()));
    EXPECT_EQ(r.topLeft(), caret);
    EXPECT_EQ(r.height(), ed.FontHeight());
    EXPECT_TRUE(ed.testAttribute(Qt::WA_InputMethodEnabled));
}

} // namespace
