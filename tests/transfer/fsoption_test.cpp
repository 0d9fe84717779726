// The script output options dialog on the sample database: what it shows and stores, the
// output path it returns, the name table it tries before it closes, the options mode of the
// main window's tool menu, and a script output run of the object window through it.

#include "browser/objectwindowfixture.h"

#include "browser/fobjectlistactions.h"
#include "common/qzoption.h"
#include "common/testprompter.h"
#include "editors/schema/schemaeditors.h"
#include "platform/db/qzquery.h"
#include "shell/qzstdctl.h"
#include "transfer/fsoption.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ScriptOptionTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ScriptOption = TScriptOption{};
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        database = w->DatabaseName();
        ASSERT_FALSE(database.isEmpty());
        out = dir.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        TfrmObject::ShowScriptOptionDialog = nullptr;
        UnregisterSchemaEditors();
        UnregisterObjectListActions();
        ScriptOption = TScriptOption{};
        ObjectWindowFixture::TearDown();
    }

    // Runs the dialog for the object window; `work` operates it and returns whether to press
    // OK (else Cancel). Message boxes meanwhile are answered with OK and recorded.
    bool Show(const std::function<bool(TfrmScriptOption&)>& work, QString& path, QString& table)
    {
        ScriptedPrompter prompter([&](QDialog& d) {
            if (qobject_cast<TqzMessageDialog*>(&d))
                return ScriptedPrompter::press(d, IDOK);
            auto& dialog = static_cast<TfrmScriptOption&>(d);
            Expose(dialog);
            QTest::mouseClick(work(dialog) ? dialog.btnOk() : dialog.btnCancel(), Qt::LeftButton);
            return dialog.result();
        });
        const bool started = TfrmScriptOption::ShowWindow(*w, path, table);
        messages = prompter.texts();
        return started;
    }

    // The dialog on the screen as the user has it, so that clicks land on laid-out controls.
    static void Expose(QDialog& dialog)
    {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // A check box or radio button reacts on its mark and caption only, which sit at its left
    // end however wide the layout makes it; push buttons anywhere.
    static void Click(QAbstractButton* button)
    {
        const bool mark = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, mark ? QPoint(8, button->height() / 2) : QPoint());
    }
    static void Type(QWidget* edit, const QString& text)
    {
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(edit))
            combo->lineEdit()->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Presses OK in the dialog and, when it stayed open (a refused name table), cancels it.
    static bool PressOk(TfrmScriptOption& dialog)
    {
        Click(dialog.btnOk());
        return dialog.result() == QDialog::Accepted;
    }

    void CreateNameTable(const QString& name, const QString& lastColumn = QStringLiteral("SCRIPT_NAME"))
    {
        w->ExecuteSQL(QStringLiteral("CREATE TABLE %1 (OWNER VARCHAR2(255), OBJECT_NAME VARCHAR2(255), "
                                     "OBJECT_TYPE VARCHAR2(255), %2 VARCHAR2(255))")
                          .arg(name, lastColumn));
    }

    TfrmObject* w = nullptr;
    QString database;
    QTemporaryDir dir;
    QString out;
    QStringList messages;
};

TEST(ScriptOutputPath, AFolderEndsInTheSeparatorAndAFileIsKept)
{
    const struct
    {
        const char* text;
        bool oneScript;
        const char* expected;
    } cases[] = {
        {"/tmp/out", false, "/tmp/out/"},       {"/tmp/out/", false, "/tmp/out/"},
        {"  /tmp/out  ", false, "/tmp/out/"},   {"", false, "/"},
        {"/tmp/all.sql", true, "/tmp/all.sql"}, {"/tmp/out/", true, "/tmp/out/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptOutputPath(QString::fromUtf8(c.text), c.oneScript), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(ScriptNameTableEntry, ReplacedAddedOrRemovedWithTheOtherDatabasesKept)
{
    QStringList list{"ORCL=A.T1", "TEST=NAMES"};
    SetScriptNameTable(list, "test", "SCOTT.N2");
    EXPECT_EQ(list, (QStringList{"ORCL=A.T1", "test=SCOTT.N2"}));
    SetScriptNameTable(list, "PROD", "X");
    EXPECT_EQ(list, (QStringList{"ORCL=A.T1", "test=SCOTT.N2", "PROD=X"}));
    SetScriptNameTable(list, "ORCL", "");
    EXPECT_EQ(list, (QStringList{"test=SCOTT.N2", "PROD=X"}));
    SetScriptNameTable(list, "NONE", "");
    EXPECT_EQ(list, (QStringList{"test=SCOTT.N2", "PROD=X"}));
}

TEST_F(ScriptOptionTest, TheOptionsAreShownAndEveryChangeIsStoredOnStart)
{
    CreateNameTable("SCRIPT_NAMES");
    ScriptOption.Path = out;
    ScriptOption.SameName = true;
    ScriptOption.Owner = 2;
    ScriptOption.Pct = ScriptOption.Trn = ScriptOption.TBS = ScriptOption.Storage = ScriptOption.CacheLog =
        true;
    ScriptOption.ViewCol = true;
    ScriptOption.InsertMode = 1;
    ScriptOption.NameTable = {"OTHER=X.Y", database + "=SCRIPT_NAMES"};

    QString path = "unchanged";
    QString table = "unchanged";
    const bool started = Show(
        [&](TfrmScriptOption& d) {
            EXPECT_EQ(d.windowTitle(), "スクリプト出力");
            EXPECT_EQ(d.btnOk()->text(), "開始");
            EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(d.txtDir()->text(), out);
            EXPECT_EQ(d.cmbNameTable()->currentText(), "SCRIPT_NAMES");
            EXPECT_TRUE(d.cmbNameTable()->isEnabled());
            EXPECT_TRUE(d.chkSameName()->isChecked());
            EXPECT_TRUE(d.OwnerItem(2)->isChecked());
            EXPECT_TRUE(d.InsertItem(1)->isChecked()) << "the mode is shown though its box is off";
            EXPECT_FALSE(d.rdoInsert()->isEnabled());
            EXPECT_FALSE(d.rdoGrant()->isEnabled());
            EXPECT_TRUE(d.chkListPct()->isChecked() && d.chkListCacheLog()->isChecked());
            EXPECT_FALSE(d.chkNullLine()->isChecked());

            Click(d.chkDir());
            Click(d.chkSameName());
            Click(d.chkIndex());
            Click(d.chkInsert());
            EXPECT_TRUE(d.rdoInsert()->isEnabled());
            Click(d.InsertItem(2));
            Click(d.chkListPct());
            Click(d.chkListTrn());
            Click(d.chkListTBS());
            Click(d.chkListStorage());
            Click(d.chkListCacheLog());
            Click(d.chkListViewCol());
            Click(d.chkListViewForce());
            Click(d.chkGrant());
            EXPECT_TRUE(d.rdoGrant()->isEnabled());
            Click(d.GrantItem(1));
            Click(d.OwnerItem(0));
            Click(d.chkNullLine());
            Type(d.txtDir(), dir.path() + "/scripts");
            return true;
        },
        path, table);

    ASSERT_TRUE(started);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(path, out + "scripts/") << "the folder gets its separator";
    EXPECT_EQ(table, "SCRIPT_NAMES");
    const TScriptOption& o = ScriptOption;
    EXPECT_EQ(o.Path, out + "scripts/");
    EXPECT_FALSE(o.OneScript);
    EXPECT_TRUE(o.Dir);
    EXPECT_FALSE(o.SameName);
    EXPECT_TRUE(o.Index);
    EXPECT_TRUE(o.Insert);
    EXPECT_EQ(o.InsertMode, 2);
    EXPECT_FALSE(o.Pct || o.Trn || o.TBS || o.Storage || o.CacheLog || o.ViewCol);
    EXPECT_TRUE(o.ViewForce);
    EXPECT_TRUE(o.Grant);
    EXPECT_EQ(o.GrantMode, 1);
    EXPECT_EQ(o.Owner, 0);
    EXPECT_TRUE(o.NullLine);
    EXPECT_EQ(o.NameTable, (QStringList{"OTHER=X.Y", database + "=SCRIPT_NAMES"}));
}

TEST_F(ScriptOptionTest, CancelStoresNothingAndLeavesTheOutputsAlone)
{
    ScriptOption.Path = out;
    ScriptOption.NameTable = {database + "=SCRIPT_NAMES"};
    const TScriptOption before = ScriptOption;
    QString path = "unchanged";
    QString table = "unchanged";
    EXPECT_FALSE(Show(
        [&](TfrmScriptOption& d) {
            Click(d.chkOneScript());
            Click(d.chkGrant());
            Click(d.OwnerItem(3));
            Type(d.txtDir(), "/elsewhere");
            Type(d.cmbNameTable(), "");
            return false;
        },
        path, table));
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(table, "unchanged");
    EXPECT_EQ(ScriptOption.Path, before.Path);
    EXPECT_EQ(ScriptOption.OneScript, before.OneScript);
    EXPECT_EQ(ScriptOption.Grant, before.Grant);
    EXPECT_EQ(ScriptOption.Owner, before.Owner);
    EXPECT_EQ(ScriptOption.NameTable, before.NameTable);
}

TEST_F(ScriptOptionTest, OneScriptNamesAFileAndTurningItOffMakesTheFolderAgain)
{
    ScriptOption.Dir = true;
    ScriptOption.Path = out + "all.sql";
    ScriptOption.OneScript = true;
    QString path;
    QString table;
    ASSERT_TRUE(Show(
        [&](TfrmScriptOption& d) {
            EXPECT_FALSE(d.chkDir()->isChecked()) << "one file has no subfolders";
            EXPECT_FALSE(d.chkDir()->isEnabled());
            EXPECT_FALSE(d.cmbNameTable()->isEnabled());
            return true;
        },
        path, table));
    EXPECT_EQ(path, out + "all.sql");
    EXPECT_TRUE(ScriptOption.OneScript);
    EXPECT_FALSE(ScriptOption.Dir);

    ASSERT_TRUE(Show(
        [&](TfrmScriptOption& d) {
            Click(d.chkOneScript());
            EXPECT_TRUE(d.chkDir()->isEnabled());
            EXPECT_TRUE(d.cmbNameTable()->isEnabled());
            return true;
        },
        path, table));
    EXPECT_EQ(path, out + "all.sql/");
    EXPECT_EQ(ScriptOption.Path, out + "all.sql/");
}

TEST_F(ScriptOptionTest, TheBrowseButtonChoosesTheFileOfOneScriptOrTheFolder)
{
    ScriptOption.Path = out;
    QDir(dir.path()).mkpath("picked");
    QString path;
    QString table;
    QStringList titles;
    const auto pick = [&](QFileDialog& chooser, const QString& chosen) {
        titles << chooser.windowTitle();
        chooser.selectFile(chosen);
        static_cast<QDialog&>(chooser).accept();
        return chooser.result();
    };
    ASSERT_TRUE(Show(
        [&](TfrmScriptOption& d) {
            Click(d.chkOneScript());
            const TqzPrompter outer = SetPrompter([&](QDialog& chooser) {
                return pick(static_cast<QFileDialog&>(chooser), dir.path() + "/all");
            });
            Click(d.findChild<QPushButton*>(QStringLiteral("btnDialog")));
            EXPECT_EQ(d.txtDir()->text(), dir.path() + "/all.sql") << "an unknown extension gets .sql";
            SetPrompter([&](QDialog& chooser) {
                return pick(static_cast<QFileDialog&>(chooser), dir.path() + "/notes.txt");
            });
            Click(d.findChild<QPushButton*>(QStringLiteral("btnDialog")));
            EXPECT_EQ(d.txtDir()->text(), dir.path() + "/notes.txt") << "a known one is kept";
            Click(d.chkOneScript());
            SetPrompter([&](QDialog& chooser) {
                return pick(static_cast<QFileDialog&>(chooser), dir.path() + "/picked");
            });
            Click(d.findChild<QPushButton*>(QStringLiteral("btnDialog")));
            SetPrompter(outer);
            return true;
        },
        path, table));
    EXPECT_EQ(titles, (QStringList{"出力先の設定", "出力先の設定", "出力先を選択して下さい。"}));
    EXPECT_EQ(path, dir.path() + "/picked/");
}

TEST_F(ScriptOptionTest, TheNameTableIsTriedBeforeTheDialogCloses)
{
    CreateNameTable("SCRIPT_NAMES");
    CreateNameTable("BAD_NAMES", "FILE_NAME");
    ScriptOption.Path = out;
    ScriptOption.NameTable = {"OTHER=X.Y"};
    QString path;
    QString table;
    QStringList refusals;
    ASSERT_TRUE(Show(
        [&](TfrmScriptOption& d) {
            // The list holds the tables of the login user.
            d.cmbNameTableDropDown();
            QStringList items;
            for (int i = 0; i < d.cmbNameTable()->count(); ++i)
                items << d.cmbNameTable()->itemText(i);
            EXPECT_TRUE(items.contains("SCRIPT_NAMES") && items.contains("TEA_SHOP"))
                << items.join(',').toStdString();

            for (const char* text : {"NO_SUCH_TABLE", "BAD_NAMES", "SCRIPT_NAMES; DROP TABLE TEA_SHOP"}) {
                Type(d.cmbNameTable(), text);
                EXPECT_FALSE(PressOk(d)) << text;
                EXPECT_TRUE(d.isVisible() || d.result() != QDialog::Accepted);
            }
            Type(d.cmbNameTable(), "teashop.script_names");
            return true;
        },
        path, table));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].startsWith("名前TBL名が無効です。\nORA-00942")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].startsWith("名前TBL名が無効です。\nORA-00904")) << messages[1].toStdString();
    EXPECT_TRUE(messages[2].startsWith("名前TBL名が無効です。\n")) << messages[2].toStdString();
    // The refused text never reached the database: the table is still there.
    EXPECT_NO_THROW(w->OpenSQL("SELECT COUNT(*) FROM TEA_SHOP")->close());
    EXPECT_EQ(table, "teashop.script_names") << "a valid name is used as typed";
    EXPECT_EQ(ScriptOption.NameTable, (QStringList{"OTHER=X.Y", database + "=teashop.script_names"}));

    // An emptied box removes this database's entry only.
    ASSERT_TRUE(Show(
        [&](TfrmScriptOption& d) {
            EXPECT_EQ(d.cmbNameTable()->currentText(), "teashop.script_names");
            Type(d.cmbNameTable(), "");
            return true;
        },
        path, table));
    EXPECT_EQ(table, "");
    EXPECT_EQ(ScriptOption.NameTable, QStringList{"OTHER=X.Y"});
}

TEST_F(ScriptOptionTest, TheToolMenuOpensTheOptionsWithoutTheNameTable)
{
    RegisterScriptOptionDialog();
    ScriptOption.NameTable = {database + "=SCRIPT_NAMES"};
    ScriptOption.Path = out;
    QAction* action = main->Action("actToolScriptOption");
    ASSERT_NE(action, nullptr);
    main->UpdateActions();
    ASSERT_TRUE(action->isEnabled());
    ScriptedPrompter prompter([&](QDialog& d) {
        auto& dialog = static_cast<TfrmScriptOption&>(d);
        Expose(dialog);
        EXPECT_EQ(dialog.windowTitle(), "スクリプト出力オプション");
        EXPECT_EQ(dialog.btnOk()->text(), "OK");
        EXPECT_EQ(dialog.OwnerForm(), nullptr);
        EXPECT_FALSE(dialog.lblNameTable()->isEnabled());
        EXPECT_FALSE(dialog.cmbNameTable()->isEnabled());
        EXPECT_EQ(dialog.cmbNameTable()->currentText(), "") << "the entries are not shown";
        Click(dialog.chkIndex());
        Type(dialog.txtDir(), dir.path());
        Click(dialog.btnOk());
        return dialog.result();
    });
    action->trigger();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_TRUE(ScriptOption.Index);
    EXPECT_EQ(ScriptOption.Path, out);
    EXPECT_EQ(ScriptOption.NameTable, QStringList{database + "=SCRIPT_NAMES"}) << "nor changed";
}

// Script output of the object window asks the dialog and writes the files of two seed
// sequences into the folder typed in it, one named from the name table.
TEST_F(ScriptOptionTest, ScriptOutputOfTwoSequencesWritesTheirFilesIntoTheChosenFolder)
{
    RegisterObjectListActions();
    RegisterSchemaEditors();
    RegisterScriptOptionDialog();
    CreateNameTable("SCRIPT_NAMES");
    w->ExecuteSQL(
        "INSERT INTO SCRIPT_NAMES VALUES ('TEASHOP', 'TEA_ORDER_SEQ', 'SEQUENCE', 'order_numbers.sql')");
    ScriptOption.Path = QDir::tempPath() + "/";
    ScriptOption.SameName = true;
    Select(w, {"TEASHOP", "SEQUENCE"});
    SelectItems(w, {"TEA_ORDER_SEQ", "TEA_CUSTOMER_SEQ"});
    w->mnuObjectClick();
    QAction* script = w->Action("actScript");
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(script->isEnabled());

    ScriptedPrompter prompter([&](QDialog& d) {
        if (qobject_cast<TqzMessageDialog*>(&d))
            return ScriptedPrompter::press(d, IDOK);
        auto& dialog = static_cast<TfrmScriptOption&>(d);
        Expose(dialog);
        EXPECT_EQ(dialog.windowTitle(), "スクリプト出力");
        Type(dialog.txtDir(), dir.path());
        Type(dialog.cmbNameTable(), "SCRIPT_NAMES");
        Click(dialog.btnOk());
        return dialog.result();
    });
    script->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"スクリプトが出力されました。"});

    QStringList files;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir.path()).relativeFilePath(it.next());
    files.sort();
    EXPECT_EQ(files, (QStringList{"TEA_CUSTOMER_SEQ.SQL", "order_numbers.sql"}));
    for (const QString& file : files) {
        QFile text(dir.filePath(file));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(text.readAll()).contains("CREATE SEQUENCE")) << file.toStdString();
    }
    EXPECT_EQ(ScriptOption.Path, out);
}

} // namespace
