#include "scheduler/windows/chainsql.h"

#include "common/qzsub.h"

namespace {

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The key of a rule or step of a chain: chain and name, the chain's owner as the item's.
template <class Inf> Inf ItemKey(const QString& owner, const QString& chain, const QString& name)
{
    Inf key;
    key.sSchema = owner;
    key.sChainSchema = owner;
    key.sChainObject = chain;
    key.sObject = name;
    return key;
}

template <class Inf> Inf ItemKey(const Inf& item)
{
    return ItemKey<Inf>(item.sChainSchema, item.sChainObject, item.sObject);
}

// The drop of named rules or steps of one chain.
template <class Inf>
QString DropItemsStatement(QList<Inf> TJobStructure::*items, TJobSQLType kind, const QString& owner,
                           const QString& chain, const QStringList& names, bool force, int dbVerEx)
{
    TJobStructure job;
    for (const QString& name : names)
        (job.*items) << ItemKey<Inf>(owner, chain, name);
    job.DropOption.bForce = force;
    return ChainInlineBlock(GetJobSQL(kind, job, dbVerEx));
}

} // namespace

QString ChainScriptBlock(const QString& text)
{
    if (IsBlank(text))
        return {};
    QString body = text;
    if (!body.endsWith(QLatin1String("\r\n")))
        body += QStringLiteral("\r\n");
    return QStringLiteral("BEGIN\r\n") + body + QStringLiteral("END;\r\n");
}

QString ChainInlineBlock(const QString& text)
{
    if (IsBlank(text))
        return {};
    return QStringLiteral("BEGIN ") + text + QStringLiteral(" END;");
}

QString ChainCreateScript(const TChainInf& chain, int dbVerEx)
{
    TJobStructure job;
    job.ChainInf << chain;
    return ChainScriptBlock(GetJobSQL(sqlCreateChain, job, dbVerEx));
}

QString ChainAlterScript(const TChainInf& chain, const TChainInf& old, int dbVerEx)
{
    TJobStructure job;
    job.ChainInf << chain;
    TChainInf before = old;
    before.sSchema = chain.sSchema;
    before.sObject = chain.sObject;
    job.ChainInfOld << before;
    return ChainScriptBlock(GetJobSQL(sqlAlterChain, job, dbVerEx));
}

QString ChainDropScript(const QString& owner, const QString& name, bool force, int dbVerEx)
{
    TJobStructure job;
    TChainInf chain;
    chain.sSchema = owner;
    chain.sObject = name;
    job.ChainInf << chain;
    job.DropOption.bForce = force;
    return ChainScriptBlock(GetJobSQL(sqlDropChain, job, dbVerEx));
}

QString ChainDropRulesStatement(const QString& owner, const QString& chain, const QStringList& rules,
                                bool force, int dbVerEx)
{
    return DropItemsStatement(&TJobStructure::ChainRuleInf, sqlDropChainRule, owner, chain, rules, force,
                              dbVerEx);
}

QString ChainDropStepsStatement(const QString& owner, const QString& chain, const QStringList& steps,
                                bool force, int dbVerEx)
{
    return DropItemsStatement(&TJobStructure::ChainStepInf, sqlDropChainStep, owner, chain, steps, force,
                              dbVerEx);
}

QString RuleCreateScript(const TChainRuleInf& rule, int dbVerEx)
{
    TJobStructure job;
    TChainRuleInf inf = rule;
    inf.sSchema = rule.sChainSchema;
    job.ChainRuleInf << inf;
    return ChainScriptBlock(GetJobSQL(sqlCreateChainRule, job, dbVerEx));
}

QString RuleDropScript(const TChainRuleInf& rule, bool force, int dbVerEx)
{
    TJobStructure job;
    job.ChainRuleInf << ItemKey(rule);
    job.DropOption.bForce = force;
    return ChainScriptBlock(GetJobSQL(sqlDropChainRule, job, dbVerEx));
}

QString RuleCompileScript(const TChainRuleInf& rule, bool existing, int dbVerEx)
{
    QString script;
    if (existing)
        script = RuleDropScript(rule, false, dbVerEx) + QStringLiteral("/\r\n");
    return script + RuleCreateScript(rule, dbVerEx);
}

QString StepCreateScript(const TChainStepInf& step, int dbVerEx)
{
    TJobStructure job;
    TChainStepInf inf = step;
    inf.sSchema = step.sChainSchema;
    job.ChainStepInf << inf;
    return ChainScriptBlock(GetJobSQL(sqlCreateChainStep, job, dbVerEx));
}

QString StepAlterScript(const TChainStepInf& step, const TChainStepInf& old, int dbVerEx)
{
    TJobStructure job;
    TChainStepInf inf = step;
    inf.sSchema = step.sChainSchema;
    // The alter takes a list of step names, each written as SQL writes it.
    inf.sObject = QuoteIdentifier(step.sObject);
    TChainStepInf before = old;
    before.sSchema = step.sChainSchema;
    before.sChainSchema = step.sChainSchema;
    before.sChainObject = step.sChainObject;
    before.sObject = inf.sObject;
    job.ChainStepInf << inf;
    job.ChainStepInfOld << before;
    return ChainScriptBlock(GetJobSQL(sqlAlterChainStep, job, dbVerEx));
}

QString StepDropScript(const TChainStepInf& step, bool force, int dbVerEx)
{
    TJobStructure job;
    job.ChainStepInf << ItemKey(step);
    job.DropOption.bForce = force;
    return ChainScriptBlock(GetJobSQL(sqlDropChainStep, job, dbVerEx));
}

TqzStepDestination SplitStepDestination(const QString& destination)
{
    // Double quotes both cut and quote; outside quotes blanks cut too.
    QStringList parts;
    QString part;
    bool inQuote = false;
    bool have = false;
    for (int i = 0; i < destination.size(); ++i) {
        const QChar c = destination.at(i);
        if (inQuote) {
            if (c == u'"') {
                if (i + 1 < destination.size() && destination.at(i + 1) == u'"') {
                    part += c;
                    ++i;
                } else {
                    inQuote = false;
                }
            } else {
                part += c;
            }
        } else if (c == u'"') {
            if (have) {
                parts << part;
                part.clear();
            }
            inQuote = true;
            have = true;
        } else if (c.isSpace() || c == u'.') {
            if (have)
                parts << part;
            part.clear();
            have = false;
        } else {
            part += c;
            have = true;
        }
    }
    if (have)
        parts << part;
    if (parts.isEmpty())
        return {};
    if (parts.size() == 1)
        return {QString(), parts.at(0)};
    return {parts.at(0), parts.at(1)};
}

bool IsRunChainErrNoText(const QString& text)
{
    int dots = 0;
    int minus = 0;
    for (const QChar c : text) {
        if (c == u'.')
            ++dots;
        else if (c == u'-')
            ++minus;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return dots <= 1 && minus <= 1;
}

namespace {

// A FAILED step needs a whole error number: a sign only in front, at least one digit.
bool IsWholeErrNo(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok && !text.contains(u'.') && !text.contains(u'+') && !text.contains(u' ');
}

} // namespace

TqzRunChainFault CheckRunChainRows(const QList<TqzRunChainRow>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const TqzRunChainRow& row = rows.at(i);
        if (!row.State.isEmpty() && row.State != QLatin1String("SUCCEEDED") &&
            row.State != QLatin1String("FAILED"))
            return {i, 1, QStringLiteral("異なる状態が指定されています。")};
        if (!IsRunChainErrNoText(row.ErrNo) ||
            (row.State == QLatin1String("FAILED") && !IsWholeErrNo(row.ErrNo)))
            return {i, 2, QStringLiteral("エラー番号が数値ではありません。")};
    }
    return {};
}

TStepsInf RunChainMiddleSteps(const QList<TqzRunChainRow>& rows)
{
    TStepsInf steps;
    for (const TqzRunChainRow& row : rows) {
        if (row.State == QLatin1String("SUCCEEDED"))
            steps << TStepInf{row.Step, row.State, 0};
        else if (row.State == QLatin1String("FAILED"))
            steps << TStepInf{row.Step, row.State, row.ErrNo.toInt()};
    }
    return steps;
}

QString RunChainStatement(const TRunChainOption& option, int dbVerEx)
{
    TJobStructure job;
    job.RunChainOption = option;
    QString text = QStringLiteral("BEGIN ") + GetJobSQL(sqlRunChain, job, dbVerEx) + QStringLiteral(" END;");
    if (option.bMiddle)
        text = QStringLiteral("DECLARE wStepList sys.scheduler$_step_type_list; ") + text;
    return text;
}

bool SetStepFlagChoice(TqzStepAttrChoice choice, bool value, TChainStepInf& now, TChainStepInf& old)
{
    switch (choice) {
    case TqzStepAttrChoice::Skip:
        now.bSkip = value;
        old.bSkip = !value;
        return true;
    case TqzStepAttrChoice::Pause:
        now.bPause = value;
        old.bPause = !value;
        return true;
    case TqzStepAttrChoice::PauseBefore:
        now.bPauseBefore = value;
        old.bPauseBefore = !value;
        return true;
    case TqzStepAttrChoice::RestartOnRecovery:
        now.bRestartOnRecovery = value;
        old.bRestartOnRecovery = !value;
        return true;
    case TqzStepAttrChoice::RestartOnFailure:
        now.bRestartOnFailure = value;
        old.bRestartOnFailure = !value;
        return true;
    case TqzStepAttrChoice::State:
    case TqzStepAttrChoice::Credential:
    case TqzStepAttrChoice::Destination:
        break;
    }
    return false;
}

QString ChainStepsAttributeStatement(const QString& owner, const QString& chain, const QStringList& steps,
                                     TqzStepAttrChoice choice, bool value, const QString& schema,
                                     const QString& object, int dbVerEx)
{
    QStringList names;
    for (const QString& step : steps)
        names << QuoteIdentifier(step);
    TChainStepInf now;
    now.sSchema = owner;
    now.sChainSchema = owner;
    now.sChainObject = chain;
    now.sObject = names.join(QStringLiteral(", "));
    TChainStepInf old = now;
    switch (choice) {
    case TqzStepAttrChoice::Skip:
    case TqzStepAttrChoice::Pause:
    case TqzStepAttrChoice::PauseBefore:
    case TqzStepAttrChoice::RestartOnRecovery:
    case TqzStepAttrChoice::RestartOnFailure:
        SetStepFlagChoice(choice, value, now, old);
        break;
    case TqzStepAttrChoice::Credential:
        now.sCreSchema = schema;
        now.sCreObject = object;
        old.sCreSchema = old.sCreObject = QStringLiteral(" ");
        break;
    case TqzStepAttrChoice::Destination:
        now.sDesSchema = schema;
        now.sDesObject = object;
        old.sDesSchema = old.sDesObject = QStringLiteral(" ");
        break;
    case TqzStepAttrChoice::State:
        return {};
    }
    TJobStructure job;
    job.ChainStepInf << now;
    job.ChainStepInfOld << old;
    return ChainInlineBlock(GetJobSQL(sqlAlterChainStep, job, dbVerEx));
}
