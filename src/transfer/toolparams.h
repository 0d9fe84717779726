#pragma once

// What the export and import windows hand to Oracle's exp and imp: the lines of their
// parameter files, the logon the tools read on standard input, and where the tools are.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The path after FILE= or LOG=: the text's folder, which must exist, followed by "/" and its
// file name. Empty when the text names no folder or the folder does not exist (the tool would
// then write into a folder of its own choosing).
QString ToolFilePath(const QString& text);

// The text between double quotes, as a parameter file holds a name or a path. A text holding a
// double quote cannot be written so: ETextFileError, whose message says so.
QString ParamQuoted(const QString& text);
// Whether the tools read the name bare as it is: upper case, letters of any script, digits,
// "_", "$" and "#".
bool IsPlainUpperName(const QString& name);
// A name (user, schema, tablespace, directory object) as the tools read it: a plain upper-case
// name between double quotes, any other between backslash-quote pairs, which keep its case,
// blanks, dots and quotes.
QString ParamName(const QString& name);
// The same, a plain upper-case name bare (the parts of REMAP_SCHEMA's "from:to").
QString ParamBareName(const QString& name);
// "KEYWORD=(", the items with a line "," between two, ")".
void AddSeparatedBlock(QStringList& lines, const char* keyword, const QStringList& items);

// A table of the export's TABLES block: owner "." table in double quotes when both are upper
// case plain names, else each name between backslash-quote pairs (the tool keeps their case).
QString ExpTableLine(const QString& owner, const QString& table);
// An entry of the import's table list ("TABLE" or "OWNER.TABLE") as the TABLES block writes it.
QString ImpTableLine(const QString& entry);

// The user entries of the import window: the from-user padded to 30, " → ", the to-user.
QString ImpUserEntry(const QString& fromUser, const QString& toUser);
QString ImpFromUser(const QString& entry);
QString ImpToUser(const QString& entry);

// Export methods (the items of "エクスポート方法") and import methods.
enum TExpMode { emFull = 0, emUser = 1, emTable = 2, emTablespace = 3 };
enum TImpMode { imFull = 0, imUser = 1, imTable = 2 };

struct TExpParameters
{
    QString File;    // the dump, as ToolFilePath gives it
    QString Log;     // the log; empty for no LOG line
    QString BufSize; // the number boxes' texts
    QString RecSize;
    bool Compress = true;
    bool Grants = true;
    bool Indexes = true;
    bool Rows = true;
    bool Constraints = true;
    int IncType = 0;
    bool Record = true;
    bool Consistent = false;
    int Statistics = 0;
    int Mode = emFull;
    // The selected entries in list order: name (user, tablespace or table owner) and table.
    QList<QPair<QString, QString>> Entries;
};

struct TImpParameters
{
    QString File;
    QString Log;
    QString BufSize;
    QString RecSize;
    bool Grants = true;
    bool Indexes = true;
    bool Rows = true;
    bool Constraints = true;
    int IncType = 0;
    QString IndexFile; // as entered; blank for none
    bool Ignore = false;
    bool Commit = false;
    bool Destroy = false;
    int Mode = imFull;
    QStringList Users;  // entries of the user list
    QStringList Tables; // entries of the table list
};

// The question before an export: "エクスポートを開始します。よろしいですか？" and what the
// method takes (the whole database, or the chosen users, tables or tablespaces, in list order).
QString ExportQuestion(int mode, const QList<QPair<QString, QString>>& entries);

// The lines of EXP.PRM and Imp.PRM, in order, without line ends.
QStringList ExpParameterLines(const TExpParameters& p);
QStringList ImpParameterLines(const TImpParameters& p);

// A user name as the tools read it: in double quotes unless it is a plain name (which the
// tools fold to upper case) or quoted already.
QString ToolUserName(const QString& user);
// The logon a tool reads on standard input: user (through ToolUserName) "/" password "@"
// database, " AS " and the mode for a SYSDBA or SYSOPER logon; a connection to the local
// default database ("<LOCAL>") gives no "@" part. A password holding "/", "@" or a blank is
// written in double quotes; one holding a double quote raises ETextFileError.
QString ToolLogon(const QString& user, const QString& password, const QString& database,
                  const QString& authMode);

// The first of the names that exists as a program in the Oracle home's bin folder; empty when
// none does.
QString FindOracleTool(const QString& oracleHome, const QStringList& names);
// The names exp and imp go by, in the order looked for.
QStringList ExpToolNames();
QStringList ImpToolNames();

// The LOAD.PRM of a load: the file boxes' texts and the number boxes' texts as typed.
struct TLoadParameters
{
    QString Control;
    QString Data;
    QString Log;
    QString Bad;
    QString Discard;
    QString DiscardMax;
    QString Skip;
    QString Load;
    QString Errors;
    QString Rows;
    QString BindSize;
    bool Direct = false;
};
// A file of LOAD.PRM: the existing folder of the text and its file name, or the bare file
// name when the text names no folder or one that does not exist.
QString LoadFilePath(const QString& text);
// The lines of LOAD.PRM: a line for each box that is not blank.
QStringList LoadParameterLines(const TLoadParameters& p);
QStringList LoaderToolNames();

// What a load's log file says it did: the rows loaded, rejected for data errors and
// discarded over all its tables, and its bad file.
struct TLoadOutcome
{
    bool Read = false; // the log says how many rows were loaded
    qint64 Loaded = 0;
    qint64 Rejected = 0;
    qint64 Discarded = 0;
    QString BadFile;
    // A load stopped at its limit of errors (ERRORS) or discards (DISCARDMAX): the logical
    // records it read and those it left unread (-1 when the log does not say).
    QString StoppedAt; // "ERRORS" or "DISCARDMAX"; empty for a load that read the whole file
    qint64 RecordsRead = 0;
    qint64 NotRead = -1;
};
TLoadOutcome ReadLoadLog(const QString& logText);
// What the load window says of a load that ended with sqlldr's warning exit code: its counts
// and where the rejected rows are.
QString PartialLoadMessage(const TLoadOutcome& outcome, int exitCode);

// Whether the connect identifier opens the built-in sample database.
bool IsSampleDatabase(const QString& database);
// Whether it opens a sample database held in this program's memory ("sample:memory[:NAME]").
