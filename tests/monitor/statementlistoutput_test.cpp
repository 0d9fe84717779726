/*
 * Exports a two-row tree list to the clipboard and to a workbook, and checks both the output and
 * the dialogs shown on the way. A ScriptedPrompter stands in for the user: it answers each dialog
 * through a callback and records what was shown. The tests share the global AppOption and the
 * application clipboard, so the fixture sets both before each test and puts the options back
 * afterwards. Prompters mostly live in their own block, which keeps the recorded dialogs of one
 * export apart from those of the next.
 */
#include "monitor/statementlistoutput.h"

#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/testprompter.h"
#include "platform/excel/excelworkbook.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class StatementListOutput : public TempFoldersTest
{
protected:
    QTreeWidget list;
    // Copied while the fixture is constructed, thus before SetUp changes the options; TearDown
    // writes this copy back so that later tests don't inherit the changes.
    TqzOption saved = AppOption;

    void SetUp() override
    {
        list.setColumnCount(3);
        list.setHeaderLabels({QStringLiteral("SQL文"), QStringLiteral("SID"), QStringLiteral("実行回数")});
        // The first statement holds line breaks and a comma, the two things the exports have to
        // treat specially. The items belong to the tree widget, which deletes them.
        new QTreeWidgetItem(&list, {QStringLiteral("SELECT *\r\nFROM EMP\r\nWHERE A = 'x,y'"),
                                    QStringLiteral("7"), QStringLiteral("2")});
        new QTreeWidgetItem(&list,
                            {QStringLiteral("select 1 from dual"), QStringLiteral("*"), QStringLiteral("1")});
        // Start state for each test: no question before copying, a message after it, and tabs
        // between the values (PasteColumn 0; 1 means commas).
        AppOption.PasteDialog = false;
        AppOption.PasteCompDialog = true;
        AppOption.PasteColumn = 0;
        AppOption.ExcelDir = folders.documentsDir() + QStringLiteral("/out/");
        QDir().mkpath(AppOption.ExcelDir);
        // A marker that lets a test tell an untouched clipboard from a written or emptied one.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    }
    void TearDown() override { AppOption = saved; }

    static int Ok(QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); }
};

TEST_F(StatementListOutput, ClipboardRowsWithTabsOrQuotedCommas)
{
    {
        ScriptedPrompter prompter(Ok);
        StatementListToClipboard(list);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("クリップボードに出力しました。")});
        // Each line break inside the statement has become one blank, so a statement stays on one
        // row. Rows end with CR LF, the last one too.
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QStringLiteral("SELECT * FROM EMP WHERE A = 'x,y'\t7\t2\r\nselect 1 from dual\t*\t1\r\n"));
    }
    AppOption.PasteColumn = 1;
    {
        ScriptedPrompter prompter(Ok);
        StatementListToClipboard(list);
        // A value holding the separator is quoted, unlike the plain copy of the values.
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QStringLiteral("\"SELECT * FROM EMP WHERE A = 'x,y'\",7,2\r\nselect 1 from dual,*,1\r\n"));
        EXPECT_EQ(AppOption.PasteColumn, 1);
    }
}

TEST_F(StatementListOutput, TheQuestionChoosesTheSeparatorAndNoCopiesNothing)
{
    AppOption.PasteDialog = true;
    {
        // Two dialogs pass through this callback, the question and then the completion message.
        // They are told apart by their text, and the second is just confirmed.
        ScriptedPrompter prompter([](QDialog& dialog) {
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            if (box.text() != QStringLiteral("結果をクリップボードにコピーしますか？"))
                return Ok(dialog);
            // The box starts unchecked because PasteColumn is 0; checking it selects commas, which
            // the quoted first value proves below.
            EXPECT_FALSE(box.checkBoxes().value(0)->isChecked());
            box.checkBoxes().value(0)->setChecked(true);
            return ScriptedPrompter::press(dialog, IDYES);
        });
        StatementListToClipboard(list);
        EXPECT_EQ(prompter.count(), 2);
        EXPECT_EQ(AppOption.PasteColumn, 1) << "the choice is written back";
        EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("\"SELECT")));
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    {
        ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDNO); });
        StatementListToClipboard(list);
        // One dialog means that after No there is no completion message either.
        EXPECT_EQ(prompter.count(), 1);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("old"));
    }
}

TEST_F(StatementListOutput, EscapeCopiesWhatWasDoneAndSaysHowFar)
{
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    (void)IsEscapePressed();
    // Posted rather than sent, so the key press waits in the queue until the export lets events
    // through, and the list must be active by then. The queue takes ownership of the event.
    QCoreApplication::postEvent(&list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ScriptedPrompter prompter(Ok);
    StatementListToClipboard(list);
    // The counts cover both rows: none done, none failed, two left, because Escape is noticed
    // before the first row is handled.
    EXPECT_EQ(
        prompter.texts(),
        QStringList{QStringLiteral("クリップボードに出力しました。\n（完了 0 件／失敗 0 件／未処理 2 件）")});
    ASSERT_EQ(prompter.icons().size(), 1u);
    EXPECT_EQ(prompter.icons()[0], TqzMessageDialog::Icon::Warning);
    // The old text is gone as well: the clipboard receives what was done so far, here nothing.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(StatementListOutput, WorkbookWithCaptionsAndOneLinePerStatement)
{
    QStringList proposed;
    // Builds a callback that saves under the given target. The inner lambda copies target because
    // it runs after this call has returned; proposed is held by reference and collects names
    // across several exports.
    const auto answer = [&](const QString& target) {
        return [&proposed, target](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                EXPECT_EQ(files->windowTitle(), QStringLiteral("名前を付けて保存"));
                // The suggestion has to be read before selectFile replaces it.
                proposed << files->selectedFiles().value(0);
                files->selectFile(target);
                // The cast makes both return statements yield int, which a lambda with a deduced
                // return type needs.
                return int(QDialog::Accepted);
            }
            return Ok(dialog);
        };
    };
    const QString first = AppOption.ExcelDir + QStringLiteral("SQLCATCH.xlsx");
    {
        ScriptedPrompter prompter(answer(first));
        StatementListToExcel(nullptr, list, QStringLiteral("SQLCATCH"));
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("ファイルに出力しました。")});
    }
    ExcelWorkbook book = ExcelWorkbook::open(first);
    // Row 1 holds the captions, so the first statement is in row 2. Counts are stored as text too;
    // std::get would throw on a cell of another type.
    EXPECT_EQ(std::get<QString>(book.cell(0, 1, 1)), QStringLiteral("SQL文"));
    EXPECT_EQ(std::get<QString>(book.cell(0, 1, 3)), QStringLiteral("実行回数"));
    EXPECT_EQ(std::get<QString>(book.cell(0, 2, 1)), QStringLiteral("SELECT * FROM EMP WHERE A = 'x,y'"));
    EXPECT_EQ(std::get<QString>(book.cell(0, 3, 2)), QStringLiteral("*"));
    EXPECT_EQ(std::get<QString>(book.cell(0, 3, 3)), QStringLiteral("1"));

    // The proposed name is made unique; a name without extension gets the workbook's.
    const QString second = folders.root() + QStringLiteral("/matrix");
    {
        ScriptedPrompter prompter(answer(second));
        StatementListToExcel(nullptr, list, QStringLiteral("SQLCATCH"));
    }
    // The first export left SQLCATCH.xlsx in the output folder, so the second suggestion carries
    // the number 01. If no second name had been proposed, value(1) would give an empty text and
    // the check would fail without a crash.
    EXPECT_EQ(QFileInfo(proposed.value(1)).fileName(), QStringLiteral("SQLCATCH01.xlsx"));
    EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral(".xlsx")));

    // A blank name is refused.
    {
        // Blanks in front of the extension still count as no name. The refusal is the sole
        // message, so no completion is reported.
        ScriptedPrompter prompter(answer(AppOption.ExcelDir + QStringLiteral("  .xlsx")));
        StatementListToExcel(nullptr, list, QStringLiteral("SQLCATCH"));
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("ファイル名を入力して下さい。")});
    }
}

} // namespace
