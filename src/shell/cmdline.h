#pragma once

#include <QString>
#include <QStringList>

// What the program's command line asks for.
struct TqzCommandLine
{
    QString User;
    QString Password;
    QString Database;
    QString CharSet;
    int Mode = 0;     // 0 normal, 1 SYSDBA, 2 SYSOPER
    int AcsPoint = 0; // 1: Amazon RDS
    int ForcedDBVersion = 0;
    bool ForceDebug = false;

    bool HasLogon() const { return !User.isEmpty(); }
};

// Parses the arguments after the program path. Switches are matched on the upper-cased
// argument; a later switch of one kind overrides an earlier one; anything else is ignored.
TqzCommandLine ParseCommandLine(const QStringList& arguments);

// Values from the command line that the whole process reads.
extern int ForcedDBVersion;
extern bool ForceDebug;
