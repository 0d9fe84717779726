#pragma once

#include "scheduler/qzjob.h"

// What the builders behind GetJobSQL share: the call's own copy of the structure, the version
// and the one line list that the list builders fill.
struct TJobSQLContext
{
    TJobStructure Job;
    int DBVerEx = 0;
    QStringList Lines;

    bool From(int version) const { return DBVerEx >= version; }
    // Every line followed by CR LF; empty when there is no line.
    QString Text() const;
};

inline constexpr int kVer10 = 10000000;
inline constexpr int kVer1120 = 11020000;
inline constexpr int kVer11202 = 11020002;
inline constexpr int kVer12102 = 12010002;

// Text helpers shared by the builders.
QString LinesText(const QStringList& lines);
// The text of a block or script: its lines joined by line breaks, none after the last.
QString ScriptText(const QStringList& lines);
// MakeQualifiedName with quoting on.
QString BareName(const QString& owner, const QString& name);
// That name as one literal.
QString QuotedName(const QString& owner, const QString& name);
QString BoolWord(bool value);
// NULL for an empty value, else the value as a literal.
QString LiteralOrNull(const QString& value);
// A chain step's boolean attribute value.
QString StepBool(bool value);
// The action text of a job (or of a program, which has none for a chain).
QString ActionText(const TActionInf& action, bool program);
// The stored procedure or chain of an action: [owner "."] [package "."] name.
QString ProcedureName(const TActionInf& action);
QString QueueSpec(const TJobInf& job);
QString QueueSpec(const TScheduleInf& schedule);
QString LogLevelConstant(TJobLevel level);
// The group's member list: [credential "@"] member, joined by ",".
QString GroupMemberList(const TMemberInf& members);
// The program's DEFINE_PROGRAM_ARGUMENT statements, as its creation writes them.
void AddProgramArguments(QStringList& lines, const TProgramInf& program);
// ENABLE or DISABLE over the structure's objects, added as one entry to the lines the caller
// had (the list is saved and restored around the list builder).
void AppendEnable(TJobSQLContext& context);
void AppendDisable(TJobSQLContext& context);
void AppendEnableOrDisable(TJobSQLContext& context, bool enabled);
void AppendEnableCredential(TJobSQLContext& context);
void AppendDisableCredential(TJobSQLContext& context);

QString SelectSQL(const TJobSQLContext& context, TJobSQLType kind);

QString EnableSQL(TJobSQLContext& context);
QString EnableCredentialSQL(TJobSQLContext& context);
QString DisableSQL(TJobSQLContext& context);
QString DisableCredentialSQL(TJobSQLContext& context);
QString DropSQL(TJobSQLContext& context, TJobSQLType kind);
QString RunJobSQL(TJobSQLContext& context);
QString RunChainSQL(TJobSQLContext& context);
QString StopSQL(TJobSQLContext& context, TJobSQLType kind);

QString CreateJobSQL(TJobSQLContext& context);
QString CreateJobClassSQL(TJobSQLContext& context);
QString CreateProgramSQL(TJobSQLContext& context);
QString CreateScheduleSQL(TJobSQLContext& context);
QString CreateCredentialSQL(TJobSQLContext& context);
QString CreateFileWatcherSQL(TJobSQLContext& context);
QString CreateDBConnectSQL(TJobSQLContext& context);
QString CreateGroupSQL(TJobSQLContext& context);
QString CreateChainSQL(TJobSQLContext& context);
QString CreateChainRuleSQL(TJobSQLContext& context);
QString CreateChainStepSQL(TJobSQLContext& context);

QString AlterJobSQL(TJobSQLContext& context);
QString AlterJobArgSQL(TJobSQLContext& context);
QString AlterJobClassSQL(TJobSQLContext& context);
QString AlterProgramSQL(TJobSQLContext& context);
QString AlterScheduleSQL(TJobSQLContext& context);
QString AlterCredentialSQL(TJobSQLContext& context);
QString AlterFileWatcherSQL(TJobSQLContext& context);
QString AlterDBConnectSQL(TJobSQLContext& context);
QString AlterGroupSQL(TJobSQLContext& context);
QString AlterChainSQL(TJobSQLContext& context);
QString AlterChainStepSQL(TJobSQLContext& context);
QString AlterRunChainStepSQL(TJobSQLContext& context);
