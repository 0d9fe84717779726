#pragma once

// What the scheduler windows share: the run-time fields each run-time type shows, the date
// expressions of the date fields, the stored-procedure action read back into its parts, and
// the drop-down lists read from the dictionary.

#include "scheduler/qzjob.h"

#include <QString>
#include <QStringList>

class QWidget;
class TfrmObject;
class TqzListView;

// The versions the scheduler windows switch on, as DBVerEx gives them.
inline constexpr int kVer1120 = 11020000;
inline constexpr int kVer11202 = 11020002;
inline constexpr int kVer12102 = 12010002;

// The action types of programs and jobs.
inline const QString kStoredProcedure = QStringLiteral("STORED_PROCEDURE");
inline const QString kExecutable = QStringLiteral("EXECUTABLE");
inline const QString kChain = QStringLiteral("CHAIN");

// A read-only list of whole rows, several selectable.
TqzListView* NewRowList(const char* name, QWidget* parent);

// Empty or only blanks.
bool IsBlankText(const QString& text);

// The run-time items of the job and schedule editors, in list order, and the type of each.
QString RunTimeTypeText(TRunTimeType type);
// The type of an item text; -1 for a text that is none of them.
int RunTimeTypeOf(const QString& text);

// Which run-time fields a run-time type shows.
struct TqzRunTimeFields
{
    bool Repeat = false;
    bool StartDate = false;
    bool EndDate = false;
    bool Condition = false;
    bool Queue = false;
    bool FileWatcher = false; // never before 11.2
    bool Schedule = false;
    bool operator==(const TqzRunTimeFields&) const = default;
};
TqzRunTimeFields RunTimeFieldsOf(TRunTimeType type, int dbVerEx);

// The current time of the session as a date expression: the session's date and time zone in
// a fixed text form, whatever the display format options are.
QString CurrentTimeExpression(TfrmObject& owner);
// A date read with the detail queries' fixed text form as an expression; empty for a null date.
QString LoadedDateExpression(const QString& dateText);
// Whether the end date expression comes at or before the start date expression, as the
// session weighs them; false when either is blank.
bool EndDateNotAfterStart(TfrmObject& owner, const QString& start, const QString& end);

// A stored procedure (or chain) action read back into schema, package and object: the parts
// before the first three dots, quotes removed; the first part is a schema when such a user
// exists (else the object's own schema stands in), then a package when the schema has one of
// that name, then a procedure of the schema or the package, or with allowChain a chain.
struct TqzProcedureAction
{
    bool Found = false;
    QString Schema;
    QString Package;
    QString Object;
};
TqzProcedureAction SplitProcedureAction(TfrmObject& owner, const QString& action, const QString& ownSchema,
                                        bool allowChain);

// The procedures of a package (functions left out); a blank schema or package matches all.
QStringList GetPackageProcedures(TfrmObject& owner, const QString& schema, const QString& package);

// Drop-down lists.
// Every user but PUBLIC.
QStringList SchedulerUserNames(TfrmObject& owner);
// The queues of the schema (LIKE: a blank schema lists none).
QStringList SchedulerQueueNames(TfrmObject& owner, const QString& schema);
// The agents allowed to dequeue.
QStringList SchedulerAgentNames(TfrmObject& owner);
// The scheduler agents (external destinations); of the schema from 12.1.0.2, where they have
// an owner, else every one.
QStringList SchedulerExternalDestinations(TfrmObject& owner, const QString& schema);
// The objects of the schema of a type ("PROGRAM", "SCHEDULE", "CHAIN", "CREDENTIAL",
// "DESTINATION", "FILE WATCHER", "JOB CLASS", "PROCEDURE"); none for a blank schema.
QStringList SchedulerObjectNames(TfrmObject& owner, const QString& schema, const QString& type);
