#include "common/qzoption.h"
#include "common/testprompter.h"
#include "editor/editorfountain.h"
#include "editor/hedtprop.h"
#include "shell/editorsettings.h"
#include "shell/usercommandfile.h"
#include "sqleditor/feoption.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The dialog over a property set, shown, with three commands of the shortcut page.
class EditorOptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedFormat = FormatOption;
        savedDelay = CodeAssistDelayTime;
        savedCallOfDot = CodeAssistCallOfDot;
        savedReserve = ReserveWordList;
        FormatOption = TqzFormatOption();
        CodeAssistDelayTime = 800;
        CodeAssistCallOfDot = true;

        QFont font(QStringLiteral("Monospace"), 10);
        prop->SetFont(font);
        TFountainBracketItem* comment = prop->View()->Brackets()->Add();
        comment->SetLeftBracket(QStringLiteral("/*"));
        comment->SetRightBracket(QStringLiteral("*/"));
        prop->SetReserveWordList({QStringLiteral("SELECT"), QStringLiteral("FROM")});
        for (const char* name : {"actEditFind", "actEditReplace", "actEditCopy"})
            actions[QString::fromLatin1(name)] = std::make_unique<QAction>(QString::fromLatin1(name));
        actions["actEditFind"]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        actions["actEditCopy"]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        OpenDialog();
    }
    // A new dialog over the set and the commands as they are now.
    void OpenDialog()
    {
        dialog = std::make_unique<TfrmEditorOption>(*prop, [this](const QString& name) -> QAction* {
            auto it = actions.find(name);
            return it == actions.end() ? nullptr : it->second.get();
        });
        dialog->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        dialog.reset();
        FormatOption = savedFormat;
        CodeAssistDelayTime = savedDelay;
        CodeAssistCallOfDot = savedCallOfDot;
        ReserveWordList = savedReserve;
    }

    QTreeWidgetItem* Row(const QString& action) const
    {
        QTreeWidget* tree = dialog->lstShortCut();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                if (tree->topLevelItem(i)->child(j)->data(0, Qt::UserRole).toString() == action)
                    return tree->topLevelItem(i)->child(j);
        return nullptr;
    }
    void TypeOnRow(const QString& action, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        dialog->lstShortCut()->setCurrentItem(Row(action));
        QTest::keyClick(dialog->lstShortCut(), key, modifiers);
    }
    // Changes on every page that OK would write.
    void ChangeEverything()
    {
        dialog->spnFontSize()->setValue(17);
        dialog->chkRulerVisible()->setChecked(true);
        dialog->spnCodeAssistDelayTime()->setValue(1400);
        dialog->chkCodeAssistCallOfDot()->setChecked(false);
        dialog->txtReserve()->setPlainText(QStringLiteral("\n  WHERE  \nGROUP\n\n\nBY"));
        dialog->rdoReserveTran()->button(1)->click();
        dialog->lstColors()->setCurrentRow(14);
        dialog->SetPanelColor(dialog->pnlForeColor(), QColor(Qt::red));
        TypeOnRow(QStringLiteral("actEditReplace"), Qt::Key_R, Qt::ControlModifier);
    }

    TEditorPropPtr prop = NewEditorProp();
    std::map<QString, std::unique_ptr<QAction>> actions;
    std::unique_ptr<TfrmEditorOption> dialog;
    TqzFormatOption savedFormat;
    int savedDelay = 0;
    bool savedCallOfDot = false;
    QStringList savedReserve;
};

TEST_F(EditorOptionTest, OpensWithTheSettingsOfTheSetAndTheOptions)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("エディタオプション"));
    QStringList pages;
    for (int i = 0; i < dialog->pagEditor()->count(); ++i)
        pages << dialog->pagEditor()->tabText(i);
    EXPECT_EQ(pages, (QStringList{"表示", "フォントスタイル", "編集動作", "予約語", "SQL整形", "キー操作"}));
    EXPECT_EQ(dialog->spnFontSize()->value(), 10);
    EXPECT_EQ(dialog->spnCodeAssistDelayTime()->value(), 800);
    EXPECT_EQ(dialog->txtReserve()->toPlainText(), QStringLiteral("FROM\nSELECT"));
    EXPECT_EQ(Row(QStringLiteral("actEditFind"))->text(1), QStringLiteral("Ctrl+F"));
    EXPECT_EQ(dialog->lstShortCut()->topLevelItemCount(), 6);
    EXPECT_EQ(dialog->txtSample()->SelLength(), 3);
    EXPECT_EQ(dialog->txtSample()->HitText(), QStringLiteral("検索一致文字"));
}

TEST_F(EditorOptionTest, TheSampleFollowsTheControlsAtOnce)
{
    dialog->spnFontSize()->setValue(21);
    dialog->chkLeftBarVisible()->setChecked(true);
    EXPECT_EQ(dialog->txtSample()->EditorFont().pointSize(), 21);
    EXPECT_TRUE(dialog->txtSample()->Leftbar()->Visible());
    EXPECT_EQ(prop->Font().pointSize(), 10);
}

TEST_F(EditorOptionTest, TheRulerColoursAlsoColourTheLineNumbers)
{
    dialog->pagEditor()->setCurrentIndex(1);
    EXPECT_EQ(dialog->txtSample()->parentWidget(), dialog->pagEditor()->widget(1));
    dialog->lstColors()->setCurrentRow(14);
    EXPECT_EQ(dialog->grpColor()->title(), QStringLiteral("ルーラー"));
    EXPECT_TRUE(dialog->pnlBackColor()->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->chkBold()->isVisibleTo(dialog.get()));
    dialog->SetPanelColor(dialog->pnlForeColor(), QColor(Qt::red));
    dialog->SetPanelColor(dialog->pnlBackColor(), QColor(Qt::blue));
    EXPECT_EQ(dialog->txtSample()->Ruler()->Color(), QColor(Qt::red));
    EXPECT_EQ(dialog->txtSample()->Leftbar()->BkColor(), QColor(Qt::blue));
    EXPECT_NE(prop->Ruler()->Color(), QColor(Qt::red));
    QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    EXPECT_EQ(prop->Ruler()->Color(), QColor(Qt::red));
    EXPECT_EQ(prop->Leftbar()->Color(), QColor(Qt::red));
}

TEST_F(EditorOptionTest, UnsetSearchHitColoursMeanBlackOnYellow)
{
    dialog->lstColors()->setCurrentRow(2);
    dialog->SetPanelColor(dialog->pnlForeColor(), QColor(Qt::green));
    dialog->chkSameColorFC()->setChecked(true);
    dialog->chkSameColorBC()->setChecked(true);
    TFountainColor* hit = dialog->txtSample()->View()->Colors()->Hit();
    EXPECT_EQ(hit->Color(), QColor(Qt::black));
    EXPECT_EQ(hit->BkColor(), QColor(Qt::yellow));
}

TEST_F(EditorOptionTest, CommentStyleReachesTheCommentBracket)
{
    dialog->pagEditor()->setCurrentIndex(1);
    dialog->lstColors()->setCurrentRow(1);
    dialog->chkBold()->setChecked(true);
    dialog->SetPanelColor(dialog->pnlForeColor(), QColor(Qt::darkGreen));
    TEditorViewInfo* view = dialog->txtSample()->View();
    EXPECT_EQ(view->Colors()->Comment()->Style(), fsBold);
    ASSERT_GT(view->Brackets()->Count(), 0);
    EXPECT_EQ(view->Brackets()->BracketItems(0)->ItemColor()->Color(), QColor(Qt::darkGreen));
    dialog->lstColors()->setCurrentRow(8);
    EXPECT_TRUE(dialog->chkColorEnable()->isVisibleTo(dialog.get()));
    dialog->chkColorEnable()->setChecked(!dialog->txtSample()->Marks()->EofMark()->Visible());
    const bool eofShown = dialog->txtSample()->Marks()->EofMark()->Visible();
    EXPECT_EQ(eofShown, dialog->chkColorEnable()->isChecked());
}

TEST_F(EditorOptionTest, CancelChangesNothing)
{
    ChangeEverything();
    QTest::mouseClick(dialog->btnCancel(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(prop->Font().pointSize(), 10);
    EXPECT_FALSE(prop->Ruler()->Visible());
    EXPECT_NE(prop->Ruler()->Color(), QColor(Qt::red));
    EXPECT_EQ(prop->ReserveWordList(), (QStringList{"FROM", "SELECT"}));
    EXPECT_EQ(CodeAssistDelayTime, 800);
    EXPECT_TRUE(CodeAssistCallOfDot);
    EXPECT_EQ(FormatOption.ReserveTrans, 0);
    EXPECT_TRUE(actions["actEditReplace"]->shortcut().isEmpty());
}

TEST_F(EditorOptionTest, OkWritesEverySetting)
{
    ChangeEverything();
    QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(prop->Font().pointSize(), 17);
    EXPECT_TRUE(prop->Ruler()->Visible());
    EXPECT_EQ(CodeAssistDelayTime, 1400);
    EXPECT_FALSE(CodeAssistCallOfDot);
    EXPECT_EQ(FormatOption.ReserveTrans, 1);
    EXPECT_EQ(actions["actEditReplace"]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(actions["actEditFind"]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    // Trimmed, leading empty lines gone, the run of two empty lines shortened to one.
    const QStringList expected{"WHERE", "GROUP", "", "BY"};
    EXPECT_EQ(ReserveWordList, expected);
}

TEST_F(EditorOptionTest, ADuplicateShortcutIsRefused)
{
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    TypeOnRow(QStringLiteral("actEditReplace"), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("同じショートカットが既に存在しています。\r\n（actEditFind）")});
    EXPECT_EQ(Row(QStringLiteral("actEditReplace"))->text(1), QString());
    QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    EXPECT_TRUE(actions["actEditReplace"]->shortcut().isEmpty());
}

// A user command's key: refused to every row, and a row that already holds it, as the settings
// may bring it, shows the clash until it is cleared.
TEST_F(EditorOptionTest, AUserCommandsKeyIsRefusedAndAClashInTheSettingsIsShown)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const struct Restore
    {
        QString Saved = DataDir;
        ~Restore() { DataDir = Saved; }
    } restore;
    DataDir = data.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(UserCommandFolder()));
    TqzUserCommandData command;
    command.Name = QStringLiteral("DAILY");
    command.ShortCut = 0x8000 | 0x74; // Alt+F5
    command.SQL = QStringLiteral("SELECT 1 FROM DUAL");
    WriteUserCommandFile(UserCommandPath(command.Name), command);
    actions["actEditFind"]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F5));
    OpenDialog();
    const QString taken = QStringLiteral("同じショートカットが既に存在しています。\r\n（DAILY）");

    QTreeWidgetItem* find = Row(QStringLiteral("actEditFind"));
    EXPECT_EQ(find->text(1), QStringLiteral("Alt+F5"));
    EXPECT_EQ(find->toolTip(1), taken);
    EXPECT_EQ(find->foreground(1).color(), QColor(Qt::red));
    EXPECT_TRUE(Row(QStringLiteral("actEditCopy"))->toolTip(1).isEmpty());
    // Cleared, the row no longer clashes.
    TypeOnRow(QStringLiteral("actEditFind"), Qt::Key_Space);
    EXPECT_TRUE(find->toolTip(1).isEmpty());
    EXPECT_NE(find->foreground(1).color(), QColor(Qt::red));
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        TypeOnRow(QStringLiteral("actEditReplace"), Qt::Key_F5, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{taken});
    }
    EXPECT_EQ(Row(QStringLiteral("actEditReplace"))->text(1), QString());
    QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    EXPECT_TRUE(actions["actEditReplace"]->shortcut().isEmpty());
    EXPECT_TRUE(actions["actEditFind"]->shortcut().isEmpty());
}

TEST_F(EditorOptionTest, OnlyShortcutKeysAreTakenAndSpaceClears)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString shown;
    };
    const Case cases[] = {
        {Qt::Key_Q, Qt::NoModifier, QString()},         // a plain letter is ignored
        {Qt::Key_F11, Qt::NoModifier, QString()},       // beyond F10
        {Qt::Key_Left, Qt::ControlModifier, QString()}, // cursor keys
        {Qt::Key_F5, Qt::NoModifier, QStringLiteral("F5")},
        {Qt::Key_Q, Qt::ShiftModifier | Qt::ControlModifier, QStringLiteral("Shift+Ctrl+Q")},
        {Qt::Key_Space, Qt::ControlModifier, QString()}, // clears
    };
    for (const Case& c : cases) {
        TypeOnRow(QStringLiteral("actEditReplace"), c.key, c.modifiers);
        EXPECT_EQ(Row(QStringLiteral("actEditReplace"))->text(1), c.shown) << c.key;
    }
    TypeOnRow(QStringLiteral("actEditCopy"), Qt::Key_Space);
    EXPECT_EQ(Row(QStringLiteral("actEditCopy"))->text(1), QString());
}

TEST_F(EditorOptionTest, AnOutOfRangeDelayKeepsTheDialogOpenAndAppliesNothing)
{
    ChangeEverything();
    dialog->spnCodeAssistDelayTime()->setValue(5200);
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("コード補完遅延(ミリ秒)は200以上5000以下の整数で入力して下さい。")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->pagEditor()->currentIndex(), 2);
    EXPECT_EQ(CodeAssistDelayTime, 800);
    EXPECT_EQ(prop->Font().pointSize(), 10);
}

TEST_F(EditorOptionTest, ABlankInsideAReservedWordKeepsTheDialogOpenAndAppliesNothing)
{
    ChangeEverything();
    dialog->txtReserve()->setPlainText(QStringLiteral("SELECT\n  GROUP BY \nFROM"));
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("予約語に空白が含まれているため登録できません。(GROUP BY)")});
    EXPECT_EQ(prompter.icons(), std::vector<TqzMessageDialog::Icon>{TqzMessageDialog::Icon::None});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->pagEditor()->currentIndex(), 3);
    // Nothing at all is applied, the code-assist options included.
    EXPECT_FALSE(dialog->chkCodeAssistCallOfDot()->isChecked());
    EXPECT_TRUE(CodeAssistCallOfDot);
    EXPECT_EQ(CodeAssistDelayTime, 800);
    EXPECT_EQ(ReserveWordList, savedReserve);
}

TEST_F(EditorOptionTest, ThePreviewFollowsTheRadiosLive)
{
    const QString before = dialog->txtFormat()->Text();
    EXPECT_TRUE(before.contains(QStringLiteral("SELECT")));
    dialog->rdoReserveTran()->button(1)->click();
    EXPECT_TRUE(dialog->txtFormat()->Text().contains(QStringLiteral("select")));
    EXPECT_FALSE(dialog->txtFormat()->Text().contains(QStringLiteral("SELECT")));

    const QString perLine = dialog->txtFormat()->Text();
    dialog->rdoItemReturn()->button(1)->click();
    EXPECT_NE(dialog->txtFormat()->Text(), perLine);
    for (QAbstractButton* b : dialog->rdoCommaPos()->buttons() + dialog->rdoAndPos()->buttons())
        EXPECT_FALSE(b->isEnabled());
    dialog->rdoItemReturn()->button(0)->click();
    EXPECT_EQ(dialog->txtFormat()->Text(), perLine);
    for (QAbstractButton* b : dialog->rdoCommaPos()->buttons() + dialog->rdoAndPos()->buttons())
        EXPECT_TRUE(b->isEnabled());
    // The shared options are not touched by the preview.
    EXPECT_EQ(FormatOption.ItemReturn, 0);
    EXPECT_EQ(FormatOption.ReserveTrans, 0);
}

TEST_F(EditorOptionTest, TheDefaultReservedWordsComeAfterYes)
{
    {
        ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        dialog->btnInitReserveword()->click();
        EXPECT_EQ(no.texts(), QStringList{QStringLiteral("予約語を初期値に戻しますか？")});
    }
    EXPECT_EQ(dialog->txtReserve()->toPlainText(), QStringLiteral("FROM\nSELECT"));
    ScriptedPrompter yes([](QDialog& d) { return ScriptedPrompter::press(d, IDYES); });
    dialog->btnInitReserveword()->click();
    const QStringList words = dialog->txtReserve()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_GT(words.size(), 50);
    EXPECT_TRUE(words.contains(QStringLiteral("WHERE"), Qt::CaseInsensitive));
    for (int i = 1; i < words.size(); ++i)
        EXPECT_LE(QString::compare(words[i - 1], words[i], Qt::CaseInsensitive), 0);
}

} // namespace
