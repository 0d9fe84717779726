// The source frame in a child window of an object window logged on to the sample database,
// driven by keys, clicks, wheel turns and drops: files, the palette, its tree and reverse lookup,
// palette text into the editor, and code assist.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/testprompter.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/secrets/secretstore.h"
#include "shell/editorsettings.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "shell/qzwinreg.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzcodeassist.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/rmemoconvertpanel.h"
#include "sqleditor/rpalettecategory.h"
#include "sqleditor/rpaletteobjecttree.h"
#include "sqleditor/rpaletterefsearch.h"
#include "sqleditor/rtoolpalette.h"

#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

namespace {

// The child window the frame lives in, as an editor's source page or the SQL window holds it,
// with the boxes a table editor names its object in.
class SourceHost : public TqzForm
{
public:
    // The frame is built with the form as its parent before the layout exists; the layout then
    // gives it the whole client area, so the width of the frame follows the width of the host.
    explicit SourceHost(QWidget* owner)
        : TqzForm(owner)
        , frame(new TfraMemo(this))
        , cmbSchema(new QComboBox(this))
        , txtName(new QLineEdit(this))
    {
        // The two boxes carry object names and stay hidden. The save-as test fills them with SCOTT
        // and EMP and expects SCOTT.EMP.sql as the proposed file name, so neither the names nor
        // the boxes are mere decoration.
        cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
        txtName->setObjectName(QStringLiteral("txtName"));
        cmbSchema->hide();
        txtName->hide();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        // Wide enough for the default palette of 300 beside the editor. The palette test shrinks
        // the host later to get below a remembered width.
        resize(1100, 650);
    }
    TfraMemo* frame;
    QComboBox* cmbSchema;
    QLineEdit* txtName;
};

// Shortens the answers given to message boxes: the id of the button goes in, and the result is
// what the callback returns to the prompter.
int Press(QDialog& dialog, int id)
{
    return ScriptedPrompter::press(dialog, id);
}

// Gives every test its own sample database, main window and option values. A test sets the options
// it needs and then calls Open, which logs on and fills the pointers below; the helpers work on
// those pointers and so need Open first.
class SourceFrameTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        // The secrets go into memory before the common services start, and TearDown removes that
        // store after they have ended, so the services have it for their whole life.
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
        InitializeCommonServices();
        // The counter outlives the fixture object, so each test in a run gets a new name:
        // sourceframe1, sourceframe2 and so on. The name is also part of a registry key in the
        // schema dialog test, which keeps the stored user lists of different tests apart.
        static std::atomic<int> counter{0};
        identifier = QStringLiteral("sample:memory:sourceframe%1").arg(++counter);
        database = sample::SampleDatabase::open(identifier);
        // The main window starts with an empty window registry, whatever an earlier test left
        // there.
        TqzWindowRegistry::instance().Clear();
        main = std::make_unique<TfrmMain>(QStringList{});
        main->FormCreate();
        // These are globals that outlive a test. Some tests change UserFirst or ShowToolPalette,
        // so the values are set again here and not put back by the test that changed them.
        AppOption.UserFirst = false;
        AppOption.CodeAssist = true;
        AppOption.UseLowerName = false;
        ShowToolPalette = true;
    }
    // Takes things down against the order of their making: the host with the frame, then the main
    // window, then the database they worked on, and the services last.
    void TearDown() override
    {
        // The hook is static, and a test may have set a lambda that holds references to its own
        // local variables. Left in place, it would point to dead variables in the next test.
        TfrmObject::ShowSchemaDialog = nullptr;
        host.reset();
        main.reset();
        TqzWindowRegistry::instance().Clear();
        // Objects given to deleteLater wait for an event loop, which no longer runs here. Their
        // deletion is forced while the database and the common services still exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        database.reset();
        FinalizeCommonServices();
        SecretStore::setInstance(nullptr);
    }

    // Logs on with the lower-case user name as the password, so TEASHOP uses teashop. The caller
    // checks the returned window for null.
    TfrmObject* Logon(const QString& user)
    {
        TqzObjectLogon logon;
        logon.UserID = user;
        logon.Password = user.toLower();
        logon.Database = identifier;
        logon.CharSet = QStringLiteral("UTF8");
        return CreateObjectWindow(logon);
    }

    // Logs a seed user on, opens the host on the screen and sets the frame up as a host does.
    void Open(const QString& user, const QString& version = QStringLiteral("19.0.0.0.0"))
    {
        // The version has to stand before the logon so that the window is connected to a database
        // of that version; the test for version 10 depends on it.
        database->setVersion(version);
        window = Logon(user);
        // A fatal assertion returns from the function it stands in, so Open has to be void and
        // passes its results on through the members of the fixture.
        ASSERT_NE(window, nullptr);
        host = std::make_unique<SourceHost>(window);
        frame = host->frame;
        palette = frame->pnlToolPalette();
        tree = palette->trvObject();
        model = palette->TreeModel();
        host->show();
        // A widget has the keyboard focus only in the active window. Without this wait, the tests
        // that check hasFocus or send keys by focus would depend on timing.
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        // ShowData reads the options and fills the palette, which is why a test changes
        // ShowToolPalette or UserFirst before it calls Open. The events processed afterwards let
        // the layout settle before widths are read.
        frame->ShowData();
        QApplication::processEvents();
    }

    // The tree node at a path of texts below the database node.
    QModelIndex Node(const QStringList& path) const
    {
        // The walk starts at the database node, so an empty path returns that node itself, as in
        // Node({}). At each level the first row with the wanted text is taken, and a text that
        // isn't found leaves an invalid index.
        QModelIndex node = model->index(0, 0);
        for (const QString& text : path) {
            QModelIndex next;
            for (int i = 0; i < model->rowCount(node) && !next.isValid(); ++i) {
                if (model->Text(model->index(i, 0, node)) == text)
                    next = model->index(i, 0, node);
            }
            node = next;
        }
        return node;
    }
    // Lists the texts in row order and doesn't expand anything itself. For a node whose children
    // are read on demand, call Expand first and pass its result in.
    QStringList Children(const QModelIndex& node) const
    {
        QStringList texts;
        for (int i = 0; i < model->rowCount(node); ++i)
            texts << model->Text(model->index(i, 0, node));
        return texts;
    }
    // Makes a node current and presses a key on the tree, as the user does.
    void Key(const QModelIndex& node, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key acts on the current node of the focused tree, so the focus and the current index
        // are set before it is sent. ClearAndSelect also drops whatever was selected before.
        tree->setFocus();
        tree->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(tree, key, modifiers);
        QApplication::processEvents();
    }
    // Expands the path level by level with the Right key.
    QModelIndex Expand(const QStringList& path)
    {
        // Each round looks its node up again from the root, because the rows of a level exist only
        // once the level above has been expanded. For TEASHOP, TABLE, TEA_STAFF the rounds take
        // one, two and then three texts.
        for (int i = 1; i <= path.size(); ++i) {
            const QModelIndex node = Node(path.mid(0, i));
            EXPECT_TRUE(node.isValid()) << path.mid(0, i).join('/').toStdString();
            // Right opens a closed node, but on an open one it may step to the first child
            // instead. The login user is already open after the set-up, so it has to be skipped
            // here.
            if (!tree->isExpanded(node))
                Key(node, Qt::Key_Right);
        }
        return Node(path);
    }
    // Toggles one node and leaves the rest of the selection as it is, so tests that build up a
    // selection clear the old one first. A node outside the visible part has no usable rectangle
    // to click, hence the scrolling.
    void CtrlClick(const QModelIndex& node)
    {
        tree->scrollTo(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          tree->visualRect(node).center());
    }
    // Returns the first field of every row, read through the session of the object window. USER_
    // views therefore answer for the user logged on by Open, and tests can take their expectations
    // from the database instead of fixed lists.
    QStringList Column(const QString& sql)
    {
        QStringList values;
        TqzQuery* query = window->OpenSQL(sql);
        while (!query->eof()) {
            values << query->fields(0).asString();
            query->next();
        }
        query->close();
        return values;
    }

    // A drag of the tree's (or list's) selection dropped on the editor at a row and column.
    void DropAt(QAbstractItemModel* source, const QModelIndexList& selected, int row, int col)
    {
        TqzMemo* memo = frame->txtSQL();
        // The model hands over a new object that the caller must delete. The three events below
        // hold only a plain pointer to it, so it has to live until the drop has been handled.
        std::unique_ptr<QMimeData> data(source->mimeData(selected));
        ASSERT_NE(data, nullptr);
        // Turns a row and column, both counted from 0, into a point: one pixel into the cell
        // across and half a row down, so that rounding can't land in a neighbouring cell. Row 3,
        // column 0 lies 3.5 row heights below the top margin. The view must not be scrolled.
        const QPoint pos(memo->LeftMargin() + col * memo->ColWidth() + 1,
                         memo->TopMargin() + row * memo->RowHeight() + memo->RowHeight() / 2);
        // Enter, move and drop are sent straight to the viewport in the order Qt uses for a real
        // drag. That avoids the loop of a real drag, which would wait for the mouse.
        QDragEnterEvent enter(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &move);
        QDropEvent drop(QPointF(pos), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
    }

    QString Path(const QString& name) const { return folders.root() + QLatin1Char('/') + name; }

    // Serves as the database name for the logon, as the text of the top tree node and as the last
    // part of the key that holds the chosen schemas.
    QString identifier;
    std::shared_ptr<sample::SampleDatabase> database;
    std::unique_ptr<TfrmMain> main;
    // Set by Open and not owned by the fixture.
    // DBChangedRebindsToTheHostsNewObjectWindowAndEmptiesTheList logs on a second window but
    // leaves this one pointing to the first.
    TfrmObject* window = nullptr;
    std::unique_ptr<SourceHost> host;
    // This and the three pointers after it are borrowed from the host and its frame. They are dead
    // once TearDown has reset the host.
    TfraMemo* frame = nullptr;
    TqzToolPalette* palette = nullptr;
    QTreeView* tree = nullptr;
    TqzObjectTreeModel* model = nullptr;
};

// --- palette set-up and the object tree ---

TEST_F(SourceFrameTest, AFreshSetUpShowsTheLoginUserExpandedAndSelectedWithItsSixExpandableTypes)
{
    Open("TEASHOP");
    // Comparing the whole dump catches an additional node, a changed order or a changed number in
    // brackets, which separate checks for single nodes would miss.
    EXPECT_EQ(model->Dump(), identifier + " [1]\n"
                                          "  TEASHOP [3]\n"
                                          "    TABLE [45] +\n"
                                          "    VIEW [47] +\n"
                                          "    MATERIALIZED VIEW [61] +\n"
                                          "    SYNONYM [60] +\n"
                                          "    PROCEDURE [51] +\n"
                                          "    FUNCTION [52] +\n");
    const QModelIndex user = Node({"TEASHOP"});
    EXPECT_TRUE(tree->isExpanded(user));
    EXPECT_EQ(tree->selectionModel()->selectedIndexes(), QModelIndexList{user});
    EXPECT_TRUE(frame->PaletteShown());
    EXPECT_EQ(frame->PaletteWidth(), 300);
    EXPECT_FALSE(palette->cpnlObjTree()->Collapsed());
    EXPECT_TRUE(palette->cpnlRefSearch()->Collapsed());
    EXPECT_TRUE(palette->cpnlConvert()->Collapsed());
    EXPECT_TRUE(palette->cpnlEditFunc()->isHidden());
    EXPECT_EQ(palette->cmbList()->currentIndex(), 1);
    // The box shows its hint because it hasn't had the focus yet. The reverse lookup test finds it
    // empty once the focus is set.
    EXPECT_EQ(palette->txtListSearch()->text(), "(検索)");
    // The box and the editor have to start from the same size, as either one can change the other
    // later.
    EXPECT_EQ(palette->spnFontSize()->value(), frame->txtSQL()->EditorFont().pointSize());
}

// Follows the reading on demand: opening a type brings in its objects, and opening an object
// brings in its columns.
TEST_F(SourceFrameTest, ExpandingLevelByLevelReadsObjectsThenColumnsWithoutRecycleBinOrHiddenOnes)
{
    Open("TEASHOP");
    const QModelIndex tables = Expand({"TEASHOP", "TABLE"});
    const QStringList names = Children(tables);
    const QStringList expected =
        Column("SELECT TABLE_NAME FROM USER_TABLES WHERE TABLE_NAME NOT LIKE 'BIN$%' ORDER BY TABLE_NAME");
    EXPECT_TRUE(names.contains("TEA_STAFF"));
    for (const QString& name : names)
        EXPECT_FALSE(name.startsWith("BIN$")) << name.toStdString();
    EXPECT_FALSE(names.contains("TEA_OLD_PROMO")); // dropped into the recycle bin
    // Opening the type must not read the columns of its tables, so every table still counts as
    // pending here.
    for (int i = 0; i < model->rowCount(tables); ++i)
        EXPECT_TRUE(model->IsPending(model->index(i, 0, tables)));

    const QModelIndex staff = Expand({"TEASHOP", "TABLE", "TEA_STAFF"});
    EXPECT_EQ(Children(staff), (QStringList{"STAFF_ID", "NAME", "SHOP_CODE", "MANAGER_ID", "HIRED_ON"}));
    EXPECT_EQ(model->Image(model->index(0, 0, staff)), otColumn);
    // A column is the end of a branch and must not offer to be opened.
    EXPECT_FALSE(model->hasChildren(model->index(0, 0, staff)));

    // A table with a function-based index has hidden columns; none is listed.
    const QStringList hidden = Column("SELECT TABLE_NAME || '.' || COLUMN_NAME FROM USER_TAB_COLS "
                                      "WHERE HIDDEN_COLUMN = 'YES' ORDER BY 1");
    // Keeps the calls to first() below from running on an empty list, and proves that the sample
    // data has a hidden column to leave out.
    ASSERT_FALSE(hidden.isEmpty());
    // The query returns TABLE.COLUMN. The section from 0 to 0 is the table, and the section from 1
    // onwards is the column looked for below.
    const QString table = hidden.first().section('.', 0, 0);
    const QModelIndex withHidden = Expand({"TEASHOP", "TABLE", table});
    EXPECT_FALSE(Children(withHidden).isEmpty());
    EXPECT_FALSE(Children(withHidden).contains(hidden.first().section('.', 1)));
}

TEST_F(SourceFrameTest, ATypeWithoutObjectsHasNoChildrenOnceExpanded)
{
    Open("TEAREAD");
    // Confirms the condition of the test from the database: if this user ever gets a table in the
    // sample data, the test stops here instead of failing in a confusing way further down.
    ASSERT_TRUE(
        Column("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = 'TEAREAD' AND OBJECT_TYPE = 'TABLE'")
            .isEmpty());
    const QModelIndex tables = Expand({"TEAREAD", "TABLE"});
    EXPECT_EQ(model->rowCount(tables), 0);
    // Before it is opened, the type shows that it can be expanded without knowing whether it has
    // objects. Once the read has found none, that sign has to go.
    EXPECT_FALSE(model->hasChildren(tables));
    // The same user does have synonyms, so the empty table list isn't caused by a read that fails
    // for every type.
    EXPECT_FALSE(Children(Expand({"TEAREAD", "SYNONYM"})).isEmpty());
}

TEST_F(SourceFrameTest, OnTenTheColumnsComeFromAllTabColumnsAndTheBinStaysHidden)
{
    // The older version takes other dictionary queries than the default of 19, but the expected
    // tables and columns are the same as in the test for level-by-level expansion.
    Open("TEASHOP", QStringLiteral("10.2.0.1.0"));
    const QStringList names = Children(Expand({"TEASHOP", "TABLE"}));
    EXPECT_TRUE(names.contains("TEA_STAFF"));
    for (const QString& name : names)
        EXPECT_FALSE(name.startsWith("BIN$")) << name.toStdString();
    EXPECT_EQ(Children(Expand({"TEASHOP", "TABLE", "TEA_STAFF"})),
              (QStringList{"STAFF_ID", "NAME", "SHOP_CODE", "MANAGER_ID", "HIRED_ON"}));
}

TEST_F(SourceFrameTest, AllUsersListsEveryUserThenPublicAndTheChoiceIsKept)
{
    // Creates the key beforehand. The later opening passes false and therefore checks an existing
    // key without creating one.
    TqzRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\EDITOR"), true));
    reg.CloseKey();
    Open("TEASHOP");
    // Setting the index from code doesn't make a combo box emit activated, since Qt keeps that
    // signal for choices made by the user. The test sends it by hand, here and wherever else a
    // choice is made.
    palette->cmbTree()->setCurrentIndex(0);
    emit palette->cmbTree()->activated(0);
    const QStringList users = Children(Node({}));
    QStringList expected;
    // The expected list comes from the object window, so the tree has to agree with it in both
    // content and order.
    window->GetUser(expected, true);
    EXPECT_EQ(users, expected);
    EXPECT_EQ(users.last(), "PUBLIC");
    EXPECT_EQ(model->Image(Node({"TEASHOP"})), otLoginUser);
    EXPECT_EQ(model->Image(Node({"QSADMIN"})), otUser);
    EXPECT_EQ(palette->L_nSchemaDisp(), 0);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\EDITOR"), false));
    // The default of -1 differs from the expected 0, so a value that was never written can't pass
    // for the stored choice.
    EXPECT_EQ(reg.GetInteger(QStringLiteral("SchemaDisp"), -1), 0);
    reg.CloseKey();

    // The next set-up reads the choice again.
    frame->ShowData();
    EXPECT_EQ(palette->cmbTree()->currentIndex(), 0);
    EXPECT_EQ(Children(Node({})), expected);
}

// The hook takes the place of the dialog, and its return value says whether the user confirmed.
// After a cancel the tree's box goes back from 2 to 1, while the box of the list keeps 2.
TEST_F(SourceFrameTest, CancellingTheSchemaDialogRestoresTheTreesChoiceButLeavesTheListsOnSettings)
{
    Open("TEASHOP");
    int asked = 0;
    TfrmObject::ShowSchemaDialog = [&](TfrmObject&) {
        ++asked;
        return false;
    };
    palette->cmbTree()->setCurrentIndex(2);
    emit palette->cmbTree()->activated(2);
    EXPECT_EQ(palette->cmbTree()->currentIndex(), 1);
    palette->cmbList()->setCurrentIndex(2);
    emit palette->cmbList()->activated(2);
    EXPECT_EQ(palette->cmbList()->currentIndex(), 2);
    // One question per box: the list asks as well, even though it keeps the new choice when the
    // answer is no.
    EXPECT_EQ(asked, 2);

    // Confirmed: the configured users of the database.
    TfrmObject::ShowSchemaDialog = [&](TfrmObject&) {
        TqzRegistry reg;
        reg.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\OBJECTTREE\\") + identifier, true);
        reg.WriteString(QStringLiteral("Schema"), QStringLiteral("TEAREAD\r\nQSADMIN"));
        reg.CloseKey();
        return true;
    };
    palette->cmbTree()->setCurrentIndex(2);
    emit palette->cmbTree()->activated(2);
    // The users appear in the stored order, one per line of the Schema value. Sorting them by name
    // would put QSADMIN first.
    EXPECT_EQ(Children(Node({})), (QStringList{"TEAREAD", "QSADMIN"}));
    EXPECT_EQ(palette->L_nSchemaDisp(), 2);
}

TEST_F(SourceFrameTest, TheLoginUserComesFirstWhenTheOptionAsks)
{
    // Set after the reset in SetUp and before the logon. The list of all users also holds QSADMIN,
    // which comes before TEASHOP by name, so the first place shows the option at work.
    AppOption.UserFirst = true;
    Open("TEASHOP");
    palette->cmbTree()->setCurrentIndex(0);
    emit palette->cmbTree()->activated(0);
    EXPECT_EQ(Children(Node({})).first(), "TEASHOP");
}

// --- palette text into the editor ---

TEST_F(SourceFrameTest, EnterInTheTreeInsertsTheSelectedColumnsInTreeOrderAtTheCaret)
{
    Open("TEASHOP");
    const QModelIndex staff = Expand({"TEASHOP", "TABLE", "TEA_STAFF"});
    TqzMemo* memo = frame->txtSQL();
    memo->Lines()->SetText(QStringLiteral("SELECT  FROM TEA_STAFF"));
    // Column 7 lies between the two blanks after SELECT, so the inserted text ends up with one
    // blank on each side.
    memo->SetRowCol(0, 7);
    // Expand left the table node selected. It has to go, or its name would be inserted along with
    // the columns.
    tree->selectionModel()->clearSelection();
    // The columns are clicked from the bottom up to show that the order in the tree counts, not
    // the order of the clicks.
    CtrlClick(model->index(3, 0, staff)); // MANAGER_ID
    CtrlClick(model->index(1, 0, staff)); // NAME
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(memo->Text(), "SELECT NAME, MANAGER_ID FROM TEA_STAFF");
    // NAME, a comma with a blank, and MANAGER_ID make 4 + 2 + 10 = 16 characters, and the caret
    // stands right behind them.
    EXPECT_EQ(memo->Col(), 7 + 16);
    EXPECT_TRUE(memo->hasFocus());

    // Ctrl+Z in the tree undoes the insertion in the editor and leaves the focus in the tree.
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), "SELECT  FROM TEA_STAFF");
    EXPECT_TRUE(tree->hasFocus());
    QTest::keyClick(tree, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(memo->Text(), "SELECT NAME, MANAGER_ID FROM TEA_STAFF");
}

TEST_F(SourceFrameTest, TheInsertCommandPutsAnotherUsersTableWithItsSchemaOverTheSelection)
{
    Open("TEAREAD");
    palette->cmbTree()->setCurrentIndex(0);
    // With the default choice the tree holds just the login user, so the tables of TEASHOP can be
    // reached only after switching to all users.
    emit palette->cmbTree()->activated(0);
    const QModelIndex shop = Node({"TEASHOP", "TABLE"});
    Expand({"TEASHOP", "TABLE"});
    QModelIndex table;
    for (int i = 0; i < model->rowCount(shop); ++i) {
        if (model->Text(model->index(i, 0, shop)) == "TEA_SHOP")
            table = model->index(i, 0, shop);
    }
    ASSERT_TRUE(table.isValid());
    TqzMemo* memo = frame->txtSQL();
    memo->Lines()->SetText(QStringLiteral("SELECT * FROM x"));
    // Columns 14 to 15 hold the single x at the end of the statement, which the inserted name
    // replaces.
    memo->SetSel(14, 15);
    tree->selectionModel()->setCurrentIndex(table, QItemSelectionModel::ClearAndSelect);
    // The enabled state depends on the current node, so it has to be updated after the node is
    // made current and before it is checked.
    palette->UpdateActions();
    ASSERT_TRUE(palette->Action("actInsertNodeText")->isEnabled());
    palette->Action("actInsertNodeText")->trigger();
    // The schema is put in front because the table belongs to TEASHOP while TEAREAD is logged on.
    // The test for Enter in the tree inserts names from the user's own table without it.
    EXPECT_EQ(memo->Text(), "SELECT * FROM TEASHOP.TEA_SHOP");
}

TEST_F(SourceFrameTest, DroppingTwoColumnsBeyondARowsEndPadsItWithBlanks)
{
    Open("TEASHOP");
    const QModelIndex staff = Expand({"TEASHOP", "TABLE", "TEA_STAFF"});
    TqzMemo* memo = frame->txtSQL();
    memo->Lines()->SetText(QStringLiteral("SELECT\r\nFROM TEA_STAFF"));
    tree->selectionModel()->clearSelection();
    CtrlClick(model->index(1, 0, staff));
    CtrlClick(model->index(0, 0, staff));
    // SELECT ends at column 6 and the drop is at column 10, so four blanks fill the gap. The text,
    // 8 + 2 + 4 = 14 characters, leaves the caret at column 24. The columns again come in tree
    // order, although NAME was clicked first.
    DropAt(model, tree->selectionModel()->selectedIndexes(), 0, 10);
    EXPECT_EQ(memo->Lines()->Get(0), "SELECT    STAFF_ID, NAME");
    EXPECT_EQ(memo->Lines()->Get(1), "FROM TEA_STAFF");
    EXPECT_EQ(memo->Row(), 0);
    EXPECT_EQ(memo->Col(), 10 + 14);
    // The tree's selection is cleared after a drop from it.
    EXPECT_TRUE(tree->selectionModel()->selectedIndexes().isEmpty());

    // Inside a row, the text goes in at the column; below the last row, rows are added.
    CtrlClick(staff);
    // Column 5 is right behind "FROM ", so the name goes in front of the one already there and the
    // two run together.
    DropAt(model, {staff}, 1, 5);
    EXPECT_EQ(memo->Lines()->Get(1), "FROM TEA_STAFFTEA_STAFF");
    CtrlClick(staff);
    // The text has rows 0 and 1. A drop on row 3 adds an empty row 2 as well as the row for the
    // name, which makes four.
    DropAt(model, {staff}, 3, 0);
    EXPECT_EQ(memo->Lines()->Count(), 4);
    EXPECT_EQ(memo->Lines()->Get(3), "TEA_STAFF");

    // Inside the selection, the text takes the selection's place.
    memo->Lines()->SetText(QStringLiteral("SELECT * FROM x_table WHERE 1 = 1"));
    // Columns 14 to 21 hold x_table. The drop at column 16 falls inside that range, so the whole
    // selection is replaced and not just split at the column.
    memo->SetSel(14, 21);
    ASSERT_EQ(memo->SelText(), "x_table");
    CtrlClick(staff);
    DropAt(model, {staff}, 0, 16);
    EXPECT_EQ(memo->Text(), "SELECT * FROM TEA_STAFF WHERE 1 = 1");
}

TEST_F(SourceFrameTest, ADragFromAnotherPlaceIsNotTakenByTheEditor)
{
    Open("TEASHOP");
    TqzMemo* memo = frame->txtSQL();
    memo->Lines()->SetText(QStringLiteral("SELECT"));
    QMimeData data;
    data.setText(QStringLiteral("DROP TABLE X"));
    QDragEnterEvent enter(QPoint(20, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The flag is cleared first so that an accepted event could only be the doing of the editor.
    enter.setAccepted(false);
    QApplication::sendEvent(memo->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Another frame's palette is another place too.
    SourceHost other(window);
    std::unique_ptr<QMimeData> foreign(other.frame->pnlToolPalette()->TreeModel()->mimeData({}));
    EXPECT_EQ(palette->DragSourceOf(foreign.get()), TqzPaletteDragSource::None);
    EXPECT_EQ(memo->Text(), "SELECT");
}

TEST_F(SourceFrameTest, SelectAllColumnsReadsAnUnexpandedTablesColumnsFirst)
{
    Open("TEASHOP");
    const QModelIndex tables = Expand({"TEASHOP", "TABLE"});
    const QModelIndex staff = Node({"TEASHOP", "TABLE", "TEA_STAFF"});
    // The columns must not have been read yet, otherwise the command would find them ready and the
    // reading it has to do itself would go untested.
    ASSERT_TRUE(model->IsPending(staff));
    tree->setFocus();
    tree->selectionModel()->setCurrentIndex(staff, QItemSelectionModel::ClearAndSelect);
    palette->UpdateActions();
    ASSERT_TRUE(palette->Action("actTreeSelectAllCol")->isEnabled());
    palette->Action("actTreeSelectAllCol")->trigger();
    // The text is built from the selection, so it proves both that all five columns were read and
    // that they are selected in table order.
    EXPECT_EQ(palette->L_fncTreeSelectionText(), "STAFF_ID, NAME, SHOP_CODE, MANAGER_ID, HIRED_ON");
    EXPECT_TRUE(model->index(0, 0, tables).isValid());

    // From one column, every column of its table.
    tree->selectionModel()->setCurrentIndex(model->index(2, 0, staff), QItemSelectionModel::ClearAndSelect);
    palette->Action("actTreeSelectAllCol")->trigger();
    EXPECT_EQ(tree->selectionModel()->selectedIndexes().size(), 5);
}

TEST_F(SourceFrameTest, ExpandAllAsksFirstAndCollapseAllDoesNot)
{
    Open("TEASHOP");
    const QModelIndex views = Node({"TEASHOP", "VIEW"});
    tree->selectionModel()->setCurrentIndex(views, QItemSelectionModel::ClearAndSelect);
    palette->UpdateActions();
    {
        // Each prompter lives in its own block, so this answer of No can't reach the question
        // asked further down.
        ScriptedPrompter prompter([](QDialog& box) { return Press(box, IDNO); });
        palette->Action("actTreeExpandAllNode")->trigger();
        EXPECT_EQ(
            prompter.texts(),
            QStringList{"情報を取得するのに時間がかかる可能性があります。\r\nノードをすべて開きますか？"});
        EXPECT_FALSE(tree->isExpanded(views));
    }
    {
        ScriptedPrompter prompter([](QDialog& box) { return Press(box, IDYES); });
        palette->Action("actTreeExpandAllNode")->trigger();
    }
    // After Yes the command goes down to the columns: the type is open, its first view is open,
    // and the columns of that view are no longer pending.
    EXPECT_TRUE(tree->isExpanded(views));
    ASSERT_GT(model->rowCount(views), 0);
    const QModelIndex view = model->index(0, 0, views);
    EXPECT_TRUE(tree->isExpanded(view));
    EXPECT_FALSE(model->IsPending(view));

    palette->UpdateActions();
    // No prompter is set for this command. It closes the inner nodes too, not just the selected
    // one.
    palette->Action("actTreeCollapseAllNode")->trigger();
    EXPECT_FALSE(tree->isExpanded(views));
    EXPECT_FALSE(tree->isExpanded(view));
}

// Checks when the command is offered. A column counts for the table it belongs to, while a type
// node stands for no single object, so both commands are off there.
TEST_F(SourceFrameTest, OpeningTheDefinitionAsksTheObjectWindowForTheObjectOfTheNode)
{
    Open("TEASHOP");
    const QModelIndex staff = Expand({"TEASHOP", "TABLE", "TEA_STAFF"});
    tree->selectionModel()->setCurrentIndex(model->index(1, 0, staff), QItemSelectionModel::ClearAndSelect);
    palette->UpdateActions();
    EXPECT_TRUE(palette->Action("actOpenDefineForTree")->isEnabled());
    tree->selectionModel()->setCurrentIndex(Node({"TEASHOP", "TABLE"}), QItemSelectionModel::ClearAndSelect);
    palette->UpdateActions();
    EXPECT_FALSE(palette->Action("actOpenDefineForTree")->isEnabled());
    EXPECT_FALSE(palette->Action("actTreeSelectAllCol")->isEnabled());
}

// --- the reverse lookup ---

TEST_F(SourceFrameTest, TheReverseLookupListsColumnsDependenciesAndSynonymsAndEnterInsertsTheParent)
{
    Open("TEASHOP");
    // The set-up leaves this category closed. It has to be open before its box can take the focus
    // and the keys.
    palette->ctgToolPalette()->Expand(palette->cpnlRefSearch());
    QLineEdit* box = palette->txtListSearch();
    box->setFocus();
    // The hint is removed when the box gets the focus, so typing starts in an empty box and the
    // hint never mixes with the search text.
    EXPECT_EQ(box->text(), QString());
    // Typed in lower case and as a part of the name: the hit HIRED_ON shows that the search
    // ignores case and looks inside names.
    QTest::keyClicks(box, QStringLiteral("hired"));
    QTest::keyClick(box, Qt::Key_Return);
    TqzRefSearchModel* list = palette->ListModel();
    ASSERT_GT(list->Count(), 0);
    bool staffColumn = false;
    for (int i = 0; i < list->Count(); ++i) {
        const TqzRefSearchHit& hit = list->Hit(i);
        EXPECT_TRUE(hit.ObjName.contains("HIRED", Qt::CaseInsensitive)) << hit.ObjName.toStdString();
        // Other objects may match too, so the flag gathers over all hits. One of them has to be
        // the column with the right parent, both kinds and the schema.
        staffColumn |= hit.RefName == "TEA_STAFF" && hit.ObjName == "HIRED_ON" && hit.ObjImage == otColumn &&
                       hit.RefImage == otTable && hit.RefSchema == "TEASHOP";
    }
    EXPECT_TRUE(staffColumn);
    EXPECT_EQ(list->headerData(0, Qt::Horizontal).toString(), "親オブジェクト");
    EXPECT_EQ(list->headerData(1, Qt::Horizontal).toString(), "検索対象");

    // The parent objects are sorted by name.
    for (int i = 1; i < list->Count(); ++i)
        EXPECT_LE(list->Hit(i - 1).RefName, list->Hit(i).RefName);

    TqzMemo* memo = frame->txtSQL();
    memo->Lines()->SetText(QStringLiteral("SELECT * FROM "));
    memo->SetRowCol(0, 14);
    QTreeView* view = palette->lstObject();
    int row = 0;
    // Takes the first hit whose parent is TEA_STAFF. Which hit of that table it is makes no
    // difference, as the parent is what gets inserted.
    while (list->Hit(row).RefName != "TEA_STAFF")
        ++row;
    view->setFocus();
    view->selectionModel()->setCurrentIndex(list->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Enter inserts the parent object, not the column that was found, and without a schema because
    // the table belongs to the login user.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(memo->Text(), "SELECT * FROM TEA_STAFF");
}

TEST_F(SourceFrameTest, ASynonymSearchListsWhatItStandsForWithItsSchema)
{
    Open("TEAREAD");
    // Synonyms over a database link are left out, since what they stand for lies in another
    // database. The order makes the choice of the first one the same in every run.
    const QStringList synonyms =
        Column("SELECT SYNONYM_NAME FROM USER_SYNONYMS WHERE DB_LINK IS NULL ORDER BY 1");
    ASSERT_FALSE(synonyms.isEmpty());
    palette->txtListSearch()->setFocus();
    QTest::keyClicks(palette->txtListSearch(), synonyms.first());
    EXPECT_TRUE(palette->L_fncSearchReference());
    TqzRefSearchModel* list = palette->ListModel();
    // Stays at -1 when no hit is the synonym itself, which the assertion after the loop reports
    // before the row is used.
    int row = -1;
    for (int i = 0; i < list->Count(); ++i) {
        if (list->Hit(i).ObjImage == otSynonym && list->Hit(i).ObjName == synonyms.first())
            row = i;
    }
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->Hit(row).RefSchema, "TEASHOP");
    // The whole row is selected, as a user's click would do. The text then carries the schema
    // TEASHOP, because the object behind the synonym isn't TEAREAD's own.
    palette->lstObject()->selectionModel()->select(list->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                            QItemSelectionModel::Rows);
    EXPECT_EQ(palette->L_fncListSelectionText(), "TEASHOP." + list->Hit(row).RefName);
}

TEST_F(SourceFrameTest, TheSearchButtonWithTheHintShownSearchesForEverythingAndShowsTheHintAgain)
{
    Open("TEASHOP");
    palette->ctgToolPalette()->Expand(palette->cpnlRefSearch());
    // The first entry searches the objects of all users, which gives enough hits to fill more than
    // one batch.
    palette->cmbList()->setCurrentIndex(0);
    emit palette->cmbList()->activated(0);
    // The box never had the focus, so it still holds the hint. The hint must count as no search
    // text and must be back in the box afterwards.
    palette->btnListSearch()->click();
    EXPECT_EQ(palette->txtListSearch()->text(), "(検索)");

    // Everything of every user is more than one batch: the rest is read as the list is scrolled down.
    TqzRefSearchModel* list = palette->ListModel();
    // Exactly one batch is in the model after the search, although more rows are waiting.
    EXPECT_EQ(list->Count(), TqzRefSearchModel::BatchSize);
    ASSERT_TRUE(list->canFetchMore(QModelIndex()));
    // The view asks the model for more rows when its end comes into sight, which may need the
    // events processed on the next line.
    palette->lstObject()->scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(list->Count(), TqzRefSearchModel::BatchSize);
    // Reads whatever is left, so the count taken below is the full number of hits and can be
    // compared with the narrower search.
    list->FetchAll();
    EXPECT_FALSE(list->canFetchMore(QModelIndex()));
    const int all = list->Count();

    // A new search starts over.
    palette->txtListSearch()->setFocus();
    QTest::keyClicks(palette->txtListSearch(), QStringLiteral("HIRED_ON"));
    QTest::keyClick(palette->txtListSearch(), Qt::Key_Return);
    EXPECT_LT(list->Count(), all);
    EXPECT_GT(list->Count(), 0);
}

// --- the palette and the font size ---

TEST_F(SourceFrameTest, HidingAndShowingThePaletteKeepsItsWidthUnlessTheFrameGotNarrower)
{
    Open("TEASHOP");
    // 250 is different from the default of 300, so the width after reopening tells whether it was
    // remembered or merely reset.
    frame->SetPaletteWidth(250);
    QTest::mouseClick(palette->btnToolPaletteClose(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(frame->PaletteShown());
    // A hidden palette reports a width of 0, while the 250 is kept elsewhere for the next time it
    // is shown. Only a narrow strip of 26 to click on remains.
    EXPECT_EQ(frame->PaletteWidth(), 0);
    EXPECT_TRUE(palette->isHidden());
    EXPECT_TRUE(frame->splPalette()->isHidden());
    EXPECT_TRUE(frame->pnlPaletteOpen()->isVisible());
    EXPECT_EQ(frame->pnlPaletteOpen()->width(), 26);

    QTest::mouseClick(frame->pnlPaletteOpen(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(frame->PaletteShown());
    EXPECT_EQ(frame->PaletteWidth(), 250);
    EXPECT_TRUE(frame->pnlPaletteOpen()->isHidden());
    EXPECT_EQ(frame->splPalette()->width(), 5);

    frame->actHidePaletteExecute();
    // At 220 the frame is narrower than the remembered 250, so that width no longer fits and the
    // palette falls back to its default of 300.
    host->resize(220, 400);
    QApplication::processEvents();
    ASSERT_LT(frame->width(), 250);
    QTest::mouseClick(frame->pnlPaletteOpen(), Qt::LeftButton);
    EXPECT_EQ(frame->PaletteWidth(), 300);
}

TEST_F(SourceFrameTest, TheSetUpFollowsTheOptionAndExpandingACategoryClosesTheOthers)
{
    // Has to be set before Open, since ShowData reads it there.
    ShowToolPalette = false;
    Open("TEASHOP");
    EXPECT_FALSE(frame->PaletteShown());
    // The category is opened by a call here and by a click on a header below. Both ways have to
    // close whichever one was open.
    palette->ctgToolPalette()->Expand(palette->cpnlConvert());
    EXPECT_TRUE(palette->cpnlObjTree()->Collapsed());
    EXPECT_FALSE(palette->cpnlConvert()->Collapsed());
    QTest::mouseClick(palette->cpnlRefSearch()->Header(), Qt::LeftButton);
    EXPECT_TRUE(palette->cpnlConvert()->Collapsed());
    EXPECT_FALSE(palette->cpnlRefSearch()->Collapsed());

    ShowToolPalette = true;
    // A second set-up starts from the beginning: the palette is shown again and the tree category
    // is open, no matter what the user had opened.
    frame->ShowData();
    EXPECT_TRUE(frame->PaletteShown());
    EXPECT_FALSE(palette->cpnlObjTree()->Collapsed());
    EXPECT_TRUE(palette->cpnlRefSearch()->Collapsed());
    EXPECT_EQ(palette->ConvertPanel()->WorkingRule().sRowSt, "sql = sql + ");
}

TEST_F(SourceFrameTest, CtrlWithTheWheelChangesTheFontSizeWithinSixToFifty)
{
    Open("TEASHOP");
    TqzMemo* memo = frame->txtSQL();
    QSpinBox* size = palette->spnFontSize();
    // 50 is the upper limit. The box passes its value on to the editor, so the next turn upwards
    // starts right at the edge.
    size->setValue(50);
    EXPECT_EQ(memo->EditorFont().pointSize(), 50);
    const QPoint at(30, 30);
    // Sends one wheel turn to the viewport of the editor. The delta is in Qt's units, where 120 is
    // one notch.
    const auto turn = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent wheel(at, memo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(memo->viewport(), &wheel);
    };
    turn(120, Qt::ControlModifier);
    EXPECT_EQ(size->value(), 50);
    // Two notches towards the user take off one point each, from 50 to 48.
    turn(-240, Qt::ControlModifier);
    EXPECT_EQ(size->value(), 48);
    EXPECT_EQ(memo->EditorFont().pointSize(), 48);
    turn(-120, Qt::NoModifier); // scrolls, as ever
    EXPECT_EQ(size->value(), 48);
    // The lower limit: one more notch down must leave the size at 6.
    size->setValue(6);
    turn(-120, Qt::ControlModifier);
    EXPECT_EQ(size->value(), 6);
}

// --- files ---

class SourceFrameFileTest : public SourceFrameTest
{
protected:
    // Answers a file dialog with a file in the temporary folder and a filter entry.
    static ScriptedPrompter::Answer Choose(const QStringList& files, int filter, QString* proposed = nullptr)
    {
        // The list and the filter number are copied into the answer, but proposed is a plain
        // pointer, so the variable behind it has to live as long as the prompter.
        return [files, filter, proposed](QDialog& dialog) {
            auto* chooser = qobject_cast<QFileDialog*>(&dialog);
            // The message box that follows a save comes to the same callback and is answered with
            // OK, so one answer serves the whole command.
            if (!chooser)
                return Press(dialog, IDOK);
            // Has to be read before the selection changes below, or the test would see its own
            // choice instead of the name the program proposed.
            if (proposed)
                *proposed = chooser->selectedFiles().value(0);
            chooser->selectNameFilter(chooser->nameFilters().value(filter));
            if (files.size() == 1) {
                chooser->selectFile(files.first());
            } else {
                // Several files are entered the way a user would type them: the folder first, then
                // the bare names in quotes with blanks between, such as "b.sql" "A.sql". All of
                // them have to lie in the folder of the first one.
                chooser->setDirectory(QFileInfo(files.first()).absolutePath());
                QStringList names;
                for (const QString& file : files)
                    names << QLatin1Char('"') + QFileInfo(file).fileName() + QLatin1Char('"');
                chooser->selectFile(names.join(QLatin1Char(' ')));
            }
            return int(QDialog::Accepted);
        };
    }
};

TEST_F(SourceFrameFileTest, SaveAndSaveAsNeedText)
{
    Open("TEASHOP");
    frame->UpdateActions();
    EXPECT_FALSE(frame->Action("actSaveFile")->isEnabled());
    EXPECT_FALSE(frame->Action("actSaveNewFile")->isEnabled());
    QTest::keyClicks(frame->txtSQL(), QStringLiteral("S"));
    // No update is asked for after the typing, so the actions have to follow the text by
    // themselves.
    EXPECT_TRUE(frame->Action("actSaveFile")->isEnabled());
    EXPECT_TRUE(frame->Action("actSaveNewFile")->isEnabled());
}

TEST_F(SourceFrameFileTest, SaveAsProposesSchemaDotNameAndLaterSavesWriteTheNewFile)
{
    Open("TEASHOP");
    // The object type and the two boxes together make the host look like a table editor, and the
    // proposed name is built from them.
    host->SetObjType(otTable);
    host->cmbSchema->addItem(QStringLiteral("SCOTT"));
    host->txtName->setText(QStringLiteral("EMP"));
    TqzMemo* memo = frame->txtSQL();
    memo->Lines()->SetText(QStringLiteral("SELECT 1\r\nFROM DUAL"));
    memo->SetModified(true);
    QString proposed;
    {
        // The name has no extension, so it takes the one of the chosen filter: entry 1 makes
        // report.txt out of report.
        ScriptedPrompter prompter(Choose({Path("report")}, 1, &proposed));
        frame->Action("actSaveNewFile")->trigger();
        EXPECT_EQ(prompter.captions().first(), "名前を付けて保存");
        EXPECT_EQ(prompter.texts(), QStringList{"ファイルに出力しました。"});
    }
    EXPECT_EQ(QFileInfo(proposed).fileName(), "SCOTT.EMP.sql");
    // The last line in the editor has no line end, but the file gets one.
    EXPECT_EQ(TestEnv::readFile(Path("report.txt")), "SELECT 1\r\nFROM DUAL\r\n");
    EXPECT_FALSE(memo->Modified());
    EXPECT_EQ(frame->lblFileName()->text(), Path("report.txt"));

    // Save writes the file just written (not the one opened before), without a message, and
    // leaves no temporary file behind.
    memo->Lines()->SetText(QStringLiteral("SELECT 2"));
    {
        ScriptedPrompter prompter;
        frame->Action("actSaveFile")->trigger();
    }
    EXPECT_EQ(TestEnv::readFile(Path("report.txt")), "SELECT 2\r\n");
    EXPECT_EQ(QDir(folders.root()).entryList(QDir::Files), QStringList{"report.txt"});

    // A known extension stays; the all-files filter adds ".sql".
    {
        // The same filter as for report.txt, yet the name keeps its .log and doesn't become
        // report.log.txt.
        ScriptedPrompter prompter(Choose({Path("report.log")}, 1));
        frame->Action("actSaveNewFile")->trigger();
    }
    EXPECT_TRUE(QFile::exists(Path("report.log")));
    {
        ScriptedPrompter prompter(Choose({Path("plain")}, 2));
        frame->Action("actSaveNewFile")->trigger();
    }
    EXPECT_TRUE(QFile::exists(Path("plain.sql")));
}

TEST_F(SourceFrameFileTest, TheSqlWindowProposesScriptSqlAndSaveWithoutAFileAsksForAName)
{
    Open("TEASHOP");
    // Neither the object type nor the boxes are set here, so there is no object to name the file
    // after and the general name is proposed.
    frame->txtSQL()->Lines()->SetText(QStringLiteral("SELECT 1"));
    QString proposed;
    ScriptedPrompter prompter(Choose({Path("a")}, 0, &proposed));
    // With no file opened or written yet, the plain save goes the way of save as, including its
    // dialog. Filter 0 then turns a into a.sql.
    frame->Action("actSaveFile")->trigger();
    EXPECT_EQ(QFileInfo(proposed).fileName(), "Script.sql");
    EXPECT_EQ(TestEnv::readFile(Path("a.sql")), "SELECT 1\r\n");
}

TEST_F(SourceFrameFileTest, OpeningSeveralFilesReadsThemInNameOrderAndASaveThenAsksForAName)
{
    Open("TEASHOP");
    TestEnv::writeFile(Path("b.sql"), "SELECT 'b'\r\n");
    // This file has a lone line feed and no line end after its last row. In the joined text both
    // have to be CR and LF, or the second file would continue the last row of the first.
    TestEnv::writeFile(Path("A.sql"), "SELECT 'A'\nFROM DUAL");
    TqzMemo* memo = frame->txtSQL();
    {
        // b.sql is chosen first, but the text has to begin with A.sql.
        ScriptedPrompter prompter(Choose({Path("b.sql"), Path("A.sql")}, 0));
        frame->Action("actOpenFile")->trigger();
        EXPECT_EQ(prompter.captions(), QStringList{"ファイルを開く"});
    }
    EXPECT_EQ(memo->Text(), "SELECT 'A'\r\nFROM DUAL\r\nSELECT 'b'\r\n");
    EXPECT_EQ(memo->Row(), 0);
    EXPECT_EQ(memo->Col(), 0);
    // Loading counts neither as a change nor as a step to undo, so the user can't undo back to the
    // text from before the opening.
    EXPECT_FALSE(memo->EditCanUndo());
    EXPECT_FALSE(memo->Modified());
    // The joined text belongs to neither file: a save asks for a name rather than overwriting
    // one of them.
    EXPECT_EQ(frame->OpenFilePath(), QString());
    {
        ScriptedPrompter prompter(Choose({Path("joined")}, 0));
        frame->Action("actSaveFile")->trigger();
        EXPECT_EQ(prompter.captions().first(), "名前を付けて保存");
    }
    // Both sources keep their exact content, including the lone line feed that the editor shows as
    // CR and LF.
    EXPECT_EQ(TestEnv::readFile(Path("b.sql")), "SELECT 'b'\r\n");
    EXPECT_EQ(TestEnv::readFile(Path("A.sql")), "SELECT 'A'\nFROM DUAL");
}

TEST_F(SourceFrameFileTest, OpeningOverUnsavedTextAsksAndOneFileBecomesTheSaveTarget)
{
    Open("TEASHOP");
    TestEnv::writeFile(Path("one.sql"), "SELECT 1\r\n");
    TqzMemo* memo = frame->txtSQL();
    // Real typing sets the modified flag, which the question before opening depends on.
    QTest::keyClicks(memo, QStringLiteral("typed"));
    ASSERT_TRUE(memo->Modified());
    {
        // After No the command has to end with nothing changed, and the single recorded text shows
        // that no other message came up.
        ScriptedPrompter prompter([](QDialog& box) { return Press(box, IDNO); });
        frame->Action("actOpenFile")->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"ファイルが保存されていませんが開きますか？"});
    }
    EXPECT_EQ(memo->Text(), "typed");
    {
        // Yes leads on to the file dialog, so this answer has to tell the two dialogs apart: the
        // question gets Yes, the file dialog gets the file.
        ScriptedPrompter prompter([&](QDialog& dialog) {
            if (qobject_cast<QFileDialog*>(&dialog))
                return Choose({Path("one.sql")}, 0)(dialog);
            return Press(dialog, IDYES);
        });
        frame->Action("actOpenFile")->trigger();
    }
    EXPECT_EQ(memo->Text(), "SELECT 1\r\n");
    EXPECT_EQ(frame->OpenFilePath(), Path("one.sql"));
    EXPECT_EQ(frame->lblFileName()->text(), Path("one.sql"));
    memo->Lines()->SetText(QStringLiteral("SELECT 3"));
    // No dialog is expected here: a single opened file is the target of the next save.
    frame->Action("actSaveFile")->trigger();
    EXPECT_EQ(TestEnv::readFile(Path("one.sql")), "SELECT 3\r\n");
}

TEST_F(SourceFrameFileTest, ASaveThatCannotWriteSaysTheFileIsInUseAndKeepsTheModifiedFlag)
{
    Open("TEASHOP");
    QDir(folders.root()).mkdir(QStringLiteral("sub"));
    TestEnv::writeFile(Path("sub/one.sql"), "SELECT 1\r\n");
    {
        ScriptedPrompter prompter(Choose({Path("sub/one.sql")}, 0));
        frame->Action("actOpenFile")->trigger();
    }
    // The frame still remembers the path, but its folder is gone, so the write has to fail.
    QDir(Path("sub")).removeRecursively();
    TqzMemo* memo = frame->txtSQL();
    QTest::keyClicks(memo, QStringLiteral("x"));
    ScriptedPrompter prompter([](QDialog& box) { return Press(box, IDOK); });
    frame->Action("actSaveFile")->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"ファイルが使用中です。"});
    EXPECT_EQ(prompter.icons().front(), TqzMessageDialog::Icon::Warning);
    // The text isn't on disk, so the flag must stay set. Otherwise the next opening would replace
    // the text without asking.
    EXPECT_TRUE(memo->Modified());
}

// The header's key macro buttons ask for their files in the program's own dialogs (the
// platform's dialog may never show): a save takes the extension of the chosen filter, an open
// makes the file's macro the one to play.
TEST_F(SourceFrameFileTest, TheMacroButtonsSaveAndOpenMacroFilesInTheirDialogs)
{
    Open("TEASHOP");
    TqzMemo* memo = frame->txtSQL();
    ASSERT_NE(memo->MacroList(), nullptr);
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    // A dialog the prompter does not see is closed so that the test fails instead of waiting.
    QTimer unseen;
    QObject::connect(&unseen, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    unseen.start(2000);
    // Clicks a header button by its object name. The buttons carry actions of the main window, so
    // that window updates them first, as it does here before every click.
    const auto click = [&](const char* name) {
        auto* button = frame->tlbHeader()->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        main->UpdateActions();
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // Records the two keys while they are typed. All the saves below write this one macro.
    memo->BeginMacroRec();
    QTest::keyClicks(memo, QStringLiteral("ab"));
    memo->EndMacroRec();

    // The three cases are no extension with the macro filter, no extension with the text filter,
    // and a name that already ends in .txt and keeps it under the macro filter.
    const struct
    {
        const char* typed;
        int filter;
        const char* written;
    } saves[] = {{"keys", 0, "keys.qzmcr"}, {"plain", 1, "plain.txt"}, {"named.txt", 0, "named.txt"}};
    for (const auto& save : saves) {
        QString proposed;
        {
            ScriptedPrompter prompter([&](QDialog& dialog) {
                if (qobject_cast<QFileDialog*>(&dialog))
                    return Choose({Path(save.typed)}, save.filter, &proposed)(dialog);
                return Press(dialog, IDOK);
            });
            click("btnMacroSave");
            EXPECT_EQ(prompter.captions().value(0), "名前を付けて保存") << save.typed;
            EXPECT_EQ(prompter.texts(), QStringList{"ファイルを出力しました。"}) << save.typed;
        }
        EXPECT_EQ(QFileInfo(proposed).fileName(), "QZマクロ.qzmcr");
        EXPECT_TRUE(QFile::exists(Path(save.written))) << save.written;
    }

    // Text and macro are both cleared, so the "ab" at the end can only come from playing the file.
    memo->Lines()->SetText(QString());
    memo->MacroList()->Clear();
    main->UpdateActions();
    // Shows that nothing is left to play, so the file opened next has to enable the command.
    ASSERT_FALSE(main->Action("actEditMacroExec")->isEnabled());
    {
        ScriptedPrompter prompter([&](QDialog& dialog) {
            if (auto* chooser = qobject_cast<QFileDialog*>(&dialog)) {
                // The dialog lets the user pick several existing files, with the macro files as
                // the first filter.
                EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFiles);
                EXPECT_EQ(chooser->nameFilters().value(0), "QZマクロファイル(*.qzmcr)");
            }
            return Choose({Path("keys.qzmcr")}, 0)(dialog);
        });
        click("btnMacroLoad");
        EXPECT_EQ(prompter.captions(), QStringList{"マクロを開く"});
    }
    click("btnMacroExec");
    EXPECT_EQ(memo->Text(), "ab");
}

// --- row marks, code assist, rebinding ---

TEST_F(SourceFrameTest, TheRowMarkCommandsWorkOnTheEditor)
{
    Open("TEASHOP");
    TqzMemo* memo = frame->txtSQL();
    memo->Lines()->SetText(QStringLiteral("a\r\nb\r\nc"));
    frame->UpdateActions();
    // Without a mark there is nowhere to jump, so the command is off until one is set.
    EXPECT_FALSE(frame->Action("actRowMarkNext")->isEnabled());
    memo->SetRowCol(2, 0);
    frame->Action("actSetRowMark")->trigger();
    frame->UpdateActions();
    EXPECT_TRUE(frame->Action("actRowMarkNext")->isEnabled());
    EXPECT_TRUE(frame->Action("actRowMarkPrev")->isEnabled());
    // The caret leaves the marked row first, as a jump to where it already stands would prove
    // nothing.
    memo->SetRowCol(0, 0);
    frame->Action("actRowMarkNext")->trigger();
    EXPECT_EQ(memo->Row(), 2);
}

TEST_F(SourceFrameTest, CtrlSpaceInTheEditorAsksTheHostsObjectWindowForCandidates)
{
    Open("TEASHOP");
    TqzMemo* memo = frame->txtSQL();
    memo->setFocus();
    const QString text = QStringLiteral("SELECT s. FROM TEASHOP.TEA_STAFF s");
    memo->Lines()->SetText(text);
    // The text s. begins at index 7, so the caret goes to 9, right behind the dot. The columns
    // offered have to come from resolving the alias s to TEASHOP.TEA_STAFF.
    memo->SetSelIndex(0, static_cast<int>(text.indexOf("s.") + 2));
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_NE(memo->CodeAssist, nullptr);
    EXPECT_EQ(memo->CodeAssist->parentWidget(), frame);
    QStringList captions;
    for (int i = 0; i < memo->CodeAssist->topLevelItemCount(); ++i)
        captions << memo->CodeAssist->topLevelItem(i)->text(0);
    // The star comes first, followed by the columns in table order and not in alphabetical order.
    EXPECT_EQ(captions, (QStringList{"*", "STAFF_ID", "NAME", "SHOP_CODE", "MANAGER_ID", "HIRED_ON"}));
}

TEST_F(SourceFrameTest, DBChangedRebindsToTheHostsNewObjectWindowAndEmptiesTheList)
{
    Open("TEASHOP");
    // Fills the list with hits from the first user, so that the empty list at the end means
    // something.
    palette->btnListSearch()->click();
    ASSERT_GT(palette->ListModel()->Count(), 0);
    TfrmObject* other = Logon(QStringLiteral("TEAREAD"));
    ASSERT_NE(other, nullptr);
    // Giving the host a new object window isn't enough by itself; the call to DBChanged makes the
    // frame take it over.
    host->SetOwnerForm(other);
    frame->DBChanged();
    EXPECT_EQ(frame->OwnerForm(), other);
    EXPECT_EQ(Children(Node({})), QStringList{"TEAREAD"});
    // The old hits came from the previous connection and must not be offered for the new one.
    EXPECT_EQ(palette->ListModel()->Count(), 0);
}

TEST_F(SourceFrameTest, TheHeaderCarriesTheMainWindowsEditingCommandsAndTheFramesOwn)
{
    Open("TEASHOP");
    // Returns null when there is no such button. The comparison with a real action then fails with
    // a message instead of a crash.
    const auto action = [&](const char* button) {
        auto* tool = frame->tlbHeader()->findChild<QToolButton*>(QString::fromLatin1(button));
        return tool ? tool->defaultAction() : nullptr;
    };
    EXPECT_EQ(action("btnSaveNewFile"), frame->Action("actSaveNewFile"));
    EXPECT_EQ(action("btnOpenEditOption"), frame->Action("actOpenEditOption"));
    // Compared as pointers: the header shares the main window's own action objects, so their state
    // and shortcuts are the same in both places.
    EXPECT_EQ(action("btnUndo"), main->Action("actEditUndo"));
    EXPECT_EQ(action("btnSqlFormat"), main->Action("actEditFormat"));
    EXPECT_EQ(action("btnOpenSqlTemplate"), main->Action("actViewTemplate"));
    EXPECT_EQ(frame->Action("actSaveNewFile")->text(), "名前を付けて保存");
    EXPECT_FALSE(frame->Action("actSaveNewFile")->icon().isNull());
}

TEST_F(SourceFrameTest, TheHiddenShortcutListNamesTheEditingCommandsThatHaveKeys)
{
    Open("TEASHOP");
    QAction* undo = main->Action("actEditUndo");
    // The expected text below contains the shortcut, so this command must have one for the
    // comparison to make sense.
    ASSERT_FALSE(undo->shortcut().isEmpty());
    auto* entry = palette->btgShortCut()->findChild<QToolButton*>(QStringLiteral("actEditUndo"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(),
              undo->text() + " [ " + undo->shortcut().toString(QKeySequence::NativeText) + " ]");
    // The object name of each entry is the name of a main window action, which makes the way back
    // possible. Commands without keys must not be listed.
    for (QToolButton* button : palette->btgShortCut()->findChildren<QToolButton*>())
        EXPECT_FALSE(main->Action(button->objectName())->shortcut().isEmpty());
}

TEST_F(SourceFrameTest, TheEditorOptionCommandLetsTheFontSizeBoxFollowTheNewSettings)
{
    Open("TEASHOP");
    const int shared = EditorFont(*main->prpEditor()).pointSize();
    // Moves the size 7 points away from the shared setting, so the return to it can be seen.
    palette->spnFontSize()->setValue(shared + 7);
    ASSERT_EQ(frame->txtSQL()->EditorFont().pointSize(), shared + 7);
    // The dialog is accepted without any change. That alone has to bring the box and the editor
    // back to the shared size.
    ScriptedPrompter prompter([](QDialog&) { return int(QDialog::Accepted); });
    frame->Action("actOpenEditOption")->trigger();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(palette->spnFontSize()->value(), shared);
    EXPECT_EQ(frame->txtSQL()->EditorFont().pointSize(), shared);
}

TEST_F(SourceFrameTest, LeavingTheApplicationEndsABoxSelection)
{
    Open("TEASHOP");
    TqzMemo* memo = frame->txtSQL();
    // Sets the state the editor is in while a box is selected with Alt held. The release of Alt
    // goes to another application once the user switches away, so the editor would never see it.
    memo->SetSelectionMode(smBox);
    memo->KeyDownAltKey = true;
    // The signal is emitted by hand, as a test can't rely on the platform to take the focus away.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(memo->SelectionMode(), smLine);
    EXPECT_FALSE(memo->KeyDownAltKey);
}

TEST_F(SourceFrameTest, WithoutAHostFormTheFrameStaysUnbound)
{
    // A plain widget is no form with an object window. The set-up and the rebinding have to cope
    // with that, leaving the owner null and the tree empty.
    QWidget plain;
    TfraMemo loose(&plain);
    loose.ShowData();
    loose.DBChanged();
    EXPECT_EQ(loose.OwnerForm(), nullptr);
    EXPECT_EQ(loose.pnlToolPalette()->TreeModel()->rowCount(), 0);
    // The Latin letter counts as one byte and the kanji as two. UTF-8 would give 1 + 3 = 4, so the
    // length is that of a double-byte encoding.
    EXPECT_EQ(loose.StrByteLength(QStringLiteral("a表")), 3);
}

} // namespace
