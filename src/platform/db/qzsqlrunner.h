#pragma once

// Runs Oracle SQL statements and SQL*Plus line commands on a connection and writes what
// SQL*Plus writes for them: query results with headings, row counts, completion messages and
// errors with the line and a "*" under the error position.

#include "platform/db/qzsubstitution.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFile;
class QTextStream;
class TqzConnection;
class TqzQuery;

// Cuts input lines into statements and line commands as SQL*Plus does: ";" at the end of a
// line ends a SQL statement (not one inside a literal or a comment), a line of only "/" ends
// any statement (PL/SQL blocks and program units end only there), and a SQL*Plus command (or a line that is
// neither SQL nor a command) is one line of its own. Lines come one at a time, so a statement is known to be
// complete as soon as its last line has come.
class TqzSqlSplitter
{
public:
    struct Piece
    {
        QString text;
        int line = 1;
        bool command = false; // a SQL*Plus line command, known or not
    };

    // Takes the next line; returns the statement or command that it completes.
    std::optional<Piece> feed(QStringView line);
    std::optional<Piece> feed(const QString& line) { return feed(QStringView(line)); }
    // The end of the input: what is left in the buffer, if anything.
    std::optional<Piece> finish();

private:
    QString m_buffer; // the lines of the statement so far, joined by "\n"
    int m_lineNo = 0;
    int m_startLine = 0;
    bool m_plsql = false;
};

// A SQL*Plus logon "user[/password][@identifier] [AS SYSDBA|SYSOPER]" in its parts; AuthMode
// is "Normal", "SysDBA" or "SysOper", and database is empty when no identifier was given.
struct TqzSqlPlusLogon
{
    QString user;
    QString password;
    QString database;
    QString authMode;
    bool passwordGiven = true; // false for "user@identifier": the password is to be asked for
};
// Empty when the text names no user.
std::optional<TqzSqlPlusLogon> ParseSqlPlusLogon(const QString& text);

class TqzSqlRunner
{
public:
    explicit TqzSqlRunner(TqzConnection& connection);
    ~TqzSqlRunner();

    // Runs every statement and command of the text and what is left at its end; returns the
    // number of statements and commands that failed. EXIT or QUIT ends the script.
    int run(const QString& script, QTextStream& out);

    // Takes one line of input and runs the statement or command it completes at once (what
    // it prints stays in `out` until the caller flushes it). Returns false once EXIT or QUIT
    // has been run.
    bool feedLine(QStringView line, QTextStream& out);
    bool feedLine(const QString& line, QTextStream& out) { return feedLine(QStringView(line), out); }
    // The end of the input: runs what is left in the buffer.
    void finishInput(QTextStream& out);
    // Ends the session as SQL*Plus does at EXIT or at the end of the input: commits, or rolls
    // back after EXIT ROLLBACK, saying nothing unless that fails.
    void endSession(QTextStream& out);

    // Where ACCEPT and a substitution variable without a value read their answer: the next
    // line of the input, empty at its end. Without a reader every answer is empty.
    void setInputReader(std::function<std::optional<QString>()> reader) { m_readInput = std::move(reader); }

    int failures() const { return m_failures; }
    // Output that could not be written (a spool file on a full disk): lost, not just refused.
    int outputFailures() const { return m_outputFailures; }
    bool exited() const { return m_exited; }
    // The code EXIT asked for (EXIT n, SUCCESS, FAILURE, WARNING); empty when none was given.
    std::optional<int> exitCode() const { return m_exitCode; }

    using Piece = TqzSqlSplitter::Piece;
    // The statements and commands of a whole text.
    static std::vector<Piece> split(const QString& script);

private:
    struct ColumnFormat
    {
        int width = 0; // FORMAT An
        QString heading;
    };
    // A bind variable of VARIABLE: NUMBER, VARCHAR2(n) or REFCURSOR. A cursor keeps the
    // query that received its rows until PRINT shows them.
    struct Variable
    {
        QString type;
        int size = 0;
        QVariant value;
        std::shared_ptr<TqzQuery> cursor;
    };

    void runPiece(const Piece& piece, QTextStream& out);
    bool runStatement(const Piece& piece, QTextStream& out);
    bool runCommand(const QString& line, QTextStream& out);
    bool runScript(const QString& fileName, bool relative, QTextStream& out);
    bool describe(const QString& name, QTextStream& out);
    bool variable(const QString& arguments, QTextStream& out);
    bool print(const QString& names, QTextStream& out);
    // Writes the rows of an open query as SQL*Plus lays them out.
    void printRows(TqzQuery& query, QTextStream& out);
    // The width of a user-defined type's column: its heading and its widest value.
    int userTypeWidth(TqzQuery& query, int column, const QString& heading) const;
    bool connect(const QString& logon, QTextStream& out);
    bool set(const QString& options, QTextStream& out);
    bool column(const QString& arguments, QTextStream& out);
    bool show(const QString& option, QTextStream& out);
    bool spool(const QString& arguments, QTextStream& out);
    // EXIT's arguments; SQL.SQLCODE stands for the code of the error that made it exit.
    void exit(const QString& arguments, int sqlCode = 0);
    // A name DEFINE, UNDEFINE and ACCEPT take; else said.
    bool validVariableName(const QString& name, QTextStream& out);
    bool define(const QString& arguments, QTextStream& out);
    bool undefine(const QString& arguments, QTextStream& out);
    bool accept(const QString& arguments, QTextStream& out);
    bool whenever(const QString& arguments, QTextStream& out);
    // A SQL statement or PL/SQL block failed with the error: what WHENEVER SQLERROR says.
    void sqlErrorOccurred(int code, QTextStream& out);
    // Writes the prompt and reads the answer from the input.
    std::optional<QString> ask(const QString& prompt, QTextStream& out);
    // Writes to the output and, while spooling, to the spool file.
    void write(QTextStream& out, const QString& text);
    void feedback(QTextStream& out, const QString& message);
    // Keeps the DATE and TIMESTAMP display formats an ALTER SESSION statement sets.
    void noteSessionFormats(const QString& statement);
    // SET SERVEROUTPUT: turns the session's DBMS_OUTPUT buffer on (with its size) or off.
    void applyServerOutput(QTextStream& out);
    // With SERVEROUTPUT ON, writes the lines a statement put into the buffer and empties it.
    void printServerOutput(QTextStream& out);

    TqzConnection& m_connection;
    TqzSqlSplitter m_splitter;
    int m_failures = 0;
    int m_outputFailures = 0;
    bool m_exited = false;
    bool m_exitRollback = false;
    std::optional<int> m_exitCode;
    QStringList m_scriptDirs; // folders of the @ scripts being run, innermost last
    std::function<std::optional<QString>()> m_readInput;
    TqzSubstitutionVariables m_substitution;
    // WHENEVER SQLERROR: CONTINUE (with COMMIT, ROLLBACK or nothing) or EXIT with its arguments.
    struct SqlErrorAction
    {
        bool exit = false;
        QString exitArguments;
        QString continueWith = QStringLiteral("NONE");
    };
    SqlErrorAction m_onSqlError;

    // SET values
    int m_feedback = 6; // 0: off; rows selected are counted from this many on
    bool m_heading = true;
    bool m_verify = true;
    int m_pageSize = 14;
    int m_lineSize = 80;
    QString m_nullText;
    bool m_serverOutput = false;
    int m_serverOutputSize = 0; // bytes; 0: unlimited
    QString m_serverOutputFormat = QStringLiteral("WORD_WRAPPED");
    QHash<QString, ColumnFormat> m_columns;
    QHash<QString, Variable> m_variables; // by upper-case name
    // The session's display formats of DATE and TIMESTAMP values, as ALTER SESSION last set them.
    QString m_dateFormat = QStringLiteral("RR-MM-DD");
    QString m_timestampFormat = QStringLiteral("RR-MM-DD HH24:MI:SSXFF");

    std::unique_ptr<QFile> m_spool;
    QString m_spoolError; // why the spool file took no more, until reported
    // The stored object the last CREATE or ALTER named, for SHOW ERRORS without a name.
    struct CompiledObject
    {
        QString type, owner, name; // owner empty: the user's own
    };
    std::optional<CompiledObject> m_lastCompiled;
};
