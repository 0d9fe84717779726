// The dependency matrix window opened from the object window on tables of the seed schema:
// the pages, the clipboard text as shown and the workbook with the page caption in A1.

#include "../browser/objectwindowfixture.h"
#include "../platform/excel/xlsxreader.h"

#include "common/qzsubdialogs.h"
#include "common/testprompter.h"
#include "tools/fmatrix.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

class MatrixWindowTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        saved = AppOption;
        ShowMainWindow();
        RegisterMatrixWindow();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        Select(w, {"TEASHOP", "TABLE"});
    }
    void TearDown() override
    {
        AppOption = saved;
        ObjectWindowFixture::TearDown();
    }

    TfrmMatrix* Open(const QStringList& names)
    {
        SelectItems(w, names);
        QAction* action = w->Action(QStringLiteral("actMatrix"));
        EXPECT_TRUE(action && action->isEnabled());
        if (!action)
            return nullptr;
        action->trigger();
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        return sub ? qobject_cast<TfrmMatrix*>(sub->widget()) : nullptr;
    }

    TfrmObject* w = nullptr;
    TqzOption saved;
};

TEST_F(MatrixWindowTest, PagesClipboardAndWorkbook)
{
    const QStringList tables = Column(w, 0);
    ASSERT_GE(tables.size(), 2);
    TfrmMatrix* window = Open(tables.mid(0, 2));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("マトリックス表 - TEASHOP @ ") + w->DatabaseName());
    EXPECT_FALSE(window->AccessDbaTable());
    const TMatrixGrid& matrix = window->Matrix();
    EXPECT_EQ(window->pagMatrix()->currentIndex(), 0);
    EXPECT_EQ(matrix.RowCount(), 4);
    EXPECT_GE(matrix.ColCount(), 3);
    EXPECT_EQ(matrix.Cells(0, 2), tables.at(0));
    EXPECT_EQ(window->grdMatrix()->rowCount(), matrix.RowCount());
    EXPECT_EQ(window->grdMatrix()->item(2, 0)->text(), tables.at(0));
    // With QS_SHOT_DIR set, the main window is saved there as a picture to look at.
    const QString shots = qEnvironmentVariable("QS_SHOT_DIR");
    if (!shots.isEmpty())
        main->grab().save(shots + QStringLiteral("/matrix-referenced.png"));

    // The column page by a click on its tab: one column per table.
    QTabBar* tabs = window->pagMatrix()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(window->pagMatrix()->currentIndex(), 2);
    EXPECT_EQ(matrix.ColCount(), 4);
    EXPECT_EQ(matrix.Cells(2, 1), tables.at(0));
    EXPECT_EQ(matrix.Cells(3, 1), tables.at(1));
    EXPECT_TRUE(window->grdMatrix()->isVisibleTo(window->pagMatrix()->widget(2)));
    if (!shots.isEmpty())
        main->grab().save(shots + QStringLiteral("/matrix-field.png"));

    // The clipboard: every row as shown, nothing after the last cell.
    AppOption.PasteDialog = false;
    AppOption.PasteCompDialog = false;
    AppOption.PasteColumn = 0;
    window->Action(QStringLiteral("actCopy"))->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), matrix.RowCount() + 1);
    EXPECT_EQ(lines.at(1), QStringLiteral("\t\t") + tables.at(0) + QLatin1Char('\t') + tables.at(1));
    EXPECT_EQ(lines.at(0), QStringLiteral("\t\tTEASHOP\tTEASHOP"));
    EXPECT_TRUE(lines.at(2).startsWith(matrix.Cells(0, 2) + QLatin1Char('\t') + matrix.Cells(1, 2) +
                                       QLatin1Char('\t')));
    EXPECT_EQ(lines.at(2).count(QLatin1Char('\t')), matrix.ColCount() - 1);

    // The workbook: grid (r, c) at sheet (r + 1, c + 1), the page caption in A1.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.xlsx"));
    ScriptedPrompter prompter([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            files->selectFile(path);
            return int(QDialog::Accepted);
        }
        return int(IDOK);
    });
    window->Action(QStringLiteral("actExcel"))->trigger();
    const QJsonObject book = XlsxReader::read(path);
    const auto value = [&](const char* cell) {
        return XlsxReader::cellOf(book, 0, QString::fromLatin1(cell))
            .value(QStringLiteral("value"))
            .toString();
    };
    EXPECT_EQ(value("A1"), QStringLiteral("項目＼表"));
    EXPECT_EQ(value("C2"), tables.at(0));
    EXPECT_EQ(value("A3"), matrix.Cells(0, 2));
    EXPECT_EQ(value("C3"), matrix.Cells(2, 2));
}

} // namespace
