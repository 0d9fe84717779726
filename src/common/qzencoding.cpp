#include "common/qzencoding.h"

#include "common/qzoption.h"
#include "platform/db/qzdbfiles.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool isUtf7Direct(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    switch (c) {
    case u'\'':
    case u'(':
    case u')':
    case u',':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u'?':
    case u' ':
    case u'\t':
    case u'\r':
    case u'\n':
        return true;
    default:
        return false;
    }
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

QByteArray Utf7Encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char16_t c = text.at(i).unicode();
        if (isUtf7Direct(c)) {
            out.append(static_cast<char>(c));
            ++i;
        } else if (c == u'+') {
            out.append("+-");
            ++i;
        } else {
            // A run of characters that are not written directly, as modified base64 of their
            // UTF-16 units; the closing "-" is always written so that no decoder can take a
            // following character for part of the run.
            out.append('+');
            quint32 bits = 0;
            int bitCount = 0;
            while (i < n && !isUtf7Direct(text.at(i).unicode()) && text.at(i).unicode() != u'+') {
                bits = (bits << 16) | text.at(i).unicode();
                bitCount += 16;
                while (bitCount >= 6) {
                    bitCount -= 6;
                    out.append(kBase64[(bits >> bitCount) & 0x3F]);
                }
                bits &= (1u << bitCount) - 1;
                ++i;
            }
            if (bitCount > 0)
                out.append(kBase64[(bits << (6 - bitCount)) & 0x3F]);
            out.append('-');
        }
    }
    return out;
}

QString Utf7Decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const char c = bytes.at(i);
        if (c != '+') {
            out.append(static_cast<unsigned char>(c) < 0x80 ? QChar(c) : QChar(QChar::ReplacementCharacter));
            ++i;
            continue;
        }
        ++i;
        if (i < n && bytes.at(i) == '-') {
            out.append(QLatin1Char('+'));
            ++i;
            continue;
        }
        quint32 bits = 0;
        int bitCount = 0;
        while (i < n) {
            const int v = base64Value(bytes.at(i));
            if (v < 0)
                break;
            bits = (bits << 6) | static_cast<quint32>(v);
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                out.append(QChar(static_cast<char16_t>((bits >> bitCount) & 0xFFFF)));
                bits &= (1u << bitCount) - 1;
            }
            ++i;
        }
        // A "-" only ends the run; the leftover bits are padding.
        if (i < n && bytes.at(i) == '-')
            ++i;
    }
    return out;
}

TqzTextEncoding TqzTextEncoding::fromOption(int option)
{
    switch (option) {
    case 1:
        return TqzTextEncoding(TextEncodingKind::Utf7);
    case 2:
        return TqzTextEncoding(TextEncodingKind::Utf8);
    case 3:
        return TqzTextEncoding(TextEncodingKind::Utf16LE);
    case 4:
        return TqzTextEncoding(TextEncodingKind::Utf16BE);
    default:
        return TqzTextEncoding(TextEncodingKind::Ansi);
    }
}

QByteArray TqzTextEncoding::preamble() const
{
    switch (m_kind) {
    case TextEncodingKind::Utf8:
        return QByteArray("\xEF\xBB\xBF");
    case TextEncodingKind::Utf16LE:
        return QByteArray("\xFF\xFE");
    case TextEncodingKind::Utf16BE:
        return QByteArray("\xFE\xFF");
    default:
        return {};
    }
}

QByteArray TqzTextEncoding::encode(const QString& text) const
{
    switch (m_kind) {
    case TextEncodingKind::Ansi:
        return AnsiEncode(text);
    case TextEncodingKind::Utf7:
        return Utf7Encode(text);
    case TextEncodingKind::Utf8:
        return text.toUtf8();
    case TextEncodingKind::Utf16LE: {
        QStringEncoder e(QStringConverter::Utf16LE);
        return e.encode(text);
    }
    case TextEncodingKind::Utf16BE: {
        QStringEncoder e(QStringConverter::Utf16BE);
        return e.encode(text);
    }
    }
    return {};
}

QString TqzTextEncoding::decode(const QByteArray& bytes) const
{
    switch (m_kind) {
    case TextEncodingKind::Ansi:
        return AnsiDecode(bytes);
    case TextEncodingKind::Utf7:
        return Utf7Decode(bytes);
    case TextEncodingKind::Utf8:
        return QString::fromUtf8(bytes);
    case TextEncodingKind::Utf16LE: {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d.decode(bytes);
    }
    case TextEncodingKind::Utf16BE: {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d.decode(bytes);
    }
    }
    return {};
}

TqzTextEncoding GetFileEncoding()
{
    return TqzTextEncoding::fromOption(AppOption.Encoding);
}

QString EncodeForFile(const QString& text)
{
    if (AppOption.Encoding == 2)
        return QString::fromUtf8(text.toUtf8());
    return AnsiDecode(AnsiEncode(text));
}

QByteArray NewAnsiCStr(const QString& text)
{
    return AnsiEncode(text);
}

void SaveLinesToFile(const QStringList& lines, const QString& path, const TqzTextEncoding& encoding,
                     bool writeBom, SavedFileAccess access)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    if (const QString refusal = qzdb::databaseFileWriteRefusal(path); !refusal.isEmpty())
        throw ETextFileError(refusal);
    QByteArray bytes = writeBom ? encoding.preamble() : QByteArray();
    bytes += encoding.encode(text);
    QString error;
    if (!SaveWholeFile(path, bytes, access, &error))
        throw ETextFileError(QStringLiteral("ファイル %1 に書き込めません: %2").arg(path, error));
}

QString DecodeTextWithMark(const QByteArray& bytes, const TqzTextEncoding& encoding)
{
    for (const TextEncodingKind kind :
         {TextEncodingKind::Utf8, TextEncodingKind::Utf16LE, TextEncodingKind::Utf16BE}) {
        const TqzTextEncoding marked(kind);
        const QByteArray mark = marked.preamble();
        if (bytes.startsWith(mark))
            return marked.decode(bytes.mid(mark.size()));
    }
    return encoding.decode(bytes);
}

QStringList LoadLinesFromFile(const QString& path, const TqzTextEncoding& encoding)
{
    if (const QString refusal = qzdb::databaseFileRefusal(path); !refusal.isEmpty())
        throw ETextFileError(refusal);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ETextFileError(
            QStringLiteral("ファイル %1 を読み込めません: %2").arg(path, file.errorString()));
    return splitLines(DecodeTextWithMark(file.readAll(), encoding));
}
