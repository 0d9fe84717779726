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
