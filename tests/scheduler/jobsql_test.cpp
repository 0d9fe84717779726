// The JOB editor's rules apart from its window: the load mapping, the checks before an apply,
// which argument rows count and their positions, the change flags, and the create and alter
// texts as the editor's values give them.

#include "jobtestutil.h"

#include "common/qzoption.h"
#include "scheduler/windows/jobsql.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// These names are also spelled out in ClearIfSet and in the expected create texts, so a change
// here has to be made there too.
const QString kOwner = Q("QSADMIN");
const QString kJob = Q("J1");

// Attr, Null, Value and Reset build expected pieces with the SQL functions of jobsql.h. The alter
// tests therefore check which pieces appear and in what order, not the spelling of each one.
QString Attr(TSchedulerAttribute a, const char* value)
{
    return TextAttributeSQL(kOwner, kJob, a, Q(value));
}

QString Null(TSchedulerAttribute a)
{
    return NullAttributeSQL(kOwner, kJob, a);
}

// Positions count from 1, as CollectJobArguments numbers them.
QString Value(int position, const char* value)
{
    return JobArgumentValueSQL(kOwner, kJob, position, Q(value));
}

QString Reset(int position)
{
    return ResetJobArgumentValueSQL(kOwner, kJob, position);
}

// A block that clears the job's attribute only where it is set.
QStringList ClearIfSet(const char* variable, const char* column, TSchedulerAttribute attribute)
{
    // The %TYPE in the text survives the arg call because only a percent sign followed by a digit
    // is a place marker. The list is returned unjoined so that a test can append it between other
    // pieces.
    return {
        Q("DECLARE  %1 SYS.ALL_SCHEDULER_JOBS.%2%TYPE;").arg(Q(variable), Q(column)),
        Q("   BEGIN"),
        Q("     SELECT %1 INTO %2 FROM SYS.ALL_SCHEDULER_JOBS WHERE OWNER = 'QSADMIN' AND JOB_NAME = 'J1';")
            .arg(Q(column), Q(variable)),
        Q("     IF %1 IS NOT NULL THEN").arg(Q(variable)),
        Null(attribute),
        Q("     END IF;"),
        Q("   END;")};
}

// The editor's job, as its controls hold it, with the call its radio buttons make.
struct EditedJob
{
    // The call is held beside the job because the rules take it as a parameter of its own: a
    // procedure, a package, a remote procedure and a program can all share one job type.
    TJobInf Job;
    TJobCall Call = TJobCall::Procedure;
};

// A job of the editor named QSADMIN.J1, with the defaults of an empty record.
EditedJob Named()
{
    // The job type is left at its default, which the create test relies on to get a PL/SQL block.
    EditedJob v;
    v.Job.sSchema = kOwner;
    v.Job.sObject = kJob;
    return v;
}

// A job calling TEASHOP.TEA_RECALC_POINTS with two arguments, run at once.
EditedJob ProcedureJob()
{
    // The argument values are not part of this record. Tests pass them separately as rows, usually
    // from TwoArguments.
    EditedJob v = Named();
    v.Job.wJobType = typSTORED_PROCEDURE;
    v.Job.wAction.sSchema = Q("TEASHOP");
    v.Job.wAction.sObject = Q("TEA_RECALC_POINTS");
    v.Job.wRunTimeType = rttIMMEDIATE;
    return v;
}

// The block frame's text as the editor holds it.
QStringList Text(const char* text)
{
    // A text ending in a line break yields a last, empty entry, just as an editor would hold it.
    // The first create text depends on that.
    return Q(text).split(QLatin1Char('\n'));
}

// The last field is the value in the saved snapshot. Left out, it is empty, so a row with a value
// then counts as changed.
TqzJobArgumentRow Row(const char* name, const char* type, const char* def, const char* value,
                      const char* saved = "")
{
    return {Q(name), Q(type), Q(def), Q(value), Q(saved)};
}

QList<TqzJobArgumentRow> TwoArguments()
{
    // Each value equals its saved one, so these rows count as unchanged until a test edits them.
    return {Row("P_CUSTOMER_ID", "NUMBER", "", "1", "1"), Row("P_RATE", "NUMBER", "", "0.5", "0.5")};
}

class JobRules : public testing::Test
{
protected:
    // AppOption outlives a single test, so the option is set here to keep the expected texts
    // independent of whatever ran before.
    void SetUp() override { AppOption.UseLowerName = false; }
};

TEST_F(JobRules, ALoadedRowMapsToTheTypeRunTimeAndStyleItems)
{
    // Item is the entry the type box should show for the stored type and program name.
    struct TypeCase
    {
        const char* JobType;
        const char* Program;
        const char* Item;
    };
    const TypeCase types[] = {
        {"PLSQL_BLOCK", "", "PLSQL_BLOCK"},
        {"STORED_PROCEDURE", "", "STORED_PROCEDURE"},
        {"EXECUTABLE", "", "EXECUTABLE"},
        {"CHAIN", "", "CHAIN"},
        {"EXTERNAL_SCRIPT", "", "EXTERNAL_SCRIPT"},
        {"SQL_SCRIPT", "", "SQL_SCRIPT"},
        {"BACKUP_SCRIPT", "", "BACKUP_SCRIPT"},
        // A job that runs a program has no type of its own.
        {"", "TEA_RECALC_PROG", "STORED_PROCEDURE"},
        // Neither: the first item, the block.
        {"", "", "PLSQL_BLOCK"},
    };
    for (const TypeCase& c : types)
        EXPECT_EQ(S(LoadedJobType(Q(c.JobType), Q(c.Program))), c.Item) << c.JobType << "/" << c.Program;
    EXPECT_EQ(JobTypeItems().size(), 7);
    // The position of an item in the list equals the enum value. Reordering either the items or
    // TJobType alone would break the cast.
    for (int i = 0; i < JobTypeItems().size(); ++i)
        EXPECT_EQ(JobTypeOf(JobTypeItems().at(i)), TJobType(i));

    struct RunTimeCase
    {
        const char* ScheduleType;
        // An empty optional means that no run time item fits, which differs from falling back to
        // the immediate one as the empty schedule type does.
        std::optional<TRunTimeType> Type;
    };
    const RunTimeCase runTimes[] = {
        {"IMMEDIATE", rttIMMEDIATE},
        {"WINDOW", rttIMMEDIATE},
        {"WINDOW_GROUP", rttIMMEDIATE},
        {"", rttIMMEDIATE},
        {"ONCE", rttONETIME},
        {"CALENDAR", rttREPEAT},
        {"EVENT", rttQUE},
        {"FILE_WATCHER", rttFILEWATCHER},
        {"NAMED", rttSCHEDULE},
        // A PL/SQL repeat expression cannot be shown.
        {"PLSQL", std::nullopt},
    };
    for (const RunTimeCase& c : runTimes)
        EXPECT_EQ(LoadedRunTime(Q(c.ScheduleType)), c.Type) << c.ScheduleType;

    EXPECT_EQ(S(LoadedStyle(Q("REGULAR"))), "REGULAR");
    EXPECT_EQ(S(LoadedStyle(Q("LIGHTWEIGHT"))), "LIGHTWEIGHT");
    // A style the editor has no item for loads as empty text, and empty text in turn stands for
    // styNONE.
    EXPECT_EQ(S(LoadedStyle(Q("IN_MEMORY_RUNTIME"))), "");
    EXPECT_EQ(JobStyleOf(Q("LIGHTWEIGHT")), styLIGHTWEIGHT);
    EXPECT_EQ(JobStyleOf(Q("")), styNONE);

    // The caption is written and read back as text, so NULL and 0 have to stay distinct: the first
    // parses to an empty optional, the second to a count of zero.
    EXPECT_EQ(S(ArgumentCountCaption(true, 0)), "引数の数：NULL");
    EXPECT_EQ(S(ArgumentCountCaption(false, 2)), "引数の数：2");
    EXPECT_EQ(ArgumentCountOf(Q("引数の数：2")), 2);
    EXPECT_EQ(ArgumentCountOf(Q("引数の数：0")), 0);
    EXPECT_EQ(ArgumentCountOf(Q("引数の数：NULL")), std::nullopt);
}

TEST_F(JobRules, TheFirstFailingCheckNamesItsMessageAndControl)
{
    // Edit receives a procedure job that passes every check and spoils it. The name is handed over
    // separately, because the job's own name is filled in after the edit.
    struct Case
    {
        const char* What;
        std::function<void(EditedJob&, QString& name)> Edit;
        const char* Message; // "" when the values pass
        const char* Control;
    };
    const Case cases[] = {
        {"name", [](EditedJob&, QString& n) { n = Q("  "); }, "名前を入力して下さい。", "txtName"},
        {"block",
         [](EditedJob& v, QString&) {
             // Starting from an empty record makes this a block job. Its two lines hold nothing
             // but blanks, which counts as no text.
             v = {};
             v.Job.wAction.sSQL = Text(" \n ");
         },
         "PL/SQLブロックを入力して下さい。", "txtSQL"},
        {"sql script",
         [](EditedJob& v, QString&) {
             // An SQL script shares the block's text box, and so its message and control as well.
             v = {};
             v.Job.wJobType = typSQL_SCRIPT;
         },
         "PL/SQLブロックを入力して下さい。", "txtSQL"},
        {"procedure schema", [](EditedJob& v, QString&) { v.Job.wAction.sSchema = Q(" "); },
         "プロシージャのスキーマ名を入力して下さい。", "cmbObjSchema"},
        {"procedure", [](EditedJob& v, QString&) { v.Job.wAction.sObject.clear(); },
         "プロシージャ名を入力して下さい。", "cmbObjObject"},
        {"package", [](EditedJob& v, QString&) { v.Call = TJobCall::Package; },
         "パッケージ名を入力して下さい。", "cmbObjPackage"},
        {"remote", [](EditedJob& v, QString&) { v.Call = TJobCall::Remote; },
         "リモート・ストアド・プロシージャ名を入力して下さい。", "txtRemote"},
        {"program schema",
         [](EditedJob& v, QString&) {
             // Program and procedure use the same two controls, so the message alone tells which
             // kind of action lacks its schema.
             v.Call = TJobCall::Program;
             v.Job.wAction.sSchema.clear();
         },
         "プログラムのスキーマ名を入力して下さい。", "cmbObjSchema"},
        {"program",
         [](EditedJob& v, QString&) {
             v.Call = TJobCall::Program;
             v.Job.wAction.sObject.clear();
         },
         "プログラム名を入力して下さい。", "cmbObjObject"},
        {"chain schema",
         [](EditedJob& v, QString&) {
             // A chain is chosen by the job type, not by the call, but it too is named in the
             // shared schema and object boxes.
             v.Job.wJobType = typCHAIN;
             v.Job.wAction.sSchema.clear();
         },
         "チェーンスキーマ名を入力して下さい。", "cmbObjSchema"},
        {"chain",
         [](EditedJob& v, QString&) {
             v.Job.wJobType = typCHAIN;
             v.Job.wAction.sObject.clear();
         },
         "チェーンオブジェクト名を入力して下さい。", "cmbObjObject"},
        {"file", [](EditedJob& v, QString&) { v.Job.wJobType = typEXECUTABLE; },
         "ファイル名を入力して下さい。", "txtFile"},
        // The type comes before the run time.
        {"type first",
         [](EditedJob& v, QString&) {
             // Both the file name and the queue are missing here, and the file name is the one
             // reported.
             v.Job.wJobType = typEXECUTABLE;
             v.Job.wRunTimeType = rttQUE;
         },
         "ファイル名を入力して下さい。", "txtFile"},
        {"queue schema",
         [](EditedJob& v, QString&) {
             v.Job.wRunTimeType = rttQUE;
             v.Job.sStDate = Q("SYSTIMESTAMP");
         },
         "キューのスキーマを入力して下さい。", "cmbQueSchema"},
        {"queue",
         [](EditedJob& v, QString&) {
             // No start date is set in this case, yet the missing queue object is reported, so the
             // queue is looked at before the date.
             v.Job.wRunTimeType = rttQUE;
             v.Job.sQueSchema = Q("TEASHOP");
         },
         "キューのオブジェクトを入力して下さい。", "cmbQueObject"},
        {"file watcher schema", [](EditedJob& v, QString&) { v.Job.wRunTimeType = rttFILEWATCHER; },
         "ファイル・ウォッチャのスキーマを入力して下さい。", "cmbFilSchema"},
        {"file watcher",
         [](EditedJob& v, QString&) {
             // With the schema given, the check moves on to the object. The schema is tested first
             // in each such pair.
             v.Job.wRunTimeType = rttFILEWATCHER;
             v.Job.sFWSchema = Q("TEASHOP");
         },
         "ファイル・ウォッチャのオブジェクトを入力して下さい。", "cmbFilObject"},
        {"schedule schema", [](EditedJob& v, QString&) { v.Job.wRunTimeType = rttSCHEDULE; },
         "スケジュールのスキーマを入力して下さい。", "cmbSchSchema"},
        {"schedule",
         [](EditedJob& v, QString&) {
             v.Job.wRunTimeType = rttSCHEDULE;
             v.Job.sSchSchema = Q("TEASHOP");
         },
         "スケジュールのオブジェクトを入力して下さい。", "cmbSchObject"},
        // The run-time fields are tested without trimming: a blank is a value.
        {"blank schedule passes",
         [](EditedJob& v, QString&) {
             v.Job.wRunTimeType = rttSCHEDULE;
             v.Job.sSchSchema = Q(" ");
             v.Job.sSchObject = Q(" ");
         },
         "", ""},
        {"repeat without interval passes",
         [](EditedJob& v, QString&) {
             // The start date is filled in so that its own check passes. That leaves the missing
             // interval, which is not refused.
             v.Job.wRunTimeType = rttREPEAT;
             v.Job.sStDate = Q("SYSTIMESTAMP");
         },
         "", ""},
        // A cleared start date that would be written is refused.
        {"start date",
         [](EditedJob& v, QString&) {
             // A single blank counts as empty here, unlike in the schedule fields above.
             v.Job.wRunTimeType = rttONETIME;
             v.Job.sStDate = Q(" ");
         },
         "開始日を入力して下さい。", "txtStDate"},
        {"immediate passes", [](EditedJob&, QString&) {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EditedJob v = ProcedureJob();
        QString name = kJob;
        c.Edit(v, name);
        // Owner and name are set after the edit, because cases that assign an empty record would
        // wipe them and fail on the schema or name instead.
        v.Job.sSchema = kOwner;
        v.Job.sObject = name;
        // The job is compared with itself but flagged as new. The start date is therefore demanded
        // although nothing differs from the saved side.
        const std::optional<TqzJobRefusal> got = CheckJob(v.Job, v.Call, v.Job, true);
        if (*c.Message == 0) {
            EXPECT_FALSE(got.has_value()) << S(got ? got->Message : QString());
        } else {
            // ASSERT rather than EXPECT, because the next lines read the optional and that is
            // undefined when it is empty.
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(S(got->Message), c.Message);
            EXPECT_EQ(S(got->Control), c.Control);
        }
    }
    EditedJob noSchema = ProcedureJob();
    // The schema is tested apart from the table, since the loop above fills it in for every case.
    noSchema.Job.sSchema = Q("");
    EXPECT_EQ(CheckJob(noSchema.Job, noSchema.Call, noSchema.Job, true),
              (TqzJobRefusal{Q("スキーマ名を入力して下さい。"), Q("cmbSchema")}));
    // An existing job whose stored start date is null keeps it while nothing writes it.
    EditedJob saved = ProcedureJob();
    // The saved job repeats daily and has no start date. Changing the comment writes no date and
    // passes, while switching to a single run needs the date and is refused.
    saved.Job.wRunTimeType = rttREPEAT;
    saved.Job.sRepeat = Q("FREQ=DAILY");
    EditedJob current = saved;
    current.Job.sComment = Q("changed");
    EXPECT_FALSE(CheckJob(current.Job, current.Call, saved.Job, false).has_value());
    current.Job.wRunTimeType = rttONETIME;
    EXPECT_TRUE(CheckJob(current.Job, current.Call, saved.Job, false).has_value());
}

TEST_F(JobRules, ArgumentRowsCountByTheActionAndAreNumberedWithoutGaps)
{
    struct Case
    {
        const char* What;
        std::function<void(EditedJob&)> Choose;
        QList<TqzJobArgumentRow> Rows;
        QStringList Expected; // position|name|type|default|value[|default: no value sent]
    };
    const auto procedure = [](EditedJob&) {};
    // The parameters of an executable have no names, so a row counts by its value. Of a, empty and
    // c, the last one moves up to position 2.
    const auto executable = [](EditedJob& v) {
        v.Job.wJobType = typEXECUTABLE;
        v.Job.wAction.sFile = Q("/bin/true");
    };
    // A remote procedure's rows count by value too, and a single blank is enough to make one
    // count.
    const auto remote = [](EditedJob& v) { v.Call = TJobCall::Remote; };
    // A program's row counts when it has a name or a default. The row holding nothing but v is
    // dropped, so N takes position 2.
    const auto program = [](EditedJob& v) { v.Call = TJobCall::Program; };
    // A procedure or package row counts when it has a name or a type. The row with just x is
    // dropped, and the DATE row without a name becomes position 2.
    const Case cases[] = {
        // An empty value of a procedure's parameter is an empty text.
        {"procedure",
         procedure,
         {Row("P_A", "NUMBER", "", ""), Row("", "", "", "x"), Row("", "DATE", "", "2")},
         {"1|P_A|NUMBER||", "2||DATE||2"}},
        {"package",
         [](EditedJob& v) { v.Call = TJobCall::Package; },
         {Row("P_A", "", "", "1")},
         {"1|P_A|||1"}},
        // A value after an empty row takes the next position.
        {"executable",
         executable,
         {Row("", "", "", "a"), Row("", "", "", ""), Row("", "", "", "c")},
         {"1||||a", "2||||c"}},
        {"remote", remote, {Row("", "", "", ""), Row("", "", "", " ")}, {"1|||| "}},
        // An empty value of a program's argument with a default sends nothing: the job takes
        // the default; without a default it is an empty text.
        {"program",
         program,
         {Row("", "", "D", ""), Row("", "", "", "v"), Row("N", "", "", "v2")},
         {"1|||D||default", "2|N|||v2"}},
        {"program defaults",
         program,
         {Row("P_ID", "NUMBER", "", ""), Row("P_RATE", "NUMBER", "0.01", ""),
          Row("P_MAX", "NUMBER", "9", "3")},
         {"1|P_ID|NUMBER||", "2|P_RATE|NUMBER|0.01||default", "3|P_MAX|NUMBER|9|3"}},
        {"block", [](EditedJob& v) { v.Job.wJobType = typPLSQL_BLOCK; }, {Row("A", "B", "C", "D")}, {}},
        {"chain", [](EditedJob& v) { v.Job.wJobType = typCHAIN; }, {Row("A", "B", "C", "D")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EditedJob v = ProcedureJob();
        c.Choose(v);
        const TArgumentInf got = CollectJobArguments(c.Rows, v.Job, v.Call);
        // Each argument is flattened to one line, so a failure shows the whole list. The suffix
        // marks arguments for which no value is sent.
        QStringList rows;
        for (const TArgumentDetails& d : got.wDetails)
            rows << QStringLiteral("%1|%2|%3|%4|%5").arg(d.iPos).arg(d.sName, d.sType, d.sDefault, d.sValue) +
                        (d.bUseDefault ? QStringLiteral("|default") : QString());
        EXPECT_EQ(rows, c.Expected);
        // The count has to match the rows kept, not the rows in the grid, because it goes out as
        // number_of_arguments.
        EXPECT_EQ(got.iArgumentNum, c.Expected.size());
    }
    // Changed values: against the snapshot's row, or all of them when the row count differs.
    QList<TqzJobArgumentRow> rows = TwoArguments();
    // The last parameter says whether the row count still matches the snapshot. With false the
    // same untouched rows are reported as changed.
    EXPECT_FALSE(JobArgumentsChanged(rows, ProcedureJob().Job, TJobCall::Procedure, true));
    EXPECT_TRUE(JobArgumentsChanged(rows, ProcedureJob().Job, TJobCall::Procedure, false));
    // The saved value of this row is still 0.5, so the comparison finds a difference.
    rows[1].Value = Q("0.7");
    EXPECT_TRUE(JobArgumentsChanged(rows, ProcedureJob().Job, TJobCall::Procedure, true));
    // A row that is no argument changes nothing.
    EditedJob exe = ProcedureJob();
    // The row has lost its value and so is no argument of an executable. Its difference from the
    // saved text is ignored.
    exe.Job.wJobType = typEXECUTABLE;
    EXPECT_FALSE(JobArgumentsChanged({Row("", "", "", "", "gone")}, exe.Job, exe.Call, true));
}

TEST_F(JobRules, TheChangeFlagsFollowTheCurrentAction)
{
    // Saved and Current are separate edits of the same procedure job, so a case lists just what
    // makes the two sides differ.
    struct Case
    {
        const char* What;
        std::function<void(EditedJob&)> Saved;
        std::function<void(EditedJob&)> Current;
        TqzJobChanges Expected;
    };
    const auto none = [](EditedJob&) {};
    const auto block = [](EditedJob& v) {
        v.Job.wJobType = typPLSQL_BLOCK;
        v.Job.wAction.sSQL = Text("BEGIN NULL; END;");
    };
    // The job type stays STORED_PROCEDURE. The switch to a program still counts as a change of
    // type, because a program job has no type of its own.
    const auto toProgram = [](EditedJob& v) {
        v.Call = TJobCall::Program;
        v.Job.wAction.sObject = Q("TEA_RECALC_PROG");
    };
    // The three flags are TypeChange, ActionChange and ArgInit. A change of action also renews the
    // arguments, unless the current action takes none, as with a block or a chain.
    const Case cases[] = {
        {"nothing", none, none, {false, false, false}},
        {"comment", none, [](EditedJob& v) { v.Job.sComment = Q("c"); }, {false, false, false}},
        {"procedure", none, [](EditedJob& v) { v.Job.wAction.sObject = Q("OTHER"); }, {false, true, true}},
        {"to package",
         none,
         [](EditedJob& v) {
             // The type remains a stored procedure, so just the action and the arguments are
             // affected.
             v.Call = TJobCall::Package;
             v.Job.wAction.sPackage = Q("PKG");
         },
         {false, true, true}},
        {"to program", none, toProgram, {true, true, true}},
        {"back to procedure", toProgram, none, {true, true, true}},
        {"to remote",
         none,
         [](EditedJob& v) {
             v.Call = TJobCall::Remote;
             v.Job.wAction.sRemote = Q("P@LINK");
         },
         {false, true, true}},
        {"block text",
         block,
         [](EditedJob& v) {
             // A new block text changes the action, but there are no arguments to set up again.
             v.Job.wJobType = typPLSQL_BLOCK;
             v.Job.wAction.sSQL = Text("BEGIN NULL; NULL; END;");
         },
         {false, true, false}},
        {"block to procedure", block, none, {true, true, true}},
        {"executable file",
         [](EditedJob& v) {
             // Both sides are executables, so the type stands. The new file may expect other
             // parameters, which is why ArgInit is set.
             v.Job.wJobType = typEXECUTABLE;
             v.Job.wAction.sFile = Q("/a");
         },
         [](EditedJob& v) {
             v.Job.wJobType = typEXECUTABLE;
             v.Job.wAction.sFile = Q("/b");
         },
         {false, true, true}},
        {"chain",
         [](EditedJob& v) { v.Job.wJobType = typCHAIN; },
         [](EditedJob& v) {
             // The object name differs from the saved one, but a chain takes no arguments, so
             // ArgInit stays false.
             v.Job.wJobType = typCHAIN;
             v.Job.wAction.sObject = Q("C2");
         },
         {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EditedJob saved = ProcedureJob();
        c.Saved(saved);
        EditedJob current = ProcedureJob();
        c.Current(current);
        // The current side comes first and the saved side second, the same order as in
        // JobAlterText.
        const TqzJobChanges got = JobChanges(current.Job, current.Call, saved.Job, saved.Call);
        EXPECT_EQ(got.TypeChange, c.Expected.TypeChange);
        EXPECT_EQ(got.ActionChange, c.Expected.ActionChange);
        EXPECT_EQ(got.ArgInit, c.Expected.ArgInit);
    }
}

TEST_F(JobRules, CreateTextsCarryTheParameterSetOfTheValues)
{
    // At once, no arguments: the action's set without dates; ENABLE after it when ticked. The
    // editor's last line break is no part of the action.
    EditedJob block = Named();
    // Text turns this into two lines, the second one empty. The expected action ends at END;
    // without a line break.
    block.Job.wAction.sSQL = Text("BEGIN NULL; END;\n");
    block.Job.wRunTimeType = rttIMMEDIATE;
    block.Job.bAutoDrop = true;
    // The job is still created with enabled FALSE, and a separate ENABLE follows. Enabling it
    // inside CREATE_JOB could start the job before its argument values are set.
    block.Job.bEnabled = true;
    EXPECT_EQ(
        S(JobCreateText(block.Job, block.Call, {}, kNewest)),
        S(Crlf({"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'QSADMIN.J1'",
                ",job_type            => 'PLSQL_BLOCK'", ",job_action          => 'BEGIN NULL; END;'",
                ",number_of_arguments => 0", ",enabled             => FALSE", ",auto_drop           => TRUE",
                ");", Crlf({"DBMS_SCHEDULER.ENABLE(", " name             => 'QSADMIN.J1'", ");"})})));

    // A procedure with two arguments on a calendar: the qualified procedure, its dates and
    // the values by position.
    EditedJob procedure = ProcedureJob();
    // A repeating job writes its start date and interval. The end date is empty here, so no line
    // for it appears.
    procedure.Job.wRunTimeType = rttREPEAT;
    procedure.Job.sRepeat = Q("FREQ=DAILY;BYHOUR=2");
    procedure.Job.sStDate = Q("SYSTIMESTAMP");
    procedure.Job.sClsObject = Q("TEA_BATCH_CLASS");
    procedure.Job.sComment = Q("ポイント");
    procedure.Job.wJobStyle = styLIGHTWEIGHT; // not for an own action
    // The collected arguments supply both number_of_arguments => 2 and the value calls that follow
    // the create.
    const TArgumentInf arguments = CollectJobArguments(TwoArguments(), procedure.Job, procedure.Call);
    EXPECT_EQ(S(JobCreateText(procedure.Job, procedure.Call, arguments, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'QSADMIN.J1'",
                      ",job_type            => 'STORED_PROCEDURE'",
                      ",job_action          => 'TEASHOP.TEA_RECALC_POINTS'", ",number_of_arguments => 2",
                      ",start_date          => SYSTIMESTAMP", ",repeat_interval     => 'FREQ=DAILY;BYHOUR=2'",
                      ",job_class           => 'TEA_BATCH_CLASS'", ",enabled             => FALSE",
                      ",auto_drop           => FALSE", ",comments            => 'ポイント'", ");",
                      Value(1, "1"), Value(2, "0.5")})));

    // A program on a named schedule: program and schedule, no type, action or count; the
    // style only when one is chosen.
    EditedJob program = ProcedureJob();
    // The job type of ProcedureJob is left in place, so this also shows that the call decides and
    // the stale type is not written.
    program.Call = TJobCall::Program;
    program.Job.wAction.sObject = Q("TEA_RECALC_PROG");
    program.Job.wRunTimeType = rttSCHEDULE;
    program.Job.sSchSchema = Q("TEASHOP");
    program.Job.sSchObject = Q("TEA_NIGHTLY_SCHED");
    const QString plain = JobCreateText(program.Job, program.Call, {}, kNewest);
    EXPECT_EQ(S(plain), S(Crlf({"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'QSADMIN.J1'",
                                ",program_name        => 'TEASHOP.TEA_RECALC_PROG'",
                                ",schedule_name       => 'TEASHOP.TEA_NIGHTLY_SCHED'",
                                ",enabled             => FALSE", ",auto_drop           => FALSE", ");"})));
    // The default style wrote no line above, whereas REGULAR, once chosen, is spelled out.
    program.Job.wJobStyle = styREGULAR;
    EXPECT_TRUE(JobCreateText(program.Job, program.Call, {}, kNewest)
                    .contains(QStringLiteral(",job_style           => 'REGULAR'\r\n")));
}

TEST_F(JobRules, AlterTextsWriteOnlyWhatTheChangeNeedsInOrder)
{
    const EditedJob saved = ProcedureJob();
    // The grid's values as collected. They are passed to every call, but are written just when the
    // change flag or a new action asks for them.
    const TArgumentInf two = CollectJobArguments(TwoArguments(), saved.Job, saved.Call);

    // Nothing changed: no text.
    EXPECT_EQ(S(JobAlterText(saved.Job, saved.Call, saved.Job, saved.Call, two, false, 2, kNewest)), "");

    // Only the enabled box: one DISABLE.
    EditedJob enabled = saved;
    // The changed copy is passed as the saved side: the job was enabled and the editor now has the
    // box cleared, which gives the DISABLE.
    enabled.Job.bEnabled = true;
    EXPECT_EQ(S(JobAlterText(saved.Job, saved.Call, enabled.Job, enabled.Call, two, false, 2, kNewest)),
              S(Crlf({Crlf({"DBMS_SCHEDULER.DISABLE(", " name             => 'QSADMIN.J1'", ");"})})));

    // Only a value in the grid: every collected argument set again, nothing else.
    QList<TqzJobArgumentRow> rows = TwoArguments();
    // One value differs, yet position 1 is written again as well, because the change flag covers
    // the arguments as a whole.
    rows[1].Value = Q("0.7");
    const TArgumentInf edited = CollectJobArguments(rows, saved.Job, saved.Call);
    EXPECT_EQ(S(JobAlterText(saved.Job, saved.Call, saved.Job, saved.Call, edited,
                             JobArgumentsChanged(rows, saved.Job, saved.Call, true), 2, kNewest)),
              S(Crlf({Value(1, "1"), Value(2, "0.7")})));

    // Another procedure: the old positions reset, the action and count, the new values.
    EditedJob other = saved;
    // The resets follow the old argument count, the 2 passed near the end of the call, and not the
    // single new argument. They come before the action, while the old positions still exist.
    other.Job.wAction.sObject = Q("TEA_OTHER");
    const TArgumentInf one = CollectJobArguments({Row("P_X", "VARCHAR2", "", "v")}, other.Job, other.Call);
    EXPECT_EQ(S(JobAlterText(other.Job, other.Call, saved.Job, saved.Call, one, true, 2, kNewest)),
              S(Crlf({Reset(1), Reset(2), Attr(saJOB_ACTION, "TEASHOP.TEA_OTHER"),
                      IntAttributeSQL(kOwner, kJob, saNUMBER_OF_ARGUMENTS, 1), Value(1, "v")})));

    // Procedure to program: resets, the type and action cleared where set, the count null,
    // the program, its values.
    EditedJob program = saved;
    // The job type is untouched, but the new call makes this a change of type, so the old type and
    // action have to go before the program is named.
    program.Call = TJobCall::Program;
    program.Job.wAction.sObject = Q("TEA_RECALC_PROG");
    const TArgumentInf programArgs =
        CollectJobArguments({Row("P_CUSTOMER_ID", "NUMBER", "", "3")}, program.Job, program.Call);
    QStringList expected{Reset(1), Reset(2)};
    // The type and action blocks test the stored value first. The count is cleared without such a
    // test.
    expected << ClearIfSet("vJobType", "JOB_TYPE", saJOB_TYPE)
             << ClearIfSet("vJobAction", "JOB_ACTION", saJOB_ACTION) << Null(saNUMBER_OF_ARGUMENTS)
             << Attr(saPROGRAM_NAME, "TEASHOP.TEA_RECALC_PROG") << Value(1, "3");
    EXPECT_EQ(
        S(JobAlterText(program.Job, program.Call, saved.Job, saved.Call, programArgs, true, 2, kNewest)),
        S(Crlf(expected)));

    // And back: the program cleared where set, then type, action and count.
    expected = QStringList{Reset(1)};
    // One reset this time, since the program job had one argument. The program name has to be
    // cleared before the job gets a type and action of its own.
    expected << ClearIfSet("vPgNm", "PROGRAM_NAME", saPROGRAM_NAME) << Attr(saJOB_TYPE, "STORED_PROCEDURE")
             << Attr(saJOB_ACTION, "TEASHOP.TEA_RECALC_POINTS")
             << IntAttributeSQL(kOwner, kJob, saNUMBER_OF_ARGUMENTS, 2) << Value(1, "1") << Value(2, "0.5");
    // The two sides of the earlier call are swapped, so the program job is now the saved one.
    EXPECT_EQ(S(JobAlterText(saved.Job, saved.Call, program.Job, program.Call, two, true, 1, kNewest)),
              S(Crlf(expected)));

    // 繰返し to スケジュール: the calendar's attributes cleared, then the schedule.
    EditedJob repeat = saved;
    // This job serves twice: first as the saved side whose calendar is cleared, then as the
    // current side whose calendar is written.
    repeat.Job.wRunTimeType = rttREPEAT;
    repeat.Job.sRepeat = Q("FREQ=DAILY");
    repeat.Job.sStDate = Q("SYSTIMESTAMP");
    EditedJob schedule = saved;
    schedule.Job.wRunTimeType = rttSCHEDULE;
    schedule.Job.sSchSchema = Q("TEASHOP");
    schedule.Job.sSchObject = Q("TEA_NIGHTLY_SCHED");
    // The end date is cleared even though the saved one was empty. The arguments are passed but
    // not written, because neither the action nor the grid changed.
    EXPECT_EQ(S(JobAlterText(schedule.Job, schedule.Call, repeat.Job, repeat.Call, two, false, 2, kNewest)),
              S(Crlf({Null(saREPEAT_INTERVAL), Null(saSTART_DATE), Null(saEND_DATE),
                      Attr(saSCHEDULE_NAME, "TEASHOP.TEA_NIGHTLY_SCHED")})));

    // 即時 to 繰返し: all the calendar's attributes; an empty end date is not written.
    EXPECT_EQ(S(JobAlterText(repeat.Job, repeat.Call, saved.Job, saved.Call, two, false, 2, kNewest)),
              S(Crlf({Attr(saREPEAT_INTERVAL, "FREQ=DAILY"),
                      ExprAttributeSQL(kOwner, kJob, saSTART_DATE, "SYSTIMESTAMP")})));
}

} // namespace
