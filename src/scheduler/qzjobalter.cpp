// Alteration of jobs: the calls that carry each job from the state the editor loaded (the
// "Old" array) to the new one, and nothing when nothing differs.

#include "scheduler/qzjobbuild.h"

#include "common/qzsub.h"

namespace {

class JobAlteration
{
public:
    JobAlteration(TJobSQLContext& context, const TJobInf& n, const TJobInf& o)
        : m_context(context)
        , N(n)
        , O(o)
    {
    }

    // Returns whether a statement of steps 1 to 9 was written.
    bool Run()
    {
        ResetArguments();
        ClearOldType();
        ClearOldTiming();
        TypeAndAction();
        if (O.sClsObject != N.sClsObject)
            Text(saJOB_CLASS, BareName(N.sClsSchema, N.sClsObject));
        Timing();
        if (O.bAutoDrop != N.bAutoDrop)
            Add(BoolAttributeSQL(N.sSchema, N.sObject, saAUTO_DROP, N.bAutoDrop));
        if (O.sComment != N.sComment)
            Text(saCOMMENTS, N.sComment);
        if (N.bTypeChange || N.bActionChange || N.bArgInit || N.bArgUpd)
            SetArguments();
        if (O.bEnabled != N.bEnabled) {
            if (N.bEnabled)
                AppendEnable(m_context);
            else
                AppendDisable(m_context);
        }
        return m_changed;
    }

private:
    void Add(const QString& statement)
    {
        m_context.Lines << statement;
        m_changed = true;
    }
    void AddLine(const QString& line)
    {
        m_context.Lines << line;
        m_changed = true;
    }
    void Text(TSchedulerAttribute attribute, const QString& value)
    {
        Add(TextAttributeSQL(N.sSchema, N.sObject, attribute, value));
    }
    void Expr(TSchedulerAttribute attribute, const QString& value)
    {
        Add(ExprAttributeSQL(N.sSchema, N.sObject, attribute, value));
    }
    void ArgumentCount()
    {
        Add(IntAttributeSQL(N.sSchema, N.sObject, saNUMBER_OF_ARGUMENTS, N.wArgument.iArgumentNum));
    }
    bool CountsDiffer() const { return O.wArgument.iArgumentNum != N.wArgument.iArgumentNum; }

    void ResetArguments()
    {
        if (!ResetsArguments())
            return;
        for (int k = 1; k <= O.wArgument.iArgumentNum; ++k)
            Add(ResetJobArgumentValueSQL(O.sSchema, O.sObject, k));
    }

    // A nested block that clears the attribute only when the job has it set.
    void ClearIfSet(const char* variable, const char* column, TSchedulerAttribute attribute)
    {
        const QString owner = QuoteLiteral(N.sSchema);
        const QString name = QuoteLiteral(N.sObject);
        const QString var = QLatin1String(variable);
        const QString col = QLatin1String(column);
        AddLine(QStringLiteral("DECLARE  %1 SYS.ALL_SCHEDULER_JOBS.%2%TYPE;").arg(var, col));
        AddLine(QStringLiteral("   BEGIN"));
        AddLine(QStringLiteral(
                    "     SELECT %1 INTO %2 FROM SYS.ALL_SCHEDULER_JOBS WHERE OWNER = %3 AND JOB_NAME = %4;")
                    .arg(col, var, owner, name));
        AddLine(QStringLiteral("     IF %1 IS NOT NULL THEN").arg(var));
        Add(NullAttributeSQL(N.sSchema, N.sObject, attribute));
        AddLine(QStringLiteral("     END IF;"));
        AddLine(QStringLiteral("   END;"));
    }

    void ClearOldType()
    {
        if (!N.bTypeChange)
            return;
        if (N.wJobType == typSTORED_PROCEDURE && !N.sPgObject.isEmpty()) {
            ClearIfSet("vJobType", "JOB_TYPE", saJOB_TYPE);
            ClearIfSet("vJobAction", "JOB_ACTION", saJOB_ACTION);
        } else {
            ClearIfSet("vPgNm", "PROGRAM_NAME", saPROGRAM_NAME);
        }
    }

    void ClearOldTiming()
    {
        if (O.wRunTimeType == N.wRunTimeType)
            return;
        QList<TSchedulerAttribute> attributes;
        switch (O.wRunTimeType) {
        case rttIMMEDIATE:
            break;
        case rttONETIME:
            attributes = {saSTART_DATE};
            break;
        case rttREPEAT:
            attributes = {saREPEAT_INTERVAL, saSTART_DATE, saEND_DATE};
            break;
        case rttQUE:
        case rttFILEWATCHER:
            attributes = {saSTART_DATE, saEND_DATE, saEVENT_SPEC};
            break;
        case rttSCHEDULE:
            attributes = {saSCHEDULE_NAME};
            break;
        }
        for (const TSchedulerAttribute attribute : attributes)
            Add(NullAttributeSQL(O.sSchema, O.sObject, attribute));
    }

    void TypeAndAction()
    {
        const bool type = N.bTypeChange;
        const bool action = N.bActionChange;
        const TActionInf& na = N.wAction;
        const TActionInf& oa = O.wAction;
        switch (N.wJobType) {
        case typPLSQL_BLOCK:
            if (type) {
                Text(saJOB_TYPE, JobTypeText(typPLSQL_BLOCK));
                ArgumentCount();
            }
            if (action)
                Text(saJOB_ACTION, ScriptText(na.sSQL));
            return;
        case typSTORED_PROCEDURE:
            if (!na.sObject.isEmpty()) {
                if (type && oa.sRemote.isEmpty())
                    Text(saJOB_TYPE, JobTypeText(typSTORED_PROCEDURE));
                if (type || action || oa.sSchema != na.sSchema || oa.sObject != na.sObject) {
                    Text(saJOB_ACTION, ProcedureName(na));
                    ArgumentCount();
                }
            } else if (!na.sRemote.isEmpty()) {
                if (type && (oa.sObject.isEmpty() || O.wJobType == typCHAIN))
                    Text(saJOB_TYPE, JobTypeText(typSTORED_PROCEDURE));
                const bool remote = type || action || oa.sRemote != na.sRemote;
                if (remote || CountsDiffer())
                    ArgumentCount();
                if (remote)
                    Text(saJOB_ACTION, na.sRemote);
            } else if (!N.sPgObject.isEmpty()) {
                if (type)
                    Add(NullAttributeSQL(N.sSchema, N.sObject, saNUMBER_OF_ARGUMENTS));
                if (action || O.sPgSchema != N.sPgSchema || O.sPgObject != N.sPgObject)
                    Text(saPROGRAM_NAME, BareName(N.sPgSchema, N.sPgObject));
            }
            return;
        case typEXECUTABLE: {
            if (type)
                Text(saJOB_TYPE, JobTypeText(typEXECUTABLE));
            const bool file = type || action || oa.sFile != na.sFile;
            if (file || CountsDiffer())
                ArgumentCount();
            if (file)
                Text(saJOB_ACTION, na.sFile);
            return;
        }
        case typCHAIN:
            if (type) {
                Text(saJOB_TYPE, JobTypeText(typCHAIN));
                ArgumentCount();
            }
            if (type || action || oa.sSchema != na.sSchema || oa.sObject != na.sObject)
                Text(saJOB_ACTION, BareName(na.sSchema, na.sObject));
            return;
        case typEXTERNAL_SCRIPT:
        case typSQL_SCRIPT:
        case typBACKUP_SCRIPT:
            if (type) {
                Text(saJOB_TYPE, JobTypeText(N.wJobType));
                ArgumentCount();
            }
            if (action || LinesText(oa.sSQL) != LinesText(na.sSQL))
                Text(saJOB_ACTION, ScriptText(na.sSQL));
            return;
        }
    }

    void Dates(bool all)
    {
        if (all || O.sStDate != N.sStDate)
            Expr(saSTART_DATE, N.sStDate);
        // An emptied end date is cleared; a new timing without one has none to set.
        if (N.sEdDate.isEmpty()) {
            if (!all && !O.sEdDate.isEmpty())
                Add(NullAttributeSQL(N.sSchema, N.sObject, saEND_DATE));
        } else if (all || O.sEdDate != N.sEdDate) {
            Expr(saEND_DATE, N.sEdDate);
        }
    }

    void Timing()
    {
        const bool all = O.wRunTimeType != N.wRunTimeType;
        switch (N.wRunTimeType) {
        case rttIMMEDIATE:
            return;
        case rttONETIME:
            if (all || O.sStDate != N.sStDate)
                Expr(saSTART_DATE, N.sStDate);
            return;
        case rttREPEAT:
            if (all || O.sRepeat != N.sRepeat)
                Text(saREPEAT_INTERVAL, N.sRepeat);
            Dates(all);
            return;
        case rttQUE:
            if (all || O.sCond != N.sCond || O.sQueSchema != N.sQueSchema || O.sQueObject != N.sQueObject ||
                O.sQueAgent != N.sQueAgent)
                Add(TextPairAttributeSQL(N.sSchema, N.sObject, saEVENT_SPEC, N.sCond, QueueSpec(N)));
            Dates(all);
            return;
        case rttFILEWATCHER:
            if (all || O.sCond != N.sCond || O.sFWSchema != N.sFWSchema || O.sFWObject != N.sFWObject)
                Add(TextPairAttributeSQL(N.sSchema, N.sObject, saEVENT_SPEC, N.sCond,
                                         BareName(N.sFWSchema, N.sFWObject)));
            Dates(all);
            return;
        case rttSCHEDULE:
            if (all || O.sSchSchema != N.sSchSchema || O.sSchObject != N.sSchObject)
                Text(saSCHEDULE_NAME, BareName(N.sSchSchema, N.sSchObject));
            return;
        }
    }

    bool ResetsArguments() const { return N.bArgInit || (N.bArgUpd && CountsDiffer()); }
    void SetArguments()
    {
        // A position that takes its default is reset, unless every old one was reset already.
        for (const QString& call :
             JobArgumentValueCalls(N.sSchema, N.sObject, N.wArgument, !ResetsArguments()))
            Add(call);
    }

    TJobSQLContext& m_context;
    const TJobInf& N;
    const TJobInf& O;
    bool m_changed = false;
};

} // namespace

QString AlterJobSQL(TJobSQLContext& context)
{
    context.Lines.clear();
    bool changed = false;
    bool enabledChanged = false;
    const TJobStructure& job = context.Job;
    for (qsizetype i = 0; i < job.JobInf.size() && i < job.JobInfOld.size(); ++i) {
        const TJobInf& n = job.JobInf.at(i);
        const TJobInf& o = job.JobInfOld.at(i);
        if (JobAlteration(context, n, o).Run())
            changed = true;
        if (n.bEnabled != o.bEnabled)
            enabledChanged = true;
    }
    if (!changed && !enabledChanged)
        context.Lines.clear();
    return context.Text();
}

QString AlterJobArgSQL(TJobSQLContext& context)
{
    QStringList& lines = context.Lines;
    lines.clear();
    const TJobStructure& job = context.Job;
    for (qsizetype i = 0; i < job.JobInf.size() && i < job.JobInfOld.size(); ++i) {
        const TJobInf& n = job.JobInf.at(i);
        const TJobInf& o = job.JobInfOld.at(i);
        for (int k = 1; k <= o.wArgument.iArgumentNum; ++k)
            lines << ResetJobArgumentValueSQL(n.sSchema, n.sObject, k);
        if (n.sPgObject.isEmpty())
            lines << IntAttributeSQL(n.sSchema, n.sObject, saNUMBER_OF_ARGUMENTS, n.wArgument.iArgumentNum);
        lines << JobArgumentValueCalls(n.sSchema, n.sObject, n.wArgument, false);
    }
    return context.Text();
}
