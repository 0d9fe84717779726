#pragma once

// The bytes of a large value as the data-access layer streams them: a binary value (LONG RAW,
// RAW, BLOB) as its bytes, a text value (LONG, CLOB) as UTF-16 without a byte-order mark,
// little-endian, or big-endian as a server older than version 10 sends LONG text.

#include <QByteArray>
#include <QString>

class TqzField;

// Whether the field holds text (its stream is UTF-16) rather than bytes.
bool IsLobTextField(const TqzField& field);

// The whole value of the field on its data set's current record; NULL gives no bytes.
// Errors of the layer propagate.
QByteArray ReadLobStream(const TqzField& field, bool bigEndianText);

// Replaces the field's value with the bytes (the data set must be editing). Text bytes are
// read as UTF-16 in the given byte order; an odd last byte is dropped.
void WriteLobStream(TqzField& field, const QByteArray& bytes, bool bigEndianText);

// Text as UTF-16 without a byte-order mark, and back.
QByteArray EncodeUtf16(const QString& text, bool bigEndian);
QString DecodeUtf16(const QByteArray& bytes, bool bigEndian);
