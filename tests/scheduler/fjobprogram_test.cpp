// The PROGRAM editor on the sample database at 11.2 and 12.1.0.2, opened from the job
// information window: each kind of action created and read back, the argument grid from a
// procedure's parameters (first overload only) or typed by the user, the alter calls that a
// change needs and no more, its checks and the delete.

#include "jobeditorfixture.h"

#include "editor/heditor.h"
#include "scheduler/windows/fjob.h"
#include "scheduler/windows/fjobprogram.h"
#include "shell/qzgrid.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

class ProgramEditorTest : public JobEditorTest
{
protected:
    TfrmJobProgram* NewProgram()
    {
        auto* editor = NewEditor<TfrmJobProgram>(otJobProgram);
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    TfrmJobProgram* OpenProgram(const QString& name)
    {
        return OpenEditor<TfrmJobProgram>(otJobProgram, name);
    }
    static void ChooseType(TfrmJobProgram* editor, const QString& type)
    {
        const int index = editor->cmbType()->findText(type);
        ASSERT_GE(index, 0);
        editor->cmbType()->setCurrentIndex(index);
    }
    static void TypeSQL(TfrmJobProgram* editor, const QString& text)
    {
        TqzMemo* memo = editor->fraPLSQL()->txtSQL();
        memo->setFocus();
        QTest::keyClicks(memo, text);
    }
    static void ShowArguments(TfrmJobProgram* editor)
    {
        QTabWidget* tabs = editor->pagObject();
        const int index = tabs->indexOf(editor->tabArgument());
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(tabs->currentWidget(), editor->tabArgument());
    }
    static void ShowDefinition(TfrmJobProgram* editor)
    {
        QTabWidget* tabs = editor->pagObject();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    }
    // The visible data rows of the grid, cells joined by "|".
    static QStringList GridRows(TfrmJobProgram* editor)
    {
        TqzStringGrid* grid = editor->grdArgument();
        QStringList rows;
        for (int row = 1; row < grid->RowCount(); ++row)
            if (!grid->isRowHidden(row - 1))
                rows << QStringList{grid->Cells(0, row), grid->Cells(1, row), grid->Cells(2, row)}.join('|');
        return rows;
    }
    static void ClickArgTool(TfrmJobProgram* editor, QAction* action)
    {
        QWidget* button = editor->tolInsDel()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void SetCell(TfrmJobProgram* editor, int col, int row, const QString& text)
    {
        editor->grdArgument()->SetEditText(col, row, text);
    }
    QStringList Program(const QString& name)
    {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT PROGRAM_TYPE, PROGRAM_ACTION, NUMBER_OF_ARGUMENTS, ENABLED, "
                                   "NVL(COMMENTS, '-') FROM ALL_SCHEDULER_PROGRAMS WHERE OWNER = 'QSADMIN' "
                                   "AND PROGRAM_NAME = '%1'")
                        .arg(name));
    }
    QStringList Arguments(const QString& owner, const QString& name)
    {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT ARGUMENT_POSITION, NVL(ARGUMENT_NAME, '-'), ARGUMENT_TYPE, "
                                   "NVL(DEFAULT_VALUE, '-') FROM ALL_SCHEDULER_PROGRAM_ARGS WHERE OWNER = "
                                   "'%1' AND PROGRAM_NAME = '%2' ORDER BY ARGUMENT_POSITION")
                        .arg(owner, name));
    }
};

TEST_P(ProgramEditorTest, APlsqlBlockProgramIsCreatedAlteredOnlyWhereChangedAndDropped)
{
    auto* editor = NewProgram();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("PROGRAM - 新規"));
    QStringList types;
    for (int i = 0; i < editor->cmbType()->count(); ++i)
        types << editor->cmbType()->itemText(i);
    EXPECT_EQ(types, QStringList({"PLSQL_BLOCK", "STORED_PROCEDURE", "EXECUTABLE", "EXTERNAL_SCRIPT",
                                  "SQL_SCRIPT", "BACKUP_SCRIPT"}));
    Retype(editor->txtName(), "rt_prog");
    TypeSQL(editor, "BEGIN NULL; END;");
    Retype(editor->txtComment(), "first");
    Tick(editor->chkEnabled());
    Apply(editor);
    EXPECT_EQ(Program("RT_PROG"), QStringList({"PLSQL_BLOCK|BEGIN NULL; END;|0|TRUE|first"}))
        << Log().toStdString();
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(editor->windowTitle().startsWith(QStringLiteral("PROGRAM - QSADMIN.RT_PROG @ ")));
    EXPECT_TRUE(editor->chkEnabled()->isChecked());

    // Only the comment of an enabled program: disabled around the one attribute.
    executionLog.clear();
    Retype(editor->txtComment(), "second");
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("DBMS_SCHEDULER.DISABLE("))) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("'COMMENTS'"))) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("DBMS_SCHEDULER.ENABLE("))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("PROGRAM_ACTION"))) << Log().toStdString();
    EXPECT_EQ(Program("RT_PROG"), QStringList({"PLSQL_BLOCK|BEGIN NULL; END;|0|TRUE|second"}));

    // Disabled alone: only the DISABLE.
    executionLog.clear();
    Tick(editor->chkEnabled());
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("DBMS_SCHEDULER.DISABLE("))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("SET_ATTRIBUTE"))) << Log().toStdString();
    EXPECT_EQ(Program("RT_PROG"), QStringList({"PLSQL_BLOCK|BEGIN NULL; END;|0|FALSE|second"}));

    // The block changed: only the action.
    executionLog.clear();
    TqzMemo* memo = editor->fraPLSQL()->txtSQL();
    memo->SetText(QString());
    TypeSQL(editor, "BEGIN DBMS_OUTPUT.PUT_LINE('x'); END;");
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("'PROGRAM_ACTION'"))) << Log().toStdString();
    EXPECT_FALSE(Log().contains(QStringLiteral("DISABLE"))) << Log().toStdString();
    EXPECT_EQ(Program("RT_PROG"),
              QStringList({"PLSQL_BLOCK|BEGIN DBMS_OUTPUT.PUT_LINE('x'); END;|0|FALSE|second"}));

    // Read back as stored (no line break after the last line): nothing to apply.
    EXPECT_FALSE(editor->actCompile()->isEnabled());
    Retype(editor->txtComment(), "x");
    Retype(editor->txtComment(), "second");
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"変更箇所が見つかりませんでした。"}));
    }
    {
        ScriptedPrompter prompter(Yes({"FORCE オプション"}));
        ClickTool(editor, "actDelete");
        EXPECT_EQ(prompter.texts(),
                  QStringList({"プログラムを削除しますか？", "プログラムが削除されました。"}));
    }
    QApplication::processEvents();
    EXPECT_TRUE(Windows<TfrmJobProgram>().isEmpty());
    EXPECT_TRUE(Program("RT_PROG").isEmpty());
}

TEST_P(ProgramEditorTest, EachChecksMessageNamesTheMissingField)
{
    auto* editor = NewProgram();
    ASSERT_NE(editor, nullptr);
    struct Case
    {
        const char* Type;
        const char* Radio;
        const char* Message;
    };
    const Case cases[] = {
        {"PLSQL_BLOCK", nullptr, "PL/SQLブロックを入力して下さい。"},
        {"SQL_SCRIPT", nullptr, "PL/SQLブロックを入力して下さい。"},
        {"STORED_PROCEDURE", "rdoProcedure", "プロシージャのスキーマ名を入力して下さい。"},
        {"STORED_PROCEDURE", "rdoRemote", "リモート・ストアド・プロシージャ名を入力して下さい。"},
        {"EXECUTABLE", nullptr, "ファイル名を入力して下さい。"},
    };
    {
        ScriptedPrompter prompter(Yes());
        Tick(editor->chkEnabled());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"名前を入力して下さい。"}));
    }
    Retype(editor->txtName(), "rt_check");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        ChooseType(editor, QString::fromLatin1(c.Type));
        if (c.Radio)
            editor->findChild<QAbstractButton*>(QString::fromLatin1(c.Radio))->click();
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({QString::fromUtf8(c.Message)}));
    }
    // The package choice asks for the package, then the procedure.
    ChooseType(editor, QStringLiteral("STORED_PROCEDURE"));
    editor->rdoPackage()->click();
    Retype(editor->cmbObjSchema()->lineEdit(), "TEASHOP");
    for (const char* message : {"パッケージ名を入力して下さい。", "プロシージャ名を入力して下さい。"}) {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({QString::fromUtf8(message)}));
        Retype(editor->cmbObjPackage()->lineEdit(), "TEA_ORDER_PKG");
    }
    EXPECT_TRUE(Program("RT_CHECK").isEmpty());
}

// The argument page's head shows the action's target read only, as the definition page holds
// it: the fields shown, with their texts.
TEST_P(ProgramEditorTest, TheArgumentPagesHeadShowsTheActionsTarget)
{
    auto* editor = NewProgram();
    ASSERT_NE(editor, nullptr);
    const auto head = [editor] {
        QStringList shown;
        for (const char* name :
             {"txtArgObjSchema", "txtArgObjPackage", "txtArgObjObject", "txtArgRemote", "txtArgFile"}) {
            auto* field = editor->tabArgument()->findChild<QLineEdit*>(QString::fromLatin1(name));
            if (!field)
                ADD_FAILURE() << name;
            else if (field->isVisible())
                shown << QString::fromLatin1(name) + QLatin1Char('=') + field->text();
        }
        return shown.join(QLatin1Char(' '));
    };
    struct Case
    {
        const char* Type;
        const char* Radio;
        const char* Package;
        const char* Object;
        const char* Expected;
    };
    const Case cases[] = {
        {"STORED_PROCEDURE", "rdoProcedure", nullptr, "TEA_RECALC_POINTS",
         "txtArgObjSchema=TEASHOP txtArgObjObject=TEA_RECALC_POINTS"},
        {"STORED_PROCEDURE", "rdoPackage", "TEA_ORDER_PKG", "ADD_ORDER",
         "txtArgObjSchema=TEASHOP txtArgObjPackage=TEA_ORDER_PKG txtArgObjObject=ADD_ORDER"},
        {"STORED_PROCEDURE", "rdoRemote", nullptr, nullptr, "txtArgRemote=ADD_ORDER@FAR"},
        {"EXECUTABLE", nullptr, nullptr, nullptr, "txtArgFile=/usr/bin/true"},
        // A block has no target: the procedure fields stand empty.
        {"PLSQL_BLOCK", nullptr, nullptr, nullptr, "txtArgObjSchema= txtArgObjObject="},
    };
    ChooseType(editor, QStringLiteral("STORED_PROCEDURE"));
    Retype(editor->cmbObjSchema()->lineEdit(), "TEASHOP");
    Retype(editor->txtRemote(), "ADD_ORDER@FAR");
    Retype(editor->txtFile(), "/usr/bin/true");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        ShowDefinition(editor);
        ChooseType(editor, QString::fromLatin1(c.Type));
        if (c.Radio)
            editor->findChild<QAbstractButton*>(QString::fromLatin1(c.Radio))->click();
        if (c.Package)
            Retype(editor->cmbObjPackage()->lineEdit(), c.Package);
        if (c.Object)
            Retype(editor->cmbObjObject()->lineEdit(), c.Object);
        ShowArguments(editor);
        EXPECT_EQ(head(), QString::fromUtf8(c.Expected));
    }
}

TEST_P(ProgramEditorTest, AProcedureProgramTakesTheProceduresParametersAndTheFirstOverload)
{
    auto* editor = NewProgram();
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_proc");
    ChooseType(editor, QStringLiteral("STORED_PROCEDURE"));
    Retype(editor->cmbObjSchema()->lineEdit(), "TEASHOP");
    Retype(editor->cmbObjObject()->lineEdit(), "TEA_RECALC_POINTS");
    ShowArguments(editor);
    EXPECT_EQ(GridRows(editor), QStringList({"P_CUSTOMER_ID|NUMBER|", "P_RATE|NUMBER|"}));
    EXPECT_FALSE(editor->tolInsDel()->isVisible());
    SetCell(editor, 2, 2, QStringLiteral("0.5"));
    Apply(editor);
    EXPECT_EQ(Program("RT_PROC"), QStringList({"STORED_PROCEDURE|TEASHOP.TEA_RECALC_POINTS|2|FALSE|-"}))
        << Log().toStdString();
    EXPECT_EQ(Arguments("QSADMIN", "RT_PROC"),
              QStringList({"1|P_CUSTOMER_ID|NUMBER|-", "2|P_RATE|NUMBER|0.5"}))
        << Log().toStdString();
    // Read back: the procedure choice with its parts, the stored arguments in the grid.
    EXPECT_TRUE(editor->rdoProcedure()->isChecked());
    EXPECT_EQ(editor->cmbObjSchema()->currentText(), QStringLiteral("TEASHOP"));
    EXPECT_EQ(editor->cmbObjObject()->currentText(), QStringLiteral("TEA_RECALC_POINTS"));
    EXPECT_EQ(GridRows(editor), QStringList({"P_CUSTOMER_ID|NUMBER|", "P_RATE|NUMBER|0.5"}));

    // The package's procedure with two overloads: the first one's parameters, and a note.
    ShowDefinition(editor);
    editor->rdoPackage()->click();
    Retype(editor->cmbObjPackage()->lineEdit(), "TEA_ORDER_PKG");
    Retype(editor->cmbObjObject()->lineEdit(), "ADD_ORDER");
    Apply(editor);
    EXPECT_EQ(Program("RT_PROC"), QStringList({"STORED_PROCEDURE|TEASHOP.TEA_ORDER_PKG.ADD_ORDER|3|FALSE|-"}))
        << Log().toStdString();
    EXPECT_EQ(Arguments("QSADMIN", "RT_PROC"),
              QStringList({"1|P_CUSTOMER_ID|NUMBER|-", "2|P_SHOP_CODE|CHAR|-", "3|P_ORDER_ID|NUMBER|-"}))
        << Log().toStdString();
    EXPECT_TRUE(editor->rdoPackage()->isChecked());
    EXPECT_EQ(editor->cmbObjPackage()->currentText(), QStringLiteral("TEA_ORDER_PKG"));
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_PROGRAM('RT_PROC'); END;")});
}

TEST_P(ProgramEditorTest, AnExecutablesTypedArgumentsAreRenumberedMovedAndDropped)
{
    auto* editor = NewProgram();
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_exe");
    ChooseType(editor, QStringLiteral("EXECUTABLE"));
    Retype(editor->txtFile(), "/usr/bin/true");
    ShowArguments(editor);
    EXPECT_TRUE(GridRows(editor).isEmpty());
    EXPECT_TRUE(editor->tolInsDel()->isVisible());
    ClickArgTool(editor, editor->actArgInsert());
    SetCell(editor, 0, 1, QStringLiteral("A1"));
    SetCell(editor, 1, 1, QStringLiteral("VARCHAR2"));
    ClickArgTool(editor, editor->actArgInsert());
    ClickArgTool(editor, editor->actArgInsert());
    // Row 1 is now blank, rows 2 (blank) and 3 (A1); a value goes into the top row.
    editor->grdArgument()->SetRow(1);
    SetCell(editor, 0, 1, QStringLiteral("B2"));
    SetCell(editor, 1, 1, QStringLiteral("NUMBER"));
    SetCell(editor, 2, 1, QStringLiteral("7"));
    EXPECT_EQ(GridRows(editor), QStringList({"B2|NUMBER|7", "||", "A1|VARCHAR2|"}));
    Apply(editor);
    EXPECT_EQ(Program("RT_EXE"), QStringList({"EXECUTABLE|/usr/bin/true|2|FALSE|-"})) << Log().toStdString();
    EXPECT_EQ(Arguments("QSADMIN", "RT_EXE"), QStringList({"1|B2|NUMBER|7", "2|A1|VARCHAR2|-"}));

    // Moved down: every argument is defined again at its new place.
    ShowArguments(editor);
    EXPECT_EQ(GridRows(editor), QStringList({"B2|NUMBER|7", "A1|VARCHAR2|"}));
    editor->grdArgument()->SetRow(1);
    editor->UpdateActions();
    ClickArgTool(editor, editor->actArgDown());
    EXPECT_TRUE(editor->Modified());
    Apply(editor);
    EXPECT_EQ(Arguments("QSADMIN", "RT_EXE"), QStringList({"1|A1|VARCHAR2|-", "2|B2|NUMBER|7"}))
        << Log().toStdString();

    // Both deleted: the stored ones dropped and the count set to 0.
    ShowArguments(editor);
    editor->grdArgument()->SetRow(1);
    ClickArgTool(editor, editor->actArgDelete());
    editor->grdArgument()->SetRow(1);
    ClickArgTool(editor, editor->actArgDelete());
    EXPECT_TRUE(GridRows(editor).isEmpty());
    executionLog.clear();
    Apply(editor);
    EXPECT_TRUE(Log().contains(QStringLiteral("DROP_PROGRAM_ARGUMENT"))) << Log().toStdString();
    EXPECT_EQ(Program("RT_EXE"), QStringList({"EXECUTABLE|/usr/bin/true|0|FALSE|-"})) << Log().toStdString();
    EXPECT_TRUE(Arguments("QSADMIN", "RT_EXE").isEmpty());
    Execute(QStringLiteral("QSADMIN"), {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_PROGRAM('RT_EXE'); END;")});
}

TEST_P(ProgramEditorTest, HostileNamesAreOpenedAndAlteredThroughTheList)
{
    for (const HostileName& h : kHostileNames)
        Execute(QStringLiteral("QSADMIN"),
                {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_PROGRAM(program_name => %1, program_type => "
                                "'PLSQL_BLOCK', program_action => 'BEGIN NULL; END;'); END;")
                     .arg(QuoteLiteral(h.quoted()))});
    ShowTab(list, otJobProgram);
    ClickTool(list, "actRefresh");
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.name().toStdString());
        auto* editor = OpenProgram(h.name());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->txtName()->text(), h.name());
        Retype(editor->txtComment(), "renamed");
        Apply(editor);
        EXPECT_EQ(
            Rows(QStringLiteral("QSADMIN"),
                 QStringLiteral("SELECT COMMENTS FROM ALL_SCHEDULER_PROGRAMS WHERE OWNER = 'QSADMIN' AND "
                                "PROGRAM_NAME = %1")
                     .arg(QuoteLiteral(h.name()))),
            QStringList({"renamed"}))
            << Log().toStdString();
        ClickTool(editor, "actExit");
        QApplication::processEvents();
    }
}

// The action's file chooser, which the JOB editor shares: the chosen file goes into the box, a
// cancelled chooser leaves the box as it was, and the program is created to run that file.
TEST_P(ProgramEditorTest, TheFileChooserOfEitherEditorFillsTheActionsFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = EmptyFile(folder, "nightly.sh");

    auto* job = NewEditor<TfrmJob>(otJob);
    ASSERT_NE(job, nullptr);
    job->cmbType()->setCurrentIndex(job->cmbType()->findText(QStringLiteral("EXECUTABLE")));
    ChooseFile(job, file);
    EXPECT_EQ(job->txtFile()->text(), file);
    ChooseFile(job, QString());
    EXPECT_EQ(job->txtFile()->text(), file);

    auto* editor = NewProgram();
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtName(), "rt_chosen");
    ChooseType(editor, QStringLiteral("EXECUTABLE"));
    ChooseFile(editor, file);
    EXPECT_EQ(editor->txtFile()->text(), file);
    ChooseFile(editor, QString());
    EXPECT_EQ(editor->txtFile()->text(), file);
    Apply(editor);
    EXPECT_EQ(Program("RT_CHOSEN"), QStringList({"EXECUTABLE|" + file + "|0|FALSE|-"}))
        << Log().toStdString();
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_PROGRAM('RT_CHOSEN'); END;")});
}

INSTANTIATE_TEST_SUITE_P(SchedulerVersions, ProgramEditorTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
