#pragma once

// The users and tables an export dump names. exp writes, between its binary parts, a header
// line "D<user>" near the start, a line "CONNECT <user>" before each further user's objects
// and a line "TABLE "<name>"" for each table. The scanner takes the file's bytes in blocks and
// keeps only the start of a line that may still turn out to be one of these, so a marker or a
// name cut by the end of a block is found all the same, and a dump of any size is never held
// whole. The names are in the character set exp ran under, whose number the file's second and
// third bytes hold (before "EXPORT:").

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

class TDumpScanner
{
public:
    // `charset`: the codec of the names when the dump's header names no character set known
    // here (a codec name as ToolCharsetOfNlsLang gives it).
    explicit TDumpScanner(QByteArray charset);

    // The next bytes of the file, in file order.
    void Feed(const QByteArray& bytes);
    // The end of the file: a last line without a line feed counts too.
    void Finish();

    // The users in the order of first appearance, the header's user first, each once
    // (compared without regard to case).
    const QStringList& Users() const { return m_users; }
    // owner "." table in the order of first appearance, each once (without regard to case).
    const QStringList& Tables() const { return m_tables; }
    // The codec the names are read in: the header's character set, else the one given.
    QByteArray Charset() const;

private:
    void TakeLine();
    bool MayBeMarker() const;

    QString Decoded(const QByteArray& bytes);

    QByteArray m_charset;
    QByteArray m_head; // the file's first bytes, up to the end of the header's "EXPORT:"
    bool m_headRead = false;
    QStringList m_users;
    QStringList m_tables;
    QString m_owner;
    qint64 m_offset = 0;    // bytes fed so far
    qint64 m_lineStart = 0; // offset of the current line's first byte
    bool m_inLine = false;  // the bytes since the last line feed follow one (a line)
    bool m_keeping = false; // the current line's start is kept in m_line
    bool m_headerDone = false;
    QByteArray m_line;
};

// Reads the device in blocks of 32768 bytes (after a first one of 128 bytes) into the
// scanner; stopped() is asked after each full block. Returns true when the whole device was
// read, false when stopped.
bool ScanDump(QIODevice& device, TDumpScanner& scanner, const std::function<bool()>& stopped);
