// Table definition documents: two tables of the sample written from a template in the
// definition folder and read back with openpyxl (values in their cells, the template's
// formats kept, constraints and indexes after one empty record each), the values of the
// column items, the table menu's report entries, and an output file kept when writing fails.

#include "tablefixture.h"

#include "../../platform/excel/xlsxreader.h"

#include "browser/reportdefinition.h"
#include "editors/table/tabledocument.h"
#include "platform/excel/excelworkbook.h"
#include "shell/qzdocfile.h"
#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QMenu>

namespace {

using XlsxReader::cellOf;

// Header: the table name on the template's formatted A1, the comment in D1. One row per
// record from row 2, four columns wide, the template formatted for 40 records.
TqzReportDefinition TableDefinition()
{
    TqzReportDefinition definition;
    definition.Type = QStringLiteral("TABLE");
    definition.XlsFile = QStringLiteral("form.xls");
    definition.BodyTop = 2;
    definition.BodyCount = 40;
    definition.Header = {{1, 1, rtTableName}, {1, 4, rtSchema}, {1, 3, rtTableSpace}, {1, 2, rtLogging}};
    definition.Body = {{1, 1, rtSeq}, {1, 2, rtColumnName}, {1, 3, rtDataType}, {1, 4, rtIsPrimaryKey}};
    definition.Body2 = {{1, 1, rtSeq}, {1, 2, rtConstName}, {1, 3, rtConstValue}};
    return definition;
}

class TableReportTest : public TableEditorFixture
{
protected:
    void SetUp() override
    {
        TableEditorFixture::SetUp();
        // The form: openpyxl's template, A1 bold on yellow, B2 in "#,##0.00".
        QDir().mkpath(DataDir + QStringLiteral("xlsdef"));
        XlsxReader::run({QStringLiteral("template"), DataDir + QStringLiteral("xlsdef/form.xlsx")});
        SaveReportDefinition(QStringLiteral("テーブル定義"), TableDefinition());
    }

    // The record rows the editor's constraint panel gives: the entries after the columns and
    // one empty record, kinds apart by one more.
    QMap<QString, int> EntryRows(const QString& table)
    {
        TfrmTable* editor = OpenTable(table);
        EXPECT_NE(editor, nullptr);
        QMap<QString, int> rows;
        if (!editor)
            return rows;
        int row = 2;
        for (const TTableColumnRow& column : editor->ColumnRows())
            row += column.Cell(TableCol::Name).trimmed().isEmpty() ? 0 : 1;
        int last = 0;
        for (const TTableConstNode& node : editor->ConstTree().constraints + editor->ConstTree().indexes) {
            if (last != 0 && node.image != last)
                ++row;
            ++row;
            if (!rows.contains(node.name)) // a key's index carries the key's name
                rows[node.name] = row;
            last = node.image;
        }
        editor->close();
        return rows;
    }
};

} // namespace

TEST_F(TableReportTest, TwoTablesAreWrittenIntoTheTemplateAndReadBack)
{
    const QMap<QString, int> shopRows = EntryRows(QStringLiteral("TEA_SHOP"));
    const QMap<QString, int> staffRows = EntryRows(QStringLiteral("TEA_STAFF"));
    const QString out = folders.root() + QStringLiteral("/out/");
    TfrmTable::GetExcelFile(*w, QStringLiteral("テーブル定義"), QStringLiteral("TEASHOP"),
                            QStringLiteral("TEA_SHOP"), out);
    TfrmTable::GetExcelFile(*w, QStringLiteral("テーブル定義"), QStringLiteral("TEASHOP"),
                            QStringLiteral("TEA_STAFF"), out);

    const QJsonObject shop = XlsxReader::read(out + QStringLiteral("TEA_SHOP.xlsx"));
    // The table name took the template's formatted cell and kept its format.
    EXPECT_EQ(cellOf(shop, 0, "A1")[u"value"].toString(), QStringLiteral("TEA_SHOP"));
    EXPECT_TRUE(cellOf(shop, 0, "A1")[u"bold"].toBool());
    EXPECT_EQ(cellOf(shop, 0, "A1")[u"fill"].toString(), QStringLiteral("FFFFFF00"));
    EXPECT_EQ(cellOf(shop, 0, "D1")[u"value"].toString(), QStringLiteral("TEASHOP"));
    EXPECT_EQ(cellOf(shop, 0, "C1")[u"value"].toString(), QStringLiteral("TEA_DATA"));
    // LOGGING is an Excel Boolean, not the text "TRUE".
    EXPECT_EQ(cellOf(shop, 0, "B1")[u"type"].toString(), QStringLiteral("bool"));
    EXPECT_EQ(cellOf(shop, 0, "B1")[u"value"], QJsonValue(true));
    // One record per column; B2 keeps its number format.
    EXPECT_EQ(cellOf(shop, 0, "A2")[u"value"].toDouble(), 1.0);
    EXPECT_EQ(cellOf(shop, 0, "B2")[u"value"].toString(), QStringLiteral("SHOP_CODE"));
    EXPECT_EQ(cellOf(shop, 0, "B2")[u"format"].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(cellOf(shop, 0, "C2")[u"value"].toString(), QStringLiteral("CHAR"));
    EXPECT_EQ(cellOf(shop, 0, "D2")[u"value"].toDouble(), 1.0);
    EXPECT_EQ(cellOf(shop, 0, "B6")[u"value"].toString(), QStringLiteral("PHONE"));
    EXPECT_EQ(cellOf(shop, 0, "A6")[u"value"].toDouble(), 5.0);
    EXPECT_TRUE(cellOf(shop, 0, "D3")[u"value"].toString().isEmpty());
    // The template's "kept" in C3 was in the body area: emptied.
    EXPECT_EQ(cellOf(shop, 0, "C3")[u"value"].toString(), QStringLiteral("VARCHAR2"));
    // An empty record, then the primary key first.
    ASSERT_TRUE(shopRows.contains(QStringLiteral("TEA_SHOP_PK")));
    EXPECT_EQ(shopRows.value(QStringLiteral("TEA_SHOP_PK")), 8);
    EXPECT_TRUE(cellOf(shop, 0, "B7")[u"value"].toString().isEmpty());
    EXPECT_EQ(cellOf(shop, 0, "B8")[u"value"].toString(), QStringLiteral("TEA_SHOP_PK"));
    EXPECT_EQ(cellOf(shop, 0, "A8")[u"value"].toDouble(), 1.0);
    EXPECT_EQ(cellOf(shop, 0, "C8")[u"value"].toString(), QStringLiteral("(SHOP_CODE)"));
    ASSERT_TRUE(shopRows.contains(QStringLiteral("TEA_SHOP_PREF_IX")));
    const int prefRow = shopRows.value(QStringLiteral("TEA_SHOP_PREF_IX"));
    EXPECT_EQ(cellOf(shop, 0, QStringLiteral("B%1").arg(prefRow))[u"value"].toString(),
              QStringLiteral("TEA_SHOP_PREF_IX"));

    const QJsonObject staff = XlsxReader::read(out + QStringLiteral("TEA_STAFF.xlsx"));
    EXPECT_EQ(cellOf(staff, 0, "A1")[u"value"].toString(), QStringLiteral("TEA_STAFF"));
    EXPECT_TRUE(cellOf(staff, 0, "A1")[u"bold"].toBool());
    EXPECT_EQ(cellOf(staff, 0, "B2")[u"value"].toString(), QStringLiteral("STAFF_ID"));
    EXPECT_EQ(cellOf(staff, 0, "C2")[u"value"].toString(), QStringLiteral("NUMBER"));
    EXPECT_EQ(cellOf(staff, 0, "D2")[u"value"].toDouble(), 1.0);
    EXPECT_EQ(cellOf(staff, 0, "B6")[u"value"].toString(), QStringLiteral("HIRED_ON"));
    for (const QString& name : staffRows.keys())
        EXPECT_EQ(cellOf(staff, 0, QStringLiteral("B%1").arg(staffRows.value(name)))[u"value"].toString(),
                  name);
    EXPECT_TRUE(staffRows.contains(QStringLiteral("TEA_STAFF_SHOP_FK")));
}

TEST_F(TableReportTest, ColumnItemsSplitTheSizeAndKeepFormulaLikeCommentsUnchanged)
{
    TqzTableDocument document;
    TTableColumnRow column;
    column.cells = QStringList{"PRICE", "NUMBER", "10,2", "1", "0", " =SUM(A1)"};
    document.Columns << column;
    column.cells = QStringList{"NOTE", "VARCHAR2", "20 CHAR", "", "", "plain"};
    document.Columns << column;
    document.Primary = {QStringLiteral("NOTE")};
    const struct
    {
        TqzRepData Item;
        int Row;
        ExcelValue Expected;
    } cases[] = {
        {rtDataLength, 0, QStringLiteral("10")},
        {rtDataScale, 0, QStringLiteral("2")},
        {rtDataLength, 1, QStringLiteral("20 CHAR")},
        {rtDataScale, 1, QString()},
        {rtNotNull, 0, QStringLiteral("Y")},
        {rtNotNull, 1, QString()},
        {rtComment, 0, QStringLiteral(" =SUM(A1)")},
        {rtComment, 1, QStringLiteral("plain")},
        {rtIsPrimaryKey, 0, QString()},
        {rtIsPrimaryKey, 1, 1.0},
        {rtDefaultValue, 0, QStringLiteral("0")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableColumnValue(c.Item, document, c.Row, 1), std::optional<ExcelValue>(c.Expected))
            << RepDataCaptions(c.Item, 1).toStdString() << " row " << c.Row;
    // In-Memory items only from 12.1.0.2.
    EXPECT_FALSE(TableColumnValue(rtIMCOLUse, document, 0, 1).has_value());
    document.InMemory = true;
    EXPECT_EQ(TableColumnValue(rtIMCOLUse, document, 0, 1), std::optional<ExcelValue>(QString()));
    EXPECT_FALSE(TableColumnValue(rtObjectName, document, 0, 1).has_value());
}

// A comment that looks like a formula reaches the cell as the text it is, with no apostrophe added.
TEST_F(TableReportTest, AFormulaLikeCommentIsWrittenAsItIs)
{
    Execute(QStringLiteral("COMMENT ON COLUMN TEASHOP.TEA_SHOP.SHOP_CODE IS '=合計'"));
    TqzReportDefinition definition = TableDefinition();
    definition.Body = {{1, 1, rtColumnName}, {1, 2, rtComment}};
    SaveReportDefinition(QStringLiteral("comments"), definition);
    const QString out = folders.root() + QStringLiteral("/out/");
    TfrmTable::GetExcelFile(*w, QStringLiteral("comments"), QStringLiteral("TEASHOP"),
                            QStringLiteral("TEA_SHOP"), out);

    const QJsonObject book = XlsxReader::read(out + QStringLiteral("TEA_SHOP.xlsx"));
    int found = 0;
    for (int row = 2; row < 20; ++row) {
        if (cellOf(book, 0, QStringLiteral("A%1").arg(row))[u"value"].toString() != u"SHOP_CODE")
            continue;
        ++found;
        const QJsonObject comment = cellOf(book, 0, QStringLiteral("B%1").arg(row));
        EXPECT_EQ(comment[u"value"].toString(), QStringLiteral("=合計"));
        EXPECT_EQ(comment[u"type"].toString(), QStringLiteral("text"));
    }
    EXPECT_EQ(found, 1);
}

// The texts of the detail records whose column B holds one of the names, by name.
static QMap<QString, QString> EntryValues(const QJsonObject& book, const QStringList& names)
{
    QMap<QString, QString> values;
    for (int row = 2; row < 40; ++row) {
        const QString name = cellOf(book, 0, QStringLiteral("B%1").arg(row))[u"value"].toString();
        if (names.contains(name))
            values[name] = cellOf(book, 0, QStringLiteral("C%1").arg(row))[u"value"].toString();
    }
    return values;
}

TEST_F(TableReportTest, AForeignKeyReadsTheSameFromTheObjectListAndFromTheTableEditor)
{
    // Hostile names: a key into another schema's table and one into the table's own schema.
    const QString other = kHostileNames[1].quoted(); // "a b"
    const QString child = kHostileNames[2].name();   // it's
    const QString own = kHostileNames[4].quoted();   // "A.B"
    Execute(QStringLiteral("CREATE TABLE TEAREAD.%1 (ID NUMBER(5) CONSTRAINT \"a b pk\" PRIMARY KEY)")
                .arg(other));
    Execute(QStringLiteral("GRANT SELECT, REFERENCES ON TEAREAD.%1 TO TEASHOP").arg(other));
    Execute(
        QStringLiteral("CREATE TABLE TEASHOP.%1 (ID NUMBER(5) CONSTRAINT \"A.B pk\" PRIMARY KEY)").arg(own));
    Execute(QStringLiteral("CREATE TABLE TEASHOP.%1 (社員 NUMBER(5) CONSTRAINT \"it's other\" REFERENCES "
                           "TEAREAD.%2 (ID), \"X/Y\" NUMBER(5) CONSTRAINT \"SELECT\" REFERENCES TEASHOP.%3 "
                           "(ID) ON DELETE CASCADE)")
                .arg(kHostileNames[2].quoted(), other, own));
    const QMap<QString, QString> expected{
        {QStringLiteral("it's other"), QStringLiteral("(社員) REFERENCES TEAREAD.\"a b\" (ID)")},
        {QStringLiteral("SELECT"),
         QStringLiteral("(\"X/Y\") REFERENCES TEASHOP.\"A.B\" (ID) ON DELETE CASCADE")}};

    TfrmTable* editor = OpenTable(child);
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->ReportEntries().isEmpty());
    // The script output's schema choice (all, none of the user's, none of the table's own)
    // belongs to scripts, never to documents.
    for (int owner : {0, 1, 2}) {
        SCOPED_TRACE(owner);
        ScriptOption.Owner = owner;
        const QString out = folders.root() + QStringLiteral("/out%1/").arg(owner);
        TfrmTable::GetExcelFile(*w, QStringLiteral("テーブル定義"), QStringLiteral("TEASHOP"), child, out);
        const QStringList files = QDir(out).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(EntryValues(XlsxReader::read(out + files.first()), expected.keys()), expected);

        const QString shown = out + QStringLiteral("shown.xlsx");
        ScriptedPrompter prompter([&](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(shown);
                return int(QDialog::Accepted);
            }
            return int(IDOK);
        });
        editor->ReportEntries().first()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("ファイルが出力されました。")});
        EXPECT_EQ(EntryValues(XlsxReader::read(shown), expected.keys()), expected);
    }
}

TEST_F(TableReportTest, TheTableMenuListsTableDefinitionsInReverseOrder)
{
    TqzReportDefinition other = TableDefinition();
    SaveReportDefinition(QStringLiteral("a-first"), other);
    other.Type = QStringLiteral("VIEW");
    SaveReportDefinition(QStringLiteral("b-view"), other);
    TfrmTable* editor = OpenTable(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(editor, nullptr);
    QStringList captions;
    for (QAction* entry : editor->ReportEntries())
        captions << entry->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("テーブル定義"), QStringLiteral("a-first")}));
}

TEST_F(TableReportTest, AnOutputFileIsKeptWhenTheDefinitionIsRefused)
{
    const QString file = folders.root() + QStringLiteral("/kept.xlsx");
    TestEnv::writeFile(file, "old");
    TestEnv::writeFile(ReportDefinitionPath(QStringLiteral("broken")), "<QZDOC QZDOC-VERSION=\"3\"/>");
    TfrmTable* editor = OpenTable(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(editor, nullptr);
    EXPECT_THROW(editor->WriteExcelFile(QStringLiteral("broken"), file), EQzDocError);
    EXPECT_EQ(TestEnv::readFile(file), QByteArray("old"));
}

TEST_F(TableReportTest, AFileWithTwoLayoutElementsTakesTheFirstOnesTemplateAndTheLastOnesLayout)
{
    TestEnv::writeFile(
        ReportDefinitionPath(QStringLiteral("two")),
        "<QZDOC QZDOC-VERSION=\"2\">"
        "<XLSDEF XLSFILE=\"form.xls\" BODYTOP=\"2\" BODYCOUNT=\"40\" OUTPUTTYPE=\"0\" TYPE=\"TABLE\">"
        "<HEADER NAME=\"TABLENAME\" ROW=\"1\" COL=\"1\"/></XLSDEF>"
        "<XLSDEF XLSFILE=\"\" BODYTOP=\"10\" BODYCOUNT=\"40\" OUTPUTTYPE=\"0\" TYPE=\"TABLE\">"
        "<HEADER NAME=\"TABLENAME\" ROW=\"3\" COL=\"2\"/>"
        "<BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"1\"/></XLSDEF></QZDOC>");
    TfrmTable* editor = OpenTable(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(editor, nullptr);
    const QString file = folders.root() + QStringLiteral("/two.xlsx");
    editor->WriteExcelFile(QStringLiteral("two"), file);

    const QJsonObject book = XlsxReader::read(file);
    EXPECT_EQ(cellOf(book, 0, "A1")[u"value"].toString(), QStringLiteral("タイトル")) << "the template's own";
    EXPECT_TRUE(cellOf(book, 0, "A1")[u"bold"].toBool());
    EXPECT_EQ(cellOf(book, 0, "B3")[u"value"].toString(), QStringLiteral("TEA_SHOP"));
    EXPECT_EQ(cellOf(book, 0, "A10")[u"value"].toString(), QStringLiteral("SHOP_CODE"));
    EXPECT_TRUE(cellOf(book, 0, "A2")[u"value"].toString().isEmpty());
}

TEST_F(TableReportTest, ABlockOfOneRecordRepeatsWithTheTemplatesFormatsAndHeight)
{
    // The "blocks" template: row 3 is 30 points high, A3 filled yellow, B3 in "#,##0".
    XlsxReader::run({QStringLiteral("blocks"), DataDir + QStringLiteral("xlsdef/blocks.xlsx")});
    TqzReportDefinition definition;
    definition.Type = QStringLiteral("TABLE");
    definition.XlsFile = QStringLiteral("blocks.xlsx");
    definition.BodyTop = 3;
    definition.BodyCount = 1;
    definition.Body = {{1, 1, rtColumnName}, {1, 2, rtSeq}};
    SaveReportDefinition(QStringLiteral("blocks"), definition);
    TfrmTable* editor = OpenTable(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(editor, nullptr);
    const QString file = folders.root() + QStringLiteral("/blocks.xlsx");
    editor->WriteExcelFile(QStringLiteral("blocks"), file);

    const QJsonObject book = XlsxReader::read(file);
    const QJsonObject heights = book[u"sheets"].toArray()[0].toObject()[u"heights"].toObject();
    const QStringList names = {QStringLiteral("SHOP_CODE"), QStringLiteral("NAME"),
                               QStringLiteral("PREFECTURE"), QStringLiteral("OPENED_ON"),
                               QStringLiteral("PHONE")};
    for (int record = 0; record < 5; ++record) {
        SCOPED_TRACE(record);
        const int row = 3 + record;
        const QJsonObject name = cellOf(book, 0, QStringLiteral("A%1").arg(row));
        EXPECT_EQ(name[u"value"].toString(), names.at(record));
        EXPECT_EQ(name[u"fill"].toString(), QStringLiteral("FFFFFF00"));
        EXPECT_EQ(cellOf(book, 0, QStringLiteral("B%1").arg(row))[u"value"].toDouble(), record + 1.0);
        EXPECT_EQ(cellOf(book, 0, QStringLiteral("B%1").arg(row))[u"format"].toString(),
                  QStringLiteral("#,##0"));
        EXPECT_DOUBLE_EQ(heights[QString::number(row)].toDouble(), 30.0);
    }
}
