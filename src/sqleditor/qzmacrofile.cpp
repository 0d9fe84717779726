#include "sqleditor/qzmacrofile.h"

#include "common/qzencoding.h"

#include <utility>

namespace {

// Keys whose virtual-key number differs from the Qt key code.
const std::pair<int, quint16> kKeys[] = {
    {Qt::Key_Backspace, 0x08},    {Qt::Key_Tab, 0x09},         {Qt::Key_Backtab, 0x09},
    {Qt::Key_Return, 0x0D},       {Qt::Key_Enter, 0x0D},       {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},      {Qt::Key_Alt, 0x12},         {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},     {Qt::Key_Escape, 0x1B},      {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},       {Qt::Key_PageDown, 0x22},    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},         {Qt::Key_Left, 0x25},        {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},        {Qt::Key_Down, 0x28},        {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},       {Qt::Key_Menu, 0x5D},        {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Plus, 0xBB},         {Qt::Key_Equal, 0xBB},       {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},        {Qt::Key_Period, 0xBE},      {Qt::Key_Slash, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
};

// Comma-separated fields: commas and blanks outside double quotes separate, the quotes
// around a field go and a doubled quote inside one stands for a quote.
QStringList SplitFields(const QString& line)
{
    QStringList fields;
    int i = 0;
    const int n = static_cast<int>(line.size());
    while (i < n) {
        QString field;
        if (line.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line.at(i++);
            }
            while (i < n && line.at(i) != QLatin1Char(',') && line.at(i) > QLatin1Char(' '))
                field += line.at(i++);
        } else {
            while (i < n && line.at(i) != QLatin1Char(',') && line.at(i) > QLatin1Char(' '))
                field += line.at(i++);
        }
        fields << field;
        // One separator, with the blanks around it.
        while (i < n && line.at(i) <= QLatin1Char(' '))
            ++i;
        if (i < n && line.at(i) == QLatin1Char(',')) {
            ++i;
            while (i < n && line.at(i) <= QLatin1Char(' '))
                ++i;
            if (i == n)
                fields << QString();
        }
    }
    return fields;
}

} // namespace

QByteArray FormatMacroFile(const std::vector<TKeyMacroData>& Events)
{
    QByteArray text;
    for (const TKeyMacroData& e : Events) {
        text += QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\"\r\n")
                    .arg(e.Msg)
                    .arg(e.CharCode)
                    .arg(e.KeyData)
                    .arg(e.Shift)
                    .arg(e.Ctrl)
                    .arg(e.Alt)
                    .toLatin1();
    }
    return text;
}

bool ParseMacroFile(const QByteArray& Bytes, std::vector<TKeyMacroData>& Events, int& FailedLine)
{
    QString text = DecodeTextWithMark(Bytes, TqzTextEncoding(TextEncodingKind::Ansi));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    // The last line break ends the last line; it starts no empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    Events.clear();
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList fields = SplitFields(line);
        qint64 values[6] = {};
        bool ok = fields.size() == 6;
        for (int f = 0; ok && f < 6; ++f)
            values[f] = fields.at(f).toInt(&ok);
        if (!ok) {
            Events.clear();
            FailedLine = i + 1;
            return false;
        }
        TKeyMacroData data;
        data.Msg = static_cast<quint32>(values[0]);
        data.CharCode = static_cast<quint16>(values[1]);
        data.KeyData = static_cast<qint32>(values[2]);
        data.Shift = static_cast<quint8>(values[3]);
        data.Ctrl = static_cast<quint8>(values[4]);
        data.Alt = static_cast<quint8>(values[5]);
        Events.push_back(data);
    }
    FailedLine = 0;
    return true;
}

quint16 VirtualKeyOfQtKey(int QtKey)
{
    for (const auto& [key, vk] : kKeys) {
        if (key == QtKey)
            return vk;
    }
    if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
        return static_cast<quint16>(QtKey);
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return static_cast<quint16>(0x70 + (QtKey - Qt::Key_F1));
    return 0;
}

int QtKeyOfVirtualKey(quint16 VirtualKey)
{
    for (const auto& [key, vk] : kKeys) {
        if (vk == VirtualKey)
            return key;
    }
    if ((VirtualKey >= 'A' && VirtualKey <= 'Z') || (VirtualKey >= '0' && VirtualKey <= '9'))
        return VirtualKey;
    if (VirtualKey >= 0x70 && VirtualKey <= 0x87)
        return Qt::Key_F1 + (VirtualKey - 0x70);
    return Qt::Key_unknown;
}
