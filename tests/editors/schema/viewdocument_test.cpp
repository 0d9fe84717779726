// The view's definition document in a workbook: the block copies of the template for more
// columns than one block holds, the header and body items, the LENGTH/SCALE split, a
// comment starting with "=" kept as text, and the definitions that are refused. The written
// workbook is read back by openpyxl.

#include "editors/schema/viewdocument.h"

#include "../../platform/excel/xlsxreader.h"

#include "platform/excel/excelworkbook.h"
#include "shell/qzdocfile.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using XlsxReader::cellOf;

TqzViewColumn Column(int i)
{
    TqzViewColumn column;
    column.Name = QStringLiteral("C%1").arg(i);
    column.DataType = QStringLiteral("NUMBER");
    column.Size = QStringLiteral("10,2");
    column.NotNull = i % 2 == 0;
    column.Comment = QStringLiteral("comment %1").arg(i);
    return column;
}

TqzViewDocument Document(int columns)
{
    TqzViewDocument document;
    document.Schema = QStringLiteral("TEASHOP");
    document.Name = QStringLiteral("V");
    document.Comment = QStringLiteral("a view");
    document.DDL = QStringLiteral("CREATE OR REPLACE VIEW V AS\r\nSELECT 1 C1 FROM DUAL\r\n/");
    document.Cross = QStringLiteral("TEASHOP.T\n\u3000TEASHOP.U");
    for (int i = 1; i <= columns; ++i)
        document.Columns << Column(i);
    return document;
}

// Body rows from 5: the name on the first row of a record, its comment on the second.
TqzReportDefinition TwoRowDefinition(int bodyCount)
{
    TqzReportDefinition definition;
    definition.BodyTop = 5;
    definition.BodyCount = bodyCount;
    definition.Header = {
        {1, 2, rtSchema}, {2, 2, rtViewName}, {3, 2, rtDDL}, {3, 4, rtCross}, {1, 4, rtTable}};
    definition.Body = {{1, 1, rtSeq},       {1, 2, rtColumnName}, {1, 3, rtDataLength},
                       {1, 4, rtDataScale}, {1, 5, rtNotNull},    {2, 2, rtComment}};
    return definition;
}

ExcelWorkbook Template(int blockRows)
{
    ExcelWorkbook book;
    // A mark in the block beyond the body's columns, and one just below the block.
    book.setCell(0, 5, 8, QStringLiteral("block top"));
    book.setCell(0, 5 + blockRows - 1, 8, QStringLiteral("block end"));
    book.setCell(0, 5 + blockRows, 8, QStringLiteral("below"));
    return book;
}

QString Text(const ExcelWorkbook& book, int row, int column)
{
    const ExcelValue value = book.cell(0, row, column);
    if (const QString* text = std::get_if<QString>(&value))
        return *text;
    if (const double* number = std::get_if<double>(&value))
        return QString::number(*number);
    return {};
}

TEST(ViewDocument, FortyFiveColumnsOfTwentyPerBlockCopyTheBlockTwiceAndFillNinetyRows)
{
    ExcelWorkbook book = Template(40);
    WriteViewDocument(book, 0, TwoRowDefinition(20), Document(45));

    // The 40-row block (rows 5 to 44) is copied to rows 45 and 85.
    for (int top : {5, 45, 85}) {
        EXPECT_EQ(Text(book, top, 8), "block top") << top;
        EXPECT_EQ(Text(book, top + 39, 8), "block end") << top;
    }
    EXPECT_EQ(Text(book, 125, 8), "");
    EXPECT_EQ(Text(book, 45, 8), "block top");
    // Column records: 45 of two rows each, rows 5 to 94.
    EXPECT_EQ(Text(book, 5, 1), "1");
    EXPECT_EQ(Text(book, 5, 2), "C1");
    EXPECT_EQ(Text(book, 6, 2), "comment 1");
    EXPECT_EQ(Text(book, 93, 1), "45");
    EXPECT_EQ(Text(book, 94, 2), "comment 45");
    EXPECT_EQ(Text(book, 95, 2), "");
    // The header items a view knows; a table's item is passed over.
    EXPECT_EQ(Text(book, 1, 2), "TEASHOP");
    EXPECT_EQ(Text(book, 2, 2), "V");
    EXPECT_EQ(Text(book, 1, 4), "");
}

TEST(ViewDocument, FewerColumnsThanABlockCopyNothingAndKeepTheRestOfTheBlock)
{
    ExcelWorkbook book = Template(40);
    WriteViewDocument(book, 0, TwoRowDefinition(20), Document(3));
    EXPECT_EQ(Text(book, 44, 8), "block end");
    EXPECT_EQ(Text(book, 45, 8), "below");
    EXPECT_EQ(Text(book, 85, 8), "");
    EXPECT_EQ(Text(book, 9, 2), "C3");
    EXPECT_EQ(Text(book, 11, 2), "");
}

TEST(ViewDocument, BodyValuesSplitTheSizeAndKeepAnEqualsCommentAsText)
{
    struct Case
    {
        const char* size;
        const char* length;
        const char* scale;
    };
    for (const Case& c : {Case{"10,2", "10", "2"}, Case{"20 CHAR", "20 CHAR", ""}, Case{"", "", ""},
                          Case{"38,-2", "38", "-2"}}) {
        const auto [length, scale] = SplitColumnSize(QString::fromUtf8(c.size));
        EXPECT_EQ(length, QString::fromUtf8(c.length)) << c.size;
        EXPECT_EQ(scale, QString::fromUtf8(c.scale)) << c.size;
    }

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TqzViewDocument document = Document(3);
    document.Columns[0].Comment = QStringLiteral("  =SUM(A1:A3)");
    document.Columns[1].Comment = QStringLiteral("a=b");
    document.Columns[2].Size = QStringLiteral("20 CHAR");
    ExcelWorkbook book;
    WriteViewDocument(book, 0, TwoRowDefinition(20), document);
    const QString path = folder.filePath(QStringLiteral("v.xlsx"));
    book.save(path);

    const QJsonObject read = XlsxReader::read(path);
    EXPECT_EQ(cellOf(read, 0, "B6")[u"type"].toString(), "text");
    EXPECT_EQ(cellOf(read, 0, "B6")[u"value"].toString(), "  =SUM(A1:A3)");
    EXPECT_EQ(cellOf(read, 0, "B8")[u"value"].toString(), "a=b");
    EXPECT_EQ(cellOf(read, 0, "A5")[u"value"].toDouble(), 1.0);
    EXPECT_EQ(cellOf(read, 0, "C5")[u"value"].toString(), "10");
    EXPECT_EQ(cellOf(read, 0, "D5")[u"value"].toString(), "2");
    EXPECT_EQ(cellOf(read, 0, "C9")[u"value"].toString(), "20 CHAR");
    EXPECT_TRUE(cellOf(read, 0, "D9")[u"value"].toString().isEmpty());
    EXPECT_EQ(cellOf(read, 0, "E7")[u"value"].toString(), "Y");
    EXPECT_TRUE(cellOf(read, 0, "E5")[u"value"].toString().isEmpty());
    EXPECT_EQ(cellOf(read, 0, "B3")[u"value"].toString(),
              "CREATE OR REPLACE VIEW V AS\r\nSELECT 1 C1 FROM DUAL\r\n/");
    EXPECT_EQ(cellOf(read, 0, "D3")[u"value"].toString(), QStringLiteral("TEASHOP.T\n\u3000TEASHOP.U"));
}

TEST(ViewDocument, DefinitionsWithoutAUsableLayoutAreRefused)
{
    const auto refused = [](const TqzReportDefinition& definition) {
        try {
            CheckViewDocumentDefinition(definition, QStringLiteral("/data/xlsdef/v.def"));
        } catch (const EQzDocError& e) {
            return e.Message().startsWith(QStringLiteral("指定されたファイルの形式を認識できません。"));
        }
        return false;
    };
    TqzReportDefinition usable = TwoRowDefinition(20);
    EXPECT_FALSE(refused(usable));
    TqzReportDefinition zeroCount = usable;
    zeroCount.BodyCount = 0;
    EXPECT_TRUE(refused(zeroCount));
    TqzReportDefinition negativeCount = usable;
    negativeCount.BodyCount = -3;
    EXPECT_TRUE(refused(negativeCount));
    TqzReportDefinition noRow = usable;
    noRow.Body << TqzReportItem{0, 2, rtColumnName};
    EXPECT_TRUE(refused(noRow));
    TqzReportDefinition noCol = usable;
    noCol.Header << TqzReportItem{1, 0, rtSchema};
    EXPECT_TRUE(refused(noCol));
    TqzReportDefinition incomplete = usable;
    incomplete.LayoutComplete = false;
    EXPECT_TRUE(refused(incomplete));
}

} // namespace
