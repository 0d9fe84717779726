// The editor property bundle: filled from an editor, applied to an editor or to another
// bundle, with one rewrap, an empty undo history and events only for changed values.

#include "editor/hedtprop.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Counts how often the row list redraws the editor after rewrapping or unwrapping it.
class TCountingEditor : public TEditor
{
public:
    int Refreshes = 0;
    void RefreshClient() override
    {
        ++Refreshes;
        TEditor::RefreshClient();
    }
};

QString LongLine()
{
    return QString(95, QLatin1Char('x'));
}

TEST(EditorProp, ANewBundleGivesTheWindowColours)
{
    TEditorProp prop;
    TEditor ed;
    ASSERT_EQ(ed.Color(), QColor(Qt::white));
    ed.Assign(prop);
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(ed.Color(), palette.color(QPalette::Base));
    EXPECT_EQ(ed.FontColor(), palette.color(QPalette::Text));
    EXPECT_EQ(ed.EditorFont().family(), QStringLiteral("FixedSys"));
    EXPECT_EQ(prop.HitStyle(), hsSelect);
    EXPECT_EQ(prop.ScrollBars(), ssNone);
    EXPECT_FALSE(prop.WordWrap());
    EXPECT_EQ(prop.View()->Owner(), &prop);
}

TEST(EditorProp, FromOneEditorToAnother)
{
    TEditor a;
    a.SetColor(QColor(10, 20, 30));
    a.SetFontColor(QColor(200, 0, 0));
    a.Caret()->SetTabSpaceCount(4);
    a.Caret()->SoftTab = true;
    a.Margin()->SetLeft(7);
    a.Ruler()->SetVisible(true);
    a.View()->SetCommenter(QStringLiteral("--"));
    a.SetReserveWordList({QStringLiteral("SELECT"), QStringLiteral("FROM")});
    a.SetHitStyle(hsDraw);
    a.SetScrollBars(ssBoth);
    a.WrapOption()->SetWrapByte(40);
    a.SetWordWrap(true);

    TEditorProp prop;
    prop.Assign(a);
    EXPECT_TRUE(prop.WordWrap());
    EXPECT_EQ(prop.ReserveWordList(), QStringList({QStringLiteral("FROM"), QStringLiteral("SELECT")}));

    TEditor b;
    b.Lines()->SetText(QStringLiteral("abc"));
    b.SetRowCol(0, 3);
    b.PutStringToLine(QStringLiteral("d"));
    ASSERT_TRUE(b.CanUndo());
    b.Assign(prop);
    EXPECT_EQ(b.Color(), QColor(10, 20, 30));
    EXPECT_EQ(b.FontColor(), QColor(200, 0, 0));
    EXPECT_EQ(b.Caret()->TabSpaceCount(), 4);
    EXPECT_TRUE(b.Caret()->SoftTab);
    EXPECT_EQ(b.Margin()->Left(), 7);
    EXPECT_TRUE(b.Ruler()->Visible());
    EXPECT_EQ(b.View()->Commenter(), QStringLiteral("--"));
    EXPECT_EQ(b.ReserveWordList(), a.ReserveWordList());
    EXPECT_EQ(b.HitStyle(), hsDraw);
    EXPECT_EQ(b.ScrollBars(), ssBoth);
    EXPECT_TRUE(b.WordWrap());
    EXPECT_EQ(b.WrapOption()->WrapByte(), 40);
    EXPECT_FALSE(b.CanUndo());
    EXPECT_EQ(b.Lines()->Text(), QStringLiteral("abcd"));
}

TEST(EditorProp, TurningWrapOnRewrapsOnceWithTheBundlesOptions)
{
    TEditorProp prop;
    prop.SetWordWrap(true);
    prop.WrapOption()->SetWrapByte(20);
    TCountingEditor ed;
    ed.Lines()->SetText(LongLine());
    ASSERT_EQ(ed.ListCount(), 1);
    ed.Refreshes = 0;
    ed.Assign(prop);
    EXPECT_EQ(ed.Refreshes, 1);
    EXPECT_EQ(ed.ListCount(), 5);
    // Already wrapping, other options: again one rewrap.
    prop.WrapOption()->SetWrapByte(50);
    ed.Refreshes = 0;
    ed.Assign(prop);
    EXPECT_EQ(ed.Refreshes, 1);
    EXPECT_EQ(ed.ListCount(), 2);
    // Turning it off unwraps once, and the options copied afterwards do not rewrap.
    prop.SetWordWrap(false);
    prop.WrapOption()->SetWrapByte(30);
    ed.Refreshes = 0;
    ed.Assign(prop);
    EXPECT_EQ(ed.Refreshes, 1);
    EXPECT_EQ(ed.ListCount(), 1);
    EXPECT_EQ(ed.WrapOption()->WrapByte(), 30);
}

TEST(EditorProp, EventsOnlyForChangedValues)
{
    TEditorProp prop;
    std::vector<QString> fired;
    auto record = [&fired](const char* name) {
        return [&fired, name](TEditorObject*) { fired.emplace_back(QString::fromLatin1(name)); };
    };
    prop.OnColorChange = record("color");
    prop.OnHitStyleChange = record("hit");
    prop.OnScrollBarsChange = record("bars");
    prop.OnWordWrapChange = record("wrap");
    prop.SetColor(prop.Color());
    prop.SetHitStyle(prop.HitStyle());
    EXPECT_TRUE(fired.empty());
    prop.SetColor(QColor(1, 2, 3));
    EXPECT_EQ(fired, std::vector<QString>{QStringLiteral("color")});

    TEditorProp other;
    other.SetColor(QColor(1, 2, 3)); // the same colour
    other.SetScrollBars(ssVertical);
    other.SetWordWrap(true);
    fired.clear();
    other.AssignTo(prop);
    EXPECT_EQ(fired, (std::vector<QString>{QStringLiteral("bars"), QStringLiteral("wrap")}));
    EXPECT_EQ(prop.ScrollBars(), ssVertical);
    // Filling from another bundle stores the hit style without an event.
    other.SetHitStyle(hsCaret);
    fired.clear();
    prop.Assign(other);
    EXPECT_EQ(prop.HitStyle(), hsCaret);
    EXPECT_TRUE(fired.empty());
}

TEST(EditorProp, FileExtensionsComeOnlyFromABundle)
{
    TEditorProp prop;
    prop.SetFileExtList({QStringLiteral(".sql")});
    TEditor ed;
    prop.Assign(ed);
    EXPECT_EQ(prop.FileExtList(), QStringList{QStringLiteral(".sql")});
    TEditorProp other;
    other.SetFileExtList({QStringLiteral(".pls"), QStringLiteral(".pkb")});
    prop.Assign(other);
    EXPECT_EQ(prop.FileExtList(), QStringList({QStringLiteral(".pkb"), QStringLiteral(".pls")}));
}

TEST(EditorProp, ReservedWordsSortedWithoutDuplicates)
{
    TEditorProp prop;
    prop.AddReserveWord(QStringLiteral("WHERE"));
    prop.AddReserveWord(QStringLiteral("FROM"));
    prop.AddReserveWord(QStringLiteral("WHERE"));
    EXPECT_EQ(prop.ReserveWordList(), QStringList({QStringLiteral("FROM"), QStringLiteral("WHERE")}));
}

TEST(EditorProp, OnlyEditorsAndBundles)
{
    TEditorProp prop;
    TEditorCaret caret;
    EXPECT_THROW(prop.Assign(caret), EAssignError);
    EXPECT_THROW(prop.AssignTo(caret), EAssignError);
}

} // namespace
