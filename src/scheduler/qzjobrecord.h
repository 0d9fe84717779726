#pragma once

// The create, alter and drop of one scheduler object from its record: where TJobStructure
// holds records of the kind (the new state and the loaded one) and which statements serve it.

#include "scheduler/qzjob.h"

template <class Inf, QList<Inf> TJobStructure::*NewList, QList<Inf> TJobStructure::*OldList,
          TJobSQLType CreateSQL, TJobSQLType AlterSQL, TJobSQLType DropSQL>
struct TJobRecordKind
{
    static QString Create(const Inf& now, int dbVerEx)
    {
        TJobStructure job;
        (job.*NewList) << now;
        return GetJobSQL(CreateSQL, job, dbVerEx);
    }
    // Blank when nothing changed.
    static QString Alter(const Inf& now, const Inf& old, int dbVerEx)
    {
        TJobStructure job;
        (job.*NewList) << now;
        (job.*OldList) << old;
        return GetJobSQL(AlterSQL, job, dbVerEx);
    }
    // key: the record with the object's schema and name.
    static QString Drop(const Inf& key, bool force, int dbVerEx)
    {
        TJobStructure job;
        (job.*NewList) << key;
        job.DropOption.bForce = force;
        return GetJobSQL(DropSQL, job, dbVerEx);
    }
};

template <class Inf> struct TJobRecord;

template <>
struct TJobRecord<TJobInf> : TJobRecordKind<TJobInf, &TJobStructure::JobInf, &TJobStructure::JobInfOld,
                                            sqlCreateJob, sqlAlterJob, sqlDropJob>
{
};
template <>
struct TJobRecord<TJobClassInf>
    : TJobRecordKind<TJobClassInf, &TJobStructure::JobClassInf, &TJobStructure::JobClassInfOld,
                     sqlCreateJobCls, sqlAlterJobCls, sqlDropJobCls>
{
};
template <>
struct TJobRecord<TProgramInf>
    : TJobRecordKind<TProgramInf, &TJobStructure::ProgramInf, &TJobStructure::ProgramInfOld, sqlCreateProgram,
                     sqlAlterProgram, sqlDropProgram>
{
};
template <>
struct TJobRecord<TScheduleInf>
    : TJobRecordKind<TScheduleInf, &TJobStructure::ScheduleInf, &TJobStructure::ScheduleInfOld,
                     sqlCreateSchedule, sqlAlterSchedule, sqlDropSchedule>
{
};
template <>
struct TJobRecord<TCredentialInf>
    : TJobRecordKind<TCredentialInf, &TJobStructure::CredentialsInf, &TJobStructure::CredentialsInfOld,
                     sqlCreateCredentials, sqlAlterCredentials, sqlDropCredentials>
{
};
template <>
struct TJobRecord<TFileWatcherInf>
    : TJobRecordKind<TFileWatcherInf, &TJobStructure::FileWatcherInf, &TJobStructure::FileWatcherInfOld,
                     sqlCreateFileWatcher, sqlAlterFileWatcher, sqlDropFileWatcher>
{
};
template <>
struct TJobRecord<TDBConnectInf>
    : TJobRecordKind<TDBConnectInf, &TJobStructure::DBConnectInf, &TJobStructure::DBConnectInfOld,
                     sqlCreateDBConnect, sqlAlterDBConnect, sqlDropDBConnect>
{
};
template <>
struct TJobRecord<TGroupInf>
    : TJobRecordKind<TGroupInf, &TJobStructure::GroupInf, &TJobStructure::GroupInfOld, sqlCreateGroup,
                     sqlAlterGroup, sqlDropGroup>
{
};
template <>
struct TJobRecord<TChainInf>
    : TJobRecordKind<TChainInf, &TJobStructure::ChainInf, &TJobStructure::ChainInfOld, sqlCreateChain,
                     sqlAlterChain, sqlDropChain>
{
};
