#pragma once

// Helpers shared by the files that register the dictionary views.

#include "platform/db/sample/sampledatabase.h"

#include <functional>
#include <vector>

namespace sample::dictionary {

// Columns from "NAME TYPE [since], ...": V<n> VARCHAR2, C<n> CHAR, N NUMBER, D DATE, L LONG,
// Z TIMESTAMP WITH TIME ZONE, I INTERVAL DAY TO SECOND.
std::vector<ColumnDef> Columns(const char* columnList);

// A view family: ALL_<name>, DBA_<name>, USER_<name> (and CDB_<name> from 12.1).
struct Family
{
    const char* name;
    const char* columns;
    const char* ownerColumn;
    const char* inner;                  // SQLite SELECT giving the columns (DBA_ rows)
    const char* objectColumn = nullptr; // object id column of `inner` for grants (ALL_)
    const char* since = "";
    bool cdb = false;
    bool userOnly = false;       // only the USER_ view exists
    bool userKeepsOwner = false; // USER_ keeps the owner column (USER_MVIEW_LOGS)
    bool noAll = false;          // no ALL_ view (the recycle bin)
    // A system privilege whose holders see every row of the ALL_ view (CREATE ANY JOB).
    const char* anyPrivilege = nullptr;
};

void AddFamily(DictionaryRegistry& registry, const Family& family);
void AddView(DictionaryRegistry& registry, const char* name, const char* columns, const QString& body,
             bool privileged, const char* since = "");
void AddDynamicView(DictionaryRegistry& registry, const char* name, const char* columns,
                    std::function<QString(SampleDatabase&, const SessionContext&)> body, bool privileged,
                    const char* since = "");

// SQL text of a literal (NULL for a null string).
QString Literal(const QString& text);

// A SELECT of literal rows (cells already SQL) with the given column names.
QString Rows(const std::vector<QStringList>& rows, const QStringList& names);

void RegisterObjectViews(DictionaryRegistry& registry);
void RegisterSecurityViews(DictionaryRegistry& registry);
void RegisterInstanceViews(DictionaryRegistry& registry);
void RegisterSchemaViews(DictionaryRegistry& registry);
void RegisterStorageViews(DictionaryRegistry& registry);
void RegisterProgramViews(DictionaryRegistry& registry);
void RegisterStatisticsViews(DictionaryRegistry& registry);
void RegisterBaseTableViews(DictionaryRegistry& registry);
void RegisterInMemoryViews(DictionaryRegistry& registry);
void RegisterSessionViews(DictionaryRegistry& registry);
void RegisterMonitorViews(DictionaryRegistry& registry);

} // namespace sample::dictionary
