#pragma once

// Text to and from Oracle's tools in a character set named by its codec ("UTF-8", "Shift_JIS",
// "EUC-JP"; see ToolCharsetOfNlsLang): Shift_JIS as Windows writes it (code page 932), a codec
// this Qt build lacks as UTF-8.

#include <QByteArray>
#include <QString>

QByteArray EncodeInCharset(const QString& text, const QByteArray& charset);
QString DecodeInCharset(const QByteArray& bytes, const QByteArray& charset);
