// The column tools of the table editor on a real window: rows inserted, moved and deleted with
// the tool buttons lead to a previewed re-create that keeps the rows; the move buttons follow
// the current row; the column-name search; the long-text editor of the default and comment
// cells; the print of the CREATE script and the constraint tree's highlight.

#include "tablefixture.h"

#include "../../shell/printtestutil.h"
#include "editor/heditor.h"
#include "editors/table/tablecolumngrid.h"
#include "editors/table/tablecommands.h"
#include "shell/fddlpreview.h"
#include "shell/fmemo.h"
#include "shell/fprint.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

class TableColumnGridTest : public TableEditorFixture
{
protected:
    void SetUp() override
    {
        TableEditorFixture::SetUp();
        Execute("CREATE TABLE TEASHOP.QS_COL (ID NUMBER(6) NOT NULL, NAME VARCHAR2(20), OLD_FLAG CHAR(1), "
                "QTY NUMBER(5), CONSTRAINT QS_COL_PK PRIMARY KEY (ID))");
        Execute("INSERT INTO TEASHOP.QS_COL VALUES (1, '煎茶', 'Y', 3)");
        Execute("INSERT INTO TEASHOP.QS_COL VALUES (2, 'ほうじ茶', 'N', NULL)");
        Execute("COMMIT");
        editor = OpenTable(QStringLiteral("QS_COL"));
        ASSERT_NE(editor, nullptr);
        tools = editor->findChild<TTableColumnGrid*>();
        ASSERT_NE(tools, nullptr);
        grid = editor->grdColumn();
    }

    // A click on the tool button of the column tool bar with that object name.
    void ClickTool(const char* name)
    {
        auto* button = editor->ToolBar1()->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    void ClickCell(int col, int row)
    {
        const QRect rect = grid->visualRect(grid->model()->index(row - 1, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
    }

    TfrmTable* editor = nullptr;
    TTableColumnGrid* tools = nullptr;
    TqzStringGrid* grid = nullptr;
};

TEST_F(TableColumnGridTest, InsertedMovedAndDeletedColumnsRecreateTheTableKeepingItsRows)
{
    // A new column above NAME: an empty row that was never loaded, the cursor on it.
    ClickCell(0, 2);
    ClickTool("btnColInsert");
    EXPECT_EQ(grid->Row(), 2);
    ASSERT_EQ(GridRows(editor), (QStringList{"1|ID|NUMBER|6,0|1||", "0||||||", "2|NAME|VARCHAR2|20|||",
                                             "3|OLD_FLAG|CHAR|1|||", "4|QTY|NUMBER|5,0|||", "0||||||"}));
    TypeIntoCell(grid, 0, 2, QStringLiteral("GRADE"));
    TypeIntoCell(grid, 1, 2, QStringLiteral("VARCHAR2"));
    TypeIntoCell(grid, 2, 2, QStringLiteral("10"));

    // QTY goes up above OLD_FLAG; OLD_FLAG is then deleted.
    ClickCell(0, 5);
    ClickTool("btnColUp");
    EXPECT_EQ(grid->Row(), 4);
    ClickCell(0, 5);
    EXPECT_EQ(grid->Cells(0, 5), "OLD_FLAG");
    ClickTool("btnColDelete");
    EXPECT_TRUE(editor->Modified());
    ASSERT_EQ(GridRows(editor), (QStringList{"1|ID|NUMBER|6,0|1||", "0|GRADE|VARCHAR2|10|||",
                                             "2|NAME|VARCHAR2|20|||", "4|QTY|NUMBER|5,0|||", "0||||||"}));
    EXPECT_TRUE(editor->IsCreate());

    // The preview shows the re-create; applied, every row is back in the new shape.
    AppOption.ShowDDL = true;
    QStringList previewed;
    {
        ScriptedPrompter prompter([&previewed](QDialog& dialog) -> int {
            if (auto* preview = qobject_cast<TfrmDDLPreview*>(&dialog)) {
                previewed =
                    preview->txtLog()->Text().split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts);
                return QDialog::Accepted;
            }
            return ScriptedPrompter::press(dialog, IDYES);
        });
        editor->actCompile()->trigger();
    }
    AppOption.ShowDDL = false;
    const QString script = previewed.join('\n');
    EXPECT_TRUE(previewed.contains("DROP TABLE TEASHOP.QS_COL")) << script.toStdString();
    EXPECT_TRUE(
        script.contains(QRegularExpression("INSERT INTO TEASHOP.QS_COL\\n  \\(ID, NAME, QTY\\)\\n  SELECT "
                                           "ID, NAME, QTY FROM TEASHOP.QS_COL_\\d{10}")))
        << script.toStdString();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(
        Rows("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'QS_COL' "
             "ORDER BY COLUMN_ID"),
        (QStringList{"ID", "GRADE", "NAME", "QTY"}));
    EXPECT_EQ(Rows("SELECT ID, GRADE, NAME, QTY FROM TEASHOP.QS_COL ORDER BY ID"),
              (QStringList{"1||煎茶|3", "2||ほうじ茶|"}));
}

TEST_F(TableColumnGridTest, TheMoveButtonsFollowTheCurrentRow)
{
    // Rows 1 to 4 are columns, row 5 the input row.
    struct Case
    {
        int row;
        bool up;
        bool down;
    };
    for (const Case c : {Case{1, false, true}, Case{2, true, true}, Case{3, true, true}, Case{4, true, false},
                         Case{5, false, false}}) {
        ClickCell(1, c.row);
        EXPECT_EQ(tools->actColUp()->isEnabled(), c.up) << c.row;
        EXPECT_EQ(tools->actColDown()->isEnabled(), c.down) << c.row;
    }
    ClickCell(0, 1);
    ClickTool("btnColDown");
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(GridRows(editor).mid(0, 2), (QStringList{"2|NAME|VARCHAR2|20|||", "1|ID|NUMBER|6,0|1||"}));
    // Moving keeps the moved row in sight in a short window.
    editor->parentWidget()->resize(700, 260);
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i)
        ClickTool("btnColDown");
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())));
}

TEST_F(TableColumnGridTest, DeletingTheLastColumnLeavesAnEmptyInputRow)
{
    // The input row itself is never deleted.
    ClickCell(0, 5);
    ClickTool("btnColDelete");
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_FALSE(editor->Modified());

    ClickCell(1, 4);
    ClickTool("btnColDelete");
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(GridRows(editor).last(), "0||||||");
    EXPECT_TRUE(editor->Modified());
    EXPECT_TRUE(editor->IsCreate());
}

TEST_F(TableColumnGridTest, TheSearchSelectsTheNextMatchingColumnAndWraps)
{
    TqzStrEdit* find = tools->txtFind();
    ClickCell(1, 1);
    find->setFocus();
    QTest::keyClicks(find, QStringLiteral("a"));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(grid->Row(), 2); // NAME
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_FALSE(grid->Options() & goEditing);
    QTest::mouseClick(tools->btnFind(), Qt::LeftButton);
    EXPECT_EQ(grid->Row(), 3); // OLD_FLAG
    QTest::mouseClick(tools->btnFind(), Qt::LeftButton);
    EXPECT_EQ(grid->Row(), 2); // wrapped to NAME
    // Leaving the search box gives the grid its editing back.
    grid->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(grid->Options() & goEditing);

    find->clear();
    find->setFocus();
    QTest::keyClicks(find, QStringLiteral("nothing"));
    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(TableColumnGridTest, TheEllipsisEditsTheCommentAndDefaultInTheMemoWindow)
{
    QString shown;
    QString answer = QStringLiteral("数量\n（個）");
    bool accept = true;
    ScriptedPrompter prompter([&](QDialog& dialog) -> int {
        auto* memo = qobject_cast<TfrmMemo*>(&dialog);
        EXPECT_NE(memo, nullptr);
        if (!memo)
            return QDialog::Rejected;
        shown = memo->txtComment()->Text();
        memo->txtComment()->SetText(answer);
        return accept ? QDialog::Accepted : QDialog::Rejected;
    });
    const auto clickEllipsis = [this](int col, int row) {
        ClickCell(col, row);
        TqzInplaceEditor* cell = grid->InplaceEditor();
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->EditButton(), nullptr);
        QTest::mouseClick(cell->EditButton(), Qt::LeftButton);
        QApplication::processEvents();
    };

    // Cancel writes nothing back.
    accept = false;
    clickEllipsis(5, 4);
    EXPECT_EQ(grid->Cells(5, 4), "");
    EXPECT_FALSE(editor->Modified());

    accept = true;
    clickEllipsis(5, 4);
    EXPECT_EQ(grid->Cells(5, 4), answer);
    EXPECT_TRUE(editor->Modified());
    EXPECT_FALSE(editor->IsCreate());

    // The default of a loaded column.
    answer = QStringLiteral("0");
    clickEllipsis(4, 4);
    EXPECT_EQ(grid->Cells(4, 4), "0");
    EXPECT_FALSE(editor->IsCreate());
    QStringList alter;
    editor->GetSourceAlter(alter);
    EXPECT_TRUE(alter.join('\n').contains("DEFAULT 0")) << alter.join('\n').toStdString();
    EXPECT_EQ(prompter.count(), 3);
}

TEST_F(TableColumnGridTest, PrintWritesTheCreateScriptAndTheSelectedConstraintStaysHighlighted)
{
    auto* commands = editor->findChild<TTableCommands*>();
    ASSERT_NE(commands, nullptr);
    commands->UpdateActions();
    ASSERT_TRUE(commands->actPrint()->isEnabled());

    QTemporaryDir dir;
    const QString pdf = dir.filePath("table.pdf");
    UsePdfPrinter(pdf);
    {
        ScriptedPrompter prompter([&](QDialog& dialog) {
            auto& print = dynamic_cast<TfrmPrint&>(dialog);
            print.txtOutputFile()->setText(pdf);
            print.btnOk()->click();
            return dialog.result();
        });
        commands->actPrint()->trigger();
        EXPECT_EQ(prompter.count(), 1);
    }
    const QString text = PdfPageTexts(pdf).join('\n');
    EXPECT_TRUE(text.contains("TEASHOP.QS_COL")) << text.toStdString();
    EXPECT_TRUE(text.contains("CREATE TABLE TEASHOP.QS_COL")) << text.toStdString();

    // Changed: nothing to print until applied.
    editor->SetModified(true);
    commands->UpdateActions();
    EXPECT_FALSE(commands->actPrint()->isEnabled());

    const QPalette palette = editor->lstConst()->palette();
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
              palette.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::white));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
}

} // namespace
