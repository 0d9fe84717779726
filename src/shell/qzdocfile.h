#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QXmlStreamAttributes>

#include <stdexcept>

// The XML documents of the data folder (user commands, report definitions): a root "QZDOC"
// whose "QZDOC-VERSION" this program must know, and below it the element that holds the
// document's content. Every reader of these files goes through here, so that the menus and
// the commands agree on which files they refuse.

// The highest document version this program reads.
inline constexpr double kQzDocVersion = 2.0;

struct TqzDocElement
{
    QString Name;
    QXmlStreamAttributes Attributes;
    QList<TqzDocElement> Children;

    // The attribute as an integer; false when it is missing or not a number.
    bool IntAttribute(const char* name, int& value) const;
    // The attribute as an integer, `fallback` when it is missing or not a number.
    int IntAttributeDef(const char* name, int fallback) const;
    bool HasAttribute(const char* name) const;
    QString Attribute(const char* name) const;
};

struct TqzDocRead
{
    enum class Status {
        Accepted,  // root and version accepted
        Refused,   // another root, or a version missing, not a number or above kQzDocVersion
        Malformed, // not well-formed XML
        Missing,   // the file cannot be opened
    };
    Status DocStatus = Status::Missing;
    // The first child of the root with the asked name, with everything below it.
    bool HasElement = false;
    TqzDocElement Element;
    // Every child of the root with the asked name, in document order.
    QList<TqzDocElement> Elements;

    bool Accepted() const { return DocStatus == Status::Accepted; }
};

// Reads the whole document, so that a file broken after the wanted element is still
// refused as malformed.
TqzDocRead ReadQzDocument(const QString& path, const QString& childName);
// The same from bytes already in memory.
TqzDocRead ReadQzDocumentBytes(const QByteArray& bytes, const QString& childName);

// A document of this program's version: the root "QZDOC" with "QZDOC-VERSION" 2 and one
// child element with the attributes in the order given, as UTF-8 bytes. Line breaks and
// tabs inside values are written as character references, so that a reader gets the
// values back exactly.
QByteArray QzDocumentBytes(const QString& childName, const QList<QPair<QString, QString>>& attributes);

// The message for a document that was not accepted: "このバージョンのファイルには対応していません。"
// for a refused one, "指定されたファイルの形式を認識できません。" otherwise.
QString QzDocRefusalText(TqzDocRead::Status status);

// A document of the data folder that cannot be used; the message says why and names the file.
class EQzDocError : public std::runtime_error
{
public:
    explicit EQzDocError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// The error for a document: the reason, a line break and the file.
EQzDocError QzDocError(const QString& reason, const QString& path);
