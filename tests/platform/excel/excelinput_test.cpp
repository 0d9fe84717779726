/*
 * Checks that ExcelWorkbook refuses bad files and unknown names with an EExcelError of the
 * expected kind and a message that names the culprit. The bad files are made on the spot in a
 * temporary folder: a good workbook is saved first, then cut in half or copied with one part
 * replaced through XlsxReader::run. A table pairs each file name with its kind, and each open sits
 * in a try block where getting past the call counts as a failure.
 */
#include "platform/excel/excelerror.h"
#include "platform/excel/excelworkbook.h"

#include "xlsxreader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves only this function, not the calling test. The file is closed on return,
// so the bytes are on disk before anyone opens the path.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every broken input ends in the layer's error with its own kind: never a crash, never a
// workbook that half loaded.
TEST(ExcelWorkbookInput, BrokenFilesGiveTheLayersError)
{
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };

    ExcelWorkbook good;
    good.setRange(0, 1, 1, {{QStringLiteral("some text"), 1.0}, {QStringLiteral("more"), 2.0}});
    good.save(at("good.xlsx"));
    QFile goodFile(at("good.xlsx"));
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();

    // A zip keeps its directory at the end, so the half file still starts like a zip but can't be
    // listed. That is why it counts as damaged, while plain text and an empty file are no workbook
    // at all.
    writeFile(at("truncated.xlsx"), goodBytes.left(goodBytes.size() / 2));
    writeFile(at("text.xlsx"), "this is just text\n");
    writeFile(at("empty.xlsx"), "");
    writeFile(at("readme.txt"), "hello");
    XlsxReader::run(
        {QStringLiteral("zip"), at("other.xlsx"), QStringLiteral("readme.txt=") + at("readme.txt")});

    struct Broken
    {
        const char* name;
        const char* part; // replaced in a copy of the good workbook
        QByteArray content;
        EExcelError::Kind kind;
    };
    // The kind depends on how far the trail leads. With empty package relationships nothing points
    // to a workbook, so it is NotWorkbook; once the workbook is found, a broken or unreachable
    // part is DamagedFile. The entity case would unpack to just 40 letters, four times ten, and is
    // refused all the same.
    const Broken broken[] = {
        {"bad-sheet.xlsx", "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row></sheetData>",
         EExcelError::Kind::DamagedFile},
        {"bad-workbook.xlsx", "xl/workbook.xml", "<workbook", EExcelError::Kind::DamagedFile},
        {"bad-styles.xlsx", "xl/styles.xml", "<styleSheet/>", EExcelError::Kind::DamagedFile},
        {"entities.xlsx", "xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>",
         EExcelError::Kind::DamagedFile},
        {"no-sheet-part.xlsx", "xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"styles.xml\"/></Relationships>",
         EExcelError::Kind::DamagedFile},
        {"no-workbook.xlsx", "_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>",
         EExcelError::Kind::NotWorkbook},
    };
    for (const Broken& entry : broken) {
        // Each case starts from a fresh copy, so exactly one part is wrong in it. The content file
        // is shared, as opening it for writing empties it first.
        QFile::copy(at("good.xlsx"), at(entry.name));
        writeFile(at("content"), entry.content);
        XlsxReader::run(
            {QStringLiteral("replace"), at(entry.name), QString::fromLatin1(entry.part), at("content")});
    }

    struct Case
    {
        const char* name;
        EExcelError::Kind kind;
    };
    std::vector<Case> cases = {
        {"missing.xlsx", EExcelError::Kind::MissingFile}, {"truncated.xlsx", EExcelError::Kind::DamagedFile},
        {"text.xlsx", EExcelError::Kind::NotWorkbook},    {"empty.xlsx", EExcelError::Kind::NotWorkbook},
        {"other.xlsx", EExcelError::Kind::NotWorkbook},
    };
    for (const Broken& entry : broken)
        cases.push_back({entry.name, entry.kind});

    for (const Case& test : cases) {
        // ADD_FAILURE doesn't leave the loop, so one file that opens doesn't hide the results of
        // the others.
        try {
            ExcelWorkbook::open(at(test.name));
            ADD_FAILURE() << test.name << " opened";
        } catch (const EExcelError& error) {
            EXPECT_EQ(int(error.kind()), int(test.kind)) << test.name << ": " << error.what();
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(test.name))) << error.what();
        }
    }
}

TEST(ExcelWorkbookInput, APartThatUnpacksBeyondTheLimitIsRefused)
{
    QTemporaryDir dir;
    const QString bomb = dir.filePath(QStringLiteral("bomb.xlsx"));
    XlsxReader::run({QStringLiteral("bomb"), bomb, QStringLiteral("600")});
    // The packed file must stay under 10 MiB, so that the refusal comes from the unpacked size and
    // not from a large file.
    ASSERT_LT(QFileInfo(bomb).size(), 10 * 1024 * 1024);
    try {
        ExcelWorkbook::open(bomb);
        ADD_FAILURE() << "opened";
    } catch (const EExcelError& error) {
        EXPECT_EQ(error.kind(), EExcelError::Kind::DamagedFile) << error.what();
    }
}

TEST(ExcelWorkbookInput, MessagesAreJapaneseAndNameTheFile)
{
    // The whole sentence is compared, so a change of wording in the layer has to be made here too.
    try {
        ExcelWorkbook::open(QStringLiteral("/nonexistent/report.xlsx"));
        FAIL();
    } catch (const EExcelError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("ファイル /nonexistent/report.xlsx が見つかりません。"));
    }
    // A new workbook has only its first sheet, Sheet1, so this name can't be found.
    ExcelWorkbook book;
    try {
        book.sheetIndex(QStringLiteral("SCOTT.EMP"));
        FAIL();
    } catch (const EExcelError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("シート SCOTT.EMP が見つかりません。"));
    }
}

} // namespace
