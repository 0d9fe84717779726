#include "transfer/dumpcontents.h"

#include <algorithm>

namespace {

const QString kCreateTable = QStringLiteral("CREATE TABLE ");
constexpr qint64 kBlockSize = 32768;

// One identifier at `pos`: quoted (a doubled quote stands for one) or bare up to a blank,
// "." or "(". Moves pos past it; false when there is none.
bool TakeIdentifier(const QString& text, qsizetype& pos, QString& name)
{
    name.clear();
    if (pos < text.size() && text[pos] == QLatin1Char('"')) {
        for (qsizetype i = pos + 1; i < text.size(); ++i) {
            if (text[i] != QLatin1Char('"')) {
                name += text[i];
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                name += QLatin1Char('"');
                ++i;
                continue;
            }
            pos = i + 1;
            return !name.isEmpty();
        }
        return false;
    }
    qsizetype i = pos;
    while (i < text.size() && !text[i].isSpace() && text[i] != QLatin1Char('.') &&
           text[i] != QLatin1Char('(') && text[i] != QLatin1Char('"'))
        ++i;
    if (i == pos)
        return false;
    name = text.mid(pos, i - pos);
    pos = i;
    return true;
}

void AddNameOnce(QStringList& list, const QString& text)
{
    if (!list.contains(text, Qt::CaseInsensitive))
        list << text;
}

QStringList Sorted(QStringList list)
{
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return list;
}

} // namespace

QString DumpTableName(const QString& text)
{
    qsizetype pos = 0;
    QString first;
    if (!TakeIdentifier(text, pos, first))
        return {};
    if (pos < text.size() && text[pos] == QLatin1Char('.')) {
        ++pos;
        QString second;
        if (!TakeIdentifier(text, pos, second))
            return {};
        return first + QLatin1Char('.') + second;
    }
    return first;
}

void TDumpSqlScanner::Feed(const QString& text)
{
    m_carry += text;
    qsizetype start = 0;
    for (qsizetype end = m_carry.indexOf(QLatin1Char('\n')); end >= 0;
         end = m_carry.indexOf(QLatin1Char('\n'), start)) {
        TakeLine(m_carry.mid(start, end - start));
        start = end + 1;
    }
    m_carry.remove(0, start);
}

void TDumpSqlScanner::Finish()
{
    if (!m_carry.isEmpty())
        TakeLine(m_carry);
    m_carry.clear();
}

void TDumpSqlScanner::TakeRow(const QString& row)
{
    const qsizetype at = row.indexOf(kCreateTable);
    if (at >= 0)
        TakeName(row.mid(at + kCreateTable.size()));
}

void TDumpSqlScanner::TakeLine(const QString& line)
{
    if (line.startsWith(kCreateTable))
        TakeName(line.mid(kCreateTable.size()));
}

void TDumpSqlScanner::TakeName(const QString& text)
{
    const QString name = DumpTableName(text);
    if (name.isEmpty())
        return;
    AddNameOnce(m_tables, name);
    // An unqualified name has no owner to list.
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot > 0)
        AddNameOnce(m_users, name.left(dot));
}

QStringList TDumpSqlScanner::Users() const
{
    return Sorted(m_users);
}

QStringList TDumpSqlScanner::Tables() const
{
    return Sorted(m_tables);
}

bool ScanDumpSql(QIODevice& device, TDumpSqlScanner& scanner,
                 const std::function<QString(const QByteArray& bytes)>& decode,
                 const std::function<bool()>& stopped)
{
    QByteArray pending;
    for (;;) {
        const QByteArray block = device.read(kBlockSize);
        pending += block;
        const bool end = block.size() < kBlockSize;
        // Whole lines at a time: no character's bytes are split between two decodings.
        const qsizetype cut = end ? pending.size() : pending.lastIndexOf('\n') + 1;
        if (cut > 0) {
            scanner.Feed(decode(pending.left(cut)));
            pending.remove(0, cut);
        }
        if (end) {
            scanner.Finish();
            return true;
        }
        if (stopped && stopped()) {
            scanner.Finish();
            return false;
        }
    }
}
