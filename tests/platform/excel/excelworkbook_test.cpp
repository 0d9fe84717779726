/*
 * Drives ExcelWorkbook through writing, copying, deleting and saving, and judges the saved files
 * mainly through XlsxReader, which returns them as JSON. Because that reader is separate from the
 * layer, a mistake shared by the layer's own writing and reading still shows. Tests that need a
 * workbook with styles, tables and comments have XlsxReader::run build a template first, then open
 * it and save under another name. Calls on the workbook count sheets from 0 but rows and columns
 * from 1, while the JSON is looked up by addresses such as B2. Refusals go through kindOf, which
 * turns the thrown error into a kind to compare.
 */
#include "platform/excel/excelerror.h"
#include "platform/excel/excelworkbook.h"

#include "constrainedfolder.h"
#include "xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using XlsxReader::cellOf;

// A file that can't be opened gives a marker text, so it can't pass for an empty one in a
// comparison.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList namesOf(const QJsonObject& book)
{
    QStringList names;
    for (const auto sheet : book[u"sheets"].toArray())
        names.append(sheet.toObject()[u"name"].toString());
    return names;
}

// Runs the action and returns the kind of the EExcelError it throws, after checking that it
// carries a message. Without a throw the failure is recorded first, and BadCell is returned just
// to have a value, so a test that expects BadCell still fails. Other exceptions pass through.
EExcelError::Kind kindOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EExcelError& error) {
        EXPECT_FALSE(error.message().isEmpty());
        return error.kind();
    }
    ADD_FAILURE() << "no EExcelError";
    return EExcelError::Kind::BadCell;
}

// GoogleTest builds a new fixture for each test, so each has its own folder, deleted afterwards,
// and names such as form.xlsx can't collide.
class ExcelWorkbookTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(ExcelWorkbookTest, ValuesOfEveryKindReadBackWithTheIndependentReader)
{
    ExcelWorkbook book;
    const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 45, 30));
    // The block starts at row 2, column 2, so its three lists fill B2:F2, B3:F3 and B4:F4. The
    // text _x0041_ looks like the file format's own escape for the letter A and would read back as
    // "A" if written unescaped. The bell literal is split because \x07 would otherwise take the
    // following "a" as another hex digit.
    book.setRange(0, 2, 2,
                  {{QStringLiteral("日本語のテキスト"), 12345.678, QDate(2023, 12, 31), stamp, {}},
                   {QStringLiteral("  spaces kept  "), -0.5, QDate(1900, 1, 15), QStringLiteral("tab\there"),
                    QStringLiteral("_x0041_ stays literal")},
                   {QStringLiteral("bell\x07"
                                   "and\rCR"),
                    1e20, QDate(1899, 12, 1), QString(), 0.0}});
    book.setCell(0, 1, 1, QStringLiteral("A1"));
    book.setRow(0, 10, 3, {QStringLiteral("row"), 1.0, 2.0});
    book.setRow(0, 11, 1, {true, false}); // in order below the rest: through the cell log
    book.setCell(0, 1, 2, true);          // above it: among the cells written out of order
    book.save(path(QStringLiteral("values.xlsx")));

    const QJsonObject read = XlsxReader::read(path(QStringLiteral("values.xlsx")));
    struct Expected
    {
        const char* cell;
        const char* type;
        QJsonValue value;
    };
    // 1900-01-15 guards the start of the date count. Excel counts a 29 February 1900 that never
    // existed, so days before it have a serial one lower than the distance from 1899-12-30: 15
    // here, not 16.
    const Expected cases[] = {
        {"A1", "text", QStringLiteral("A1")},
        {"B2", "text", QStringLiteral("日本語のテキスト")},
        {"C2", "number", 12345.678},
        {"D2", "date", QStringLiteral("2023-12-31T00:00:00")},
        {"E2", "date", QStringLiteral("2024-02-29T13:45:30")},
        {"B3", "text", QStringLiteral("  spaces kept  ")},
        {"C3", "number", -0.5},
        {"D3", "date", QStringLiteral("1900-01-15T00:00:00")},
        {"E3", "text", QStringLiteral("tab\there")},
        {"F3", "text", QStringLiteral("_x0041_ stays literal")},
        {"B4", "text",
         QStringLiteral("bell\x07"
                        "and\rCR")},
        {"C4", "number", 1e20},
        // Excel has no dates before 1900: such a day is written as text.
        {"D4", "text", QStringLiteral("1899/12/01")},
        {"F4", "number", 0.0},
        {"C10", "text", QStringLiteral("row")},
        {"E10", "number", 2.0},
        {"A11", "bool", true},
        {"B11", "bool", false},
        {"B1", "bool", true},
    };
    for (const Expected& expected : cases) {
        // A missing cell comes back as an empty object, so its type is an empty string and the
        // comparison fails with the address.
        const QJsonObject cell = cellOf(read, 0, QString::fromLatin1(expected.cell));
        EXPECT_EQ(cell[u"type"].toString().toStdString(), expected.type) << expected.cell;
        EXPECT_EQ(cell[u"value"], expected.value)
            << expected.cell << " got " << cell[u"value"].toVariant().toString().toStdString();
    }
    EXPECT_TRUE(cellOf(read, 0, QStringLiteral("F2")).isEmpty()) << "an empty value writes no cell";

    // The layer reads back what it wrote.
    const ExcelWorkbook again = ExcelWorkbook::open(path(QStringLiteral("values.xlsx")));
    // The arguments are sheet, row, column, so (0, 3, 2) is B3.
    EXPECT_EQ(again.cell(0, 3, 2), ExcelValue(QStringLiteral("  spaces kept  ")));
    EXPECT_EQ(again.cell(0, 3, 6), ExcelValue(QStringLiteral("_x0041_ stays literal")));
    EXPECT_EQ(again.cell(0, 4, 2), ExcelValue(QStringLiteral("bell\x07"
                                                             "and\rCR")));
    EXPECT_EQ(again.cell(0, 2, 3), ExcelValue(12345.678));
    // A date is stored as a day number that only its format shows as a date. 2024-01-01 is 45292,
    // so the last day of 2023 is 45291.
    EXPECT_EQ(again.cell(0, 2, 4), ExcelValue(45291.0)) << "a date reads back as its serial number";
    EXPECT_EQ(again.cell(0, 11, 1), ExcelValue(true));
    EXPECT_EQ(again.cell(0, 11, 2), ExcelValue(false));
    EXPECT_TRUE(cellOf(read, 0, QStringLiteral("E4")).isEmpty()) << "an empty text writes no cell";
}

TEST_F(ExcelWorkbookTest, SheetsKeepTheirOrderNamesAndActiveTab)
{
    ExcelWorkbook book;
    EXPECT_EQ(book.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    // The order runs Sheet1, Last; then First, Sheet1, Last; then the copy goes in at 2, giving
    // First, Sheet1, SCOTT.EMP, Last. Deleting First moves the copy to 1. Indexes are looked up
    // again before each step because every insertion or deletion shifts them.
    book.addSheet(QStringLiteral("Last"));
    book.addSheet(QStringLiteral("First"), 0);
    // The lower-case name must find Sheet1, so lookup ignores case. The text is written before the
    // copy is made, and the copy is later expected to hold it.
    book.setCell(book.sheetIndex(QStringLiteral("sheet1")), 1, 1, QStringLiteral("from Sheet1"));
    const int copy =
        book.copySheet(book.sheetIndex(QStringLiteral("Sheet1")), 2, QStringLiteral("SCOTT.EMP"));
    book.renameSheet(book.sheetIndex(QStringLiteral("Last")), QStringLiteral("最後のシート"));
    book.deleteSheet(book.sheetIndex(QStringLiteral("First")));
    // findSheet answers -1 for an unknown name, where sheetIndex throws.
    EXPECT_EQ(book.findSheet(QStringLiteral("First")), -1);
    EXPECT_EQ(kindOf([&] { book.sheetIndex(QStringLiteral("First")); }), EExcelError::Kind::MissingSheet);
    EXPECT_EQ(copy, 2);
    EXPECT_EQ(book.activeSheet(), 1) << "the copy stays active when a sheet before it goes";
    book.save(path(QStringLiteral("sheets.xlsx")));

    const QJsonObject read = XlsxReader::read(path(QStringLiteral("sheets.xlsx")));
    EXPECT_EQ(namesOf(read), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("SCOTT.EMP"),
                                          QStringLiteral("最後のシート")}));
    EXPECT_EQ(read[u"active"].toInt(), 1);
    const QJsonArray sheets = read[u"sheets"].toArray();
    // Excel treats several selected tabs as a group and applies edits to all of them, so a copied
    // sheet mustn't keep the selection of its source.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sheets[i].toObject()[u"selected"].toBool(), i == 1) << "only the active tab is selected";
    EXPECT_EQ(cellOf(read, 1, QStringLiteral("A1"))[u"value"].toString(), QStringLiteral("from Sheet1"));
}

TEST_F(ExcelWorkbookTest, TextFormatAndWidthsReachTheFile)
{
    ExcelWorkbook book;
    // The column format comes before the values on purpose: B1, written later, must take over "@"
    // and keep "0012" as text with its zeros. A1, outside the column, stays General.
    book.setColumnTextFormat(0, 2);
    book.setColumnWidth(0, 2, 30);
    book.setColumnWidth(0, 4, 12.5);
    book.setRangeTextFormat(0, {5, 1, 5, 3}); // A5:C5, as a whole record of the horizontal output
    book.setRange(0, 1, 1, {{QStringLiteral("x"), QStringLiteral("0012"), 7.0}});
    book.setCell(0, 5, 1, QStringLiteral("0034"));
    book.save(path(QStringLiteral("formats.xlsx")));

    const QJsonObject read = XlsxReader::read(path(QStringLiteral("formats.xlsx")));
    const QJsonObject sheet = read[u"sheets"].toArray()[0].toObject();
    EXPECT_EQ(sheet[u"columnFormats"].toObject()[u"B"].toString(), QStringLiteral("@"));
    EXPECT_DOUBLE_EQ(sheet[u"widths"].toObject()[u"B"].toDouble(), 30);
    EXPECT_DOUBLE_EQ(sheet[u"widths"].toObject()[u"D"].toDouble(), 12.5);
    EXPECT_EQ(cellOf(read, 0, QStringLiteral("B1"))[u"format"].toString(), QStringLiteral("@"));
    EXPECT_EQ(cellOf(read, 0, QStringLiteral("B1"))[u"value"].toString(), QStringLiteral("0012"));
    EXPECT_EQ(cellOf(read, 0, QStringLiteral("A1"))[u"format"].toString(), QStringLiteral("General"));
    // B5 and C5 were never given a value, yet must exist as cells to carry the format. D5, one
    // past the range, must not exist.
    for (const char* cell : {"A5", "B5", "C5"})
        EXPECT_EQ(cellOf(read, 0, QString::fromLatin1(cell))[u"format"].toString(), QStringLiteral("@"))
            << cell;
    EXPECT_EQ(cellOf(read, 0, QStringLiteral("A5"))[u"value"].toString(), QStringLiteral("0034"));
    EXPECT_TRUE(cellOf(read, 0, QStringLiteral("D5")).isEmpty());
}

TEST_F(ExcelWorkbookTest, ATemplateSurvivesCopyWriteAndSaveWithItsLook)
{
    const QString templ = path(QStringLiteral("form.xlsx"));
    XlsxReader::run({QStringLiteral("template"), templ});
    const QByteArray templateBytes = readAll(templ);
    // The parts are taken before anything is opened or saved, as the reference for the untouched
    // parts at the end.
    const QJsonObject before = XlsxReader::parts(templ);

    ExcelWorkbook book = ExcelWorkbook::open(templ);
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Form"), QStringLiteral("Other")}));
    EXPECT_EQ(book.activeSheet(), 0);
    EXPECT_EQ(book.cell(0, 1, 1), ExcelValue(QStringLiteral("タイトル")));
    EXPECT_EQ(book.cell(0, 2, 2), ExcelValue(1234.5));
    EXPECT_EQ(book.cell(1, 1, 1), ExcelValue(QStringLiteral("other sheet")));
    // Column C of a range of columns A:E that share one width.
    book.setColumnWidth(1, 3, 30);
    // An empty cell inside the sheet's limits gives an empty value, not an error.
    EXPECT_EQ(book.cell(0, 9, 9), ExcelValue());
    EXPECT_EQ(book.cell(0, 3, 3), ExcelValue(QStringLiteral("kept"))) << "runs of rich text are joined";

    const int form = book.sheetIndex(QStringLiteral("Form"));
    // The copy is inserted at Form's own index, so it takes that index and Form moves one up. From
    // here on "form" no longer points to Form; only "copy" is used.
    const int copy = book.copySheet(form, form, QStringLiteral("SCOTT.EMP"));
    book.setCell(copy, 2, 2, 99.0);                   // a styled cell keeps its number format
    book.setCell(copy, 1, 1, QStringLiteral("社員")); // a bold, filled cell keeps its font and fill
    book.setCell(copy, 4, 2, QDate(2020, 1, 2));      // a new cell in the wide column B
    EXPECT_EQ(book.cell(copy, 1, 1), ExcelValue(QStringLiteral("社員")));
    EXPECT_EQ(book.cell(copy, 3, 3), ExcelValue(QStringLiteral("kept")));
    const QString out = path(QStringLiteral("report.xlsx"));
    book.save(out);

    EXPECT_EQ(readAll(templ), templateBytes) << "the template is only read";
    const QJsonObject read = XlsxReader::read(out);
    EXPECT_EQ(namesOf(read),
              (QStringList{QStringLiteral("SCOTT.EMP"), QStringLiteral("Form"), QStringLiteral("Other")}));
    EXPECT_EQ(read[u"active"].toInt(), 0);
    // Sheet 0 is the copy and sheet 1 is Form. Both must show the same look, although only the
    // copy was written to.
    for (int sheet : {0, 1}) {
        const QJsonObject title = cellOf(read, sheet, QStringLiteral("A1"));
        EXPECT_TRUE(title[u"bold"].toBool()) << sheet;
        EXPECT_EQ(title[u"fill"].toString(), QStringLiteral("FFFFFF00")) << sheet;
        EXPECT_EQ(cellOf(read, sheet, QStringLiteral("B2"))[u"format"].toString(),
                  QStringLiteral("#,##0.00"));
        EXPECT_DOUBLE_EQ(read[u"sheets"].toArray()[sheet].toObject()[u"widths"].toObject()[u"B"].toDouble(),
                         20);
    }
    EXPECT_EQ(cellOf(read, 0, QStringLiteral("A1"))[u"value"].toString(), QStringLiteral("社員"));
    EXPECT_EQ(cellOf(read, 0, QStringLiteral("B2"))[u"value"].toDouble(), 99.0);
    EXPECT_EQ(cellOf(read, 0, QStringLiteral("B4"))[u"value"].toString(),
              QStringLiteral("2020-01-02T00:00:00"));
    EXPECT_EQ(cellOf(read, 0, QStringLiteral("C3"))[u"value"].toString(), QStringLiteral("kept"));
    // Form keeps its own title and number, so writes to the copy don't reach the sheet it came
    // from.
    EXPECT_EQ(cellOf(read, 1, QStringLiteral("A1"))[u"value"].toString(), QStringLiteral("タイトル"));
    EXPECT_EQ(cellOf(read, 1, QStringLiteral("B2"))[u"value"].toDouble(), 1234.5);
    for (int sheet : {0, 1})
        EXPECT_EQ(cellOf(read, sheet, QStringLiteral("C3"))[u"comment"].toString(), QStringLiteral("メモ"))
            << sheet;
    // Setting column C must split the shared record A:E into A:B, C and D:E. Each is listed under
    // its first column, so B and E don't appear, and the outer two keep the width 15.
    const QJsonObject otherWidths = read[u"sheets"].toArray()[2].toObject()[u"widths"].toObject();
    EXPECT_EQ(
        otherWidths,
        (QJsonObject{{QStringLiteral("A"), 15.0}, {QStringLiteral("C"), 30.0}, {QStringLiteral("D"), 15.0}}));

    // The copy has the template sheet's print area; the workbook's own name still points at Form.
    const QJsonArray sheets = read[u"sheets"].toArray();
    EXPECT_EQ(sheets[0].toObject()[u"printArea"].toArray().first().toString(), QStringLiteral("$A$1:$D$10"));
    EXPECT_EQ(sheets[1].toObject()[u"printArea"].toArray().first().toString(), QStringLiteral("$A$1:$D$10"));
    // Without this flag a lost name would go unnoticed, as the loop would simply find nothing to
    // compare.
    bool foundTotal = false;
    for (const auto name : read[u"names"].toArray()) {
        if (name.toObject()[u"name"].toString() == u"Total") {
            foundTotal = true;
            EXPECT_EQ(name.toObject()[u"value"].toString(), QStringLiteral("Form!$B$2"));
        }
    }
    EXPECT_TRUE(foundTotal);

    // What the layer did not touch is byte for byte the template's.
    const QJsonObject after = XlsxReader::parts(out);
    // The shared strings are among these parts, so the new texts in the copy mustn't cause that
    // table to be rewritten.
    for (const char* part :
         {"xl/theme/theme1.xml", "xl/sharedStrings.xml", "xl/comments/comment1.xml", "docProps/core.xml"})
        EXPECT_EQ(after[QString::fromLatin1(part)], before[QString::fromLatin1(part)]) << part;
    // The copy's table has a name of its own; the template sheet's keeps its name.
    EXPECT_EQ(sheets[0].toObject()[u"tables"].toObject(),
              (QJsonObject{{QStringLiteral("社員表_2"), QStringLiteral("E4:F6")}}));
    EXPECT_EQ(sheets[1].toObject()[u"tables"].toObject(),
              (QJsonObject{{QStringLiteral("社員表"), QStringLiteral("E4:F6")}}));
    // The copy has a comment part of its own.
    EXPECT_EQ(after[u"xl/comments/comment2.xml"], before[u"xl/comments/comment1.xml"]);
}

TEST_F(ExcelWorkbookTest, DeletingTheTemplateSheetLeavesAWorkbookThatOpens)
{
    const QString templ = path(QStringLiteral("form.xlsx"));
    XlsxReader::run({QStringLiteral("template"), templ});
    ExcelWorkbook book = ExcelWorkbook::open(templ);
    const int form = book.sheetIndex(QStringLiteral("Form"));
    for (const QString& name : {QStringLiteral("A.ONE"), QStringLiteral("A.TWO")}) {
        // Both indexes are looked up in each round because every copy pushes Form one further. The
        // result is A.ONE, A.TWO, Form, Other.
        const int copy = book.copySheet(book.sheetIndex(QStringLiteral("Form")),
                                        book.sheetIndex(QStringLiteral("Form")), name);
        book.setCell(copy, 3, 1, name);
    }
    book.deleteSheet(book.sheetIndex(QStringLiteral("Form")));
    Q_UNUSED(form);
    // With Form gone, the first two calls remove A.TWO and A.ONE, and the third meets Other as the
    // only sheet. The name check that follows shows that the error came from the third call and
    // that the refused deletion changed nothing.
    EXPECT_EQ(kindOf([&] {
                  book.deleteSheet(1);
                  book.deleteSheet(0);
                  book.deleteSheet(0);
              }),
              EExcelError::Kind::LastSheet);
    EXPECT_EQ(book.sheetNames(), QStringList{QStringLiteral("Other")});

    // The template is opened afresh, as the first workbook was never saved. After the copy at 0,
    // Form is sheet 1, and that is the one deleted.
    ExcelWorkbook two = ExcelWorkbook::open(templ);
    two.copySheet(0, 0, QStringLiteral("A.ONE"));
    two.deleteSheet(1);
    two.save(path(QStringLiteral("two.xlsx")));
    const QJsonObject read = XlsxReader::read(path(QStringLiteral("two.xlsx")));
    EXPECT_EQ(namesOf(read), (QStringList{QStringLiteral("A.ONE"), QStringLiteral("Other")}));
    EXPECT_EQ(read[u"sheets"].toArray()[0].toObject()[u"printArea"].toArray().first().toString(),
              QStringLiteral("$A$1:$D$10"));
    // Total belonged to the workbook and pointed at Form, so if it is kept, its sheet must turn
    // into #REF! and not silently move to the copy.
    for (const auto name : read[u"names"].toArray()) {
        if (name.toObject()[u"name"].toString() == u"Total") {
            EXPECT_EQ(name.toObject()[u"value"].toString(), QStringLiteral("#REF!$B$2"));
        }
    }
}

TEST_F(ExcelWorkbookTest, AnUnchangedTemplateSavesEveryPartByteForByte)
{
    const QString templ = path(QStringLiteral("form.xlsx"));
    XlsxReader::run({QStringLiteral("template"), templ, QStringLiteral("1")});
    ExcelWorkbook book = ExcelWorkbook::open(templ);
    EXPECT_EQ(book.activeSheet(), 1);
    // Reading a cell first makes sure that a mere look at a sheet doesn't count as a change that
    // rewrites its part.
    EXPECT_EQ(book.cell(1, 1, 2), ExcelValue(42.0));
    const QString out = path(QStringLiteral("same.xlsx"));
    book.save(out);
    // Comparing the whole objects also catches a part that was added or dropped. It compares
    // contents by part, not the zip files themselves.
    EXPECT_EQ(XlsxReader::parts(out), XlsxReader::parts(templ));
    EXPECT_EQ(XlsxReader::read(out)[u"active"].toInt(), 1);
}

TEST_F(ExcelWorkbookTest, TheTemplateFileIsNeverWrittenTo)
{
    const QString templ = path(QStringLiteral("form.xlsx"));
    XlsxReader::run({QStringLiteral("template"), templ});
    const QByteArray bytes = readAll(templ);
    ExcelWorkbook book = ExcelWorkbook::open(templ);
    book.setCell(0, 1, 1, QStringLiteral("changed"));
    // The second path names the same file with "/./" in it, so comparing the paths as text
    // wouldn't be enough to notice that it is the template.
    EXPECT_EQ(kindOf([&] { book.save(templ); }), EExcelError::Kind::SaveFailed);
    EXPECT_EQ(kindOf([&] { book.save(dir.path() + QStringLiteral("/./form.xlsx")); }),
              EExcelError::Kind::SaveFailed);
    EXPECT_EQ(readAll(templ), bytes);
}

TEST_F(ExcelWorkbookTest, ASaveReplacesAnOldFileAndMakesItsFolder)
{
    // Neither folder exists yet, so the first save has to create both levels, and the second then
    // meets an existing file.
    const QString out = path(QStringLiteral("new/folder/out.xlsx"));
    ExcelWorkbook first;
    first.setCell(0, 1, 1, QStringLiteral("first"));
    first.save(out);
    ExcelWorkbook second;
    second.setCell(0, 1, 1, QStringLiteral("second"));
    second.save(out);
    EXPECT_EQ(cellOf(XlsxReader::read(out), 0, QStringLiteral("A1"))[u"value"].toString(),
              QStringLiteral("second"));
    // Hidden files are listed too, so a temporary file left beside the target by either save would
    // show.
    EXPECT_EQ(QDir(path(QStringLiteral("new/folder"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("out.xlsx")});
}

// Rows written in order go to a cell log that moves to a temporary file past a few
// megabytes; cells written out of order later still win, and a format alone keeps the value.
TEST_F(ExcelWorkbookTest, ALargeSheetWrittenInOrderReadsBackWithItsLaterChanges)
{
    constexpr int Rows = 50000;
    // The changing numbers keep the rows from packing down to almost nothing. The largest product,
    // 50000 * 7919 = 395950000, still fits an int.
    const auto text = [](int r) {
        return QStringLiteral("明細行 %1 のテキスト、圧縮されても消えない長さにする %2").arg(r).arg(r * 7919);
    };
    ExcelWorkbook book;
    for (int r = 1; r <= Rows; ++r)
        book.setRow(0, r, 1, {text(r), double(r)});
    // These rows were written long ago, so each change has to override what the log holds: a new
    // value, an added cell, an emptied one and a format alone. The row after them is in order
    // again and must still be accepted.
    book.setCell(0, 10, 2, QStringLiteral("changed"));
    book.setCell(0, 20, 5, 7.0);
    book.setCell(0, 20, 1, {});
    book.setRangeTextFormat(0, {30, 1, 30, 2});
    book.setRow(0, Rows + 1, 1, {QStringLiteral("last")});
    // The index -1 puts the copy last. It is made after the changes, so it must carry both the
    // logged rows and everything that overrides them.
    const int copy = book.copySheet(0, -1, QStringLiteral("Copy"));
    book.setCell(copy, 10, 2, QStringLiteral("only in the copy"));

    // These reads come before any save, so they have to be answered from the log and the later
    // changes together.
    for (const int sheet : {0, copy}) {
        EXPECT_EQ(book.cell(sheet, 1, 1), ExcelValue(text(1)));
        EXPECT_EQ(book.cell(sheet, Rows, 2), ExcelValue(double(Rows)));
        EXPECT_EQ(book.cell(sheet, 20, 5), ExcelValue(7.0));
        EXPECT_EQ(book.cell(sheet, 30, 2), ExcelValue(30.0));
        EXPECT_EQ(book.cell(sheet, Rows + 1, 1), ExcelValue(QStringLiteral("last")));
    }
    // B10 differs between the two sheets, which shows that a write to the copy leaves its source
    // alone.
    EXPECT_EQ(book.cell(0, 10, 2), ExcelValue(QStringLiteral("changed")));
    EXPECT_EQ(book.cell(copy, 10, 2), ExcelValue(QStringLiteral("only in the copy")));
    book.save(path(QStringLiteral("large.xlsx")));

    const QJsonObject read = XlsxReader::read(path(QStringLiteral("large.xlsx")));
    for (const int sheet : {0, 1}) {
        const QJsonObject cells = read[u"sheets"].toArray()[sheet].toObject()[u"cells"].toObject();
        // 50000 rows of two cells make 100000; the last row and E20 add two, and the emptied A20
        // takes one away, leaving 100001.
        EXPECT_EQ(cells.size(), Rows * 2 + 2 - 1) << "every cell once, the emptied one gone, one added";
        EXPECT_EQ(cellOf(read, sheet, QStringLiteral("A12345"))[u"value"].toString(), text(12345));
        EXPECT_EQ(cellOf(read, sheet, QStringLiteral("B%1").arg(Rows))[u"value"].toDouble(), double(Rows));
        EXPECT_EQ(cellOf(read, sheet, QStringLiteral("E20"))[u"value"].toDouble(), 7.0);
        EXPECT_TRUE(cellOf(read, sheet, QStringLiteral("A20")).isEmpty());
        EXPECT_EQ(cellOf(read, sheet, QStringLiteral("B30"))[u"value"].toDouble(), 30.0);
        EXPECT_EQ(cellOf(read, sheet, QStringLiteral("B30"))[u"format"].toString(), QStringLiteral("@"));
        EXPECT_EQ(cellOf(read, sheet, QStringLiteral("A%1").arg(Rows + 1))[u"value"].toString(),
                  QStringLiteral("last"));
    }
    EXPECT_EQ(cellOf(read, 0, QStringLiteral("B10"))[u"value"].toString(), QStringLiteral("changed"));
    EXPECT_EQ(cellOf(read, 1, QStringLiteral("B10"))[u"value"].toString(),
              QStringLiteral("only in the copy"));
}

TEST(ExcelWorkbookSave, AFailedSaveLeavesTheOldFileWhole)
{
    ConstrainedFolder folder;
    ASSERT_TRUE(folder.isValid());
    const QString out = folder.path() + QStringLiteral("/out.xlsx");
    ExcelWorkbook small;
    // The old file is saved while there is still room, so the later failure has something to
    // damage.
    small.save(out);
    const QByteArray old = readAll(out);

    ExcelWorkbook large;
    QList<QList<ExcelValue>> rows;
    // The numbers vary from row to row so that the packed workbook needs more than the 8192 bytes
    // left free below.
    for (int r = 0; r < 2000; ++r)
        rows.append({QStringLiteral("row %1 with some text that does not compress to nothing %2")
                         .arg(r)
                         .arg(r * 7919),
                     double(r) * 1.5});
    large.setRange(0, 1, 1, rows);
    folder.leaveFree(8 * 1024);
    EXPECT_EQ(kindOf([&] { large.save(out); }), EExcelError::Kind::SaveFailed);
    // The space is given back before the check. The old bytes must be intact and no partial file
    // may remain, so a save can't write straight over its target.
    folder.release();
    EXPECT_EQ(readAll(out), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("out.xlsx")});
}

TEST(ExcelWorkbookCells, CellsOutsideTheSheetAndUnknownSheetsAreRefused)
{
    ExcelWorkbook book;
    // Rows and columns start at 1, so row 0 is already outside. ExcelMaxColumn and ExcelMaxRow are
    // themselves the last valid positions: the range starts on the last row and its second line
    // falls one below the sheet.
    EXPECT_EQ(kindOf([&] { book.setCell(0, 0, 1, 1.0); }), EExcelError::Kind::BadCell);
    EXPECT_EQ(kindOf([&] { book.setCell(0, 1, ExcelMaxColumn + 1, 1.0); }), EExcelError::Kind::BadCell);
    EXPECT_EQ(kindOf([&] { book.setRange(0, ExcelMaxRow, 1, {{1.0}, {2.0}}); }), EExcelError::Kind::BadCell);
    // The new workbook has only sheet 0, so index 1 is the first one refused.
    EXPECT_EQ(kindOf([&] { book.setCell(1, 1, 1, 1.0); }), EExcelError::Kind::MissingSheet);
    EXPECT_EQ(kindOf([&] { book.copySheet(3, 0, QStringLiteral("x")); }), EExcelError::Kind::MissingSheet);
}

} // namespace
