#pragma once

// User commands: one SQL statement stored under a name in a command file of the data folder,
// run on the object window's connection once, or once per selected object with the object's
// name, owner, type and list columns put into the text.

#include "shell/usercommandfile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class TfrmObject;

struct TqzUserCommand
{
    bool Dialog = false;    // ask before running
    bool SQLWindow = false; // run in a new SQL window instead of directly
    bool Error = false;     // go on past errors
    QString SQL;
};

// A value that cannot be put into the statement at its placeholder's place.
class EUserCommandValue : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the command file of the name; raises EQzDocError when it is missing, not
// well-formed, refused, or holds an attribute that is not a number.
TqzUserCommand GetCommandValue(const QString& name);

// The statement of one object: "&NAME" and "&0" give the name, "&OWNER" the first sub item,
// "&TYPE" the second, and "&k" sub item k - 1 for k from the number of sub items less one
// down to 1, so that "&12" is not read as "&1" and a "2". Letter case is ignored, and the
// text is read once: a value that holds a placeholder is not expanded again.
// Where a placeholder stands decides how its value goes in: inside a string literal with its
// quotes doubled, inside a quoted name with its double quotes doubled, elsewhere as an
// identifier (QuoteIdentifier): the name and owner always, the type unless it is an object
// type word, the other sub items unless they are plain numbers. Ordinary names therefore come
// out exactly as typed, and no value can change the statement around it.
// Raises EUserCommandValue for a value that cannot stand inside a q-quoted literal.
QString ExpandUserCommand(const QString& sql, const QString& name, const QStringList& subItems);

// Runs a command's statement in a new SQL window of the owner; installed by the SQL window.
using TqzSqlWindowRunner = std::function<void(TfrmObject& owner, const QString& sql)>;
void SetUserCommandSqlWindow(TqzSqlWindowRunner runner);
const TqzSqlWindowRunner& UserCommandSqlWindow();
