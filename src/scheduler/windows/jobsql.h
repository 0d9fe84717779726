#pragma once

// The JOB editor's rules apart from its controls: how a row of ALL_SCHEDULER_JOBS maps to the
// type, run-time and style items, the checks before an apply, which grid rows are arguments,
// the change flags of an alter, and the records the statement library gets for the create and
// the alter. The editor hands in its job as it stands and as last loaded.

#include "scheduler/qzjob.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The editor's job, as its controls hold it, is the library's record with every control's value
// in its field whatever the choices: the object boxes in wAction.sSchema, sPackage and sObject
// (also for a program or a chain), the block's text split at its line feeds in wAction.sSQL.
// JobRecord keeps what the choices make of it. Beside it, what a stored procedure job calls:
enum class TJobCall { Procedure, Package, Remote, Program };

// The type items in list order; the item's position is its TJobType.
QStringList JobTypeItems();
TJobType JobTypeOf(const QString& item);
// A block or script type: the action is the text of the PL/SQL frame.
bool IsScriptJobType(const QString& item);

// The type item of a loaded job: its JOB_TYPE when that is an item; a job that runs a program
// is a stored procedure; anything else keeps the first item.
QString LoadedJobType(const QString& jobType, const QString& programName);
// The run-time type of a loaded SCHEDULE_TYPE; none for PLSQL, which the editor cannot show.
std::optional<TRunTimeType> LoadedRunTime(const QString& scheduleType);
// The style item of a loaded JOB_STYLE ("" for anything but REGULAR and LIGHTWEIGHT).
QString LoadedStyle(const QString& jobStyle);
TJobStyle JobStyleOf(const QString& item);
// The run-time type of an item text; any other text is immediate.
TRunTimeType JobRunTimeOf(const QString& item);
// "引数の数：" with the count, or "NULL" for a null one.
QString ArgumentCountCaption(bool isNull, qint64 count);
// The count of such a caption; none for "NULL" (the program's stored arguments count).
std::optional<int> ArgumentCountOf(const QString& caption);

// The first check an apply fails: its message and the object name of the control to focus.
struct TqzJobRefusal
{
    QString Message;
    QString Control;
    bool operator==(const TqzJobRefusal&) const = default;
};
std::optional<TqzJobRefusal> CheckJob(const TJobInf& current, TJobCall call, const TJobInf& saved,
                                      bool isNew);

// One data row of the argument grid; cells of columns the layout lacks are empty.
struct TqzJobArgumentRow
{
    QString Name;
    QString Type;
    QString Default;
    QString Value;
    QString SavedValue; // the value cell of the same grid row in the snapshot
};
// The rows that are arguments for the current action, numbered 1, 2, 3 ... in row order; a
// program's argument with a default and an empty value takes the default.
TArgumentInf CollectJobArguments(const QList<TqzJobArgumentRow>& rows, const TJobInf& current, TJobCall call);
// Whether a collected argument changed: every one when the grid's row count is not the
// snapshot's, else one whose value differs from the snapshot's.
bool JobArgumentsChanged(const QList<TqzJobArgumentRow>& rows, const TJobInf& current, TJobCall call,
                         bool sameRowCount);

// The record the statements take: the fields of the choices the editor's job makes.
TJobInf JobRecord(const TJobInf& edited, TJobCall call);

struct TqzJobChanges
{
    bool TypeChange = false;
    bool ActionChange = false;
    bool ArgInit = false;
    bool operator==(const TqzJobChanges&) const = default;
};
TqzJobChanges JobChanges(const TJobInf& current, TJobCall call, const TJobInf& saved, TJobCall savedCall);

// The library's create text of a new job with its arguments.
QString JobCreateText(const TJobInf& current, TJobCall call, const TArgumentInf& arguments, int dbVerEx);
// The library's alter text (blank when nothing changed). oldCount is the stored argument count.
QString JobAlterText(const TJobInf& current, TJobCall call, const TJobInf& saved, TJobCall savedCall,
                     const TArgumentInf& arguments, bool argumentsChanged, int oldCount, int dbVerEx);
