#pragma once

// The dump of the export stand-ins and its restore. The dump is UTF-8 text, one record a line:
//
//   \x03 nn EXPORT:V19.00.00         the first line: nn the number of the character set
//                                     (AL32UTF8) in two bytes, high first
//   D<user>                           the user who exported
//   R<USERS|TABLES|ENTIRE>            what was chosen
//   CONNECT <owner>                   the objects that follow are the owner's
//   DDL <kind>\t<statement>           kind: DATABASE_LINK SEQUENCE TYPE CLUSTER LIBRARY TABLE INDEX
//                                     CONSTRAINT REF_CONSTRAINT SYNONYM VIEW SOURCE JAVA_SOURCE
//                                     MATERIALIZED_VIEW COMMENT GRANT, in the order they are
//                                     created: each before what rests on it; a whole database's
//                                     TABLESPACE lines and public DATABASE_LINK lines come before
//                                     the first CONNECT. A link's password is in its stored form
//                                     (IDENTIFIED BY VALUES), never in clear.
//   TABLE "<name>"                    a table: its DDL TABLE line, COLUMNS, ROW lines, ENDTABLE
//   COLUMNS\t<code><name>...          a code letter of the value's kind and the column's name
//   ROW\t<value>\t<value>...          a row; \N is NULL
//   ENDTABLE <rows>
//   EXIT
//
// Texts escape "\" "\t" "\n" "\r" with a backslash; RAW and BLOB values are hexadecimal.

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QIODevice;
class TqzConnection;
class TStandInLog;

// What an export takes.
struct TDumpExportOptions
{
    QString Mode = QStringLiteral("USERS"); // USERS, TABLES or ENTIRE
    QStringList Owners;                     // USERS and ENTIRE: every object of these owners
    QList<QPair<QString, QString>> Tables;  // TABLES: owner (empty: the user's) and table
    bool Rows = true;
    bool Indexes = true;
    bool Constraints = true;
    bool Grants = true;
    QStringList Exclude;   // kinds left out (INDEX, CONSTRAINT, GRANT, ...)
    bool DataPump = false; // the lines in Data Pump's words
};

// The outcome of a run: objects and rows done, the warnings and errors it reported.
struct TDumpCounts
{
    qint64 Rows = 0;
    int Warnings = 0;
    int Errors = 0;
};

// Writes the dump. `message` names the tool's lines (". . exporting table ...").
// Returns false on a failure that ends the export (it has been reported).
bool WriteDump(TqzConnection& connection, const TDumpExportOptions& options, QIODevice& out, TStandInLog& log,
               const QString& prefix, TDumpCounts& counts);

// What an import does with a dump.
struct TDumpImportOptions
{
    QHash<QString, QString> Remap; // owner in the dump -> owner to create in; others as in the dump
    QStringList FromUsers;         // only these owners of the dump (empty: all)
    QStringList Tables;            // only these tables (empty: all objects)
    bool Rows = true;
    bool Indexes = true;
    bool Constraints = true;
    bool Grants = true;
    QStringList Exclude;
    // An existing table: SKIP, APPEND, TRUNCATE or REPLACE (imp's IGNORE=Y is APPEND with its
    // creation error kept quiet, IGNORE=N is SKIP with the error reported).
    QString TableExists = QStringLiteral("SKIP");
    bool ReportCreateErrors = true;
    QIODevice* SqlFile = nullptr; // when set, the DDL goes there and nothing is imported
    bool DataOnly = false;        // rows into the tables there are, no DDL
    bool DataPump = false;        // the lines in Data Pump's words
};

// Reads the dump and restores it. Returns false when the dump cannot be read.
bool RestoreDump(TqzConnection& connection, QIODevice& in, const TDumpImportOptions& options,
                 TStandInLog& log, const QString& prefix, TDumpCounts& counts);
