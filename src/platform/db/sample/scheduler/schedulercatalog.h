#pragma once

// The scheduler's catalog: its objects are rows of SYS$OBJ (JOB, PROGRAM, SCHEDULE ...) whose
// attributes live as text in SYS$SCHEDATTR, one row per attribute; chain steps, rules and
// group members are sub-rows of their object. Arguments, the job log and the running jobs
// have tables of their own.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct sqlite3;

namespace sample::scheduler {

// CREATE TABLE statements of the scheduler catalog (idempotent), part of the catalog
// extension.
QString SchedulerCatalogSql();

// A kind of scheduler object: its OBJECT_TYPE, the name its errors use and its attributes.
struct Kind
{
    const char* objectType; // JOB, PROGRAM, SCHEDULE ...
    const char* word;       // job, program, schedule ... (ORA-27475, ORA-27469)
    bool sysOwned;          // job classes and windows belong to SYS
    const char* attributes; // comma list of the attributes SET_ATTRIBUTE takes
};

const Kind& JobKind();
const Kind& ProgramKind();
const Kind& ScheduleKind();
const Kind& ChainKind();
const Kind& JobClassKind();
const Kind& CredentialKind();
const Kind& FileWatcherKind();
const Kind& DestinationKind();
const Kind& GroupKind();
const Kind& WindowKind();
// Every kind, for lookups by OBJECT_TYPE.
const std::vector<const Kind*>& Kinds();
const Kind* KindOf(const QString& objectType);
QStringList AttributeNames(const Kind& kind);

// Attribute text of an object (or of a sub-row: "STEP:NAME", "RULE:NAME", "MEMBER:NAME").
std::optional<QString> Attribute(sqlite3* db, qint64 id, const QString& attribute,
                                 const QString& sub = QString());
void SetAttribute(sqlite3* db, qint64 id, const QString& attribute, const QString& value,
                  const QString& sub = QString());
// Drops every row of an object (attributes, sub-rows, arguments, running state).
void DeleteObjectRows(sqlite3* db, qint64 id);

// "OWNER"."NAME", as member names and chain actions hold a name.
QString QuotedName(const QString& owner, const QString& name);

// The SQL of a pivot of SYS$SCHEDATTR: one row per object (OBJ_ID) or per sub-row (OBJ_ID,
// SUB) with one column per attribute named.
QString PivotSql(const QStringList& attributes, const QString& subPrefix = QString());

} // namespace sample::scheduler
