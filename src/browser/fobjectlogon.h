#pragma once

#include "common/qzcolor.h"

#include <QString>

#include <functional>

class TfrmObject;
class TqzObjectSession;

// Connection modes of a logon.
enum TqzLogonMode { lmNormal = 0, lmSysDBA = 1, lmSysOper = 2 };
// Where a logon goes: 0 an ordinary connection, 1 Amazon RDS.
enum TqzAccessPoint { apNormal = 0, apAmazonRDS = 1 };

// Everything the logon dialog hands to the object window of a new connection.
struct TqzObjectLogon
{
    QString UserID;   // as typed; the session user replaces it once connected
    QString Password; // kept by the connection's credential only, never in its parameters
    QString Database; // connect identifier
    int Mode = lmNormal;
    QString CharSet; // "UTF8", "JA16SJIS" ...; empty: none sent
    int AcsPoint = apNormal;
    QString Comment;
    TColor BackgroundColor = clBtnFace; // identification colour
    TColor ForegroundColor = clBtnText; // text colour shown on it
    // Database version to assume instead of asking the server (/V=); 0 asks the server.
    int ForcedVersion = 0;
    // Debug features forced on (/DEBUG).
    bool Debug = false;
};

// Logs on and opens the object window of the connection in the main window. Throws
// EDatabaseError when the logon fails (and the registry's error for an empty user or
// database); a failed logon leaves no window, selector entry, task button or colours behind.
TfrmObject* CreateObjectWindow(const TqzObjectLogon& logon);

// The SYSDBA logon of a connection's SYSDBA session, provided by the logon dialog. With
// `autoConnect` the session logs on with the connection's own credential without asking;
// otherwise the dialog asks for a SYSDBA user and password. True when the session is open.
using TqzSysDBALogon = std::function<bool(TqzObjectSession& session, bool autoConnect)>;
void SetSysDBALogon(TqzSysDBALogon logon);
// What the session and trace windows call before work that needs SYSDBA. False when no
// logon dialog is registered or the logon did not happen.
bool RequestSysDBALogon(TqzObjectSession& session, bool autoConnect);
