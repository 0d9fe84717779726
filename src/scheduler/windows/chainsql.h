#pragma once

// The scripts of the chain, rule and step editors and of the run-chain and change-attribute
// dialogs, built on GetJobSQL: the blocks around its texts, the DESTINATION split and the
// run-chain dialog's row checks.

#include "scheduler/qzjob.h"

#include <QList>
#include <QString>
#include <QStringList>

// "BEGIN", the text and "END;" as lines; empty when the text is blank.
QString ChainScriptBlock(const QString& text);
// "BEGIN " + text + " END;" on one line; empty when the text is blank.
QString ChainInlineBlock(const QString& text);

// The chain editor: create (with the enabling call when enabled), alter, drop.
QString ChainCreateScript(const TChainInf& chain, int dbVerEx);
QString ChainAlterScript(const TChainInf& chain, const TChainInf& old, int dbVerEx);
QString ChainDropScript(const QString& owner, const QString& name, bool force, int dbVerEx);
// One block dropping every named rule or step of the chain.
QString ChainDropRulesStatement(const QString& owner, const QString& chain, const QStringList& rules,
                                bool force, int dbVerEx);
QString ChainDropStepsStatement(const QString& owner, const QString& chain, const QStringList& steps,
                                bool force, int dbVerEx);

// The rule editor: an existing rule is dropped and defined again, the two blocks separated by
// a line "/"; a new one is only defined.
QString RuleCreateScript(const TChainRuleInf& rule, int dbVerEx);
QString RuleDropScript(const TChainRuleInf& rule, bool force, int dbVerEx);
QString RuleCompileScript(const TChainRuleInf& rule, bool existing, int dbVerEx);

// The step editor.
QString StepCreateScript(const TChainStepInf& step, int dbVerEx);
QString StepAlterScript(const TChainStepInf& step, const TChainStepInf& old, int dbVerEx);
QString StepDropScript(const TChainStepInf& step, bool force, int dbVerEx);

// DESTINATION cut at double quotes and blanks: one part is the name, two or more owner and name.
struct TqzStepDestination
{
    QString Owner;
    QString Name;
    bool operator==(const TqzStepDestination&) const = default;
};
TqzStepDestination SplitStepDestination(const QString& destination);

// One row of the run-chain dialog's state grid.
struct TqzRunChainRow
{
    QString Step;
    QString State;
    QString ErrNo;
};

// The first row the run-chain dialog refuses: Row -1 when all pass; Column 1 (state) or 2
// (error number) and the message to show.
struct TqzRunChainFault
{
    int Row = -1;
    int Column = 0;
    QString Message;
};
// Only digits, "." and "-", at most one of each of the last two; the empty text passes.
bool IsRunChainErrNoText(const QString& text);
TqzRunChainFault CheckRunChainRows(const QList<TqzRunChainRow>& rows);
// The rows with the state SUCCEEDED or FAILED, in grid order; call after CheckRunChainRows passed.
TStepsInf RunChainMiddleSteps(const QList<TqzRunChainRow>& rows);
// The whole statement of a chain run, with the step-state list declared when it starts mid-way.
QString RunChainStatement(const TRunChainOption& option, int dbVerEx);

// The change-attribute dialog's attribute items, in radio order.
enum class TqzStepAttrChoice {
    Skip,
    Pause,
    PauseBefore,
    RestartOnRecovery,
    RestartOnFailure,
    Credential,
    Destination,
    State
};
// ALTER_CHAIN calls setting the chosen attribute of all target steps, as one block; empty when
// the version does not carry the attribute.
QString ChainStepsAttributeStatement(const QString& owner, const QString& chain, const QStringList& steps,
                                     TqzStepAttrChoice choice, bool value, const QString& schema,
                                     const QString& object, int dbVerEx);

// Sets one flag of a step in `now` and its opposite in `old`, so that the alter writes that
// flag alone; false when the choice is not a flag.
bool SetStepFlagChoice(TqzStepAttrChoice choice, bool value, TChainStepInf& now, TChainStepInf& old);
