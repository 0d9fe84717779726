// The script name table window on the sample database: the table an entry names, its rows,
// registering (with the table created when missing, a public synonym, a wrong layout), the
// initial rows, and the script output dialog's button that opens the window.

#include "browser/objectwindowfixture.h"

#include "browser/sourcebackup.h"
#include "common/qzoption.h"
#include "common/testprompter.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"
#include "shell/qzstdctl.h"
#include "transfer/fnametbl.h"
#include "transfer/fsoption.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Checks how an entry is split into schema and table name. Quotes around a part are dropped, a
// doubled quote inside becomes one, so A."B""C" gives A and B"C, and a quoted part keeps its case
// and blanks. Without a schema, or with nothing before the dot, the second argument is used as the
// schema.
TEST(NameTableEntry, SchemaAndNameWithoutTheirQuotes)
{
    const struct
    {
        const char* entry;
        const char* schema;
        const char* name;
    } cases[] = {
        {"SCOTT.NAMES", "SCOTT", "NAMES"}, {"\"My Schema\".\"Script names\"", "My Schema", "Script names"},
        {"A.\"B\"\"C\"", "A", "B\"C"},     {"NAMES", "TEASHOP", "NAMES"},
        {"\"names\"", "TEASHOP", "names"}, {".NAMES", "TEASHOP", "NAMES"},
    };
    for (const auto& c : cases) {
        const TqzNameTableName n = SplitNameTableEntry(QString::fromUtf8(c.entry), QStringLiteral("TEASHOP"));
        EXPECT_EQ(n.Schema, QString::fromUtf8(c.schema)) << c.entry;
        EXPECT_EQ(n.Name, QString::fromUtf8(c.name)) << c.entry;
    }
}

// Drives the name table window, which runs modally, from timers that fire inside its own loop.
// Show wraps one such visit: it arms the timer, opens the window, lets the test act and keeps the
// message texts in `messages`. What a visit registers ends up in the global ScriptOption, which is
// reset before and after each test and read back through Entry.
class NameTableTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ScriptOption = TScriptOption{};
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        // Entries are kept per database as name=table, and this is the name that the tests put
        // before the equals sign.
        database = w->DatabaseName();
    }
    void TearDown() override
    {
        ScriptOption = TScriptOption{};
        ObjectWindowFixture::TearDown();
    }

    // Opens the window for the object window and lets `act` work on it once it shows; the
    // window is closed afterwards if `act` left it open. Message boxes go to `answer`.
    void Show(const std::function<void(TfrmNameTable&)>& act, const ScriptedPrompter::Answer& answer = {})
    {
        // Must exist before the window opens, since message boxes can appear during `act`.
        ScriptedPrompter prompter(answer);
        // Armed before ShowWindow, because that call does not return until the window closes; the
        // other way round nothing would ever act on it. The captured references stay valid for the
        // same reason.
        WhenShown([&](TfrmNameTable& window) {
            act(window);
            // Looked up again, not taken from `window`, because `act` may have closed it already.
            if (QPointer<TfrmNameTable> still = VisibleWindow())
                QTest::mouseClick(still->btnExit(), Qt::LeftButton);
        });
        TfrmNameTable::ShowWindow(*w);
        // Replaced at each visit, so a test that calls Show in a loop sees only the texts of the
        // latest one.
        messages = prompter.texts();
    }

    // Runs `act` on the window once it shows (its modal loop runs the timer).
    static void WhenShown(const std::function<void(TfrmNameTable&)>& act, int tries = 50)
    {
        // The function is copied into the timer's lambda, as this call returns before the timer
        // fires. Each miss arms a new timer with one try less: starting from 50 there are 51
        // looks, 10 ms apart, so the test fails after about half a second.
        QTimer::singleShot(10, [act, tries] {
            if (TfrmNameTable* window = VisibleWindow())
                act(*window);
            else if (tries > 0)
                WhenShown(act, tries - 1);
            else
                ADD_FAILURE() << "the window did not show";
        });
    }

    // Finds the window among the top-level widgets of the application. One that is closed but not
    // yet deleted is passed over by the visibility check.
    static TfrmNameTable* VisibleWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TfrmNameTable*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }

    // Replaces the text by key presses, so the box reacts as it does to a user, including its
    // change to upper case. The separate Delete matters for an empty `text`, where no typed key
    // would replace the selection.
    static void Type(QComboBox* box, const QString& text)
    {
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
    }
    // The left part of the split button registers; its arrow opens the menu.
    static void Commit(TfrmNameTable& window)
    {
        // A point 8 pixels from the left edge and halfway down keeps the click clear of the arrow
        // on the right.
        QTest::mouseClick(window.btnCommit(), Qt::LeftButton, {},
                          QPoint(8, window.btnCommit()->height() / 2));
    }

    // Makes a table in the layout the window accepts, or a wrong one when another name is given
    // for the fourth column. The name goes into the statement as it is, so a name with blanks or
    // small letters must bring its own quotes.
    void CreateTable(const QString& name, const QString& lastColumn = QStringLiteral("SCRIPT_NAME"))
    {
        w->ExecuteSQL(QStringLiteral("CREATE TABLE %1 (OWNER VARCHAR2(255), OBJECT_NAME VARCHAR2(255), "
                                     "OBJECT_TYPE VARCHAR2(255), %2 VARCHAR2(255))")
                          .arg(name, lastColumn));
    }
    // Returns the first field of the first row, so the statement has to give a number there, as
    // SELECT COUNT(*) does.
    int Count(const QString& sql)
    {
        TqzQuery* q = w->OpenSQL(sql);
        const int n = q->fields(0).asInteger();
        q->close();
        return n;
    }
    // Reads the option afresh at each call, so it shows what a window has just registered for this
    // database.
    QString Entry() const { return ScriptNameTable(ScriptOption.NameTable, database); }

    TfrmObject* w = nullptr;
    QString database;
    QStringList messages;
};

TEST_F(NameTableTest, AnEntryOpensWithItsTableAndRows)
{
    CreateTable(QStringLiteral("\"Script names\""));
    w->ExecuteSQL(QStringLiteral("INSERT INTO \"Script names\" VALUES ('TEASHOP', 'TEA_PRODUCT', 'TABLE', "
                                 "'product.sql')"));
    // Only the entry that starts with this database's name may be used; the one for OTHER stands
    // first to show that the order does not decide.
    ScriptOption.NameTable = {QStringLiteral("OTHER=X.Y"),
                              database + QStringLiteral("=TEASHOP.\"Script names\"")};

    Show([&](TfrmNameTable& window) {
        EXPECT_EQ(window.cmbSchema()->currentText(), "TEASHOP");
        EXPECT_EQ(window.cmbName()->currentText(), "Script names");
        EXPECT_EQ(window.windowTitle(), "スクリプト名テーブル編集 - TEASHOP.Script names @ " + database);
        EXPECT_EQ(window.cmbDBName()->currentText(), w->ConnectionText());
        TqzQuery& rows = window.fraData()->qryData();
        ASSERT_TRUE(rows.active());
        // The grid has to be filled on opening, without any click, since the entry already names a
        // table.
        EXPECT_EQ(rows.recordCount(), 1);
        EXPECT_EQ(rows.fieldByName("SCRIPT_NAME").asString(), "product.sql");
        EXPECT_EQ(window.fraData()->TableName(), "TEASHOP.Script names");
        EXPECT_TRUE(window.mnuInstData()->isEnabled());

        // Typing in either box empties the grid until the next read.
        Type(window.cmbName(), QStringLiteral("other"));
        EXPECT_EQ(window.cmbName()->currentText(), "OTHER") << "the box takes upper case";
        EXPECT_FALSE(rows.active());
        EXPECT_FALSE(window.mnuInstData()->isEnabled());
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(ScriptOption.NameTable.size(), 2) << "closing registers nothing";
}

TEST_F(NameTableTest, RegisteringAMissingTableCreatesItAndShowsItsEmptyRows)
{
    Show(
        [&](TfrmNameTable& window) {
            EXPECT_FALSE(window.fraData()->qryData().active()) << "no entry: nothing to show";
            EXPECT_EQ(window.cmbSchema()->currentText(), "TEASHOP");
            // Typed in small letters, yet registered below as SCRIPT_NAMES, because the box turns
            // the letters into capitals.
            Type(window.cmbName(), QStringLiteral("script_names"));
            Commit(window);
            // Commit returns only after the question was answered and the table made, so the rows
            // can be checked at once.
            TqzQuery& rows = window.fraData()->qryData();
            ASSERT_TRUE(rows.active());
            EXPECT_EQ(rows.fieldCount(), 4);
            EXPECT_EQ(rows.recordCount(), 0);
        },
        [](QDialog& d) { return ScriptedPrompter::press(d, IDYES); });
    // The single text also shows that the creation is not followed by a further notice.
    EXPECT_EQ(messages, QStringList{"テーブルが見つかりません。新規作成しますか？"});
    EXPECT_EQ(Entry(), "TEASHOP.SCRIPT_NAMES");
    // USER_TAB_COLUMNS has one row for each column, so 4 proves that the table exists with its
    // full layout.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'SCRIPT_NAMES'"), 4);
}

TEST_F(NameTableTest, RefusalsLeaveTheEntryAlone)
{
    // Four columns as required, but the last has another name, so the layout differs by that name
    // alone.
    CreateTable(QStringLiteral("BAD_LAYOUT"), QStringLiteral("FILE_NAME"));
    // An entry that must survive each refusal; the loop compares it after every visit.
    ScriptOption.NameTable = {database + QStringLiteral("=TEASHOP.KEPT")};
    // The answer belongs to the one box each case brings up. A missing table in a user's schema
    // leads to an offer to create it, here declined, while under PUBLIC it is only reported as not
    // found.
    const struct
    {
        const char* schema;
        const char* name;
        int answer;
        const char* message;
    } cases[] = {
        {"TEASHOP", "", IDOK, "名前を入力して下さい。"},
        {"", "NAMES", IDOK, "スキーマ名を入力して下さい。"},
        {"TEASHOP", "BAD_LAYOUT", IDOK, "テーブルレイアウトが一致しません。"},
        {"TEASHOP", "NOT_THERE", IDNO, "テーブルが見つかりません。新規作成しますか？"},
        {"PUBLIC", "NO_SUCH_SYNONYM", IDOK, "テーブルが見つかりません。"},
    };
    for (const auto& c : cases) {
        Show(
            [&](TfrmNameTable& window) {
                Type(window.cmbSchema(), QString::fromUtf8(c.schema));
                Type(window.cmbName(), QString::fromUtf8(c.name));
                Commit(window);
            },
            [&](QDialog& d) { return ScriptedPrompter::press(d, c.answer); });
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)}) << c.schema << "." << c.name;
        EXPECT_EQ(Entry(), "TEASHOP.KEPT") << c.schema << "." << c.name;
    }
    // Answering No must leave the database unchanged as well as the entry.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'NOT_THERE'"), 0);
}

TEST_F(NameTableTest, APublicSynonymRegistersUnderPublic)
{
    CreateTable(QStringLiteral("SHARED_NAMES"));
    // The public synonym is created from a second window under another user, while the table it
    // stands for belongs to TEASHOP.
    TfrmObject* admin = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(admin, nullptr);
    admin->ExecuteSQL(QStringLiteral("CREATE PUBLIC SYNONYM SHARED_NAMES FOR TEASHOP.SHARED_NAMES"));

    Show([&](TfrmNameTable& window) {
        Type(window.cmbSchema(), QStringLiteral("PUBLIC"));
        Type(window.cmbName(), QStringLiteral("SHARED_NAMES"));
        Commit(window);
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    // The entry keeps the synonym's own schema and is not resolved to the owner of the table
    // behind it.
    EXPECT_EQ(Entry(), "PUBLIC.SHARED_NAMES");
}

TEST_F(NameTableTest, InitialRowsAreTheUsersObjectsUnlessAllAreChecked)
{
    CreateTable(QStringLiteral("SCRIPT_NAMES"));
    // An entry without a schema, which is looked up in the schema of the connected user.
    ScriptOption.NameTable = {database + QStringLiteral("=SCRIPT_NAMES")};
    // Counted after the table was created, so the table itself is in both numbers and they still
    // hold when the rows are written.
    const int own = Count("SELECT COUNT(*) FROM USER_OBJECTS");
    const int all = Count("SELECT COUNT(*) FROM ALL_OBJECTS");
    // If both counts were equal, the two rounds below could not be told apart.
    ASSERT_GT(all, own);

    for (const bool everything : {false, true}) {
        // Each round starts from an empty table, so the count afterwards is that of one
        // registration and not a sum.
        w->ExecuteSQL(QStringLiteral("DELETE FROM SCRIPT_NAMES"));
        Show(
            [&](TfrmNameTable& window) {
                ASSERT_TRUE(window.mnuInstData()->isEnabled());
                window.mnuInstData()->trigger();
                // The grid reads the new rows again (it fetches them a buffer at a time).
                TqzQuery& rows = window.fraData()->qryData();
                ASSERT_TRUE(rows.active());
                // The script name is made from the object name with .SQL added: TEA_PRODUCT gives
                // TEA_PRODUCT.SQL.
                EXPECT_EQ(rows.fieldByName("SCRIPT_NAME").asString(),
                          rows.fieldByName("OBJECT_NAME").asString() + ".SQL");
            },
            [&](QDialog& d) {
                // The question carries one check box that widens the rows from the user's own
                // objects to all objects; it is clicked only in the second round, before Yes.
                const QList<QCheckBox*> checks = d.findChildren<QCheckBox*>();
                EXPECT_EQ(checks.size(), 1);
                if (everything && !checks.isEmpty())
                    checks.first()->click();
                return ScriptedPrompter::press(d, IDYES);
            });
        EXPECT_EQ(messages, QStringList{"初期データを登録しますか？"});
        EXPECT_EQ(Count("SELECT COUNT(*) FROM SCRIPT_NAMES"), everything ? all : own);
    }
    // Looks at the rows left by the second round, where the user's own objects must still be
    // present, each once.
    EXPECT_EQ(
        Count("SELECT COUNT(*) FROM SCRIPT_NAMES WHERE OWNER = 'TEASHOP' AND OBJECT_NAME = 'TEA_PRODUCT' "
              "AND OBJECT_TYPE = 'TABLE' AND SCRIPT_NAME = 'TEA_PRODUCT.SQL'"),
        1);
    w->ExecuteSQL(QStringLiteral("DELETE FROM SCRIPT_NAMES"));
}

TEST_F(NameTableTest, TheScriptOutputDialogOpensTheWindowForItsBoxsTable)
{
    CreateTable(QStringLiteral("SCRIPT_NAMES"));
    QString path;
    QString table;
    // One function answers two kinds of dialog: the message box that offers to create the table,
    // told apart by the cast, and the script output dialog itself, which is worked on while it is
    // open.
    ScriptedPrompter prompter([&](QDialog& d) {
        if (qobject_cast<TqzMessageDialog*>(&d))
            return ScriptedPrompter::press(d, IDYES);
        auto& dialog = static_cast<TfrmScriptOption&>(d);
        // The dialog has to be on screen before its box can take the focus and the typed keys.
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_FALSE(dialog.btnNameTable()->isEnabled()) << "a blank box";
        dialog.cmbNameTable()->lineEdit()->setFocus();
        QTest::keyClicks(dialog.cmbNameTable()->lineEdit(), QStringLiteral("SCRIPT_NAMES"));
        EXPECT_TRUE(dialog.btnNameTable()->isEnabled());
        // Armed before the button is clicked, since that click opens the modal window and returns
        // only when it has closed.
        WhenShown([&](TfrmNameTable& shown) {
            TfrmNameTable* window = &shown;
            EXPECT_EQ(window->cmbName()->currentText(), "SCRIPT_NAMES");
            EXPECT_TRUE(window->fraData()->qryData().active());
            // Another name than the dialog passed in, so the text checked after the click can only
            // come from what the window registered.
            Type(window->cmbName(), QStringLiteral("OTHER_NAMES"));
            Commit(*window);
            QTest::mouseClick(window->btnExit(), Qt::LeftButton);
        });
        QTest::mouseClick(dialog.btnNameTable(), Qt::LeftButton);
        EXPECT_EQ(dialog.cmbNameTable()->currentText(), "TEASHOP.OTHER_NAMES") << "the window's registration";
        // Cancelling makes ShowWindow return false, yet the entry checked below remains, as it was
        // stored by the name table window and not by this dialog.
        dialog.reject();
        return dialog.result();
    });
    EXPECT_FALSE(TfrmScriptOption::ShowWindow(*w, path, table));
    EXPECT_EQ(Entry(), "TEASHOP.OTHER_NAMES") << "registered in the window, kept on cancel";
}

} // namespace
