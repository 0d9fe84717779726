#include "platform/db/qzcharset.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <stdexcept>

namespace {

// ICU's converter for this code page swaps three control codes (0x1A, 0x1C, 0x7F) the way
// IBM PC code pages do; Windows keeps them as they are. These two map them back.
QChar icuControlForEncoding(QChar c)
{
    switch (c.unicode()) {
    case 0x1A:
        return QChar(0x1C);
    case 0x1C:
        return QChar(0x7F);
    case 0x7F:
        return QChar(0x1A);
    default:
        return c;
    }
}

QChar controlFromIcuDecoding(QChar c)
{
    switch (c.unicode()) {
    case 0x1C:
        return QChar(0x1A);
    case 0x7F:
        return QChar(0x1C);
    case 0x1A:
        return QChar(0x7F);
    default:
        return c;
    }
}

constexpr const char* kAnsiCodec = "windows-31j";

QStringEncoder ansiEncoder()
{
    QStringEncoder encoder(kAnsiCodec);
    if (!encoder.isValid())
        throw std::runtime_error("the Windows-31J text codec is missing from this Qt build");
    return encoder;
}

} // namespace

QByteArray AnsiEncode(const QString& text)
{
    QString mapped = text;
    for (QChar& c : mapped)
        c = icuControlForEncoding(c);
    QStringEncoder encoder = ansiEncoder();
    QByteArray bytes = encoder.encode(mapped);
    if (!encoder.hasError())
        return bytes;

    // Some character has no place in the code page: encode one character at a time and put
    // "?" for each such character, as Windows does.
    bytes.clear();
    qsizetype i = 0;
    while (i < mapped.size()) {
        const qsizetype len =
            (mapped.at(i).isHighSurrogate() && i + 1 < mapped.size() && mapped.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        QStringEncoder single = ansiEncoder();
        const QByteArray part = single.encode(QStringView(mapped).mid(i, len));
        bytes += single.hasError() ? QByteArray("?") : part;
        i += len;
    }
    return bytes;
}

QString AnsiDecode(const QByteArray& bytes)
{
    QStringDecoder decoder(kAnsiCodec);
    if (!decoder.isValid())
        throw std::runtime_error("the Windows-31J text codec is missing from this Qt build");
    QString text = decoder.decode(bytes);
    for (QChar& c : text)
        c = controlFromIcuDecoding(c);
    return text;
}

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
