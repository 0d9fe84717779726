/*
 * Checks the conversion of SQL lines into string statements of a host language and back, from the
 * plain functions up to the panel that offers it. The plain tests call the conversion and name
 * functions on values in memory, with rules from BuiltInRule or filled by hand. SourceRules sends
 * a TRuleInf through the settings into a fresh one. SourceConvertPanelTest clicks the panel's
 * buttons beside an editor, and a ScriptedPrompter created before the click answers the dialogs.
 * Stored rules reach the panel through Setup, so a test that changes them itself calls Setup
 * again.
 */
#include "common/qzreg.h"
#include "common/testprompter.h"
#include "sqleditor/rmemoconvert.h"
#include "sqleditor/rmemoconvertpanel.h"
#include "sqleditorfixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Neither line starts with a blank or holds a line break, so a head blank or a break in the
// results must come from the conversion.
const QStringList kSelectFromDual = {QStringLiteral("SELECT *"), QStringLiteral("FROM DUAL")};

// The texts are UTF-16 literals because some captions hold full-width characters;
// QString::fromUtf16 reads them up to the closing zero.
struct GoldenCase
{
    TRuleType type;
    const char16_t* caption;
    const char16_t* source; // SELECT * / FROM DUAL with a final line break
};

// Every built-in rule on the two-line statement; each output also converts back.
const GoldenCase kGolden[] = {
    {TRuleType::rtJAVA, u"Java、C++", u"sql = sql + \" SELECT *\";\r\nsql = sql + \" FROM DUAL\";\r\n"},
    {TRuleType::rtJAVA_BUILDER, u"Java（StringBuilder）",
     u"sb.Append(\"SELECT *\");\r\nsb.Append(\"FROM DUAL\");\r\n"},
    {TRuleType::rtVB, u"VB.net", u"sql = sql & \" SELECT *\"\r\nsql = sql & \" FROM DUAL\"\r\n"},
    {TRuleType::rtVB_BUILDER, u"VB.net（StringBuilder）",
     u"sb.Append(\"SELECT *\")\r\nsb.Append(\"FROM DUAL\")\r\n"},
    {TRuleType::rtC, u"C#", u"sql = sql + \" SELECT *\";\r\nsql = sql + \" FROM DUAL\";\r\n"},
    {TRuleType::rtC_BUILDER, u"C#（StringBuilder）",
     u"sb.Append(\"SELECT *\");\r\nsb.Append(\"FROM DUAL\");\r\n"},
    {TRuleType::rtDELPHI, u"Delphi、Pascal", u"sql := sql + ' SELECT *';\r\nsql := sql + ' FROM DUAL';\r\n"},
    {TRuleType::rtDELPHI_BUILDER, u"Delphi（TString）", u"sb.Add('SELECT *');\r\nsb.Add('FROM DUAL');\r\n"},
    {TRuleType::rtRUBY, u"Ruby", u"sql = sql + \" SELECT *\"\r\nsql = sql + \" FROM DUAL\"\r\n"},
    {TRuleType::rtPERL, u"Perl", u"$sql = $sql . \" SELECT *\";\r\n$sql = $sql . \" FROM DUAL\";\r\n"},
    {TRuleType::rtPHP, u"PHP", u"$sql = $sql . \" SELECT *\";\r\n$sql = $sql . \" FROM DUAL\";\r\n"},
};

TEST(SourceConversion, EachBuiltInRuleForwardAndBack)
{
    for (const GoldenCase& c : kGolden) {
        SCOPED_TRACE(QString::fromUtf16(c.caption).toStdString());
        const TRuleDetails rule = BuiltInRule(c.type);
        EXPECT_EQ(BuiltInRuleCaption(c.type), QString::fromUtf16(c.caption));
        // The last argument asks for a line break after the last line too. With false, as in most
        // tests below, breaks stand only between the lines.
        const QString source = ConvertToSource(kSelectFromDual, rule, true);
        EXPECT_EQ(source, QString::fromUtf16(c.source));
        // Back: the head blank the rule put in stays in the SQL.
        const QString blank = rule.bHdSpaceOn ? QStringLiteral(" ") : QString();
        // The expected text has two lines only: the break at the end of the source must not come
        // back as a third, empty line.
        EXPECT_EQ(ConvertToSql(TextLines(source), rule, true),
                  blank + QStringLiteral("SELECT *\r\n") + blank + QStringLiteral("FROM DUAL\r\n"));
    }
}

// Backslashes have to be doubled before the quotes are escaped. For Java, "y\z" then becomes
// \"y\\z\". In the other order the backslash just put before a quote would be doubled as well, and
// \\" would end the string too early.
TEST(SourceConversion, EscapesRunBackslashBeforeQuote)
{
    const QStringList line = {QStringLiteral("WHERE A = 'x' AND B = \"y\\z\"")};
    struct Case
    {
        TRuleType type;
        QString source;
    } cases[] = {
        {TRuleType::rtJAVA, QStringLiteral("sql = sql + \" WHERE A = 'x' AND B = \\\"y\\\\z\\\"\";")},
        {TRuleType::rtVB, QStringLiteral("sql = sql & \" WHERE A = 'x' AND B = \"\"y\\z\"\"\"")},
        {TRuleType::rtDELPHI, QStringLiteral("sql := sql + ' WHERE A = ''x'' AND B = \"y\\z\"';")},
    };
    for (const Case& c : cases) {
        const TRuleDetails rule = BuiltInRule(c.type);
        EXPECT_EQ(ConvertToSource(line, rule, false), c.source);
        // These three rules put a blank at the head, and it is still there after the way back. The
        // VB source ends in three quotes: the cut at the last one takes the closing quote, and the
        // pair before it becomes a single quote again.
        EXPECT_EQ(ConvertToSql({c.source}, rule, false), u' ' + line[0]);
    }
}

// The check covers the statement as a whole, so the lines keep their indentation relative to each
// other. If only the lines without a blank got one, the columns of a statement would shift against
// each other.
TEST(SourceConversion, HeadSpaceOnlyWhenALineLacksALeadingBlank)
{
    const TRuleDetails java = BuiltInRule(TRuleType::rtJAVA);
    // Indented statement: no further blank even with the flag on.
    EXPECT_EQ(ConvertToSource({QStringLiteral("  SELECT 1"), QStringLiteral(" FROM DUAL")}, java, false),
              QStringLiteral("sql = sql + \"  SELECT 1\";\r\nsql = sql + \" FROM DUAL\";"));
    // The first line without a leading blank decides, for every line; an empty line counts.
    EXPECT_EQ(ConvertToSource({QStringLiteral(" A"), QString(), QStringLiteral(" B")}, java, false),
              QStringLiteral("sql = sql + \"  A\";\r\nsql = sql + \" \";\r\nsql = sql + \"  B\";"));
    // No lines give no statements, but the final line break is still added when it is asked for.
    EXPECT_EQ(ConvertToSource({}, java, true), QStringLiteral("\r\n"));
    EXPECT_EQ(ConvertToSource({}, java, false), QString());
}

// In s("a \"b\" c"); the cut runs from the first quote to the last one and passes over those
// between them. Undoing the escapes in the remaining a \"b\" c then gives the SQL text.
TEST(SourceConversion, BackConversionCutsAtFirstAndLastSymbol)
{
    const TRuleDetails java = BuiltInRule(TRuleType::rtJAVA);
    // No symbol: the line comes back as it is, escapes undone.
    EXPECT_EQ(ConvertToSql({QStringLiteral("a \\\\ b")}, java, false), QStringLiteral("a \\ b"));
    // One symbol: first and last coincide, the rest is kept.
    EXPECT_EQ(ConvertToSql({QStringLiteral("x = \"tail;")}, java, false), QStringLiteral("tail;"));
    // Symbols inside the string survive when escaped.
    EXPECT_EQ(ConvertToSql({QStringLiteral("s(\"a \\\"b\\\" c\");")}, java, false),
              QStringLiteral("a \"b\" c"));
}

TEST(SourceConversion, EmptyBeforeTextChangesNothingForwardButRemovesAfterTextBack)
{
    // Only the string character and the second half of one replacement pair are filled. Forward
    // there is no text to look for, so a#b is merely put in quotes; back, # is looked for and
    // replaced by the empty text, which leaves ab. No row start is set, so the source begins with
    // the quote itself.
    TRuleDetails rule;
    rule.sStrChar = QStringLiteral("\"");
    rule.sAfter1 = QStringLiteral("#");
    EXPECT_EQ(ConvertToSource({QStringLiteral("a#b")}, rule, false), QStringLiteral("\"a#b\""));
    EXPECT_EQ(ConvertToSql({QStringLiteral("\"a#b\"")}, rule, false), QStringLiteral("ab"));
}

TEST(SourceConversion, SelectionWidensToWholeLines)
{
    // The pairs are start and length in characters, and a line break counts as two: FROM T starts
    // at 10, its break at 16 and the WHERE line at 18.
    const QString text = QStringLiteral("SELECT A\r\nFROM T\r\nWHERE 1 = 1\r\n");
    // The middle of one line: its whole line, up to the line break.
    EXPECT_EQ(WidenToWholeLines(text, {12, 2}).start, 10);
    // 6 is the length of FROM T without its break, so a text put in place of the widened range
    // leaves the break alone.
    EXPECT_EQ(WidenToWholeLines(text, {12, 2}).length, 6);
    // A selection ending with a line break keeps its end.
    EXPECT_EQ(WidenToWholeLines(text, {3, 15}).start, 0);
    // 3 + 15 = 18 lies just behind the second break. Widening the end from there would take in the
    // WHERE line, of which nothing is selected.
    EXPECT_EQ(WidenToWholeLines(text, {3, 15}).length, 18);
    // The last line without a line break runs to the end of the text.
    const QString noBreak = QStringLiteral("A\r\nBCD");
    EXPECT_EQ(WidenToWholeLines(noBreak, {4, 1}).start, 3);
    EXPECT_EQ(WidenToWholeLines(noBreak, {4, 1}).length, 3);
}

class SourceRules : public TempFoldersTest
{
};

TEST_F(SourceRules, SlotsAndIndexRoundTripThroughTheSettings)
{
    TRuleInf info;
    // kGolden lists 11 built-in rules, so entry 12 is the second user rule in the box, the one
    // named Mine.
    info.iItemIndex = 12;
    info.wRuleDtl[3] = BuiltInRule(TRuleType::rtDELPHI);
    // A slot without a name is free. Slots 0 and 3 get names and the two between them stay free,
    // which shows that saving keeps the gaps.
    info.wRuleDtl[3].sRuleNm = QStringLiteral("Mine");
    info.wRuleDtl[0].sRuleNm = QStringLiteral("First");
    info.wRuleDtl[0].bHdSpaceOn = true;
    TqzRegistry reg;
    L_prcSaveUserRules(reg, info);
    L_prcSaveRuleIndex(reg, info);

    // A new record makes sure that the values compared below come from the settings and not from
    // info.
    TRuleInf loaded;
    L_prcLoadUserRules(reg, loaded);
    L_prcLoadRuleIndex(reg, loaded);
    EXPECT_EQ(loaded.iItemIndex, 12);
    // Compares the whole slot table, so the unused slots have to come back unchanged as well.
    EXPECT_EQ(loaded.wRuleDtl, info.wRuleDtl);
    // The box skips free slots: First and Mine stand side by side although their slots are 0 and
    // 3. An entry number less kBuiltInRuleCount is therefore not a slot number.
    EXPECT_EQ(RuleBoxItems(loaded).mid(kBuiltInRuleCount),
              QStringList({QStringLiteral("First"), QStringLiteral("Mine")}));
    EXPECT_EQ(RuleBoxItems(loaded).size(), kBuiltInRuleCount + 2);

    // The numbers in the key names count from 0 like the slots, so wRuleDtl[3] is found under
    // USER_RULE3.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\EDITOR\\USER_RULE3"), false));
    EXPECT_EQ(reg.GetString(QStringLiteral("After1"), QString()), QStringLiteral("''"));
    // A flag is stored as a number; the default of -1 cannot be mistaken for a stored value.
    EXPECT_EQ(reg.GetInteger(QStringLiteral("HdSpaceOn"), -1), 1);
}

TEST(SourceRuleNames, LimitBlankAndDuplicatesAreRefused)
{
    TRuleInf info;
    EXPECT_EQ(CheckRuleCount(info), TRuleAddRefusal::ok);
    info.wRuleDtl[5].sRuleNm = QStringLiteral("Go");
    EXPECT_EQ(CheckRuleName(info, QStringLiteral("  ")), TRuleAddRefusal::blankName);
    // Blanks around the name are left out of the comparison, so this one equals the stored Go.
    EXPECT_EQ(CheckRuleName(info, QStringLiteral(" Go ")), TRuleAddRefusal::duplicateName);
    // Built-in captions are not compared.
    EXPECT_EQ(CheckRuleName(info, QStringLiteral("PHP")), TRuleAddRefusal::ok);
    // Slot 5 is the only one in use, and the lowest free slot is taken.
    EXPECT_EQ(FirstFreeUserRule(info), 0);
    // The distance from the first element is the slot number, so the names run from r0 to r29 and
    // Go in slot 5 is overwritten.
    for (TRuleDetails& r : info.wRuleDtl)
        r.sRuleNm = QStringLiteral("r%1").arg(&r - info.wRuleDtl.data());
    EXPECT_EQ(CheckRuleCount(info), TRuleAddRefusal::full);
    EXPECT_EQ(FindUserRule(info, QStringLiteral("r29")), 29);
}

// The panel beside a real editor, driven through its buttons.
class SourceConvertPanelTest : public SqlEditorTest
{
protected:
    // The base class comes first because host and memo are its members and the panel needs both.
    void SetUp() override
    {
        SqlEditorTest::SetUp();
        // The panel is a child widget of host, which deletes it; the pointer kept here does not
        // own it.
        panel = new TqzSourceConvertPanel(host.get());
        host->layout()->addWidget(panel);
        panel->SetEditor(memo);
        panel->Setup();
    }
    // The names are the object names of the panel's widgets. findChild returns null when the name
    // or the type does not fit, so a renamed widget has to be renamed here too.
    template <typename T> T* child(const char* name)
    {
        return panel->findChild<T*>(QString::fromLatin1(name));
    }
    // Entries count from 0 in the order of kGolden, with the user rules behind them. The change
    // handler is called directly after the index is set, so the next step works with the new rule.
    void choose(int entry)
    {
        child<QComboBox>("cmbRule")->setCurrentIndex(entry);
        panel->cmbRuleChange();
    }
    static int answerOk(QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); }

    TqzSourceConvertPanel* panel = nullptr;
};

TEST_F(SourceConvertPanelTest, SourceGoesToTheClipboardAndTheEditorKeepsItsText)
{
    memo->SetText(QStringLiteral("SELECT *\r\nFROM DUAL\r\n"));
    choose(6);
    // The message box opens during the click, so its answer has to be in place by then.
    ScriptedPrompter prompter(answerOk);
    QTest::mouseClick(child<QPushButton>("btnSource"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("sql := sql + ' SELECT *';\r\nsql := sql + ' FROM DUAL';\r\n"));
    EXPECT_EQ(prompter.texts(),
              QStringList(QStringLiteral("エディタの文字列をソース化してクリップボードへ転送しました。")));
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT *\r\nFROM DUAL\r\n"));
}

TEST_F(SourceConvertPanelTest, BackConversionReplacesTheWidenedSelection)
{
    // The second line starts at character 6, after keep and its break, so the selection from 10 to
    // 12 lies inside Append.
    memo->SetText(QStringLiteral("keep\r\nsb.Append(\"A \\\"q\\\"\");\r\ntail"));
    choose(1);
    // The middle of the second line converts the whole line.
    memo->SetSel(10, 12);
    QTest::mouseClick(child<QPushButton>("btnSQL"), Qt::LeftButton);
    // Entry 1 adds no head blank, so none comes back. The breaks on both sides of the converted
    // line stay where they were.
    EXPECT_EQ(memo->Text(), QStringLiteral("keep\r\nA \"q\"\r\ntail"));
}

TEST_F(SourceConvertPanelTest, UserRulesAreAddedRefusedAndDeleted)
{
    choose(10);
    // The edit goes into the working rule, and adding stores that rule under the typed name.
    child<QLineEdit>("txtRowSt")->setText(QStringLiteral("out << "));
    QString typed = QStringLiteral("PHP");
    {
        // One function answers both kinds of dialog: the one with a line edit asks for the name,
        // the other is a message box. typed is captured by reference, so the assignment further
        // down changes the next answer.
        ScriptedPrompter prompter([&](QDialog& dialog) {
            if (auto* edit = dialog.findChild<QLineEdit*>()) {
                edit->setText(typed);
                return int(QDialog::Accepted);
            }
            return answerOk(dialog);
        });
        // A name like a built-in caption is accepted.
        QTest::mouseClick(child<QToolButton>("btnRuleAdd"), Qt::LeftButton);
        // The name dialog leaves nothing in texts(), so the message is the only entry.
        EXPECT_EQ(prompter.texts(), QStringList(QStringLiteral("ルールを追加しました。")));
        EXPECT_EQ(child<QComboBox>("cmbRule")->currentIndex(), kBuiltInRuleCount);
        EXPECT_TRUE(child<QToolButton>("btnRuleDel")->isEnabled());
        typed = QStringLiteral(" PHP ");
        QTest::mouseClick(child<QToolButton>("btnRuleAdd"), Qt::LeftButton);
        // The comparison ignores the blanks, but the message shows the name as typed. texts() goes
        // on collecting, hence last().
        EXPECT_EQ(prompter.texts().last(), QStringLiteral("ルール名【 PHP 】は既に登録されています。"));
    }
    // A new set-up reads the stored rule and entry back.
    panel->Setup();
    EXPECT_EQ(child<QComboBox>("cmbRule")->currentIndex(), kBuiltInRuleCount);
    EXPECT_EQ(panel->WorkingRule().sRowSt, QStringLiteral("out << "));
    {
        // The question has a Yes button; a message box without one is answered with OK.
        ScriptedPrompter prompter([](QDialog& dialog) {
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            return ScriptedPrompter::press(dialog, box.button(IDYES) ? IDYES : IDOK);
        });
        QTest::mouseClick(child<QToolButton>("btnRuleDel"), Qt::LeftButton);
        EXPECT_EQ(prompter.texts().first(), QStringLiteral("ルール【PHP】を削除しますか？"));
    }
    // With its entry gone the panel returns to the first built-in rule and loads it as the working
    // rule. Built-in rules cannot be deleted, so the button is off again.
    EXPECT_EQ(child<QComboBox>("cmbRule")->currentText(), QStringLiteral("Java、C++"));
    EXPECT_EQ(child<QComboBox>("cmbRule")->count(), kBuiltInRuleCount);
    EXPECT_FALSE(child<QToolButton>("btnRuleDel")->isEnabled());
    EXPECT_EQ(panel->WorkingRule().sRowSt, QStringLiteral("sql = sql + "));
}

TEST_F(SourceConvertPanelTest, ThirtyRulesRefuseAddingBeforeAskingAName)
{
    TRuleInf full;
    for (int i = 0; i < kUserRuleCount; ++i)
        full.wRuleDtl[i].sRuleNm = QStringLiteral("R%1").arg(i);
    TqzRegistry reg;
    L_prcSaveUserRules(reg, full);
    // SetUp called Setup before these rules were stored; this second call reads them in.
    panel->Setup();
    ScriptedPrompter prompter(answerOk);
    QTest::mouseClick(child<QToolButton>("btnRuleAdd"), Qt::LeftButton);
    // The refusal depends on the number of used slots alone, so it can be given before a name is
    // known.
    EXPECT_EQ(prompter.texts(), QStringList(QStringLiteral("ルールの追加は最大30件です。")));
    EXPECT_EQ(child<QComboBox>("cmbRule")->count(), kBuiltInRuleCount + kUserRuleCount);
}

} // namespace
