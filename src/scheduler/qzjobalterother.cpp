// Alteration of the scheduler objects other than jobs: one call per difference between each
// element of a "new" array and its partner in the "Old" array.

#include "scheduler/qzjobbuild.h"

#include "common/qzsub.h"

#include <optional>

namespace {

QString DayToSecond(const QString& interval)
{
    return QStringLiteral("INTERVAL ") + QuoteLiteral(interval) + QStringLiteral(" DAY TO SECOND");
}

// Calls the visitor with each (new, old) pair the arrays hold.
template <typename List, typename Visit> void Pairs(const List& news, const List& olds, Visit visit)
{
    for (qsizetype i = 0; i < news.size() && i < olds.size(); ++i)
        visit(news.at(i), olds.at(i));
}

// The text of an alteration: the visitor writes the lines of each (new, old) pair.
template <typename List, typename Visit>
QString AlterPairs(TJobSQLContext& context, const List news, const List olds, Visit visit)
{
    context.Lines.clear();
    Pairs(news, olds, [&](const auto& n, const auto& o) { visit(context.Lines, n, o); });
    return context.Text();
}

// SET_ATTRIBUTE of a text, or SET_ATTRIBUTE_NULL of an empty one.
template <typename Inf>
QString TextOrNullSQL(const Inf& n, TSchedulerAttribute attribute, const QString& value)
{
    return value.isEmpty() ? NullAttributeSQL(n.sSchema, n.sObject, attribute)
                           : TextAttributeSQL(n.sSchema, n.sObject, attribute, value);
}

// SET_ATTRIBUTE of an expression (the value's own text unless given), or SET_ATTRIBUTE_NULL of
// an empty value.
template <typename Inf>
QString ExprOrNullSQL(const Inf& n, TSchedulerAttribute attribute, const QString& value,
                      const std::optional<QString>& expression = std::nullopt)
{
    return value.isEmpty() ? NullAttributeSQL(n.sSchema, n.sObject, attribute)
                           : ExprAttributeSQL(n.sSchema, n.sObject, attribute, expression.value_or(value));
}

// The comment when it changed.
template <typename Inf> void AppendComment(QStringList& lines, const Inf& n, const Inf& o)
{
    if (o.sComment != n.sComment)
        lines << TextAttributeSQL(n.sSchema, n.sObject, saCOMMENTS, n.sComment);
}

bool MembersDiffer(const TMemberInf& o, const TMemberInf& n)
{
    if (o.iMemberNum != n.iMemberNum)
        return true;
    for (int j = 0; j < n.iMemberNum && j < n.wDetails.size() && j < o.wDetails.size(); ++j) {
        const TMemberDetails& a = o.wDetails.at(j);
        const TMemberDetails& b = n.wDetails.at(j);
        if (a.sCreSchema != b.sCreSchema || a.sCreObject != b.sCreObject || a.sSchema != b.sSchema ||
            a.sObject != b.sObject)
            return true;
    }
    return false;
}

// The rows every step alteration shares, each through `write(attribute, value, isText)`.
template <typename Write>
void StepRows(const TJobSQLContext& context, const TChainStepInf& n, const TChainStepInf& o, Write write)
{
    const bool v1120 = context.From(kVer1120);
    if (v1120 && (o.sCreSchema != n.sCreSchema || o.sCreObject != n.sCreObject))
        write(saSTEP_CREDENTIAL_NAME, BareName(n.sCreSchema, n.sCreObject), true);
    if (v1120 && (o.sDesSchema != n.sDesSchema || o.sDesObject != n.sDesObject))
        write(saDESTINATION_NAME, BareName(n.sDesSchema, n.sDesObject), true);
    if (o.bSkip != n.bSkip)
        write(saSKIP, StepBool(n.bSkip), false);
    if (o.bPause != n.bPause)
        write(saPAUSE, StepBool(n.bPause), false);
    if (context.From(kVer11202) && o.bPauseBefore != n.bPauseBefore)
        write(saPAUSE_BEFORE, StepBool(n.bPauseBefore), false);
    if (o.bRestartOnRecovery != n.bRestartOnRecovery)
        write(saRESTART_ON_RECOVERY, StepBool(n.bRestartOnRecovery), false);
    if (v1120 && o.bRestartOnFailure != n.bRestartOnFailure)
        write(saRESTART_ON_FAILURE, StepBool(n.bRestartOnFailure), false);
}

} // namespace

QString AlterJobClassSQL(TJobSQLContext& context)
{
    return AlterPairs(context, context.Job.JobClassInf, context.Job.JobClassInfOld,
                      [](QStringList& lines, const TJobClassInf& n, const TJobClassInf& o) {
                          if (o.sResource != n.sResource)
                              lines << TextOrNullSQL(n, saRESOURCE_CONSUMER_GROUP, n.sResource);
                          if (o.sService != n.sService)
                              lines << TextOrNullSQL(n, saSERVICE, n.sService);
                          if (o.wLogLevel != n.wLogLevel)
                              lines << ExprAttributeSQL(n.sSchema, n.sObject, saLOGGING_LEVEL,
                                                        LogLevelConstant(n.wLogLevel));
                          if (o.iLogHistory != n.iLogHistory)
                              lines << IntAttributeSQL(n.sSchema, n.sObject, saLOG_HISTORY, n.iLogHistory);
                          AppendComment(lines, n, o);
                      });
}

QString AlterProgramSQL(TJobSQLContext& context)
{
    context.Lines.clear();
    bool changed = false;
    bool enabledChanged = false;
    const TProgramsInf news = context.Job.ProgramInf;
    const TProgramsInf olds = context.Job.ProgramInfOld;
    Pairs(news, olds, [&](const TProgramInf& n, const TProgramInf& o) {
        QStringList& lines = context.Lines;
        auto add = [&](const QString& statement) {
            lines << statement;
            changed = true;
        };
        if (o.bEnabled)
            AppendDisable(context);
        const bool countsDiffer = o.wArgument.iArgumentNum != n.wArgument.iArgumentNum;
        if (n.bArgInit || (n.bArgUpd && countsDiffer)) {
            for (int k = 1; k <= o.wArgument.iArgumentNum; ++k)
                add(DropProgramArgumentSQL(n.sSchema, n.sObject, k));
        }
        if (n.bTypeChange)
            add(TextAttributeSQL(n.sSchema, n.sObject, saPROGRAM_TYPE,
                                 n.wJobType == typCHAIN ? QString() : JobTypeText(n.wJobType)));
        bool writeAction = false;
        switch (n.wAction.wActionType) {
        case actPLSQL_BLOCK:
        case actEXTERNAL_SCRIPT:
        case actSQL_SCRIPT:
        case actBACKUP_SCRIPT:
            writeAction =
                n.bTypeChange || n.bActionChange || LinesText(o.wAction.sSQL) != LinesText(n.wAction.sSQL);
            break;
        case actSTORED_PROCEDURE:
            writeAction = (!n.wAction.sObject.isEmpty() || !n.wAction.sRemote.isEmpty()) &&
                          (n.bTypeChange || n.bActionChange || n.bArgInit);
            break;
        case actEXECUTABLE:
            writeAction = n.bTypeChange || n.bActionChange || o.wAction.sFile != n.wAction.sFile;
            break;
        case actCHAIN:
            break;
        }
        if (writeAction)
            add(TextAttributeSQL(n.sSchema, n.sObject, saPROGRAM_ACTION, ActionText(n.wAction, true)));
        const bool anyFlag = n.bTypeChange || n.bActionChange || n.bArgInit || n.bArgUpd;
        if (n.bTypeChange || n.bActionChange || n.bArgInit || (n.bArgUpd && countsDiffer))
            add(IntAttributeSQL(n.sSchema, n.sObject, saNUMBER_OF_ARGUMENTS, n.wArgument.iArgumentNum));
        if (o.sComment != n.sComment)
            add(TextAttributeSQL(n.sSchema, n.sObject, saCOMMENTS, n.sComment));
        if (anyFlag) {
            QStringList arguments;
            AddProgramArguments(arguments, n);
            for (const QString& statement : arguments)
                add(statement);
        }
        if (n.bEnabled)
            AppendEnable(context);
        if (o.bEnabled != n.bEnabled)
            enabledChanged = true;
    });
    // An object that only went through DISABLE and ENABLE again needs nothing.
    if (!changed && !enabledChanged)
        context.Lines.clear();
    return context.Text();
}

QString AlterScheduleSQL(TJobSQLContext& context)
{
    return AlterPairs(
        context, context.Job.ScheduleInf, context.Job.ScheduleInfOld,
        [&](QStringList& lines, const TScheduleInf& n, const TScheduleInf& o) {
            const bool typeDiffers = o.wRunTimeType != n.wRunTimeType;
            auto dates = [&] {
                if (o.sStDate != n.sStDate)
                    lines << ExprOrNullSQL(n, saSTART_DATE, n.sStDate);
                if (o.sEdDate != n.sEdDate)
                    lines << ExprOrNullSQL(n, saEND_DATE, n.sEdDate);
                AppendComment(lines, n, o);
            };
            switch (n.wRunTimeType) {
            case rttREPEAT:
                if (o.wRunTimeType != rttREPEAT || o.sRepeat != n.sRepeat) {
                    if (!n.sRepeat.isEmpty())
                        lines << TextAttributeSQL(n.sSchema, n.sObject, saREPEAT_INTERVAL, n.sRepeat);
                    else if (!typeDiffers)
                        lines << NullAttributeSQL(n.sSchema, n.sObject, saREPEAT_INTERVAL);
                    else
                        lines << NullAttributeSQL(n.sSchema, n.sObject, saEVENT_SPEC);
                }
                dates();
                return;
            case rttQUE:
            case rttFILEWATCHER: {
                if (o.wRunTimeType == rttFILEWATCHER && n.wRunTimeType == rttQUE)
                    lines << NullAttributeSQL(n.sSchema, n.sObject, saEVENT_SPEC);
                if (o.wRunTimeType == rttREPEAT && o.sRepeat.isEmpty())
                    lines << TextAttributeSQL(n.sSchema, n.sObject, saREPEAT_INTERVAL,
                                              QStringLiteral("FREQ=YEARLY"));
                if (n.wRunTimeType == rttQUE) {
                    if (!n.sQueSchema.isEmpty() && !n.sQueObject.isEmpty() && !n.sCond.isEmpty() &&
                        (typeDiffers || o.sQueSchema != n.sQueSchema || o.sQueObject != n.sQueObject ||
                         o.sQueAgent != n.sQueAgent || o.sCond != n.sCond))
                        lines << TextPairAttributeSQL(n.sSchema, n.sObject, saEVENT_SPEC, n.sCond,
                                                      QueueSpec(n));
                } else if (!n.sFWSchema.isEmpty() && !n.sFWObject.isEmpty() && !n.sCond.isEmpty() &&
                           (typeDiffers || o.sFWSchema != n.sFWSchema || o.sFWObject != n.sFWObject ||
                            o.sCond != n.sCond)) {
                    lines << TextPairAttributeSQL(n.sSchema, n.sObject, saEVENT_SPEC, n.sCond,
                                                  BareName(n.sFWSchema, n.sFWObject));
                }
                dates();
                return;
            }
            case rttIMMEDIATE:
            case rttONETIME:
            case rttSCHEDULE:
                return;
            }
        });
}

QString AlterCredentialSQL(TJobSQLContext& context)
{
    const bool v12102 = context.From(kVer12102);
    return AlterPairs(
        context, context.Job.CredentialsInf, context.Job.CredentialsInfOld,
        [&](QStringList& lines, const TCredentialInf& n, const TCredentialInf& o) {
            auto text = [&](TSchedulerAttribute attribute, const QString& value) {
                lines << (v12102 ? TextCredentialAttributeSQL(n.sSchema, n.sObject, attribute, value)
                                 : TextAttributeSQL(n.sSchema, n.sObject, attribute, value));
            };
            auto expr = [&](TSchedulerAttribute attribute, const QString& value) {
                lines << (v12102 ? ExprCredentialAttributeSQL(n.sSchema, n.sObject, attribute, value)
                                 : ExprAttributeSQL(n.sSchema, n.sObject, attribute, value));
            };
            if (o.sUserName != n.sUserName)
                text(saUSERNAME, n.sUserName);
            if (o.sPassword != n.sPassword) {
                if (n.sPassword.isEmpty())
                    expr(saPASSWORD, QStringLiteral("NULL"));
                else
                    text(saPASSWORD, n.sPassword);
            }
            if (o.sDBRole != n.sDBRole)
                lines << TextOrNullSQL(n, saDATABASE_ROLE, n.sDBRole);
            if (o.sWinDomain != n.sWinDomain)
                text(saWINDOWS_DOMAIN, n.sWinDomain);
            if (o.sComment != n.sComment)
                text(saCOMMENTS, n.sComment);
            if (o.bEnabled != n.bEnabled) {
                if (n.bEnabled)
                    AppendEnableCredential(context);
                else
                    AppendDisableCredential(context);
            }
        });
}

QString AlterFileWatcherSQL(TJobSQLContext& context)
{
    return AlterPairs(context, context.Job.FileWatcherInf, context.Job.FileWatcherInfOld,
                      [&](QStringList& lines, const TFileWatcherInf& n, const TFileWatcherInf& o) {
                          if (o.sDirPath != n.sDirPath)
                              lines << TextAttributeSQL(n.sSchema, n.sObject, saDIRECTORY_PATH, n.sDirPath);
                          if (o.sFile != n.sFile)
                              lines << TextAttributeSQL(n.sSchema, n.sObject, saFILE_NAME, n.sFile);
                          if (o.sCreSchema != n.sCreSchema || o.sCreObject != n.sCreObject)
                              lines << TextAttributeSQL(n.sSchema, n.sObject, saCREDENTIAL_NAME,
                                                        BareName(n.sCreSchema, n.sCreObject));
                          if (o.sDesSchema != n.sDesSchema || o.sDesObject != n.sDesObject) {
                              if (n.sDesSchema.isEmpty() && n.sDesObject.isEmpty())
                                  lines << NullAttributeSQL(n.sSchema, n.sObject, saDESTINATION);
                              else
                                  lines << TextAttributeSQL(n.sSchema, n.sObject, saDESTINATION,
                                                            BareName(n.sDesSchema, n.sDesObject));
                          }
                          if (o.iFileMinSize != n.iFileMinSize)
                              lines << IntAttributeSQL(n.sSchema, n.sObject, saMIN_FILE_SIZE, n.iFileMinSize);
                          if (o.sFilePeriod != n.sFilePeriod || o.bFilePeriodNull != n.bFilePeriodNull) {
                              if (n.bFilePeriodNull)
                                  lines << NullAttributeSQL(n.sSchema, n.sObject, saSTEADY_STATE_DURATION);
                              else
                                  lines << ExprAttributeSQL(n.sSchema, n.sObject, saSTEADY_STATE_DURATION,
                                                            DayToSecond(n.sFilePeriod));
                          }
                          if (o.bEnabled != n.bEnabled) {
                              AppendEnableOrDisable(context, n.bEnabled);
                          }
                          AppendComment(lines, n, o);
                      });
}

QString AlterDBConnectSQL(TJobSQLContext& context)
{
    return AlterPairs(context, context.Job.DBConnectInf, context.Job.DBConnectInfOld,
                      [&](QStringList& lines, const TDBConnectInf& n, const TDBConnectInf& o) {
                          if (o.bEnabled)
                              AppendDisable(context);
                          if (o.sAgtSchema != n.sAgtSchema || o.sAgtObject != n.sAgtObject)
                              lines << TextAttributeSQL(n.sSchema, n.sObject, saAGENT,
                                                        BareName(n.sAgtSchema, n.sAgtObject));
                          if (o.sConnect != n.sConnect)
                              lines << TextOrNullSQL(n, saCONNECT_INFO, n.sConnect);
                          AppendComment(lines, n, o);
                          if (n.bEnabled)
                              AppendEnable(context);
                      });
}

QString AlterGroupSQL(TJobSQLContext& context)
{
    return AlterPairs(context, context.Job.GroupInf, context.Job.GroupInfOld,
                      [&](QStringList& lines, const TGroupInf& n, const TGroupInf& o) {
                          if (MembersDiffer(o.wMemberInf, n.wMemberInf)) {
                              const QString oldList = GroupMemberList(o.wMemberInf);
                              const QString newList = GroupMemberList(n.wMemberInf);
                              if (!oldList.isEmpty())
                                  lines << RemoveGroupMemberSQL(n.sSchema, n.sObject, oldList);
                              if (!newList.isEmpty())
                                  lines << AddGroupMemberSQL(n.sSchema, n.sObject, newList);
                          }
                          if (o.bEnabled != n.bEnabled) {
                              AppendEnableOrDisable(context, n.bEnabled);
                          }
                          AppendComment(lines, n, o);
                      });
}

QString AlterChainSQL(TJobSQLContext& context)
{
    return AlterPairs(context, context.Job.ChainInf, context.Job.ChainInfOld,
                      [&](QStringList& lines, const TChainInf& n, const TChainInf& o) {
                          if (o.sEvaluationInterval != n.sEvaluationInterval)
                              lines << ExprOrNullSQL(n, saEVALUATION_INTERVAL, n.sEvaluationInterval,
                                                     DayToSecond(n.sEvaluationInterval));
                          AppendComment(lines, n, o);
                          if (o.bEnabled != n.bEnabled) {
                              AppendEnableOrDisable(context, n.bEnabled);
                          }
                      });
}

QString AlterChainStepSQL(TJobSQLContext& context)
{
    return AlterPairs(context, context.Job.ChainStepInf, context.Job.ChainStepInfOld,
                      [&](QStringList& lines, const TChainStepInf& n, const TChainStepInf& o) {
                          StepRows(context, n, o,
                                   [&](TSchedulerAttribute attribute, const QString& value, bool isText) {
                                       lines << ChainStepAttributeSQL(n.sChainSchema, n.sChainObject,
                                                                      n.sObject, attribute, value, isText);
                                   });
                      });
}

QString AlterRunChainStepSQL(TJobSQLContext& context)
{
    QStringList& lines = context.Lines;
    lines.clear();
    const TJobStructure& job = context.Job;
    if (job.ChainStepInf.isEmpty() || job.ChainStepInfOld.isEmpty())
        return {};
    const TChainStepInf& n = job.ChainStepInf.first();
    const TChainStepInf& o = job.ChainStepInfOld.first();
    auto write = [&](TSchedulerAttribute attribute, const QString& value, bool isText) {
        lines << RunningChainStepAttributeSQL(job, attribute, value, isText);
    };
    StepRows(context, n, o, write);
    if (o.sState != n.sState)
        write(saSTATE, QuoteLiteral(n.sState), false);
    return context.Text();
}
