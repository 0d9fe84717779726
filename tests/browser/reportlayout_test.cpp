// The layout every report writer shares: record height and width, the table document's
// records with their empty separators, the template block repeated for the records, and the
// body written in one assignment that empties what the template held there.

#include "browser/reportlayout.h"
#include "common/qzobjtype.h"
#include "platform/excel/excelworkbook.h"
#include "support/qstringprint.h"

#include "../platform/excel/xlsxreader.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

ExcelValue Text(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(ReportLayout, TwelveColumnsTwoConstraintsAndThreeIndexesMakeNineteenRecords)
{
    TqzReportDefinition definition;
    definition.BodyTop = 1;
    definition.BodyCount = 10;
    definition.Header = {{1, 2, rtTableName}};
    definition.Body = {{1, 1, rtSeq}, {1, 2, rtColumnName}};
    definition.Body2 = {{1, 2, rtConstName}, {1, 6, rtConstValue}};
    const TqzReportLayout layout(definition);
    EXPECT_EQ(layout.RecordHeight(), 1);
    EXPECT_EQ(layout.Width(), 6);

    const TqzTableRecords records =
        TableRecords(definition, 12, {otConstraint, otConstraint, otIndex, otIndex, otIndex});
    EXPECT_EQ(records.Count, 19);
    ASSERT_EQ(records.EntryRecord.size(), 5);
    EXPECT_EQ(layout.RecordRow(records.EntryRecord.at(0)), 14);
    EXPECT_EQ(layout.RecordRow(records.EntryRecord.at(1)), 15);
    EXPECT_EQ(layout.RecordRow(records.EntryRecord.at(2)), 17);
    EXPECT_EQ(layout.RecordRow(records.EntryRecord.at(4)), 19);
    EXPECT_EQ(layout.BlockCopies(records.Count), 1);
}

TEST(ReportLayout, PartsWithoutItemsAddNoRecords)
{
    TqzReportDefinition definition;
    definition.Body2 = {{2, 1, rtConstName}};
    // No column items: the columns count 0, the entries still follow one empty record.
    TqzTableRecords records = TableRecords(definition, 12, {otIndex, otIndex});
    EXPECT_EQ(records.Count, 3);
    EXPECT_EQ(records.EntryRecord, (QList<int>{1, 2}));
    EXPECT_EQ(TqzReportLayout(definition).RecordHeight(), 2);

    definition.Body = {{1, 1, rtColumnName}};
    definition.Body2.clear();
    records = TableRecords(definition, 12, {otIndex, otIndex});
    EXPECT_EQ(records.Count, 12);
    EXPECT_TRUE(records.EntryRecord.isEmpty());
    // An invisible index is a kind of its own.
    definition.Body2 = {{1, 1, rtConstName}};
    records = TableRecords(definition, 0, {otIndex, 115, otIndex});
    EXPECT_EQ(records.EntryRecord, (QList<int>{1, 3, 5}));
    EXPECT_EQ(records.Count, 6);
}

TEST(ReportLayout, TheTemplateBlockRepeatsForTheRecords)
{
    // Three records of two rows from row 10: the block is rows 10 to 15; seven records need
    // copies at rows 16 to 21 and 22 to 27.
    TqzReportDefinition definition;
    definition.BodyTop = 10;
    definition.BodyCount = 3;
    definition.Body = {{1, 1, rtColumnName}, {2, 3, rtDataType}};
    const TqzReportLayout layout(definition);
    EXPECT_EQ(layout.RecordRow(6), 22);
    EXPECT_EQ(layout.BlockCopies(7), 2);
    EXPECT_EQ(layout.BlockCopies(6), 1);
    EXPECT_EQ(layout.BlockCopies(0), 0);

    ExcelWorkbook book;
    book.setCell(0, 9, 1, Text("head"));
    book.setCell(0, 10, 1, Text("first"));
    book.setCell(0, 15, 255, Text("last"));
    layout.RepeatBlock(book, 0, 7);
    EXPECT_EQ(book.cell(0, 16, 1), Text("first"));
    EXPECT_EQ(book.cell(0, 22, 1), Text("first"));
    EXPECT_EQ(book.cell(0, 21, 255), Text("last"));
    EXPECT_EQ(book.cell(0, 27, 255), Text("last"));
    EXPECT_EQ(book.cell(0, 28, 1), ExcelValue());
    EXPECT_EQ(book.cell(0, 15, 1), ExcelValue());
}

TEST(ReportLayout, TheBodyIsWrittenWholeAndEmptiesTheTemplatesCells)
{
    TqzReportDefinition definition;
    definition.BodyTop = 3;
    definition.Body = {{1, 1, rtSeq}, {2, 2, rtColumnName}, {0, 2, rtDataType}, {1, 0, rtDataType}};
    const TqzReportLayout layout(definition);
    ExcelWorkbook book;
    book.setCell(0, 3, 2, Text("template"));
    book.setCell(0, 7, 1, Text("below"));
    TqzReportBody body(layout, 2);
    for (int record = 0; record < 2; ++record)
        for (const TqzReportItem& item : definition.Body)
            body.Put(record, item, Text(record == 0 ? "a" : "b"));
    body.Write(book, 0);
    EXPECT_EQ(body.Rows().size(), 4);
    EXPECT_EQ(book.cell(0, 3, 1), Text("a"));
    EXPECT_EQ(book.cell(0, 3, 2), ExcelValue());
    EXPECT_EQ(book.cell(0, 4, 2), Text("a"));
    EXPECT_EQ(book.cell(0, 5, 1), Text("b"));
    EXPECT_EQ(book.cell(0, 6, 2), Text("b"));
    EXPECT_EQ(book.cell(0, 7, 1), Text("below"));
}

TEST(ReportLayout, CopiedBlocksCarryTheTemplatesLookAndValuesWrittenOverThemKeepIt)
{
    // The "blocks" template: rows 3 and 4 formatted (A3 filled, B3 "#,##0", heights 30 and
    // 12, A4:C4 merged and bold). One record of two rows per block, three records.
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("blocks.xlsx"));
    XlsxReader::run({QStringLiteral("blocks"), templ});
    TqzReportDefinition definition;
    definition.BodyTop = 3;
    definition.BodyCount = 1;
    definition.Body = {{1, 1, rtColumnName}, {1, 2, rtDataLength}, {2, 1, rtComment}};
    const TqzReportLayout layout(definition);
    ExcelWorkbook book = ExcelWorkbook::open(templ);
    layout.RepeatBlock(book, 0, 3);
    TqzReportBody body(layout, 3);
    for (int record = 0; record < 3; ++record) {
        body.Put(record, definition.Body.at(0), QStringLiteral("COL%1").arg(record));
        body.Put(record, definition.Body.at(1), double(record + 10));
        body.Put(record, definition.Body.at(2), QStringLiteral("comment %1").arg(record));
    }
    body.Write(book, 0);
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    book.save(out);

    const QJsonObject read = XlsxReader::read(out);
    const QJsonObject sheet = read[u"sheets"].toArray()[0].toObject();
    for (int record = 0; record < 3; ++record) {
        SCOPED_TRACE(record);
        const int row = 3 + 2 * record;
        const auto at = [&](const char* column, int offset = 0) {
            return XlsxReader::cellOf(read, 0, QString::fromLatin1(column) + QString::number(row + offset));
        };
        EXPECT_EQ(at("A")[u"value"].toString(), QStringLiteral("COL%1").arg(record));
        EXPECT_EQ(at("A")[u"fill"].toString(), QStringLiteral("FFFFFF00"));
        EXPECT_EQ(at("B")[u"value"].toDouble(), record + 10.0);
        EXPECT_EQ(at("B")[u"format"].toString(), QStringLiteral("#,##0"));
        EXPECT_EQ(at("A", 1)[u"value"].toString(), QStringLiteral("comment %1").arg(record));
        EXPECT_TRUE(at("A", 1)[u"bold"].toBool());
        // Beyond the body's two columns the block's formula stays, moved with its block.
        EXPECT_EQ(at("C")[u"value"].toString(), QStringLiteral("=B%1*2").arg(row));
        EXPECT_DOUBLE_EQ(sheet[u"heights"].toObject()[QString::number(row)].toDouble(), 30.0);
        EXPECT_DOUBLE_EQ(sheet[u"heights"].toObject()[QString::number(row + 1)].toDouble(), 12.0);
    }
    EXPECT_EQ(sheet[u"merged"].toArray(),
              (QJsonArray{QStringLiteral("A4:C4"), QStringLiteral("A6:C6"), QStringLiteral("A8:C8")}));
}
