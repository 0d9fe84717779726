#include "common/qzsubwidgets.h"

#include "common/qzencoding.h"
#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/testprompter.h"
#include "commonfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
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

// The SQL history window's list: a caption and the statement's first line per entry, the
// statements in the work folder's files named by the history and favourites indexes.
class SQLLogSearchTest : public CommonServicesTest
{
protected:
    void SetUp() override
    {
        CommonServicesTest::SetUp();
        LoadOptions();
        QDir().mkpath(AppOption.TempDir);
        save(QStringLiteral("SQLLOG1.SQL"), {QStringLiteral("SELECT *"), QStringLiteral("  FROM dept")});
        save(QStringLiteral("SQLLOG2.SQL"), {QStringLiteral("UPDATE emp"), QStringLiteral("   SET sal = 1")});
        save(QStringLiteral("SQLLOGF1.SQL"), {QStringLiteral("MERGE INTO bonus")});
        SQLHistoryIndex = {QStringLiteral("SQLLOG2.SQL"), QStringLiteral("SQLLOG1.SQL"),
                           QStringLiteral("SQLLOG1.SQL")};
        FavoriteSQLIndex = {QStringLiteral("SQLLOG1.SQL 部署"), QStringLiteral("SQLLOGF1.SQL 賞与の更新")};
        view->setColumnCount(2);
    }

    void save(const QString& name, const QStringList& lines)
    {
        SaveLinesToFile(lines, AppOption.TempDir + name, GetFileEncoding());
    }
    void add(const QStringList& texts) { view->addTopLevelItem(new QTreeWidgetItem(texts)); }
    int current() const { return view->indexOfTopLevelItem(view->currentItem()); }

    QWidget form;
    QLineEdit* edit = new QLineEdit(&form);
    QTreeWidget* view = new QTreeWidget(&form);
};

TEST_F(SQLLogSearchTest, HistoryEntriesMatchByCaptionOrByALineOfTheirFile)
{
    add({QStringLiteral("10:00"), QStringLiteral("UPDATE emp")});
    add({QStringLiteral("09:00"), QStringLiteral("SELECT *")});
    add({QStringLiteral("08:00")}); // no sub-items: its file is not searched
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        {"sal =", 0},                       // only in the file of the first entry
        {"09:", 1},                         // the caption
        {"from DEPT", 1}, {"from dept", 1}, // found again: the second pass reaches the selected entry
        {"08", 2},
    };
    for (const auto& c : cases) {
        edit->setText(QString::fromUtf8(c.text));
        FindInSQLLogList(edit, view, 1);
        EXPECT_EQ(current(), c.expected) << c.text;
        EXPECT_EQ(view->selectedItems().size(), 1) << c.text;
    }

    // The third entry's file holds "dept" too, but without sub-items it is not looked into.
    view->setCurrentItem(view->topLevelItem(1));
    edit->setText(QStringLiteral("dept"));
    FindInSQLLogList(edit, view, 1);
    EXPECT_EQ(current(), 1);
}

TEST_F(SQLLogSearchTest, FavouritesAreFoundThroughTheFileNamePartOfTheirLine)
{
    add({QStringLiteral("部署"), QStringLiteral("SELECT *")});
    add({QStringLiteral("賞与の更新"), QStringLiteral("MERGE")});
    edit->setText(QStringLiteral("bonus"));
    FindInSQLLogList(edit, view, 2);
    EXPECT_EQ(current(), 1);

    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    edit->setText(QStringLiteral("salgrade"));
    FindInSQLLogList(edit, view, 2);
    EXPECT_EQ(prompter.texts(), QStringList{kNotFound});
    EXPECT_EQ(current(), 1);
}

// The program's own string grid, as far as this layer sees it.
class OwnGrid : public QTableWidget, public TqzGridSearchTarget
{
public:
    int SearchFirstRow() const override { return 0; }
    int SearchRowCount() const override { return 0; }
    QString SearchCellText(int, int) const override { return {}; }
    void SearchSelectCell(int, int) override {}
    void SearchEndEdit() override {}
};

TEST_F(CommonServicesTest, DisplayOptionsGiveAPlainGridTheDataFont)
{
    AppOption.DataFontName = QStringLiteral("DejaVu Sans Mono");
    AppOption.DataFontSize = 13;
    QTableWidget grid;
    ApplyDisplayOptions(&grid);
    EXPECT_EQ(grid.font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(grid.font().pointSize(), 13);
    EXPECT_TRUE(grid.font().fixedPitch());

    QLineEdit other;
    OwnGrid own;
    const QFont before = other.font();
    ApplyDisplayOptions(&other);
    ApplyDisplayOptions(&own);
    ApplyDisplayOptions(nullptr);
    EXPECT_EQ(other.font(), before);
    EXPECT_EQ(own.font(), before);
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

// A window's close asked for while a loop pumps its events between steps, or during a step's own
// wait, stops the loop as Escape does; the window closes once the loop has returned.
TEST_F(EscapeTest, AWindowsCloseDuringALoopStopsItAndRunsOnceTheLoopHasReturned)
{
    enum class Close { None, DuringPump, DuringStep };
    const struct
    {
        const char* name;
        Close close;
        int stoppedAt; // the step whose pump saw the stop; 5 when none did
    } cases[] = {{"no close", Close::None, 5}, {"during the pump", Close::DuringPump, 2},
                 {"during a step's wait", Close::DuringStep, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget other;
        other.show();
        bool closedInLoop = false;
        int step = 0;
        for (; step < 5; ++step) {
            if (step == 2 && c.close == Close::DuringPump)
                QTimer::singleShot(0, &other, [&other] { other.close(); });
            if (step == 2 && c.close == Close::DuringStep) {
                const TqzLocalWait call;
                EXPECT_FALSE(other.close());
            }
            ProcessLoopEvents();
            closedInLoop = closedInLoop || !other.isVisible();
            if (IsEscapePressed())
                break;
        }
        EXPECT_EQ(step, c.stoppedAt);
        EXPECT_FALSE(closedInLoop);
        EXPECT_EQ(escapesSeen, 0) << "no key was sent";
        EXPECT_TRUE(QTest::qWaitFor([&] { return other.isVisible() == (c.close == Close::None); }, 5000));
        EXPECT_FALSE(TqzLocalWait::ClosePending());
    }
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
