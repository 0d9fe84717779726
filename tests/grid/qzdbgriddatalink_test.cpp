// The grid's data link and its selected-record list over a sample database query.

#include "gridfixture.h"

#include "grid/qzdbgriddraw.h"
#include "platform/db/qzdberror.h"

using namespace gridtest;

namespace {

class SelectedRecords : public GridFixture
{
protected:
    TBookmarkList& list() { return grid.selectedRecords(); }

    // The B values of the selected records, in list order.
    QList<int> selectedValues()
    {
        // Reading a value means moving the query to each bookmark in turn, so the current record
        // is saved first and restored at the end. Tests can therefore call this between steps
        // without losing their place.
        QList<int> values;
        const TBookmark current = query.bookmark();
        for (int i = 0; i < list().Count(); ++i) {
            query.gotoBookmark(list().Items(i));
            values << static_cast<int>(query.fieldByName("B").asInteger());
        }
        query.gotoBookmark(current);
        return values;
    }
};

} // namespace

TEST_F(SelectedRecords, StayInDataSetOrderWhateverTheSelectionOrder)
{
    openPairs();
    // Record numbers start at 0 and B starts at 1, so records 4, 0 and 2 hold 5, 1 and 3. The list
    // must answer 1, 3, 5.
    select({4, 0, 2});
    EXPECT_EQ(selectedValues(), QList<int>({1, 3, 5}));

    // Record 3 has B = 4, which belongs between 3 at position 1 and 5 at position 2, so Find()
    // fails but leaves the insertion point 2 in index. Record 2 has B = 3 and is found at position
    // 1.
    query.moveTo(3);
    int index = -1;
    EXPECT_FALSE(list().Find(query.bookmark(), index));
    EXPECT_EQ(index, 2) << "an unselected record answers where it would go";
    query.moveTo(2);
    EXPECT_TRUE(list().Find(query.bookmark(), index));
    EXPECT_EQ(index, 1);
}

TEST_F(SelectedRecords, SelectingTwiceAddsOnceAndUnselectingTheUnselectedDoesNothing)
{
    openPairs();
    query.moveTo(1);
    list().setCurrentRowSelected(true);
    // The second call finds the record already selected and must add no duplicate. The repaint
    // count of 1 shows that it doesn't redraw either.
    list().setCurrentRowSelected(true);
    EXPECT_EQ(list().Count(), 1);
    EXPECT_EQ(grid.currentRepaints, 1);
    EXPECT_TRUE(list().CurrentRowSelected());
    query.moveTo(2);
    // Record 2 was never selected, so unselecting it changes neither the list nor the repaint
    // count, and record 1 stays in.
    list().setCurrentRowSelected(false);
    EXPECT_EQ(list().Count(), 1);
    EXPECT_EQ(grid.currentRepaints, 1);
}

TEST_F(SelectedRecords, DeleteGoesFromLastToFirstAndKeepsWhatAFailureLeft)
{
    openPairs();
    select({1, 3, 5});
    // Another session removes the fourth record: its delete finds nothing and fails.
    auto other = connect("SCOTT");
    // The selection holds B = 2, 4 and 6. Working backwards, the delete removes 6, fails on 4
    // because that row is gone, and never reaches 2.
    exec(*other, "DELETE FROM PAIR WHERE B = 4");
    // Without the commit the removal would not be visible to the fixture's own session.
    exec(*other, "COMMIT");
    EXPECT_THROW(list().Delete(), EDatabaseError);
    // 4 is still listed and still readable in the open query, although the table no longer has the
    // row. The table check below lacks r4 because of the other session and r6 because of Delete().
    EXPECT_EQ(selectedValues(), QList<int>({2, 4})) << "the failing record and those before it stay";
    EXPECT_EQ(pairs(), QStringList({"r1/1", "r2/2", "r3/3", "r5/5"})) << "the last record went first";
    // The exception must not leave the controls disabled, or whatever shows this data set would
    // stop following it.
    EXPECT_FALSE(query.controlsDisabled());
}

TEST_F(SelectedRecords, ReopeningTheDataSetEmptiesTheList)
{
    openPairs();
    select({0, 1});
    query.close();
    EXPECT_EQ(list().Count(), 0);
    // With the data set closed there is no current row to ask about, so the question throws
    // instead of answering false.
    EXPECT_THROW(list().CurrentRowSelected(), EInvalidGridOperation);
    query.open();
    select({2});
    // This refreshes the query, which drops the whole selection. The list's own Refresh(), tested
    // next, keeps the records that still exist.
    query.refresh();
    EXPECT_EQ(list().Count(), 0);
}

TEST_F(SelectedRecords, RefreshDropsOnlyTheRecordsThatAreGone)
{
    openPairs();
    select({0, 2, 4});
    query.moveTo(2);
    query.deleteRecord();
    // The result tells whether anything was dropped. Deleting B = 3 from 1, 3, 5 gives true and
    // leaves 1, 5; the second call finds nothing more to drop and gives false.
    EXPECT_TRUE(list().Refresh());
    EXPECT_EQ(selectedValues(), QList<int>({1, 5}));
    EXPECT_FALSE(list().Refresh());
}

TEST_F(GridFixture, MappingIsStrictUnlessSparse)
{
    openPairs();
    TGridDataLink& link = grid.dataLink();
    EXPECT_TRUE(link.AddMapping("B"));
    // A strict mapping rejects an unknown name before taking a slot, so the count stays at 1.
    EXPECT_THROW(link.AddMapping("NOPE"), EDatabaseError);
    EXPECT_EQ(link.FieldCount(), 1);
    EXPECT_TRUE(link.DefaultFields());

    link.setSparseMap(true);
    // A sparse mapping keeps a slot for the unknown name, which holds later fields at their
    // positions: B, nothing, A. Callers must expect a null field both for the empty slot 1 and for
    // slot 3 past the end.
    EXPECT_TRUE(link.AddMapping("NOPE"));
    EXPECT_TRUE(link.AddMapping("A"));
    EXPECT_EQ(link.FieldCount(), 3);
    EXPECT_EQ(link.GetFields(0)->fieldName(), "B");
    EXPECT_EQ(link.GetFields(1), nullptr);
    EXPECT_EQ(link.MappedFieldIndex(1), -1);
    EXPECT_EQ(link.GetFields(2)->fieldName(), "A");
    EXPECT_EQ(link.GetFields(3), nullptr);
    EXPECT_FALSE(link.DefaultFields());
    link.ClearMapping();
    EXPECT_EQ(link.FieldCount(), 0);
}

TEST(SelectedRange, TakesTheAnchorAndTheMovingEndInEitherOrder)
{
    QList<int> selected;
    // Both ends belong to the range: anchor 3 and moving end 1 cover 1, 2 and 3. The checks below
    // add a range of one column and a column outside.
    for (int column = 0; column < 6; ++column)
        if (InSelectedRange(column, 3, 1))
            selected << column;
    EXPECT_EQ(selected, QList<int>({1, 2, 3}));
    EXPECT_TRUE(InSelectedRange(4, 4, 4));
    EXPECT_FALSE(InSelectedRange(5, 1, 3));
}

TEST_F(GridFixture, TheLinkPassesEachNotificationToTheGrid)
{
    openPairs();
    TGridDataLink& link = grid.dataLink();

    // A layout change of the data set is laid out as coming from the data set.
    query.fieldByName("A").setDisplayLabel("Label");
    // The recorded value is what the flag said while the layout ran. The next check sees it
    // lowered again, so a later layout isn't taken for one caused by the data set.
    EXPECT_EQ(grid.layoutsFromDataset, QList<bool>({true}));
    EXPECT_FALSE(grid.layoutFromDataset());

    // The editor's text is written back before a post only while an edit is pending.
    ASSERT_TRUE(grid.canEditModify());
    // Starting the edit through the grid marks the link as modified, and the post then writes back
    // once and clears the mark. The second edit goes straight to the field, leaves the link
    // unmarked, and so the count stays at 1.
    EXPECT_TRUE(link.isModified());
    query.post();
    EXPECT_EQ(grid.writeBacks, 1);
    EXPECT_FALSE(link.isModified());
    query.edit();
    query.fieldByName("A").setAsString("x");
    query.post();
    EXPECT_EQ(grid.writeBacks, 1);

    // Reset: a pending edit is re-read, otherwise the record's edit is cancelled.
    ASSERT_TRUE(grid.canEditModify());
    grid.recordChanges.clear();
    // The first Reset() uses up the pending mark and leaves the data set in edit state. With no
    // mark left, the second one cancels the edit and returns to browsing.
    link.Reset();
    EXPECT_EQ(grid.recordChanges, QStringList({"-"}));
    EXPECT_EQ(query.state(), TDataSetState::dsEdit);
    link.Reset();
    EXPECT_EQ(query.state(), TDataSetState::dsBrowse);

    // A field's focus request is consumed when the grid takes it.
    query.fieldByName("B").focusControl();
    EXPECT_EQ(grid.focusRequests, QStringList({"B"}));
}
