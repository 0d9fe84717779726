// The shared rewrite of selected rows on a row list alone: one undo step, the selection's
// ends and the caret following their text.

#include "editor/herowcommands.h"
#include "fakeeditor.h"

#include <gtest/gtest.h>

namespace {

class RowRewrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.SetText(QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
        // "ne" on row 0 to "th" on row 2, anchored at its start.
        sel.Anchor(0, 1, 1);
        sel.State = sstSelected;
        sel.FollowCaret(2, 2, 2);
        // Rows that start with "t" get "> " in front; positions move with their text.
        prefix.NewRow = [](int, const QString& Row) -> std::optional<QString> {
            if (!Row.startsWith(QLatin1Char('t')))
                return std::nullopt;
            return QStringLiteral("> ") + Row;
        };
        prefix.MapColumn = [](const QString&, const QString&, int Col, int) { return Col + 2; };
    }
    TEditorScreenStrings list;
    FakeEditor editor{&list};
    TEditorSelectionModel sel{&list};
    TRowRewrite prefix;
};

TEST_F(RowRewrite, ChangedRowsAreOneEditAndTheirPositionsFollow)
{
    const int steps = list.UndoObj()->UndoCount();
    const int caret = RewriteRows(list, &sel, 0, 2, prefix, 2, 2, 2);
    EXPECT_EQ(Dump(list), L({"one$", "> two$", "> three$", "four#"}));
    EXPECT_EQ(list.UndoObj()->UndoCount(), steps + 1);
    EXPECT_EQ(caret, 4);
    // Row 0 kept its text, so the start stays; the end on row 2 moved with it.
    EXPECT_EQ(sel.Draw.Sc, 1);
    EXPECT_EQ(sel.Draw.Ec, 4);
    EXPECT_EQ(sel.Str.Ec, 3);
    list.Undo();
    EXPECT_EQ(Dump(list), L({"one$", "two$", "three$", "four#"}));
}

TEST_F(RowRewrite, NothingChangedIsNoEdit)
{
    const int steps = list.UndoObj()->UndoCount();
    TRowRewrite same = prefix;
    same.NewRow = [](int, const QString& Row) -> std::optional<QString> { return Row; };
    EXPECT_EQ(RewriteRows(list, nullptr, 0, 3, same, 1, 3, 3), 5) << "the caret still maps";
    EXPECT_EQ(list.UndoObj()->UndoCount(), steps);
}

TEST_F(RowRewrite, BoxRowsAreOneEdit)
{
    sel.Mode = smBox;
    sel.Anchor(1, 1, 1);
    sel.State = sstSelected;
    sel.FollowCaret(3, 2, 2);
    const int steps = list.UndoObj()->UndoCount();
    RewriteBoxRows(list, sel, [](int, QString& Row) {
        Row.insert(1, QLatin1Char('|'));
        return true;
    });
    EXPECT_EQ(Dump(list), L({"one$", "t|wo$", "t|hree$", "f|our#"}));
    EXPECT_EQ(list.UndoObj()->UndoCount(), steps + 1);
}

} // namespace
