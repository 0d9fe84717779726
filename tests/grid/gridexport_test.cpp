// The shared grid output: clipboard text with its separators, workbooks read back by openpyxl,
// Escape in the middle of a write and the commands' option handling.

#include "../platform/excel/xlsxreader.h"

#include "common/qzconst.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "grid/gridexport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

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

TEST(GridExportText, SeparatorsRowsAndStop)
{
    struct Case
    {
        const char* name;
        int firstRow;
        QChar separator;
        int stopAt;
        QString expected;
        int done;
    };
    const QList<Case> cases = {
        {"tab, header included", 0, QLatin1Char('\t'), -1,
         QStringLiteral("名前\t値\t備考\r\na,b\t1\t\r\ntwo lines\t2\tx\r\n\"q\"\t\tend\r\n"), 4},
        {"comma, header left out, no quoting", 1, QLatin1Char(','), -1,
         QStringLiteral("a,b,1,\r\ntwo lines,2,x\r\n\"q\",,end\r\n"), 3},
        {"stopped before row 2", 1, QLatin1Char('\t'), 2, QStringLiteral("a,b\t1\t\r\n"), 1},
        {"stopped at once", 0, QLatin1Char('\t'), 0, QString(), 0},
    };
    for (const Case& c : cases) {
        GridExportStatus status;
        const int stopAt = c.stopAt;
        const QString text = GridExport::ClipboardText(
            Texts(), c.firstRow, c.separator, [stopAt](int row) { return row == stopAt; }, &status);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_EQ(status.done, c.done) << c.name;
        EXPECT_EQ(status.total, 4 - c.firstRow) << c.name;
        EXPECT_EQ(status.stopped, c.stopAt >= 0) << c.name;
    }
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
    const GridExportStatus status = GridExport::WriteWorkbook(Texts(), path, {});
    EXPECT_FALSE(status.stopped);
    EXPECT_EQ(status.done, 4);
    const QJsonObject book = XlsxReader::read(path);
    EXPECT_EQ(Value(book, QStringLiteral("A1")), QStringLiteral("名前"));
    EXPECT_EQ(Value(book, QStringLiteral("C1")), QStringLiteral("備考"));
    EXPECT_EQ(Value(book, QStringLiteral("A2")), QStringLiteral("a,b"));
    EXPECT_EQ(Value(book, QStringLiteral("A3")), QStringLiteral("two lines"));
    EXPECT_EQ(Value(book, QStringLiteral("C4")), QStringLiteral("end"));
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
    EXPECT_TRUE(GridExport::ToClipboard(Texts(), 1, nullptr));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("a,b,1,\r\ntwo lines,2,x\r\n\"q\",,end\r\n"));
    EXPECT_EQ(AppOption.PasteColumn, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("クリップボードに出力しました。")});
}

TEST_F(GridExportCommand, TheQuestionChoosesTheSeparatorOrDeclines)
{
    AppOption.PasteDialog = true;
    AppOption.PasteCompDialog = false;
    AppOption.PasteColumn = 1;
    tickComma = false;
    EXPECT_TRUE(GridExport::ToClipboard(Texts(), 3, nullptr));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\"q\"\t\tend\r\n"));
    EXPECT_EQ(AppOption.PasteColumn, 0);

    answer = IDNO;
    tickComma = true;
    EXPECT_FALSE(GridExport::ToClipboard(Texts(), 1, nullptr));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\"q\"\t\tend\r\n"));
    EXPECT_EQ(AppOption.PasteColumn, 0);
}

} // namespace
