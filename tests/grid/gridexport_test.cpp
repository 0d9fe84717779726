// The shared grid output: clipboard text with its separators, workbooks read back by openpyxl,
// Escape in the middle of a write and the commands' option handling.

#include "../platform/excel/xlsxreader.h"
#include "../support/watchdog.h"

#include "common/qzconst.h"
#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "grid/gridexport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Row 0 is a header; cells hold a comma, a tab stays out, one cell holds a CR LF.
const QList<QStringList> kCells = {
    {QStringLiteral("名前"), QStringLiteral("値"), QStringLiteral("備考")},
    {QStringLiteral("a,b"), QStringLiteral("1"), QStringLiteral("")},
    {QStringLiteral("two\r\nlines"), QStringLiteral("2"), QStringLiteral("x")},
    {QStringLiteral("\"q\""), QStringLiteral(""), QStringLiteral("end")},
};

GridTexts Texts()
{
    return GridTexts{int(kCells.size()), 3, [](int r, int c) { return kCells.at(r).at(c); }};
}

QString Value(const QJsonObject& book, const QString& cell)
{
    return XlsxReader::cellOf(book, 0, cell).value(QStringLiteral("value")).toString();
}

TEST(GridExportText, SeparatorsRowsRulesAndStop)
{
    const GridClipboardRule plain;
    const GridClipboardRule skipHeader{.firstRow = 1};
    const GridClipboardRule titled{.firstRow = 1, .titleRow = true, .keepLineBreaks = true};
    struct Case
    {
        const char* name;
        GridClipboardRule rule;
        bool titles;
        QChar separator;
        int stopAt;
        QString expected;
        int done;
    };
    const QList<Case> cases = {
        {"tab, header included", plain, false, QLatin1Char('\t'), -1,
         QStringLiteral("名前\t値\t備考\r\na,b\t1\t\r\ntwo lines\t2\tx\r\n\"q\"\t\tend\r\n"), 4},
        {"comma, values with a comma or a quote quoted", skipHeader, false, QLatin1Char(','), -1,
         QStringLiteral("\"a,b\",1,\r\ntwo lines,2,x\r\n\"\"\"q\"\"\",,end\r\n"), 3},
        {"tab: the quoting rule quotes nothing", skipHeader, false, QLatin1Char('\t'), -1,
         QStringLiteral("a,b\t1\t\r\ntwo lines\t2\tx\r\n\"q\"\t\tend\r\n"), 3},
        {"titles wanted, line breaks kept", titled, true, QLatin1Char('\t'), -1,
         QStringLiteral("名前\t値\t備考\r\na,b\t1\t\r\ntwo\r\nlines\t2\tx\r\n\"q\"\t\tend\r\n"), 4},
        {"titles not wanted", titled, false, QLatin1Char('\t'), -1,
         QStringLiteral("a,b\t1\t\r\ntwo\r\nlines\t2\tx\r\n\"q\"\t\tend\r\n"), 3},
        {"comma, a kept line break quoted", titled, false, QLatin1Char(','), -1,
         QStringLiteral("\"a,b\",1,\r\n\"two\r\nlines\",2,x\r\n\"\"\"q\"\"\",,end\r\n"), 3},
        {"stopped before row 2", skipHeader, false, QLatin1Char('\t'), 2, QStringLiteral("a,b\t1\t\r\n"), 1},
        {"stopped at once", plain, false, QLatin1Char('\t'), 0, QString(), 0},
    };
    for (const Case& c : cases) {
        GridExportStatus status;
        const int stopAt = c.stopAt;
        const QString text = GridExport::ClipboardText(
            Texts(), c.separator, c.rule, c.titles, [stopAt](int row) { return row == stopAt; }, &status);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_EQ(status.done, c.done) << c.name;
        EXPECT_EQ(status.total, c.titles ? 4 : 4 - c.rule.firstRow) << c.name;
        EXPECT_EQ(status.stopped, c.stopAt >= 0) << c.name;
    }
}

TEST(GridExportText, ListTextsHaveTheCaptionsFirst)
{
    QTreeWidget list;
    list.setColumnCount(3);
    list.setHeaderLabels({QStringLiteral("PDB名"), QStringLiteral("名前"), QStringLiteral("値")});
    new QTreeWidgetItem(&list, {QStringLiteral("P1"), QStringLiteral("a"), QStringLiteral("1")});
    new QTreeWidgetItem(&list, {QStringLiteral("P2"), QStringLiteral("b"), QStringLiteral("2")});
    const GridTexts all = GridExport::ListTexts(list);
    EXPECT_EQ(all.rows, 3);
    EXPECT_EQ(all.columns, 3);
    EXPECT_EQ(all.text(0, 0), QStringLiteral("PDB名"));
    EXPECT_EQ(all.text(2, 2), QStringLiteral("2"));
    const GridTexts part = GridExport::ListTexts(list, 1);
    EXPECT_EQ(part.columns, 2);
    EXPECT_EQ(part.text(0, 0), QStringLiteral("名前"));
    EXPECT_EQ(part.text(1, 1), QStringLiteral("1"));
}

TEST(GridExportWorkbook, CellsShiftByOneAndAnOldFileIsReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/MATRIX.xlsx"));
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    GridExcelRule rule;
    rule.columnWidths = {{2, 40.0}};
    const GridExportStatus status = GridExport::WriteWorkbook(Texts(), path, {}, rule);
    EXPECT_FALSE(status.stopped);
    EXPECT_EQ(status.done, 4);
    const QJsonObject book = XlsxReader::read(path);
    EXPECT_EQ(Value(book, QStringLiteral("A1")), QStringLiteral("名前"));
    EXPECT_EQ(Value(book, QStringLiteral("C1")), QStringLiteral("備考"));
    EXPECT_EQ(Value(book, QStringLiteral("A2")), QStringLiteral("a,b"));
    EXPECT_EQ(Value(book, QStringLiteral("A3")), QStringLiteral("two lines"));
    EXPECT_EQ(Value(book, QStringLiteral("C4")), QStringLiteral("end"));
    const QJsonObject widths = book.value(QStringLiteral("sheets"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QStringLiteral("widths"))
                                   .toObject();
    EXPECT_EQ(widths.keys(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("sub"))).entryList(QDir::Files),
              QStringList{QStringLiteral("MATRIX.xlsx")});
}

TEST(GridExportWorkbook, EscapeKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MATRIX.xlsx"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const GridExportStatus status =
        GridExport::WriteWorkbook(Texts(), path, [](int row) { return row == 2; });
    EXPECT_TRUE(status.stopped);
    EXPECT_EQ(status.done, 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("MATRIX.xlsx")});
}

// A template of blocks of 2 data rows by 2 data columns, made by openpyxl.
QString BlockTemplate(const QString& path)
{
    QProcess maker;
    maker.start(QStringLiteral(QS_PYTHON),
                {QStringLiteral(QS_BLOCKTEMPLATE), path, QStringLiteral("2"), QStringLiteral("2")});
    EXPECT_TRUE(maker.waitForFinished(60000));
    EXPECT_EQ(maker.exitCode(), 0) << maker.readAllStandardError().toStdString();
    return path;
}

QString Fill(const QJsonObject& book, const char* cell)
{
    return XlsxReader::cellOf(book, 0, QString::fromLatin1(cell)).value(QStringLiteral("fill")).toString();
}

const QString kHeader = QStringLiteral("FFC0C0C0");
const QString kData = QStringLiteral("FFFFFF00");

TEST(GridExportWorkbook, TheTemplateBlockIsRepeatedDownAndAcrossUntilTheGridFits)
{
    QTemporaryDir dir;
    // Asked for as the old format; the template of the file's own extension is taken.
    BlockTemplate(dir.filePath(QStringLiteral("form.xlsx")));
    GridExcelRule rule;
    rule.templatePath = dir.filePath(QStringLiteral("form.xls"));
    rule.blockRows = 2;
    rule.blockCols = 2;
    // 5 rows: one block more down; 7 columns: two blocks more across.
    const GridTexts grid{5, 7, [](int r, int c) { return QStringLiteral("%1.%2").arg(r).arg(c); }};
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    GridExport::WriteWorkbook(grid, path, {}, rule);
    const QJsonObject book = XlsxReader::read(path);
    EXPECT_EQ(Value(book, QStringLiteral("A1")), QStringLiteral("0.0"));
    EXPECT_EQ(Value(book, QStringLiteral("G5")), QStringLiteral("4.6"));
    // The grid keeps the template's formats where it is written over them.
    EXPECT_EQ(Fill(book, "C3"), kData);
    EXPECT_EQ(Fill(book, "A5"), kHeader);
    EXPECT_EQ(Fill(book, "C6"), kData);
    EXPECT_EQ(Fill(book, "E2"), kHeader);
    EXPECT_EQ(Fill(book, "H1"), kHeader);
    EXPECT_EQ(Fill(book, "H6"), kData);
    EXPECT_EQ(Fill(book, "I6"), QString());
    EXPECT_EQ(Fill(book, "A7"), QString());
    // The block's last cell lands once per block beyond the grid.
    for (const char* cell : {"D6", "F6", "H6"})
        EXPECT_EQ(Value(book, QString::fromLatin1(cell)), QStringLiteral("end")) << cell;
    EXPECT_EQ(Value(book, QStringLiteral("D4")), QStringLiteral("3.3"));

    // A grid of exactly one block is written without copies.
    const QString one = dir.filePath(QStringLiteral("one.xlsx"));
    GridExport::WriteWorkbook(GridTexts{4, 4, grid.text}, one, {}, rule);
    const QJsonObject single = XlsxReader::read(one);
    EXPECT_EQ(Fill(single, "D4"), kData);
    EXPECT_EQ(Fill(single, "A5"), QString());
    EXPECT_EQ(Fill(single, "E1"), QString());
}

TEST(GridExportWorkbook, WithoutATemplateOrOverAnOldFile)
{
    QTemporaryDir dir;
    BlockTemplate(dir.filePath(QStringLiteral("form.xlsx")));
    GridExcelRule rule;
    rule.templatePath = dir.filePath(QStringLiteral("missing.xls"));
    rule.blockRows = 2;
    rule.blockCols = 2;
    rule.writeOverExisting = true;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    GridExport::WriteWorkbook(Texts(), path, {}, rule);
    const QJsonObject plain = XlsxReader::read(path);
    EXPECT_EQ(Value(plain, QStringLiteral("A1")), QStringLiteral("名前"));
    EXPECT_EQ(Fill(plain, "C3"), QString());

    // An old file at the target is written over in place: what the grid does not cover stays,
    // and no template is laid out.
    BlockTemplate(path);
    rule.templatePath = dir.filePath(QStringLiteral("form.xlsx"));
    const GridTexts small{1, 1, [](int, int) { return QStringLiteral("new"); }};
    GridExport::WriteWorkbook(small, path, {}, rule);
    const QJsonObject over = XlsxReader::read(path);
    EXPECT_EQ(Value(over, QStringLiteral("A1")), QStringLiteral("new"));
    EXPECT_EQ(Value(over, QStringLiteral("D4")), QStringLiteral("end"));
    EXPECT_EQ(Fill(over, "A1"), kHeader);
    EXPECT_EQ(Fill(over, "E1"), QString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("form.xlsx"), QStringLiteral("out.xlsx")}));
}

class GridExportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = AppOption;
        previous = SetPrompter([this](QDialog& dialog) {
            auto* box = qobject_cast<TqzMessageDialog*>(&dialog);
            if (!box)
                return int(QDialog::Rejected);
            messages << box->text();
            if (!box->checkBoxes().empty()) {
                box->checkBoxes().at(0)->setChecked(tickComma);
                return answer;
            }
            return int(IDOK);
        });
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void TearDown() override
    {
        SetPrompter(previous);
        AppOption = saved;
    }

    TqzOption saved;
    TqzPrompter previous;
    QStringList messages;
    bool tickComma = false;
    int answer = IDYES;
};

TEST_F(GridExportCommand, WithoutTheQuestionTheSeparatorOptionHolds)
{
    AppOption.PasteDialog = false;
    AppOption.PasteCompDialog = true;
    AppOption.PasteColumn = 1;
    EXPECT_TRUE(GridExport::ToClipboard(Texts(), nullptr, {.firstRow = 1}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("\"a,b\",1,\r\ntwo lines,2,x\r\n\"\"\"q\"\"\",,end\r\n"));
    EXPECT_EQ(AppOption.PasteColumn, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("クリップボードに出力しました。")});
}

// The window's close asked for while the copy goes on stops it as Escape does: the rows done
// go to the clipboard and the user is told how far it got; the window closes once the command
// has returned.
TEST_F(GridExportCommand, TheWindowsCloseDuringTheCopyStopsItAndClosesAfter)
{
    const TestWatchdog watchdog(std::chrono::seconds(60), "a close during a copy");
    AppOption.PasteDialog = false;
    AppOption.PasteCompDialog = true;
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    constexpr int kRows = 1000000;
    const GridTexts many{kRows, 1, [](int r, int) { return QString::number(r); }};
    bool openAfterRequest = false;
    QTimer::singleShot(100, &window, [&] {
        window.windowHandle()->close();
        openAfterRequest = window.isVisible();
    });
    EXPECT_TRUE(GridExport::ToClipboard(many, &window));
    EXPECT_TRUE(openAfterRequest);
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("未処理"))) << messages.first().toStdString();
    EXPECT_FALSE(messages.first().contains(QStringLiteral("未処理 0 件"))) << messages.first().toStdString();
    const int copied = int(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")));
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, kRows);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    EXPECT_FALSE(TqzLocalWait::ClosePending());
}

TEST_F(GridExportCommand, TheQuestionChoosesTheSeparatorOrDeclines)
{
    AppOption.PasteDialog = true;
    AppOption.PasteCompDialog = false;
    AppOption.PasteColumn = 1;
    tickComma = false;
    EXPECT_TRUE(GridExport::ToClipboard(Texts(), nullptr, {.firstRow = 3}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\"q\"\t\tend\r\n"));
    EXPECT_EQ(AppOption.PasteColumn, 0);

    answer = IDNO;
    tickComma = true;
    EXPECT_FALSE(GridExport::ToClipboard(Texts(), nullptr, {.firstRow = 1}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\"q\"\t\tend\r\n"));
    EXPECT_EQ(AppOption.PasteColumn, 0);
}

TEST_F(GridExportCommand, ATitleRowAddsTheHeadingsBoxToTheQuestion)
{
    AppOption.PasteDialog = true;
    AppOption.PasteCompDialog = true;
    AppOption.PasteTitle = tmColumnName;
    AppOption.PasteColumn = 1;
    QStringList boxes;
    SetPrompter([&](QDialog& dialog) {
        auto* box = qobject_cast<TqzMessageDialog*>(&dialog);
        if (!box || box->checkBoxes().empty())
            return int(IDOK);
        for (QCheckBox* check : box->checkBoxes())
            boxes << check->text() + (check->isChecked() ? QStringLiteral("=1") : QStringLiteral("=0"));
        box->checkBoxes().at(0)->setChecked(false); // no headings
        return int(IDYES);
    });
    EXPECT_TRUE(GridExport::ToClipboard(Texts(), nullptr, {.firstRow = 1, .titleRow = true}));
    EXPECT_EQ(boxes, QStringList({QStringLiteral("見出しを出力する=1"),
                                  QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)=1")}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("\"a,b\",1,\r\ntwo lines,2,x\r\n\"\"\"q\"\"\",,end\r\n"));
    // The headings choice is not kept.
    EXPECT_EQ(AppOption.PasteTitle, tmColumnName);
}

} // namespace
