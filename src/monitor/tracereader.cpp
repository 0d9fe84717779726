#include "monitor/tracereader.h"

#include "common/qzencoding.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "shell/eabort.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kSeparator = QStringLiteral("=====================");
const QString kSessionLine = QStringLiteral("*** SESSION ID:(");
const QString kTimeLine = QStringLiteral("*** ");
const QString kLineBreak = QStringLiteral("\r\n");

QString SessionId(const QString& line)
{
    const qsizetype dot = line.indexOf(QLatin1Char('.'), kSessionLine.size());
    return dot < 0 ? QString() : line.mid(kSessionLine.size(), dot - kSessionLine.size());
}

// The date and time of a "*** " line; invalid when it holds none.
QDateTime TimeOfLine(const QString& line)
{
    return QDateTime::fromString(line.mid(4, 19), QStringLiteral("yyyy-M-d H:m:s"));
}

QStringList LoadTraceFile(const QString& fileName)
{
    if (IsEscapePressed()) {
        ShowMessageBox(QStringLiteral("処理を中断します。"), MB_OK | MB_ICONWARNING);
        Abort();
    }
    try {
        return LoadLinesFromFile(fileName, GetFileEncoding());
    } catch (const ETextFileError&) {
        return {};
    }
}

// The text of the cursor block whose header is lines[i], lines joined by CR LF; i ends on
// "END OF STMT" or at the end of the lines.
QString StatementText(const QStringList& lines, qsizetype& i, QString* cursor = nullptr)
{
    const TTraceCursorBlock block = ReadCursorBlock(lines, i);
    i = block.end;
    if (cursor)
        *cursor = block.cursor;
    return block.text.join(kLineBreak);
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A digit after one of these belongs to a name (T1, COL_2, A$1, B#3).
bool ProtectsDigit(QChar c)
{
    return IsAsciiDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_') ||
           c == QLatin1Char('$') || c == QLatin1Char('#');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TTraceList

ETraceListIndexError::ETraceListIndexError(int index)
    : m_message(QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(index))
    , m_utf8(m_message.toUtf8())
{
}

TTraceItem& TTraceList::at(int index)
{
    if (index < 0 || index >= Count())
        throw ETraceListIndexError(index);
    return m_items[static_cast<size_t>(index)];
}

const TTraceItem& TTraceList::at(int index) const
{
    if (index < 0 || index >= Count())
        throw ETraceListIndexError(index);
    return m_items[static_cast<size_t>(index)];
}

void TTraceList::SetCapacity(int capacity)
{
    if (capacity < Count())
        throw ETraceListIndexError(capacity);
    m_items.reserve(static_cast<size_t>(capacity));
    m_capacity = capacity;
}

void TTraceList::Grow()
{
    const int delta = m_capacity > 64 ? m_capacity / 4 : (m_capacity > 8 ? 16 : 4);
    SetCapacity(m_capacity + delta);
}

int TTraceList::Add(const QString& sql)
{
    const int index = Count();
    Insert(index, sql);
    return index;
}

void TTraceList::Insert(int index, const QString& sql)
{
    if (index < 0 || index > Count())
        throw ETraceListIndexError(index);
    if (Count() == m_capacity)
        Grow();
    TTraceItem item;
    item.FSQL = sql;
    m_items.insert(m_items.begin() + index, std::move(item));
}

void TTraceList::Delete(int index)
{
    at(index);
    m_items.erase(m_items.begin() + index);
}

void TTraceList::Clear()
{
    if (m_items.empty() && m_capacity == 0)
        return;
    m_items.clear();
    m_items.shrink_to_fit();
    m_capacity = 0;
}

int TTraceList::IndexOf(const QString& sql) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<size_t>(i)].FSQL == sql)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Call lines and literals

void IgnoreLiterals(QString& sql)
{
    enum State { Plain, Number, BlockComment, LineComment, String, QuotedName };
    State state = Plain;
    qsizetype s = 0;
    const auto endNumber = [&](qsizetype p) {
        sql.remove(s + 1, p - s - 1);
        sql[s] = QLatin1Char('0');
    };
    const auto startsAt = [&](qsizetype p, const char* two) { return sql.mid(p, 2) == QLatin1String(two); };
    qsizetype p = 0;
    while (p < sql.size()) {
        const QChar c = sql[p];
        if (state == Number && !IsAsciiDigit(c)) {
            endNumber(p);
            p = s + 1;
            state = Plain;
            continue;
        }
        if (c == QLatin1Char('-') && state == Plain && startsAt(p, "--")) {
            state = LineComment;
            ++p;
        } else if (c == QLatin1Char('/') && state == Plain && startsAt(p, "/*")) {
            state = BlockComment;
            ++p;
        } else if (c == QLatin1Char('*') && state == BlockComment && startsAt(p, "*/")) {
            state = Plain;
            ++p;
        } else if ((c == QLatin1Char('\r') || c == QLatin1Char('\n')) && state == LineComment) {
            state = Plain;
        } else if (c == QLatin1Char('"')) {
            if (state == Plain)
                state = QuotedName;
            else if (state == QuotedName)
                state = Plain;
        } else if (c == QLatin1Char('\'')) {
            if (state == Plain) {
                s = p;
                state = String;
            } else if (state == String) {
                sql.remove(s + 1, p - s - 1);
                p = s + 1;
                state = Plain;
            }
        } else if (IsAsciiDigit(c) && state == Plain) {
            if (p == 0 || !ProtectsDigit(sql[p - 1])) {
                s = p;
                state = Number;
            }
        }
        ++p;
    }
    if (state == Number)
        endNumber(sql.size());
}

// ---------------------------------------------------------------------------------------------
// Readers

void ReadTraceCalls(const QString& fileName, const QDateTime& threshold, bool summarise, TTraceList& list)
{
    const QStringList lines = LoadTraceFile(fileName);
    bool accepting = false;
    QString session;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (i == 0 && line.startsWith(QLatin1Char('/')) && line.contains(QLatin1String(".trc")))
            accepting = true;
        if (line.startsWith(kSessionLine))
            session = SessionId(line);
        if (line.startsWith(kTimeLine)) {
            const QDateTime time = TimeOfLine(line);
            if (time.isValid())
                accepting = time >= threshold;
        }
        if (!accepting || line != kSeparator)
            continue;
        ++i;
        if (i >= lines.size() || !IsCursorHeader(lines[i]))
            continue;

        QString cursor;
        const QString text = StatementText(lines, i, &cursor);
        int item = summarise ? list.IndexOf(text) : -1;
        if (item < 0)
            item = list.Add(text);
        for (++i; i < lines.size() && lines[i] != kSeparator; ++i) {
            const QString& call = lines[i];
            const TTraceCallHead head = ReadCallHead(call);
            if (head.kind == TTraceCallKind::None || head.cursor != cursor)
                continue;
            const TTraceCallValues v = ParseCallLine(call);
            if (head.kind == TTraceCallKind::Exec)
                list.SetExecCount(item, list.GetExecCount(item) + 1);
            const QString sid = list.GetSID(item);
            if (sid.isEmpty())
                list.SetSID(item, session);
            else if (sid != session)
                list.SetSID(item, QStringLiteral("*"));
            list.SetCPU(item, list.GetCPU(item) + v.c);
            list.SetElapsed(item, list.GetElapsed(item) + v.e);
            list.SetDisk(item, list.GetDisk(item) + v.p);
            list.SetQuery(item, list.GetQuery(item) + v.cr);
            list.SetCurrent(item, list.GetCurrent(item) + v.cu);
            list.SetRows(item, list.GetRows(item) + v.r);
        }
        --i; // the loop's step lands on the separator that ended the block
    }
}

void ReadTraceStatements(const QString& fileName, const QDateTime& threshold, bool normalise,
                         QStringList& texts)
{
    const QStringList lines = LoadTraceFile(fileName);
    bool accepting = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(kTimeLine)) {
            const QDateTime time = TimeOfLine(line);
            if (time.isValid())
                accepting = time >= threshold;
        }
        if (!accepting || line != kSeparator)
            continue;
        ++i;
        if (i >= lines.size() || !IsCursorHeader(lines[i]))
            continue;
        QString text = StatementText(lines, i);
        if (normalise)
            IgnoreLiterals(text);
        if (!texts.contains(text, Qt::CaseInsensitive))
            texts << text;
    }
}

QStringList TraceStatementBlocks(const QStringList& lines)
{
    QStringList texts;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != kSeparator)
            continue;
        ++i;
        if (i >= lines.size() || !IsCursorHeader(lines[i]))
            continue;
        texts << StatementText(lines, i);
    }
    return texts;
}

QStringList TraceFilesSince(const QString& folder, const QDateTime& threshold)
{
    QStringList files;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        {QStringLiteral("*.trc")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries)
        if (entry.lastModified() >= threshold)
            files << folder + QLatin1Char('/') + entry.fileName();
    return files;
}
