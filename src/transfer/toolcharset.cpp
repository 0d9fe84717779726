#include "transfer/toolcharset.h"

#include "common/qzencoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray EncodeInCharset(const QString& text, const QByteArray& charset)
{
    if (charset == "Shift_JIS")
        return AnsiEncode(text);
    QStringEncoder encoder(charset.constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringConverter::Utf8);
    return encoder.encode(text);
}

QString DecodeInCharset(const QByteArray& bytes, const QByteArray& charset)
{
    if (charset == "Shift_JIS")
        return AnsiDecode(bytes);
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder.decode(bytes);
}
