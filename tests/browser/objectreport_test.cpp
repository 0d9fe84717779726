// The object window's Excel reports: the object-list report of the sample's objects written
// from a template and read back with openpyxl (sheets, order, numbering, dates, comments),
// sheet names cut to Excel's 31 characters, and the per-object reports with and without a
// writer for the objects' type.

#include "objectlistfixture.h"

#include "browser/generatedentries.h"
#include "browser/objectlistreport.h"
#include "browser/objectreportwriters.h"
#include "browser/reportdefinition.h"
#include "common/qzobjtype.h"
#include "common/testprompter.h"
#include "platform/excel/excelworkbook.h"

#include "../platform/excel/xlsxreader.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QMenu>

namespace {

// DataDir is joined to the folder name without a separator, so it has to end in a slash. It is
// read on each call, so the path follows its current value.
QString XlsdefDir()
{
    return DataDir + QStringLiteral("xlsdef/");
}

// Stores one definition under the name its menu entry will carry. The folder is made first because
// a file cannot be created in a missing one; mkpath accepts a folder that already exists, so a
// test may call this twice, and a second call with the same name is how the refusal test swaps a
// good definition for a bad one.
void WriteDefinition(const QString& name, const QByteArray& xml)
{
    QDir().mkpath(XlsdefDir());
    TestEnv::writeFile(ReportDefinitionPath(name), xml);
}

// The object list layout: the type and owner in the head of the sheet, one row per object
// from row 4, the template formatted for two objects.
const QByteArray kListDefinition =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"OBJECT\" OUTPUTTYPE=\"0\" XLSFILE=\"list.xls\" BODYTOP=\"4\" "
    "BODYCOUNT=\"2\">"
    "<HEADER NAME=\"OBJECTTYPE\" ROW=\"2\" COL=\"2\"/><HEADER NAME=\"SCHEMA\" ROW=\"2\" COL=\"4\"/>"
    "<BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"OBJECTNAME\" ROW=\"1\" COL=\"2\"/>"
    "<BODY NAME=\"SCHEMA\" ROW=\"1\" COL=\"3\"/><BODY NAME=\"CDATE\" ROW=\"1\" COL=\"4\"/>"
    "<BODY NAME=\"UDATE\" ROW=\"1\" COL=\"5\"/><BODY NAME=\"COMMENT\" ROW=\"1\" COL=\"6\"/>"
    "<BODY NAME=\"NOSUCH\" ROW=\"1\" COL=\"7\"/>"
    "</XLSDEF></QZDOC>";

// The template: a title and column captions on its one sheet. The definition names it
// "list.xls"; the .xlsx file of that name is the one taken.
void WriteListTemplate()
{
    ExcelWorkbook book;
    // The name differs from every expected sheet name, so a template sheet left unrenamed in the
    // report would show up in the comparison of sheet names.
    book.renameSheet(0, QStringLiteral("Template"));
    // Sheets count from 0 but rows and columns from 1: this is A1 of the first sheet, and the row
    // below, set at row 3 from column 1 with seven captions, fills A3 to G3.
    book.setCell(0, 1, 1, QStringLiteral("オブジェクト一覧"));
    book.setRow(0, 3, 1,
                {QStringLiteral("No"), QStringLiteral("名前"), QStringLiteral("所有者"),
                 QStringLiteral("作成日"), QStringLiteral("更新日"), QStringLiteral("コメント"),
                 QStringLiteral("kept")});
    QDir().mkpath(XlsdefDir());
    book.save(XlsdefDir() + QStringLiteral("list.xlsx"));
}

// Returns the cell's value as a string. A missing cell and a value that is not a JSON string both
// come back empty, so a caller that cares about the cell's type has to look at "type" itself, as
// the numbering check does.
QString Text(const QJsonObject& book, int sheet, const char* cell)
{
    const QJsonObject value = XlsxReader::cellOf(book, sheet, QString::fromLatin1(cell));
    return value.value(QStringLiteral("value")).toString();
}

QStringList WorkbookSheets(const QJsonObject& book)
{
    // The names keep the order of the workbook's sheets. Tests compare that order and then use the
    // same positions as sheet indexes.
    QStringList names;
    for (const QJsonValue& sheet : book.value(QStringLiteral("sheets")).toArray())
        names << sheet.toObject().value(QStringLiteral("name")).toString();
    return names;
}

// Answers the save dialog with the file, or the folder dialog with the folder, and the
// closing message with OK, keeping its text and icon.
ScriptedPrompter::Answer Destination(const QString& path)
{
    // The path is captured by value because the returned function is called later, after the
    // argument it was built from may be gone.
    return [path](QDialog& dialog) {
        // File and folder selection are both a QFileDialog and differ in the file mode alone. The
        // choice is set on the dialog and Accepted is returned without pressing a button; a dialog
        // of another class falls through to the OK press below.
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            if (files->fileMode() == QFileDialog::Directory)
                files->setDirectory(path);
            else
                files->selectFile(path);
            return int(QDialog::Accepted);
        }
        return ScriptedPrompter::press(dialog, IDOK);
    };
}

// Gives each test the generated report entries on the main window and an output folder of its own
// under the fixture's root. A test writes a definition, fetches its entry, selects objects,
// installs a prompter and then triggers the entry.
class ObjectReportTest : public ObjectListFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because main, w and list, used here and in the tests, come from it.
        ObjectListFixture::SetUp();
        InstallObjectWindowEntries(*main);
        // The trailing slash lets tests append a file name directly, and it is part of the value
        // later compared with AppOption.ExcelDir.
        out = folders.root() + QStringLiteral("/out/");
        // The dialogs start in the report folder.
        QDir().mkpath(out);
        AppOption.ExcelDir = out;
    }
    void TearDown() override
    {
        // Writers are registered through static calls and would outlive the test, while the
        // lambdas registered below hold a reference to a local list of the test body. Removing
        // them here covers tests that end early on a failed ASSERT.
        TqzObjectReportWriters::Unregister(otTable);
        ObjectListFixture::TearDown();
    }
    // The window's entry of the report after the menus were built again.
    QAction* Entry(const QString& name)
    {
        // The rebuild has to come first: a definition the test has just written gets its entry
        // when the list is built. The entry is then found by its generated name, not by its
        // displayed text.
        main->SetReportList();
        for (QAction* a : w->mnuReport()->actions())
            if (GeneratedEntryName(*a) == name)
                return a;
        ADD_FAILURE() << "no entry " << name.toStdString();
        return nullptr;
    }
    void SelectIn(const QStringList& node, const QStringList& names)
    {
        // The node is selected before the items, because the names are looked up in the list that
        // belongs to that node.
        Select(w, node);
        SelectItems(names);
    }

    QString out;
};

} // namespace

TEST_F(ObjectReportTest, TheObjectListOfTheSampleIsWrittenSheetByTypeAndOwner)
{
    WriteDefinition(QStringLiteral("一覧"), kListDefinition);
    WriteListTemplate();
    // One table changed after it was created: its update date is shown.
    w->ExecuteSQL(QStringLiteral("ALTER TABLE TEA_STAFF ADD (NICKNAME VARCHAR2(20))"));
    Select(w, {"TEASHOP"});
    QString partition;
    // The partition is recognised by the type number stored in the item's user role, so its name
    // need not be known here; with several partitions the last one is used. The assertion below
    // stops the test if none is listed, as the check on partitions would then mean nothing.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == otTablePartition)
            partition = list->topLevelItem(i)->text(0);
    ASSERT_FALSE(partition.isEmpty());
    // Eight items give four sheets: three tables, two views, one package and one sequence, while
    // the partition gets none. The tables are named out of order, so the sorted rows below do not
    // simply repeat this list.
    SelectItems({"TEA_STAFF", "TEA_CATEGORY", "TEA_ORDER_PKG", "TEA_PRODUCT_V", "TEA_SHOP_LIST_V", "TEA_SHOP",
                 "TEA_ORDER_SEQ", partition});

    // The name is given without an extension; the report has to add .xlsx itself, which the
    // existence check below relies on.
    const QString file = out + QStringLiteral("list");
    const ScriptedPrompter prompter(Destination(file));
    Entry(QStringLiteral("一覧"))->trigger();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("一覧 の出力が完了しました。"));
    EXPECT_TRUE(SelectedNames().isEmpty()) << "every object, the partition too, is unselected";
    EXPECT_EQ(AppOption.ExcelDir, out);

    ASSERT_TRUE(QFile::exists(file + QStringLiteral(".xlsx")));
    const QJsonObject book = XlsxReader::read(file + QStringLiteral(".xlsx"));
    // The template sheet takes the first group; each further group's copy stands before it.
    ASSERT_EQ(WorkbookSheets(book),
              (QStringList{"SEQUENCE.TEASHOP", "TABLE.TEASHOP", "VIEW.TEASHOP", "PACKAGE.TEASHOP"}));
    const int tables = 1;
    EXPECT_EQ(Text(book, tables, "A1"), QStringLiteral("オブジェクト一覧"));
    // The HEADER items of the definition put OBJECTTYPE at row 2, column 2 and SCHEMA at row 2,
    // column 4, which are B2 and D2.
    EXPECT_EQ(Text(book, tables, "B2"), QStringLiteral("TABLE"));
    EXPECT_EQ(Text(book, tables, "D2"), QStringLiteral("TEASHOP"));
    // Sorted by name, numbered from 1 on each sheet, as text.
    const char* rows[][6] = {{"A4", "B4", "C4", "D4", "E4", "F4"},
                             {"A5", "B5", "C5", "D5", "E5", "F5"},
                             {"A6", "B6", "C6", "D6", "E6", "F6"}};
    const QStringList names = {"TEA_CATEGORY", "TEA_SHOP", "TEA_STAFF"};
    const QStringList comments = {"茶の分類（階層）", "店舗", "従業員"};
    // BODYTOP 4 puts the first object in row 4. BODYCOUNT is 2 but there are three tables, so row
    // 6 lies past the rows the template provides and shows that the body grows.
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const QJsonObject seq = XlsxReader::cellOf(book, tables, QString::fromLatin1(rows[r][0]));
        // The type is checked separately because the value alone would not tell a number stored as
        // text from a real number.
        EXPECT_EQ(seq.value(QStringLiteral("type")).toString(), "text");
        EXPECT_EQ(seq.value(QStringLiteral("value")).toString(), QString::number(r + 1));
        EXPECT_EQ(Text(book, tables, rows[r][1]), names.at(r));
        EXPECT_EQ(Text(book, tables, rows[r][2]), QStringLiteral("TEASHOP"));
        // Just the length is checked, that of a yyyy-MM-dd date, since the creation day depends on
        // the sample database.
        EXPECT_EQ(Text(book, tables, rows[r][3]).size(), 10);
        EXPECT_EQ(Text(book, tables, rows[r][5]), comments.at(r));
    }
    // The update date only where it differs from the creation date.
    EXPECT_TRUE(Text(book, tables, "E4").isEmpty());
    EXPECT_TRUE(Text(book, tables, "E5").isEmpty());
    // TEA_STAFF sorts third and so stands in row 6; its update date is today because the ALTER
    // TABLE above ran in this test.
    EXPECT_EQ(Text(book, tables, "E6"), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_NE(Text(book, tables, "D6"), Text(book, tables, "E6"));
    // An unknown item writes nothing, and the body's columns end at the last item's.
    EXPECT_TRUE(Text(book, tables, "G4").isEmpty());
    // The caption in row 3 stands above the body, so it must survive even though the column's item
    // is unknown.
    EXPECT_EQ(Text(book, tables, "G3"), QStringLiteral("kept"));

    // Views have comments too; numbering starts again.
    const int views = 2;
    EXPECT_EQ(Text(book, views, "A4"), QStringLiteral("1"));
    EXPECT_EQ(Text(book, views, "B4"), QStringLiteral("TEA_PRODUCT_V"));
    EXPECT_EQ(Text(book, views, "F4"), QStringLiteral("商品一覧（分類名付き）"));
    EXPECT_EQ(Text(book, views, "A5"), QStringLiteral("2"));
    EXPECT_EQ(Text(book, views, "B5"), QStringLiteral("TEA_SHOP_LIST_V"));
    // A package has no comment cell.
    EXPECT_EQ(Text(book, 3, "B4"), QStringLiteral("TEA_ORDER_PKG"));
    EXPECT_TRUE(Text(book, 3, "F4").isEmpty());
    EXPECT_EQ(Text(book, 0, "B4"), QStringLiteral("TEA_ORDER_SEQ"));
}

TEST_F(ObjectReportTest, ARefusedDefinitionWritesNothingAndKeepsTheSelection)
{
    WriteDefinition(QStringLiteral("一覧"), kListDefinition);
    // The entry is fetched while the definition is still valid and the file is replaced
    // afterwards. The refusal therefore shows that the definition is read when the entry is
    // triggered, not just when the menu is built.
    QAction* entry = Entry(QStringLiteral("一覧"));
    WriteDefinition(QStringLiteral("一覧"),
                    "<QZDOC QZDOC-VERSION=\"3\"><XLSDEF BODYTOP=\"1\" BODYCOUNT=\"1\"/></QZDOC>");
    SelectIn({"TEASHOP", "TABLE"}, {"TEA_SHOP", "TEA_STAFF"});
    const QString file = out + QStringLiteral("refused.xlsx");
    const ScriptedPrompter prompter(Destination(file));
    entry->trigger();
    // Two messages in a fixed order: the error about the version, then the summary, in which both
    // selected tables count as failed (0 done, 2 failed, 0 unprocessed).
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts().at(0).startsWith(
        QStringLiteral("このバージョンのファイルには対応していません。\r\n")));
    EXPECT_EQ(prompter.icons().at(0), TqzMessageDialog::Icon::Error);
    EXPECT_EQ(prompter.texts().at(1),
              QStringLiteral("一覧 の出力が完了しました。\r\n（完了 0 件／失敗 2 件／未処理 0 件）"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(SelectedNames(), (QStringList{"TEA_SHOP", "TEA_STAFF"}));
}

TEST(ObjectListReportSheets, NamesAreCutToThirtyOneCharactersAndKeptApart)
{
    const QString owner40 = QStringLiteral("OWNER_WITH_A_NAME_OF_FORTY_CHARACTERS_XX");
    ASSERT_EQ(owner40.size(), 40);
    // "TABLE." takes 6 of the 31 characters and leaves 25 for the owner, so both long owners cut
    // to the same name. The second gives up three more characters for "(2)": 6 + 22 + 3 = 31.
    // Excel compares sheet names without regard to case, so TABLE.SCOTT also needs a number after
    // table.scott, although the two are separate groups.
    const QList<TqzObjectGroup> groups = GroupListedObjects({{"TABLE", owner40, "A"},
                                                             {"TABLE", owner40 + "2", "B"},
                                                             {"table", "scott", "C"},
                                                             {"VIEW", "SCOTT", "D"},
                                                             {"TABLE", "SCOTT", "E"}});
    TqzObjectListReport report({}, {});
    const QStringList names = report.GroupSheetNames(groups);
    EXPECT_EQ(names, (QStringList{"TABLE.OWNER_WITH_A_NAME_OF_FORT", "TABLE.OWNER_WITH_A_NAME_OF_F(2)",
                                  "table.scott", "TABLE.SCOTT(2)", "VIEW.SCOTT"}));
    for (const QString& name : names)
        EXPECT_LE(name.size(), 31);
}

TEST(ObjectListReportSheets, ObjectsSortWithoutRegardToCaseAndGroupByTypeAndOwner)
{
    // Five objects fall into three groups, ordered by type first and owner second: INDEX before
    // TABLE, then ADAMS before SCOTT.
    const QList<TqzObjectGroup> groups = GroupListedObjects({{"TABLE", "SCOTT", "emp"},
                                                             {"TABLE", "ADAMS", "Z"},
                                                             {"TABLE", "SCOTT", "DEPT"},
                                                             {"INDEX", "SCOTT", "PK"},
                                                             {"TABLE", "SCOTT", "Bonus"}});
    QStringList dump;
    for (const TqzObjectGroup& group : groups) {
        QStringList names;
        for (const TqzListedObject& object : group.Objects)
            names << object.Name;
        // One string per group lets a single comparison cover the order of the groups and of the
        // names inside them.
        dump << group.Type + "." + group.Owner + ":" + names.join(',');
    }
    EXPECT_EQ(dump, (QStringList{"INDEX.SCOTT:PK", "TABLE.ADAMS:Z", "TABLE.SCOTT:Bonus,DEPT,emp"}));
}

TEST_F(ObjectReportTest, OneSheetPerTableCutsLongNamesAndListsTypesWithoutAWriter)
{
    // OUTPUTTYPE 1 leads to the writer's ExcelSheet function, whereas the workbook-per-object test
    // uses 0 and ExcelFile. The template named here is not created by the test, and the report
    // must complete without it.
    WriteDefinition(QStringLiteral("sheets"),
                    "<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"1\" "
                    "XLSFILE=\"nosuch.xlsx\"/></QZDOC>");
    w->ExecuteSQL(QStringLiteral("CREATE TABLE TEA_A_TABLE_WITH_A_RATHER_LONG_NAME (X NUMBER)"));
    QStringList written;
    TqzObjectReportWriter writer;
    // The lambda keeps a reference to written, so that list is declared first and the writer is
    // unregistered before it goes out of scope.
    writer.ExcelSheet = [&written](TfrmObject&, const QString& report, const QString& schema,
                                   const QString& name, ExcelWorkbook& book, int sheet) {
        written << report + ":" + schema + "." + name;
        book.setCell(sheet, 1, 1, name);
    };
    TqzObjectReportWriters::Register(otTable, writer);
    SelectIn({"TEASHOP", "TABLE"}, {"TEA_A_TABLE_WITH_A_RATHER_LONG_NAME", "TEA_SHOP"});
    const QString file = out + QStringLiteral("sheets.xlsx");
    {
        const ScriptedPrompter prompter(Destination(file));
        Entry(QStringLiteral("sheets"))->trigger();
        EXPECT_EQ(prompter.texts().last(), QStringLiteral("sheets の出力が完了しました。"));
    }
    // The writer receives the full object name; the cut applies to the sheet name alone.
    // "TEASHOP." has 8 characters, which leaves 23 of the long table name.
    EXPECT_EQ(written,
              (QStringList{"sheets:TEASHOP.TEA_A_TABLE_WITH_A_RATHER_LONG_NAME", "sheets:TEASHOP.TEA_SHOP"}));
    ASSERT_TRUE(QFile::exists(file));
    const QJsonObject book = XlsxReader::read(file);
    ASSERT_EQ(WorkbookSheets(book), (QStringList{"TEASHOP.TEA_A_TABLE_WITH_A_RATH", "TEASHOP.TEA_SHOP"}));
    EXPECT_EQ(Text(book, 0, "A1"), QStringLiteral("TEA_A_TABLE_WITH_A_RATHER_LONG_NAME"));
    EXPECT_TRUE(SelectedNames().isEmpty());

    // Views have no writer yet: they are left selected and named.
    TqzObjectReportWriters::Unregister(otTable);
    SelectIn({"TEASHOP", "TABLE"}, {"TEA_SHOP"});
    {
        const ScriptedPrompter prompter(Destination(out + QStringLiteral("none.xlsx")));
        Entry(QStringLiteral("sheets"))->trigger();
        // With the writer for tables removed, TEA_SHOP counts as unprocessed, neither done nor
        // failed, and its type is named on a line of its own.
        EXPECT_EQ(prompter.texts().last(),
                  QStringLiteral("sheets の出力が完了しました。\r\n（完了 0 件／失敗 0 件／未処理 1 件）\r\n"
                                 "このレポートに出力できないオブジェクトタイプ: TABLE"));
        EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    }
    EXPECT_EQ(SelectedNames(), QStringList{"TEA_SHOP"});
}

TEST_F(ObjectReportTest, AWorkbookPerObjectPassesOverIndexesAndStillReportsCompletion)
{
    WriteDefinition(
        QStringLiteral("books"),
        "<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\" OUTPUTTYPE=\"0\" XLSFILE=\"x.xlsx\"/></QZDOC>");
    QStringList written;
    TqzObjectReportWriter writer;
    writer.ExcelFile = [&written](TfrmObject&, const QString&, const QString& schema, const QString& name,
                                  const QString& folder) { written << folder + schema + "." + name; };
    // The writer is registered for tables, yet indexes are selected first. They are passed over
    // without a warning or counts and are unselected as if done, unlike the table without a writer
    // in the previous test.
    TqzObjectReportWriters::Register(otTable, writer);
    SelectIn({"TEASHOP", "INDEX"}, {"TEA_SHOP_PK", "TEA_STAFF_SHOP_IX"});
    {
        const ScriptedPrompter prompter(Destination(out));
        Entry(QStringLiteral("books"))->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("books の出力が完了しました。")});
    }
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(SelectedNames().isEmpty());
    EXPECT_EQ(AppOption.ExcelDir, out);

    SelectIn({"TEASHOP", "TABLE"}, {"TEA_SHOP", "TEA_STAFF"});
    const ScriptedPrompter prompter(Destination(out));
    Entry(QStringLiteral("books"))->trigger();
    // The folder reaches the writer with its trailing slash, since the lambda joins it to the
    // schema without adding one.
    EXPECT_EQ(written, (QStringList{out + "TEASHOP.TEA_SHOP", out + "TEASHOP.TEA_STAFF"}));
}
