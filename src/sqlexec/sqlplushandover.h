#pragma once

// Handing the SQL window's text to Oracle's SQL*Plus. The logon never stands among the
// program's arguments, where every local user could read it: SQL*Plus starts without one
// ("/nolog") and runs a small wrapper script, readable by its owner only, that connects and
// then runs the work folder's SQLPLUS.SQL. The wrapper is removed at the next hand-over and
// when the program ends.

#include <QString>
#include <QStringList>

class IObjectWindow;
class TqzConnection;

// The logon parameters of a connection, as its settings hold them.
struct TSqlPlusLogon
{
    QString UserName;
    QString Password;
    QString Database;
    QString AuthMode;  // NORMAL, SYSDBA or SYSOPER
    QString OSAuthent; // "YES" for operating-system authentication

    static TSqlPlusLogon FromConnection(const TqzConnection& connection);
    // The logon of an object window's main session, with the password of its logon.
    static TSqlPlusLogon FromObjectWindow(IObjectWindow& owner);
};

// The CONNECT command of the logon: "/" for operating-system authentication, else user "/"
// password, each in double quotes unless made of letters, digits, "_", "$" and "#"; "@" and
// the database unless the database names the local one ("<LOCAL>");
// " AS SYSDBA" or " AS SYSOPER" for those modes.
QString SqlPlusConnectCommand(const TSqlPlusLogon& logon);

// The lines that log on: the CONNECT command, between SET DEFINE OFF and SET DEFINE ON when a
// part holds "&", which SQL*Plus would otherwise read as a substitution variable and ask for.
QStringList SqlPlusConnectLines(const TSqlPlusLogon& logon);
// Raises ETextFileError when a logon part holds a line break or a double quote, which would
// let the rest of the part run as SQL*Plus commands.
void RequireSqlPlusConnectable(const TSqlPlusLogon& logon);

// The wrapper's lines: the logon lines, then "@" and the script's path (quoted when it
// needs it) when a script was written.
QStringList SqlPlusWrapperLines(const TSqlPlusLogon& logon, const QString& scriptPath);

// SQL*Plus's arguments for a wrapper: no logon, then the wrapper to run.
QStringList SqlPlusArguments(const QString& wrapperPath);

// The SQL*Plus program of an Oracle home ("bin/sqlplus", on Windows "bin\sqlplus.exe" or
// "bin\sqlplusw.exe"); empty when the home has none.
QString FindSQLPlusProgram(const QString& oracleHome);

// Writes the script (when not empty) to the work folder's SQLPLUS.SQL and a new wrapper, and
// starts `program` with the wrapper in the program's own folder, with NLS_LANG set for it
// alone. Both files are written in the character set of that NLS_LANG and readable by their
// owner only. Returns false when the program could not be started. A file that cannot be
// written, or a logon part holding a line break or a double quote, raises ETextFileError.
bool StartSqlPlus(const QString& program, const QStringList& script, const TSqlPlusLogon& logon);

// The wrapper of the last hand-over, empty when none is left.
QString SqlPlusWrapperPath();
// Removes the wrapper of the last hand-over (also done when the program ends).
void RemoveSqlPlusWrapper();
