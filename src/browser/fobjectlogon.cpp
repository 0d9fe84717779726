#include "browser/fobjectlogon.h"

namespace {
TqzSysDBALogon& SysDBALogon()
{
    static TqzSysDBALogon logon;
    return logon;
}
} // namespace

void SetSysDBALogon(TqzSysDBALogon logon)
{
    SysDBALogon() = std::move(logon);
}

bool RequestSysDBALogon(TqzObjectSession& session, bool autoConnect)
{
    const TqzSysDBALogon& logon = SysDBALogon();
    return logon ? logon(session, autoConnect) : false;
}
