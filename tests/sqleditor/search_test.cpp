/*
 * Checks searching and replacing in the SQL editor, from the settings helpers to the dialogs and
 * the main window's commands. History, dialog position and product key are tested as plain
 * functions. The editor tests share memo, whose SearchValue, ReplaceValue, SearchOptions, Research
 * and NotFindMsg hold the state of a search. A dialog answered through a ScriptedPrompter fills
 * them, or the test sets them directly, and NextSearch, PrevSearch and ReplaceAll work from them.
 * What one dialog leaves there stays in force for the later calls of the same test.
 */
#include "common/qzreg.h"
#include "common/testprompter.h"
#include "shell/editcommands.h"
#include "sqleditor/feditreplace.h"
#include "sqleditor/feditsearch.h"
#include "sqleditorfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

TEST(SearchSettings, HistoryKeeps32WithoutDuplicates)
{
    QStringList history;
    // The newest text goes to the front, so with the list full t31 stands first and t0 last.
    for (int i = 0; i < 32; ++i)
        history = PushSearchHistory(history, QStringLiteral("t%1").arg(i));
    ASSERT_EQ(history.size(), 32);
    EXPECT_EQ(history.first(), QStringLiteral("t31"));
    history = PushSearchHistory(history, QStringLiteral("new"));
    EXPECT_EQ(history.size(), 32);
    EXPECT_EQ(history.first(), QStringLiteral("new"));
    EXPECT_FALSE(history.contains(QStringLiteral("t0"))); // the oldest went
    // A text already in the list only moves to the front. Nothing is pushed out, and the size
    // stays at 32.
    history = PushSearchHistory(history, QStringLiteral("t10"));
    EXPECT_EQ(history.size(), 32);
    EXPECT_EQ(history.first(), QStringLiteral("t10"));
    EXPECT_EQ(history.count(QStringLiteral("t10")), 1);
    // T10 is a new text beside t10, so it takes a place of its own and the last entry, by now t1,
    // drops out.
    history = PushSearchHistory(history, QStringLiteral("T10")); // case counts
    EXPECT_EQ(history.count(QStringLiteral("t10")), 1);
    EXPECT_EQ(history.first(), QStringLiteral("T10"));
}

TEST(SearchSettings, StoredPositionBeyondTheDesktopComesBackInside)
{
    // Only the coordinate that is too large changes: x = 5000 becomes 1600 - 300 - 32 = 1268 while
    // y stays 50. The margin of 32 plays no part in centring: (1600 - 300) / 2 = 650 and (1000 -
    // 200) / 2 = 400.
    const QSize dialog(300, 200);
    const QSize desktop(1600, 1000);
    EXPECT_EQ(SearchDialogPosition({100, 50}, dialog, desktop), QPoint(100, 50));
    EXPECT_EQ(SearchDialogPosition({5000, 50}, dialog, desktop), QPoint(1600 - 300 - 32, 50));
    EXPECT_EQ(SearchDialogPosition({100, 3000}, dialog, desktop), QPoint(100, 1000 - 200 - 32));
    EXPECT_EQ(SearchDialogPosition({0, 0}, dialog, desktop), QPoint(650, 400)); // none stored: centred
}

// The folder and the .exe ending do not count. The result becomes a part of the settings path, so
// a changed mapping would make the program look for its search settings under another key.
TEST(SearchSettings, ProductKeyFollowsTheProgramName)
{
    EXPECT_EQ(SearchProductKey(QStringLiteral("/opt/q/quillstone")), QStringLiteral("QZ13"));
    EXPECT_EQ(SearchProductKey(QStringLiteral("C:/x/qz13r.exe")), QStringLiteral("QZ13R"));
    EXPECT_EQ(SearchProductKey(QStringLiteral("qz13.exe")), QStringLiteral("QZ13"));
    EXPECT_EQ(SearchProductKey(QStringLiteral("quillstone-13")), QStringLiteral("QZ13"));
    EXPECT_EQ(SearchProductKey(QStringLiteral("reader13")), QStringLiteral("QZ13R"));
}

class SearchTest : public SqlEditorTest
{
protected:
    // A search dialog answered with a text, the boxes and a button.
    static std::function<int(QDialog&)> SearchAnswer(const QString& text, bool down, bool research = false,
                                                     bool message = true)
    {
        // Captures by value: text is a reference, and its argument can be gone by the time the
        // dialog opens.
        return [=](QDialog& dialog) {
            // Message boxes reach the same function, so a dialog of another class is simply
            // answered with OK.
            auto* search = qobject_cast<TfrmEditSearch*>(&dialog);
            if (!search)
                return ScriptedPrompter::press(dialog, IDOK);
            // setEditText fills the edit field without choosing a history row. The field and the
            // boxes are set before the click, because the button acts on what they hold at that
            // moment.
            search->cmbSearch()->setEditText(text);
            search->chkResearch()->setChecked(research);
            search->chkNotFindMsg()->setChecked(message);
            (down ? search->btnFindNext() : search->btnFindPrev())->click();
            // The button has set the result; handing it on lets the editor go on as after a real
            // click.
            return dialog.result();
        };
    }
    // A replace dialog answered with the texts and すべて置換; message boxes with OK.
    static std::function<int(QDialog&)> ReplaceAllAnswer(const QString& from, const QString& to)
    {
        // By value for the same reason as above: both texts are references to arguments of the
        // caller.
        return [=](QDialog& dialog) {
            auto* replace = qobject_cast<TfrmEditReplace*>(&dialog);
            if (!replace)
                return ScriptedPrompter::press(dialog, IDOK);
            replace->cmbSearch()->setEditText(from);
            replace->cmbReplace()->setEditText(to);
            // Switched on so that a replace-all without a hit shows its message, which one of the
            // tests reads.
            replace->chkNotFindMsg()->setChecked(true);
            replace->btnAllReplace()->click();
            return dialog.result();
        };
    }
};

TEST_F(SearchTest, ReplaceAllEndsWhenTheReplacementHoldsTheSearchText)
{
    // Here the search must go on behind the inserted text. In the row aa both letters are hits and
    // give aaaa; if the inserted letters were searched again, there would be new hits without end.
    SetText(QStringLiteral("a b a\r\naa\r\nxyz"));
    ScriptedPrompter prompter(ReplaceAllAnswer(QStringLiteral("a"), QStringLiteral("aa")));
    memo->ShowReplaceDialog();
    EXPECT_EQ(memo->Text(), QStringLiteral("aa b aa\r\naaaa\r\nxyz"));
    EXPECT_EQ(prompter.count(), 1); // the dialog only: the replace-all ends the loop
}

TEST_F(SearchTest, ReplaceAllWithoutAHitSaysSoAndChangesNothing)
{
    SetText(QStringLiteral("SELECT 1 FROM DUAL"));
    ScriptedPrompter prompter(ReplaceAllAnswer(QStringLiteral("EMP"), QStringLiteral("DEPT")));
    memo->ShowReplaceDialog();
    EXPECT_EQ(memo->Text(), QStringLiteral("SELECT 1 FROM DUAL"));
    // The replace dialog itself leaves nothing in texts(), so the single entry is the message.
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(prompter.texts().first(), QStringLiteral("検索文字列  「EMP」\r\nは見つかりませんでした。"));
}

TEST_F(SearchTest, ReplaceAllToEmptyRemovesEveryHit)
{
    // An empty replacement is a valid value and deletes the hit, so the two pairs of hyphens go
    // and the letters close up.
    SetText(QStringLiteral("x--y--z"));
    ScriptedPrompter prompter(ReplaceAllAnswer(QStringLiteral("--"), QString()));
    memo->ShowReplaceDialog();
    EXPECT_EQ(memo->Text(), QStringLiteral("xyz"));
}

TEST_F(SearchTest, ReplaceOneByOneShowsTheDialogAfterEachStep)
{
    SetText(QStringLiteral("a a a"));
    // 置換 twice, then 下検索 over the last hit, then cancel.
    QStringList buttons{QStringLiteral("btnReplace"), QStringLiteral("btnReplace"),
                        QStringLiteral("btnFindNext")};
    QStringList selections;
    // Runs once for each appearance of the dialog. The selection is noted before a button is
    // pressed, so an entry shows what the step before it left behind.
    ScriptedPrompter prompter([&](QDialog& dialog) {
        // The cast relies on the replace dialog being the only dialog in this sequence; a message
        // box would not fit it.
        auto& replace = static_cast<TfrmEditReplace&>(dialog);
        selections << memo->SelText();
        // The dialog comes back after a step, so once the buttons are used up it has to be
        // cancelled to end the loop.
        if (buttons.isEmpty()) {
            dialog.reject();
            return dialog.result();
        }
        replace.cmbSearch()->setEditText(QStringLiteral("a"));
        replace.cmbReplace()->setEditText(QStringLiteral("bb"));
        dialog.findChild<QPushButton*>(buttons.takeFirst())->click();
        return dialog.result();
    });
    memo->ShowReplaceDialog();
    // Two clicks on 置換 made two replacements, so the first click replaces at once although nothing
    // was selected before it.
    EXPECT_EQ(memo->Text(), QStringLiteral("bb bb a"));
    // Before each step the next hit is selected; the find step left the last one selected.
    EXPECT_EQ(selections,
              QStringList({QString(), QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a")}));
    // The caret stands behind the selected hit, which is the end of the seven characters of bb bb
    // a.
    EXPECT_EQ(memo->Col(), 7);
}

TEST_F(SearchTest, ReplaceAllTable)
{
    // Hits do not overlap, and inserted text is not searched again: aaaa has hits at 0 and 2,
    // which gives aa and a count of 2. With sfrWholeWord, empno and xemp stay as they are, while
    // emp_x becomes d_x.
    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        TSearchOptions options;
        const char* result;
        int count;
    } cases[] = {
        {"emp EMP Emp", "emp", "x", sfrDown, "x x x", 3},
        {"emp EMP Emp", "EMP", "x", sfrDown | sfrMatchCase, "emp x Emp", 1},
        {"emp empno xemp emp_x emp", "emp", "d", sfrDown | sfrWholeWord, "d empno xemp d_x d",
         3}, // "_" ends a word
        {"aaaa", "aa", "a", sfrDown, "aa", 2},
        {"ｅｍｐ ＥＭＰ emp", "ｅｍｐ", "x", sfrDown, "x x emp", 2},   // fullwidth letters fold, not to ASCII
        {"社員 社員表", "社員", "emp", sfrDown, "emp emp表", 2},       // a search text beyond ASCII
        {"a\r\nb a", "a", "x\r\ny", sfrDown, "x\r\ny\r\nb x\r\ny", 2}, // the replacement adds rows
        {"a\r\nb", "a\r\nb", "c", sfrDown, "c", 1},                    // a hit across rows
        {"", "a", "b", sfrDown, "", 0},
    };
    for (const Case& c : cases) {
        SetText(QString::fromUtf8(c.text));
        // ReplaceAll takes its input from these three fields, so no dialog is needed here.
        memo->SearchValue = QString::fromUtf8(c.from);
        memo->ReplaceValue = QString::fromUtf8(c.to);
        memo->SearchOptions = c.options;
        // The return value counts replacements, not rows: x--style pairs in one row would count
        // separately, as the three hits in emp EMP Emp do.
        EXPECT_EQ(memo->ReplaceAll(), c.count) << c.text;
        EXPECT_EQ(memo->Text(), QString::fromUtf8(c.result)) << c.text << " / " << c.from;
    }
}

TEST_F(SearchTest, ReplaceAllKeepsEachRowUndoable)
{
    SetText(QStringLiteral("emp\r\nx\r\nemp emp"));
    memo->SearchValue = QStringLiteral("emp");
    memo->ReplaceValue = QStringLiteral("dept");
    memo->SearchOptions = sfrDown;
    EXPECT_EQ(memo->ReplaceAll(), 3);
    EXPECT_EQ(memo->Text(), QStringLiteral("dept\r\nx\r\ndept dept"));
    // An undo step covers a row, not a hit. The first one takes back both hits in the last row
    // together, the second one the hit in the first row.
    memo->Undo();
    EXPECT_EQ(memo->Text(), QStringLiteral("dept\r\nx\r\nemp emp"));
    memo->Undo();
    EXPECT_EQ(memo->Text(), QStringLiteral("emp\r\nx\r\nemp emp"));
    // The text holds hits again after the two undos, so the 0 comes from the read-only state.
    memo->SetReadOnly(true);
    EXPECT_EQ(memo->ReplaceAll(), 0);
}

TEST_F(SearchTest, FindNextWrapsAroundOnlyWhenAsked)
{
    SetText(QStringLiteral("emp\r\nx\r\nemp\r\ny"));
    {
        // The answer switches Research on, and it stays on for the calls below. The block ends
        // this prompter before the one for the message is set up.
        ScriptedPrompter prompter(SearchAnswer(QStringLiteral("emp"), true, true));
        memo->ShowSearchDialog();
    }
    EXPECT_EQ(memo->Row(), 0);
    // In these tests 6 comes back when a hit was selected and 7 when there was none.
    EXPECT_EQ(memo->NextSearch(), 6);
    EXPECT_EQ(memo->Row(), 2);
    // The last hit: wrap-around takes the first one.
    EXPECT_EQ(memo->NextSearch(), 6);
    EXPECT_EQ(memo->Row(), 0);
    EXPECT_EQ(memo->SelText(), QStringLiteral("emp"));
    // Without it the message names the search text.
    memo->Research = false;
    memo->NotFindMsg = true;
    // Row 3 lies below the last hit, so a downward search from here has nothing left to find.
    memo->SetRowCol(3, 0);
    memo->CleanSelection();
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    EXPECT_EQ(memo->NextSearch(), 7);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().contains(QStringLiteral("「emp」")));
}

TEST_F(SearchTest, PrevSearchWrapsToTheLastHit)
{
    SetText(QStringLiteral("emp\r\nx\r\nemp\r\ny"));
    memo->SearchValue = QStringLiteral("emp");
    memo->Research = true;
    // Nothing lies above the start of the text, so the hit in row 2 can only be reached by
    // wrapping around.
    memo->SetRowCol(0, 0);
    EXPECT_EQ(memo->PrevSearch(), 6);
    EXPECT_EQ(memo->Row(), 2);
}

TEST_F(SearchTest, EmptySearchTextFindsNothingQuietly)
{
    SetText(QStringLiteral("abc"));
    // The message is switched on, so the silence comes from the empty search text and not from
    // this flag.
    memo->NotFindMsg = true;
    EXPECT_EQ(memo->NextSearch(), 7); // no dialog: the prompter would fail the test
}

TEST_F(SearchTest, DialogsKeepTheirBoxesAndHistoriesInTheSettings)
{
    SetText(QStringLiteral("alpha beta"));
    {
        // The two dialogs run one after the other because the order decides the history: the later
        // text, alpha, has to be stored ahead of beta.
        ScriptedPrompter prompter(SearchAnswer(QStringLiteral("beta"), true, true, false));
        memo->ShowSearchDialog();
    }
    {
        ScriptedPrompter prompter(SearchAnswer(QStringLiteral("alpha"), false, true, false));
        memo->ShowSearchDialog();
    }
    const QString key = SearchSettingsKey(QStringLiteral("SEARCH"));
    EXPECT_TRUE(key.endsWith(QStringLiteral("\\QZ13\\EDITOR\\SEARCH")));
    TqzRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key + QStringLiteral("\\SearchItems")));
    // The history is stored as one text with a line for each entry, newest first, and a break
    // after the last one.
    EXPECT_EQ(reg.GetString(QStringLiteral("Text"), {}), QStringLiteral("alpha\r\nbeta\r\n"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(key + QStringLiteral("\\Options")));
    // The boxes are stored as the texts 1 and 0, with the state they had in the last dialog.
    EXPECT_EQ(reg.GetString(QStringLiteral("Research"), {}), QStringLiteral("1"));
    EXPECT_EQ(reg.GetString(QStringLiteral("NotFindMsg"), {}), QStringLiteral("0"));

    // The next dialog shows the history, no row chosen, and the stored boxes.
    ScriptedPrompter prompter([](QDialog& dialog) {
        auto& search = static_cast<TfrmEditSearch&>(dialog);
        EXPECT_EQ(search.cmbSearch()->count(), 2);
        EXPECT_EQ(search.cmbSearch()->itemText(0), QStringLiteral("alpha"));
        EXPECT_EQ(search.cmbSearch()->currentIndex(), -1);
        EXPECT_TRUE(search.chkResearch()->isChecked());
        dialog.reject();
        return dialog.result();
    });
    // A selection would change what the cancel does to SearchValue, so the one left by the search
    // is removed first.
    memo->CleanSelection();
    memo->ShowSearchDialog();
    EXPECT_EQ(memo->SearchValue, QString()); // a cancel without a selection forgets it
}

TEST_F(SearchTest, TheMainWindowCommandsReachTheFocusedEditor)
{
    SetText(QStringLiteral("x emp emp"));
    memo->SearchValue = QStringLiteral("emp");
    TqzEditCommands commands(memo);
    const TqzEditorState state = commands.State(false);
    EXPECT_TRUE(state.SqlEditorCommands);
    EXPECT_TRUE(state.HasMacro);
    EXPECT_FALSE(state.MacroReady);
    // The first emp covers columns 2 to 4 of x emp emp, and the caret ends behind it in column 5.
    EXPECT_TRUE(commands.Execute(QStringLiteral("actEditFindNext"), nullptr));
    EXPECT_EQ(memo->SelText(), QStringLiteral("emp"));
    EXPECT_EQ(memo->Col(), 5);
    EXPECT_TRUE(commands.Execute(QStringLiteral("actEditFindClear"), nullptr));
    EXPECT_EQ(memo->SearchValue, QString());
    EXPECT_FALSE(memo->Selected());

    // The same command starts and ends the recording. The key typed in between gives the macro
    // something to hold, and only after the second call does MacroReady turn true.
    EXPECT_TRUE(commands.Execute(QStringLiteral("actEditMacroRec"), nullptr));
    EXPECT_TRUE(commands.State(false).MacroRecording);
    QTest::keyClicks(memo, QStringLiteral("z"));
    EXPECT_TRUE(commands.Execute(QStringLiteral("actEditMacroRec"), nullptr));
    EXPECT_TRUE(commands.State(false).MacroReady);
}

} // namespace
