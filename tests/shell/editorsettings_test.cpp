#include "editor/hedtprop.h"
#include "shell/editorsettings.h"
#include "shell/fmain.h"
#include "shellfixture.h"
#include "sqltext/qzreserve.h"

#include "platform/settings/settingsstore.h"

#include <QAction>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kRoot = QStringLiteral("\\Software\\Harrowgate\\DO14V");
const QString kEditor = kRoot + QStringLiteral("\\EDITOR");
const QString kReserve = kRoot + QStringLiteral("\\RESERVE");
const QString kFormat = kRoot + QStringLiteral("\\FORMAT");

class EditorSettingsTest : public ShellTest
{
protected:
    static void Put(const QString& key, const char* name, const SettingsValue& value)
    {
        SettingsStore::currentUser().setValue(key, QString::fromLatin1(name), value);
    }
    static std::optional<SettingsValue> Get(const QString& key, const char* name)
    {
        return SettingsStore::currentUser().value(key, QString::fromLatin1(name));
    }
    // Loads the options as the main window does at start, keeps its editor settings in
    // `prop` and saves them again at exit.
    template <class Check> void StartAndExit(Check check)
    {
        TfrmMain main(QStringList{});
        main.FormCreate();
        check(*main.prpEditor());
        main.close();
    }
};

TEST_F(EditorSettingsTest, AFirstStartGivesEveryDefault)
{
    StartAndExit([](const TEditorProp& p) {
        EXPECT_EQ(p.Font().family(), QStringLiteral("ＭＳ ゴシック"));
        EXPECT_EQ(p.Font().pointSize(), 10);
        EXPECT_TRUE(p.Font().fixedPitch());
        EXPECT_EQ(p.Color(), QColor(Qt::white));
        EXPECT_EQ(p.Margin()->Top(), 2);
        EXPECT_EQ(p.Margin()->Character(), 1);
        EXPECT_TRUE(p.Leftbar()->Visible());
        EXPECT_FALSE(p.Leftbar()->ZeroBase());
        EXPECT_EQ(p.Leftbar()->BkColor(), QColor(0xE6, 0xE6, 0xE6));
        EXPECT_EQ(p.Leftbar()->ShowNumberMode(), nmLine);
        EXPECT_EQ(p.Ruler()->MarkColor(), QColor(0x80, 0x00, 0x80));
        EXPECT_EQ(p.Ruler()->GaugeRange(), 10);
        EXPECT_TRUE(p.Caret()->AutoIndent);
        EXPECT_FALSE(p.Caret()->FreeCaret);
        EXPECT_TRUE(p.Caret()->SoftTab);
        EXPECT_EQ(p.Caret()->TabSpaceCount(), 4);
        EXPECT_TRUE(p.Caret()->KeepCaret);
        EXPECT_EQ(p.Marks()->EofMark()->Color(), QColor(0x00, 0x80, 0x80)) << "0x808000 is BGR teal";
        EXPECT_FALSE(p.Marks()->SemiSpaceMark()->Visible());
        EXPECT_FALSE(p.Marks()->SemiSpaceMark()->Color().isValid()) << "no colour";
        EXPECT_FALSE(p.WordWrap());
        EXPECT_EQ(p.WrapOption()->WrapByte(), 200);
        EXPECT_EQ(p.ScrollBars(), ssBoth);
        const TEditorColors* c = p.View()->Colors();
        EXPECT_EQ(c->Comment()->Color(), QColor(0x00, 0x80, 0x00));
        EXPECT_EQ(c->Str()->Color(), QColor(0xFF, 0x00, 0x00)) << "0x0000FF is BGR red";
        EXPECT_TRUE(c->Reserve()->Style() & fsBold);
        EXPECT_EQ(c->Select()->BkColor(), QColor(0x00, 0x00, 0x80));
        EXPECT_EQ(p.View()->Commenter(), "--");
        EXPECT_EQ(p.View()->DoubleQuotation(), "'");
        ASSERT_EQ(p.View()->Brackets()->Count(), 1);
        EXPECT_EQ(p.View()->Brackets()->BracketItems(0)->LeftBracket(), "/*");
        EXPECT_EQ(p.View()->Brackets()->BracketItems(0)->ItemColor()->Color(), c->Comment()->Color());
        EXPECT_EQ(p.ReserveWordList().size(), ReservedWordCount) << "the built-in words";
    });
    EXPECT_TRUE(CodeAssistCallOfDot);
    EXPECT_TRUE(CodeAssistDelayShow);
    EXPECT_EQ(CodeAssistDelayTime, 800);
    EXPECT_TRUE(ShowToolPalette);
    EXPECT_EQ(FormatOption.Indent, 4);
    EXPECT_EQ(FormatOption.ReserveTrans, 0);

    // The exit wrote every value, the code-assist marker and the built-in words included.
    EXPECT_EQ(Get(kEditor, "CodeAssistCallOfDot")->dword, 1u);
    EXPECT_EQ(Get(kEditor, "EOFColor")->dword, 0x808000u);
    EXPECT_EQ(Get(kEditor, "SemiSpaceColor")->dword, kNoColorValue);
    EXPECT_EQ(Get(kEditor, "ReserveBold")->dword, 1u);
    EXPECT_EQ(Get(kEditor, "FontName")->string, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(Get(kFormat, "Indent")->dword, 4u);
    EXPECT_EQ(SettingsStore::currentUser().valueNames(kReserve).size(), ReservedWordCount);
}

TEST_F(EditorSettingsTest, AnEditorKeyOfAnOlderReleaseIsResetWithItsSubkeys)
{
    Put(kEditor, "FontSize", SettingsValue::fromDWord(14));
    Put(kEditor, "WordWrap", SettingsValue::fromDWord(1));
    Put(kEditor + QStringLiteral("\\CONVERT"), "Rule1", SettingsValue::fromString(QStringLiteral("x")));
    StartAndExit([](const TEditorProp& p) {
        EXPECT_EQ(p.Font().pointSize(), 10) << "the old value is gone";
        EXPECT_FALSE(p.WordWrap());
    });
    EXPECT_FALSE(SettingsStore::currentUser().keyExists(kEditor + QStringLiteral("\\CONVERT")));

    // With the marker written at that exit, the key and its values survive the next start.
    Put(kEditor, "FontSize", SettingsValue::fromDWord(14));
    Put(kEditor, "WordWrap", SettingsValue::fromDWord(1));
    StartAndExit([](const TEditorProp& p) {
        EXPECT_EQ(p.Font().pointSize(), 14);
        EXPECT_TRUE(p.WordWrap()) << "word wrap stays on after a restart";
    });
}

TEST_F(EditorSettingsTest, TokenStylesAndColoursComeFromTheirOwnValues)
{
    Put(kEditor, "CodeAssistCallOfDot", SettingsValue::fromDWord(0));
    Put(kEditor, "SelectBold", SettingsValue::fromDWord(1));
    Put(kEditor, "StrULine", SettingsValue::fromDWord(1));
    Put(kEditor, "IntColor", SettingsValue::fromDWord(0x0000FF));
    Put(kEditor, "CommentBkColor", SettingsValue::fromDWord(0x00FFFF));
    StartAndExit([](const TEditorProp& p) {
        const TEditorColors* c = p.View()->Colors();
        EXPECT_TRUE(c->Select()->Style() & fsBold);
        EXPECT_FALSE(c->Hit()->Style() & fsBold) << "the search-hit item is not touched";
        EXPECT_TRUE(c->Str()->Style() & fsUnderline);
        EXPECT_TRUE(c->Reserve()->Style() & fsBold) << "ReserveBold missing: bold";
        EXPECT_EQ(c->Int()->Color(), QColor(Qt::red));
        EXPECT_EQ(p.View()->Brackets()->BracketItems(0)->ItemColor()->BkColor(), QColor(Qt::yellow))
            << "block comments take the comment colours";
    });
    EXPECT_FALSE(CodeAssistCallOfDot);
    EXPECT_EQ(Get(kEditor, "IntColor")->dword, 0x0000FFu);
    EXPECT_EQ(Get(kEditor, "SelectBold")->dword, 1u);
}

TEST_F(EditorSettingsTest, ReservedWordsAreTheValueNamesOfTheirKey)
{
    // An existing key without values: the built-in list, written back at exit.
    SettingsStore::currentUser().createKey(kReserve);
    StartAndExit([](const TEditorProp&) {});
    EXPECT_EQ(ReserveWordList.size(), ReservedWordCount);
    EXPECT_TRUE(std::is_sorted(
        ReserveWordList.begin(), ReserveWordList.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }));
    EXPECT_EQ(SettingsStore::currentUser().valueNames(kReserve).size(), ReservedWordCount);

    SettingsStore::currentUser().deleteKey(kReserve);
    Put(kReserve, "SELECT", SettingsValue::fromString(QStringLiteral("whatever")));
    Put(kReserve, "FROM", SettingsValue::fromDWord(7));
    Put(kReserve, "alter", SettingsValue::fromString(QString()));
    StartAndExit([](const TEditorProp& p) {
        EXPECT_EQ(p.ReserveWordList(), (QStringList{"alter", "FROM", "SELECT"}));
    });
    EXPECT_EQ(ReserveWordList, (QStringList{"alter", "FROM", "SELECT"}));
    EXPECT_EQ(Get(kReserve, "SELECT")->string, QString()) << "data does not matter; written empty";
}

TEST_F(EditorSettingsTest, FormatValuesAreRead)
{
    Put(kFormat, "Indent", SettingsValue::fromDWord(2));
    Put(kFormat, "CommaPos", SettingsValue::fromDWord(1));
    Put(kFormat, "ItemTrans", SettingsValue::fromDWord(2));
    StartAndExit([](const TEditorProp&) {});
    EXPECT_EQ(FormatOption.Indent, 2);
    EXPECT_EQ(FormatOption.CommaPos, 1);
    EXPECT_EQ(FormatOption.ItemTrans, 2);
    EXPECT_EQ(FormatOption.AndPos, 0);
    EXPECT_EQ(Get(kFormat, "CommaPos")->dword, 1u);
}

TEST(ShortCutText, RoundTrip)
{
    const struct
    {
        QKeySequence Key;
        const char* Text;
    } cases[] = {
        {QKeySequence(), ""},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), "Ctrl+Z"},
        {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I), "Shift+Ctrl+I"},
        {QKeySequence(Qt::SHIFT | Qt::Key_F3), "Shift+F3"},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Backspace), "Ctrl+Alt+BkSp"},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), "Ctrl+-"},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), "Ctrl++"},
        {QKeySequence(Qt::Key_Delete), "Del"},
        {QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_PageDown), "Shift+Ctrl+PgDn"},
        {QKeySequence(Qt::CTRL | Qt::Key_Return), "Ctrl+Enter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ShortCutToText(c.Key), QString::fromLatin1(c.Text));
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.Text)), c.Key);
    }
    for (const char* bad : {"no such key", "Ctrl+", "Ctrl+Nothing"})
        EXPECT_TRUE(TextToShortCut(QString::fromLatin1(bad)).isEmpty()) << bad;
}

} // namespace
