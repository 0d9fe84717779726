#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;
struct TqzLogonRequest;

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
    // Arguments that are none of the switches, in the order given.
    QStringList Unknown;

    bool HasLogon() const { return !User.isEmpty(); }
    // What the logon entry is asked for: without a password the dialog asks for it.
    TqzLogonRequest LogonRequest() const;
};

// Parses the arguments after the program path. Switches are matched on the upper-cased
// argument; a later switch of one kind overrides an earlier one; anything else is collected
// in Unknown.
TqzCommandLine ParseCommandLine(const QStringList& arguments);

// Takes the password of each "/U=" argument out of the program's own argument memory, once
// the arguments have been read, so that the process list no longer shows it: what follows the
// password ("@database") moves up over it and the freed bytes become NULs.
void BlankLogonPasswords(int argc, char** argv);

// True when the arguments ask for the usage text ("--help", "-h", "/?", "-?").
bool AsksForUsage(const QStringList& arguments);

enum class TqzUsageLanguage { Japanese, English, Both };

// The command-line forms; Both gives the Japanese text and then the English one.
QString CommandLineUsage(TqzUsageLanguage language = TqzUsageLanguage::Both);

// What to say about arguments that match no switch: names each one (the password of one
// that looks like a logon is masked) and ends with the usage text.
QString UnknownArgumentsMessage(const QStringList& unknown,
                                TqzUsageLanguage language = TqzUsageLanguage::Both);

// Tells of arguments that match no switch in a note over `window` that leaves the start-up
// going (the logon goes on behind it); the note closes itself with its OK button. Returns the
// note, or null when every argument was known.
QDialog* ShowUnknownArgumentsNotice(QWidget* window, const QStringList& unknown);

// Values from the command line that the whole process reads.
extern int ForcedDBVersion;
extern bool ForceDebug;
