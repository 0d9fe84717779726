#include "common/qzsubwidgets.h"

#include "common/testprompter.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// A control with an exit step of its own, as the editor control has.
class ExitingField : public QLineEdit
{
    Q_OBJECT
public:
    int exits = 0;
public slots:
    void DoExit() { ++exits; }
};

namespace {

const QString kNotFound = QStringLiteral("検索対象が見つかりませんでした。");

TEST(FilterNumberText, KeepsDigitsTheLastPointAndALeadingMinusWhenAllowed)
{
    const struct
    {
        const char* in;
        bool allowMinus;
        bool numbersOnly;
        const char* out;
    } cases[] = {
        {"a1.2.3", false, false, "12.3"}, {"5-", true, false, "-5"},   {"5-", false, false, "5"},
        {"1-2-3", true, false, "-123"},   {"-1.5", false, true, "15"}, {"-1.5", true, true, "15"},
        {"１２3", false, false, "3"},     {"", true, false, ""},       {"..", false, false, "."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterNumberText(QString::fromUtf8(c.in), c.allowMinus, c.numbersOnly),
                  QString::fromUtf8(c.out))
            << c.in << " " << c.allowMinus << c.numbersOnly;
}

// A search edit and a list on one form.
class SearchTest : public ::testing::Test
{
protected:
    QWidget form;
    QLineEdit* edit = new QLineEdit(&form);
    QListWidget* list = new QListWidget(&form);
    QTreeWidget* view = new QTreeWidget(&form);

    SearchTest()
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(edit);
        layout->addWidget(list);
        layout->addWidget(view);
        list->addItems({QStringLiteral("SCOTT.DEPT"), QStringLiteral("SCOTT.EMP"),
                        QStringLiteral("HR.EMPLOYEES"), QStringLiteral("HR.JOBS")});
        view->setColumnCount(3);
        view->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("DEPT")}));
        view->addTopLevelItem(
            new QTreeWidgetItem({QStringLiteral("EMP"), QStringLiteral("TABLE"), QStringLiteral("社員")}));
        view->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("V_EMP"), QStringLiteral("VIEW")}));
    }

    QStringList selectedTexts() const
    {
        QStringList texts;
        for (QListWidgetItem* item : list->selectedItems())
            texts << item->text();
        return texts;
    }
};

TEST_F(SearchTest, ListFindsTheNextMatchIgnoringCaseAndWrapsAround)
{
    edit->setText(QStringLiteral("emp"));
    FindInListBox(edit, list);
    EXPECT_EQ(list->currentRow(), 1);
    FindInListBox(edit, list);
    EXPECT_EQ(list->currentRow(), 2);
    FindInListBox(edit, list);
    EXPECT_EQ(list->currentRow(), 1) << "the second pass starts at the first item";
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("SCOTT.EMP")});
}

TEST_F(SearchTest, AMatchOnlyInTheSelectedItemSelectsItAgain)
{
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setCurrentRow(3);
    list->item(0)->setSelected(true);
    edit->setText(QStringLiteral("jobs"));
    FindInListBox(edit, list);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(selectedTexts(), QStringList{QStringLiteral("HR.JOBS")});
}

TEST_F(SearchTest, AMissWarnsAndChangesNothingAnEmptyTextDoesNothing)
{
    list->setCurrentRow(2);
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    edit->setText(QStringLiteral("SALGRADE"));
    FindInListBox(edit, list);
    EXPECT_EQ(list->currentRow(), 2);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.texts().at(0), kNotFound);
    EXPECT_EQ(prompter.icons().at(0), TqzMessageDialog::Icon::Warning);

    edit->clear();
    FindInListBox(edit, list);
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(list->currentRow(), 2);
}

TEST_F(SearchTest, ListViewSearchesCaptionAndTheSubItemsAnItemHas)
{
    edit->setText(QStringLiteral("view"));
    FindInListView(edit, view);
    EXPECT_EQ(view->indexOfTopLevelItem(view->currentItem()), 2);
    edit->setText(QStringLiteral("社員"));
    FindInListView(edit, view);
    EXPECT_EQ(view->indexOfTopLevelItem(view->currentItem()), 1);
    ASSERT_EQ(view->selectedItems().size(), 1);
    EXPECT_EQ(view->selectedItems().at(0)->text(0), QStringLiteral("EMP"));

    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    edit->setText(QStringLiteral("PACKAGE"));
    FindInListView(edit, view);
    EXPECT_EQ(prompter.texts(), QStringList{kNotFound});
}

TEST(SizeEdit, ShowsTheLargestUnitThatDividesExactly)
{
    QLineEdit edit;
    QComboBox units;
    units.addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"),
                    QStringLiteral("B")});
    const struct
    {
        const char* size;
        const char* shown;
        const char* unit;
    } cases[] = {
        {"1048576", "1", "MB"}, {"1536", "1536", "B"}, {"0", "0", "TB"}, {"3221225472", "3", "GB"},
        {"2048", "2", "KB"},    {"abc", "0", "TB"},    {" ", "", ""},    {"1099511627776", "1", "TB"},
    };
    for (const auto& c : cases) {
        SetSizeEdit(QString::fromLatin1(c.size), &edit, &units);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.size;
        EXPECT_EQ(units.currentText(), QString::fromLatin1(c.unit)) << c.size;
    }

    QComboBox noBytes;
    noBytes.addItems({QStringLiteral("MB"), QStringLiteral("KB")});
    SetSizeEdit(QStringLiteral("1536"), &edit, &noBytes);
    EXPECT_EQ(edit.text(), QStringLiteral("1536"));
    EXPECT_EQ(noBytes.currentIndex(), -1);
}

TEST(SizeEdit, ConvertsTheEnteredSizeToTheTargetUnitTruncating)
{
    QLineEdit edit;
    QComboBox units;
    units.addItems({QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"),
                    QStringLiteral("B")});
    const struct
    {
        const char* text;
        const char* unit;
        int target;
        qint64 result;
    } cases[] = {
        {"2", "GB", 2, 2048},
        {"2", "GB", 4, 0},
        {"2", "GB", 0, Q_INT64_C(2147483648)},
        {"1536", "B", 1, 1},
        {"", "GB", 2, 0},
        {"x", "GB", 2, 0},
        {"2", "GB", 5, 0},
        {"8", "TB", 0, Q_INT64_C(8796093022208)},
        {"1.5", "MB", 1, 1536},
    };
    for (const auto& c : cases) {
        edit.setText(QString::fromLatin1(c.text));
        units.setCurrentText(QString::fromLatin1(c.unit));
        EXPECT_EQ(GetSizeEdit(&edit, &units, c.target), c.result)
            << c.text << " " << c.unit << " " << c.target;
    }
}

// A shown and active window with an edit, as a long loop's form.
class EscapeTest : public ::testing::Test
{
protected:
    QWidget form;
    QLineEdit* edit = new QLineEdit(&form);
    int escapesSeen = 0;

    void SetUp() override
    {
        (void)IsEscapePressed(); // the watch starts with the first question
        new QVBoxLayout(&form);
        form.layout()->addWidget(edit);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        counter.count = &escapesSeen;
        edit->installEventFilter(&counter);
        (void)IsEscapePressed();
    }

    struct Counter : QObject
    {
        int* count = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                ++*count;
            return false;
        }
    } counter;

    void pressEscapeAndPump()
    {
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::processEvents();
    }
};

TEST_F(EscapeTest, EscapeInTheActiveWindowIsSeenOnceAndStillReachesItsControl)
{
    EXPECT_FALSE(IsEscapePressed());
    pressEscapeAndPump();
    EXPECT_TRUE(IsEscapePressed());
    EXPECT_FALSE(IsEscapePressed()) << "answered once";
    EXPECT_EQ(escapesSeen, 1);
}

TEST_F(EscapeTest, OtherKeysAndEscapeInAnotherWindowDoNotCount)
{
    QTest::keyClick(edit, Qt::Key_A);
    QWidget other;
    QLineEdit otherEdit(&other);
    other.show();
    QCoreApplication::postEvent(&otherEdit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&form);
    EXPECT_FALSE(IsEscapePressed());
}

TEST_F(EscapeTest, AnEscapeHandledWhileIdleIsForgotten)
{
    pressEscapeAndPump();
    QEventLoop idle;
    QTimer::singleShot(20, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_FALSE(IsEscapePressed());
}

TEST_F(EscapeTest, NoActiveWindowGivesFalse)
{
    pressEscapeAndPump();
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(IsEscapePressed());
}

TEST(ExitActiveControl, CommitsTheOpenEditorOfAnItemView)
{
    QTableWidget table(2, 2);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("old")));
    table.show();
    QApplication::setActiveWindow(&table);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    table.setCurrentCell(0, 0);
    table.editItem(table.item(0, 0));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("NEW"));
    EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("old"));
    ExitActiveControl();
    EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("NEW"));
}

TEST(ExitActiveControl, RunsTheFocusedControlsOwnExitStepAndIgnoresNoFocus)
{
    QApplication::setActiveWindow(nullptr);
    ExitActiveControl(); // nothing focused: nothing happens

    ExitingField field;
    field.show();
    QApplication::setActiveWindow(&field);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    field.setFocus();
    ExitActiveControl();
    EXPECT_EQ(field.exits, 1);
}

} // namespace

#include "qzsubwidgets_test.moc"
