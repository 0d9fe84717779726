// Random edits of a row list of several blocks, checked against a plain list of lines.

#include "editor/helines.h"
#include "fakeeditor.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Makes 0 to 39 draws, about one in twelve a line break, so a piece may be empty or span several
// lines. Quotes, brackets and comment signs stir up the colouring states; the tab and wide
// characters vary the cell widths that wrapping has to deal with.
QString RandomPiece(std::mt19937& rng)
{
    static const QString alphabet = QStringLiteral("abcdefgh ()'-/*\t。あ漢");
    QString s;
    const int n = int(rng() % 40);
    for (int i = 0; i < n; ++i) {
        if (rng() % 12 == 0)
            s += QStringLiteral("\r\n");
        else
            s += alphabet.at(int(rng() % alphabet.size()));
    }
    return s;
}

// The invariants of the row list, and its lines as the block counters see them.
void CheckRows(const TEditorScreenStrings& list)
{
    int lineEnds = 0;
    int chars = 0;
    for (int r = 0; r < list.Count(); ++r) {
        const TRowAttribute a = list.Rows(r);
        ASSERT_NE(a, raInvalid) << r;
        if (a == raEof) {
            ASSERT_EQ(r, list.Count() - 1);
        }
        if (!list.WordWrap()) {
            ASSERT_NE(a, raWrapped) << r;
        }
        // A row ending at the end of the text closes its line just as a line break does; only a
        // wrapped row runs on.
        if (a != raWrapped)
            ++lineEnds;
        ASSERT_EQ(list.CountLineEndsBefore(r + 1), lineEnds) << r;
        // A line break counts as two characters, while a wrapped row and the end of the text add
        // none.
        chars += int(list.StringRef(r).size()) + (a == raCrlf ? 2 : 0);
        ASSERT_EQ(list.TextCharsBefore(r + 1), chars) << r;
        // An offset at the start of every row leads back to that row (or, after a wrapped
        // row's end, to the next row's start).
        const int start = chars - int(list.StringRef(r).size()) - (a == raCrlf ? 2 : 0);
        const TRowPosition p = OffsetToPosition(list, start);
        // Offsets are compared and not rows, because after a wrapped row one offset fits two
        // positions.
        ASSERT_EQ(TextOffset(list, p.Row, p.CharIndex), start) << r;
    }
    if (list.Count() > 0) {
        ASSERT_NE(list.Rows(list.Count() - 1), raWrapped);
    }
}

// Applies the same random edits to the row list and to a plain list of lines without their breaks,
// and compares the full texts after each. The seed is fixed, so a failing run can be repeated.
void RunRandomEdits(bool wrap, unsigned seed)
{
    std::mt19937 rng(seed);
    TEditorScreenStrings list;
    FakeEditor editor(&list);
    editor.UseSqlColouring();
    TEditorStrings lines(&editor, &list);
    list.WrapOption()->SetWrapByte(20);
    list.SetWordWrap(wrap);
    // The undo loop below goes back through all 600 edits, so the history must have room for them.
    list.UndoObj()->SetListMax(100000);

    QStringList model;
    for (int i = 0; i < 700; ++i)
        model << QStringLiteral("line %1 ").arg(i) + RandomPiece(rng).remove(QStringLiteral("\r\n"));
    lines.SetText(model.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const QString initial = lines.Text();
    ASSERT_EQ(initial, model.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // history[i] is the text after i edits, with the loaded text at 0.
    std::vector<QString> history{initial};
    for (int op = 0; op < 600; ++op) {
        const int count = lines.Count();
        ASSERT_EQ(count, model.size());
        // count can't reach zero: a deletion keeps line L, and an insertion splits into at least
        // one part.
        const int L = int(rng() % count);
        const QString old = lines.Get(L);
        ASSERT_EQ(old, model[L]) << "op " << op;
        const int at = int(rng() % (old.size() + 1));
        QString changed;
        if (rng() % 3 == 0) {
            // Delete a stretch, which may run into the following lines.
            const int len = int(rng() % 30);
            QString tail = old.mid(at);
            int taken = 0;
            int next = L + 1;
            QString rest = tail;
            // rest is what remains of the line being eaten, and a line break costs one of the len
            // characters. With "abc", at 2, len 3 and "def" next, "c", the break and "d" go,
            // leaving "abef" with one line joined. The last line's own break is never deleted.
            while (taken < len && next <= count) {
                if (!rest.isEmpty()) {
                    const int k = std::min(int(rest.size()), len - taken);
                    rest.remove(0, k);
                    taken += k;
                } else if (next < count) {
                    rest = model[next++]; // the line break is deleted: join the next line
                    ++taken;
                } else {
                    break;
                }
            }
            changed = old.left(at) + rest;
            const int joined = next - (L + 1);
            const int R = list.LineToRow(L);
            // When wrapped, a line covers several rows, so the replaced range runs to the last row
            // of the last line touched.
            const int E = list.LineEndRow(next - 1 < count ? list.LineToRow(next - 1) : R);
            QString t = changed;
            // changed holds no final break, so t gets the ending of row E before that row is
            // replaced.
            list.AddRowBreak(E, t);
            list.UpdateRows(R, E - R + 1, t);
            model[L] = changed;
            for (int k = 0; k < joined; ++k)
                model.removeAt(L + 1);
        } else {
            changed = old.left(at) + RandomPiece(rng) + old.mid(at);
            const int R = list.LineToRow(L);
            const int E = list.LineEndRow(R);
            QString t = changed;
            list.AddRowBreak(E, t);
            list.UpdateRows(R, E - R + 1, t);
            // The inserted piece may hold breaks, so one model line can become several.
            const QStringList parts = changed.split(QStringLiteral("\r\n"));
            model.removeAt(L);
            for (int k = 0; k < parts.size(); ++k)
                model.insert(L + k, parts[k]);
        }
        // Walking all rows is slow, so the invariants are checked at every 50th edit and the text
        // at each one.
        if (op % 50 == 0) {
            ASSERT_NO_FATAL_FAILURE(CheckRows(list));
        }
        ASSERT_EQ(lines.Text(), model.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")) << "op " << op;
        history.push_back(lines.Text());
    }
    // Undo everything, then redo everything.
    for (size_t i = history.size() - 1; i > 0; --i) {
        list.Undo();
        ASSERT_EQ(lines.Text(), history[i - 1]) << "undo to " << i - 1;
    }
    ASSERT_NO_FATAL_FAILURE(CheckRows(list));
    for (size_t i = 1; i < history.size(); ++i) {
        list.Redo();
        ASSERT_EQ(lines.Text(), history[i]) << "redo to " << i;
    }
    ASSERT_NO_FATAL_FAILURE(CheckRows(list));
    // Switching wrap keeps the text.
    const QString final = lines.Text();
    list.SetWordWrap(!wrap);
    ASSERT_NO_FATAL_FAILURE(CheckRows(list));
    EXPECT_EQ(lines.Text(), final);
}

TEST(RowListRandom, EditsUndoAndRedoAgreeWithPlainLines)
{
    RunRandomEdits(false, 1);
}

TEST(RowListRandom, EditsUndoAndRedoAgreeWithPlainLinesWhenWrapped)
{
    RunRandomEdits(true, 2);
}

} // namespace
