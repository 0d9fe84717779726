#include "sqleditor/qzmemowords.h"
#include "sqleditorfixture.h"

#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

TEST(MemoWords, CodeAssistTokenTable)
{
    struct Case
    {
        const char* row;
        int caret;
        const char* token;
    } cases[] = {
        {"SELECT", 0, ""},                       // caret at the row start
        {"x .", 3, "."},                         // a dot after a blank
        {"FROM scott.e", 12, "scott.e"},         // a qualified name stays whole
        {"FROM scott.", 11, "scott."},           // typed right after the dot
        {"WHERE (a", 8, "a"},                    // a bracket ends the token
        {"WHERE (", 7, ""},                      // a row ending in an opening bracket
        {"FROM \"MyTab\".c", 14, "\"MyTab\".c"}, // quoted names stay whole
        {"FROM \"My Tab\".c", 15, "Tab\".c"},    // ... up to a blank
        {"x.csv'.", 7, "."},                     // a dot after a quote in a CSV row
        {"a,b", 3, "b"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoCodeAssistToken(QString::fromUtf8(c.row), c.caret), QString::fromUtf8(c.token))
            << c.row;
}

TEST(MemoWords, WordRuleTable)
{
    struct Case
    {
        const char* row;
        int index;
        bool found;
        int start;
        int length;
    } cases[] = {
        {"SCOTT.EMP x", 8, true, 6, 3},  // only the part after the dot
        {"SCOTT.EMP x", 3, true, 0, 5},  // only the part before it
        {"SCOTT.EMP x", 6, false, 0, 0}, // just after a delimiter: nothing
        {"SCOTT.EMP x", 0, false, 0, 0}, // index 0
        {"abc", 3, true, 0, 3},          // at the row's end
        {"", 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        TqzWordSpan span;
        EXPECT_EQ(MemoWordAt(QString::fromUtf8(c.row), c.index, span), c.found) << c.row << " " << c.index;
        if (c.found) {
            EXPECT_EQ(span.Start, c.start) << c.row;
            EXPECT_EQ(span.Length, c.length) << c.row;
        }
    }
}

TEST(MemoWords, AcceptExtentKeepsQuotedNamesWhole)
{
    int left = 0, right = 0;
    MemoAcceptWordExtent(QStringLiteral("SELECT \"Ab c"), 10, left, right);
    EXPECT_EQ(left, 3); // "Ab (the blank ends it)
    EXPECT_EQ(right, 0);
    MemoAcceptWordExtent(QStringLiteral("FROM em, x"), 7, left, right);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 0);
    MemoAcceptWordExtent(QStringLiteral("FROM emp"), 6, left, right);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 2);
}

using MemoTest = SqlEditorTest;

TEST_F(MemoTest, SavedValueTracksEditsBackToTheSavedText)
{
    SetText(QStringLiteral("SELECT 1"));
    memo->Save();
    EXPECT_FALSE(memo->IsChanged());
    memo->SetRowCol(0, 8);
    QTest::keyClick(memo, Qt::Key_X);
    EXPECT_TRUE(memo->IsChanged());
    QTest::keyClick(memo, Qt::Key_Backspace);
    EXPECT_FALSE(memo->IsChanged());

    EXPECT_FALSE(memo->IsNull());
    SetText(QStringLiteral("  \r\n\t \r\n "));
    EXPECT_TRUE(memo->IsNull());
}

TEST_F(MemoTest, JumpClampsToTheNumberedLines)
{
    QStringList lines;
    for (int i = 1; i <= 50; ++i)
        lines << QStringLiteral("line %1").arg(i);
    SetText(lines.join(QStringLiteral("\r\n")));
    struct Case
    {
        int line;
        int row;
    } cases[] = {{10, 9}, {1, 0}, {0, 0}, {-5, 0}, {50, 49}, {999, 49}};
    for (const Case& c : cases) {
        memo->Jump(c.line);
        EXPECT_EQ(memo->Row(), c.row) << c.line;
        EXPECT_EQ(memo->Col(), 0) << c.line;
        EXPECT_FALSE(memo->Selected()) << c.line;
    }
}

TEST_F(MemoTest, RowMarksToggleAndTheEleventhMovesMarkZero)
{
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("row %1").arg(i);
    SetText(lines.join(QStringLiteral("\r\n")));
    EXPECT_FALSE(memo->UsingRowMark());

    // Marks 0..9 on rows 0..9 in turn.
    for (int r = 0; r < 10; ++r) {
        memo->SetRowCol(r, 0);
        memo->SetRowMark();
        EXPECT_EQ(memo->GetListRowMarks(r), RowMarkBit(TRowMark(r))) << r;
    }
    EXPECT_TRUE(memo->UsingRowMark());
    // The eleventh row takes mark 0 from row 0.
    memo->SetRowCol(15, 0);
    memo->SetRowMark();
    EXPECT_EQ(memo->GetListRowMarks(15), RowMarkBit(rm0));
    EXPECT_EQ(memo->GetListRowMarks(0), 0);
    // Toggling a marked row frees its number, which the next mark takes.
    memo->SetRowCol(3, 0);
    memo->SetRowMark();
    EXPECT_EQ(memo->GetListRowMarks(3), 0);
    memo->SetRowCol(18, 0);
    memo->SetRowMark();
    EXPECT_EQ(memo->GetListRowMarks(18), RowMarkBit(rm3));

    // Navigation goes to column 0 of the next and previous marked rows.
    memo->SetRowCol(10, 2);
    memo->NextRowMark();
    EXPECT_EQ(memo->Row(), 15);
    memo->NextRowMark();
    EXPECT_EQ(memo->Row(), 18);
    memo->NextRowMark();
    EXPECT_EQ(memo->Row(), 18);
    memo->SetRowCol(10, 0);
    memo->PrevRowMark();
    EXPECT_EQ(memo->Row(), 9);
}

TEST_F(MemoTest, DoubleClickSelectsThePartOfAQualifiedName)
{
    SetText(QStringLiteral("SELECT * FROM SCOTT.EMP WHERE 1 = 1"));
    const QPoint cell(memo->LeftMargin() + 21 * memo->ColWidth() + 1,
                      memo->TopMargin() + memo->FontHeight() / 2);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, cell, memo->viewport()->mapToGlobal(cell), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &e);
    }
    EXPECT_EQ(memo->SelText(), QStringLiteral("EMP"));
}

TEST_F(MemoTest, CodeAssistTokenFollowsTheCaret)
{
    SetText(QStringLiteral("SELECT * FROM scott.e"));
    memo->SetRowCol(0, 21);
    EXPECT_EQ(memo->GetCodeAssistToken(), QStringLiteral("scott.e"));
    memo->SetRowCol(0, 0);
    EXPECT_EQ(memo->GetCodeAssistToken(), QString());
}

TEST_F(MemoTest, CaseConversionIsUndoable)
{
    SetText(QStringLiteral("select emp from dual"));
    memo->SetSelIndex(0, 7);
    memo->SetSelLength(3);
    memo->SelUpperCase();
    EXPECT_EQ(memo->Text(), QStringLiteral("select EMP from dual"));
    EXPECT_EQ(memo->SelText(), QStringLiteral("EMP"));
    memo->Undo();
    EXPECT_EQ(memo->Text(), QStringLiteral("select emp from dual"));
}

TEST_F(MemoTest, RedoOnAReadOnlyEditorDoesNothing)
{
    SetText(QStringLiteral("a"));
    memo->SetRowCol(0, 1);
    QTest::keyClick(memo, Qt::Key_B);
    memo->EditUndo();
    EXPECT_EQ(memo->Text(), QStringLiteral("a"));
    memo->SetReadOnly(true);
    EXPECT_FALSE(memo->EditRedo());
    EXPECT_EQ(memo->Text(), QStringLiteral("a"));
    memo->SetReadOnly(false);
    EXPECT_TRUE(memo->EditRedo());
    EXPECT_EQ(memo->Text(), QStringLiteral("ab"));
}

TEST_F(MemoTest, MultiLineSelectTakesWholeRowsInEitherOrder)
{
    SetText(QStringLiteral("a\r\nbb\r\nccc\r\nd"));
    memo->MultiLineSelect(2, 1);
    EXPECT_EQ(memo->SelText(), QStringLiteral("bb\r\nccc\r\n"));
}

TEST_F(MemoTest, TheWheelScrollsOneRowOverTheEditorOnly)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("row %1").arg(i);
    SetText(lines.join(QStringLiteral("\r\n")));
    const auto wheel = [&](QWidget* target, int delta) {
        const QPoint pos(target->width() / 2, target->height() / 2);
        QWheelEvent e(pos, target->mapToGlobal(pos), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
        return e.isAccepted();
    };
    EXPECT_TRUE(wheel(memo->viewport(), -120));
    EXPECT_EQ(memo->TopRow(), 1);
    wheel(memo->viewport(), -120);
    wheel(memo->viewport(), 120);
    EXPECT_EQ(memo->TopRow(), 1);
}

TEST_F(MemoTest, TypingOnWithinTheDotDelayAsksForNoCodeAssist)
{
    int requests = 0;
    memo->OnCodeAssist = [&requests](TEditor*, const QPoint&) { ++requests; };
    memo->CodeAssistCallOfDot = true;
    memo->CodeAssistDelayShow = true;
    memo->CodeAssistDelayTime = 400;
    SetText(QStringLiteral("SELECT e"));
    memo->SetRowCol(0, 8);
    QTimer::singleShot(50, memo, [this] { QTest::keyClick(memo, Qt::Key_X); });
    QTest::keyClick(memo, Qt::Key_Period);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT e.x"));
    // Without more typing the request comes after the delay.
    QTest::keyClick(memo, Qt::Key_Period);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(memo->GetCodeAssistToken(), QStringLiteral("e.x."));
}

TEST_F(MemoTest, FocusEntryRestoresTheDefaultSelectionMode)
{
    SetText(QStringLiteral("abc"));
    memo->SetSelectionMode(smBox);
    memo->KeyDownAltKey = true;
    memo->clearFocus();
    memo->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(memo->SelectionMode(), smLine);
    EXPECT_FALSE(memo->KeyDownAltKey);
}

} // namespace
