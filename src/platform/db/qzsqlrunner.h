#pragma once

// Runs a script of Oracle SQL statements on a connection and writes what SQL*Plus writes
// for them: query results with headings, row counts, completion messages and errors with
// the line and a "*" under the error position.

#include <QString>
#include <QStringList>

class QTextStream;
class TqzConnection;

class TqzSqlRunner
{
public:
    explicit TqzSqlRunner(TqzConnection& connection)
        : m_connection(connection)
    {
    }

    // Runs every statement of the text; returns the number of statements that failed.
    // EXIT or QUIT ends the script.
    int run(const QString& script, QTextStream& out);

    // Splits a script into statements as SQL*Plus does: ";" at the end of a line ends a SQL
    // statement, a line of only "/" ends any statement (PL/SQL blocks and program units
    // end only there). Each entry is the statement text and the line it starts on.
    struct Piece
    {
        QString text;
        int line = 1;
        bool command = false; // a SQL*Plus command (EXIT, QUIT, PROMPT, REM)
    };
    static std::vector<Piece> split(const QString& script);

private:
    bool runOne(const Piece& piece, QTextStream& out);
    TqzConnection& m_connection;
};
