#include "platform/excel/excelerror.h"
#include "platform/excel/excelworkbook.h"

#include "xlsxreader.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using XlsxReader::cellOf;

// The template of xlsxreader.py "blocks": rows 3 and 4 are a detail block with formats,
// heights, a merged cell and formulas; columns B and C have widths.
class RangeCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        templ = dir.filePath(QStringLiteral("blocks.xlsx"));
        XlsxReader::run({QStringLiteral("blocks"), templ});
    }

    QJsonObject saved(const ExcelWorkbook& book)
    {
        const QString out = dir.filePath(QStringLiteral("out.xlsx"));
        book.save(out);
        return XlsxReader::read(out);
    }

    static QJsonObject sheetOf(const QJsonObject& book) { return book[u"sheets"].toArray()[0].toObject(); }

    static QJsonValue valueOf(const QJsonObject& book, const char* cell)
    {
        return cellOf(book, 0, QString::fromLatin1(cell))[u"value"];
    }

    QTemporaryDir dir;
    QString templ;
};

TEST_F(RangeCopyTest, WholeRowsCarryValuesFormatsFormulasHeightsAndMergedCells)
{
    ExcelWorkbook book = ExcelWorkbook::open(templ);
    book.copyRows(0, 3, 4, {5, 7});
    const QJsonObject read = saved(book);
    const QJsonObject sheet = sheetOf(read);

    for (const int top : {3, 5, 7}) {
        const auto at = [&](const char* column, int offset = 0) {
            return cellOf(read, 0, QString::fromLatin1(column) + QString::number(top + offset));
        };
        SCOPED_TRACE(top);
        EXPECT_EQ(at("A")[u"value"].toString(), QStringLiteral("No"));
        EXPECT_EQ(at("A")[u"fill"].toString(), QStringLiteral("FFFFFF00"));
        EXPECT_EQ(at("B")[u"value"].toDouble(), 1234.0);
        EXPECT_EQ(at("B")[u"format"].toString(), QStringLiteral("#,##0"));
        EXPECT_EQ(at("C")[u"value"].toString(), QStringLiteral("=B%1*2").arg(top));
        EXPECT_EQ(at("D")[u"value"].toString(), QStringLiteral("=$B$3+B%1").arg(top + 1));
        // The two cells of one formula filled down (a shared formula in the file).
        EXPECT_EQ(at("F")[u"value"].toString(), QStringLiteral("=B%1+1").arg(top));
        EXPECT_EQ(at("F", 1)[u"value"].toString(), QStringLiteral("=B%1+1").arg(top + 1));
        EXPECT_EQ(at("A", 1)[u"value"].toString(), QStringLiteral("merged"));
        EXPECT_TRUE(at("A", 1)[u"bold"].toBool());
        EXPECT_DOUBLE_EQ(sheet[u"heights"].toObject()[QString::number(top)].toDouble(), 30.0);
        EXPECT_DOUBLE_EQ(sheet[u"heights"].toObject()[QString::number(top + 1)].toDouble(), 12.0);
    }
    // "after" in A6 was under the block's merged cell; the merged D6:E7 the copy cut into is gone.
    EXPECT_EQ(sheet[u"merged"].toArray(),
              (QJsonArray{QStringLiteral("A4:C4"), QStringLiteral("A6:C6"), QStringLiteral("A8:C8")}));
    EXPECT_FALSE(sheet[u"cells"].toObject().contains(QStringLiteral("D6")));
    EXPECT_EQ(valueOf(read, "A1").toString(), QStringLiteral("見出し"));
    EXPECT_TRUE(read[u"fullCalcOnLoad"].toBool()) << "moved formulas are calculated on opening";
}

TEST_F(RangeCopyTest, APartOfRowsMovesItsCellsOnlyAndWritesBeforeAndAfterTheCopyCount)
{
    ExcelWorkbook book = ExcelWorkbook::open(templ);
    book.setCell(0, 3, 2, 99.0); // written before the copy: copied with the block
    book.copyRange(0, {3, 2, 4, 3}, 10, 5);
    book.setCell(0, 11, 5, QStringLiteral("over"));
    book.setCell(0, 10, 5, 7.0); // written after the copy: keeps the copied cell's format
    const QJsonObject read = saved(book);
    const QJsonObject sheet = sheetOf(read);

    EXPECT_EQ(valueOf(read, "B3").toDouble(), 99.0);
    EXPECT_EQ(valueOf(read, "E10").toDouble(), 7.0);
    EXPECT_EQ(cellOf(read, 0, QStringLiteral("E10"))[u"format"].toString(), QStringLiteral("#,##0"));
    EXPECT_EQ(valueOf(read, "F10").toString(), QStringLiteral("=E10*2"));
    EXPECT_EQ(valueOf(read, "E11").toString(), QStringLiteral("over"));
    // Heights come only with whole rows; A4:C4 is not inside the source, so it is not merged again.
    EXPECT_FALSE(sheet[u"heights"].toObject().contains(QStringLiteral("10")));
    EXPECT_EQ(sheet[u"merged"].toArray(), (QJsonArray{QStringLiteral("A4:C4"), QStringLiteral("D6:E7")}));
    EXPECT_FALSE(sheet[u"cells"].toObject().contains(QStringLiteral("D10")));
}

TEST_F(RangeCopyTest, WholeColumnsCarryTheirWidths)
{
    ExcelWorkbook book = ExcelWorkbook::open(templ);
    book.copyColumns(0, 2, 3, {8});
    const QJsonObject read = saved(book);
    const QJsonObject widths = sheetOf(read)[u"widths"].toObject();

    EXPECT_EQ(widths, (QJsonObject{{QStringLiteral("B"), 20.0},
                                   {QStringLiteral("C"), 5.0},
                                   {QStringLiteral("H"), 20.0},
                                   {QStringLiteral("I"), 5.0}}));
    EXPECT_EQ(valueOf(read, "H3").toDouble(), 1234.0);
    EXPECT_EQ(valueOf(read, "I3").toString(), QStringLiteral("=H3*2"));
    EXPECT_EQ(valueOf(read, "D3").toString(), QStringLiteral("=$B$3+B4"));
}

TEST_F(RangeCopyTest, ANewWorkbookAndRepeatedCopiesReadBack)
{
    ExcelWorkbook book;
    book.setRow(0, 2, 1, {QStringLiteral("a"), 1.0});
    book.copyRows(0, 2, 2, {3, 4, 5});
    book.copyRows(0, 3, 5, {6});
    const QJsonObject read = saved(book);
    for (int row = 2; row <= 8; ++row) {
        EXPECT_EQ(cellOf(read, 0, QStringLiteral("A%1").arg(row))[u"value"].toString(), QStringLiteral("a"))
            << row;
        EXPECT_EQ(cellOf(read, 0, QStringLiteral("B%1").arg(row))[u"value"].toDouble(), 1.0) << row;
    }
    EXPECT_FALSE(read[u"fullCalcOnLoad"].toBool());
}

TEST_F(RangeCopyTest, TargetsOutsideTheSheetAreRefused)
{
    ExcelWorkbook book = ExcelWorkbook::open(templ);
    const auto refused = [&](const std::function<void()>& action) {
        try {
            action();
        } catch (const EExcelError& error) {
            return error.kind() == EExcelError::Kind::BadCell;
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { book.copyRows(0, 3, 4, {ExcelMaxRow}); }));
    EXPECT_TRUE(refused([&] { book.copyRange(0, {3, 2, 4, 3}, 1, ExcelMaxColumn); }));
    EXPECT_TRUE(refused([&] { book.copyRange(0, {4, 2, 3, 3}, 10, 1); }));
    EXPECT_EQ(book.cell(0, 3, 1), ExcelValue(QStringLiteral("No")));
}

} // namespace
