/*
 * Turns the job held by the editor into the records the statement library takes, and works out
 * what an apply has to check and change. ChoiceOf reduces the job type and the call to one kind of
 * action; the checks, the argument collection, JobRecord and JobChanges all branch on it, so a new
 * kind must be handled in each. JobCreateText and JobAlterText build their records through
 * JobRecord, add the arguments and hand over to TJobRecord. Neither runs CheckJob, so the caller
 * has to do that first.
 */
#include "scheduler/windows/jobsql.h"

#include "scheduler/qzjobrecord.h"
#include "scheduler/windows/qzjobshared.h"

namespace {

// ArgumentCountCaption writes this prefix and ArgumentCountOf strips it, so both must share the
// one text.
const QString kCountCaption = QStringLiteral("引数の数：");

// The kinds of action the values choose.
enum class Choice { Script, Procedure, Package, Remote, Program, Chain, Executable };

// The job type decides first, and call counts only for a stored procedure. A block job with call
// still at Program is therefore a Script.
Choice ChoiceOf(const TJobInf& v, TJobCall call)
{
    if (v.wJobType == typEXECUTABLE)
        return Choice::Executable;
    if (v.wJobType == typCHAIN)
        return Choice::Chain;
    // The remaining types, the PL/SQL block and the script types, share one kind because their
    // action is text.
    if (v.wJobType != typSTORED_PROCEDURE)
        return Choice::Script;
    switch (call) {
    case TJobCall::Package:
        return Choice::Package;
    case TJobCall::Remote:
        return Choice::Remote;
    case TJobCall::Program:
        return Choice::Program;
    case TJobCall::Procedure:
        break;
    }
    return Choice::Procedure;
}

// The block's text as the editor holds it.
QString ScriptText(const TJobInf& v)
{
    return v.wAction.sSQL.join(QLatin1Char('\n'));
}

// Turning CR LF into LF first keeps a stray CR off the line ends. "BEGIN\r\nEND;\r\n\r\n" becomes
// BEGIN and END;, empty lines in the middle stay, and empty text gives an empty list.
QStringList ScriptLines(const QString& text)
{
    QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    // The editor's last line break is no line of the action.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The message holds Japanese text and needs UTF-8; the control is a plain ASCII object name.
TqzJobRefusal Refusal(const char* message, const char* control)
{
    return {QString::fromUtf8(message), QString::fromLatin1(control)};
}

} // namespace

// JobTypeOf casts an item's index to TJobType, so reordering the list or inserting into it would
// change the type of the items behind that place.
QStringList JobTypeItems()
{
    return {QStringLiteral("PLSQL_BLOCK"),  QStringLiteral("STORED_PROCEDURE"), QStringLiteral("EXECUTABLE"),
            QStringLiteral("CHAIN"),        QStringLiteral("EXTERNAL_SCRIPT"),  QStringLiteral("SQL_SCRIPT"),
            QStringLiteral("BACKUP_SCRIPT")};
}

// CHAIN is at index 3 and becomes the TJobType with value 3. Unknown text gives -1, which must not
// reach the cast, and falls back to the block.
TJobType JobTypeOf(const QString& item)
{
    const qsizetype index = JobTypeItems().indexOf(item);
    return index < 0 ? typPLSQL_BLOCK : static_cast<TJobType>(index);
}

// Decided by exclusion, so unknown text counts as a script, in line with JobTypeOf's fallback to a
// block.
bool IsScriptJobType(const QString& item)
{
    return item != kStoredProcedure && item != kExecutable && item != kChain;
}

// A known type wins even when a program name is present; the program name is consulted only when
// the type is not an item.
QString LoadedJobType(const QString& jobType, const QString& programName)
{
    if (JobTypeItems().contains(jobType))
        return jobType;
    if (!programName.isEmpty())
        return kStoredProcedure;
    return JobTypeItems().first();
}

// No value comes back only for PLSQL. Unknown or empty text gives the immediate type, so a caller
// can't tell it from a real immediate job.
std::optional<TRunTimeType> LoadedRunTime(const QString& scheduleType)
{
    if (scheduleType == QLatin1String("PLSQL"))
        return std::nullopt;
    if (scheduleType == QLatin1String("ONCE"))
        return rttONETIME;
    if (scheduleType == QLatin1String("CALENDAR"))
        return rttREPEAT;
    if (scheduleType == QLatin1String("EVENT"))
        return rttQUE;
    if (scheduleType == QLatin1String("FILE_WATCHER"))
        return rttFILEWATCHER;
    if (scheduleType == QLatin1String("NAMED"))
        return rttSCHEDULE;
    return rttIMMEDIATE;
}

// The empty string returned for other styles becomes styNONE in JobStyleOf.
QString LoadedStyle(const QString& jobStyle)
{
    if (jobStyle == QLatin1String("REGULAR") || jobStyle == QLatin1String("LIGHTWEIGHT"))
        return jobStyle;
    return {};
}

TJobStyle JobStyleOf(const QString& item)
{
    if (item == QLatin1String("REGULAR"))
        return styREGULAR;
    if (item == QLatin1String("LIGHTWEIGHT"))
        return styLIGHTWEIGHT;
    return styNONE;
}

// The cast relies on RunTimeTypeOf returning the numeric value of a TRunTimeType, or a negative
// number for no match.
TRunTimeType JobRunTimeOf(const QString& item)
{
    const int type = RunTimeTypeOf(item);
    return type < 0 ? rttIMMEDIATE : static_cast<TRunTimeType>(type);
}

// count is ignored when isNull is set.
QString ArgumentCountCaption(bool isNull, qint64 count)
{
    return kCountCaption + (isNull ? QStringLiteral("NULL") : QString::number(count));
}

// "引数の数：3" gives 3. For "NULL" the number conversion fails and there is no value, which keeps an
// unknown count apart from 0.
std::optional<int> ArgumentCountOf(const QString& caption)
{
    QString rest = caption;
    rest.remove(kCountCaption);
    bool ok = false;
    const int count = rest.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return count;
}

// The checks stop at the first failure, so their order decides which message appears and which
// control gets the focus. No value means the job passed.
std::optional<TqzJobRefusal> CheckJob(const TJobInf& v, TJobCall call, const TJobInf& saved, bool isNew)
{
    if (IsBlankText(v.sObject))
        return Refusal("名前を入力して下さい。", "txtName");
    if (IsBlankText(v.sSchema))
        return Refusal("スキーマ名を入力して下さい。", "cmbSchema");
    const TActionInf& a = v.wAction;
    switch (ChoiceOf(v, call)) {
    case Choice::Script:
        if (IsBlankText(ScriptText(v)))
            return Refusal("PL/SQLブロックを入力して下さい。", "txtSQL");
        break;
    case Choice::Procedure:
    case Choice::Package:
        if (IsBlankText(a.sSchema))
            return Refusal("プロシージャのスキーマ名を入力して下さい。", "cmbObjSchema");
        // Only a package call needs the package name; one left in the box by an earlier choice
        // doesn't matter to a plain procedure.
        if (call == TJobCall::Package && IsBlankText(a.sPackage))
            return Refusal("パッケージ名を入力して下さい。", "cmbObjPackage");
        if (IsBlankText(a.sObject))
            return Refusal("プロシージャ名を入力して下さい。", "cmbObjObject");
        break;
    case Choice::Remote:
        if (IsBlankText(a.sRemote))
            return Refusal("リモート・ストアド・プロシージャ名を入力して下さい。", "txtRemote");
        break;
    case Choice::Program:
        if (IsBlankText(a.sSchema))
            return Refusal("プログラムのスキーマ名を入力して下さい。", "cmbObjSchema");
        if (IsBlankText(a.sObject))
            return Refusal("プログラム名を入力して下さい。", "cmbObjObject");
        break;
    case Choice::Chain:
        if (IsBlankText(a.sSchema))
            return Refusal("チェーンスキーマ名を入力して下さい。", "cmbObjSchema");
        if (IsBlankText(a.sObject))
            return Refusal("チェーンオブジェクト名を入力して下さい。", "cmbObjObject");
        break;
    case Choice::Executable:
        if (IsBlankText(a.sFile))
            return Refusal("ファイル名を入力して下さい。", "txtFile");
        break;
    }
    const TRunTimeType runTime = v.wRunTimeType;
    // Only run-time types that refer to another object are checked here; the start date follows
    // below for the types that have one.
    switch (runTime) {
    case rttQUE:
        if (v.sQueSchema.isEmpty())
            return Refusal("キューのスキーマを入力して下さい。", "cmbQueSchema");
        if (v.sQueObject.isEmpty())
            return Refusal("キューのオブジェクトを入力して下さい。", "cmbQueObject");
        break;
    case rttFILEWATCHER:
        if (v.sFWSchema.isEmpty())
            return Refusal("ファイル・ウォッチャのスキーマを入力して下さい。", "cmbFilSchema");
        if (v.sFWObject.isEmpty())
            return Refusal("ファイル・ウォッチャのオブジェクトを入力して下さい。", "cmbFilObject");
        break;
    case rttSCHEDULE:
        if (v.sSchSchema.isEmpty())
            return Refusal("スケジュールのスキーマを入力して下さい。", "cmbSchSchema");
        if (v.sSchObject.isEmpty())
            return Refusal("スケジュールのオブジェクトを入力して下さい。", "cmbSchObject");
        break;
    default:
        break;
    }
    // A start date the statements would write must be there: the scheduler takes no empty
    // expression, and a cleared date is no "now".
    const bool startShown =
        runTime == rttONETIME || runTime == rttREPEAT || runTime == rttQUE || runTime == rttFILEWATCHER;
    // A stored job whose start date was already empty passes while date and run-time type stay the
    // same. Changing it from immediate to repeating with an empty date is refused.
    const bool startWritten = isNew || v.wRunTimeType != saved.wRunTimeType || v.sStDate != saved.sStDate;
    if (startShown && startWritten && IsBlankText(v.sStDate))
        return Refusal("開始日を入力して下さい。", "txtStDate");
    return std::nullopt;
}

// Which cells make a row count depends on the kind of action; rows that don't count are skipped.
// Positions come from the number collected so far, so a skipped row leaves no gap: a first and a
// third row get 1 and 2.
TArgumentInf CollectJobArguments(const QList<TqzJobArgumentRow>& rows, const TJobInf& current, TJobCall call)
{
    TArgumentInf arguments;
    const Choice choice = ChoiceOf(current, call);
    for (const TqzJobArgumentRow& row : rows) {
        TArgumentDetails detail;
        switch (choice) {
        case Choice::Procedure:
        case Choice::Package:
            // A named or typed row counts even with an empty value, so the argument stays in the
            // list.
            if (row.Name.isEmpty() && row.Type.isEmpty())
                continue;
            detail.sName = row.Name;
            detail.sType = row.Type;
            break;
        case Choice::Program:
            if (row.Name.isEmpty() && row.Type.isEmpty() && row.Default.isEmpty())
                continue;
            detail.sName = row.Name;
            detail.sType = row.Type;
            // With default 10, an empty value sets bUseDefault and a value of 5 clears it. Without
            // a default the flag stays false even for an empty value.
            detail.sDefault = row.Default;
            // An empty value leaves the program's default to the job.
            detail.bUseDefault = row.Value.isEmpty() && !row.Default.isEmpty();
            break;
        case Choice::Remote:
        case Choice::Executable:
            // These kinds carry only a value, so an empty one means no argument, and the rows
            // behind it move up one position.
            if (row.Value.isEmpty())
                continue;
            break;
        case Choice::Script:
        case Choice::Chain:
            continue;
        }
        detail.sValue = row.Value;
        detail.iPos = static_cast<int>(arguments.wDetails.size()) + 1;
        arguments.wDetails << detail;
    }
    arguments.iArgumentNum = static_cast<int>(arguments.wDetails.size());
    return arguments;
}

// Each row goes through CollectJobArguments alone, so the rule for what counts as an argument
// stays in one place.
bool JobArgumentsChanged(const QList<TqzJobArgumentRow>& rows, const TJobInf& current, TJobCall call,
                         bool sameRowCount)
{
    for (const TqzJobArgumentRow& row : rows) {
        if (CollectJobArguments({row}, current, call).iArgumentNum == 0)
            continue;
        // SavedValue is matched by grid row, so it is not relied on when the row counts differ. If
        // no row counts as an argument the answer is false even then; JobAlterText compares the
        // argument counts for that case.
        if (!sameRowCount || row.Value != row.SavedValue)
            return true;
    }
    return false;
}

// Starts from an empty record and copies only the fields of the current choices, so values left in
// other controls never reach a statement. Arguments are not copied; the callers set wArgument
// afterwards.
TJobInf JobRecord(const TJobInf& v, TJobCall call)
{
    TJobInf job;
    job.sSchema = v.sSchema;
    job.sObject = v.sObject;
    job.wJobType = v.wJobType;
    // The cast needs TActionType and TJobType to number their kinds alike.
    job.wAction.wActionType = static_cast<TActionType>(job.wJobType);
    job.sClsSchema = v.sClsSchema;
    job.sClsObject = v.sClsObject;
    const TActionInf& a = v.wAction;
    switch (ChoiceOf(v, call)) {
    case Choice::Script:
        job.wAction.sSQL = ScriptLines(ScriptText(v));
        break;
    case Choice::Package:
        job.wAction.sPackage = a.sPackage;
        // A package call also needs the schema and object copied below.
        [[fallthrough]];
    case Choice::Procedure:
    case Choice::Chain:
        job.wAction.sSchema = a.sSchema;
        job.wAction.sObject = a.sObject;
        break;
    case Choice::Remote:
        job.wAction.sRemote = a.sRemote;
        break;
    case Choice::Program:
        // The editor holds a program's name in wAction, but the record takes it in sPgSchema and
        // sPgObject. Running JobRecord on its own result would therefore lose the name.
        job.sPgSchema = a.sSchema;
        job.sPgObject = a.sObject;
        break;
    case Choice::Executable:
        job.wAction.sFile = a.sFile;
        break;
    }
    job.wRunTimeType = v.wRunTimeType;
    // Each type takes only its own timing fields: one-time has a start but no end date, and a
    // named schedule takes neither.
    switch (job.wRunTimeType) {
    case rttIMMEDIATE:
        break;
    case rttONETIME:
        job.sStDate = v.sStDate;
        break;
    case rttREPEAT:
        job.sRepeat = v.sRepeat;
        job.sStDate = v.sStDate;
        job.sEdDate = v.sEdDate;
        break;
    case rttQUE:
        job.sStDate = v.sStDate;
        job.sEdDate = v.sEdDate;
        job.sCond = v.sCond;
        job.sQueSchema = v.sQueSchema;
        job.sQueObject = v.sQueObject;
        job.sQueAgent = v.sQueAgent;
        break;
    case rttFILEWATCHER:
        job.sStDate = v.sStDate;
        job.sEdDate = v.sEdDate;
        job.sCond = v.sCond;
        job.sFWSchema = v.sFWSchema;
        job.sFWObject = v.sFWObject;
        break;
    case rttSCHEDULE:
        job.sSchSchema = v.sSchSchema;
        job.sSchObject = v.sSchObject;
        break;
    }
    // These fields apply whatever the action and run-time type are.
    job.wJobStyle = v.wJobStyle;
    job.bEnabled = v.bEnabled;
    job.bAutoDrop = v.bAutoDrop;
    job.sComment = v.sComment;
    return job;
}

// Compares the editor's jobs, not the records, and looks only at the fields the current choice
// uses. A leftover file name, for example, doesn't mark a chain as changed.
TqzJobChanges JobChanges(const TJobInf& c, TJobCall call, const TJobInf& s, TJobCall savedCall)
{
    TqzJobChanges changes;
    const TActionInf& ca = c.wAction;
    const TActionInf& sa = s.wAction;
    const bool type = c.wJobType != s.wJobType;
    const bool schema = ca.sSchema != sa.sSchema;
    const bool object = ca.sObject != sa.sObject;
    const bool package = ca.sPackage != sa.sPackage;
    // Whether the radio button of a call changed.
    const auto switched = [call, savedCall](TJobCall button) {
        // True when the button was turned on or off. Going from Procedure to Package switches both
        // of those but not Program, so the action changes and the type does not.
        return (call == button) != (savedCall == button);
    };
    const Choice choice = ChoiceOf(c, call);
    changes.TypeChange = type;
    switch (choice) {
    case Choice::Script:
        changes.ActionChange = type || ca.sSQL != sa.sSQL;
        break;
    case Choice::Executable:
        changes.ActionChange = type || ca.sFile != sa.sFile;
        // A new file resets the arguments. Script and Chain set no such flag themselves and get it
        // only through a type change.
        changes.ArgInit = ca.sFile != sa.sFile;
        break;
    case Choice::Chain:
        changes.ActionChange = type || schema || object;
        break;
    case Choice::Procedure:
    case Choice::Package:
        // Moving to or from a program counts as a type change even though both sides are
        // STORED_PROCEDURE jobs, because the name moves between the action fields and the program
        // fields.
        changes.TypeChange = type || switched(TJobCall::Program);
        changes.ActionChange = type || switched(TJobCall::Procedure) || switched(TJobCall::Package) ||
                               schema || object || (choice == Choice::Package && package);
        changes.ArgInit = schema || object || (choice == Choice::Package && package);
        break;
    case Choice::Remote:
        changes.TypeChange = type || switched(TJobCall::Program);
        changes.ActionChange = type || switched(TJobCall::Remote) || ca.sRemote != sa.sRemote;
        changes.ArgInit = ca.sRemote != sa.sRemote;
        break;
    case Choice::Program:
        changes.TypeChange = type || switched(TJobCall::Program);
        changes.ActionChange = type || switched(TJobCall::Program) || schema || object;
        changes.ArgInit = schema || object;
        break;
    }
    // Has to follow the switch, which may still set TypeChange: arguments of the former type are
    // not carried over.
    changes.ArgInit = changes.ArgInit || changes.TypeChange;
    return changes;
}

// The arguments come in separately, normally from CollectJobArguments, because JobRecord leaves
// them empty.
QString JobCreateText(const TJobInf& current, TJobCall call, const TArgumentInf& arguments, int dbVerEx)
{
    TJobInf job = JobRecord(current, call);
    job.wArgument = arguments;
    return TJobRecord<TJobInf>::Create(job, dbVerEx);
}

// Each side is reduced with its own call, so the old record holds the fields of the choice that
// was saved.
QString JobAlterText(const TJobInf& current, TJobCall call, const TJobInf& saved, TJobCall savedCall,
                     const TArgumentInf& arguments, bool argumentsChanged, int oldCount, int dbVerEx)
{
    TJobInf job = JobRecord(current, call);
    TJobInf old = JobRecord(saved, savedCall);
    // With styNONE on both sides a changed style never shows up as a difference between the
    // records.
    job.wJobStyle = styNONE;
    old.wJobStyle = styNONE;
    job.wArgument = arguments;
    // Only the number of stored arguments is known here, so the old list is filled with empty
    // entries to match: a count of 3 gives three. A negative count gives an empty list.
    old.wArgument.iArgumentNum = oldCount;
    old.wArgument.wDetails.resize(qMax(oldCount, 0));
    // Takes the editor's jobs instead of job and old, where a program's name is no longer in
    // wAction and a change of it would be missed.
    const TqzJobChanges changes = JobChanges(current, call, saved, savedCall);
    job.bTypeChange = changes.TypeChange;
    job.bActionChange = changes.ActionChange;
    job.bArgInit = changes.ArgInit;
    // The count comparison catches removals that argumentsChanged can miss: with two stored
    // arguments and none left, no row remains to report a change.
    job.bArgUpd = oldCount != arguments.iArgumentNum || argumentsChanged;
    return TJobRecord<TJobInf>::Alter(job, old, dbVerEx);
}
