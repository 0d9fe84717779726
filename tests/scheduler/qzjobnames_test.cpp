// The dispatcher over every statement kind, names that only quoting keeps in their place, and
// passwords as the preview and the log show them.

#include "jobtestutil.h"

#include "common/qzoption.h"
#include "common/qzsub.h"
#include "shell/ddlscript.h"
#include "sqltext/lexer/sqllexer.h"
#include "support/hostilenames.h"

#include <gtest/gtest.h>

namespace {

// One object of every kind, every owner and name field holding `name`; the loaded state
// differs in every compared field, so the alterations write their calls.
TJobStructure Full(const QString& name)
{
    // Each list holds one entry, and the matching Old list holds the state that entry is compared
    // with. Most records are filled by position, so a change in the order of their fields must be
    // followed here.
    TJobStructure s;
    // Two arguments, one with a name and one without, so that builders meet both cases. The
    // leading 2 is the count and must agree with the number of details.
    TArgumentInf arguments{2, {{1, name, "VARCHAR2", "d", "v"}, {2, "", "NUMBER", "", "w"}}};

    TJobInf job;
    job.sSchema = job.sObject = job.sClsSchema = job.sClsObject = job.sPgSchema = job.sPgObject = name;
    job.sQueSchema = job.sQueObject = job.sQueAgent = job.sFWSchema = job.sFWObject = name;
    job.sSchSchema = job.sSchObject = name;
    job.wJobType = typSTORED_PROCEDURE;
    job.wAction.wActionType = actSTORED_PROCEDURE;
    job.wAction.sSchema = job.wAction.sPackage = job.wAction.sObject = name;
    // The new job is started by a queue event and the old one by a named schedule, so the
    // alteration has to switch between two kinds of timing.
    job.wRunTimeType = rttQUE;
    job.sCond = QStringLiteral("1 = 1");
    job.bEnabled = true;
    // These flags mark type, action and arguments as changed, apart from any comparison with the
    // old record.
    job.bTypeChange = job.bActionChange = job.bArgUpd = true;
    job.wArgument = arguments;
    // Copied after every field is set, so the old job differs in just the four fields changed
    // below.
    TJobInf oldJob = job;
    oldJob.wRunTimeType = rttSCHEDULE;
    oldJob.bEnabled = false;
    oldJob.sClsObject.clear();
    // Lowers only the count; both details stay in the list. Old and new then have one and two
    // arguments.
    oldJob.wArgument.iArgumentNum = 1;
    s.JobInf << job;
    s.JobInfOld << oldJob;

    TJobClassInf jobClass{name,           name, QStringLiteral("R"), QStringLiteral("S"),
                          lvLOGGING_RUNS, 1,    QStringLiteral("c")};
    s.JobClassInf << jobClass;
    // Schema and object match the new class, because they identify what is altered. The remaining
    // fields differ.
    s.JobClassInfOld << TJobClassInf{name, name, {}, {}, lvLOGGING_OFF, 0, {}};

    TProgramInf program;
    program.sSchema = program.sObject = name;
    program.wJobType = typSTORED_PROCEDURE;
    program.wAction = job.wAction;
    program.bEnabled = true;
    program.bTypeChange = program.bArgInit = true;
    program.wArgument = arguments;
    s.ProgramInf << program;
    // Old and new program are the same record, so comparing their fields finds nothing. The change
    // is carried by bTypeChange and bArgInit.
    s.ProgramInfOld << program;

    TScheduleInf schedule;
    schedule.sSchema = schedule.sObject = schedule.sQueSchema = schedule.sQueObject = schedule.sQueAgent =
        name;
    schedule.sFWSchema = schedule.sFWObject = name;
    schedule.wRunTimeType = rttQUE;
    schedule.sCond = QStringLiteral("1 = 1");
    s.ScheduleInf << schedule;
    TScheduleInf oldSchedule = schedule;
    // Both kinds of schedule start on an event, one from a queue and one from a file watcher, so
    // the alteration has to replace the event source.
    oldSchedule.wRunTimeType = rttFILEWATCHER;
    s.ScheduleInfOld << oldSchedule;

    s.CredentialsInf << TCredentialInf{
        name, name, name, QStringLiteral("pw"), QStringLiteral("SYSDBA"), name, true, QStringLiteral("c")};
    // The old credential has no user name, password or comment and is disabled, which makes each
    // of these a change.
    s.CredentialsInfOld << TCredentialInf{name, name, {}, {}, {}, {}, false, {}};

    s.FileWatcherInf << TFileWatcherInf{name,
                                        name,
                                        QStringLiteral("/d"),
                                        QStringLiteral("f"),
                                        name,
                                        name,
                                        name,
                                        name,
                                        1,
                                        QStringLiteral("0 0:1:0"),
                                        false,
                                        true,
                                        QStringLiteral("c")};
    s.FileWatcherInfOld << TFileWatcherInf{name, name, {}, {}, {}, {}, {}, {}, 0, {}, true, false, {}};

    s.DBConnectInf << TDBConnectInf{
        name, name, name, name, QStringLiteral("orcl"), true, QStringLiteral("c")};
    s.DBConnectInfOld << TDBConnectInf{name, name, {}, {}, {}, true, {}};

    // The leading 1 is the member count and goes with the single detail that follows.
    TMemberInf members{1, {{name, name, name, name}}};
    s.GroupInf << TGroupInf{name, name, QStringLiteral("DB_DEST"), members, true, QStringLiteral("c")};
    // The old group has no members, so the alteration has one to add. That is why its entry in
    // kHeads is ADD_GROUP_MEMBER.
    s.GroupInfOld << TGroupInf{name, name, QStringLiteral("DB_DEST"), {}, false, {}};

    s.ChainInf << TChainInf{name, name, QStringLiteral("0 0:1:0"), QStringLiteral("c"), true};
    s.ChainInfOld << TChainInf{name, name, {}, {}, false};

    s.ChainRuleInf << TChainRuleInf{name, name, name, name, QStringLiteral("TRUE"), QStringLiteral("END"),
                                    {}};
    // Identical old and new rules are enough here, since the alteration text of a rule is expected
    // to be empty in any case.
    s.ChainRuleInfOld = s.ChainRuleInf;

    TChainStepInf step;
    step.sSchema = step.sObject = step.sCreSchema = step.sCreObject = step.sDesSchema = step.sDesObject =
        name;
    step.sJobSchema = step.sJobObject = step.sProgramSchema = step.sProgramObject = name;
    step.sEventScheduleSchema = step.sEventScheduleObject = step.sChainSchema = step.sChainObject = name;
    step.sStepType = QStringLiteral("PROGRAM");
    step.sState = QStringLiteral("SUCCEEDED");
    step.bSkip = true;
    s.ChainStepInf << step;
    // A default-constructed step: even its names are empty, so every field filled above differs
    // from it.
    s.ChainStepInfOld << TChainStepInf{};

    // The run options hold one step with its state, from which the chain run builds the step list
    // its text begins with.
    s.RunChainOption = {name, name, false, true, name, {{name, QStringLiteral("FAILED"), 1}}};
    return s;
}

// What is left of a statement when the contents of literals and quoted names are ignored. Two
// texts with equal shapes have the same structure, whatever names they carry.
struct TokenShape
{
    // Holds an entry for each token that is not trivia, literals included. A literal broken in two
    // by a stray quote therefore shows up as a longer list.
    QList<SqlTokenKind> kinds;
    QStringList words; // the text of every token that is not a literal or quoted name
};

TokenShape Shape(const QString& text)
{
    TokenShape shape;
    for (const SqlToken& token : LexSql(text)) {
        // Trivia is left out, so differences in spacing do not count. A name that turned the rest
        // of a line into a comment would still be noticed, because the tokens after it would be
        // gone.
        if (token.isTrivia())
            continue;
        shape.kinds << token.kind;
        // The kind of a literal or quoted name is already recorded above; only its text is held
        // back, as that is where the plain and the hostile name differ.
        if (token.kind != SqlTokenKind::String && token.kind != SqlTokenKind::QuotedIdentifier)
            shape.words << text.mid(token.start, token.length);
    }
    return shape;
}

// The first line of every kind's text for the full structure (newest version).
const char* const kHeads[] = {
    "DBMS_SCHEDULER.CREATE_JOB(",
    "DBMS_SCHEDULER.CREATE_JOB_CLASS(",
    "DBMS_SCHEDULER.CREATE_PROGRAM(",
    "DBMS_SCHEDULER.CREATE_EVENT_SCHEDULE(",
    "DBMS_CREDENTIAL.CREATE_CREDENTIAL(",
    "DBMS_SCHEDULER.CREATE_FILE_WATCHER(",
    "DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(",
    "DBMS_SCHEDULER.CREATE_GROUP(",
    "DBMS_SCHEDULER.create_chain(",
    "DBMS_SCHEDULER.DEFINE_CHAIN_RULE(",
    "DBMS_SCHEDULER.DEFINE_CHAIN_STEP(",
    "DBMS_SCHEDULER.RESET_JOB_ARGUMENT_VALUE(",
    "DBMS_SCHEDULER.RESET_JOB_ARGUMENT_VALUE(",
    "DBMS_SCHEDULER.SET_ATTRIBUTE(",
    "DBMS_SCHEDULER.DISABLE(",
    "DBMS_SCHEDULER.SET_ATTRIBUTE_NULL(",
    "DBMS_CREDENTIAL.UPDATE_CREDENTIAL(",
    "DBMS_SCHEDULER.SET_ATTRIBUTE(",
    "DBMS_SCHEDULER.DISABLE(",
    "DBMS_SCHEDULER.ADD_GROUP_MEMBER(",
    "DBMS_SCHEDULER.SET_ATTRIBUTE(",
    "",
    "DBMS_SCHEDULER.ALTER_CHAIN(",
    "DBMS_SCHEDULER.ALTER_RUNNING_CHAIN(",
    "DBMS_SCHEDULER.DROP_JOB(",
    "DBMS_SCHEDULER.DROP_JOB_CLASS(",
    "DBMS_SCHEDULER.DROP_PROGRAM(",
    "DBMS_SCHEDULER.DROP_SCHEDULE(",
    "DBMS_CREDENTIAL.DROP_CREDENTIAL(",
    "DBMS_SCHEDULER.DROP_FILE_WATCHER(",
    "DBMS_SCHEDULER.DROP_DATABASE_DESTINATION(",
    "DBMS_SCHEDULER.DROP_GROUP(",
    "DBMS_SCHEDULER.DROP_CHAIN(",
    "DBMS_SCHEDULER.DROP_CHAIN_RULE(",
    "DBMS_SCHEDULER.DROP_CHAIN_STEP(",
    "DBMS_SCHEDULER.RUN_JOB(",
    "wStepList := sys.scheduler$_step_type_list(",
    "DBMS_SCHEDULER.STOP_JOB(",
    "DBMS_SCHEDULER.STOP_JOB(",
    "DBMS_SCHEDULER.STOP_JOB(",
    "DBMS_SCHEDULER.ENABLE(",
    "DBMS_CREDENTIAL.ENABLE_CREDENTIAL(",
    "DBMS_SCHEDULER.DISABLE(",
    "DBMS_CREDENTIAL.DISABLE_CREDENTIAL(",
};
// The table is indexed by kind minus sqlCreateJob, so it needs one entry per kind from there on,
// in enum order. The assertion catches a wrong count but not a wrong order.
static_assert(std::size(kHeads) == kJobSQLTypeCount - sqlCreateJob);

class JobNames : public testing::Test
{
protected:
    // The names are expected with quotes only where they need them, so the global option has to be
    // off.
    void SetUp() override { AppOption.UseLowerName = false; }
};

TEST_F(JobNames, EveryKindIsBuiltByItsOwnBuilder)
{
    const TJobStructure job = Full(QStringLiteral("PLAIN"));
    // The kinds below sqlCreateJob are queries and the rest are package calls, so one loop over
    // the numbers covers the whole dispatcher.
    for (int kind = 0; kind < kJobSQLTypeCount; ++kind) {
        const QString text = GetJobSQL(TJobSQLType(kind), job, kNewest);
        SCOPED_TRACE(testing::Message() << "kind " << kind << ": " << S(text));
        if (kind < sqlCreateJob) {
            EXPECT_TRUE(text.startsWith(QStringLiteral(" SELECT ")));
            continue;
        }
        const QString head = Q(kHeads[kind - sqlCreateJob]);
        if (head.isEmpty()) {
            EXPECT_TRUE(text.isEmpty()); // a chain rule is dropped and defined again instead
            continue;
        }
        // Including the line end in the comparison makes sure the first line holds the opening of
        // the call and nothing more.
        EXPECT_TRUE(text.startsWith(head + QStringLiteral("\r\n")));
        // Wrapped as the windows run it, a whole anonymous block: every call closed.
        EXPECT_TRUE(text.endsWith(QStringLiteral(");\r\n")) || text.endsWith(QStringLiteral(");\r\n\r\n")));
        // PLAIN and the other values set in Full contain no parentheses, so the counts compare the
        // ones the builders wrote themselves.
        EXPECT_EQ(text.count(QLatin1Char('(')), text.count(QLatin1Char(')')));
    }
}

TEST_F(JobNames, ANameCanNeverChangeAStatement)
{
    // For every kind that writes names: the text with a hostile name has the tokens of the text
    // with a plain name, the literals aside, and holds the name as QuoteIdentifier writes it.
    for (const int version : kVersions) {
        const TJobStructure plainJob = Full(QStringLiteral("PLAIN"));
        for (const HostileName& h : kHostileNames) {
            const TJobStructure hostileJob = Full(h.name());
            QString quotedInLiteral = h.quoted();
            // The name is quoted twice over, first as an identifier and then as part of a string
            // literal. A name a'b becomes "a'b" and then "a''b", which is the form to look for in
            // the text.
            quotedInLiteral.replace(QLatin1Char('\''), QStringLiteral("''"));
            for (int kind = sqlCreateJob; kind < kJobSQLTypeCount; ++kind) {
                // The alteration of a chain rule gives no text, so there would be nothing to
                // compare.
                if (kind == sqlAlterChainRule)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << "kind " << kind << ", version " << version << ", name " << h.Name);
                const QString plain = GetJobSQL(TJobSQLType(kind), plainJob, version);
                const QString hostile = GetJobSQL(TJobSQLType(kind), hostileJob, version);
                // Two empty texts would have equal shapes, so the comparison below means something
                // only after this check.
                ASSERT_FALSE(plain.isEmpty());
                // Both texts are wrapped in a block before they are split into tokens, so a name
                // that swallowed the end of its statement would also swallow END and change the
                // lists.
                const TokenShape a = Shape(QStringLiteral("BEGIN ") + plain + QStringLiteral(" END;"));
                const TokenShape b = Shape(QStringLiteral("BEGIN ") + hostile + QStringLiteral(" END;"));
                EXPECT_EQ(a.kinds, b.kinds);
                EXPECT_EQ(a.words, b.words);
                // Equal shapes alone would also be reached by a builder that dropped or altered
                // characters of the name. This requires the full name to be there.
                EXPECT_TRUE(hostile.contains(quotedInLiteral)) << S(hostile);
            }
        }
    }
}

TEST_F(JobNames, PasswordsAreMaskedWhereverTheStatementIsShown)
{
    TJobStructure job = Full(QStringLiteral("C"));
    // The apostrophe is written doubled, as 'Secret''1'. A mask that took the first of the two
    // quotes for the end of the literal would leave the rest of the password visible.
    job.CredentialsInf[0].sPassword = QStringLiteral("Secret'1");
    // The old password differs from the new one, so the alteration has a reason to write it.
    job.CredentialsInfOld[0].sPassword = QStringLiteral("Old");
    for (const int version : kVersions) {
        for (const TJobSQLType kind : {sqlCreateCredentials, sqlAlterCredentials}) {
            const QString text = GetJobSQL(kind, job, version);
            SCOPED_TRACE(S(text));
            // The statement that runs carries the password; what is shown does not.
            ASSERT_TRUE(text.contains(QStringLiteral("'Secret''1'")));
            const QString shown = MaskSecrets(text);
            EXPECT_FALSE(shown.contains(QStringLiteral("Secret")));
            EXPECT_TRUE(shown.contains(QStringLiteral("'********'")));
            // The mask has a fixed width, so it does not give away the length of the password. It
            // must appear once, since a second one would mean that some other literal was masked.
            EXPECT_EQ(shown.count(QStringLiteral("********")), 1);
            // Nothing else of the text changes.
            EXPECT_EQ(S(QString(shown).replace(QStringLiteral("'********'"), QStringLiteral("'Secret''1'"))),
                      S(text));
        }
    }
}

TEST_F(JobNames, TheLowerNameOptionQuotesEveryName)
{
    TJobStructure job;
    job.JobInf << TJobInf{};
    job.JobInf[0].sSchema = QStringLiteral("BATCH");
    job.JobInf[0].sObject = QStringLiteral("J");
    AppOption.UseLowerName = true;
    // The text has to be built while the option is on; the check can wait until it is off again.
    const QString text = GetJobSQL(sqlDropJob, job, kNewest);
    AppOption.UseLowerName = false;
    EXPECT_TRUE(text.contains(QStringLiteral(" job_name          => '\"BATCH\".\"J\"'"))) << S(text);
}

} // namespace
