#include "common/qzsubdialogs.h"

#include "common/testprompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Icon = TqzMessageDialog::Icon;

struct BoxCase
{
    const char* name;
    int flags;
    std::vector<int> buttons; // in the order shown
    Icon icon;
    int defaultId;
};

TEST(ShowMessageBox, MapsFlagsToButtonsIconAndDefaultAndReturnsThePressedId)
{
    const BoxCase cases[] = {
        {"MB_OK", MB_OK, {IDOK}, Icon::None, IDOK},
        {"MB_OKCANCEL", MB_OKCANCEL, {IDOK, IDCANCEL}, Icon::None, IDOK},
        {"MB_ABORTRETRYIGNORE", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, Icon::None, IDABORT},
        {"MB_YESNOCANCEL | warning",
         MB_YESNOCANCEL | MB_ICONWARNING,
         {IDYES, IDNO, IDCANCEL},
         Icon::Warning,
         IDYES},
        {"MB_YESNO | question | 2nd",
         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
         {IDYES, IDNO},
         Icon::Question,
         IDNO},
        {"MB_RETRYCANCEL | error", MB_RETRYCANCEL | MB_ICONERROR, {IDRETRY, IDCANCEL}, Icon::Error, IDRETRY},
        {"information", MB_ICONINFORMATION, {IDOK}, Icon::Information, IDOK},
        {"YNC 3rd", MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, Icon::None, IDCANCEL},
        {"4th of two falls back to the 1st", MB_OKCANCEL | MB_DEFBUTTON4, {IDOK, IDCANCEL}, Icon::None, IDOK},
    };
    for (const BoxCase& c : cases) {
        for (int press : c.buttons) {
            std::vector<int> shown;
            Icon icon = Icon::None;
            int defaultId = 0;
            QString caption, text;
            ScriptedPrompter prompter([&](QDialog& dialog) {
                auto& box = static_cast<TqzMessageDialog&>(dialog);
                shown = box.buttonIds();
                icon = box.iconKind();
                caption = box.windowTitle();
                text = box.text();
                for (int id : shown)
                    if (box.button(id)->isDefault())
                        defaultId = id;
                return ScriptedPrompter::press(dialog, press);
            });
            EXPECT_EQ(ShowMessageBox(QStringLiteral("表を削除しますか？"), c.flags), press) << c.name;
            EXPECT_EQ(shown, c.buttons) << c.name;
            EXPECT_EQ(icon, c.icon) << c.name;
            EXPECT_EQ(defaultId, c.defaultId) << c.name;
            EXPECT_EQ(caption, QStringLiteral("Quillstone for Oracle"));
            EXPECT_EQ(text, QStringLiteral("表を削除しますか？"));
        }
    }
}

TEST(ShowMessageBox, EscapeGivesCancelOrTheLoneOkAndIsRefusedOtherwise)
{
    const struct
    {
        int flags;
        bool closes;
        int result; // when the box stays open, the first button is pressed
    } cases[] = {{MB_OK, true, IDOK},
                 {MB_OKCANCEL, true, IDCANCEL},
                 {MB_YESNOCANCEL, true, IDCANCEL},
                 {MB_YESNO, false, IDYES},
                 {MB_ABORTRETRYIGNORE, false, IDABORT}};
    for (const auto& c : cases) {
        bool closed = false;
        ScriptedPrompter prompter([&](QDialog& dialog) {
            dialog.show();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            closed = !dialog.isVisible();
            if (closed)
                return dialog.result();
            return ScriptedPrompter::press(dialog,
                                           static_cast<TqzMessageDialog&>(dialog).buttonIds().front());
        });
        EXPECT_EQ(ShowMessageBox(QStringLiteral("x"), c.flags), c.result) << c.flags;
        EXPECT_EQ(closed, c.closes) << c.flags;
    }
}

// The underlined letter of a button answers without Alt; another letter, or one with Ctrl,
// leaves the box open (the first button is then pressed).
TEST(ShowMessageBox, AButtonsLetterAnswersTheBox)
{
    const struct
    {
        int flags;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result;
    } cases[] = {{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Qt::Key_Y, Qt::NoModifier, IDYES},
                 {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Qt::Key_Y, Qt::ShiftModifier, IDYES},
                 {MB_YESNO | MB_ICONQUESTION, Qt::Key_N, Qt::NoModifier, IDNO},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3, Qt::Key_C, Qt::NoModifier, IDYES + 100},
                 {MB_ABORTRETRYIGNORE, Qt::Key_I, Qt::NoModifier, IDIGNORE},
                 {MB_YESNO | MB_DEFBUTTON2, Qt::Key_Y, Qt::ControlModifier, IDYES + 100},
                 {MB_OKCANCEL, Qt::Key_Y, Qt::NoModifier, IDOK + 100}};
    for (const auto& c : cases) {
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            dialog.show();
            QTest::keyClick(box.button(box.defaultButtonId()), c.key, c.modifiers);
            if (!dialog.isVisible())
                return dialog.result();
            return ScriptedPrompter::press(dialog, box.buttonIds().front()) + 100;
        });
        EXPECT_EQ(ShowMessageBox(QStringLiteral("処理を中断しますか？"), c.flags), c.result)
            << c.flags << " " << c.key;
    }
}

TEST(ShowMessageBox, LongLinesWrapInsideABoxThatFitsTheScreen)
{
    const QString sql =
        QStringLiteral("ORA-00942: 表またはビューが存在しません。\n") +
        QStringLiteral("SELECT EMPNO, ENAME, JOB, MGR, HIREDATE FROM SCOTT.EMPLOYEES ").repeated(6);
    QSize size;
    QSize textSize;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        dialog.show();
        size = dialog.size();
        textSize = dialog.findChild<QLabel*>(QStringLiteral("Message"))->size();
        return ScriptedPrompter::press(dialog, IDOK);
    });
    ShowMessageBox(sql, MB_ICONERROR);
    EXPECT_LT(size.width(), 800);
    EXPECT_GT(textSize.height(), 4 * QFontMetrics(QFont()).height()) << "the statement wraps";
}

TEST(ShowMessageBoxFmt, FormatsLikeThePlatformFormat)
{
    const struct
    {
        const char* format;
        QVariantList args;
        const char* out;
    } cases[] = {
        {"%s を削除しますか？", {QStringLiteral("EMP")}, "EMP を削除しますか？"},
        {"%d 件", {42}, "42 件"},
        {"%.2d", {7}, "07"},
        {"[%5d][%-5s]", {-3, QStringLiteral("ab")}, "[   -3][ab   ]"},
        {"%.3f", {1.23456}, "1.235"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%x", {255}, "FF"},
        {"%1:s %0:s", {QStringLiteral("a"), QStringLiteral("b")}, "b a"},
        {"100%%", {}, "100%"},
        {"%.3s", {QStringLiteral("abcdef")}, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.out)) << c.format;

    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    ShowMessageBoxFmt(QStringLiteral("%s: %d"), {QStringLiteral("ORA"), 1017}, MB_ICONERROR);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(prompter.texts().at(0), QStringLiteral("ORA: 1017"));
    EXPECT_EQ(prompter.icons().at(0), Icon::Error);
}

struct CheckBoxCase
{
    const char* name;
    int flags;
    std::vector<int> buttons;
    Icon icon;
    int defaultId; // 0: none
};

TEST(ShowCheckMessageBox, MapsFlagsAsTheMessageDialogDoes)
{
    const CheckBoxCase cases[] = {
        {"0", MB_OK, {IDOK}, Icon::Information, IDOK},
        {"1", MB_OKCANCEL, {IDOK, IDCANCEL}, Icon::Information, IDOK},
        {"2", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, Icon::Information, IDRETRY},
        {"3", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, Icon::Information, IDYES},
        {"4", MB_YESNO, {IDYES, IDNO}, Icon::Information, IDYES},
        {"5: Cancel comes first", MB_RETRYCANCEL, {IDCANCEL, IDRETRY}, Icon::Information, IDRETRY},
        {"6", 6, {IDYES, IDNO}, Icon::Information, IDYES},
        {"7", 7, {IDCANCEL, IDRETRY}, Icon::Information, IDRETRY},
        {"0x124", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, Icon::Question, IDNO},
        {"warning", MB_ICONWARNING, {IDOK}, Icon::Warning, IDOK},
        {"error", MB_ICONERROR, {IDOK}, Icon::Error, IDOK},
        {"information", MB_ICONINFORMATION, {IDOK}, Icon::Information, IDOK},
        {"3rd of YNC", MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, Icon::Information, IDCANCEL},
        {"3rd of two: none", MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, Icon::Information, 0},
    };
    for (const CheckBoxCase& c : cases) {
        std::vector<int> shown;
        Icon icon = Icon::None;
        int defaultId = 0;
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            shown = box.buttonIds();
            icon = box.iconKind();
            for (int id : shown)
                if (box.button(id)->isDefault())
                    defaultId = id;
            return ScriptedPrompter::press(dialog, shown.back());
        });
        EXPECT_EQ(ShowCheckMessageBox(QStringLiteral("text"), c.flags, {}), c.buttons.back()) << c.name;
        EXPECT_EQ(shown, c.buttons) << c.name;
        EXPECT_EQ(icon, c.icon) << c.name;
        EXPECT_EQ(defaultId, c.defaultId) << c.name;
    }
}

TEST(ShowCheckMessageBox, SecondDefaultComesFirstInTheTabOrderAndTakesTheFocus)
{
    ScriptedPrompter prompter([](QDialog& dialog) {
        auto& box = static_cast<TqzMessageDialog&>(dialog);
        QPushButton* yes = box.button(IDYES);
        QPushButton* no = box.button(IDNO);
        EXPECT_EQ(no->nextInFocusChain(), yes);
        EXPECT_EQ(box.focusWidget(), no);
        return ScriptedPrompter::press(dialog, IDNO);
    });
    EXPECT_EQ(
        ShowCheckMessageBox(QStringLiteral("続行しますか？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {}),
        IDNO);
}

TEST(ShowCheckMessageBox, ShowsOneBoxPerLineAndWritesStatesBackWhateverClosesIt)
{
    for (int closeWith : {IDYES, IDNO, IDCANCEL}) {
        bool cascade = true, purge = false;
        const TqzCheckList checks{{QStringLiteral("CASCADE CONSTRAINTS"), &cascade},
                                  {QStringLiteral("PURGE"), &purge}};
        QStringList captions;
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            EXPECT_EQ(box.text(), QStringLiteral("EMP を削除しますか？"));
            for (QCheckBox* check : box.checkBoxes())
                captions << check->objectName() + QLatin1Char('=') + check->text() +
                                (check->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
            box.checkBoxes().at(0)->click();
            box.checkBoxes().at(1)->click();
            return ScriptedPrompter::press(dialog, closeWith);
        });
        EXPECT_EQ(ShowCheckMessageBox(QStringLiteral("EMP を削除しますか？"),
                                      MB_YESNOCANCEL | MB_ICONQUESTION, checks),
                  closeWith);
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Check0=CASCADE CONSTRAINTS[x]"),
                                         QStringLiteral("Check1=PURGE[ ]")}));
        EXPECT_FALSE(cascade) << closeWith;
        EXPECT_TRUE(purge) << closeWith;
    }
}

TEST(ShowCheckMessageBox, AResultOtherThanAButtonGivesEight)
{
    ScriptedPrompter prompter([](QDialog&) { return 0; });
    EXPECT_EQ(ShowCheckMessageBox(QStringLiteral("x"), MB_OK, {}), 8);
}

QLineEdit* editOf(QDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("Edit"));
}

QPushButton* buttonOf(QDialog& dialog, const QString& text)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

TEST(InputQueryChecks, OkWritesValueAndChecksBackCancelWritesNothing)
{
    for (bool ok : {true, false}) {
        QString value = QStringLiteral("SCOTT");
        bool compile = false;
        const TqzCheckList checks{{QStringLiteral("コンパイルする"), &compile}};
        ScriptedPrompter prompter([&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("名前の変更"));
            EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Prompt"))->text(),
                      QStringLiteral("新しい名前:"));
            QLineEdit* edit = editOf(dialog);
            EXPECT_EQ(edit->text(), QStringLiteral("SCOTT"));
            EXPECT_EQ(edit->selectedText(), QStringLiteral("SCOTT"));
            EXPECT_EQ(edit->maxLength(), 255);
            QTest::keyClicks(edit, QStringLiteral("HR"));
            dialog.findChild<QCheckBox*>(QStringLiteral("Check0"))->click();
            buttonOf(dialog, ok ? QStringLiteral("OK") : QStringLiteral("キャンセル"))->click();
            return dialog.result();
        });
        EXPECT_EQ(InputQueryChecks(QStringLiteral("名前の変更"), QStringLiteral("新しい名前:"), value, checks,
                                   false),
                  ok);
        EXPECT_EQ(value, ok ? QStringLiteral("HR") : QStringLiteral("SCOTT"));
        EXPECT_EQ(compile, ok);
    }
}

TEST(InputQueryChecks, NumericInputKeepsDigitsAndOnePointUpToNineCharacters)
{
    QString value;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        QLineEdit* edit = editOf(dialog);
        EXPECT_EQ(edit->maxLength(), 9);
        QTest::keyClicks(edit, QStringLiteral("a1.2.3-"));
        EXPECT_EQ(edit->text(), QStringLiteral("12.3"));
        QTest::keyClicks(edit, QStringLiteral("4567890123"));
        buttonOf(dialog, QStringLiteral("OK"))->click();
        return dialog.result();
    });
    ASSERT_TRUE(InputQueryChecks(QStringLiteral("行数"), QStringLiteral("行数:"), value, {}, true));
    EXPECT_EQ(value, QStringLiteral("12.345678"));
}

TEST(InputQueryChecks, ButtonsSitBelowTheChecksInsideTheForm)
{
    bool a = false, b = true;
    QString value;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        const QRect edit = editOf(dialog)->geometry();
        const QRect check = dialog.findChild<QCheckBox*>(QStringLiteral("Check1"))->geometry();
        const QRect ok = buttonOf(dialog, QStringLiteral("OK"))->geometry();
        const QRect cancel = buttonOf(dialog, QStringLiteral("キャンセル"))->geometry();
        EXPECT_GT(check.top(), edit.bottom());
        EXPECT_GT(ok.top(), check.top());
        EXPECT_EQ(ok.top(), cancel.top());
        EXPECT_LT(ok.right(), cancel.left());
        EXPECT_LE(cancel.bottom(), dialog.height());
        EXPECT_LE(cancel.right(), dialog.width());
        return int(QDialog::Rejected);
    });
    InputQueryChecks(QStringLiteral("c"), QStringLiteral("p"), value,
                     {{QStringLiteral("一"), &a}, {QStringLiteral("二"), &b}}, false);
    EXPECT_EQ(prompter.count(), 1);
}

TEST(InputQueryList, ReturnsTheChosenIndexOrMinusOne)
{
    const QStringList items{QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("INDEX")};
    for (bool ok : {true, false}) {
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto* list = dialog.findChild<QComboBox*>(QStringLiteral("List"));
            EXPECT_FALSE(list->isEditable());
            EXPECT_EQ(list->count(), 3);
            EXPECT_EQ(list->currentIndex(), 1);
            list->setCurrentIndex(2);
            buttonOf(dialog, ok ? QStringLiteral("OK") : QStringLiteral("キャンセル"))->click();
            return dialog.result();
        });
        EXPECT_EQ(InputQueryList(QStringLiteral("種類"), QStringLiteral("種類を選択:"), 1, items),
                  ok ? 2 : -1);
    }
}

TEST(GetAverageCharSize, MeasuresTheFiftyTwoLetters)
{
    QFont font;
    const QSize size = GetAverageCharSize(font);
    const QFontMetrics metrics(font);
    EXPECT_EQ(size.width(), metrics.horizontalAdvance(
                                QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                                52);
    EXPECT_EQ(size.height(), metrics.height());
    EXPECT_GT(size.width(), 0);
}

} // namespace
