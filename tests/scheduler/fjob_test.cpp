// The JOB editor on the sample database at 11.2 and 12.1.0.2, opened from the job information
// window: a job calling a procedure with two arguments created, run, moved to a calendar,
// enabled, disabled and dropped; the argument page of each action; a program's job read
// back; the checks; a job the editor cannot show; hostile job names.

#include "jobeditorfixture.h"

#include "editor/heditor.h"
#include "scheduler/windows/fjob.h"
#include "shell/qzgrid.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>

namespace {

// Drives the job editor through its widgets, as a user would, and then reads the outcome from the
// scheduler views of a live Oracle database. A test opens a new or stored job, fills the
// definition and argument pages, applies, and compares the stored row and argument values as texts
// joined by "|". Tests that care which statements were sent clear the shared executionLog just
// before the apply, so that Log() holds nothing older. Dialogs are answered by a ScriptedPrompter,
// which must be alive while the click or apply that raises them runs. The argument page is built
// from the action on the definition page, so the action has to be set before that page is shown.
class JobEditorWindowTest : public JobEditorTest
{
protected:
    // EXPECT_NE records a failure but still returns the null pointer, as ASSERT macros cannot be
    // used in a function with a result. Callers therefore need their own ASSERT_NE before they
    // touch the editor.
    TfrmJob* NewJob()
    {
        auto* editor = NewEditor<TfrmJob>(otJob);
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    // The list is refreshed first because the tests create their jobs by direct SQL, which an
    // already loaded list would not show.
    TfrmJob* OpenJob(const QString& name)
    {
        ShowTab(list, otJob);
        ClickTool(list, "actRefresh");
        return OpenEditor<TfrmJob>(otJob, name);
    }
    // A missing item fails here instead of setting index -1, which would clear the selection. The
    // ASSERT leaves this helper and not the calling test, so the test goes on with the old
    // selection.
    static void Choose(QComboBox* box, const QString& item)
    {
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setCurrentIndex(index);
    }
    // Clicks the middle of the tab as a user would instead of setting the page by index. The last
    // check catches a click that did not switch, for example when the editor refused to leave the
    // page.
    static void ShowPage(TfrmJob* editor, QWidget* page)
    {
        QTabWidget* tabs = editor->pagObject();
        const int index = tabs->indexOf(page);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(tabs->currentWidget(), page);
    }
    // The visible data rows of the argument grid, cells joined by "|".
    static QStringList GridRows(TfrmJob* editor)
    {
        // Cells counts the header as row 0, so data starts at row 1. The view's own rows do not
        // include the header, which is why the hidden test uses row - 1: data row 1 is view row 0.
        TqzStringGrid* grid = editor->grdArgument();
        QStringList rows;
        for (int row = 1; row < grid->RowCount(); ++row) {
            if (grid->isRowHidden(row - 1))
                continue;
            QStringList cells;
            for (int col = 0; col < grid->ColCount(); ++col)
                cells << grid->Cells(col, row);
            rows << cells.join('|');
        }
        return rows;
    }
    // The row counts the header, so the first argument is row 1. The value column moves with the
    // kind of action, being third for a procedure, fourth for a program and first for an
    // executable, and is therefore asked from the editor.
    static void SetValue(TfrmJob* editor, int row, const QString& text)
    {
        editor->grdArgument()->SetEditText(editor->ValueColumn(), row, text);
    }
    // A disabled button would swallow the click without a sign, and the test would fail later in a
    // confusing place. Checking the action first names the button that was not ready.
    static void ClickArgTool(TfrmJob* editor, QAction* action)
    {
        QWidget* button = editor->tolInsDel()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The procedure job of the round trip, filled in a new editor.
    void FillProcedureJob(TfrmJob* editor, const char* name)
    {
        // The name is typed in small letters on purpose by the callers and is stored in capitals:
        // rt_args is looked up as RT_ARGS. The type comes before schema and object, since it
        // decides what kind of action they describe.
        Retype(editor->txtName(), name);
        Choose(editor->cmbType(), QStringLiteral("STORED_PROCEDURE"));
        Retype(editor->cmbObjSchema()->lineEdit(), "TEASHOP");
        Retype(editor->cmbObjObject()->lineEdit(), "TEA_RECALC_POINTS");
    }
    // Returns one text for a stored job and an empty list when there is none, which the drop
    // checks rely on. Nulls are shown as "-". The argument count goes through TO_CHAR first,
    // because NVL on a number would try to turn "-" into a number and fail.
    QStringList Job(const QString& name)
    {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral(
                        "SELECT NVL(JOB_TYPE, '-'), NVL(JOB_ACTION, '-'), NVL(TO_CHAR(NUMBER_OF_ARGUMENTS), "
                        "'-'), SCHEDULE_TYPE, NVL(REPEAT_INTERVAL, '-'), ENABLED, NVL(COMMENTS, '-') FROM "
                        "ALL_SCHEDULER_JOBS WHERE OWNER = 'QSADMIN' AND JOB_NAME = %1")
                        .arg(QuoteLiteral(name)));
    }
    // Each entry is position and value, such as "1|c". The sort by position makes the comparison
    // independent of the order in which the values were written.
    QStringList JobArguments(const QString& name)
    {
        return Rows(
            QStringLiteral("QSADMIN"),
            QStringLiteral("SELECT ARGUMENT_POSITION, VALUE FROM ALL_SCHEDULER_JOB_ARGS WHERE OWNER = "
                           "'QSADMIN' AND JOB_NAME = %1 ORDER BY ARGUMENT_POSITION")
                .arg(QuoteLiteral(name)));
    }
};

TEST_P(JobEditorWindowTest, ANewJobHasItsDefaultsAndItsListsFollowTheVersion)
{
    auto* editor = NewJob();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("JOB - 新規"));
    QStringList types;
    for (int i = 0; i < editor->cmbType()->count(); ++i)
        types << editor->cmbType()->itemText(i);
    EXPECT_EQ(types, QStringList({"PLSQL_BLOCK", "STORED_PROCEDURE", "EXECUTABLE", "CHAIN", "EXTERNAL_SCRIPT",
                                  "SQL_SCRIPT", "BACKUP_SCRIPT"}));
    QStringList runTimes;
    for (int i = 0; i < editor->cmbRunTimeType()->count(); ++i)
        runTimes << editor->cmbRunTimeType()->itemText(i);
    EXPECT_EQ(runTimes,
              QStringList({"即時", "1回", "繰返し", "キュー", "ファイル・ウォッチャ", "スケジュール"}));
    // Job classes belong to SYS in Oracle, so the schema is filled in and cannot be changed.
    EXPECT_EQ(editor->cmbClsSchema()->currentText(), QStringLiteral("SYS"));
    EXPECT_FALSE(editor->cmbClsSchema()->isEnabled());
    EXPECT_TRUE(editor->cmbStyle()->isVisible());
    EXPECT_TRUE(editor->cmbStyle()->isEnabled());
    EXPECT_TRUE(editor->fraPLSQL()->isVisible());
    // Run, stop and delete act on a stored job, and a new editor has none yet.
    EXPECT_FALSE(editor->actRun()->isEnabled());
    EXPECT_FALSE(editor->actStop()->isEnabled());
    EXPECT_FALSE(editor->actDelete()->isEnabled());
    EXPECT_FALSE(editor->txtStDate()->isVisible());

    // Another run time starts now, without an end, and drops what disappears.
    Choose(editor->cmbRunTimeType(), QStringLiteral("繰返し"));
    EXPECT_TRUE(editor->txtRepeat()->isVisible());
    // Only the start of the text is compared, because the rest holds the current time. The field
    // contains an SQL expression and not a bare date.
    EXPECT_TRUE(editor->txtStDate()->text().startsWith(QStringLiteral("TO_TIMESTAMP_TZ('")));
    EXPECT_TRUE(editor->txtEdDate()->isVisible());
    EXPECT_TRUE(editor->txtEdDate()->text().isEmpty());
    Retype(editor->txtRepeat(), "FREQ=DAILY");
    Choose(editor->cmbRunTimeType(), QStringLiteral("スケジュール"));
    EXPECT_TRUE(editor->txtRepeat()->text().isEmpty());
    EXPECT_TRUE(editor->txtStDate()->text().isEmpty());
    EXPECT_TRUE(editor->cmbSchObject()->isVisible());
    // Going back to the repeating run time proves that the interval was really cleared and not
    // just hidden. FREQ=DAILY typed earlier must not return.
    Choose(editor->cmbRunTimeType(), QStringLiteral("繰返し"));
    EXPECT_TRUE(editor->txtRepeat()->text().isEmpty());
}

TEST_P(JobEditorWindowTest, TheArgumentPageFollowsTheAction)
{
    auto* editor = NewJob();
    ASSERT_NE(editor, nullptr);
    FillProcedureJob(editor, "rt_args");
    ShowPage(editor, editor->tabArgument());
    EXPECT_EQ(editor->txtFncName()->text(), QStringLiteral("TEA_RECALC_POINTS"));
    EXPECT_EQ(editor->grdArgument()->Header(), QStringList({"名前", "データ型", "値"}));
    // The rows come from the parameters of the named procedure. The last cell is the value, still
    // empty, which is why each text ends in "|".
    EXPECT_EQ(GridRows(editor), QStringList({"P_CUSTOMER_ID|NUMBER|", "P_RATE|NUMBER|"}));
    EXPECT_FALSE(editor->tolInsDel()->isVisible());
    // Only the value column takes input.
    editor->grdArgument()->SetCurrentCell(0, 1);
    QApplication::processEvents();
    // The arguments of SetCurrentCell are column and then row, so this is the name cell of the
    // first argument. The grid's editing option follows the current cell: off here, on again in
    // column 2.
    EXPECT_EQ(editor->grdArgument()->Options() & goEditing, 0);
    editor->grdArgument()->SetCurrentCell(2, 1);
    QApplication::processEvents();
    EXPECT_NE(editor->grdArgument()->Options() & goEditing, 0);

    EXPECT_FALSE(editor->lblOverload()->isVisible());

    // A package's procedure with two overloads: the first one's parameters, and a note.
    ShowPage(editor, editor->tabDefine());
    editor->rdoPackage()->click();
    Retype(editor->cmbObjPackage()->lineEdit(), "TEA_ORDER_PKG");
    Retype(editor->cmbObjObject()->lineEdit(), "ADD_ORDER");
    ShowPage(editor, editor->tabArgument());
    // The parameters of the two overloads are not mixed. The grid shows the first set, and the
    // label tells the user that another exists.
    EXPECT_EQ(GridRows(editor),
              QStringList({"P_CUSTOMER_ID|NUMBER|", "P_SHOP_CODE|CHAR|", "P_ORDER_ID|NUMBER|"}));
    EXPECT_TRUE(editor->lblOverload()->isVisible());
    EXPECT_TRUE(
        editor->lblOverload()->text().startsWith(QStringLiteral("ADD_ORDER には 2 個のオーバーロード")))
        << editor->lblOverload()->text().toStdString();

    // A program: its arguments with a default column.
    ShowPage(editor, editor->tabDefine());
    editor->rdoName()->click();
    Retype(editor->cmbObjObject()->lineEdit(), "TEA_RECALC_PROG");
    ShowPage(editor, editor->tabArgument());
    EXPECT_FALSE(editor->lblOverload()->isVisible());
    // A program can give its arguments a default, so a column is added before the value.
    // P_CUSTOMER_ID has neither default nor value, which leaves two empty cells at the end of its
    // row.
    EXPECT_EQ(editor->grdArgument()->Header(), QStringList({"名前", "データ型", "デフォルト値", "値"}));
    EXPECT_EQ(GridRows(editor), QStringList({"P_CUSTOMER_ID|NUMBER||"}));

    // An executable: a free list of values with its tool bar; empty rows are no arguments.
    ShowPage(editor, editor->tabDefine());
    Choose(editor->cmbType(), QStringLiteral("EXECUTABLE"));
    Retype(editor->txtFile(), "/usr/bin/true");
    ShowPage(editor, editor->tabArgument());
    EXPECT_EQ(editor->txtFncName()->text(), QStringLiteral("/usr/bin/true"));
    EXPECT_EQ(editor->grdArgument()->Header(), QStringList({"値"}));
    EXPECT_TRUE(GridRows(editor).isEmpty());
    EXPECT_TRUE(editor->tolInsDel()->isVisible());
    // The grid starts empty here, so a row has to be inserted before a value can be set. The two
    // later inserts go in above the current row, which pushes "a" down to row 3.
    ClickArgTool(editor, editor->actArgInsert());
    SetValue(editor, 1, QStringLiteral("a"));
    ClickArgTool(editor, editor->actArgInsert());
    ClickArgTool(editor, editor->actArgInsert());
    EXPECT_EQ(GridRows(editor), QStringList({"", "", "a"}));
    editor->grdArgument()->SetRow(1);
    SetValue(editor, 1, QStringLiteral("c"));
    editor->grdArgument()->SetRow(3);
    // The buttons' enabled state depends on the current row. It is brought up to date by hand
    // after SetRow, since ClickArgTool insists on an enabled action.
    editor->UpdateActions();
    ClickArgTool(editor, editor->actArgUp());
    // Row 3 with "a" changes places with the empty row 2, so c, empty, a becomes c, a, empty.
    EXPECT_EQ(GridRows(editor), QStringList({"c", "a", ""}));
    Apply(editor);
    // The count is 2 although the grid has three rows, because the trailing empty row is not sent
    // as an argument. The job is not enabled, as the box was never ticked.
    EXPECT_EQ(Job("RT_ARGS"), QStringList({"EXECUTABLE|/usr/bin/true|2|IMMEDIATE|-|FALSE|-"}))
        << Log().toStdString();
    EXPECT_EQ(JobArguments("RT_ARGS"), QStringList({"1|c", "2|a"}));
    // Read back: the stored values in their order.
    ShowPage(editor, editor->tabArgument());
    // The grid is filled again from the stored values, so the empty row is gone.
    EXPECT_EQ(GridRows(editor), QStringList({"c", "a"}));
    // Both deleted: the count goes to 0 and the old positions are reset.
    editor->grdArgument()->SetRow(1);
    ClickArgTool(editor, editor->actArgDelete());
    // Row 1 is chosen again because deleting the first row moved "a" up into its place.
    editor->grdArgument()->SetRow(1);
    ClickArgTool(editor, editor->actArgDelete());
    EXPECT_TRUE(GridRows(editor).isEmpty());
    executionLog.clear();
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("RESET_JOB_ARGUMENT_VALUE"))) << Log().toStdString();
    // The stored count has to become 0 along with the values. A job with a count above its stored
    // values would be waiting for arguments it does not get.
    EXPECT_EQ(Job("RT_ARGS"), QStringList({"EXECUTABLE|/usr/bin/true|0|IMMEDIATE|-|FALSE|-"}))
        << Log().toStdString();
    EXPECT_TRUE(JobArguments("RT_ARGS").isEmpty());
    Execute(QStringLiteral("QSADMIN"), {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_JOB('RT_ARGS'); END;")});
}

TEST_P(JobEditorWindowTest, AProcedureJobIsCreatedRunMovedToACalendarDisabledAndDropped)
{
    auto* editor = NewJob();
    ASSERT_NE(editor, nullptr);
    FillProcedureJob(editor, "rt_recalc");
    Retype(editor->txtComment(), "pts");
    ShowPage(editor, editor->tabArgument());
    SetValue(editor, 1, QStringLiteral("1"));
    SetValue(editor, 2, QStringLiteral("0.5"));
    Apply(editor);
    // A new job without a schedule is stored as IMMEDIATE, and it stays disabled because the
    // enabled box was left alone. Count 2 matches the two values read in the next check.
    EXPECT_EQ(Job("RT_RECALC"),
              QStringList({"STORED_PROCEDURE|TEASHOP.TEA_RECALC_POINTS|2|IMMEDIATE|-|FALSE|pts"}))
        << Log().toStdString();
    EXPECT_EQ(JobArguments("RT_RECALC"), QStringList({"1|1", "2|0.5"}));
    EXPECT_TRUE(editor->windowTitle().startsWith(QStringLiteral("JOB - QSADMIN.RT_RECALC @ ")));
    EXPECT_EQ(editor->lblArgNum()->text(), QStringLiteral("引数の数：2"));
    EXPECT_EQ(editor->lblState()->text(), QStringLiteral("状態：DISABLED"));
    // The job style is settled when the job is created, so the box is locked as soon as the job is
    // stored.
    EXPECT_FALSE(editor->cmbStyle()->isEnabled());
    // Read back into the procedure's parameters with the stored values.
    EXPECT_EQ(GridRows(editor), QStringList({"P_CUSTOMER_ID|NUMBER|1", "P_RATE|NUMBER|0.5"}));
    ShowPage(editor, editor->tabDefine());
    EXPECT_TRUE(editor->rdoProcedure()->isChecked());
    EXPECT_EQ(editor->cmbObjSchema()->currentText(), QStringLiteral("TEASHOP"));
    EXPECT_EQ(editor->cmbObjObject()->currentText(), QStringLiteral("TEA_RECALC_POINTS"));

    // Run: the log gets a successful run.
    {
        // The inner block ends the prompter right after the click, so its texts hold the questions
        // of this one action and cannot answer a later dialog.
        ScriptedPrompter prompter(Yes());
        ClickTool(editor, "actRun");
        EXPECT_EQ(prompter.texts(), QStringList({"実行しますか？"}));
    }
    // Without the current session option the run is done by a background job process. The log view
    // is read only after that has ended, or the row could still be missing.
    AwaitRuns();
    EXPECT_EQ(
        Rows(QStringLiteral("QSADMIN"),
             QStringLiteral("SELECT OPERATION, STATUS FROM ALL_SCHEDULER_JOB_LOG WHERE OWNER = 'QSADMIN' AND "
                            "JOB_NAME = 'RT_RECALC'")),
        QStringList({"RUN|SUCCEEDED"}));
    // Again in the current session.
    {
        // Yes with a caption also ticks the option of that name. A run in the current session is
        // over when the call returns, so no waiting is needed before the log is read.
        ScriptedPrompter prompter(Yes({"USE CURRENT SESSION オプション"}));
        ClickTool(editor, "actRun");
    }
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral("SELECT STATUS FROM ALL_SCHEDULER_JOB_LOG WHERE OWNER = 'QSADMIN' AND "
                                  "JOB_NAME = 'RT_RECALC'")),
              QStringList({"SUCCEEDED", "SUCCEEDED"}));
    // An edited job is applied before it runs or stops.
    Retype(editor->txtComment(), "x");
    EXPECT_FALSE(editor->actRun()->isEnabled());
    EXPECT_FALSE(editor->actStop()->isEnabled());
    // Puts the stored comment back, so that the next apply finds the argument value as its sole
    // difference.
    Retype(editor->txtComment(), "pts");

    // Only a value: the values alone are set again.
    ShowPage(editor, editor->tabArgument());
    SetValue(editor, 2, QStringLiteral("0.25"));
    executionLog.clear();
    Apply(editor);
    // Neither an attribute nor a reset may be logged when just a value changed. Position 1 keeps
    // its 1 and position 2 goes from 0.5 to 0.25.
    EXPECT_FALSE(Log().contains(QStringLiteral("SET_ATTRIBUTE"))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("RESET_JOB_ARGUMENT_VALUE"))) << Log().toStdString();
    EXPECT_EQ(JobArguments("RT_RECALC"), QStringList({"1|1", "2|0.25"}));

    // To a calendar, enabled.
    ShowPage(editor, editor->tabDefine());
    Choose(editor->cmbRunTimeType(), QStringLiteral("繰返し"));
    Retype(editor->txtRepeat(), "FREQ=DAILY;BYHOUR=2");
    // Tick flips the box and does not set it. This click turns it on, and the same call in the
    // disable step below turns it off again.
    Tick(editor->chkEnabled());
    executionLog.clear();
    Apply(editor);
    EXPECT_EQ(
        Job("RT_RECALC"),
        QStringList({"STORED_PROCEDURE|TEASHOP.TEA_RECALC_POINTS|2|CALENDAR|FREQ=DAILY;BYHOUR=2|TRUE|pts"}))
        << Log().toStdString();
    // The action did not change, so it must not be written again. The argument check after it
    // confirms that both values survive the new schedule.
    EXPECT_FALSE(Log().contains(QStringLiteral("JOB_ACTION"))) << Log().toStdString();
    EXPECT_EQ(JobArguments("RT_RECALC"), QStringList({"1|1", "2|0.25"}));
    EXPECT_EQ(editor->cmbRunTimeType()->currentText(), QStringLiteral("繰返し"));
    EXPECT_EQ(editor->txtRepeat()->text(), QStringLiteral("FREQ=DAILY;BYHOUR=2"));
    EXPECT_TRUE(editor->txtStDate()->text().startsWith(QStringLiteral("TO_TIMESTAMP_TZ('")));

    // Disabled alone: one DISABLE.
    Tick(editor->chkEnabled());
    executionLog.clear();
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("DBMS_SCHEDULER.DISABLE("))) << Log().toStdString();
    // With the flag as the only change, the attributes must stay untouched. The stored row differs
    // from the previous one just in TRUE having become FALSE.
    EXPECT_FALSE(Log().contains(QStringLiteral("SET_ATTRIBUTE"))) << Log().toStdString();
    EXPECT_EQ(
        Job("RT_RECALC"),
        QStringList({"STORED_PROCEDURE|TEASHOP.TEA_RECALC_POINTS|2|CALENDAR|FREQ=DAILY;BYHOUR=2|FALSE|pts"}));

    // Nothing to apply after a change and back.
    Retype(editor->txtComment(), "x");
    // Changes are found by comparing the fields with the stored job. Typing "x" and then "pts"
    // again leaves no difference, so the apply answers with a message.
    Retype(editor->txtComment(), "pts");
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"変更箇所が見つかりませんでした。"}));
    }

    // Dropped with both options.
    executionLog.clear();
    {
        ScriptedPrompter prompter(Yes({"FORCE オプション", "DEFER オプション"}));
        ClickTool(editor, "actDelete");
        // The texts are compared in order: the question first, and the success message only after
        // the drop went through.
        EXPECT_EQ(prompter.texts(), QStringList({"ジョブを削除しますか？", "ジョブが削除されました。"}));
    }
    // Closing the window may still be waiting in the event queue, so events are processed before
    // the open editors are counted.
    QApplication::processEvents();
    EXPECT_TRUE(Windows<TfrmJob>().isEmpty());
    EXPECT_TRUE(Job("RT_RECALC").isEmpty());
}

TEST_P(JobEditorWindowTest, AProgramsJobLoadsAsANamedProgramWithItsValues)
{
    // The order inside the block matters. Both program arguments have to be defined before ENABLE,
    // and the job can be given values only once it exists. Just position 1 gets a value, so
    // position 2 depends on the program's default.
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral(
                "BEGIN DBMS_SCHEDULER.CREATE_PROGRAM(program_name => 'RT_PROG', program_type => "
                "'STORED_PROCEDURE', program_action => 'TEASHOP.TEA_RECALC_POINTS', "
                "number_of_arguments => 2); "
                "DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'RT_PROG', argument_position => 1, "
                "argument_name => 'P_CUSTOMER_ID', argument_type => 'NUMBER'); "
                "DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'RT_PROG', argument_position => 2, "
                "argument_name => 'P_RATE', argument_type => 'NUMBER', default_value => '0.01'); "
                "DBMS_SCHEDULER.ENABLE('RT_PROG'); "
                "DBMS_SCHEDULER.CREATE_SCHEDULE(schedule_name => 'RT_SCHED', repeat_interval => "
                "'FREQ=DAILY'); "
                "DBMS_SCHEDULER.CREATE_JOB(job_name => 'RT_PROG_JOB', program_name => 'RT_PROG', "
                "schedule_name => 'RT_SCHED'); "
                "DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE('RT_PROG_JOB', 1, '7'); END;")});
    auto* editor = OpenJob(QStringLiteral("RT_PROG_JOB"));
    ASSERT_NE(editor, nullptr);
    // The type shown is that of the program, and the name option is selected because the job
    // points to a program instead of holding its own action.
    EXPECT_EQ(editor->cmbType()->currentText(), QStringLiteral("STORED_PROCEDURE"));
    EXPECT_TRUE(editor->rdoName()->isChecked());
    EXPECT_EQ(editor->cmbObjSchema()->currentText(), QStringLiteral("QSADMIN"));
    EXPECT_EQ(editor->cmbObjObject()->currentText(), QStringLiteral("RT_PROG"));
    EXPECT_EQ(editor->cmbRunTimeType()->currentText(), QStringLiteral("スケジュール"));
    EXPECT_EQ(editor->cmbSchObject()->currentText(), QStringLiteral("RT_SCHED"));
    // The count belongs to the program here, so the job's own column is null and the label says
    // NULL. A job with its own action shows a number.
    EXPECT_EQ(editor->lblArgNum()->text(), QStringLiteral("引数の数：NULL"));
    // The program's arguments with the job's values by position.
    ShowPage(editor, editor->tabArgument());
    // The third cell is the default and the fourth the job's value. The first argument has a value
    // and no default, the second a default and no value.
    EXPECT_EQ(GridRows(editor), QStringList({"P_CUSTOMER_ID|NUMBER||7", "P_RATE|NUMBER|0.01|"}));
    // A new value: the values only, against the program's stored count.
    SetValue(editor, 1, QStringLiteral("8"));
    SetValue(editor, 2, QStringLiteral("0.2"));
    executionLog.clear();
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("SET_JOB_ARGUMENT_VALUE"))) << Log().toStdString();
    // This check is needed beside the one above it, because RESET_JOB_ARGUMENT_VALUE contains
    // SET_JOB_ARGUMENT_VALUE as a part. A reset alone would satisfy the first check.
    EXPECT_FALSE(Log().contains(QStringLiteral("RESET_JOB_ARGUMENT_VALUE"))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("SET_ATTRIBUTE"))) << Log().toStdString();
    EXPECT_EQ(JobArguments("RT_PROG_JOB"), QStringList({"1|8", "2|0.2"}));
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral(
                "BEGIN DBMS_SCHEDULER.DROP_JOB('RT_PROG_JOB'); DBMS_SCHEDULER.DROP_PROGRAM('RT_PROG'); "
                "DBMS_SCHEDULER.DROP_SCHEDULE('RT_SCHED'); END;")});
}

// A file taken from the chooser is an edit like a typed one: a stored job turns modified, so
// the apply is offered and writes the new file.
TEST_P(JobEditorWindowTest, AFileChosenForAStoredJobMarksItModifiedAndIsApplied)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file lies in a temporary folder that is deleted with the object, so its path is new in
    // each run. The expected job row further down is therefore built from the variable.
    const QString file = EmptyFile(folder, "weekly.sh");
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => 'RT_CHOSEN', job_type => "
                            "'EXECUTABLE', job_action => '/usr/bin/true'); END;")});
    auto* editor = OpenJob(QStringLiteral("RT_CHOSEN"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->txtFile()->text(), QStringLiteral("/usr/bin/true"));
    // This is the state to start from: a job just loaded is unmodified and cannot be applied.
    // Without these checks, the same tests after the choice would prove nothing.
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(editor->actCompile()->isEnabled());

    ChooseFile(editor, file);
    EXPECT_EQ(editor->txtFile()->text(), file);
    EXPECT_TRUE(editor->Modified());
    EXPECT_TRUE(editor->actCompile()->isEnabled());

    Apply(editor);
    EXPECT_EQ(Job("RT_CHOSEN"),
              QStringList({QStringLiteral("EXECUTABLE|%1|0|IMMEDIATE|-|FALSE|-").arg(file)}))
        << Log().toStdString();
    // After the apply the stored job and the fields agree again, so the modified mark has to be
    // gone.
    EXPECT_FALSE(editor->Modified());
    Execute(QStringLiteral("QSADMIN"), {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_JOB('RT_CHOSEN'); END;")});
}

TEST_P(JobEditorWindowTest, AnEmptyValueOfAnArgumentWithADefaultLeavesTheProgramsDefault)
{
    // The procedure writes the values it was called with into a table. Its rows show what a run
    // really used, which the scheduler views cannot tell when a default takes the place of a
    // missing value.
    Execute(
        QStringLiteral("QSADMIN"),
        {QStringLiteral("CREATE TABLE RT_SEEN (ID NUMBER, RATE NUMBER)"),
         QStringLiteral("CREATE PROCEDURE RT_NOTE(P_ID NUMBER, P_RATE NUMBER) AS BEGIN INSERT INTO RT_SEEN "
                        "VALUES (P_ID, P_RATE); END;"),
         QStringLiteral(
             "BEGIN DBMS_SCHEDULER.CREATE_PROGRAM(program_name => 'RT_NOTE_PROG', program_type => "
             "'STORED_PROCEDURE', program_action => 'QSADMIN.RT_NOTE', number_of_arguments => 2); "
             "DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'RT_NOTE_PROG', argument_position => "
             "1, argument_name => 'P_ID', argument_type => 'NUMBER'); "
             "DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'RT_NOTE_PROG', argument_position => "
             "2, argument_name => 'P_RATE', argument_type => 'NUMBER', default_value => '0.01'); "
             "DBMS_SCHEDULER.ENABLE('RT_NOTE_PROG'); END;")});
    // The format gives 0.01 with its leading zero, where a plain TO_CHAR would give ".01". A null
    // rate would show as "-" and so could not be taken for the default.
    const auto seen = [this] {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT ID, NVL(TO_CHAR(RATE, 'FM0.00'), '-') FROM RT_SEEN ORDER BY 2"));
    };
    auto* editor = NewJob();
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_default");
    Choose(editor->cmbType(), QStringLiteral("STORED_PROCEDURE"));
    editor->rdoName()->click();
    Retype(editor->cmbObjSchema()->lineEdit(), "QSADMIN");
    Retype(editor->cmbObjObject()->lineEdit(), "RT_NOTE_PROG");
    ShowPage(editor, editor->tabArgument());
    EXPECT_EQ(GridRows(editor), QStringList({"P_ID|NUMBER||", "P_RATE|NUMBER|0.01|"}));
    // The empty value shows the default, greyed, until something is typed: something is drawn
    // in its cell and nothing in the empty cell of the argument without one.
    TqzStringGrid* grid = editor->grdArgument();
    // The grid counts its fixed rows and columns and the view's model does not, so both are
    // subtracted. Taking 2 pixels off each side keeps the cell's border lines out of the picture.
    const auto cellRect = [grid, editor](int row) {
        return grid
            ->visualRect(
                grid->model()->index(row - grid->FixedRows(), editor->ValueColumn() - grid->FixedCols()))
            .adjusted(2, 2, -2, -2);
    };
    // Takes the top left pixel as the background and looks for any pixel that differs. It tells
    // whether something is painted in the cell, not what is painted.
    const auto drawn = [grid](const QRect& rect) {
        const QImage image = TestEnv::grab(grid->viewport());
        const QRgb ground = image.pixel(rect.topLeft());
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixel(x, y) != ground)
                    return true;
        return false;
    };
    EXPECT_FALSE(drawn(cellRect(1)));
    EXPECT_TRUE(drawn(cellRect(2)));
    // Its editor shows the default as its placeholder.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect(2).center());
    QApplication::processEvents();
    // The first click makes the cell current and the double click opens its editor. Events are
    // processed between and after them, so that the in-place editor exists when it is asked for.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellRect(2).center());
    QApplication::processEvents();
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(grid->InplaceEditor()->placeholderText(), QStringLiteral("0.01"));
    // The default must appear as placeholder and not as text. As text it would be taken for a
    // typed value and stored with the job.
    EXPECT_TRUE(grid->InplaceEditor()->text().isEmpty());
    // Closes the cell editor before other cells are set, so that it cannot write its own content
    // back later.
    grid->SetEditorMode(false);

    // Applied with the default left: no value is sent for it, and a run takes the default.
    SetValue(editor, 1, QStringLiteral("7"));
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("ARGUMENT_POSITION =>  1"))) << Log().toStdString();
    // Position 2 must be missing from the statements. Sending an empty value would store one for
    // the job and hide the program's default.
    EXPECT_FALSE(Log().contains(QStringLiteral("ARGUMENT_POSITION =>  2"))) << Log().toStdString();
    {
        ScriptedPrompter prompter(Yes({"USE CURRENT SESSION オプション"}));
        ClickTool(editor, "actRun");
    }
    // The run recorded the typed 7 and the program's 0.01, although the job has no value stored
    // for the second argument.
    EXPECT_EQ(seen(), QStringList({"7|0.01"}));

    // A value of its own, then emptied again: the job goes back to the default.
    ShowPage(editor, editor->tabArgument());
    SetValue(editor, 2, QStringLiteral("0.5"));
    // This apply stores 0.5 for the second argument, which gives the following step a value that
    // has to be taken away.
    Apply(editor);
    ShowPage(editor, editor->tabArgument());
    SetValue(editor, 2, QString());
    executionLog.clear();
    Apply(editor);
    // Leaving the emptied value out of the script is not enough this time, because 0.5 is already
    // stored. A reset has to remove it before the default can apply again.
    EXPECT_TRUE(Log().contains(QStringLiteral("RESET_JOB_ARGUMENT_VALUE"))) << Log().toStdString();
    {
        ScriptedPrompter prompter(Yes({"USE CURRENT SESSION オプション"}));
        ClickTool(editor, "actRun");
    }
    // Two runs and twice the default. Had the old value stayed, the second row would read 7|0.50.
    EXPECT_EQ(seen(), QStringList({"7|0.01", "7|0.01"}));
}

TEST_P(JobEditorWindowTest, ABlockIsWrittenWithoutAClosingLineBreakInAnEditorWideEnoughToWriteIn)
{
    auto* editor = NewJob();
    ASSERT_NE(editor, nullptr);
    QApplication::processEvents();
    // At the default size the block's editor beside the palette has room for a line.
    TqzMemo* memo = editor->fraPLSQL()->txtSQL();
    // The width is measured after the events of the first display were processed, since the layout
    // is not settled before that.
    EXPECT_GE(memo->width(), 300);
    Retype(editor->txtName(), "rt_block");
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("BEGIN NULL; END;"));
    // Return adds an empty last line to the block. The stored action in the next check must end at
    // "END;" without that line break.
    QTest::keyClick(memo, Qt::Key_Return);
    Apply(editor);
    EXPECT_EQ(Job("RT_BLOCK"), QStringList({"PLSQL_BLOCK|BEGIN NULL; END;|0|IMMEDIATE|-|FALSE|-"}))
        << Log().toStdString();
    // Read back as written: nothing to apply.
    Retype(editor->txtComment(), "x");
    // The comment goes back to empty, which Oracle stores as null, so the two have to count as
    // equal. The block is compared as well, and the cut line break must not show up as a change.
    Retype(editor->txtComment(), "");
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"変更箇所が見つかりませんでした。"}));
    }
}

TEST_P(JobEditorWindowTest, AJobSwitchesFromAProcedureToAProgramAndBack)
{
    // The program calls the same procedure but declares a single argument. The switch therefore
    // also changes the number of values from two to one.
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral(
                "BEGIN DBMS_SCHEDULER.CREATE_PROGRAM(program_name => 'RT_PROG', program_type => "
                "'STORED_PROCEDURE', program_action => 'TEASHOP.TEA_RECALC_POINTS', "
                "number_of_arguments => 1); "
                "DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(program_name => 'RT_PROG', argument_position => 1, "
                "argument_name => 'P_CUSTOMER_ID', argument_type => 'NUMBER'); "
                "DBMS_SCHEDULER.ENABLE('RT_PROG'); END;")});
    auto* editor = NewJob();
    ASSERT_NE(editor, nullptr);
    FillProcedureJob(editor, "rt_switch");
    ShowPage(editor, editor->tabArgument());
    SetValue(editor, 1, QStringLiteral("1"));
    SetValue(editor, 2, QStringLiteral("0.5"));
    Apply(editor);
    ASSERT_EQ(Job("RT_SWITCH"),
              QStringList({"STORED_PROCEDURE|TEASHOP.TEA_RECALC_POINTS|2|IMMEDIATE|-|FALSE|-"}))
        << Log().toStdString();

    // To the program: the old values reset, type and action cleared, the program and its value.
    ShowPage(editor, editor->tabDefine());
    editor->rdoName()->click();
    Retype(editor->cmbObjSchema()->lineEdit(), "QSADMIN");
    Retype(editor->cmbObjObject()->lineEdit(), "RT_PROG");
    ShowPage(editor, editor->tabArgument());
    // The grid is built anew from the program. The value 1 typed for the procedure is not carried
    // over, although the argument has the same name.
    EXPECT_EQ(GridRows(editor), QStringList({"P_CUSTOMER_ID|NUMBER||"}));
    SetValue(editor, 1, QStringLiteral("3"));
    executionLog.clear();
    Apply(editor);
    // A job either has its own type and action or refers to a program. After the switch the first
    // two columns must be null, shown as "-".
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral(
                       "SELECT NVL(JOB_TYPE, '-'), NVL(JOB_ACTION, '-'), PROGRAM_OWNER, PROGRAM_NAME FROM "
                       "ALL_SCHEDULER_JOBS WHERE JOB_NAME = 'RT_SWITCH'")),
              QStringList({"-|-|QSADMIN|RT_PROG"}))
        << Log().toStdString();
    // One entry is left: position 1 has the new value, and the old 0.5 at position 2 was removed.
    EXPECT_EQ(JobArguments("RT_SWITCH"), QStringList({"1|3"}));
    EXPECT_TRUE(editor->rdoName()->isChecked());
    EXPECT_EQ(editor->lblArgNum()->text(), QStringLiteral("引数の数：NULL"));

    // And back to the procedure.
    ShowPage(editor, editor->tabDefine());
    editor->rdoProcedure()->click();
    Retype(editor->cmbObjSchema()->lineEdit(), "TEASHOP");
    Retype(editor->cmbObjObject()->lineEdit(), "TEA_RECALC_POINTS");
    ShowPage(editor, editor->tabArgument());
    SetValue(editor, 1, QStringLiteral("2"));
    SetValue(editor, 2, QStringLiteral("0.1"));
    Apply(editor);
    EXPECT_EQ(Job("RT_SWITCH"),
              QStringList({"STORED_PROCEDURE|TEASHOP.TEA_RECALC_POINTS|2|IMMEDIATE|-|FALSE|-"}))
        << Log().toStdString();
    // The way back has to clear the program as well, for the same reason that the way there
    // cleared type and action.
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                   QStringLiteral(
                       "SELECT NVL(PROGRAM_NAME, '-') FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME = 'RT_SWITCH'")),
              QStringList({"-"}));
    EXPECT_EQ(JobArguments("RT_SWITCH"), QStringList({"1|2", "2|0.1"}));
    Execute(QStringLiteral("QSADMIN"), {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_JOB('RT_SWITCH'); "
                                                       "DBMS_SCHEDULER.DROP_PROGRAM('RT_PROG'); END;")});
}

TEST_P(JobEditorWindowTest, EachCheckStopsTheApplyAtItsField)
{
    auto* editor = NewJob();
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_check");
    // Radio is the object name of the option to click and is null for types that offer no such
    // choice. Message is the single prompt expected while the field in question is empty.
    struct Case
    {
        const char* Type;
        const char* Radio;
        const char* Message;
    };
    const Case cases[] = {
        {"PLSQL_BLOCK", nullptr, "PL/SQLブロックを入力して下さい。"},
        {"STORED_PROCEDURE", "rdoProcedure", "プロシージャのスキーマ名を入力して下さい。"},
        {"STORED_PROCEDURE", "rdoRemote", "リモート・ストアド・プロシージャ名を入力して下さい。"},
        {"STORED_PROCEDURE", "rdoName", "プログラムのスキーマ名を入力して下さい。"},
        {"CHAIN", nullptr, "チェーンスキーマ名を入力して下さい。"},
        {"EXECUTABLE", nullptr, "ファイル名を入力して下さい。"},
    };
    // The cases share one editor and leave the action fields empty. The name was filled in before,
    // so the check of the action is the first one to fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        Choose(editor->cmbType(), QString::fromLatin1(c.Type));
        if (c.Radio)
            editor->findChild<QAbstractButton*>(QString::fromLatin1(c.Radio))->click();
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        // Comparing the whole list shows that one message appears and the later checks do not run
        // after the first failure.
        EXPECT_EQ(prompter.texts(), QStringList({QString::fromUtf8(c.Message)}));
    }
    // A cleared start date is refused, with the focus on it.
    Retype(editor->txtFile(), "/usr/bin/true");
    // The last case left the type at EXECUTABLE, so the file typed above completes the action.
    // Choosing a single run fills in a start date, which therefore has to be cleared afterwards.
    Choose(editor->cmbRunTimeType(), QStringLiteral("1回"));
    Retype(editor->txtStDate(), "");
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"開始日を入力して下さい。"}));
    }
    // None of the refused applies may have created the job, including those that had nearly
    // everything filled in.
    EXPECT_TRUE(Job("RT_CHECK").isEmpty());
}

TEST_P(JobEditorWindowTest, AJobWithAPlsqlRepeatExpressionIsNotShown)
{
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral(
                "BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => 'RT_PLSQL_REPEAT', job_type => 'PLSQL_BLOCK', "
                "job_action => 'BEGIN NULL; END;', repeat_interval => 'SYSDATE + 1'); END;")});
    // Confirms the starting point. SYSDATE + 1 is an expression and not a calendar text, so Oracle
    // reports the type PLSQL, and the rest of the test has no meaning otherwise.
    ASSERT_EQ(
        Rows(QStringLiteral("QSADMIN"), QStringLiteral("SELECT SCHEDULE_TYPE FROM ALL_SCHEDULER_JOBS WHERE "
                                                       "JOB_NAME = 'RT_PLSQL_REPEAT'")),
        QStringList({"PLSQL"}));
    ShowTab(list, otJob);
    ClickTool(list, "actRefresh");
    // The job is opened step by step instead of through OpenJob, because no editor is expected and
    // the message has to be caught while the tool is clicked.
    Select(list->List(otJob), {QStringLiteral("RT_PLSQL_REPEAT")});
    {
        ScriptedPrompter prompter(Yes());
        ClickTool(list, "actOpen");
        EXPECT_EQ(prompter.texts(),
                  QStringList({"SCHEDULE_TYPE「PLSQL」が含まれている為、画面を表示できません。"}));
    }
    QApplication::processEvents();
    EXPECT_TRUE(Windows<TfrmJob>().isEmpty());
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_JOB('RT_PLSQL_REPEAT'); END;")});
}

TEST_P(JobEditorWindowTest, HostileJobNamesAreOpenedAlteredAndRun)
{
    // The jobs are all created before the first is opened, so each is picked from a list that
    // still holds the names that follow it.
    for (const HostileName& h : kHostileNames)
        Execute(QStringLiteral("QSADMIN"),
                {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => %1, job_type => 'PLSQL_BLOCK', "
                                "job_action => 'BEGIN NULL; END;'); END;")
                     .arg(QuoteLiteral(h.quoted()))});
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.name().toStdString());
        auto* editor = OpenJob(h.name());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->txtName()->text(), h.name());
        Retype(editor->txtComment(), "renamed");
        Apply(editor);
        // The view holds the raw name, so the lookup uses h.name(). CREATE_JOB above takes an
        // identifier and needs h.quoted() inside its literal. Mixing up the two would miss the
        // job.
        EXPECT_EQ(Rows(QStringLiteral("QSADMIN"),
                       QStringLiteral("SELECT COMMENTS FROM ALL_SCHEDULER_JOBS WHERE OWNER = 'QSADMIN' AND "
                                      "JOB_NAME = %1")
                           .arg(QuoteLiteral(h.name()))),
                  QStringList({"renamed"}))
            << Log().toStdString();
        {
            ScriptedPrompter prompter(Yes());
            ClickTool(editor, "actRun");
        }
        // A running job is not dropped: the job slave's run ends first.
        AwaitRuns();
        {
            ScriptedPrompter prompter(Yes());
            ClickTool(editor, "actDelete");
            EXPECT_EQ(prompter.texts(), QStringList({"ジョブを削除しますか？", "ジョブが削除されました。"}));
        }
        QApplication::processEvents();
        // The lookup by raw name must find nothing, which shows that the drop reached this very
        // job and not just that a success message came up.
        EXPECT_TRUE(Rows(QStringLiteral("QSADMIN"),
                         QStringLiteral("SELECT JOB_NAME FROM ALL_SCHEDULER_JOBS WHERE JOB_NAME = %1")
                             .arg(QuoteLiteral(h.name())))
                        .isEmpty());
    }
}

// Runs each test of the suite once for every entry of kSchedulerVersions. Tests written for the
// derived class below belong to a suite of their own and are not included.
INSTANTIATE_TEST_SUITE_P(SchedulerVersions, JobEditorWindowTest, ::testing::ValuesIn(kSchedulerVersions));

// Below 11.2: no file watchers and no job style; a named schedule still loads as one.
class JobEditorBeforeElevenTwoTest : public JobEditorWindowTest
{
};

TEST_P(JobEditorBeforeElevenTwoTest, TheListsLackFileWatchersAndStyleAndANamedScheduleStillLoads)
{
    // The job has its own block but takes its time from a named schedule. That separates the
    // loading of the schedule from the handling of programs.
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral(
                "BEGIN DBMS_SCHEDULER.CREATE_SCHEDULE(schedule_name => 'RT_SCHED', repeat_interval => "
                "'FREQ=DAILY'); "
                "DBMS_SCHEDULER.CREATE_JOB(job_name => 'RT_OLD', job_type => 'PLSQL_BLOCK', job_action => "
                "'BEGIN NULL; END;', schedule_name => 'RT_SCHED'); END;")});
    auto* editor = OpenJob(QStringLiteral("RT_OLD"));
    ASSERT_NE(editor, nullptr);
    QStringList runTimes;
    for (int i = 0; i < editor->cmbRunTimeType()->count(); ++i)
        runTimes << editor->cmbRunTimeType()->itemText(i);
    // The list has five entries because the file watcher is missing. The schedule entry moves up
    // one place, so items have to be found by text and not by a fixed index.
    EXPECT_EQ(runTimes, QStringList({"即時", "1回", "繰返し", "キュー", "スケジュール"}));
    EXPECT_EQ(editor->cmbRunTimeType()->currentText(), QStringLiteral("スケジュール"));
    EXPECT_EQ(editor->cmbSchObject()->currentText(), QStringLiteral("RT_SCHED"));
    EXPECT_FALSE(editor->cmbStyle()->isVisible());
    EXPECT_EQ(editor->lblArgNum()->text(), QStringLiteral("引数の数：0"));
    Retype(editor->txtComment(), "old");
    Apply(editor);
    // NAMED is the schedule type of a job that refers to a schedule. The interval is null, shown
    // as "-", since it belongs to RT_SCHED and not to the job.
    EXPECT_EQ(Job("RT_OLD"), QStringList({"PLSQL_BLOCK|BEGIN NULL; END;|0|NAMED|-|FALSE|old"}))
        << Log().toStdString();
    Execute(QStringLiteral("QSADMIN"), {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_JOB('RT_OLD'); "
                                                       "DBMS_SCHEDULER.DROP_SCHEDULE('RT_SCHED'); END;")});
}

const SchedulerVersion kBeforeElevenTwo[] = {{"11.1.0.7.0", 11010007}};
// The helpers are inherited, but the tests of JobEditorWindowTest are not repeated here:
// googletest registers them under that class and not under the derived one. Their expected lists
// would not fit this version.
INSTANTIATE_TEST_SUITE_P(OldScheduler, JobEditorBeforeElevenTwoTest, ::testing::ValuesIn(kBeforeElevenTwo));

} // namespace
