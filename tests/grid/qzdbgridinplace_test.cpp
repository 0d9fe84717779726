// The in-place editor: keys handed to the grid, record paste with its auto-commit bracket,
// copy and clear requests; on the sample database.

#include "gridfixture.h"

#include "common/qzoption.h"
#include "grid/qzdbgridcolumns.h"
#include "grid/qzdbgridinplace.h"
#include "platform/db/qzdberror.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QTest>

using namespace gridtest;

namespace {

// Fixture in which PAIR starts out empty and committed, is opened by openPairs(), and is shown in
// a grid whose in-place editor is visible and focused. The grid, the query and helpers such as
// pairs() and exec() are inherited; the tests drive the editor and read the outcome from the
// table, the query state or the grid's counters.
class InplaceEdit : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // The option is global to the application, so its value is kept here and put back in
        // TearDown(); otherwise the value set by the commit cases would leak into later tests.
        savedUpdateToCommit = AppOption.UpdateToCommit;
        exec("DELETE FROM PAIR");
        // Committed so that a rollback inside a test cannot bring old rows back, and so that a
        // second connection also sees the table empty.
        exec("COMMIT");
        openPairs();
        grid.show();
        editor = new TDBGridInplaceEdit(&grid);
        editor->show();
        editor->setFocus();
    }
    void TearDown() override
    {
        AppOption.UpdateToCommit = savedUpdateToCommit;
        GridFixture::TearDown();
    }

    // Goes through the application's clipboard, replacing its content, and calls the request
    // directly instead of sending a key. An exception from the request therefore reaches the
    // caller, which the refusal cases rely on.
    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        editor->pasteRequest();
    }

    bool savedUpdateToCommit = false;
    TDBGridInplaceEdit* editor = nullptr; // owned by the grid
};

} // namespace

TEST_F(InplaceEdit, PastedLinesBecomeRecordsAndAnEmptyOneWaitsInInsertMode)
{
    // There is no line break after the second line, yet both lines are posted and a third, empty
    // record is left in insert mode.
    paste("a\t1\r\nc\t2");
    EXPECT_EQ(query.state(), TDataSetState::dsInsert);
    EXPECT_TRUE(query.fieldByName("A").isNull());
    EXPECT_EQ(pairs(), QStringList({"a/1", "c/2"}));
    EXPECT_EQ(editor->text(), QString()) << "record text never lands in the edit box";
    query.cancel();
    EXPECT_EQ(query.recordCount(), 2);
}

TEST_F(InplaceEdit, ExtraValuesAreDroppedAndAWordIsPastedIntoTheBox)
{
    // Three values are given for the columns A and B, so the third has nowhere to go.
    paste("x\t7\textra\r\ny\t8\textra\r\n");
    EXPECT_EQ(pairs(), QStringList({"x/7", "y/8"}));
    // The paste left an empty record in insert mode; it is dropped first so that the next paste
    // starts from a browsing query.
    query.cancel();
    paste("word");
    EXPECT_EQ(editor->text(), "word");
    EXPECT_EQ(pairs(), QStringList({"x/7", "y/8"}));
}

TEST_F(InplaceEdit, QuotedValuesKeepTheirTabsLineBreaksAndQuotes)
{
    // The first value opens with a quote, so its doubled quotes shrink to one each and its tab
    // stays inside: it becomes say "hi", a tab, now. The second value keeps its CR LF. Reading
    // back by B, which is 1 and 2, fixes the order of the two.
    paste("\"say \"\"hi\"\"\tnow\"\t1\r\n\"two\r\nlines\"\t2\r\n");
    EXPECT_EQ(rows("SELECT A FROM PAIR ORDER BY B"), QStringList({"say \"hi\"\tnow", "two\r\nlines"}));
}

TEST_F(InplaceEdit, PasteFollowsUpdateToCommitAndSwitchesItOffAfterwardsEvenWhenAValueIsRefused)
{
    // A second session sees committed rows only, which is how the cases tell a committed first
    // record from one that is merely posted.
    auto other = connect("SCOTT");
    struct Case
    {
        const char* failure;
        QString text;
        bool updateToCommit;
        QStringList seenByOthers;
    };
    // The second line fails half way through the paste: its number cannot be converted, or
    // the server refuses its text as too long when the record is posted.
    const QString badNumber = "a\t1\r\nb\tnot-a-number\r\nc\t3\r\n";
    const QString tooLong = "a\t1\r\n" + QString(30, QLatin1Char('x')) + "\t2\r\nc\t3\r\n";
    const Case cases[] = {
        {"conversion, committing", badNumber, true, {"a/1"}},
        {"conversion, not committing", badNumber, false, {}},
        {"server, committing", tooLong, true, {"a/1"}},
        {"server, not committing", tooLong, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        AppOption.UpdateToCommit = c.updateToCommit;
        // The exception has to leave the paste, but auto-commit must be off and the controls
        // enabled again by then. The third line is never pasted: pairs() shows a/1 alone.
        EXPECT_THROW(paste(c.text), EDatabaseError);
        EXPECT_FALSE(main->autoCommit());
        EXPECT_FALSE(query.controlsDisabled());
        EXPECT_EQ(pairs(*other), c.seenByOthers);
        EXPECT_EQ(pairs(), QStringList({"a/1"})) << "the record before the failure stays, once";
        // Cleanup for the next case, in this order: cancel the record still pending, roll back an
        // a/1 that was not committed, delete and commit away one that was, then let the query read
        // the empty table.
        query.cancel();
        main->rollback();
        exec("DELETE FROM PAIR");
        exec("COMMIT");
        query.refresh();
    }
}

TEST_F(InplaceEdit, EnterAndSidewaysKeysWithTheWholeTextSelectedGoToTheGrid)
{
    editor->setText("abc");
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(grid.keys, QList<int>({Qt::Key_Left}));
    EXPECT_EQ(grid.editText(), "abc");

    editor->setText("xyz");
    // Setting the caret to 2 leaves nothing selected, so Left moves it to 1 and the grid's key
    // list stays at one entry. Return goes to the grid even so, and takes the text along.
    editor->setCursorPosition(2);
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(grid.keys.size(), 1) << "with the caret inside the text, Left moves the caret";
    EXPECT_EQ(editor->cursorPosition(), 1);

    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid.keys, QList<int>({Qt::Key_Left, Qt::Key_Return}));
    EXPECT_EQ(grid.editText(), "xyz");
}

TEST_F(InplaceEdit, CopyGoesToTheGridOnlyWhileRecordsAreSelected)
{
    editor->setText("plain");
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(grid.copies, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), "plain");

    exec("INSERT INTO PAIR (A, B) VALUES ('s', 1)");
    query.refresh();
    // With a record selected the same key no longer copies the text of the box but becomes a copy
    // request to the grid.
    grid.selectedRecords().setCurrentRowSelected(true);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(grid.copies, 1);
}

TEST_F(InplaceEdit, ClearDeletesTheSelectedRecordsWithoutAsking)
{
    for (int i = 1; i <= 4; ++i)
        exec(QStringLiteral("INSERT INTO PAIR (A, B) VALUES ('r%1', %1)").arg(i));
    exec("COMMIT");
    query.refresh();
    // Records 0, 1 and 3 are r1, r2 and r4. The gap matters: a deletion that lost track of
    // positions as records disappear would hit r3.
    select({0, 1, 3});
    editor->clearRequest();
    EXPECT_EQ(grid.selectedRecords().Count(), 0);
    EXPECT_EQ(pairs(), QStringList({"r3/3"}));
    EXPECT_EQ(query.recordCount(), 1);
}

TEST_F(InplaceEdit, AReadOnlyGridNeitherPastesNorClears)
{
    grid.setReadOnly(true);
    paste("a\t1\r\n");
    editor->clearRequest();
    EXPECT_EQ(pairs(), QStringList());
    EXPECT_EQ(query.state(), TDataSetState::dsBrowse);
}

TEST_F(InplaceEdit, TakesTheCurrentItemsSettingsAndOffersItsButton)
{
    exec("INSERT INTO PAIR (A, B) VALUES ('s', 1)");
    query.refresh();
    TDBGridColumns columns(&grid);
    TColumn& column = columns.AddDefaultColumn();
    column.SetField(&query.fieldByName("A"));
    QFont font = editor->font();
    // Made five points larger than the editor's own font, so the equality below can only hold if
    // the font was taken from the column.
    font.setPointSize(font.pointSize() + 5);
    column.setFont(font);
    grid.current = &column;
    grid.setEditText("s");

    grid.style = TEditStyle::esEllipsis;
    // The style and the current column are set directly on the test grid, so the editor is told
    // explicitly to read them again.
    editor->UpdateContents();
    EXPECT_EQ(editor->text(), "s");
    EXPECT_EQ(editor->font(), font);
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_TRUE(editor->editButton()->isVisible());
    editor->editButton()->trigger();
    EXPECT_EQ(grid.buttonClicks, 1);

    query.fieldByName("A").setReadOnly(true);
    grid.style = TEditStyle::esSimple;
    editor->UpdateContents();
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_FALSE(editor->editButton()->isVisible());
}

TEST_F(InplaceEdit, APickListEntryGoesIntoTheFieldOnlyWhenChosen)
{
    exec("INSERT INTO PAIR (A, B) VALUES ('s', 1)");
    query.refresh();
    TDBGridColumns columns(&grid);
    TColumn& column = columns.AddDefaultColumn();
    column.SetField(&query.fieldByName("A"));
    column.setPickList(QStringList({"green", "black", "oolong"}));
    column.setDropDownRows(2);
    grid.current = &column;
    grid.style = TEditStyle::esPickList;
    editor->UpdateContents();

    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->listVisible());
    EXPECT_EQ(editor->pickList()->count(), 3);
    // Closing with acceptance while no row is current must not write an empty value into the
    // field.
    editor->CloseUp(true);
    EXPECT_EQ(query.fieldByName("A").asString(), "s") << "no entry chosen: the field keeps its value";

    editor->DropDown();
    editor->pickList()->setCurrentRow(2);
    editor->CloseUp(true);
    EXPECT_FALSE(editor->listVisible());
    EXPECT_EQ(query.fieldByName("A").asString(), "oolong");
    EXPECT_EQ(editor->text(), "oolong");
    query.post();
    EXPECT_EQ(pairs(), QStringList({"oolong/1"}));
}

TEST_F(InplaceEdit, TheEditMenuSendsTheSameRequests)
{
    for (int i = 1; i <= 2; ++i)
        exec(QStringLiteral("INSERT INTO PAIR (A, B) VALUES ('r%1', %1)").arg(i));
    exec("COMMIT");
    query.refresh();
    std::unique_ptr<QMenu> menu(editor->createRequestMenu());
    // Finds the action by object name, not by its visible text, and returns false if there is
    // none, so the ASSERT_TRUE around each call reports a missing entry.
    const auto trigger = [&menu](const char* name) {
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                return action->trigger(), true;
        return false;
    };
    select({1});
    ASSERT_TRUE(trigger("edit-copy"));
    EXPECT_EQ(grid.copies, 1);
    ASSERT_TRUE(trigger("edit-delete"));
    EXPECT_EQ(pairs(), QStringList({"r1/1"}));
    QApplication::clipboard()->setText("p\t9\r\n");
    ASSERT_TRUE(trigger("edit-paste"));
    EXPECT_EQ(pairs(), QStringList({"r1/1", "p/9"}));
}
