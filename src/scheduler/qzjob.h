#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The scheduler statement library: one entry, GetJobSQL, turns a description of scheduler
// objects and a statement kind into the text of a query on the scheduler views or of calls of
// DBMS_SCHEDULER and DBMS_CREDENTIAL. It touches no connection and keeps no state.

// The statement kinds; the ordinal is what windows store and pass.
enum TJobSQLType {
    sqlSelListJob,
    sqlSelListJobCls,
    sqlSelListProgram,
    sqlSelListSchedule,
    sqlSelListCredentials,
    sqlSelListFileWatcher,
    sqlSelListDBConnect,
    sqlSelListGroup,
    sqlSelListChain,
    sqlSelListRule,
    sqlSelListStep,
    sqlSelListJobRunning,
    sqlSelListJobLog,
    sqlSelJob,
    sqlSelJobArg,
    sqlSelJobArgDetail,
    sqlSelJobCls,
    sqlSelProgram,
    sqlSelProgramArg,
    sqlSelSchedule,
    sqlSelCredentials,
    sqlSelFileWatcher,
    sqlSelDBConnect,
    sqlSelGroup,
    sqlSelGroupMember,
    sqlSelChain,
    sqlSelChainHistory,
    sqlSelChainRule,
    sqlSelChainStep,
    sqlSelDBDests,
    sqlSelExternalDests,
    sqlSelWindows,
    sqlCreateJob,
    sqlCreateJobCls,
    sqlCreateProgram,
    sqlCreateSchedule,
    sqlCreateCredentials,
    sqlCreateFileWatcher,
    sqlCreateDBConnect,
    sqlCreateGroup,
    sqlCreateChain,
    sqlCreateChainRule,
    sqlCreateChainStep,
    sqlAlterJob,
    sqlAlterJobArg,
    sqlAlterJobCls,
    sqlAlterProgram,
    sqlAlterSchedule,
    sqlAlterCredentials,
    sqlAlterFileWatcher,
    sqlAlterDBConnect,
    sqlAlterGroup,
    sqlAlterChain,
    sqlAlterChainRule,
    sqlAlterChainStep,
    sqlAlterRunChainStep,
    sqlDropJob,
    sqlDropJobCls,
    sqlDropProgram,
    sqlDropSchedule,
    sqlDropCredentials,
    sqlDropFileWatcher,
    sqlDropDBConnect,
    sqlDropGroup,
    sqlDropChain,
    sqlDropChainRule,
    sqlDropChainStep,
    sqlRunJob,
    sqlRunChain,
    sqlStopJob,
    sqlStopChain,
    sqlStopChainStep,
    sqlEnable,
    sqlEnableCredential,
    sqlDisable,
    sqlDisableCredential,
};
inline constexpr int kJobSQLTypeCount = sqlDisableCredential + 1;

enum TJobType {
    typPLSQL_BLOCK,
    typSTORED_PROCEDURE,
    typEXECUTABLE,
    typCHAIN,
    typEXTERNAL_SCRIPT,
    typSQL_SCRIPT,
    typBACKUP_SCRIPT,
};

enum TActionType {
    actPLSQL_BLOCK,
    actSTORED_PROCEDURE,
    actEXECUTABLE,
    actCHAIN,
    actEXTERNAL_SCRIPT,
    actSQL_SCRIPT,
    actBACKUP_SCRIPT,
};

enum TRunTimeType { rttIMMEDIATE, rttONETIME, rttREPEAT, rttQUE, rttFILEWATCHER, rttSCHEDULE };

enum TJobStyle { styNONE, styREGULAR, styLIGHTWEIGHT };

enum TJobLevel { lvLOGGING_OFF, lvLOGGING_RUNS, lvLOGGING_FAILED_RUNS, lvLOGGING_FULL };

// The attribute and event names of the scheduler packages; 4 and 65 name the same attribute.
enum TSchedulerAttribute {
    saALLOW_RUNS_IN_RESTRICTED_MODE,
    saAUTO_DROP,
    saCOMMENTS,
    saCONNECT_CREDENTIAL_NAME,
    saCREDENTIAL_NAME,
    saDATABASE_ROLE,
    saDESTINATION,
    saDESTINATION_NAME,
    saEND_DATE,
    saEVENT_SPEC,
    saFOLLOW_DEFAULT_TIMEZONE,
    saINSTANCE_ID,
    saINSTANCE_STICKINESS,
    saJOB_ACTION,
    saJOB_CLASS,
    saJOB_PRIORITY,
    saJOB_TYPE,
    saJOB_WEIGHT,
    saLOGGING_LEVEL,
    saMAX_FAILURES,
    saMAX_RUN_DURATION,
    saMAX_RUNS,
    saNUMBER_OF_ARGUMENTS,
    saPARALLEL_INSTANCES,
    saPROGRAM_NAME,
    saRAISE_EVENTS,
    saREPEAT_INTERVAL,
    saRESTARTABLE,
    saSCHEDULE_LIMIT,
    saSCHEDULE_NAME,
    saSTART_DATE,
    saSTOP_ON_WINDOW_CLOSE,
    saSTORE_OUTPUT,
    saJOB_ALL_EVENTS,
    saJOB_BROKEN,
    saJOB_CHAIN_STALLED,
    saJOB_COMPLETED,
    saJOB_DISABLED,
    saJOB_FAILED,
    saJOB_OVER_MAX_DUR,
    saJOB_RUN_COMPLETED,
    saJOB_SCH_LIM_REACHED,
    saJOB_STARTED,
    saJOB_STOPPED,
    saJOB_SUCCEEDED,
    saDETACHED,
    saPROGRAM_ACTION,
    saPROGRAM_TYPE,
    saDIRECTORY_PATH,
    saFILE_NAME,
    saMIN_FILE_SIZE,
    saSTEADY_STATE_DURATION,
    saLOG_HISTORY,
    saRESOURCE_CONSUMER_GROUP,
    saSERVICE,
    saDURATION,
    saRESOURCE_PLAN,
    saWINDOW_PRIORITY,
    saEVALUATION_INTERVAL,
    saRULE_SET_NAME,
    saSKIP,
    saPAUSE,
    saPAUSE_BEFORE,
    saRESTART_ON_RECOVERY,
    saRESTART_ON_FAILURE,
    saSTEP_CREDENTIAL_NAME,
    saSTATE,
    saAGENT,
    saCONNECT_INFO,
    saENABLED,
    saHOSTNAME,
    saPORT,
    saIP_ADDRESS,
    saGROUP_TYPE,
    saMEMBER_NAME,
    saNUMBER_OF_MEMBERS,
    saUSERNAME,
    saPASSWORD,
    saWINDOWS_DOMAIN,
};
inline constexpr int kSchedulerAttributeCount = saWINDOWS_DOMAIN + 1;

struct TArgumentDetails
{
    int iPos = 0;
    QString sName;
    QString sType;
    QString sDefault;
    QString sValue;
    // No value of the job's own: the program's default applies (a job's argument only).
    bool bUseDefault = false;
};
using TArgumentDetailsInf = QList<TArgumentDetails>;

struct TArgumentInf
{
    int iArgumentNum = 0;
    TArgumentDetailsInf wDetails;
};

// What a job or program runs. sSQL holds the lines of a block or script (a value: copying the
// structure copies them, so no builder can change the caller's lines).
struct TActionInf
{
    TActionType wActionType = actPLSQL_BLOCK;
    QStringList sSQL;
    QString sSchema;
    QString sPackage;
    QString sObject;
    QString sRemote;
    QString sFile;
};

struct TJobInf
{
    QString sSchema;
    QString sObject;
    bool bTypeChange = false;
    bool bActionChange = false;
    bool bArgInit = false;
    bool bArgUpd = false;
    TJobType wJobType = typPLSQL_BLOCK;
    QString sClsSchema;
    QString sClsObject;
    TActionInf wAction;
    QString sPgSchema;
    QString sPgObject;
    TRunTimeType wRunTimeType = rttIMMEDIATE;
    QString sRepeat;
    QString sStDate; // an SQL expression, written unchanged
    QString sEdDate; // an SQL expression, written unchanged
    QString sCond;
    QString sQueSchema;
    QString sQueObject;
    QString sQueAgent;
    QString sFWSchema;
    QString sFWObject;
    QString sSchSchema;
    QString sSchObject;
    TJobStyle wJobStyle = styNONE;
    bool bEnabled = false;
    bool bAutoDrop = false;
    QString sComment;
    TArgumentInf wArgument;
};
using TJobsInf = QList<TJobInf>;

struct TJobClassInf
{
    QString sSchema;
    QString sObject;
    QString sResource;
    QString sService;
    TJobLevel wLogLevel = lvLOGGING_OFF;
    int iLogHistory = 0;
    QString sComment;
};
using TJobClasssInf = QList<TJobClassInf>;

struct TProgramInf
{
    QString sSchema;
    QString sObject;
    bool bTypeChange = false;
    bool bActionChange = false;
    bool bArgInit = false;
    bool bArgUpd = false;
    TJobType wJobType = typPLSQL_BLOCK;
    TActionInf wAction;
    bool bEnabled = false;
    QString sComment;
    TArgumentInf wArgument;
};
using TProgramsInf = QList<TProgramInf>;

struct TScheduleInf
{
    QString sSchema;
    QString sObject;
    TRunTimeType wRunTimeType = rttIMMEDIATE;
    QString sRepeat;
    QString sStDate;
    QString sEdDate;
    QString sCond;
    QString sQueSchema;
    QString sQueObject;
    QString sQueAgent;
    QString sFWSchema;
    QString sFWObject;
    QString sComment;
};
using TSchedulesInf = QList<TScheduleInf>;

struct TCredentialInf
{
    QString sSchema;
    QString sObject;
    QString sUserName;
    QString sPassword; // goes into the statement only; the preview and log mask it
    QString sDBRole;
    QString sWinDomain;
    bool bEnabled = false;
    QString sComment;
};
using TCredentialsInf = QList<TCredentialInf>;

struct TFileWatcherInf
{
    QString sSchema;
    QString sObject;
    QString sDirPath;
    QString sFile;
    QString sCreSchema;
    QString sCreObject;
    QString sDesSchema;
    QString sDesObject;
    qint64 iFileMinSize = 0;
    QString sFilePeriod;
    bool bFilePeriodNull = false;
    bool bEnabled = false;
    QString sComment;
};
using TFileWatchersInf = QList<TFileWatcherInf>;

struct TDBConnectInf
{
    QString sSchema;
    QString sObject;
    QString sAgtSchema;
    QString sAgtObject;
    QString sConnect;
    bool bEnabled = false;
    QString sComment;
};
using TDBConnectsInf = QList<TDBConnectInf>;

struct TMemberDetails
{
    QString sCreSchema;
    QString sCreObject;
    QString sSchema;
    QString sObject;
};
using TMemberDetailsInf = QList<TMemberDetails>;

struct TMemberInf
{
    int iMemberNum = 0;
    TMemberDetailsInf wDetails;
};

struct TGroupInf
{
    QString sSchema;
    QString sObject;
    QString sGroupType;
    TMemberInf wMemberInf;
    bool bEnabled = false;
    QString sComment;
};
using TGroupsInf = QList<TGroupInf>;

struct TChainInf
{
    QString sSchema;
    QString sObject;
    QString sEvaluationInterval;
    QString sComment;
    bool bEnabled = false;
};
using TChainsInf = QList<TChainInf>;

struct TChainRuleInf
{
    QString sSchema;
    QString sObject;
    QString sChainSchema;
    QString sChainObject;
    QString sCondition;
    QString sAction;
    QString sComment;
};
using TChainRulesInf = QList<TChainRuleInf>;

struct TChainStepInf
{
    QString sSchema;
    QString sObject;
    QString sCreSchema;
    QString sCreObject;
    QString sDesSchema;
    QString sDesObject;
    QString sJobSchema;
    QString sJobObject;
    bool bSkip = false;
    bool bPause = false;
    bool bPauseBefore = false;
    bool bRestartOnRecovery = false;
    bool bRestartOnFailure = false;
    QString sState;
    QString sStepType;
    QString sProgramSchema;
    QString sProgramObject;
    QString sEventScheduleSchema;
    QString sEventScheduleObject;
    QString sChainSchema;
    QString sChainObject;
};
using TChainStepsInf = QList<TChainStepInf>;

struct TDropOption
{
    bool bForce = false;
    bool bDefer = false;
    QString sCommit;
};

struct TRunOption
{
    bool bUseCurrent = false;
};

struct TStepInf
{
    QString sStepName;
    QString sState;
    int iErrNo = 0;
};
using TStepsInf = QList<TStepInf>;

struct TRunChainOption
{
    QString sChainSchema;
    QString sChainName;
    bool bSpecify = false;
    bool bMiddle = false;
    QString sJobName;
    TStepsInf wStepInf;
};

struct TStopOption
{
    bool bForce = false;
    QString sCommit;
};

struct TEnableOption
{
    QString sCommit;
};

struct TDisableOption
{
    bool bForce = false;
    QString sCommit;
};

struct TArgumentOption
{
    bool bPackage = false;
    // With bPackage: only the parameters of the procedure's first overload.
    bool bFirstOverload = false;
};

// The one parameter record of every statement: the new state (or the objects to act on), the
// state loaded from the database (element i paired with element i of the new state) and the
// options of the drop, run, stop, enable, disable and argument statements.
struct TJobStructure
{
    TJobsInf JobInf;
    TJobsInf JobInfOld;
    TJobClasssInf JobClassInf;
    TJobClasssInf JobClassInfOld;
    TProgramsInf ProgramInf;
    TProgramsInf ProgramInfOld;
    TSchedulesInf ScheduleInf;
    TSchedulesInf ScheduleInfOld;
    TCredentialsInf CredentialsInf;
    TCredentialsInf CredentialsInfOld;
    TFileWatchersInf FileWatcherInf;
    TFileWatchersInf FileWatcherInfOld;
    TDBConnectsInf DBConnectInf;
    TDBConnectsInf DBConnectInfOld;
    TGroupsInf GroupInf;
    TGroupsInf GroupInfOld;
    TChainsInf ChainInf;
    TChainsInf ChainInfOld;
    TChainRulesInf ChainRuleInf;
    TChainRulesInf ChainRuleInfOld;
    TChainStepsInf ChainStepInf;
    TChainStepsInf ChainStepInfOld;
    TDropOption DropOption;
    TRunOption RunOption;
    TRunChainOption RunChainOption;
    TStopOption StopOption;
    TEnableOption EnableOption;
    TDisableOption DisableOption;
    TArgumentOption ArgumentOption;
};

// The text of the statement `kind` over `job` for a database of version dbVerEx (major, minor,
// patch and fourth part as two digits each; 99999999 when unknown). A query is one line; a
// text of package calls ends every line with CR LF and has no surrounding block. Empty for
// sqlAlterChainRule and for an alteration with nothing to change.
QString GetJobSQL(TJobSQLType kind, TJobStructure job, int dbVerEx);

// The name the scheduler packages expect for an attribute.
QString GetSchedulerAttributeName(TSchedulerAttribute attribute);

// The scheduler's type name ("PLSQL_BLOCK" ...).
QString JobTypeText(TJobType type);

// The CREATE_JOB argument set of one job, 0 to 6: 1 own action with its own calendar,
// 2 program with a named schedule, 3 program with its own calendar, 4 own action with a named
// schedule, 5 own action started by an event or a start date, 6 program likewise, 0 no action.
int ChooseCreateJobVariant(const TJobInf& job);

// Dates: the detail queries give START_DATE and END_DATE also as text in this Oracle format,
// whatever the session's date format; SchedulerDateExpression reads such a text back as an
// expression for sStDate and sEdDate.
QString SchedulerDateMask();
QString SchedulerDateExpression(const QString& dateText);

// Single package calls, one statement each, every line (the last too) ended by CR LF. Owner
// and name are written as one literal of the qualified name, each part quoted as an
// identifier where needed.
QString BoolAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                         bool value);
QString ExprAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                         const QString& value);
QString TextAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                         const QString& value);
QString TextPairAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                             const QString& value, const QString& value2);
QString IntAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                        qint64 value);
QString NullAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute);
QString JobArgumentValueSQL(const QString& owner, const QString& name, int position, const QString& value);
QString ResetJobArgumentValueSQL(const QString& owner, const QString& name, int position);
// The value calls of a job's arguments in order: a SET_JOB_ARGUMENT_VALUE for each one with a
// value; one that takes its program's default gets a RESET_JOB_ARGUMENT_VALUE when
// `resetDefaults` (an existing job may hold a value there), else nothing.
QStringList JobArgumentValueCalls(const QString& owner, const QString& name, const TArgumentInf& arguments,
                                  bool resetDefaults);
QString DefineProgramArgumentSQL(const QString& owner, const QString& name, const QString& argumentName,
                                 int position, const QString& type, const QString& defaultValue);
QString DefineProgramArgumentNoDefaultSQL(const QString& owner, const QString& name,
                                          const QString& argumentName, int position, const QString& type);
QString DropProgramArgumentSQL(const QString& owner, const QString& name, int position);
QString ExprCredentialAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                                   const QString& value);
QString TextCredentialAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                                   const QString& value);
// ALTER_CHAIN of one step; the step name goes in as a literal of the name as given. With
// isText the value is a CHAR_VALUE literal (NULL when empty), else a VALUE written unchanged.
QString ChainStepAttributeSQL(const QString& chainOwner, const QString& chainName, const QString& stepName,
                              TSchedulerAttribute attribute, const QString& value, bool isText);
// ALTER_RUNNING_CHAIN of the steps of job.ChainStepInf, on the job of its first element.
QString RunningChainStepAttributeSQL(const TJobStructure& job, TSchedulerAttribute attribute,
                                     const QString& value, bool isText);
QString AddGroupMemberSQL(const QString& owner, const QString& name, const QString& members);
QString RemoveGroupMemberSQL(const QString& owner, const QString& name, const QString& members);
