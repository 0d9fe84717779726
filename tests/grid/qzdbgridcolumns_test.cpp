// The column and row model: defaults that follow the grid and the field until assigned,
// write-through on default columns, width rules, state and rebuild, moving, streaming.

#include "gridfixture.h"

#include "grid/qzdbgridcolumns.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QPalette>

using namespace gridtest;

namespace {

// Stands in for a real grid in the column tests: the three overridden hooks just count or record
// what they are given, without running the base versions, so a test can read off which
// notifications a setter caused and with what index and width.
class ColumnsGrid : public RecordingGrid
{
public:
    // 77 differs from the 64 that a column without a grid reports, so a width check shows which of
    // the two defaults answered.
    ColumnsGrid() { setDefaultColWidth(77); }
    void updateLayout() override { ++layouts; }
    void invalidateItem(int index) override { changedItems << index; }
    void setItemPixelWidth(int index, int width) override { pixelWidths << QPair<int, int>(index, width); }

    int layouts = 0;
    QList<int> changedItems;
    QList<QPair<int, int>> pixelWidths;
};

class Columns : public GridFixture
{
protected:
    void SetUp() override
    {
        // The grid joins the fixture's source here, but the pairs query is opened by the tests
        // themselves with openPairs(), so a test can also look at columns while no data set is
        // open.
        GridFixture::SetUp();
        columnsGrid.setDataSource(&source);
    }

    // A default column bound to each field of the open query, as the grid's layout builds them.
    void defaultColumns()
    {
        // Field order gives column order: after openPairs() column 0 is bound to A and column 1 to
        // B, which the tests below rely on.
        for (int i = 0; i < query.fieldCount(); ++i)
            columns.AddDefaultColumn().SetField(&query.fields(i));
    }

    // Keep the grid declared before the columns. The columns take its address when they are built,
    // and members are destroyed in reverse order, so the collection goes away while its grid still
    // exists.
    ColumnsGrid columnsGrid;
    TDBGridColumns columns{&columnsGrid};
};

} // namespace

TEST(ColumnWithoutGrid, TakesTheGridlessDefaults)
{
    // With a null grid there is nothing to inherit from, so the width is a fixed 64 and the
    // colours come from the application palette: Base for cells, Button for titles.
    TDBGridColumns orphans(nullptr);
    TColumn& column = static_cast<TColumn&>(orphans.Add());
    column.setFieldName("X");
    EXPECT_EQ(column.Width(), 64);
    EXPECT_EQ(column.Color(), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(column.Title().color(), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(column.Title().font(), column.Font());
    // No field is bound, only a name is set, and the caption falls back to that name.
    EXPECT_EQ(column.Title().caption(), "X");
    EXPECT_EQ(column.Alignment(), TAlignment::taLeftJustify);
    EXPECT_FALSE(column.ReadOnly());
}

TEST_F(Columns, DefaultsFollowTheGridAndTheFieldUntilAssigned)
{
    openPairs();
    defaultColumns();
    TColumn& a = columns.GetColumn(0);
    TColumn& b = columns.GetColumn(1);
    // Both sides are held as QVariant so that one loop can compare text, colours, fonts and flags.
    // The enums are cast to int to give the two sides the same plain type.
    struct Case
    {
        const char* property;
        QVariant actual;
        QVariant expected;
    };
    // The values are read while this table is being built, so it captures the state before any of
    // the changes made further down.
    const Case cases[] = {
        {"caption is the field's label", b.Title().caption(), "B"},
        {"numbers align right", static_cast<int>(b.Alignment()),
         static_cast<int>(TAlignment::taRightJustify)},
        {"text aligns left", static_cast<int>(a.Alignment()), static_cast<int>(TAlignment::taLeftJustify)},
        {"colour is the grid's", a.Color(), columnsGrid.color()},
        {"title colour is the grid's fixed colour", a.Title().color(), columnsGrid.fixedColor()},
        {"title font is the grid's", a.Title().font(), columnsGrid.titleFont()},
        {"not read-only", a.ReadOnly(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.property;

    // The expected width is the field's 20 characters times the width of a zero, plus 4 pixels. If
    // a zero were 8 pixels wide, the column would be 20 * 8 + 4 = 164.
    const QFontMetrics metrics(a.Font());
    EXPECT_EQ(a.Width(), 20 * metrics.horizontalAdvance(QLatin1Char('0')) + 4)
        << "display width of the field";
    const QFontMetrics titleMetrics(b.Title().font());
    // The label changes after the column was bound to the field, so the width has to be worked out
    // from the current caption and not from one remembered at binding.
    query.fieldByName("B").setDisplayLabel("A LONG CAPTION FOR A NUMBER");
    EXPECT_GE(b.Width(), titleMetrics.horizontalAdvance("A LONG CAPTION FOR A NUMBER") + 4)
        << "never narrower than the caption";

    columnsGrid.setColor(Qt::yellow);
    EXPECT_EQ(a.Color(), QColor(Qt::yellow)) << "an unassigned colour follows the grid";
    // The order matters: red is assigned between two changes of the grid's colour. Yellow reached
    // the column because nothing was assigned yet, and green no longer does because the cvColor
    // bit now marks red as the column's own value.
    a.setColor(Qt::red);
    columnsGrid.setColor(Qt::green);
    EXPECT_EQ(a.Color(), QColor(Qt::red));
    EXPECT_TRUE(a.AssignedValues() & cvColor);
    columnsGrid.setReadOnly(true);
    EXPECT_TRUE(a.ReadOnly()) << "a read-only grid makes every unassigned column read-only";
}

TEST_F(Columns, DefaultColumnsWriteThroughToTheFieldOnlyWhileTheGridIsOpen)
{
    openPairs();
    defaultColumns();
    TColumn& a = columns.GetColumn(0);
    // The column is bound to a field of an open query, so the value lands in the field and the
    // column's own bit stays clear. The caption below takes the same path and ends up as the
    // field's display label.
    a.setReadOnly(true);
    EXPECT_TRUE(query.fieldByName("A").readOnly());
    EXPECT_FALSE(a.AssignedValues() & cvReadOnly);
    a.Title().setCaption(QString::fromUtf8("名前"));
    EXPECT_EQ(query.fieldByName("A").displayLabel(), QString::fromUtf8("名前"));
    EXPECT_FALSE(a.AssignedValues() & cvTitleCaption);

    // From here there is no open field to write to, and the two properties part ways: the caption
    // is dropped and the old fallback to the field name answers, while read-only is stored in the
    // column with its bit set.
    query.close();
    TColumn& closed = columns.AddDefaultColumn();
    closed.setFieldName("A");
    closed.Title().setCaption("ignored");
    EXPECT_EQ(closed.Title().caption(), "A") << "a closed grid's default caption cannot be set";
    closed.setReadOnly(true);
    EXPECT_TRUE(closed.AssignedValues() & cvReadOnly) << "with no field open the column keeps it";
}

TEST_F(Columns, WidthRules)
{
    TColumn& stored = static_cast<TColumn&>(columns.Add());
    stored.setFieldName("NONE");
    EXPECT_EQ(stored.Width(), 77) << "no field: the grid's default column width";
    // Drops what adding and naming the column signalled, so that the list checked below holds just
    // the two SetWidth() calls.
    columnsGrid.changedItems.clear();
    // Neither -1 nor the default of 77 becomes an assigned width. Both calls still report item 0,
    // hence the list {0, 0}: a caller can't take a signal as proof that something was stored.
    stored.SetWidth(-1);
    EXPECT_FALSE(stored.AssignedValues() & cvWidth);
    stored.SetWidth(77);
    EXPECT_FALSE(stored.AssignedValues() & cvWidth) << "the default width is not stored";
    EXPECT_EQ(columnsGrid.changedItems, QList<int>({0, 0})) << "but each call signals a change";
    stored.SetWidth(90);
    EXPECT_TRUE(stored.AssignedValues() & cvWidth);
    EXPECT_EQ(stored.Width(), 90);
    // The pair is the column's index and its new width in pixels. Comparing the last entry leaves
    // open how many were recorded earlier.
    EXPECT_EQ(columnsGrid.pixelWidths.last(), qMakePair(0, 90));
    stored.setVisible(false);
    // Visibility wins over the assignment: 90 was stored just above, yet the hidden column answers
    // -1, so code that adds up widths must reckon with a negative value.
    EXPECT_EQ(stored.Width(), -1) << "a column not showing has no width";
}

TEST_F(Columns, ImeSettingsEqualToTheDefaultAssignNothingButSignal)
{
    TColumn& column = static_cast<TColumn&>(columns.Add());
    columnsGrid.changedItems.clear();
    // Assigning what the grid already has leaves the column following the grid, in the same way as
    // the default width does. A different mode sets the bit and is then answered from the column.
    column.setImeMode(columnsGrid.imeMode());
    EXPECT_FALSE(column.AssignedValues() & cvImeMode);
    EXPECT_EQ(columnsGrid.changedItems.size(), 1);
    column.setImeMode(TImeMode::imHira);
    EXPECT_TRUE(column.AssignedValues() & cvImeMode);
    EXPECT_EQ(column.ImeMode(), TImeMode::imHira);
}

TEST_F(Columns, StateAndRebuild)
{
    columns.setState(TDBGridColumnsState::csCustomized);
    EXPECT_EQ(columns.Count(), 0) << "no data set: nothing to build from";
    openPairs();
    // The same state is requested a second time. Now the query is open, so the request builds one
    // stored column for each of its two fields, already bound to them.
    columns.setState(TDBGridColumnsState::csCustomized);
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.State(), TDBGridColumnsState::csCustomized);
    EXPECT_EQ(columns.GetColumn(1).FieldName(), "B");
    EXPECT_EQ(columns.GetColumn(1).Field(), &query.fieldByName("B"));
    // Returning to the default state discards the stored columns. The count stays at 0 because
    // updateLayout() is overridden here to do no more than count, so nothing adds default columns
    // afterwards.
    columns.setState(TDBGridColumnsState::csDefault);
    EXPECT_EQ(columns.Count(), 0);
}

TEST_F(Columns, MovingADefaultColumnMovesItsFieldInTheDataSet)
{
    openPairs();
    defaultColumns();
    // A default column has no order of its own to keep, so the move changes the query's fields
    // from A, B to B, A and the columns follow.
    columns.GetColumn(1).setIndex(0);
    EXPECT_EQ(query.fields(0).fieldName(), "B");
    EXPECT_EQ(columns.GetColumn(0).FieldName(), "B");

    // Stored columns move alone.
    columns.setState(TDBGridColumnsState::csDefault);
    // The rebuild takes the fields in their present order, B then A. Moving stored column 0 to
    // index 1 turns the columns into A, B, while the query still begins with B.
    columns.setState(TDBGridColumnsState::csCustomized);
    columns.GetColumn(0).setIndex(1);
    EXPECT_EQ(columns.GetColumn(1).FieldName(), "B");
    EXPECT_EQ(query.fields(0).fieldName(), "B");
}

TEST_F(Columns, RestoreDefaultsForgetsEveryAssignment)
{
    TColumn& column = static_cast<TColumn&>(columns.Add());
    column.setColor(Qt::red);
    column.SetWidth(123);
    column.Title().setCaption("T");
    column.setButtonStyle(TColumnButtonStyle::cbsEllipsis);
    column.setPickList(QStringList({"x"}));
    column.RestoreDefaults();
    // One zero covers every assigned bit at once. Button style and pick list are checked through
    // their getters as well.
    EXPECT_EQ(column.AssignedValues(), 0);
    EXPECT_EQ(column.ButtonStyle(), TColumnButtonStyle::cbsAuto);
    EXPECT_TRUE(column.PickList().isEmpty());
    // The caption falls back to the field name, and this column was never given one, so the result
    // is empty.
    EXPECT_EQ(column.Title().caption(), QString());
}

TEST_F(Columns, StoredSettingsSurviveAStreamRoundTrip)
{
    TColumn& column = static_cast<TColumn&>(columns.Add());
    column.setFieldName("A");
    column.setColor(Qt::blue);
    column.SetWidth(55);
    column.setAlignment(TAlignment::taCenter);
    column.Title().setCaption(QString::fromUtf8("見出し"));
    column.Title().setAlignment(TAlignment::taRightJustify);
    column.setPickList(QStringList({"p", "q"}));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    columns.SaveToStream(buffer);
    // The buffer is written and read through one position, so it must be rewound, or the load
    // would start at the end of the data.
    buffer.seek(0);

    // Loading into a second collection on the same grid keeps the inherited defaults equal, so a
    // difference can only come from what went through the stream.
    TDBGridColumns loaded(&columnsGrid);
    loaded.LoadFromStream(buffer);
    ASSERT_EQ(loaded.Count(), 1);
    TColumn& back = loaded.GetColumn(0);
    EXPECT_EQ(back.FieldName(), "A");
    EXPECT_EQ(back.Color(), QColor(Qt::blue));
    EXPECT_EQ(back.Width(), 55);
    EXPECT_EQ(back.Alignment(), TAlignment::taCenter);
    EXPECT_EQ(back.Title().caption(), QString::fromUtf8("見出し"));
    EXPECT_EQ(back.Title().alignment(), TAlignment::taRightJustify);
    EXPECT_EQ(back.PickList(), QStringList({"p", "q"}));
    // Equal values alone could hide a default that was saved as an assignment. Comparing the bits
    // shows that exactly the assigned properties came back as assigned.
    EXPECT_EQ(back.AssignedValues(), column.AssignedValues());

    QBuffer broken;
    // The content is set before opening because QBuffer ignores setData() while it is open.
    broken.setData("not json");
    broken.open(QIODevice::ReadOnly);
    // The column loaded before must survive the exception, so the loader may not empty the
    // collection until the input has proved readable.
    EXPECT_THROW(loaded.LoadFromStream(broken), std::runtime_error);
    EXPECT_EQ(loaded.Count(), 1) << "a failed load leaves the collection as it was";
}

TEST_F(Columns, RowsShareTheDefaultsWithoutAWidth)
{
    openPairs();
    TDBGridRows rows(&columnsGrid);
    TRow& row = rows.AddDefaultRow();
    row.SetField(&query.fieldByName("B"));
    EXPECT_EQ(row.Title().caption(), "B");
    EXPECT_EQ(row.Alignment(), TAlignment::taRightJustify);
    // Clears earlier entries, so that anything found in the list afterwards would have come from
    // the colour change.
    columnsGrid.pixelWidths.clear();
    row.setColor(Qt::red);
    EXPECT_TRUE(columnsGrid.pixelWidths.isEmpty()) << "a row change repaints, it sets no width";
}
