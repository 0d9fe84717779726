// The comment check opened from the object window on procedures of the sample database, one
// under a name that needs quotes: the rows, the clipboard and the workbook, and a row opening
// its source at the line.

#include "../platform/excel/xlsxreader.h"
#include "../plsql/sourcefixture.h"

#include "common/qzsubdialogs.h"
#include "common/testprompter.h"
#include "tools/fcomment.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Drives the window the way a user reaches it: SetUp stores the procedures, Open picks them in the
// object list and triggers the action, and Rows turns the grid into plain text to compare. The
// base SetUp has to come first because Exec and Select both work on its object window.
class CommentWindowTest : public SourceEditorFixture
{
protected:
    void SetUp() override
    {
        SourceEditorFixture::SetUp();
        // The tests overwrite paste options in this global, so the whole value is kept and
        // TearDown puts it back before the base fixture goes.
        saved = AppOption;
        RegisterCommentWindow();
        Exec("CREATE OR REPLACE PROCEDURE TEASHOP.\"it's p\" IS\n"
             "  s VARCHAR2(20) := 'a--b'; -- note\n"
             "  /* start\n"
             "  middle */\n"
             "BEGIN\n"
             "  NULL;\n"
             "END;");
        Exec("CREATE OR REPLACE PROCEDURE TEASHOP.NOCOMMENT IS\nBEGIN\n  s := 'x/*';\nEND;");
        // Selected after both procedures exist, since Open picks them by name from this list.
        Select(w, {"TEASHOP", "PROCEDURE"});
    }
    void TearDown() override
    {
        AppOption = saved;
        SourceEditorFixture::TearDown();
    }

    void Exec(const char* sql)
    {
        TqzQuery query;
        query.setConnection(w->Session().dbsMain);
        query.setSQL(QString::fromUtf8(sql));
        query.execSQL();
    }

    // Returns null when the action is missing or the active subwindow holds another kind of
    // window, so callers assert the result first. The checks in here are EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    TfrmComment* Open(const QStringList& names)
    {
        SelectItems(w, names);
        QAction* action = w->Action(QStringLiteral("actComment"));
        EXPECT_TRUE(action && action->isEnabled());
        if (!action)
            return nullptr;
        action->trigger();
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        return sub ? qobject_cast<TfrmComment*>(sub->widget()) : nullptr;
    }

    // Each cell is dereferenced unchecked, so the grid must hold an item even where it shows
    // nothing, as in the blank name cells of a program's later lines.
    static QList<QStringList> Rows(const TfrmComment* window)
    {
        QList<QStringList> rows;
        const QTableWidget* grid = window->grdComment();
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->columnCount(); ++c)
                row << grid->item(r, c)->text();
            rows << row;
        }
        return rows;
    }

    TqzOption saved;
};

TEST_F(CommentWindowTest, ListsTheCommentedLinesOfEachProgram)
{
    TfrmComment* window = Open({QStringLiteral("NOCOMMENT"), QStringLiteral("it's p")});
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("コメントチェック - TEASHOP @ ") + w->DatabaseName());
    const QList<QStringList> rows = Rows(window);
    // The programs in the object list's order.
    const QList<QStringList> none = {{"NOCOMMENT", "PROCEDURE", "-", "（コメントはありません）"}};
    // Name and type stand on a program's first row and are blank on its further rows.
    const QList<QStringList> quoted = {
        {"it's p", "PROCEDURE", "2", "  s VARCHAR2(20) := 'a--b'; -- note"},
        {"", "", "3", "  /* start"},
        {"", "", "4", "  middle */"},
    };
    const QStringList order = Column(w, 0);
    // The order of the names handed to Open does not count; the expected blocks are swapped to
    // match column 0 of the object list.
    const bool noneFirst =
        order.indexOf(QStringLiteral("NOCOMMENT")) < order.indexOf(QStringLiteral("it's p"));
    const QList<QStringList> wanted = noneFirst ? none + quoted : quoted + none;
    EXPECT_EQ(rows, wanted);
    // With QS_SHOT_DIR set, the main window is saved there as a picture to look at.
    if (const QString shots = qEnvironmentVariable("QS_SHOT_DIR"); !shots.isEmpty())
        main->grab().save(shots + QStringLiteral("/comment.png"));

    // The clipboard: data rows only, tab-separated, nothing after the last cell.
    AppOption.PasteDialog = false;
    AppOption.PasteCompDialog = false;
    AppOption.PasteColumn = 0;
    window->Action(QStringLiteral("actCopy"))->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    // Four rows that each end in CR LF split into five parts, the last one empty.
    ASSERT_EQ(lines.size(), 5);
    // Two blank cells give the two leading tabs, and the source line keeps its own indent of two
    // spaces.
    EXPECT_TRUE(lines.contains(QStringLiteral("\t\t3\t  /* start")));
    EXPECT_TRUE(lines.last().isEmpty());
}

TEST_F(CommentWindowTest, WorkbookHasTheHeaderInRowOne)
{
    TfrmComment* window = Open({QStringLiteral("it's p")});
    ASSERT_NE(window, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    // One prompter serves both dialogs: the file dialog gets the path, and the message that
    // follows gets OK.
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
    EXPECT_EQ(value("A1"), QStringLiteral("プログラム名"));
    EXPECT_EQ(value("D1"), QStringLiteral("コメント"));
    EXPECT_EQ(value("A2"), QStringLiteral("it's p"));
    EXPECT_EQ(value("C4"), QStringLiteral("4"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("ファイルに出力しました。")});
    // The comment column is widened; the others keep the sheet's width.
    const QJsonObject widths = book.value(QStringLiteral("sheets"))
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(QStringLiteral("widths"))
                                   .toObject();
    EXPECT_EQ(widths.keys(), QStringList{QStringLiteral("D")});
    EXPECT_DOUBLE_EQ(widths.value(QStringLiteral("D")).toDouble(), 100.0);
}

TEST_F(CommentWindowTest, ARowOpensItsSourceAtTheLine)
{
    TfrmComment* window = Open({QStringLiteral("it's p")});
    ASSERT_NE(window, nullptr);
    QTableWidget* grid = window->grdComment();
    // Row 2, column 3 is the comment cell of the third listed line.
    const QRect cell = grid->visualRect(grid->model()->index(2, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(Editors().size(), 1);
    TfrmSource* editor = Editors().at(0);
    EXPECT_TRUE(editor->windowTitle().contains(QStringLiteral("TEASHOP.it's p")))
        << editor->windowTitle().toStdString();
    // Row 2 lists source line 4; the memo counts rows from 0.
    EXPECT_EQ(editor->fraMemo()->txtSQL()->Row(), 4 - 1);

    // A second time the same editor comes up, at the other line.
    main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    const QRect first = grid->visualRect(grid->model()->index(0, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first.center());
    // Still one editor: the open one was moved from memo row 3 to row 1 and no second one was
    // made.
    EXPECT_EQ(Editors().size(), 1);
    EXPECT_EQ(editor->fraMemo()->txtSQL()->Row(), 2 - 1);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("2"));
}

} // namespace
