#include "common/qzmacrolist.h"

const TKeyMacroData* TqzMacroList::Add(quint32 Msg, quint32 WParam, qint64 LParam, quint8 Shift, quint8 Ctrl,
                                       quint8 Alt)
{
    if (Msg == kMacroImeChar) {
        ++FIMECharCount;
    } else if (Msg == kMacroChar && FIMECharCount > 0) {
        --FIMECharCount;
        return nullptr;
    }
    TKeyMacroData data;
    data.Msg = Msg;
    data.CharCode = static_cast<quint16>(WParam & 0xFFFF);
    data.KeyData = static_cast<qint32>(static_cast<quint32>(LParam & 0xFFFFFFFF));
    data.Shift = Shift;
    data.Ctrl = Ctrl;
    data.Alt = Alt;
    return &Add(data);
}

const TKeyMacroData& TqzMacroList::Add(const TKeyMacroData& Data)
{
    FItems.push_back(Data);
    return FItems.back();
}

void TqzMacroList::Clear()
{
    FItems.clear();
    FIMECharCount = 0;
}
