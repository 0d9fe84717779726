#include "common/testprompter.h"
#include "shell/qzstdctl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Types any text, also characters the test library's key table lacks.
void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// A form filled like a dialog: the five tracking controls between two plain edits.
class FormTest : public ::testing::Test
{
protected:
    QWidget form;
    TqzStrEdit* first = new TqzStrEdit(&form);
    TqzStrEdit* str = new TqzStrEdit(&form);
    TqzNumEdit* num = new TqzNumEdit(&form);
    TqzComboBox* combo = new TqzComboBox(&form);
    TqzCheckBox* check = new TqzCheckBox(QStringLiteral("NOT NULL"), &form);
    TqzRadioButton* radio = new TqzRadioButton(QStringLiteral("ENABLE"), &form);
    TqzStrEdit* last = new TqzStrEdit(&form);

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&form);
        for (QWidget* w :
             {static_cast<QWidget*>(first), static_cast<QWidget*>(str), static_cast<QWidget*>(num),
              static_cast<QWidget*>(combo), static_cast<QWidget*>(check), static_cast<QWidget*>(radio),
              static_cast<QWidget*>(last)})
            layout->addWidget(w);
        combo->addItems({QStringLiteral("VARCHAR2"), QStringLiteral("NUMBER"), QStringLiteral("DATE")});
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    QWidget* focused() const { return QApplication::focusWidget(); }
};

TEST_F(FormTest, TextEditTracksItsSavedValueExactly)
{
    str->setFocus();
    QTest::keyClicks(str, QStringLiteral("ABC"));
    str->Save();
    EXPECT_FALSE(str->IsChanged());
    str->selectAll();
    QTest::keyClicks(str, QStringLiteral("abc"));
    EXPECT_TRUE(str->IsChanged());
    str->selectAll();
    QTest::keyClicks(str, QStringLiteral("ABC"));
    EXPECT_FALSE(str->IsChanged());
    QTest::keyClick(str, Qt::Key_Space);
    EXPECT_TRUE(str->IsChanged()) << "blanks count";
    EXPECT_EQ(str->SaveValue(), QStringLiteral("ABC"));
}

TEST_F(FormTest, IsNullIgnoresBlanksAtTheEnds)
{
    const struct
    {
        const char* text;
        bool null;
    } cases[] = {{"", true}, {"   ", true}, {" x ", false}, {"0", false}};
    for (const auto& c : cases) {
        str->setText(QString::fromLatin1(c.text));
        combo->setEditText(QString::fromLatin1(c.text));
        num->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(str->IsNull(), c.null) << c.text;
    }
    combo->SetEditable(true);
    combo->setEditText(QStringLiteral("  "));
    EXPECT_TRUE(combo->IsNull());
}

TEST_F(FormTest, AutoSaveTakesTheValueEachTimeTheFocusComes)
{
    str->SetAutoSave(true);
    str->setFocus();
    QTest::keyClicks(str, QStringLiteral("EMP"));
    EXPECT_TRUE(str->IsChanged());
    last->setFocus();
    str->setFocus();
    EXPECT_FALSE(str->IsChanged());
    EXPECT_EQ(str->SaveValue(), QStringLiteral("EMP"));
}

TEST_F(FormTest, EnterMovesToTheNextControlAndIsNotPassedOn)
{
    QSignalSpy returns(str, &QLineEdit::returnPressed);
    const std::pair<QWidget*, QWidget*> steps[] = {
        {str, num}, {num, combo}, {combo, check}, {check, radio}, {radio, last}};
    for (auto [from, to] : steps) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(focused(), to) << from->metaObject()->className();
    }
    EXPECT_EQ(returns.count(), 0);

    str->SetWantReturns(false);
    str->setFocus();
    QTest::keyClick(str, Qt::Key_Return);
    EXPECT_EQ(focused(), str);
    EXPECT_EQ(returns.count(), 1);
}

TEST_F(FormTest, ArrowKeysLeaveAnEditOnlyAtItsEnds)
{
    str->setText(QStringLiteral("EMP"));
    str->setFocus();
    str->setCursorPosition(1);
    QTest::keyClick(str, Qt::Key_Left);
    EXPECT_EQ(focused(), str);
    EXPECT_EQ(str->cursorPosition(), 0);
    QTest::keyClick(str, Qt::Key_Left);
    EXPECT_EQ(focused(), first);

    str->setFocus();
    str->setCursorPosition(2);
    QTest::keyClick(str, Qt::Key_Right);
    EXPECT_EQ(focused(), str);
    QTest::keyClick(str, Qt::Key_Right);
    EXPECT_EQ(focused(), num);

    str->setFocus();
    str->selectAll();
    str->setCursorPosition(0);
    str->setSelection(0, 3);
    QTest::keyClick(str, Qt::Key_Right);
    EXPECT_EQ(focused(), str) << "a selection keeps the caret inside";

    QTest::keyClick(str, Qt::Key_Up);
    EXPECT_EQ(focused(), first);
    str->setFocus();
    QTest::keyClick(str, Qt::Key_Down);
    EXPECT_EQ(focused(), num);

    str->SetWantArrow(false);
    str->setFocus();
    QTest::keyClick(str, Qt::Key_Down);
    EXPECT_EQ(focused(), str);
}

TEST_F(FormTest, ComboBoxMovesOnLeftAndRightAsADropDownListKeepsUpAndDown)
{
    combo->setFocus();
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(focused(), combo);
    EXPECT_EQ(combo->currentIndex(), 2) << "Down changes the selection";
    QTest::keyClick(combo, Qt::Key_Left);
    EXPECT_EQ(focused(), num);
    EXPECT_EQ(combo->currentIndex(), 2);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Right);
    EXPECT_EQ(focused(), check);

    combo->SetEditable(true);
    combo->setEditText(QStringLiteral("CHAR"));
    combo->setFocus();
    combo->lineEdit()->setCursorPosition(2);
    QTest::keyClick(combo, Qt::Key_Left);
    EXPECT_EQ(focused(), combo);
    QTest::keyClick(combo, Qt::Key_Left);
    QTest::keyClick(combo, Qt::Key_Left);
    EXPECT_EQ(focused(), num);
}

TEST_F(FormTest, WantTabsKeepsTabInTheControl)
{
    str->SetWantTabs(true);
    str->setFocus();
    QTest::keyClick(str, Qt::Key_Tab);
    EXPECT_EQ(focused(), str);
    str->SetWantTabs(false);
    QTest::keyClick(str, Qt::Key_Tab);
    EXPECT_EQ(focused(), num);
}

TEST_F(FormTest, NumberEditFiltersWhatIsTyped)
{
    const struct
    {
        const char* typed;
        bool allowMinus;
        bool numbersOnly;
        const char* text;
    } cases[] = {
        {"a1.2.3", false, false, "12.3"}, {"5-", false, false, "5"},   {"5-", true, false, "-5"},
        {"12-3", true, false, "-123"},    {"1.5-", false, true, "15"}, {"ｱ9", false, false, "9"},
    };
    for (const auto& c : cases) {
        num->clear();
        num->SetAllowMinus(c.allowMinus);
        num->SetNumbersOnly(c.numbersOnly);
        num->setFocus();
        typeText(num, QString::fromUtf8(c.typed));
        EXPECT_EQ(num->text(), QString::fromUtf8(c.text)) << c.typed;
    }
    num->SetAllowMinus(false);
    num->SetNumbersOnly(false);
    num->setText(QStringLiteral("-4x2"));
    EXPECT_EQ(num->text(), QStringLiteral("42")) << "text set by code is filtered too";
}

TEST_F(FormTest, NumberEditChangeSignalSeesOnlyTheFilteredText)
{
    QStringList seen;
    QObject::connect(num, &QLineEdit::textChanged, [&](const QString& t) { seen << t; });
    num->setFocus();
    QTest::keyClicks(num, QStringLiteral("1x"));
    ASSERT_FALSE(seen.isEmpty());
    for (const QString& text : seen)
        EXPECT_EQ(text, QStringLiteral("1"));
}

TEST_F(FormTest, NumberEditValues)
{
    const struct
    {
        const char* text;
        int valueInt;
        double valueFloat;
    } cases[] = {{"7.5", 8, 7.5}, {"6.5", 6, 6.5}, {"2.5", 2, 2.5}, {"3.5", 4, 3.5},
                 {"", 0, 0},      {"12", 12, 12},  {".", 0, 0},     {"99999999999", INT_MAX, 99999999999.0}};
    for (const auto& c : cases) {
        num->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(num->ValueInt(), c.valueInt) << c.text;
        EXPECT_DOUBLE_EQ(num->ValueFloat(), c.valueFloat) << c.text;
    }
    EXPECT_EQ(TextToFloatOrDefault(QStringLiteral("abc"), 5), 5);
    EXPECT_EQ(TextToFloatOrDefault(QStringLiteral(" 1e3 "), 5), 1000);

    num->clear();
    num->SetValueInt(0);
    EXPECT_EQ(num->text(), QString());
    num->SetValueFloat(0);
    EXPECT_EQ(num->text(), QString());
    num->setText(QStringLiteral("12"));
    num->SetValueInt(0);
    EXPECT_EQ(num->text(), QStringLiteral("0"));
    num->SetValueFloat(0.25);
    EXPECT_EQ(num->text(), QStringLiteral("0.25"));
    num->clear();
    num->SetValueInt(30);
    EXPECT_EQ(num->text(), QStringLiteral("30"));
}

TEST_F(FormTest, NumberEditSelectsItsTextOnFocus)
{
    num->setText(QStringLiteral("250"));
    last->setFocus();
    num->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(num->selectedText(), QStringLiteral("250"));
}

TEST_F(FormTest, CheckBoxAndRadioButtonTrackClicks)
{
    check->Save();
    radio->Save();
    const auto box = [](QWidget* w) { return QPoint(8, w->height() / 2); };
    QTest::mouseClick(check, Qt::LeftButton, {}, box(check));
    QTest::mouseClick(radio, Qt::LeftButton, {}, box(radio));
    EXPECT_TRUE(check->IsChanged());
    EXPECT_TRUE(radio->IsChanged());
    QTest::mouseClick(check, Qt::LeftButton, {}, box(check));
    EXPECT_FALSE(check->IsChanged());

    check->setTristate(true);
    check->setCheckState(Qt::PartiallyChecked);
    check->Save();
    EXPECT_EQ(check->SaveValue(), Qt::PartiallyChecked);
    check->setCheckState(Qt::Checked);
    EXPECT_TRUE(check->IsChanged());
}

TEST_F(FormTest, ComboBoxTracksTheTextAndFollowsItsCharCase)
{
    combo->setCurrentIndex(0);
    combo->Save();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_TRUE(combo->IsChanged());
    combo->setCurrentIndex(0);
    EXPECT_FALSE(combo->IsChanged());
    EXPECT_EQ(combo->maxVisibleItems(), 20);

    combo->SetEditable(true);
    combo->SetCharCase(TEditCharCase::ecUpperCase);
    EXPECT_EQ(combo->completer(), nullptr);
    combo->lineEdit()->clear();
    QTest::keyClicks(combo, QStringLiteral("num"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("NUM")) << "no completion to NUMBER";
}

TEST_F(FormTest, TheCaseRuleIsForTypedTextNotForANameTheProgramPutsIn)
{
    str->SetCharCase(TEditCharCase::ecUpperCase);
    str->SetTextAsIs(QStringLiteral("emp_lower"));
    EXPECT_EQ(str->text(), QStringLiteral("emp_lower"));
    str->clear();
    str->setFocus();
    QTest::keyClicks(str, QStringLiteral("emp"));
    EXPECT_EQ(str->text(), QStringLiteral("EMP"));

    combo->SetEditable(true);
    combo->SetCharCase(TEditCharCase::ecUpperCase);
    combo->SetCurrentTextAsIs(QStringLiteral("mixedCase"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("mixedCase"));
    combo->lineEdit()->clear();
    QTest::keyClicks(combo, QStringLiteral("ab"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("AB"));
}

TEST_F(FormTest, AnItemChosenFromTheListKeepsItsCase)
{
    combo->clear();
    combo->addItems({QStringLiteral("emp_lower"), QStringLiteral("a b"), QStringLiteral("Mixed")});
    combo->SetEditable(true);
    combo->SetCharCase(TEditCharCase::ecUpperCase);
    combo->SetWantArrow(false);
    combo->setCurrentIndex(-1);
    combo->setFocus();

    // Stepping through the list with the keyboard.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("emp_lower"));
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("a b"));

    // A click on an item of the opened list, also on the item already chosen after a typed change.
    for (int row : {2, 2, 0}) {
        SCOPED_TRACE(row);
        if (row == 2 && combo->currentIndex() == 2) {
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo, QStringLiteral("m"));
            ASSERT_EQ(combo->currentText(), QStringLiteral("M"));
        }
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(combo->currentText(), combo->itemText(row));
    }

    // Typed text still follows the rule, also when it names an item in another case.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, QStringLiteral("emp_lower"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(combo->currentText(), QStringLiteral("EMP_LOWER"));
}

TEST_F(FormTest, DisabledFieldsShowTheButtonFace)
{
    const QColor face = form.palette().color(QPalette::Button);
    ASSERT_NE(face, form.palette().color(QPalette::Base));
    for (QWidget* w : {static_cast<QWidget*>(str), static_cast<QWidget*>(num)}) {
        w->setEnabled(false);
        const QImage image = w->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), face)
            << w->metaObject()->className();
        w->setEnabled(true);
        const QImage enabled = w->grab().toImage();
        EXPECT_EQ(enabled.pixelColor(enabled.width() / 2, enabled.height() / 2),
                  form.palette().color(QPalette::Base));
    }
}

TEST(TqzListBox, SelectAllOnlyInAMultiSelectionList)
{
    for (auto mode : {QAbstractItemView::SingleSelection, QAbstractItemView::ExtendedSelection}) {
        TqzListBox list;
        list.addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        list.setSelectionMode(mode);
        list.setCurrentRow(1);
        list.selectAll();
        EXPECT_EQ(list.selectedItems().size(), mode == QAbstractItemView::SingleSelection ? 1 : 3);
    }
}

} // namespace
