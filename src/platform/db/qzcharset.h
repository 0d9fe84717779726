#pragma once

#include <QByteArray>
#include <QString>

// Text in the ANSI code page, Windows-31J (code page 932) on every platform; a character the
// code page lacks becomes "?".
QByteArray AnsiEncode(const QString& text);
QString AnsiDecode(const QByteArray& bytes);

// Text to and from Oracle's tools in a character set named by its codec ("UTF-8", "Shift_JIS",
// "EUC-JP"; see ToolCharsetOfNlsLang): Shift_JIS as Windows writes it (code page 932), a codec
// this Qt build lacks as UTF-8.
QByteArray EncodeInCharset(const QString& text, const QByteArray& charset);
QString DecodeInCharset(const QByteArray& bytes, const QByteArray& charset);
