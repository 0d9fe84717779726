// The dependency matrix window opened from the object window on tables of the seed schema:
// the pages, the clipboard text as shown and the workbook with the page caption in A1.

#include "../browser/objectwindowfixture.h"
#include "../platform/excel/xlsxreader.h"

#include "common/qzsubdialogs.h"
#include "common/testprompter.h"
#include "editors/table/tableeditors.h"
#include "tools/fixedtable.h"
#include "tools/fmatrix.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWheelEvent>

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
        RegisterTableEditors();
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
    EXPECT_EQ(prompter.texts().value(0), QStringLiteral("ファイルが出力されました。"));
}

TEST_F(MatrixWindowTest, ItsMenuStandsOnTheMenuBarWhileItIsInFront)
{
    const QString table = Column(w, 0).value(0);
    TfrmMatrix* window = Open({table});
    ASSERT_NE(window, nullptr);
    const auto barMenu = [&]() -> QMenu* {
        for (QAction* action : main->menuBar()->actions())
            if (action->text() == QStringLiteral("マトリックス表(&O)"))
                return action->menu();
        return nullptr;
    };
    QMenu* menu = barMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions(), QList<QAction*>({window->Action(QStringLiteral("actExcel")),
                                                window->Action(QStringLiteral("actCopy"))}));
    // The same two commands as the output button's menu.
    EXPECT_EQ(window->popOutput()->actions(), menu->actions());

    // The object window in front takes the menu off the bar; the matrix brings it back.
    main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    EXPECT_EQ(barMenu(), nullptr);
    main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    EXPECT_EQ(barMenu(), menu);

    // The menu's clipboard entry writes the matrix.
    AppOption.PasteDialog = false;
    AppOption.PasteCompDialog = false;
    AppOption.PasteColumn = 1;
    QGuiApplication::clipboard()->clear();
    menu->actions().at(1)->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(2), table + QStringLiteral(",TEASHOP,"));
}

TEST_F(MatrixWindowTest, KeysStayInViewWhileTheMarksScroll)
{
    const QStringList tables = Column(w, 0);
    ASSERT_GE(tables.size(), 6);
    TfrmMatrix* window = Open(tables);
    ASSERT_NE(window, nullptr);
    QTabBar* tabs = window->pagMatrix()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(window->pagMatrix()->currentIndex(), 2);
    window->parentWidget()->resize(640, 620);
    QCoreApplication::processEvents();
    TqzFixedTable* grid = window->grdMatrix();
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0);

    // The wheel turned over the left band, and over the table's own scroll bar, scrolls the
    // marks and the band together.
    const auto wheel = [](QWidget* target, int delta) {
        QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
    };
    wheel(grid->LeftView()->viewport(), -120);
    EXPECT_GT(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid->LeftView()->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
    const int afterBand = grid->verticalScrollBar()->value();
    wheel(grid->verticalScrollBar(), -120);
    EXPECT_GT(grid->verticalScrollBar()->value(), afterBand);

    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const int fixedWidth = grid->columnWidth(0) + grid->columnWidth(1);
    const int fixedHeight = grid->rowHeight(0) + grid->rowHeight(1);
    ASSERT_TRUE(grid->TopView()->isVisible());
    ASSERT_TRUE(grid->LeftView()->isVisible());
    EXPECT_EQ(grid->TopView()->height(), fixedHeight);
    EXPECT_EQ(grid->LeftView()->width(), fixedWidth);

    // Beside the corner, the top band shows the keys of the columns scrolled into view ...
    const int x = fixedWidth + 4;
    const QModelIndex top = grid->TopView()->indexAt(QPoint(x, fixedHeight - 4));
    EXPECT_EQ(top.row(), 1);
    EXPECT_EQ(top.column(), grid->columnAt(x));
    EXPECT_GT(top.column(), TMatrixGrid::kFixed);
    // ... and the left band the keys of the rows scrolled into view.
    const int y = fixedHeight + 4;
    const QModelIndex left = grid->LeftView()->indexAt(QPoint(4, y));
    EXPECT_EQ(left.column(), 0);
    EXPECT_EQ(left.row(), grid->rowAt(y));
    EXPECT_GT(left.row(), TMatrixGrid::kFixed);
    EXPECT_EQ(grid->CornerView()->indexAt(QPoint(4, 4)), grid->model()->index(0, 0));

    // A double-click on a scrolled column key opens that table.
    const QString table = window->Matrix().Cells(top.column(), 1);
    QSignalSpy spy(grid, &QTableWidget::cellDoubleClicked);
    QTest::mouseClick(grid->TopView()->viewport(), Qt::LeftButton, {}, QPoint(x, fixedHeight - 4));
    QTest::mouseDClick(grid->TopView()->viewport(), Qt::LeftButton, {}, QPoint(x, fixedHeight - 4));
    EXPECT_EQ(spy.count(), 1);
    QStringList titles;
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        titles << sub->widget()->windowTitle();
    EXPECT_EQ(titles.filter(QStringLiteral(".") + table + QStringLiteral(" @")).size(), 1)
        << titles.join(QLatin1Char('|')).toStdString();

    // Moving to a cell under the left band scrolls it out from under the band.
    main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const int hidden = grid->columnAt(fixedWidth - 2);
    ASSERT_GE(hidden, TMatrixGrid::kFixed);
    grid->setCurrentCell(top.row() + 2, hidden);
    EXPECT_GE(grid->columnViewportPosition(hidden), fixedWidth);
    if (const QString shots = qEnvironmentVariable("QS_SHOT_DIR"); !shots.isEmpty())
        main->grab().save(shots + QStringLiteral("/matrix-scrolled.png"));
}

TEST_F(MatrixWindowTest, TheWorkbookIsLaidOutOnTheTemplateBlocks)
{
    const QStringList tables = Column(w, 0);
    TfrmMatrix* window = Open(tables.mid(0, 2));
    ASSERT_NE(window, nullptr);
    QTabBar* tabs = window->pagMatrix()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    const int rows = window->Matrix().RowCount();
    ASSERT_GT(rows, 5);

    // The option names the old format; the template of the output's extension is found.
    QTemporaryDir dir;
    QProcess maker;
    maker.start(QStringLiteral(QS_PYTHON),
                {QStringLiteral(QS_BLOCKTEMPLATE), dir.filePath(QStringLiteral("qzmatrix.xlsx")),
                 QStringLiteral("2"), QStringLiteral("2")});
    ASSERT_TRUE(maker.waitForFinished(60000));
    ASSERT_EQ(maker.exitCode(), 0);
    AppOption.ExcelFormMatrix = dir.filePath(QStringLiteral("qzmatrix.xls"));
    AppOption.ExcelMatrixRow = 2;
    AppOption.ExcelMatrixCol = 2;
    const QString path = dir.filePath(QStringLiteral("out/m.xlsx"));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    ScriptedPrompter prompter([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            files->selectFile(path);
            return int(QDialog::Accepted);
        }
        return int(IDOK);
    });
    window->Action(QStringLiteral("actExcel"))->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("ファイルが出力されました。")});
    EXPECT_EQ(AppOption.ExcelDir, dir.filePath(QStringLiteral("out")) + QLatin1Char('/'));
    const QJsonObject book = XlsxReader::read(path);
    const auto cell = [&](int row, int column) {
        return XlsxReader::cellOf(book, 0, QChar(u'A' + column - 1) + QString::number(row));
    };
    EXPECT_EQ(cell(1, 1).value(QStringLiteral("value")).toString(), QStringLiteral("項目＼表"));
    EXPECT_EQ(cell(2, 3).value(QStringLiteral("value")).toString(), tables.at(0));
    // The last grid row lies in a copied block: the header column's and the data cells' formats
    // came along, and the grid's texts stand in them.
    EXPECT_EQ(cell(rows, 1).value(QStringLiteral("fill")).toString(), QStringLiteral("FFC0C0C0"));
    EXPECT_EQ(cell(rows, 1).value(QStringLiteral("value")).toString(), window->Matrix().Cells(0, rows - 1));
    EXPECT_EQ(cell(rows, 4).value(QStringLiteral("fill")).toString(), QStringLiteral("FFFFFF00"));
}

} // namespace
