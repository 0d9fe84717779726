#pragma once

#include "common/qzcolor.h"

#include <QString>

#include <stdexcept>
#include <unordered_map>

// The connection registry: the identification colours of each connection and which
// connection each window belongs to.
//
// Connections are keyed by a connection number that the object window takes from
// NewConnectionNo(), not by the database session id: two connections to different
// databases can have the same session id (and it is 0 when it could not be queried), and
// neither may lose its colours when the other closes. The session id is kept for display.

class EArgumentException : public std::invalid_argument
{
public:
    explicit EArgumentException(const QString& message)
        : std::invalid_argument(message.toStdString())
    {
    }
};

struct TqzConnectionData
{
    TColor BackgroundColor = 0;
    TColor ForegroundColor = 0;
    QString Schema;
    QString DatabaseName;
    int SessionId = 0;
    int ConnectionNo = 0;
};

struct TqzWindowData
{
    int SelfHandle = 0; // the window key
    int ConnectionNo = 0;
};

class TqzConectionMgr
{
public:
    // Numbers from 1 up, never given twice in a process; 0 stands for none.
    static int NewConnectionNo();
    // The key a window registers itself and its task-bar button under.
    static int NewWindowKey();

    // Registers the connection unless its number is registered already (the first
    // registration stands); returns the number. Raises EArgumentException for an empty schema
    // or database name.
    int L_fncAddConnection(const QString& i_sSchema, const QString& i_sDatabase, TColor i_wColor,
                           int i_nConnectionNo, int i_nSessionID);
    void L_prcRemoveConnection(int i_nConnectionNo);
    // clBtnFace and clBtnText for an unknown connection.
    TColor L_fncGetBackgroundColor(int i_nConnectionNo) const;
    TColor L_fncGetForegroundColor(int i_nConnectionNo) const;
    // The text colour for an identification colour: 0x60 less in each of red, green and
    // blue, wrapping below zero; clBtnFace when the colour cannot be resolved.
    static TColor L_fncGetInvertColor(TColor i_wColor);

    // Records that the window belongs to the connection, unless the key is known already.
    void L_prcAddHandle(int i_nHandle, int i_nConnectionNo);
    void L_prcRemoveHandle(int i_nHandle);
    // 0 for an unknown window key.
    int L_fncGetConnectionNo(int i_nHandle) const;
    // The database session id of the window's connection; 0 when unknown.
    int L_fncGetSessionID(int i_nHandle) const;

    const TqzConnectionData* ConnectionData(int i_nConnectionNo) const;
    bool IsEmpty() const { return L_wConnectionDictionary.empty() && L_wWindowDictionary.empty(); }

private:
    std::unordered_map<int, TqzConnectionData> L_wConnectionDictionary;
    std::unordered_map<int, TqzWindowData> L_wWindowDictionary;
};

// The registry of the process, made and freed by the main window.
extern TqzConectionMgr* ConectionMgr;
