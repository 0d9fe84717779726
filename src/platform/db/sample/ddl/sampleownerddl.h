#pragma once

// What an import of another schema's objects needs beyond plain SQL: a private database link
// can be created only by its owner, so a privileged importer runs its CREATE as the owner; and
// a link's password travels in the stored form that IDENTIFIED BY VALUES takes back.

#include <QString>

namespace sample {

class SampleDatabase;
class SampleSession;

// Runs one DDL statement (CREATE, ALTER, DROP, COMMENT, GRANT, REVOKE) in a session of the
// schema's owner, with the owner's rights. The importing session must hold DBA,
// IMP_FULL_DATABASE or DATAPUMP_IMP_FULL_DATABASE (else ORA-01031); an owner that does not
// exist is ORA-01435. The importer's open transaction is committed first, as DDL does.
void RunDdlAsOwner(SampleSession& importer, const QString& owner, const QString& statement);

// The stored form of a link's password ("" for a link without one). The owner may read it of
// its own link; another session must hold DBA, EXP_FULL_DATABASE or
// DATAPUMP_EXP_FULL_DATABASE (else ORA-01031). Public links are owned by PUBLIC.
QString StoredLinkPassword(SampleSession& exporter, const QString& owner, const QString& link);

namespace ddl {

// A password as the catalog keeps it: "06", then a random salt and the salted hash, in
// upper-case hexadecimal.
QString LinkPasswordValues(SampleDatabase& database, const QString& password);
// Whether a text is of that form (what IDENTIFIED BY VALUES takes).
bool IsLinkPasswordValues(const QString& text);

} // namespace ddl

} // namespace sample
