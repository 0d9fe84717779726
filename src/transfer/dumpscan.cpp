#include "transfer/dumpscan.h"

#include "common/qzencoding.h"
#include "platform/db/qznlslang.h"

#include <QIODevice>
#include <QSet>

namespace {

constexpr qsizetype kHeaderBytes = 128;
constexpr qsizetype kBlockBytes = 32768;
// A marker line is short (a name is at most a few hundred bytes); a longer one keeps its start.
constexpr qsizetype kLineCap = 4096;

// exp's header: a byte, the character set's number in two bytes (high first), "EXPORT:".
const QByteArray kExportMark = QByteArrayLiteral("EXPORT:");
constexpr qsizetype kHeadBytes = 3 + 7;

const QByteArray kConnect = QByteArrayLiteral("CONNECT ");
const QByteArray kTable = QByteArrayLiteral("TABLE ");

// Whether the line may still become the marker: it starts with it, or is a start of it.
bool MayStartWith(const QByteArray& line, const QByteArray& marker)
{
    const qsizetype n = qMin(line.size(), marker.size());
    return line.left(n) == marker.left(n);
}

void AddOnce(QStringList& list, const QString& entry)
{
    for (const QString& each : list)
        if (each.compare(entry, Qt::CaseInsensitive) == 0)
            return;
    list << entry;
}

} // namespace

TDumpScanner::TDumpScanner(QByteArray charset)
    : m_charset(std::move(charset))
{
}

QByteArray TDumpScanner::Charset() const
{
    if (m_head.size() == kHeadBytes && m_head.endsWith(kExportMark)) {
        const int id = (static_cast<uchar>(m_head[1]) << 8) | static_cast<uchar>(m_head[2]);
        if (const QString name = OracleCharsetName(id); !name.isEmpty())
            return CodecOfOracleCharset(name);
    }
    return m_charset;
}

QString TDumpScanner::Decoded(const QByteArray& bytes)
{
    if (!m_headRead) {
        // A line has ended: the head is all there is of it.
        m_headRead = true;
        m_charset = Charset();
    }
    return DecodeInCharset(bytes, m_charset);
}

bool TDumpScanner::MayBeMarker() const
{
    if (MayStartWith(m_line, kConnect) || MayStartWith(m_line, kTable))
        return true;
    return !m_headerDone && m_lineStart < kHeaderBytes && m_line.startsWith('D');
}

void TDumpScanner::Feed(const QByteArray& bytes)
{
    if (m_head.size() < kHeadBytes)
        m_head += bytes.left(kHeadBytes - m_head.size());
    qsizetype pos = 0;
    const qsizetype size = bytes.size();
    while (pos < size) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        const qsizetype end = lf < 0 ? size : lf;
        if (m_keeping) {
            const qsizetype room = qMax<qsizetype>(0, kLineCap - m_line.size());
            m_line.append(bytes.constData() + pos, qMin(end - pos, room));
            if (!MayBeMarker()) {
                m_keeping = false;
                m_line.clear();
            }
        }
        if (lf < 0) {
            m_offset += size - pos;
            return;
        }
        m_offset += lf + 1 - pos;
        TakeLine();
        m_inLine = true;
        m_keeping = true;
        m_line.clear();
        m_lineStart = m_offset;
        pos = lf + 1;
    }
}

void TDumpScanner::Finish()
{
    TakeLine();
    m_keeping = false;
    m_line.clear();
}

void TDumpScanner::TakeLine()
{
    if (!m_inLine || !m_keeping || m_line.isEmpty())
        return;
    QByteArray line = m_line;
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith(kConnect)) {
        m_headerDone = true;
        m_owner = Decoded(line.mid(kConnect.size())).trimmed();
        if (!m_owner.isEmpty())
            AddOnce(m_users, m_owner);
    } else if (line.startsWith(kTable)) {
        m_headerDone = true;
        QByteArray name = line.mid(kTable.size());
        if (name.startsWith('"'))
            name.remove(0, 1);
        if (name.endsWith('"'))
            name.chop(1);
        AddOnce(m_tables, m_owner + QLatin1Char('.') + Decoded(name));
    } else if (!m_headerDone && m_lineStart < kHeaderBytes && line.startsWith('D')) {
        m_headerDone = true;
        m_owner = Decoded(line.mid(1)).trimmed();
        if (!m_owner.isEmpty())
            AddOnce(m_users, m_owner);
    }
}

bool ScanDump(QIODevice& device, TDumpScanner& scanner, const std::function<bool()>& stopped)
{
    const auto readBlock = [&device](qsizetype size) {
        QByteArray block(size, Qt::Uninitialized);
        const qint64 read = device.read(block.data(), size);
        if (read < 0)
            throw ETextFileError(device.errorString());
        block.truncate(read);
        return block;
    };
    const QByteArray header = readBlock(kHeaderBytes);
    scanner.Feed(header);
    if (header.size() < kHeaderBytes) {
        scanner.Finish();
        return true;
    }
    for (;;) {
        const QByteArray block = readBlock(kBlockBytes);
        scanner.Feed(block);
        if (block.size() < kBlockBytes) {
            scanner.Finish();
            return true;
        }
        if (stopped && stopped())
            return false;
    }
}
