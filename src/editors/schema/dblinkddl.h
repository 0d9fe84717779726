#pragma once

// The statements of the database link editor: pure text, each statement followed by a line
// "/". The password is written in double quotes, keeping its case; the preview and the log
// mask it as the operand of IDENTIFIED BY.

#include "editors/schema/dblinkmodel.h"

#include <QString>
#include <QStringList>

// The remote user needs a password: a user is given and it is not CURRENT_USER.
bool LinkNeedsPassword(const QString& user);

// CREATE [PUBLIC] DATABASE LINK, CONNECT TO, IDENTIFIED BY on the next line, USING. A blank
// password is written as the keyword and the blanks, as the source page
// shows a loaded link, so that compiling it unchanged is refused.
QStringList DBLinkCreateLines(const TqzDBLinkDef& def);
// The same for script output, which never knows the password: a comment stands in its place,
// so that the statement fails until someone supplies it, and a first comment line says so.
QStringList DBLinkScriptLines(const TqzDBLinkDef& def);
// DROP DATABASE LINK, or DROP PUBLIC DATABASE LINK for the owner PUBLIC; never a schema.
QStringList DBLinkDropLines(const QString& owner, const QString& name);
// A line of the source page that holds nothing but IDENTIFIED BY: the password is missing.
bool HasBlankIdentifiedBy(const QStringList& lines);
// The connection test's statement.
QString DBLinkTestQuery(const QString& name);
