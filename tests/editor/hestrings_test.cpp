/*
 * Checks the row list under the editor, with its packed attributes, change events and index
 * errors, and then the text routines and shared images that go with it. A row carries its text
 * along with attributes, a data string and a number, and most list tests follow what happens to
 * these when rows are replaced, swapped, inserted or deleted. Changes fire OnChanging before and
 * OnChange after, and BeginUpdate and EndUpdate fold a batch into one pair.
 */
#include "editor/heresources.h"
#include "editor/hestrings.h"

#include <gtest/gtest.h>

namespace {

// Counts both events of a list. The handlers hold this object's address, so it must stay in place
// for as long as the list can fire.
struct EventCounter
{
    int changing = 0;
    int changed = 0;
    void attach(TheStringList& list)
    {
        list.OnChanging = [this](TEditorObject*) { ++changing; };
        list.OnChange = [this](TEditorObject*) { ++changed; };
    }
};

TEST(RowAttributeStringList, NewRowsReadClearedAttributes)
{
    TRowAttributeStringList list;
    list.Add(QStringLiteral("a"));
    EXPECT_EQ(list.Rows(0), raCrlf);
    EXPECT_EQ(list.PrevRows(0), raCrlf);
    // A cleared row reads -2 here and not 0, so -1 and 0 remain usable as values of their own.
    EXPECT_EQ(list.Brackets(0), -2);
    EXPECT_EQ(list.Elements(0), 0);
    EXPECT_EQ(list.WrappedBytes(0), 0);
    EXPECT_EQ(list.Remains(0), 0);
    EXPECT_EQ(list.Tokens(0), 0);
    EXPECT_EQ(list.PrevTokens(0), 0);
    EXPECT_EQ(list.RowMarks(0), 0);
}

TEST(RowAttributeStringList, EachFieldKeepsItsOwnBits)
{
    TRowAttributeStringList list;
    list.Add(QString());
    // All fields are filled before any is read back, so a setter that spills into its neighbour
    // shows up in one of the checks.
    list.SetPrevRows(0, raEof);
    list.SetBrackets(0, 13);
    list.SetElements(0, 255);
    list.SetWrappedBytes(0, 200);
    list.SetRemains(0, 7);
    list.SetTokens(0, 26);
    list.SetPrevTokens(0, 255);
    list.SetRows(0, raWrapped);
    list.SetRowMarks(0, RowMarkBit(rm0) | RowMarkBit(rm15));
    EXPECT_EQ(list.Rows(0), raWrapped);
    EXPECT_EQ(list.PrevRows(0), raEof);
    EXPECT_EQ(list.Brackets(0), 13);
    EXPECT_EQ(list.Elements(0), 255);
    EXPECT_EQ(list.WrappedBytes(0), 200);
    EXPECT_EQ(list.Remains(0), 7);
    EXPECT_EQ(list.Tokens(0), 26);
    EXPECT_EQ(list.PrevTokens(0), 255);
    EXPECT_EQ(list.RowMarks(0), RowMarkBit(rm0) | RowMarkBit(rm15));
    // Going from 13 to -1 has to clear the old bits of this field and leave those around it alone.
    list.SetBrackets(0, -1);
    EXPECT_EQ(list.Brackets(0), -1);
    EXPECT_EQ(list.Elements(0), 255);
    EXPECT_EQ(list.PrevRows(0), raEof);
    // Pins the packed layout: the low byte is 8 + 1 + 16 = 25. The two row kinds share the lowest
    // four bits, and the bracket value starts at bit 4, where -1 is held as 1.
    EXPECT_EQ(list.Items(0) & 0xFF, quintptr(0x2 << 2 | 0x1 | 1 << 4));
}

TEST(TheStringList, PutKeepsFieldsExchangeMovesThemInsertClearsThem)
{
    TRowAttributeStringList list;
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("b"));
    list.SetDataStrings(0, QStringLiteral("data"));
    list.SetDatas(0, 42);
    list.SetRowMarks(0, RowMarkBit(rm3));
    list.SetTokens(0, 7);
    // Put replaces the text only; the data string, number, marks and tokens stay with the row.
    list.Put(0, QStringLiteral("A"));
    EXPECT_EQ(list.Get(0), QStringLiteral("A"));
    EXPECT_EQ(list.DataStrings(0), QStringLiteral("data"));
    EXPECT_EQ(list.Datas(0), 42u);
    EXPECT_EQ(list.RowMarks(0), RowMarkBit(rm3));
    list.Exchange(0, 1);
    EXPECT_EQ(list.Get(1), QStringLiteral("A"));
    EXPECT_EQ(list.DataStrings(1), QStringLiteral("data"));
    EXPECT_EQ(list.Tokens(1), 7);
    EXPECT_EQ(list.Datas(0), 0u);
    // The new row pushes "A" from index 1 to 2. Its own fields must start cleared and not take
    // over those of the row it displaced.
    list.Insert(1, QStringLiteral("new"));
    EXPECT_EQ(list.Brackets(1), -2);
    EXPECT_EQ(list.RowMarks(1), 0);
    EXPECT_TRUE(list.DataStrings(1).isEmpty());
    EXPECT_EQ(list.RowMarks(2), RowMarkBit(rm3));
}

TEST(TheStringList, IndexErrorsLeaveTheListAndFireNothing)
{
    TRowAttributeStringList list;
    EventCounter events;
    events.attach(list);
    list.Add(QStringLiteral("a"));
    // Add has already fired both events, so the counters start again from zero.
    events = {};
    events.attach(list);
    EXPECT_THROW(list.Get(1), EStringListError);
    EXPECT_THROW(list.Put(-1, QString()), EStringListError);
    EXPECT_THROW(list.Delete(1), EStringListError);
    EXPECT_THROW(list.Exchange(0, 1), EStringListError);
    EXPECT_THROW(list.Insert(2, QString()), EStringListError);
    EXPECT_THROW(list.SetRows(5, raEof), EStringListError);
    EXPECT_THROW(list.RowMarks(-1), EStringListError);
    // The index must be checked before OnChanging fires, or listeners would see the start of a
    // change that never happens.
    EXPECT_EQ(events.changing, 0);
    EXPECT_EQ(events.changed, 0);
    list.Insert(1, QStringLiteral("b")); // Insert at Count appends
    EXPECT_EQ(list.Get(1), QStringLiteral("b"));
    try {
        list.Get(9);
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("リストのインデックスが範囲を超えています"));
    }
}

TEST(TheStringList, EventsAndUpdateBatches)
{
    TheStringList list;
    EventCounter events;
    events.attach(list);
    // Clearing an empty list changes nothing and stays silent.
    list.Clear();
    EXPECT_EQ(events.changing + events.changed, 0);
    list.Add(QStringLiteral("a"));
    EXPECT_EQ(events.changing, 1);
    EXPECT_EQ(events.changed, 1);
    list.BeginUpdate();
    // The outermost BeginUpdate fires OnChanging at once, before any row changes. The nested one
    // and the edits inside stay silent.
    EXPECT_EQ(events.changing, 2);
    list.BeginUpdate();
    list.Add(QStringLiteral("b"));
    list.Put(0, QStringLiteral("c"));
    list.Delete(1);
    list.EndUpdate();
    EXPECT_EQ(events.changed, 1);
    // Only the EndUpdate that matches the outermost BeginUpdate reports, so three edits give one
    // OnChange.
    list.EndUpdate();
    EXPECT_EQ(events.changing, 2);
    EXPECT_EQ(events.changed, 2);
    list.Clear();
    EXPECT_EQ(events.changing, 3);
    EXPECT_EQ(events.changed, 3);
    EXPECT_EQ(list.Count(), 0);
}

TEST(TheStringList, BlocksSplitAndMergeWithoutLosingRows)
{
    TRowAttributeStringList list;
    list.BeginUpdate();
    for (int i = 0; i < 2000; ++i) {
        list.Add(QString::number(i));
        // A second value tied to the row number, which shows whether attributes travel with their
        // text. The remainder keeps it within 0 to 255.
        list.SetElements(i, i % 256);
    }
    // The 300 rows inserted at 700 are removed again by the next loop, so the list should be back
    // to its first 2000 rows.
    for (int i = 0; i < 300; ++i)
        list.Insert(700, QStringLiteral("x"));
    for (int i = 0; i < 300; ++i)
        list.Delete(700);
    // Deleting index 100 over and over removes the old rows 100 to 1599, so index 100 then holds
    // "1600" and index 499 holds "1999".
    for (int i = 0; i < 1500; ++i)
        list.Delete(100);
    list.EndUpdate();
    ASSERT_EQ(list.Count(), 500);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(list.Get(i), QString::number(i));
    for (int i = 100; i < 500; ++i) {
        ASSERT_EQ(list.Get(i), QString::number(i + 1500));
        ASSERT_EQ(list.Elements(i), (i + 1500) % 256);
    }
}

TEST(SetStringsText, SplitsAtEveryKindOfLineBreak)
{
    struct Case
    {
        QString text;
        QStringList rows;
    };
    // A break at the end closes its row and does not open an empty one, while two breaks in a row
    // do give an empty row between them. An empty text gives no rows at all.
    const Case cases[] = {
        {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\r\n"), {QStringLiteral("a")}},
        {QStringLiteral("a\rb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\n\nb\n"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        TheStringList list;
        // An existing row, to show that the new text replaces the content and is not appended.
        list.Add(QStringLiteral("old"));
        SetStringsText(c.text, list);
        QStringList rows;
        for (int i = 0; i < list.Count(); ++i)
            rows << list.Get(i);
        EXPECT_EQ(rows, c.rows) << c.text.toStdString();
    }
}

TEST(StringRoutines, BlanksLeadBytesAndSubText)
{
    EXPECT_EQ(LeadingBlankWidth(QStringLiteral("  a")), 2);
    // The middle dot U+30FB and "@" count as blanks here, next to space and tab.
    EXPECT_EQ(LeadingBlankWidth(QString(QChar(0x30FB)) + QStringLiteral("@a")), 2);
    // An empty text gives -1, which tells it apart from a text without leading blanks, which gives
    // 0.
    EXPECT_EQ(LeadingBlankWidth(QString()), -1);
    EXPECT_EQ(LeadingBlankWidth(QStringLiteral("a ")), 0);
    EXPECT_EQ(TrimLeadingBlanks(QStringLiteral("\t ") + QChar(0x30FB) + QStringLiteral("@x y")),
              QStringLiteral("x y"));
    // No character starts a two-unit pair: an accented letter never swallows its neighbour.
    EXPECT_FALSE(IsLeadUnitAt(QStringLiteral("éa"), 1));
    EXPECT_FALSE(IsTrailUnitAt(QStringLiteral("éa"), 2));
    EXPECT_TRUE(ContainsSubText(QStringLiteral("a"), QStringLiteral("éa")));
    EXPECT_TRUE(ContainsSubText(QStringLiteral("。"), QStringLiteral("、。")));
    // An empty search text is never found, unlike with QString::contains().
    EXPECT_FALSE(ContainsSubText(QString(), QStringLiteral("abc")));
    EXPECT_FALSE(ContainsSubText(QStringLiteral("abcd"), QStringLiteral("abc")));
    // Only the first four characters, "a,b,", are counted, which hold two of the three commas.
    EXPECT_EQ(CountChar(QStringLiteral("a,b,c,d"), QLatin1Char(','), 4), 2);
    // Positions start at 1. Position 0 and those past the end give a null character and no error.
    EXPECT_EQ(CharAtIndex(QStringLiteral("ab"), 2), QLatin1Char('b'));
    EXPECT_EQ(CharAtIndex(QStringLiteral("ab"), 3), QChar(0));
    EXPECT_EQ(CharAtIndex(QStringLiteral("ab"), 0), QChar(0));
}

TEST(DotLines, OneBitmapPerColourPair)
{
    TDotLineCollection lines(16);
    const QImage& a = lines.LineBitmap(Qt::black, Qt::white);
    const QImage& b = lines.LineBitmap(Qt::black, Qt::white);
    // Compares addresses, not pixels: asking again for the same colours must return the stored
    // image.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(lines.Count(), 1);
    // The two colours alternate from pixel to pixel, beginning with the first one.
    EXPECT_EQ(a.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(a.pixelColor(1, 0), QColor(Qt::white));
    EXPECT_EQ(a.pixelColor(2, 0), QColor(Qt::black));
    lines.LineBitmap(Qt::red, Qt::white);
    EXPECT_EQ(lines.Count(), 2);
}

} // namespace

namespace {

TEST(SharedResources, MarkImagesAndCursors)
{
    const auto& digits = SharedDigitImages();
    ASSERT_EQ(digits.size(), 10u);
    for (size_t i = 0; i < digits.size(); ++i) {
        EXPECT_EQ(digits[i].size(), QSize(8, 11));
        EXPECT_EQ(digits[i].pixelColor(0, 0), QColor(Qt::white));
        EXPECT_EQ(digits[i].pixelColor(7, 10), QColor(128, 128, 128));
        EXPECT_EQ(digits[i].pixelColor(3, 1), QColor(0, 0, 128));
        // Compares each digit with those before it, so no two of the ten may look the same.
        for (size_t k = 0; k < i; ++k)
            EXPECT_NE(digits[i], digits[k]) << i << " " << k;
    }
    const auto& marks = SharedMarkImages();
    ASSERT_EQ(marks.size(), 6u);
    for (const QImage& m : marks) {
        EXPECT_EQ(m.size(), QSize(11, 11));
        // The bottom left corner must be transparent, so that the background shows around the
        // mark.
        EXPECT_EQ(m.pixelColor(0, 10).alpha(), 0);
    }
    EXPECT_EQ(marks[0].pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(marks[3].pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(marks[5].pixelColor(5, 2), QColor(Qt::yellow));
    EXPECT_EQ(&SharedDigitImages(), &digits); // made once
    // The arrow points right, so its hot spot is the rightmost pixel of the top row. The next
    // check makes sure that something is drawn there.
    EXPECT_EQ(RightArrowCursor().HotSpot, QPoint(31, 0));
    EXPECT_NE(RightArrowCursor().Image.pixelColor(31, 0).alpha(), 0);
    EXPECT_NE(DragSelCopyCursor().Image.pixelColor(0, 0).alpha(), 0);
    // Other programs find box data by this exact name, so a changed spelling would break the
    // exchange of boxes with them.
    EXPECT_EQ(BoxTypeClipboardFormat(), QStringLiteral("TEditor Box Type"));
}

} // namespace
