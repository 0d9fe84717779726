// Script output of the selected objects on the sample database, with script writers that
// write a line per object: file names and folders in both tree orders, the name table,
// overwriting and appending (one script too), the grant modes, what writes no file (key
// indexes, partitions, types without a writer), names that cannot lead out of the folder,
// and printing the selection to a PDF file through the print dialog.

#include "escapeafterpumps.h"
#include "objectlistfixture.h"

#include "../shell/printtestutil.h"
#include "browser/objectscriptoutput.h"
#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "shell/fprint.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The whole message when nothing is left over; otherwise the tests expect a further line after it.
const QString kDone = QStringLiteral("スクリプトが出力されました。");

// Stands in for the options dialog and for the script writers, so that each object yields one
// predictable statement and whole files can be compared. The options, the dialog hook and the
// editors are shared beyond the fixture, so TearDown puts all three back.
class ScriptOutputTest : public ObjectListFixture
{
protected:
    void SetUp() override
    {
        ObjectListFixture::SetUp();
        // Starts from default options, so settings changed by one test do not reach the next.
        ScriptOption = TScriptOption{};
        ScriptOption.SameName = true;
        ScriptOption.Owner = 2;
        out = dir.path() + QLatin1Char('/');
        // The hook reads oneFile, out and nameTable when it is called, so a test can change them
        // between runs. A set oneFile takes the place of the folder as the path.
        TfrmObject::ShowScriptOptionDialog = [this](TfrmObject&, QString& path, QString& table) {
            ++asked;
            path = oneFile.isEmpty() ? out : oneFile;
            table = nameTable;
            return true;
        };
        // VIEW and FUNCTION are left out on purpose of the list, which makes them the types
        // without a writer in the tests below. A type added here must be added to the loop in
        // TearDown too.
        for (int type : {otTable, otIndex, otPackage, otPackageBody, otSequence, otMaterializedViewLog}) {
            TqzObjectEditor editor;
            editor.Script = [this, type](TfrmObject&, const TqzScriptRequest& r, QIODevice& stream) {
                ++version;
                // For a table this gives "CREATE TABLE TEASHOP.TEA_SHOP;" followed by a line with
                // a slash. The three values go into one arg call, so a percent sign in a name is
                // not taken for a placeholder.
                WriteScriptText(stream, QStringLiteral("CREATE %1 %2.%3;\r\n/\r\n")
                                            .arg(GetObjectTypeName(type), r.Schema, r.ObjectName));
            };
            TqzObjectEditors::Register(type, editor);
        }
        Select(w, {"TEASHOP"});
    }
    void TearDown() override
    {
        // The editors' lambdas capture this fixture, so they have to be gone before it is
        // destroyed; the same holds for the dialog hook cleared next.
        for (int type : {otTable, otIndex, otPackage, otPackageBody, otSequence, otMaterializedViewLog})
            TqzObjectEditors::Unregister(type);
        TfrmObject::ShowScriptOptionDialog = nullptr;
        ScriptOption = TScriptOption{};
        ObjectListFixture::TearDown();
    }

    // Runs script output on the items of these names; returns the messages shown.
    QStringList Run(const QStringList& names)
    {
        // The action takes no names, so the selection must be in place before it is triggered. The
        // prompter presses OK on whatever dialog appears.
        SelectItems(names);
        w->mnuObjectClick();
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        w->Action("actScript")->trigger();
        // The prompter ends with this call, so the icons are copied to a member for checks made
        // after it.
        icons = prompter.icons();
        return prompter.texts();
    }
    // The files under the output folder, relative, sorted.
    QStringList Files() const
    {
        QStringList files;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(dir.path()).relativeFilePath(it.next());
        // The directory iterator promises no order. The sort is case-sensitive, which puts names
        // in capitals before those in small letters.
        files.sort();
        return files;
    }
    QString Read(const QString& relative) const
    {
        QFile file(dir.filePath(relative));
        // A missing file reads as a marker text, so it cannot be mistaken for an empty one.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }

    QTemporaryDir dir;
    QString out;
    QString oneFile;
    QString nameTable;
    int asked = 0;
    int version = 0;
    std::vector<TqzMessageDialog::Icon> icons;
};

TEST_F(ScriptOutputTest, OneFilePerObjectWithoutAndWithSubfoldersInBothTreeOrders)
{
    // Four names give three files: the index TEA_SHOP_PK gets none of its own.
    const QStringList names{"TEA_ORDER_PKG", "TEA_SHOP", "TEA_SHOP_PK", "TEA_ORDER_SEQ"};
    EXPECT_EQ(Run(names), QStringList{kDone});
    EXPECT_EQ(icons.front(), TqzMessageDialog::Icon::Information);
    EXPECT_TRUE(SelectedNames().isEmpty()) << "every item was done";
    // A package body gets the "B" name beside its package.
    Select(w, {"TEASHOP", "PACKAGE BODY"});
    Run({"TEA_ORDER_PKG"});
    // The key's index is written with its table.
    EXPECT_EQ(Files(),
              (QStringList{"TEA_ORDER_PKG.SQL", "TEA_ORDER_PKGB.SQL", "TEA_ORDER_SEQ.SQL", "TEA_SHOP.SQL"}));
    EXPECT_EQ(Read("TEA_ORDER_PKGB.SQL"), "CREATE PACKAGE BODY TEASHOP.TEA_ORDER_PKG;\r\n/\r\n");

    // removeRecursively deletes the output folder itself as well, so it is made again before the
    // next run.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    // With a folder per type, the package and its body no longer collide, so the body's file loses
    // the "B".
    ScriptOption.Dir = true;
    Run({"TEA_ORDER_PKG"});
    Select(w, {"TEASHOP"});
    Run(names);
    // "PACKAGE BODY/" sorts before "PACKAGE/" because a space comes before a slash.
    EXPECT_EQ(Files(),
              (QStringList{"TEASHOP/PACKAGE BODY/TEA_ORDER_PKG.SQL", "TEASHOP/PACKAGE/TEA_ORDER_PKG.SQL",
                           "TEASHOP/SEQUENCE/TEA_ORDER_SEQ.SQL", "TEASHOP/TABLE/TEA_SHOP.SQL"}));

    // Types above owners: the type folder first.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    // Switching the tree also reverses the node path: the type is now given before the owner, both
    // in the selection and in the folders.
    w->btnTree2()->click();
    Select(w, {"TABLE", "TEASHOP"});
    Run({"TEA_SHOP"});
    EXPECT_EQ(Files(), QStringList{"TABLE/TEASHOP/TEA_SHOP.SQL"});
}

TEST_F(ScriptOutputTest, TypesWithoutAWriterAreSkippedNamedInTheSummaryAndStaySelected)
{
    // One table has a writer; two views and a function have none. The summary groups the skipped
    // ones by type with a count each.
    const QStringList texts = Run({"TEA_SHOP", "TEA_PRODUCT_V", "TEA_SHOP_LIST_V", "TEA_TAX"});
    EXPECT_EQ(texts,
              QStringList{kDone + "\r\nスクリプトを出力できない種類のため省略: VIEW 2 件、FUNCTION 1 件"});
    EXPECT_EQ(icons.front(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(Files(), QStringList{"TEA_SHOP.SQL"}) << "no empty file for them";
    EXPECT_EQ(SelectedNames(), (QStringList{"TEA_PRODUCT_V", "TEA_SHOP_LIST_V", "TEA_TAX"}));
}

TEST_F(ScriptOutputTest, EscapeStopsAfterTheCurrentObjectAndTheSummaryCountsWhatIsLeft)
{
    SelectItems({"TEA_CATEGORY", "TEA_ORDER", "TEA_SHOP", "TEA_STAFF"});
    w->mnuObjectClick();
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    // The steps of Run are spelled out here because escape has to be set up after the selection
    // and before the trigger. Two of the four tables are finished by then, and no object is cut
    // off halfway or counted as failed.
    const EscapeAfterPumps escape(list, 2);
    w->Action("actScript")->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{kDone + "\r\n（完了 2 件／失敗 0 件／未処理 2 件）"});
    EXPECT_EQ(prompter.icons().front(), TqzMessageDialog::Icon::Warning);
    EXPECT_EQ(Files(), (QStringList{"TEA_CATEGORY.SQL", "TEA_ORDER.SQL"}));
    EXPECT_EQ(SelectedNames(), (QStringList{"TEA_SHOP", "TEA_STAFF"}));
}

TEST_F(ScriptOutputTest, AnExistingFileIsOverwrittenOrAppendedToAlsoInOneScript)
{
    const QString once = "CREATE TABLE TEASHOP.TEA_SHOP;\r\n/\r\n";
    // While SameName is true the second run replaces the file, so one copy of the statement
    // remains; with false the next run adds a second copy.
    Run({"TEA_SHOP"});
    Run({"TEA_SHOP"});
    EXPECT_EQ(Read("TEA_SHOP.SQL"), once);
    ScriptOption.SameName = false;
    Run({"TEA_SHOP"});
    EXPECT_EQ(Read("TEA_SHOP.SQL"), once + once);

    oneFile = dir.filePath("all.sql");
    ScriptOption.OneScript = true;
    ScriptOption.SameName = true;
    // The sequence comes before the table in the script although the runs name the table first.
    const QString both = "CREATE SEQUENCE TEASHOP.TEA_ORDER_SEQ;\r\n/\r\n" + once;
    Run({"TEA_SHOP", "TEA_ORDER_SEQ"});
    Run({"TEA_SHOP", "TEA_ORDER_SEQ"});
    // The file is started again once per run, not once per object; otherwise the table written
    // last would have replaced the sequence.
    EXPECT_EQ(Read("all.sql"), both) << "started again when overwriting";
    ScriptOption.SameName = false;
    Run({"TEA_SHOP", "TEA_ORDER_SEQ"});
    EXPECT_EQ(Read("all.sql"), both + both);
}

TEST_F(ScriptOutputTest, GrantModesPutThePrivilegesInTheScriptAFolderOrOneFile)
{
    ScriptOption.Grant = true;
    const QString ddl = "CREATE TABLE TEASHOP.TEA_PRODUCT;\r\n/\r\n";
    const QString grants = "GRANT SELECT ON TEA_PRODUCT TO QSADMIN WITH GRANT OPTION\r\n/\r\n"
                           "GRANT SELECT ON TEA_PRODUCT TO TEASHOP_READER\r\n/\r\n";
    const QString seqGrants = "GRANT SELECT ON TEA_ORDER_SEQ TO TEASHOP_WRITER\r\n/\r\n";

    // Mode 0 puts the grants straight after the DDL in the object's own file.
    ScriptOption.GrantMode = 0;
    Run({"TEA_PRODUCT"});
    EXPECT_EQ(Read("TEA_PRODUCT.SQL"), ddl + grants);

    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    // Mode 1 leaves the DDL alone in its file and writes the grants to a file of the same name
    // under the owner's GRANT folder. That folder is used even though Dir is off.
    ScriptOption.GrantMode = 1;
    Run({"TEA_PRODUCT"});
    EXPECT_EQ(Files(), (QStringList{"TEASHOP/GRANT/TEA_PRODUCT.SQL", "TEA_PRODUCT.SQL"}));
    EXPECT_EQ(Read("TEA_PRODUCT.SQL"), ddl);
    EXPECT_EQ(Read("TEASHOP/GRANT/TEA_PRODUCT.SQL"), grants);

    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    // Mode 2 collects the grants of all selected objects in one file. Two runs still leave a
    // single copy of each grant, in the order the objects are written.
    ScriptOption.GrantMode = 2;
    Run({"TEA_PRODUCT", "TEA_ORDER_SEQ"});
    Run({"TEA_PRODUCT", "TEA_ORDER_SEQ"});
    EXPECT_EQ(Read("_GRANT.SQL"), seqGrants + grants) << "started again by the run's first object";

    // With subfolders and types above owners every type folder has its own grant file, each
    // started again by the run.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    ScriptOption.Dir = true;
    w->btnTree2()->setChecked(true);
    Run({"TEA_PRODUCT", "TEA_ORDER_SEQ"});
    Run({"TEA_PRODUCT", "TEA_ORDER_SEQ"});
    EXPECT_EQ(Read("TABLE/_GRANT.SQL"), grants);
    EXPECT_EQ(Read("SEQUENCE/_GRANT.SQL"), seqGrants);
    w->btnTree2()->setChecked(false);

    // One script takes the privileges after each object's DDL, whatever the mode.
    oneFile = dir.filePath("one.sql");
    // GrantMode is still 2 from the steps above, yet the grants land in the script itself and not
    // in a shared grant file.
    ScriptOption.OneScript = true;
    ScriptOption.Dir = false;
    Run({"TEA_PRODUCT"});
    EXPECT_EQ(Read("one.sql"), ddl + grants);
}

TEST_F(ScriptOutputTest, AMaterializedViewLogWritesNoPrivilegesAndPartitionsNoFile)
{
    ScriptOption.Grant = true;
    // Items as the list shows a log and a partition.
    auto* log = new QTreeWidgetItem(list, QStringList{"TEA_ORDER", "TEASHOP", "MATERIALIZED VIEW LOG"});
    // The type number in the user role is what marks the item's type; the third column is just its
    // text. The list is the items' parent and owns them.
    log->setData(0, Qt::UserRole, otMaterializedViewLog);
    auto* partition = new QTreeWidgetItem(list, QStringList{"TEA_SALES.P2020", "TEASHOP", "TABLE PARTITION"});
    partition->setData(0, Qt::UserRole, otTablePartition);
    // The two items are selected directly instead of through Run, because the name TEA_ORDER
    // belongs to a table as well as to the log.
    list->clearSelection();
    log->setSelected(true);
    partition->setSelected(true);
    w->mnuObjectClick();
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    w->Action("actScript")->trigger();
    // The partition is passed over silently: no line about skipped types follows, unlike for
    // views.
    EXPECT_EQ(prompter.texts(), QStringList{kDone});
    EXPECT_EQ(Files(), QStringList{"TEA_ORDER.SQL"});
    // Comparing the whole content shows that no grant was added although Grant is on.
    EXPECT_EQ(Read("TEA_ORDER.SQL"), "CREATE MATERIALIZED VIEW LOG TEASHOP.TEA_ORDER;\r\n/\r\n");
}

TEST_F(ScriptOutputTest, TheNameTableNamesFilesButNeverAnotherFolder)
{
    auto teashop = Open(QStringLiteral("TEASHOP"));
    teashop->ExecuteSQL(
        QStringLiteral("CREATE TABLE SCRIPT_NAMES (OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), "
                       "OBJECT_TYPE VARCHAR2(30), SCRIPT_NAME VARCHAR2(60))"));
    // Three cases: a plain name that is used, a name with a path that is refused in favour of
    // TEA_PRODUCT.SQL, and a row whose type does not match the sequence, which keeps its default
    // name.
    for (const auto& [name, type, script] : {std::tuple{"TEA_SHOP", "TABLE", "shop_def.sql"},
                                             std::tuple{"TEA_PRODUCT", "TABLE", "../escape.sql"},
                                             std::tuple{"TEA_ORDER_SEQ", "TABLE", "wrong_type.sql"}})
        teashop->ExecuteSQLWithParams(
            QStringLiteral("INSERT INTO SCRIPT_NAMES VALUES ('TEASHOP', :N, :T, :S)"),
            {QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(script)});
    // The rows are inserted through a second window, and Oracle shows uncommitted rows to no other
    // session.
    teashop->ExecuteSQL(QStringLiteral("COMMIT"));
    nameTable = QStringLiteral("TEASHOP.SCRIPT_NAMES");
    Run({"TEA_SHOP", "TEA_PRODUCT", "TEA_ORDER_SEQ"});
    EXPECT_EQ(Files(), (QStringList{"TEA_ORDER_SEQ.SQL", "TEA_PRODUCT.SQL", "shop_def.sql"}));

    // A name table that is not a table name ends the run before anything is written.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    // The text holds more than a table name. The run must stop with one message, write no file and
    // leave TEA_SHOP in place.
    nameTable = QStringLiteral("SCRIPT_NAMES; DROP TABLE TEA_SHOP");
    const QStringList texts = Run({"TEA_SHOP"});
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front().contains("スクリプト名テーブルの名前が正しくありません"))
        << texts.front().toStdString();
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(Exists("TEA_SHOP"));
}

TEST(ScriptOutputPaths, NamesFromTheDatabaseStayInsideTheOutputFolder)
{
    TqzScriptOutputSettings settings;
    settings.Path = QStringLiteral("/out/");
    settings.Dir = true;
    struct Case
    {
        TqzScriptItem Item;
        const char* Folder;
        const char* File;
    };
    // Slashes are dropped, so "../x" becomes "..x". A folder part that is "." or ".." becomes "_",
    // as it would otherwise stand for a directory. A file name made of dots needs no such change,
    // because the suffix turns ".." into "...SQL".
    const Case cases[] = {
        {{"TEASHOP", "EMP", "TABLE", otTable}, "/out/TEASHOP/TABLE", "EMP.SQL"},
        {{"..", "../x", "TABLE", otTable}, "/out/_/TABLE", "..x.SQL"},
        {{"A/B", "a/b", "PACKAGE BODY", otPackageBody}, "/out/AB/PACKAGE BODY", "ab.SQL"},
        {{".", "..", "..", otTable}, "/out/_/_", "...SQL"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptFolder(settings, c.Item), QString::fromUtf8(c.Folder)) << c.Item.Name.toStdString();
        EXPECT_EQ(ScriptFileName(c.Item, true, QString()), QString::fromUtf8(c.File))
            << c.Item.Name.toStdString();
    }
    settings.Dir = false;
    // Without subfolders the body's "B" is added after the slash is dropped: "a/b" gives "ab",
    // then "abB.SQL".
    EXPECT_EQ(ScriptFileName(cases[2].Item, false, QString()), "abB.SQL");
    EXPECT_EQ(GrantFilePath(settings, cases[1].Item), "/out/_GRANT.SQL");
    settings.Dir = true;
    // With subfolders the shared grant file sits in the top folder, here the owner's, which is "_"
    // for "..". With types first, the type's folder takes that place.
    EXPECT_EQ(GrantFilePath(settings, cases[1].Item), "/out/_/_GRANT.SQL");
    EXPECT_EQ(GrantFolder(settings, cases[1].Item), "/out/_/GRANT");
    settings.TypesFirst = true;
    EXPECT_EQ(GrantFolder(settings, cases[1].Item), "/out/GRANT/_");
    EXPECT_EQ(GrantFilePath(settings, cases[1].Item), "/out/TABLE/_GRANT.SQL");
}

TEST_F(ScriptOutputTest, PrintingLaysOutEachSelectedObjectsScriptOnItsOwnPages)
{
    const QString pdf = dir.filePath("objects.pdf");
    UsePdfPrinter(pdf);
    SelectItems({"TEA_SHOP", "TEA_SHOP_PK", "TEA_ORDER_SEQ", "TEA_PRODUCT_V"});
    ScriptedPrompter prompter([&](QDialog& dialog) {
        // The cast to a reference throws if a different dialog appears, so an unexpected message
        // cannot pass for the print dialog.
        auto& print = dynamic_cast<TfrmPrint&>(dialog);
        EXPECT_EQ(print.cmbPrinterName()->currentText(), TfrmPrint::PdfPrinterName());
        print.txtOutputFile()->setText(pdf);
        print.btnOk()->click();
        // The click on OK closes the dialog through its own handler, and the result that handler
        // set is passed on.
        return dialog.result();
    });
    w->Action("actPrint")->trigger();
    // Four items give two pages: the index is covered by its table and the view has no writer. The
    // sequence is printed before the table.
    ASSERT_EQ(PdfPageCount(pdf), 2);
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).contains("TEASHOP.TEA_ORDER_SEQ"));
    EXPECT_TRUE(pages.at(0).contains("CREATE SEQUENCE TEASHOP.TEA_ORDER_SEQ;"));
    EXPECT_TRUE(pages.at(1).contains("CREATE TABLE TEASHOP.TEA_SHOP;"));
    // Each object's pages count from 1.
    EXPECT_EQ(pages.at(1).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).last(), "1");
    // What was printed (and the key's index) is no longer selected; the view without a writer is.
    EXPECT_EQ(SelectedNames(), QStringList{"TEA_PRODUCT_V"});
}

} // namespace
