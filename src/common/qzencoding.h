#pragma once

#include "platform/db/qzcharset.h"
#include "platform/folders/wholefilesave.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Text encodings of the files the program reads and writes. "ANSI" is Windows-31J (code page
// 932) on every platform: the files are exchanged with users whose tools write that.

enum class TextEncodingKind { Ansi, Utf7, Utf8, Utf16LE, Utf16BE };

class TqzTextEncoding
{
public:
    explicit TqzTextEncoding(TextEncodingKind kind = TextEncodingKind::Utf8)
        : m_kind(kind)
    {
    }
    // The encoding option: 0 ANSI, 1 UTF-7, 2 UTF-8, 3 UTF-16LE, 4 UTF-16BE, else ANSI.
    static TqzTextEncoding fromOption(int option);

    TextEncodingKind kind() const { return m_kind; }
    // The byte-order mark written before the lines of a file (none for ANSI and UTF-7).
    QByteArray preamble() const;
    // Characters the encoding cannot hold become "?".
    QByteArray encode(const QString& text) const;
    QString decode(const QByteArray& bytes) const;

    bool operator==(const TqzTextEncoding&) const = default;

private:
    TextEncodingKind m_kind;
};

// A file that cannot be read or written.
class ETextFileError : public std::runtime_error
{
public:
    explicit ETextFileError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The encoding of the text-file option (TqzOption::Encoding).
TqzTextEncoding GetFileEncoding();
// The text as the file's 8-bit form can hold it: through UTF-8 with option 2, else through
// the ANSI code page.
QString EncodeForFile(const QString& text);
// The text in the ANSI code page; the array keeps a terminating zero.
QByteArray NewAnsiCStr(const QString& text);

QByteArray Utf7Encode(const QString& text);
QString Utf7Decode(const QByteArray& bytes);

// Writes the lines, each followed by CR LF, after the encoding's mark when writeBom; the file
// is replaced only when the whole text reached the disk, else the old file stays as it was
// and ETextFileError is raised.
void SaveLinesToFile(const QStringList& lines, const QString& path, const TqzTextEncoding& encoding,
                     bool writeBom = true, SavedFileAccess access = SavedFileAccess::Keep);
// Reads a file as lines (split at CR LF, CR or LF). A byte-order mark at its start wins over
// the encoding given. Raises ETextFileError.
QStringList LoadLinesFromFile(const QString& path, const TqzTextEncoding& encoding);
QString DecodeTextWithMark(const QByteArray& bytes, const TqzTextEncoding& encoding);
