#pragma once

// The users and tables of a Data Pump dump, from the SQL file impdp writes for it (SQLFILE
// mode): every table's DDL begins with CREATE TABLE and its owner-qualified quoted name, as
// in CREATE TABLE "HR"."EMPLOYEES" . The scanner takes the file's text in pieces and keeps
// only the unfinished last line, so a statement cut by a piece is found all the same and a
// file of any size is never held whole.

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

class TDumpSqlScanner
{
public:
    // Whole lines: a CREATE TABLE at the start of a line names a table.
    void Feed(const QString& text);
    // The end of the file: a last line without a line break counts too.
    void Finish();
    // One row of READ_TEXT_FILE: a CREATE TABLE anywhere in it names a table.
    void TakeRow(const QString& row);

    // Distinct (without regard to case) owners and owner "." table names, sorted without
    // regard to case.
    QStringList Users() const;
    QStringList Tables() const;

private:
    void TakeLine(const QString& line);
    void TakeName(const QString& text);

    QString m_carry;
    QStringList m_users;
    QStringList m_tables;
};

// The name that follows CREATE TABLE: owner "." table from quoted (doubled quotes inside) or
// bare identifiers; empty when the text does not start with one.
QString DumpTableName(const QString& text);

// Reads the device in blocks of 32768 bytes into the scanner, handing `decode` whole lines (the
// rest of a block waits for the next), so that no character is cut; stopped() is asked after
// each full block. Returns true when the whole device was read, false when stopped.
bool ScanDumpSql(QIODevice& device, TDumpSqlScanner& scanner,
                 const std::function<QString(const QByteArray& bytes)>& decode,
                 const std::function<bool()>& stopped);
