#pragma once

// Catalog tables of the dictionary module, beside the engine's SYS$OBJ, SYS$COL, SYS$CON,
// SYS$USER and the privilege tables. Every dictionary view reads them with outer joins, so
// an object made without its extra rows still shows with Oracle's defaults.

#include <QString>

struct sqlite3;

namespace sample {

struct SessionContext;

// CREATE TABLE statements of the extra catalog tables (idempotent).
QString CatalogExtensionSql();

// Makes sure the extra catalog tables exist on a connection (databases made from an older
// image, or the bare catalog).
void EnsureCatalogExtension(sqlite3* db);

// True when a database lacks part of the extension: a file made by an earlier build, which
// needs its one-time upgrade. Only reads.
bool CatalogExtensionMissing(sqlite3* db);

// The 16 resources of a profile, kernel resources first (the first 9), then password ones.
extern const char* const ProfileResources[16];

// The system privileges the database knows, with Oracle's numbers (SYSTEM_PRIVILEGE_MAP).
struct SystemPrivilege
{
    int number;
    const char* name;
};
extern const SystemPrivilege SystemPrivileges[];
extern const int SystemPrivilegeCount;
bool IsSystemPrivilege(const QString& name);

// SQL returning the names a user acts as: itself, PUBLIC and its roles, nested.
QString EnabledNamesSql(const QString& userLiteral);
// The same for a session: its user, PUBLIC and the roles the session has enabled, nested.
QString EnabledNamesSql(const SessionContext& session);
// Its common table expression "R"(NAME), for a query that goes on with "SELECT ...";
// `userSql` is the user's literal or a bind.
QString EnabledRolesCte(const SessionContext& session, const QString& userSql);

// A quoted SQL string literal.
QString SqlLiteral(const QString& text);

} // namespace sample
