// The selection model on a row list alone: no window, no painting.

#include "editor/heselmodel.h"
#include "fakeeditor.h"

#include <gtest/gtest.h>

namespace {

bool operator==(const TSelectedPosition& a, const TSelectedPosition& b)
{
    return a.Sr == b.Sr && a.Er == b.Er && a.Sc == b.Sc && a.Ec == b.Ec;
}

class SelectionModel : public ::testing::Test
{
protected:
    void SetUp() override { list.SetText(QStringLiteral("abcdef\r\n\tgh\r\n漢字xy")); }
    TEditorScreenStrings list;
    FakeEditor editor{&list};
    TEditorSelectionModel sel{&list};
};

TEST_F(SelectionModel, FollowsTheCaretForwardAndBackward)
{
    sel.Anchor(0, 2, 2);
    EXPECT_EQ(sel.State, sstInit);
    EXPECT_FALSE(sel.SelectedData());
    sel.State = sstSelected;
    // Forward onto the tab row: characters up to the caret, columns clipped to the rows.
    sel.FollowCaret(1, 1, 8);
    EXPECT_TRUE(sel.Str == (TSelectedPosition{0, 1, 2, 0}));
    EXPECT_TRUE(sel.Draw == (TSelectedPosition{0, 1, 2, 8}));
    EXPECT_TRUE(sel.RunsForward());
    // Back before the anchor on its own row: the anchor becomes the end.
    sel.FollowCaret(0, 0, 0);
    EXPECT_TRUE(sel.Str == (TSelectedPosition{0, 0, 0, 1}));
    EXPECT_TRUE(sel.Draw == (TSelectedPosition{0, 0, 0, 2}));
    EXPECT_FALSE(sel.RunsForward());
    // A caret past the row's end selects to the end only.
    sel.FollowCaret(0, 6, 30);
    EXPECT_TRUE(sel.Draw == (TSelectedPosition{0, 0, 2, 6}));
}

TEST_F(SelectionModel, ContainsOnlyARealSelectionAndABoxOnlyItsCharacters)
{
    sel.Anchor(0, 1, 1);
    sel.State = sstHitSelected;
    sel.FollowCaret(0, 4, 4);
    EXPECT_FALSE(sel.Contains(0, 2)) << "a hit is not a selected area";
    sel.State = sstSelected;
    EXPECT_TRUE(sel.Contains(0, 1));
    EXPECT_TRUE(sel.Contains(0, 3));
    EXPECT_FALSE(sel.Contains(0, 4));
    sel.Mode = smBox;
    sel.Anchor(0, 1, 1);
    sel.State = sstSelected;
    sel.FollowCaret(2, 3, 5);
    EXPECT_TRUE(sel.Contains(1, 4)) << "inside the tab";
    EXPECT_TRUE(sel.Contains(2, 4));
    EXPECT_FALSE(sel.Contains(2, 5)) << "the box's right edge is exclusive";
    EXPECT_FALSE(sel.Contains(0, 0));
}

TEST_F(SelectionModel, CommandRowsAndEndsAfterARewrite)
{
    int first = 0, last = 0;
    sel.Anchor(0, 3, 3);
    sel.State = sstSelected;
    sel.FollowCaret(2, 0, 0); // ends at the start of row 2
    sel.LineRows(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1) << "a selection ending at a row's start leaves that row out";
    const bool forward = sel.RunsForward();
    sel.MoveStart(5, ColumnCodeString(QStringLiteral("--abcdef"), list.Measure()), forward);
    EXPECT_EQ(sel.Draw.Sc, 5);
    EXPECT_EQ(sel.Str.Sc, 5);
    EXPECT_EQ(sel.StartCol, 5) << "the anchor stands at the start and moves with it";
    EXPECT_EQ(sel.StartSi, 5);
    sel.Collapse(2, 1);
    EXPECT_FALSE(sel.SelectedData());
    EXPECT_TRUE(sel.Draw == (TSelectedPosition{2, 2, 1, 1}));
    EXPECT_TRUE(sel.Old == sel.Draw);
}

} // namespace
