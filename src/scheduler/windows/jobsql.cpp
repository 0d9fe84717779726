#include "scheduler/windows/jobsql.h"

#include "scheduler/qzjobrecord.h"
#include "scheduler/windows/qzjobshared.h"

namespace {

const QString kCountCaption = QStringLiteral("引数の数：");

// The kinds of action the values choose.
enum class Choice { Script, Procedure, Package, Remote, Program, Chain, Executable };

Choice ChoiceOf(const TqzJobValues& v)
{
    if (v.Type == kExecutable)
        return Choice::Executable;
    if (v.Type == kChain)
        return Choice::Chain;
    if (v.Type != kStoredProcedure)
        return Choice::Script;
    if (v.RdoPackage)
        return Choice::Package;
    if (v.RdoRemote)
        return Choice::Remote;
    if (v.RdoName)
        return Choice::Program;
    return Choice::Procedure;
}

QStringList ScriptLines(const QString& text)
{
    QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    // The editor's last line break is no line of the action.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TqzJobRefusal Refusal(const char* message, const char* control)
{
    return {QString::fromUtf8(message), QString::fromLatin1(control)};
}

} // namespace

QStringList JobTypeItems()
{
    return {QStringLiteral("PLSQL_BLOCK"),  QStringLiteral("STORED_PROCEDURE"), QStringLiteral("EXECUTABLE"),
            QStringLiteral("CHAIN"),        QStringLiteral("EXTERNAL_SCRIPT"),  QStringLiteral("SQL_SCRIPT"),
            QStringLiteral("BACKUP_SCRIPT")};
}

TJobType JobTypeOf(const QString& item)
{
    const qsizetype index = JobTypeItems().indexOf(item);
    return index < 0 ? typPLSQL_BLOCK : static_cast<TJobType>(index);
}

bool IsScriptJobType(const QString& item)
{
    return item != kStoredProcedure && item != kExecutable && item != kChain;
}

QString LoadedJobType(const QString& jobType, const QString& programName)
{
    if (JobTypeItems().contains(jobType))
        return jobType;
    if (!programName.isEmpty())
        return kStoredProcedure;
    return JobTypeItems().first();
}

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

TRunTimeType JobRunTimeOf(const QString& item)
{
    const int type = RunTimeTypeOf(item);
    return type < 0 ? rttIMMEDIATE : static_cast<TRunTimeType>(type);
}

QString ArgumentCountCaption(bool isNull, qint64 count)
{
    return kCountCaption + (isNull ? QStringLiteral("NULL") : QString::number(count));
}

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

std::optional<TqzJobRefusal> CheckJob(const QString& name, const QString& schema, const TqzJobValues& v,
                                      const TqzJobValues& saved, bool isNew)
{
    if (IsBlankText(name))
        return Refusal("名前を入力して下さい。", "txtName");
    if (IsBlankText(schema))
        return Refusal("スキーマ名を入力して下さい。", "cmbSchema");
    switch (ChoiceOf(v)) {
    case Choice::Script:
        if (IsBlankText(v.PLSQL))
            return Refusal("PL/SQLブロックを入力して下さい。", "txtSQL");
        break;
    case Choice::Procedure:
    case Choice::Package:
        if (IsBlankText(v.ObjSchema))
            return Refusal("プロシージャのスキーマ名を入力して下さい。", "cmbObjSchema");
        if (v.RdoPackage && IsBlankText(v.ObjPackage))
            return Refusal("パッケージ名を入力して下さい。", "cmbObjPackage");
        if (IsBlankText(v.ObjObject))
            return Refusal("プロシージャ名を入力して下さい。", "cmbObjObject");
        break;
    case Choice::Remote:
        if (IsBlankText(v.Remote))
            return Refusal("リモート・ストアド・プロシージャ名を入力して下さい。", "txtRemote");
        break;
    case Choice::Program:
        if (IsBlankText(v.ObjSchema))
            return Refusal("プログラムのスキーマ名を入力して下さい。", "cmbObjSchema");
        if (IsBlankText(v.ObjObject))
            return Refusal("プログラム名を入力して下さい。", "cmbObjObject");
        break;
    case Choice::Chain:
        if (IsBlankText(v.ObjSchema))
            return Refusal("チェーンスキーマ名を入力して下さい。", "cmbObjSchema");
        if (IsBlankText(v.ObjObject))
            return Refusal("チェーンオブジェクト名を入力して下さい。", "cmbObjObject");
        break;
    case Choice::Executable:
        if (IsBlankText(v.File))
            return Refusal("ファイル名を入力して下さい。", "txtFile");
        break;
    }
    const TRunTimeType runTime = JobRunTimeOf(v.RunTime);
    switch (runTime) {
    case rttQUE:
        if (v.QueSchema.isEmpty())
            return Refusal("キューのスキーマを入力して下さい。", "cmbQueSchema");
        if (v.QueObject.isEmpty())
            return Refusal("キューのオブジェクトを入力して下さい。", "cmbQueObject");
        break;
    case rttFILEWATCHER:
        if (v.FilSchema.isEmpty())
            return Refusal("ファイル・ウォッチャのスキーマを入力して下さい。", "cmbFilSchema");
        if (v.FilObject.isEmpty())
            return Refusal("ファイル・ウォッチャのオブジェクトを入力して下さい。", "cmbFilObject");
        break;
    case rttSCHEDULE:
        if (v.SchSchema.isEmpty())
            return Refusal("スケジュールのスキーマを入力して下さい。", "cmbSchSchema");
        if (v.SchObject.isEmpty())
            return Refusal("スケジュールのオブジェクトを入力して下さい。", "cmbSchObject");
        break;
    default:
        break;
    }
    // A start date the statements would write must be there: the scheduler takes no empty
    // expression, and a cleared date is no "now".
    const bool startShown =
        runTime == rttONETIME || runTime == rttREPEAT || runTime == rttQUE || runTime == rttFILEWATCHER;
    const bool startWritten = isNew || v.RunTime != saved.RunTime || v.StDate != saved.StDate;
    if (startShown && startWritten && IsBlankText(v.StDate))
        return Refusal("開始日を入力して下さい。", "txtStDate");
    return std::nullopt;
}

TArgumentInf CollectJobArguments(const QList<TqzJobArgumentRow>& rows, const TqzJobValues& current)
{
    TArgumentInf arguments;
    const Choice choice = ChoiceOf(current);
    for (const TqzJobArgumentRow& row : rows) {
        TArgumentDetails detail;
        switch (choice) {
        case Choice::Procedure:
        case Choice::Package:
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
            detail.sDefault = row.Default;
            // An empty value leaves the program's default to the job.
            detail.bUseDefault = row.Value.isEmpty() && !row.Default.isEmpty();
            break;
        case Choice::Remote:
        case Choice::Executable:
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

bool JobArgumentsChanged(const QList<TqzJobArgumentRow>& rows, const TqzJobValues& current, bool sameRowCount)
{
    for (const TqzJobArgumentRow& row : rows) {
        if (CollectJobArguments({row}, current).iArgumentNum == 0)
            continue;
        if (!sameRowCount || row.Value != row.SavedValue)
            return true;
    }
    return false;
}

TJobInf JobRecord(const TqzJobValues& v, const QString& schema, const QString& name)
{
    TJobInf job;
    job.sSchema = schema;
    job.sObject = name;
    job.wJobType = JobTypeOf(v.Type);
    job.wAction.wActionType = static_cast<TActionType>(job.wJobType);
    job.sClsSchema = v.ClsSchema;
    job.sClsObject = v.ClsObject;
    switch (ChoiceOf(v)) {
    case Choice::Script:
        job.wAction.sSQL = ScriptLines(v.PLSQL);
        break;
    case Choice::Package:
        job.wAction.sPackage = v.ObjPackage;
        [[fallthrough]];
    case Choice::Procedure:
    case Choice::Chain:
        job.wAction.sSchema = v.ObjSchema;
        job.wAction.sObject = v.ObjObject;
        break;
    case Choice::Remote:
        job.wAction.sRemote = v.Remote;
        break;
    case Choice::Program:
        job.sPgSchema = v.ObjSchema;
        job.sPgObject = v.ObjObject;
        break;
    case Choice::Executable:
        job.wAction.sFile = v.File;
        break;
    }
    job.wRunTimeType = JobRunTimeOf(v.RunTime);
    switch (job.wRunTimeType) {
    case rttIMMEDIATE:
        break;
    case rttONETIME:
        job.sStDate = v.StDate;
        break;
    case rttREPEAT:
        job.sRepeat = v.Repeat;
        job.sStDate = v.StDate;
        job.sEdDate = v.EdDate;
        break;
    case rttQUE:
        job.sStDate = v.StDate;
        job.sEdDate = v.EdDate;
        job.sCond = v.Cond;
        job.sQueSchema = v.QueSchema;
        job.sQueObject = v.QueObject;
        job.sQueAgent = v.Agent;
        break;
    case rttFILEWATCHER:
        job.sStDate = v.StDate;
        job.sEdDate = v.EdDate;
        job.sCond = v.Cond;
        job.sFWSchema = v.FilSchema;
        job.sFWObject = v.FilObject;
        break;
    case rttSCHEDULE:
        job.sSchSchema = v.SchSchema;
        job.sSchObject = v.SchObject;
        break;
    }
    job.wJobStyle = JobStyleOf(v.Style);
    job.bEnabled = v.Enabled;
    job.bAutoDrop = v.AutoDrop;
    job.sComment = v.Comment;
    return job;
}

TqzJobChanges JobChanges(const TqzJobValues& c, const TqzJobValues& s)
{
    TqzJobChanges changes;
    const bool type = c.Type != s.Type;
    const bool schema = c.ObjSchema != s.ObjSchema;
    const bool object = c.ObjObject != s.ObjObject;
    const bool package = c.ObjPackage != s.ObjPackage;
    const Choice choice = ChoiceOf(c);
    changes.TypeChange = type;
    switch (choice) {
    case Choice::Script:
        changes.ActionChange = type || c.PLSQL != s.PLSQL;
        break;
    case Choice::Executable:
        changes.ActionChange = type || c.File != s.File;
        changes.ArgInit = c.File != s.File;
        break;
    case Choice::Chain:
        changes.ActionChange = type || schema || object;
        break;
    case Choice::Procedure:
    case Choice::Package:
        changes.TypeChange = type || c.RdoName != s.RdoName;
        changes.ActionChange = type || c.RdoProcedure != s.RdoProcedure || c.RdoPackage != s.RdoPackage ||
                               schema || object || (choice == Choice::Package && package);
        changes.ArgInit = schema || object || (choice == Choice::Package && package);
        break;
    case Choice::Remote:
        changes.TypeChange = type || c.RdoName != s.RdoName;
        changes.ActionChange = type || c.RdoRemote != s.RdoRemote || c.Remote != s.Remote;
        changes.ArgInit = c.Remote != s.Remote;
        break;
    case Choice::Program:
        changes.TypeChange = type || c.RdoName != s.RdoName;
        changes.ActionChange = type || c.RdoName != s.RdoName || schema || object;
        changes.ArgInit = schema || object;
        break;
    }
    changes.ArgInit = changes.ArgInit || changes.TypeChange;
    return changes;
}

QString JobCreateText(const TqzJobValues& current, const QString& schema, const QString& name,
                      const TArgumentInf& arguments, int dbVerEx)
{
    TJobInf job = JobRecord(current, schema, name);
    job.wArgument = arguments;
    return TJobRecord<TJobInf>::Create(job, dbVerEx);
}

QString JobAlterText(const TqzJobValues& current, const TqzJobValues& saved, const QString& schema,
                     const QString& name, const TArgumentInf& arguments, bool argumentsChanged, int oldCount,
                     int dbVerEx)
{
    TJobInf job = JobRecord(current, schema, name);
    TJobInf old = JobRecord(saved, schema, name);
    job.wJobStyle = styNONE;
    old.wJobStyle = styNONE;
    job.wArgument = arguments;
    old.wArgument.iArgumentNum = oldCount;
    old.wArgument.wDetails.resize(qMax(oldCount, 0));
    const TqzJobChanges changes = JobChanges(current, saved);
    job.bTypeChange = changes.TypeChange;
    job.bActionChange = changes.ActionChange;
    job.bArgInit = changes.ArgInit;
    job.bArgUpd = oldCount != arguments.iArgumentNum || argumentsChanged;
    return TJobRecord<TJobInf>::Alter(job, old, dbVerEx);
}
