/*
 * Moves a field's value to and from the byte form used for large values. Reading and writing both
 * ask IsLobTextField first: text passes through the UTF-16 converters in the caller's byte order,
 * while other types go through as raw bytes.
 */
#include "grid/qzlobstream.h"

#include "platform/db/qzquery.h"

#include <QtEndian>

bool IsLobTextField(const TqzField& field)
{
    switch (field.dataType()) {
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftOraClob:
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftFixedWideChar:
        return true;
    default:
        return false;
    }
}

QByteArray EncodeUtf16(const QString& text, bool bigEndian)
{
    // The buffer starts uninitialized because the loop fills two bytes per code unit: "A" becomes
    // 41 00 little-endian and 00 41 big-endian.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        bigEndian ? qToBigEndian(c.unicode(), out) : qToLittleEndian(c.unicode(), out);
        out += 2;
    }
    return bytes;
}

QString DecodeUtf16(const QByteArray& bytes, bool bigEndian)
{
    // Integer division sets the length, so 5 bytes give 2 characters.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    const char* in = bytes.constData();
    for (qsizetype i = 0; i < text.size(); ++i, in += 2)
        text[i] = QChar(bigEndian ? qFromBigEndian<char16_t>(in) : qFromLittleEndian<char16_t>(in));
    return text;
}

QByteArray ReadLobStream(const TqzField& field, bool bigEndianText)
{
    if (field.isNull())
        return QByteArray();
    if (IsLobTextField(field))
        return EncodeUtf16(field.asString(), bigEndianText);
    return field.asBytes();
}

void WriteLobStream(TqzField& field, const QByteArray& bytes, bool bigEndianText)
{
    if (IsLobTextField(field))
        field.setValue(DecodeUtf16(bytes, bigEndianText));
    else
        field.setValue(bytes);
}
