#include "common/qzcommondata.h"

TqzConectionMgr* ConectionMgr = nullptr;

int TqzConectionMgr::NewConnectionNo()
{
    static int last = 0;
    return ++last;
}

int TqzConectionMgr::NewWindowKey()
{
    static int last = 0;
    return ++last;
}

int TqzConectionMgr::L_fncAddConnection(const QString& i_sSchema, const QString& i_sDatabase, TColor i_wColor,
                                        int i_nConnectionNo, int i_nSessionID)
{
    if (i_sSchema.isEmpty())
        throw EArgumentException(QStringLiteral("Schema name [i_sSchema]"));
    if (i_sDatabase.isEmpty())
        throw EArgumentException(QStringLiteral("Database name [i_sDatabase]"));
    if (L_wConnectionDictionary.count(i_nConnectionNo) == 0) {
        TqzConnectionData data;
        data.BackgroundColor = i_wColor;
        data.ForegroundColor = L_fncGetInvertColor(i_wColor);
        data.Schema = i_sSchema;
        data.DatabaseName = i_sDatabase;
        data.SessionId = i_nSessionID;
        data.ConnectionNo = i_nConnectionNo;
        L_wConnectionDictionary.emplace(i_nConnectionNo, data);
    }
    return i_nConnectionNo;
}

void TqzConectionMgr::L_prcRemoveConnection(int i_nConnectionNo)
{
    L_wConnectionDictionary.erase(i_nConnectionNo);
}

TColor TqzConectionMgr::L_fncGetBackgroundColor(int i_nConnectionNo) const
{
    const auto it = L_wConnectionDictionary.find(i_nConnectionNo);
    return it == L_wConnectionDictionary.end() ? clBtnFace : it->second.BackgroundColor;
}

TColor TqzConectionMgr::L_fncGetForegroundColor(int i_nConnectionNo) const
{
    const auto it = L_wConnectionDictionary.find(i_nConnectionNo);
    return it == L_wConnectionDictionary.end() ? clBtnText : it->second.ForegroundColor;
}

TColor TqzConectionMgr::L_fncGetInvertColor(TColor i_wColor)
{
    TColor rgb = 0;
    if (!ColorToRGB(i_wColor, &rgb))
        return clBtnFace;
    TColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const quint32 channel = ((rgb >> shift) & 0xFF) + 0x100 - 0x60;
        result |= (channel & 0xFF) << shift;
    }
    return result;
}

void TqzConectionMgr::L_prcAddHandle(int i_nHandle, int i_nConnectionNo)
{
    L_wWindowDictionary.try_emplace(i_nHandle, TqzWindowData{i_nHandle, i_nConnectionNo});
}

void TqzConectionMgr::L_prcRemoveHandle(int i_nHandle)
{
    L_wWindowDictionary.erase(i_nHandle);
}

int TqzConectionMgr::L_fncGetConnectionNo(int i_nHandle) const
{
    const auto it = L_wWindowDictionary.find(i_nHandle);
    return it == L_wWindowDictionary.end() ? 0 : it->second.ConnectionNo;
}

int TqzConectionMgr::L_fncGetSessionID(int i_nHandle) const
{
    const TqzConnectionData* data = ConnectionData(L_fncGetConnectionNo(i_nHandle));
    return data ? data->SessionId : 0;
}

const TqzConnectionData* TqzConectionMgr::ConnectionData(int i_nConnectionNo) const
{
    const auto it = L_wConnectionDictionary.find(i_nConnectionNo);
    return it == L_wConnectionDictionary.end() ? nullptr : &it->second;
}
