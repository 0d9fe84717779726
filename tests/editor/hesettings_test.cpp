/*
 * Checks the editor's settings objects without an editor. Setters bring values into their allowed
 * range and call OnChange only when the stored value really differs. Nested objects such as
 * colours, brackets and marks report through the object that owns them, and Assign copies the
 * whole tree but reports once, after the copy. The tests count these calls with small handlers.
 */
#include "editor/hesettings.h"

#include <gtest/gtest.h>

namespace {

// The handler keeps a reference to the counter, so the counter must outlive the object; the tests
// declare it first.
template <class T> int* Count(T& object, int& calls)
{
    object.OnChange = [&calls](TEditorObject*) { ++calls; };
    return &calls;
}

TEST(EditorSettings, SettersClamp)
{
    TEditorCaret caret;
    // Tab widths are even numbers from 2 to 8. Odd values round down, so 7 becomes 6, except 1,
    // which is raised to 2.
    const std::pair<int, int> tabs[] = {{1, 2}, {3, 2}, {5, 4}, {7, 6}, {8, 8}, {9, 8}, {100, 8}};
    for (auto [in, out] : tabs) {
        caret.SetTabSpaceCount(in);
        EXPECT_EQ(caret.TabSpaceCount(), out) << in;
    }
    TEditorRuler ruler;
    // Only 8 and 10 come out: 9 and 3 give 8, 12 gives 10.
    for (auto [in, out] : {std::pair{9, 8}, std::pair{12, 10}, std::pair{3, 8}, std::pair{10, 10}}) {
        ruler.SetGaugeRange(in);
        EXPECT_EQ(ruler.GaugeRange(), out) << in;
    }
    TEditorLeftbar bar;
    bar.SetColumn(0);
    EXPECT_EQ(bar.Column(), 1);
    bar.SetColumn(9);
    EXPECT_EQ(bar.Column(), 8);
    TEditorMargin margin;
    margin.SetLeft(-5);
    EXPECT_EQ(margin.Left(), 0);
    margin.SetLeft(150);
    EXPECT_EQ(margin.Left(), 100);
    TEditorImagebar image;
    image.SetMarkWidth(101);
    EXPECT_EQ(image.MarkWidth(), 100);
}

TEST(EditorSettings, ReportOnlyRealChanges)
{
    int calls = 0;
    TEditorCaret caret;
    Count(caret, calls);
    caret.FreeCaret = false; // plain field
    // 8 is already the initial value, so nothing is reported.
    caret.SetTabSpaceCount(8);
    EXPECT_EQ(calls, 0);
    caret.SetStyle(csBrief);
    EXPECT_EQ(calls, 1);
    caret.SetTabSpaceCount(9); // clamps to the stored 8
    EXPECT_EQ(calls, 1);

    int viewCalls = 0;
    TEditorViewInfo view;
    Count(view, viewCalls);
    // Only the first character is kept, which is why "'y" further down counts as no change.
    view.SetQuotation(QStringLiteral("'x"));
    EXPECT_EQ(view.Quotation(), QStringLiteral("'"));
    EXPECT_EQ(viewCalls, 1);
    view.SetQuotation(QStringLiteral("'y"));
    EXPECT_EQ(viewCalls, 1);
    view.SetQuotation(QString());
    EXPECT_EQ(viewCalls, 2);
    view.SetQuotation(QString());
    EXPECT_EQ(viewCalls, 2);
    // Colour and bracket changes of the owned fountain report through the view.
    view.Colors()->Ank()->SetColor(Qt::red);
    EXPECT_EQ(viewCalls, 3);
    view.Brackets()->Add();
    EXPECT_EQ(viewCalls, 4);
}

TEST(EditorSettings, MarksReportThroughTheirOwner)
{
    int calls = 0;
    TEditorMarks marks;
    Count(marks, calls);
    marks.Underline()->SetVisible(true);
    EXPECT_EQ(calls, 1);
    marks.Underline()->SetVisible(true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(marks.EofMark()->Color(), QColor(128, 128, 128));
}

TEST(EditorSettings, AssignCopiesEverythingAndReportsOnce)
{
    TEditorCaret a, b;
    a.SetTabSpaceCount(4);
    a.AutoIndent = false;
    a.SoftTab = true;
    a.SetStyle(csBrief);
    a.Cursors()->DefaultCursor = 7;
    int calls = 0;
    bool cursorsCopiedFirst = false;
    b.OnChange = [&](TEditorObject*) {
        ++calls;
        // Read inside the handler, so it shows that the nested cursors were already copied when
        // the report came.
        cursorsCopiedFirst = b.Cursors()->DefaultCursor == 7;
    };
    b.Assign(a);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(cursorsCopiedFirst);
    EXPECT_EQ(b.TabSpaceCount(), 4);
    EXPECT_FALSE(b.AutoIndent);
    EXPECT_TRUE(b.SoftTab);
    EXPECT_EQ(b.Style(), csBrief);

    TEditorViewInfo v1, v2;
    v1.SetCommenter(QStringLiteral("--"));
    v1.SetQuotation(QStringLiteral("'"));
    v1.Brackets()->Add()->SetLeftBracket(QStringLiteral("/*"));
    v1.Colors()->Comment()->SetColor(Qt::green);
    int viewCalls = 0;
    v2.OnChange = [&](TEditorObject*) { ++viewCalls; };
    // Copying colours and brackets would each report on its own, as shown above; Assign has to
    // fold these into one call.
    v2.Assign(v1);
    EXPECT_EQ(viewCalls, 1);
    EXPECT_EQ(v2.Commenter(), QStringLiteral("--"));
    EXPECT_EQ(v2.Brackets()->Count(), 1);
    EXPECT_EQ(v2.Colors()->Comment()->Color(), QColor(Qt::green));

    TEditorMarks m1, m2;
    m1.TabMark()->SetVisible(true);
    int markCalls = 0;
    m2.OnChange = [&](TEditorObject*) { ++markCalls; };
    m2.Assign(m1);
    EXPECT_EQ(markCalls, 1);
    EXPECT_TRUE(m2.TabMark()->Visible());

    TEditorMargin g1, g2;
    g1.SetTop(9);
    int marginCalls = 0;
    g2.OnChange = [&](TEditorObject*) { ++marginCalls; };
    g2.Assign(g1);
    EXPECT_EQ(marginCalls, 1);
    EXPECT_EQ(g2.Top(), 9);
}

} // namespace
