#pragma once

// The recorded key macro that every SQL editor shares. The common services own the one
// instance of the process, so the class sits here, below the SQL editor that records and
// plays it.

#include <QtGlobal>

#include <vector>

enum TqzMacroStatus { msNone, msRecording, msWaiting, msRunning };

// The message numbers a macro records: a character from the input method, and the editor
// control's own key-down and character notifications.
inline constexpr quint32 kMacroImeChar = 0x0286;
inline constexpr quint32 kMacroKeyDown = 0xBD00;
inline constexpr quint32 kMacroChar = 0xBD02;

// One recorded event: the message, its two parameters and the state bytes of Shift, Ctrl and
// Alt when it arrived (0x80 down).
struct TKeyMacroData
{
    quint32 Msg = 0;
    quint16 CharCode = 0;
    qint32 KeyData = 0;
    quint8 Shift = 0;
    quint8 Ctrl = 0;
    quint8 Alt = 0;

    friend bool operator==(const TKeyMacroData&, const TKeyMacroData&) = default;
};

class TqzMacroList
{
public:
    TqzMacroStatus Status() const { return FStatus; }
    // The editors move the macro through its states; the macro itself only records.
    void SetStatus(TqzMacroStatus Value) { FStatus = Value; }

    // Records one message; null when it is skipped: the character the platform makes from
    // an input-method character already recorded would otherwise play twice.
    const TKeyMacroData* Add(quint32 Msg, quint32 WParam, qint64 LParam, quint8 Shift, quint8 Ctrl,
                             quint8 Alt);
    const TKeyMacroData& Add(const TKeyMacroData& Data);
    void Clear();

    int Count() const { return static_cast<int>(FItems.size()); }
    const TKeyMacroData& Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
    const std::vector<TKeyMacroData>& Events() const { return FItems; }

private:
    std::vector<TKeyMacroData> FItems;
    int FIMECharCount = 0;
    TqzMacroStatus FStatus = msNone;
};
