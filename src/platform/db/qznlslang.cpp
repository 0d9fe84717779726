#include "platform/db/qznlslang.h"

QByteArray CodecOfOracleCharset(const QString& charset)
{
    const QString name = charset.trimmed().toUpper();
    if (name.startsWith(QLatin1String("JA16SJIS")))
        return "Shift_JIS";
    if (name.startsWith(QLatin1String("JA16EUC")))
        return "EUC-JP";
    return "UTF-8";
}

QByteArray ToolCharsetOfNlsLang(const QString& nlsLang)
{
    const qsizetype dot = nlsLang.lastIndexOf(QLatin1Char('.'));
    return CodecOfOracleCharset(dot < 0 ? QString() : nlsLang.mid(dot + 1));
}

namespace {

struct OracleCharsetNumber
{
    int Id;
    const char* Name;
};

constexpr OracleCharsetNumber kOracleCharsetNumbers[] = {
    {1, "US7ASCII"},        {830, "JA16EUC"}, {832, "JA16SJIS"}, {837, "JA16EUCTILDE"},
    {838, "JA16SJISTILDE"}, {871, "UTF8"},    {873, "AL32UTF8"},
};

} // namespace

int OracleCharsetId(const QString& charset)
{
    const QString name = charset.trimmed().toUpper();
    for (const OracleCharsetNumber& n : kOracleCharsetNumbers)
        if (name == QLatin1String(n.Name))
            return n.Id;
    return 0;
}

QString OracleCharsetName(int id)
{
    for (const OracleCharsetNumber& n : kOracleCharsetNumbers)
        if (n.Id == id)
            return QString::fromLatin1(n.Name);
    return {};
}
