// Attribute names and the single package calls the creation and alteration texts are made of.

#include "jobtestutil.h"

#include "common/qzoption.h"

#include <gtest/gtest.h>

namespace {

// Checks the text of single DBMS_SCHEDULER and DBMS_CREDENTIAL calls by comparing complete
// strings, so spacing, quoting, commas and line ends all count. The tests call the fragment
// builders directly and need no database. Expected texts are listed line by line and joined by
// Crlf, which ends lines with CR LF as the builders do. The shared state is the global
// AppOption.UseLowerName, which changes how owner and object names are written, so it is switched
// off before each test.
class JobFragment : public testing::Test
{
protected:
    // The option is global to the process. If a test left it on, 'BATCH.NIGHTLY' would come out
    // with double quotes inside and the exact comparisons would fail.
    void SetUp() override { AppOption.UseLowerName = false; }
};

TEST_F(JobFragment, AttributeNames)
{
    // Two enum members lead to the same attribute text, one for the object itself and one for a
    // chain step. ChainStepCalls uses the step member.
    EXPECT_EQ(S(GetSchedulerAttributeName(saCREDENTIAL_NAME)), "CREDENTIAL_NAME");
    EXPECT_EQ(S(GetSchedulerAttributeName(saSTEP_CREDENTIAL_NAME)), "CREDENTIAL_NAME");
    EXPECT_EQ(S(GetSchedulerAttributeName(saDURATION)), "DURATION");
    EXPECT_EQ(S(GetSchedulerAttributeName(saWINDOWS_DOMAIN)), "WINDOWS_DOMAIN");
    EXPECT_EQ(S(GetSchedulerAttributeName(saALLOW_RUNS_IN_RESTRICTED_MODE)), "ALLOW_RUNS_IN_RESTRICTED_MODE");
    EXPECT_EQ(S(GetSchedulerAttributeName(saSTORE_OUTPUT)), "STORE_OUTPUT");
    EXPECT_EQ(S(GetSchedulerAttributeName(saJOB_ALL_EVENTS)), "JOB_ALL_EVENTS");
    EXPECT_EQ(S(GetSchedulerAttributeName(saJOB_SUCCEEDED)), "JOB_SUCCEEDED");
    EXPECT_EQ(S(GetSchedulerAttributeName(saDETACHED)), "DETACHED");
    EXPECT_EQ(S(GetSchedulerAttributeName(saDESTINATION_NAME)), "DESTINATION_NAME");
    EXPECT_EQ(S(GetSchedulerAttributeName(saPASSWORD)), "PASSWORD");
    // Every member has a name, and only 4 and 65 share one.
    QStringList names;
    // Casting each integer from 0 up works as long as the enum has no gaps and
    // kSchedulerAttributeCount stays one past its last member.
    for (int i = 0; i < kSchedulerAttributeCount; ++i)
        names << GetSchedulerAttributeName(TSchedulerAttribute(i));
    // The literal 79 pins the size of the enum on purpose. A new attribute means raising this
    // number and the 78 below, unless its name repeats an existing one.
    EXPECT_EQ(names.size(), 79);
    // A null QString compares equal to an empty one, so this catches an attribute with either kind
    // of missing name.
    EXPECT_FALSE(names.contains(QString()));
    // Removes repeats in place, so the count of all names has to be checked before this: 79 names
    // less one repeat leaves 78.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 78);
}

TEST_F(JobFragment, SetAttributeCalls)
{
    // The text form puts the value in a string literal, which keeps the semicolon inside the
    // calendar string from ending the call. Owner and object share one literal, joined by a dot.
    EXPECT_EQ(S(TextAttributeSQL("BATCH", "NIGHTLY", saREPEAT_INTERVAL, "FREQ=DAILY;BYHOUR=2")),
              S(Crlf({"DBMS_SCHEDULER.SET_ATTRIBUTE(", " NAME      =>  'BATCH.NIGHTLY'",
                      ",ATTRIBUTE =>  'REPEAT_INTERVAL'", ",VALUE     =>  'FREQ=DAILY;BYHOUR=2'", ");"})));
    // The expression form writes the value without quotes, so the database evaluates it. Quoted,
    // SYSTIMESTAMP + 1 would be a piece of text instead of a date.
    EXPECT_EQ(S(ExprAttributeSQL("BATCH", "NIGHTLY", saSTART_DATE, "SYSTIMESTAMP + 1")),
              S(Crlf({"DBMS_SCHEDULER.SET_ATTRIBUTE(", " NAME      =>  'BATCH.NIGHTLY'",
                      ",ATTRIBUTE =>  'START_DATE'", ",VALUE     =>  SYSTIMESTAMP + 1", ");"})));
    // An event needs both its condition and its queue in one call, hence the second literal in
    // VALUE2.
    EXPECT_EQ(S(TextPairAttributeSQL("BATCH", "NIGHTLY", saEVENT_SPEC, "tab.user_data.n = 1", "O.Q, A")),
              S(Crlf({"DBMS_SCHEDULER.SET_ATTRIBUTE(", " NAME      =>  'BATCH.NIGHTLY'",
                      ",ATTRIBUTE =>  'EVENT_SPEC'", ",VALUE     =>  'tab.user_data.n = 1'",
                      ",VALUE2    =>  'O.Q, A'", ");"})));
    // 5000000000 is above 2147483647, the largest signed 32-bit integer, so the value must stay 64
    // bits wide all the way into the text.
    EXPECT_EQ(S(IntAttributeSQL("BATCH", "W", saMIN_FILE_SIZE, 5000000000LL)),
              S(Crlf({"DBMS_SCHEDULER.SET_ATTRIBUTE(", " NAME      =>  'BATCH.W'",
                      ",ATTRIBUTE =>  'MIN_FILE_SIZE'", ",VALUE     =>  5000000000", ");"})));
    // Clearing an attribute goes through a different procedure, which takes no VALUE line.
    EXPECT_EQ(S(NullAttributeSQL("BATCH", "NIGHTLY", saEND_DATE)),
              S(Crlf({"DBMS_SCHEDULER.SET_ATTRIBUTE_NULL(", " NAME      =>  'BATCH.NIGHTLY'",
                      ",ATTRIBUTE =>  'END_DATE'", ");"})));
    // True and false differ only in the fourth line.
    const QStringList on = BoolAttributeSQL("BATCH", "J", saAUTO_DROP, true).split(QStringLiteral("\r\n"));
    const QStringList off = BoolAttributeSQL("BATCH", "J", saAUTO_DROP, false).split(QStringLiteral("\r\n"));
    // The loop indexes both lists by the size of the first, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(on.size(), off.size());
    for (qsizetype i = 0; i < on.size(); ++i) {
        // Counting from 0, the lines are the call, NAME, ATTRIBUTE, VALUE and the closing bracket,
        // so VALUE is index 3. The final CR LF adds an empty sixth element, which is equal in both
        // lists.
        if (i == 3) {
            EXPECT_EQ(S(on[i]), ",VALUE     =>  TRUE");
            EXPECT_EQ(S(off[i]), ",VALUE     =>  FALSE");
        } else {
            EXPECT_EQ(on[i], off[i]);
        }
    }
}

TEST_F(JobFragment, EmptyValues)
{
    // With owner and name both empty the dot is left out too, giving '' and not '.'.
    EXPECT_TRUE(TextAttributeSQL("", "", saCOMMENTS, "").contains(QStringLiteral(" NAME      =>  ''\r\n")));
    // An empty text value still gets its quotes, so the call stays well formed. Oracle reads '' as
    // null.
    EXPECT_TRUE(TextAttributeSQL("A", "B", saCOMMENTS, "").contains(QStringLiteral(",VALUE     =>  ''\r\n")));
    // The unquoted value leaves nothing after the arrow; the database rejects the call.
    EXPECT_TRUE(ExprAttributeSQL("A", "B", saSTART_DATE, "").contains(QStringLiteral(",VALUE     =>  \r\n")));
    // Argument values follow the text form: quoted even when empty.
    EXPECT_TRUE(
        JobArgumentValueSQL("A", "B", 1, "").contains(QStringLiteral(",ARGUMENT_VALUE    =>  ''\r\n")));
}

TEST_F(JobFragment, ArgumentCalls)
{
    // The apostrophe in it's is doubled to stay inside the literal, while the position is written
    // as a bare number.
    EXPECT_EQ(S(JobArgumentValueSQL("BATCH", "J", 2, "it's")),
              S(Crlf({"DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE(", " JOB_NAME          =>  'BATCH.J'",
                      ",ARGUMENT_POSITION =>  2", ",ARGUMENT_VALUE    =>  'it''s'", ");"})));
    // A reset names the argument by position alone and carries no value.
    EXPECT_EQ(S(ResetJobArgumentValueSQL("BATCH", "J", 3)),
              S(Crlf({"DBMS_SCHEDULER.RESET_JOB_ARGUMENT_VALUE(", " JOB_NAME          =>  'BATCH.J'",
                      ",ARGUMENT_POSITION =>  3", ");"})));
    // An empty argument name becomes the keyword NULL, not an empty literal. The argument is then
    // known by its position.
    EXPECT_EQ(S(DefineProgramArgumentSQL("BATCH", "P", "", 1, "VARCHAR2", "x")),
              S(Crlf({"DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(", " PROGRAM_NAME      =>  'BATCH.P'",
                      ",ARGUMENT_NAME     =>  NULL", ",ARGUMENT_POSITION =>  1",
                      ",ARGUMENT_TYPE     =>  'VARCHAR2'", ",DEFAULT_VALUE     =>  'x'",
                      ",OUT_ARGUMENT      =>  FALSE", ");"})));
    // The name is only escaped as a literal, O'NEIL to 'O''NEIL', with no double quotes added. The
    // empty default is written as '', so the line is still there.
    EXPECT_EQ(S(DefineProgramArgumentSQL("BATCH", "P", "O'NEIL", 1, "VARCHAR2", "")),
              S(Crlf({"DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(", " PROGRAM_NAME      =>  'BATCH.P'",
                      ",ARGUMENT_NAME     =>  'O''NEIL'", ",ARGUMENT_POSITION =>  1",
                      ",ARGUMENT_TYPE     =>  'VARCHAR2'", ",DEFAULT_VALUE     =>  ''",
                      ",OUT_ARGUMENT      =>  FALSE", ");"})));
    // Having no default is a separate builder that leaves out the DEFAULT_VALUE line. Passing an
    // empty default to the other builder would declare one.
    EXPECT_EQ(S(DefineProgramArgumentNoDefaultSQL("BATCH", "P", "N", 4, "NUMBER")),
              S(Crlf({"DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(", " PROGRAM_NAME      =>  'BATCH.P'",
                      ",ARGUMENT_NAME     =>  'N'", ",ARGUMENT_POSITION =>  4",
                      ",ARGUMENT_TYPE     =>  'NUMBER'", ",OUT_ARGUMENT      =>  FALSE", ");"})));
    EXPECT_EQ(S(DropProgramArgumentSQL("BATCH", "P", 1)),
              S(Crlf({"DBMS_SCHEDULER.DROP_PROGRAM_ARGUMENT(", " PROGRAM_NAME      =>  'BATCH.P'",
                      ",ARGUMENT_POSITION =>  1", ");"})));
}

TEST_F(JobFragment, CredentialCalls)
{
    // Credentials are changed through their own package, with CREDENTIAL_NAME in place of NAME and
    // a wider column before the arrows.
    EXPECT_EQ(S(TextCredentialAttributeSQL("BATCH", "C", saUSERNAME, "scott")),
              S(Crlf({"DBMS_CREDENTIAL.UPDATE_CREDENTIAL(", " CREDENTIAL_NAME =>  'BATCH.C'",
                      ",ATTRIBUTE       =>  'USERNAME'", ",VALUE           =>  'scott'", ");"})));
    // Unquoted, NULL is the keyword. In the text form it would become a password of four letters.
    EXPECT_EQ(S(ExprCredentialAttributeSQL("BATCH", "C", saPASSWORD, "NULL")),
              S(Crlf({"DBMS_CREDENTIAL.UPDATE_CREDENTIAL(", " CREDENTIAL_NAME =>  'BATCH.C'",
                      ",ATTRIBUTE       =>  'PASSWORD'", ",VALUE           =>  NULL", ");"})));
}

TEST_F(JobFragment, ChainStepCalls)
{
    // The last argument chooses the parameter: true writes CHAR_VALUE as text, false writes VALUE
    // as it stands. Empty text becomes the keyword NULL, and the step name keeps its lower case.
    EXPECT_EQ(S(ChainStepAttributeSQL("BATCH", "CH", "step1", saSTEP_CREDENTIAL_NAME, "", true)),
              S(Crlf({"DBMS_SCHEDULER.ALTER_CHAIN(", " CHAIN_NAME      =>  'BATCH.CH'",
                      ",STEP_NAME       =>  'step1'", ",ATTRIBUTE       =>  'CREDENTIAL_NAME'",
                      ",CHAR_VALUE      =>  NULL", ");"})));
    EXPECT_EQ(
        S(ChainStepAttributeSQL("BATCH", "CH", "S1", saDESTINATION_NAME, "D'1", true)),
        S(Crlf({"DBMS_SCHEDULER.ALTER_CHAIN(", " CHAIN_NAME      =>  'BATCH.CH'", ",STEP_NAME       =>  'S1'",
                ",ATTRIBUTE       =>  'DESTINATION_NAME'", ",CHAR_VALUE      =>  'D''1'", ");"})));
    // The raw form copies the value with its case, and PL/SQL accepts True as the boolean in any
    // case.
    EXPECT_EQ(
        S(ChainStepAttributeSQL("BATCH", "CH", "S1", saSKIP, "True", false)),
        S(Crlf({"DBMS_SCHEDULER.ALTER_CHAIN(", " CHAIN_NAME      =>  'BATCH.CH'", ",STEP_NAME       =>  'S1'",
                ",ATTRIBUTE       =>  'SKIP'", ",VALUE           =>  True", ");"})));

    TJobStructure job;
    for (const char* name : {"S1", "s2", "S3"}) {
        TChainStepInf step;
        step.sObject = Q(name);
        // Only S1 gets BATCH and J; s2 and S3 get OTHER and K. The expected 'BATCH.J' therefore
        // shows that the job name is taken from the first step in the list.
        step.sJobSchema = Q(name[0] == 'S' && name[1] == '1' ? "BATCH" : "OTHER");
        step.sJobObject = Q(name[1] == '1' ? "J" : "K");
        job.ChainStepInf << step;
    }
    // All step names go into one literal, separated by a comma and a space. The lower-case s2 gets
    // double quotes even with the option off, since an unquoted name is folded to upper case.
    EXPECT_EQ(S(RunningChainStepAttributeSQL(job, saPAUSE, "TRUE", false)),
              S(Crlf({"DBMS_SCHEDULER.ALTER_RUNNING_CHAIN(", " JOB_NAME        =>  'BATCH.J'",
                      ",STEP_NAME       =>  'S1, \"s2\", S3'", ",ATTRIBUTE       =>  'PAUSE'",
                      ",VALUE           =>  TRUE", ");"})));
}

TEST_F(JobFragment, GroupMemberCalls)
{
    // The member list is one literal and passes through unchanged, commas and @ signs included.
    EXPECT_EQ(S(AddGroupMemberSQL("SYS", "G", "C1@D1,D2")),
              S(Crlf({"DBMS_SCHEDULER.ADD_GROUP_MEMBER(", " GROUP_NAME  =>  'SYS.G'",
                      ",MEMBER      =>  'C1@D1,D2'", ");"})));
    EXPECT_EQ(S(RemoveGroupMemberSQL("SYS", "G", "A,B")),
              S(Crlf({"DBMS_SCHEDULER.REMOVE_GROUP_MEMBER(", " GROUP_NAME  =>  'SYS.G'",
                      ",MEMBER      =>  'A,B'", ");"})));
}

TEST_F(JobFragment, AFragmentAddedToAListIsFollowedByAnEmptyLine)
{
    // The fragment already ends its own last line, so the line end Crlf adds produces the empty
    // line that separates it from the next call.
    const QString fragment = NullAttributeSQL("A", "B", saEND_DATE);
    EXPECT_TRUE(fragment.endsWith(QStringLiteral(");\r\n")));
    EXPECT_TRUE(Crlf({fragment}).endsWith(QStringLiteral(");\r\n\r\n")));
}

TEST_F(JobFragment, QualifiedNamesFollowTheLowerNameOption)
{
    // The option is read while the text is built, so it must be on before the call. It goes off
    // again before the check, leaving the global clean either way.
    AppOption.UseLowerName = true;
    const QString text = TextAttributeSQL("BATCH", "NIGHTLY", saCOMMENTS, "x");
    AppOption.UseLowerName = false;
    // Owner and object are quoted separately with the dot between them, even though upper-case
    // names would not need it.
    EXPECT_TRUE(text.contains(QStringLiteral(" NAME      =>  '\"BATCH\".\"NIGHTLY\"'\r\n"))) << S(text);
}

} // namespace
