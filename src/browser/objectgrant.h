#pragma once

// The GRANT statements of the object privileges granted on one object, as script lines.

#include <QList>
#include <QString>
#include <QStringList>

struct TqzGrantRow
{
    QString Grantee;
    QString Privilege;
    QString Grantable; // "YES" when granted WITH GRANT OPTION
    QString TableName;
};

// The privileges granted on an object, bound in the order owner, object name: from
// DBA_TAB_PRIVS for a DBA, else from ALL_TAB_PRIVS. Names are compared exactly (LIKE would
// take "_" in a name for a wildcard), and privileges are read whole.
QString GrantQuery(bool dbaMode);

// A privilege name as the statement needs it: without surrounding blanks, and the two
// names a 10-character column cuts ("ON COMMIT", "QUERY REWR") restored.
QString GrantPrivilege(const QString& privilege);

// Whether generated statements name an object with its schema, by the script option Owner:
// 0 always, 1 only when the schema is not the login user (compared exactly), else never.
bool NamesSchema(int ownerOption, const QString& schema, const QString& loginUser);

// One GRANT statement per row, each followed by a line "/".
QStringList GrantLines(const QList<TqzGrantRow>& rows, const QString& schema, bool withSchema);
