// The column picker: how the caller's list chooses columns, what OK and Cancel hand back, and
// the dialog driven by real clicks and keys on the sample database.

#include "../../browser/objectwindowfixture.h"

#include "common/testprompter.h"
#include "editors/table/ffieldlist.h"
#include "editors/table/fieldchoice.h"
#include "shell/guisettings.h"
#include "shell/qzstdctl.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Reads the entries from top to bottom, so a comparison with the result checks their order as well
// as their names. An empty list gives an empty result.
QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

TEST(FieldChoice, ListChoosesColumnsByBareOrQuotedNameInAnyCase)
{
    const QStringList columns{QStringLiteral("ID"), QStringLiteral("name"), QStringLiteral("Odd Col"),
                              QStringLiteral("PRICE")};
    // Both halves of the split are listed for each case, so a column lost from one side or present
    // on both fails the test.
    struct Case
    {
        QStringList list;
        QStringList chosen;
        QStringList available;
    } cases[] = {
        {{}, {}, columns},
        {{"id"}, {"ID"}, {"name", "Odd Col", "PRICE"}},
        {{"\"name\""}, {"name"}, {"ID", "Odd Col", "PRICE"}},
        {{"NAME"}, {"name"}, {"ID", "Odd Col", "PRICE"}},
        {{"\"ODD COL\""}, {"Odd Col"}, {"ID", "name", "PRICE"}},
        // Chosen in column order, whatever the list's order; names of no column dropped.
        {{"PRICE", "NOPE", "Id"}, {"ID", "PRICE"}, {"name", "Odd Col"}},
        // Every column chosen: all start available.
        {{"ID", "name", "\"Odd Col\"", "price"}, {}, columns},
    };
    for (const Case& c : cases) {
        const TqzFieldChoice choice = SplitFieldChoice(columns, c.list);
        // The loop runs the cases without a trace of its own, so the list joined with "|" tells
        // which one failed.
        EXPECT_EQ(choice.Chosen, c.chosen) << c.list.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(choice.Available, c.available) << c.list.join(QLatin1Char('|')).toStdString();
    }
    // With no columns to choose from, a listed name matches nothing and both halves are empty.
    EXPECT_EQ(SplitFieldChoice({}, {QStringLiteral("ID")}).Chosen, QStringList());
    EXPECT_EQ(SplitFieldChoice({}, {QStringLiteral("ID")}).Available, QStringList());
}

// Opens one main window per test and runs the picker through Pick, which leaves what it saw in the
// fields below. The tests read those fields after Pick returns; another Pick overwrites all but
// the messages.
class FieldListTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ShowMainWindow();
        owner = OpenWindow(QStringLiteral("TEASHOP"));
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // with a null owner.
        ASSERT_NE(owner, nullptr);
    }

    // Runs the picker with `drive` working the shown dialog; message boxes it raises are
    // answered with OK and kept in `messages`. Returns the dialog's result.
    int Pick(const QString& table, QStringList& list, const std::function<void(TfrmFieldList&)>& drive)
    {
        // Differs from both QDialog::Accepted (1) and QDialog::Rejected (0), so a picker that
        // never came up cannot pass for either result.
        int result = -1;
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto* picker = qobject_cast<TfrmFieldList*>(&dialog);
            // A message box raised while `drive` is working comes through this same callback,
            // nested in the picker's own call. The cast below is unchecked, so whatever is not a
            // picker here has to be a TqzMessageDialog.
            if (!picker) {
                messages << static_cast<TqzMessageDialog&>(dialog).text();
                return IDOK;
            }
            caption = picker->windowTitle();
            picker->show();
            // Clicks are aimed at item rectangles, which are dependable only once the window is on
            // screen and laid out.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
            // Both lists are copied before `drive` touches them; afterwards the dialog could only
            // show the changed state.
            initialChosen = Texts(picker->lstSelect());
            initialAvailable = Texts(picker->lstAll());
            drive(*picker);
            picker->hide();
            // Holds what the button or key used in `drive` set through the dialog's accept or
            // reject.
            result = picker->result();
            return result;
        });
        // The callback runs inside this call, so `result` and the fields are filled when it
        // returns. `list` goes in by reference and carries the new choice back to the test.
        TfrmFieldList::ShowWindow(owner, QStringLiteral("TEASHOP"), table, list);
        return result;
    }

    // Sends mouse events to the widget instead of calling click(), so the test takes the same way
    // in as a user.
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list itself. Without a modifier it replaces the selection; with Control it adds to it.
    static void ClickItem(QListWidget* list, const QString& text, Qt::KeyboardModifiers modifiers = {})
    {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        // Keeps found[0] valid and rules out duplicate entries. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(found[0]).center());
    }
    static void DoubleClickItem(QListWidget* list, const QString& text)
    {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // The position is taken once, before the events, because the double click may move the
        // entry to the other list.
        const QPoint at = list->visualItemRect(found[0]).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // Set by SetUp and handed to the picker as the window it belongs to.
    TfrmObject* owner = nullptr;
    QString caption;
    QStringList initialChosen;
    QStringList initialAvailable;
    // Pick appends here and never clears, so a test with several Picks sees the messages of all of
    // them.
    QStringList messages;
};

TEST_F(FieldListTest, ListedColumnsStartChosenAndOkHandsBackTheChosenList)
{
    // Lower case, an unknown name and the reverse of the column order in one list: the picker has
    // to start with CATEGORY_ID and SORT_ORDER, in that order.
    QStringList list{QStringLiteral("sort_order"), QStringLiteral("NOPE"), QStringLiteral("CATEGORY_ID")};
    const int result = Pick(QStringLiteral("TEA_CATEGORY"), list, [](TfrmFieldList& d) {
        // Double click and Enter add, Delete removes; moved entries go to the end.
        DoubleClickItem(d.lstAll(), QStringLiteral("PARENT_ID"));
        // After PARENT_ID was added, the chosen list is CATEGORY_ID, SORT_ORDER, PARENT_ID. The
        // click leaves CATEGORY_ID selected alone, so Delete takes out just that one and puts it
        // behind NAME on the other side.
        ClickItem(d.lstSelect(), QStringLiteral("CATEGORY_ID"));
        d.lstSelect()->setFocus();
        QTest::keyClick(d.lstSelect(), Qt::Key_Delete);
        ClickItem(d.lstAll(), QStringLiteral("NAME"));
        ClickItem(d.lstAll(), QStringLiteral("CATEGORY_ID"), Qt::ControlModifier);
        QTest::keyClick(d.lstAll(), Qt::Key_Return);
        // Enter in a QDialog normally presses its default button, so the list has to use up the
        // key itself.
        EXPECT_TRUE(d.isVisible()) << "Enter must not close the dialog";
        Click(d.btnSelect());
    });
    EXPECT_EQ(caption, QStringLiteral("項目一覧 - TEASHOP.TEA_CATEGORY @ ") + identifier);
    EXPECT_EQ(initialChosen, QStringList({QStringLiteral("CATEGORY_ID"), QStringLiteral("SORT_ORDER")}));
    EXPECT_EQ(initialAvailable, QStringList({QStringLiteral("NAME"), QStringLiteral("PARENT_ID")}));
    EXPECT_EQ(result, QDialog::Accepted);
    // The list's order: moved entries appended in the order of the list they came from.
    EXPECT_EQ(list, QStringList({QStringLiteral("SORT_ORDER"), QStringLiteral("PARENT_ID"),
                                 QStringLiteral("NAME"), QStringLiteral("CATEGORY_ID")}));
}

TEST_F(FieldListTest, ButtonsMoveSelectedOrAllEntries)
{
    QStringList list{QStringLiteral("NAME")};
    Pick(QStringLiteral("TEA_CATEGORY"), list, [](TfrmFieldList& d) {
        // NAME was already chosen and stays first; the other three follow it in column order.
        Click(d.btnInsAll());
        EXPECT_EQ(Texts(d.lstSelect()),
                  QStringList({QStringLiteral("NAME"), QStringLiteral("CATEGORY_ID"),
                               QStringLiteral("PARENT_ID"), QStringLiteral("SORT_ORDER")}));
        EXPECT_EQ(d.lstAll()->count(), 0);
        ClickItem(d.lstSelect(), QStringLiteral("NAME"));
        ClickItem(d.lstSelect(), QStringLiteral("SORT_ORDER"), Qt::ControlModifier);
        Click(d.btnDel());
        // NAME and SORT_ORDER come back in the order they had in the chosen list, not in the order
        // of the clicks.
        EXPECT_EQ(Texts(d.lstAll()), QStringList({QStringLiteral("NAME"), QStringLiteral("SORT_ORDER")}));
        ClickItem(d.lstAll(), QStringLiteral("SORT_ORDER"));
        Click(d.btnIns());
        EXPECT_EQ(Texts(d.lstSelect()),
                  QStringList({QStringLiteral("CATEGORY_ID"), QStringLiteral("PARENT_ID"),
                               QStringLiteral("SORT_ORDER")}));
        // NAME is the one entry still available at this point, so it stays first and the three
        // removed ones are appended after it.
        Click(d.btnDelAll());
        EXPECT_EQ(d.lstSelect()->count(), 0);
        EXPECT_EQ(Texts(d.lstAll()),
                  QStringList({QStringLiteral("NAME"), QStringLiteral("CATEGORY_ID"),
                               QStringLiteral("PARENT_ID"), QStringLiteral("SORT_ORDER")}));
        Click(d.btnExit());
    });
}

TEST_F(FieldListTest, EmptyChoiceAndCancelKeepTheCallersList)
{
    // The unknown name is the marker: it survives only if the picker leaves the list alone, since
    // a rewritten list would lose it.
    const QStringList original{QStringLiteral("NAME"), QStringLiteral("NOT_A_COLUMN")};
    QStringList list = original;
    int result = Pick(QStringLiteral("TEA_CATEGORY"), list, [](TfrmFieldList& d) {
        Click(d.btnDelAll());
        Click(d.btnSelect());
    });
    // The result alone does not tell a caller that the list changed: OK with nothing chosen is
    // still Accepted.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(list, original);

    result = Pick(QStringLiteral("TEA_CATEGORY"), list, [](TfrmFieldList& d) {
        // Everything is chosen before Escape, so a cancel that wrote the list back would show.
        Click(d.btnInsAll());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(list, original);

    // With a column chosen, the name of no column is gone.
    Pick(QStringLiteral("TEA_CATEGORY"), list, [](TfrmFieldList& d) { Click(d.btnSelect()); });
    EXPECT_EQ(list, QStringList({QStringLiteral("NAME")}));
}

TEST_F(FieldListTest, EveryColumnListedStartsWithAllAvailable)
{
    QStringList list{QStringLiteral("CATEGORY_ID"), QStringLiteral("NAME"), QStringLiteral("PARENT_ID"),
                     QStringLiteral("SORT_ORDER")};
    Pick(QStringLiteral("TEA_CATEGORY"), list, [](TfrmFieldList& d) { Click(d.btnExit()); });
    // A list naming all four columns is treated like an empty one, so nothing starts on the chosen
    // side.
    EXPECT_EQ(initialChosen, QStringList());
    EXPECT_EQ(initialAvailable, list);
}

TEST_F(FieldListTest, QuotedLowerCaseNamesAreChosenAndHandedBackBare)
{
    owner->ExecuteSQL(QStringLiteral("CREATE TABLE PICK_T (\"id\" NUMBER, \"Full Name\" VARCHAR2(20), KANA "
                                     "VARCHAR2(20))"));
    // The quoted name has to match after its quotes are removed, and bare ID has to find the
    // lower-case column "id".
    QStringList list{QStringLiteral("\"Full Name\""), QStringLiteral("ID")};
    Pick(QStringLiteral("PICK_T"), list, [](TfrmFieldList& d) { Click(d.btnSelect()); });
    EXPECT_EQ(initialChosen, QStringList({QStringLiteral("id"), QStringLiteral("Full Name")}));
    // The names come back in column order and without quotes, so a caller that puts them into SQL
    // has to quote "id" and "Full Name" itself.
    EXPECT_EQ(list, QStringList({QStringLiteral("id"), QStringLiteral("Full Name")}));
}

TEST_F(FieldListTest, MissingTableGivesTwoEmptyLists)
{
    QStringList list{QStringLiteral("A")};
    // A table without columns still opens the dialog. OK then meets an empty choice, so the
    // caller's "A" is kept.
    Pick(QStringLiteral("NO_SUCH_TABLE"), list, [](TfrmFieldList& d) { Click(d.btnSelect()); });
    EXPECT_EQ(initialChosen, QStringList());
    EXPECT_EQ(initialAvailable, QStringList());
    EXPECT_EQ(list, QStringList({QStringLiteral("A")}));
}

TEST_F(FieldListTest, SearchSelectsTheNextMatchAndWarnsWhenNothingMatches)
{
    QStringList list;
    Pick(QStringLiteral("TEA_CATEGORY"), list, [](TfrmFieldList& d) {
        // The text is found inside a name and in any case: "_id" matches CATEGORY_ID and
        // PARENT_ID.
        QTest::keyClicks(d.txtAFind(), QStringLiteral("_id"));
        QTest::keyClick(d.txtAFind(), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(d.lstAll()->selectedItems().size(), 1);
        EXPECT_EQ(d.lstAll()->selectedItems()[0]->text(), QStringLiteral("CATEGORY_ID"));
        // The search goes on after the selected entry; starting from the top again would stop at
        // CATEGORY_ID a second time.
        Click(d.btnAFind());
        EXPECT_EQ(d.lstAll()->selectedItems()[0]->text(), QStringLiteral("PARENT_ID"));
        // The caller's list was empty, so the chosen side has no entries and NAME is not found
        // there, although it stands on the available side.
        QTest::keyClicks(d.txtSFind(), QStringLiteral("NAME"));
        QTest::keyClick(d.txtSFind(), Qt::Key_Return);
        Click(d.btnExit());
    });
    EXPECT_EQ(messages, QStringList({QStringLiteral("検索対象が見つかりませんでした。")}));
}

TEST_F(FieldListTest, WindowSizeIsKeptAndAMinimizedWindowComesBackNormal)
{
    QStringList list;
    Pick(QStringLiteral("TEA_CATEGORY"), list, [](TfrmFieldList& d) {
        d.resize(600, 450);
        Click(d.btnExit());
    });
    // The default of -1 differs from the values expected here, so a setting that was not written
    // on closing fails the check.
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("FIELDLIST"), QStringLiteral("WindowState"), -1), 0);
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("FIELDLIST"), QStringLiteral("Width"), -1), 600);
    EXPECT_EQ(GuiSettings::ReadInt(QStringLiteral("FIELDLIST"), QStringLiteral("Height"), -1), 450);

    // Puts in the stored state that must not be restored; the size saved by the first Pick still
    // has to apply.
    GuiSettings::WriteInt(QStringLiteral("FIELDLIST"), QStringLiteral("WindowState"), 1);
    Pick(QStringLiteral("TEA_CATEGORY"), list, [](TfrmFieldList& d) {
        EXPECT_FALSE(d.isMinimized());
        EXPECT_EQ(d.size(), QSize(600, 450));
        Click(d.btnExit());
    });
}

TEST_F(FieldListTest, ListsAndMoveButtonsFollowTheWindowSize)
{
    QStringList list;
    Pick(QStringLiteral("TEA_CATEGORY"), list, [](TfrmFieldList& d) {
        d.resize(700, 500);
        // Lets the resize and layout events run, so that the geometry read below is that of the
        // new size.
        QApplication::processEvents();
        // With a panel 690 wide, each list is (690 - 40) / 2 = 325 wide and the move buttons'
        // panel starts at 690 / 2 - 12 = 333.
        const int panel = d.lstAll()->parentWidget()->width();
        EXPECT_EQ(d.lstSelect()->width(), (panel - 40) / 2);
        EXPECT_EQ(d.lstAll()->width(), (panel - 40) / 2);
        EXPECT_EQ(d.btnIns()->parentWidget()->x(), panel / 2 - 12);
        EXPECT_EQ(d.btnExit()->x(), d.btnExit()->parentWidget()->width() / 2 + 2);
        // QRect::right() is the last pixel inside, so 1 is added to reach the edge. The gap of 4
        // lies around the middle: btnExit starts 2 to the right of it and btnSelect ends 2 to the
        // left.
        EXPECT_EQ(d.btnSelect()->geometry().right() + 1 + 4, d.btnExit()->x());
        Click(d.btnExit());
    });
}

} // namespace
