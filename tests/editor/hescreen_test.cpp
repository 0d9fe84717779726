/*
 * Drives the screen updater with hand-made draw records and checks which painting calls it makes,
 * and in which order. A fake view answers the size questions from plain fields and logs each
 * paint, scroll or invalidate request as text, so an expected result is a list of strings. The
 * tests change the view's fields between updates to reach the end-of-text and line number cases.
 */
#include "editor/hescreen.h"

#include <gtest/gtest.h>

namespace {

class RecordingView : public TEditorScreenView
{
public:
    int Visible = 10;
    int Top = 0;
    int Rows = 100;
    bool Imagebar = true;
    bool Numbers = false;
    TEditorShowNumberMode Mode = nmRow;
    QStringList Calls;

    int VisibleRowCount() const override { return Visible; }
    int TopRow() const override { return Top; }
    int ListCount() const override { return Rows; }
    bool ImagebarVisible() const override { return Imagebar; }
    bool LeftbarShowsNumbers() const override { return Numbers; }
    TEditorShowNumberMode ShowNumberMode() const override { return Mode; }
    void RepaintTextArea() override { Calls << QStringLiteral("all"); }
    void RepaintRows(int a, int b) override { Calls << QStringLiteral("rows %1-%2").arg(a).arg(b); }
    void ScrollImagebarRows(int r, int n) override
    {
        Calls << QStringLiteral("image %1 by %2").arg(r).arg(n);
    }
    void ScrollTextRows(int r, int n) override { Calls << QStringLiteral("text %1 by %2").arg(r).arg(n); }
    void InvalidateLeftbar(int a, int b) override { Calls << QStringLiteral("numbers %1-%2").arg(a).arg(b); }
};

// Sets NeedUpdate, which the short brace lists in the tests leave out, and clears the log so each
// result holds the calls of one update.
QStringList Update(RecordingView& view, TEditorDrawInfo info)
{
    info.NeedUpdate = true;
    view.Calls.clear();
    TEditorScreen(&view).UpdateScreen(info);
    return view.Calls;
}

TEST(EditorScreen, RepaintsChangedRowsAndScrollsTheRest)
{
    RecordingView view;
    EXPECT_EQ(Update(view, {5, 1, 1, 1}), QStringList{"rows 5-5"});
    EXPECT_EQ(Update(view, {5, 1, 1, 4}), QStringList{"rows 5-8"});
    // One row became three: rows 5 to 7 are painted, and what follows moves from row 8 by 3 - 1 =
    // 2.
    EXPECT_EQ(Update(view, {5, 1, 3, 3}), (QStringList{"rows 5-7", "image 8 by 2", "text 8 by 2"}));
    view.Imagebar = false;
    // Three rows became one, so the shift is 1 - 3 = -2, starting at row 6.
    EXPECT_EQ(Update(view, {5, 3, 1, 1}), (QStringList{"rows 5-5", "text 6 by -2"}));
    // More rows moved than the window shows: everything at once.
    EXPECT_EQ(Update(view, {5, 1, 20, 20}), QStringList{"all"});
    // At the end of the text the row after is painted too.
    view.Rows = 6;
    EXPECT_EQ(Update(view, {5, 1, 1, 1}), QStringList{"rows 5-7"});
    EXPECT_EQ(Update(view, {5, 0, 1, 1}), (QStringList{"rows 5-5", "text 6 by 1", "rows 6-7"}));
    view.Calls.clear();
    // The fifth value is NeedUpdate; when false, no call reaches the view.
    TEditorScreen(&view).UpdateScreen({5, 0, 1, 1, false});
    EXPECT_TRUE(view.Calls.isEmpty());
}

TEST(EditorScreen, LineNumbersFollowTheirMode)
{
    RecordingView view;
    view.Numbers = true;
    view.Imagebar = false;
    // Row numbers of a text longer than the window do not move.
    EXPECT_EQ(Update(view, {5, 1, 2, 2}), (QStringList{"rows 5-6", "text 7 by 1"}));
    view.Rows = 8;
    EXPECT_EQ(Update(view, {5, 1, 2, 2}), (QStringList{"rows 5-6", "text 7 by 1", "numbers 7-15"}));
    EXPECT_EQ(Update(view, {5, 1, 1, 1}), QStringList{"rows 5-5"});
    view.Mode = nmLine;
    // In this mode the numbers below are invalidated although no row moved.
    EXPECT_EQ(Update(view, {5, 1, 1, 1}), (QStringList{"rows 5-5", "numbers 6-15"}));
}

} // namespace
