// The JOB editor's rules apart from its window: the load mapping, the checks before an apply,
// which argument rows count and their positions, the change flags, and the create and alter
// texts as the editor's values give them.

#include "jobtestutil.h"

#include "common/qzoption.h"
#include "scheduler/windows/jobsql.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kOwner = Q("QSADMIN");
const QString kJob = Q("J1");

QString Attr(TSchedulerAttribute a, const char* value)
{
    return TextAttributeSQL(kOwner, kJob, a, Q(value));
}

QString Null(TSchedulerAttribute a)
{
    return NullAttributeSQL(kOwner, kJob, a);
}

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

// A job calling TEASHOP.TEA_RECALC_POINTS with two arguments, run at once.
TqzJobValues ProcedureJob()
{
    TqzJobValues v;
    v.Type = Q("STORED_PROCEDURE");
    v.ObjSchema = Q("TEASHOP");
    v.ObjObject = Q("TEA_RECALC_POINTS");
    v.RunTime = Q("即時");
    return v;
}

TqzJobArgumentRow Row(const char* name, const char* type, const char* def, const char* value,
                      const char* saved = "")
{
    return {Q(name), Q(type), Q(def), Q(value), Q(saved)};
}

QList<TqzJobArgumentRow> TwoArguments()
{
    return {Row("P_CUSTOMER_ID", "NUMBER", "", "1", "1"), Row("P_RATE", "NUMBER", "", "0.5", "0.5")};
}

class JobRules : public testing::Test
{
protected:
    void SetUp() override { AppOption.UseLowerName = false; }
};

TEST_F(JobRules, ALoadedRowMapsToTheTypeRunTimeAndStyleItems)
{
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
    for (int i = 0; i < JobTypeItems().size(); ++i)
        EXPECT_EQ(JobTypeOf(JobTypeItems().at(i)), TJobType(i));

    struct RunTimeCase
    {
        const char* ScheduleType;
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
    EXPECT_EQ(S(LoadedStyle(Q("IN_MEMORY_RUNTIME"))), "");
    EXPECT_EQ(JobStyleOf(Q("LIGHTWEIGHT")), styLIGHTWEIGHT);
    EXPECT_EQ(JobStyleOf(Q("")), styNONE);

    EXPECT_EQ(S(ArgumentCountCaption(true, 0)), "引数の数：NULL");
    EXPECT_EQ(S(ArgumentCountCaption(false, 2)), "引数の数：2");
    EXPECT_EQ(ArgumentCountOf(Q("引数の数：2")), 2);
    EXPECT_EQ(ArgumentCountOf(Q("引数の数：0")), 0);
    EXPECT_EQ(ArgumentCountOf(Q("引数の数：NULL")), std::nullopt);
}

TEST_F(JobRules, TheFirstFailingCheckNamesItsMessageAndControl)
{
    struct Case
    {
        const char* What;
        std::function<void(TqzJobValues&, QString& name)> Edit;
        const char* Message; // "" when the values pass
        const char* Control;
    };
    const Case cases[] = {
        {"name", [](TqzJobValues&, QString& n) { n = Q("  "); }, "名前を入力して下さい。", "txtName"},
        {"block",
         [](TqzJobValues& v, QString&) {
             v = {};
             v.PLSQL = Q(" \n ");
         },
         "PL/SQLブロックを入力して下さい。", "txtSQL"},
        {"sql script",
         [](TqzJobValues& v, QString&) {
             v = {};
             v.Type = Q("SQL_SCRIPT");
         },
         "PL/SQLブロックを入力して下さい。", "txtSQL"},
        {"procedure schema", [](TqzJobValues& v, QString&) { v.ObjSchema = Q(" "); },
         "プロシージャのスキーマ名を入力して下さい。", "cmbObjSchema"},
        {"procedure", [](TqzJobValues& v, QString&) { v.ObjObject.clear(); },
         "プロシージャ名を入力して下さい。", "cmbObjObject"},
        {"package",
         [](TqzJobValues& v, QString&) {
             v.RdoProcedure = false;
             v.RdoPackage = true;
         },
         "パッケージ名を入力して下さい。", "cmbObjPackage"},
        {"remote",
         [](TqzJobValues& v, QString&) {
             v.RdoProcedure = false;
             v.RdoRemote = true;
         },
         "リモート・ストアド・プロシージャ名を入力して下さい。", "txtRemote"},
        {"program schema",
         [](TqzJobValues& v, QString&) {
             v.RdoProcedure = false;
             v.RdoName = true;
             v.ObjSchema.clear();
         },
         "プログラムのスキーマ名を入力して下さい。", "cmbObjSchema"},
        {"program",
         [](TqzJobValues& v, QString&) {
             v.RdoProcedure = false;
             v.RdoName = true;
             v.ObjObject.clear();
         },
         "プログラム名を入力して下さい。", "cmbObjObject"},
        {"chain schema",
         [](TqzJobValues& v, QString&) {
             v.Type = Q("CHAIN");
             v.ObjSchema.clear();
         },
         "チェーンスキーマ名を入力して下さい。", "cmbObjSchema"},
        {"chain",
         [](TqzJobValues& v, QString&) {
             v.Type = Q("CHAIN");
             v.ObjObject.clear();
         },
         "チェーンオブジェクト名を入力して下さい。", "cmbObjObject"},
        {"file", [](TqzJobValues& v, QString&) { v.Type = Q("EXECUTABLE"); }, "ファイル名を入力して下さい。",
         "txtFile"},
        // The type comes before the run time.
        {"type first",
         [](TqzJobValues& v, QString&) {
             v.Type = Q("EXECUTABLE");
             v.RunTime = Q("キュー");
         },
         "ファイル名を入力して下さい。", "txtFile"},
        {"queue schema",
         [](TqzJobValues& v, QString&) {
             v.RunTime = Q("キュー");
             v.StDate = Q("SYSTIMESTAMP");
         },
         "キューのスキーマを入力して下さい。", "cmbQueSchema"},
        {"queue",
         [](TqzJobValues& v, QString&) {
             v.RunTime = Q("キュー");
             v.QueSchema = Q("TEASHOP");
         },
         "キューのオブジェクトを入力して下さい。", "cmbQueObject"},
        {"file watcher schema", [](TqzJobValues& v, QString&) { v.RunTime = Q("ファイル・ウォッチャ"); },
         "ファイル・ウォッチャのスキーマを入力して下さい。", "cmbFilSchema"},
        {"file watcher",
         [](TqzJobValues& v, QString&) {
             v.RunTime = Q("ファイル・ウォッチャ");
             v.FilSchema = Q("TEASHOP");
         },
         "ファイル・ウォッチャのオブジェクトを入力して下さい。", "cmbFilObject"},
        {"schedule schema", [](TqzJobValues& v, QString&) { v.RunTime = Q("スケジュール"); },
         "スケジュールのスキーマを入力して下さい。", "cmbSchSchema"},
        {"schedule",
         [](TqzJobValues& v, QString&) {
             v.RunTime = Q("スケジュール");
             v.SchSchema = Q("TEASHOP");
         },
         "スケジュールのオブジェクトを入力して下さい。", "cmbSchObject"},
        // The run-time fields are tested without trimming: a blank is a value.
        {"blank schedule passes",
         [](TqzJobValues& v, QString&) {
             v.RunTime = Q("スケジュール");
             v.SchSchema = Q(" ");
             v.SchObject = Q(" ");
         },
         "", ""},
        {"repeat without interval passes",
         [](TqzJobValues& v, QString&) {
             v.RunTime = Q("繰返し");
             v.StDate = Q("SYSTIMESTAMP");
         },
         "", ""},
        // A cleared start date that would be written is refused.
        {"start date",
         [](TqzJobValues& v, QString&) {
             v.RunTime = Q("1回");
             v.StDate = Q(" ");
         },
         "開始日を入力して下さい。", "txtStDate"},
        {"immediate passes", [](TqzJobValues&, QString&) {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TqzJobValues v = ProcedureJob();
        QString name = kJob;
        c.Edit(v, name);
        const std::optional<TqzJobRefusal> got = CheckJob(name, kOwner, v, v, true);
        if (*c.Message == 0) {
            EXPECT_FALSE(got.has_value()) << S(got ? got->Message : QString());
        } else {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(S(got->Message), c.Message);
            EXPECT_EQ(S(got->Control), c.Control);
        }
    }
    EXPECT_EQ(CheckJob(kJob, Q(""), ProcedureJob(), ProcedureJob(), true),
              (TqzJobRefusal{Q("スキーマ名を入力して下さい。"), Q("cmbSchema")}));
    // An existing job whose stored start date is null keeps it while nothing writes it.
    TqzJobValues saved = ProcedureJob();
    saved.RunTime = Q("繰返し");
    saved.Repeat = Q("FREQ=DAILY");
    TqzJobValues current = saved;
    current.Comment = Q("changed");
    EXPECT_FALSE(CheckJob(kJob, kOwner, current, saved, false).has_value());
    current.RunTime = Q("1回");
    EXPECT_TRUE(CheckJob(kJob, kOwner, current, saved, false).has_value());
}

TEST_F(JobRules, ArgumentRowsCountByTheActionAndAreNumberedWithoutGaps)
{
    struct Case
    {
        const char* What;
        std::function<void(TqzJobValues&)> Choose;
        QList<TqzJobArgumentRow> Rows;
        QStringList Expected; // position|name|type|default|value[|default: no value sent]
    };
    const auto procedure = [](TqzJobValues&) {};
    const auto executable = [](TqzJobValues& v) {
        v.Type = Q("EXECUTABLE");
        v.File = Q("/bin/true");
    };
    const auto remote = [](TqzJobValues& v) {
        v.RdoProcedure = false;
        v.RdoRemote = true;
    };
    const auto program = [](TqzJobValues& v) {
        v.RdoProcedure = false;
        v.RdoName = true;
    };
    const Case cases[] = {
        // An empty value of a procedure's parameter is an empty text.
        {"procedure",
         procedure,
         {Row("P_A", "NUMBER", "", ""), Row("", "", "", "x"), Row("", "DATE", "", "2")},
         {"1|P_A|NUMBER||", "2||DATE||2"}},
        {"package",
         [](TqzJobValues& v) {
             v.RdoProcedure = false;
             v.RdoPackage = true;
         },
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
        {"block", [](TqzJobValues& v) { v.Type = Q("PLSQL_BLOCK"); }, {Row("A", "B", "C", "D")}, {}},
        {"chain", [](TqzJobValues& v) { v.Type = Q("CHAIN"); }, {Row("A", "B", "C", "D")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TqzJobValues v = ProcedureJob();
        c.Choose(v);
        const TArgumentInf got = CollectJobArguments(c.Rows, v);
        QStringList rows;
        for (const TArgumentDetails& d : got.wDetails)
            rows << QStringLiteral("%1|%2|%3|%4|%5").arg(d.iPos).arg(d.sName, d.sType, d.sDefault, d.sValue) +
                        (d.bUseDefault ? QStringLiteral("|default") : QString());
        EXPECT_EQ(rows, c.Expected);
        EXPECT_EQ(got.iArgumentNum, c.Expected.size());
    }
    // Changed values: against the snapshot's row, or all of them when the row count differs.
    QList<TqzJobArgumentRow> rows = TwoArguments();
    EXPECT_FALSE(JobArgumentsChanged(rows, ProcedureJob(), true));
    EXPECT_TRUE(JobArgumentsChanged(rows, ProcedureJob(), false));
    rows[1].Value = Q("0.7");
    EXPECT_TRUE(JobArgumentsChanged(rows, ProcedureJob(), true));
    // A row that is no argument changes nothing.
    TqzJobValues exe = ProcedureJob();
    exe.Type = Q("EXECUTABLE");
    EXPECT_FALSE(JobArgumentsChanged({Row("", "", "", "", "gone")}, exe, true));
}

TEST_F(JobRules, TheChangeFlagsFollowTheCurrentAction)
{
    struct Case
    {
        const char* What;
        std::function<void(TqzJobValues&)> Saved;
        std::function<void(TqzJobValues&)> Current;
        TqzJobChanges Expected;
    };
    const auto none = [](TqzJobValues&) {};
    const auto block = [](TqzJobValues& v) {
        v.Type = Q("PLSQL_BLOCK");
        v.PLSQL = Q("BEGIN NULL; END;");
    };
    const auto toProgram = [](TqzJobValues& v) {
        v.RdoProcedure = false;
        v.RdoName = true;
        v.ObjObject = Q("TEA_RECALC_PROG");
    };
    const Case cases[] = {
        {"nothing", none, none, {false, false, false}},
        {"comment", none, [](TqzJobValues& v) { v.Comment = Q("c"); }, {false, false, false}},
        {"procedure", none, [](TqzJobValues& v) { v.ObjObject = Q("OTHER"); }, {false, true, true}},
        {"to package",
         none,
         [](TqzJobValues& v) {
             v.RdoProcedure = false;
             v.RdoPackage = true;
             v.ObjPackage = Q("PKG");
         },
         {false, true, true}},
        {"to program", none, toProgram, {true, true, true}},
        {"back to procedure", toProgram, none, {true, true, true}},
        {"to remote",
         none,
         [](TqzJobValues& v) {
             v.RdoProcedure = false;
             v.RdoRemote = true;
             v.Remote = Q("P@LINK");
         },
         {false, true, true}},
        {"block text",
         block,
         [](TqzJobValues& v) {
             v.Type = Q("PLSQL_BLOCK");
             v.PLSQL = Q("BEGIN NULL; NULL; END;");
         },
         {false, true, false}},
        {"block to procedure", block, none, {true, true, true}},
        {"executable file",
         [](TqzJobValues& v) {
             v.Type = Q("EXECUTABLE");
             v.File = Q("/a");
         },
         [](TqzJobValues& v) {
             v.Type = Q("EXECUTABLE");
             v.File = Q("/b");
         },
         {false, true, true}},
        {"chain",
         [](TqzJobValues& v) { v.Type = Q("CHAIN"); },
         [](TqzJobValues& v) {
             v.Type = Q("CHAIN");
             v.ObjObject = Q("C2");
         },
         {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TqzJobValues saved = ProcedureJob();
        c.Saved(saved);
        TqzJobValues current = ProcedureJob();
        c.Current(current);
        const TqzJobChanges got = JobChanges(current, saved);
        EXPECT_EQ(got.TypeChange, c.Expected.TypeChange);
        EXPECT_EQ(got.ActionChange, c.Expected.ActionChange);
        EXPECT_EQ(got.ArgInit, c.Expected.ArgInit);
    }
}

TEST_F(JobRules, CreateTextsCarryTheParameterSetOfTheValues)
{
    // At once, no arguments: the action's set without dates; ENABLE after it when ticked. The
    // editor's last line break is no part of the action.
    TqzJobValues block;
    block.PLSQL = Q("BEGIN NULL; END;\n");
    block.RunTime = Q("即時");
    block.AutoDrop = true;
    block.Enabled = true;
    EXPECT_EQ(
        S(JobCreateText(block, kOwner, kJob, {}, kNewest)),
        S(Crlf({"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'QSADMIN.J1'",
                ",job_type            => 'PLSQL_BLOCK'", ",job_action          => 'BEGIN NULL; END;'",
                ",number_of_arguments => 0", ",enabled             => FALSE", ",auto_drop           => TRUE",
                ");", Crlf({"DBMS_SCHEDULER.ENABLE(", " name             => 'QSADMIN.J1'", ");"})})));

    // A procedure with two arguments on a calendar: the qualified procedure, its dates and
    // the values by position.
    TqzJobValues procedure = ProcedureJob();
    procedure.RunTime = Q("繰返し");
    procedure.Repeat = Q("FREQ=DAILY;BYHOUR=2");
    procedure.StDate = Q("SYSTIMESTAMP");
    procedure.ClsObject = Q("TEA_BATCH_CLASS");
    procedure.Comment = Q("ポイント");
    procedure.Style = Q("LIGHTWEIGHT"); // not for an own action
    const TArgumentInf arguments = CollectJobArguments(TwoArguments(), procedure);
    EXPECT_EQ(S(JobCreateText(procedure, kOwner, kJob, arguments, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'QSADMIN.J1'",
                      ",job_type            => 'STORED_PROCEDURE'",
                      ",job_action          => 'TEASHOP.TEA_RECALC_POINTS'", ",number_of_arguments => 2",
                      ",start_date          => SYSTIMESTAMP", ",repeat_interval     => 'FREQ=DAILY;BYHOUR=2'",
                      ",job_class           => 'TEA_BATCH_CLASS'", ",enabled             => FALSE",
                      ",auto_drop           => FALSE", ",comments            => 'ポイント'", ");",
                      Value(1, "1"), Value(2, "0.5")})));

    // A program on a named schedule: program and schedule, no type, action or count; the
    // style only when one is chosen.
    TqzJobValues program = ProcedureJob();
    program.RdoProcedure = false;
    program.RdoName = true;
    program.ObjObject = Q("TEA_RECALC_PROG");
    program.RunTime = Q("スケジュール");
    program.SchSchema = Q("TEASHOP");
    program.SchObject = Q("TEA_NIGHTLY_SCHED");
    const QString plain = JobCreateText(program, kOwner, kJob, {}, kNewest);
    EXPECT_EQ(S(plain), S(Crlf({"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'QSADMIN.J1'",
                                ",program_name        => 'TEASHOP.TEA_RECALC_PROG'",
                                ",schedule_name       => 'TEASHOP.TEA_NIGHTLY_SCHED'",
                                ",enabled             => FALSE", ",auto_drop           => FALSE", ");"})));
    program.Style = Q("REGULAR");
    EXPECT_TRUE(JobCreateText(program, kOwner, kJob, {}, kNewest)
                    .contains(QStringLiteral(",job_style           => 'REGULAR'\r\n")));
}

TEST_F(JobRules, AlterTextsWriteOnlyWhatTheChangeNeedsInOrder)
{
    const TqzJobValues saved = ProcedureJob();
    const TArgumentInf two = CollectJobArguments(TwoArguments(), saved);

    // Nothing changed: no text.
    EXPECT_EQ(S(JobAlterText(saved, saved, kOwner, kJob, two, false, 2, kNewest)), "");

    // Only the enabled box: one DISABLE.
    TqzJobValues enabled = saved;
    enabled.Enabled = true;
    EXPECT_EQ(S(JobAlterText(saved, enabled, kOwner, kJob, two, false, 2, kNewest)),
              S(Crlf({Crlf({"DBMS_SCHEDULER.DISABLE(", " name             => 'QSADMIN.J1'", ");"})})));

    // Only a value in the grid: every collected argument set again, nothing else.
    QList<TqzJobArgumentRow> rows = TwoArguments();
    rows[1].Value = Q("0.7");
    const TArgumentInf edited = CollectJobArguments(rows, saved);
    EXPECT_EQ(S(JobAlterText(saved, saved, kOwner, kJob, edited, JobArgumentsChanged(rows, saved, true), 2,
                             kNewest)),
              S(Crlf({Value(1, "1"), Value(2, "0.7")})));

    // Another procedure: the old positions reset, the action and count, the new values.
    TqzJobValues other = saved;
    other.ObjObject = Q("TEA_OTHER");
    const TArgumentInf one = CollectJobArguments({Row("P_X", "VARCHAR2", "", "v")}, other);
    EXPECT_EQ(S(JobAlterText(other, saved, kOwner, kJob, one, true, 2, kNewest)),
              S(Crlf({Reset(1), Reset(2), Attr(saJOB_ACTION, "TEASHOP.TEA_OTHER"),
                      IntAttributeSQL(kOwner, kJob, saNUMBER_OF_ARGUMENTS, 1), Value(1, "v")})));

    // Procedure to program: resets, the type and action cleared where set, the count null,
    // the program, its values.
    TqzJobValues program = saved;
    program.RdoProcedure = false;
    program.RdoName = true;
    program.ObjObject = Q("TEA_RECALC_PROG");
    const TArgumentInf programArgs = CollectJobArguments({Row("P_CUSTOMER_ID", "NUMBER", "", "3")}, program);
    QStringList expected{Reset(1), Reset(2)};
    expected << ClearIfSet("vJobType", "JOB_TYPE", saJOB_TYPE)
             << ClearIfSet("vJobAction", "JOB_ACTION", saJOB_ACTION) << Null(saNUMBER_OF_ARGUMENTS)
             << Attr(saPROGRAM_NAME, "TEASHOP.TEA_RECALC_PROG") << Value(1, "3");
    EXPECT_EQ(S(JobAlterText(program, saved, kOwner, kJob, programArgs, true, 2, kNewest)),
              S(Crlf(expected)));

    // And back: the program cleared where set, then type, action and count.
    expected = QStringList{Reset(1)};
    expected << ClearIfSet("vPgNm", "PROGRAM_NAME", saPROGRAM_NAME) << Attr(saJOB_TYPE, "STORED_PROCEDURE")
             << Attr(saJOB_ACTION, "TEASHOP.TEA_RECALC_POINTS")
             << IntAttributeSQL(kOwner, kJob, saNUMBER_OF_ARGUMENTS, 2) << Value(1, "1") << Value(2, "0.5");
    EXPECT_EQ(S(JobAlterText(saved, program, kOwner, kJob, two, true, 1, kNewest)), S(Crlf(expected)));

    // 繰返し to スケジュール: the calendar's attributes cleared, then the schedule.
    TqzJobValues repeat = saved;
    repeat.RunTime = Q("繰返し");
    repeat.Repeat = Q("FREQ=DAILY");
    repeat.StDate = Q("SYSTIMESTAMP");
    TqzJobValues schedule = saved;
    schedule.RunTime = Q("スケジュール");
    schedule.SchSchema = Q("TEASHOP");
    schedule.SchObject = Q("TEA_NIGHTLY_SCHED");
    EXPECT_EQ(S(JobAlterText(schedule, repeat, kOwner, kJob, two, false, 2, kNewest)),
              S(Crlf({Null(saREPEAT_INTERVAL), Null(saSTART_DATE), Null(saEND_DATE),
                      Attr(saSCHEDULE_NAME, "TEASHOP.TEA_NIGHTLY_SCHED")})));

    // 即時 to 繰返し: all the calendar's attributes; an empty end date is not written.
    EXPECT_EQ(S(JobAlterText(repeat, saved, kOwner, kJob, two, false, 2, kNewest)),
              S(Crlf({Attr(saREPEAT_INTERVAL, "FREQ=DAILY"),
                      ExprAttributeSQL(kOwner, kJob, saSTART_DATE, "SYSTIMESTAMP")})));
}

} // namespace
