#include "sqlexec/sqllogindex.h"

#include "common/qzoption.h"
#include "common/qzsub.h"
#include "platform/folders/folders.h"
#include "shell/ddlscript.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <utility>

namespace {

const QString kHistoryIndexName = QStringLiteral("SQLLOG.IDX");
const QString kFavoriteIndexName = QStringLiteral("SQLLOGF.IDX");
const QString kNewFavoriteName = QStringLiteral("お気に入りSQL");

// What the process knows of an index file: whether it could be read, and in which encoding
// it was written. Established on the first use of the index in the work folder of the
// moment, so a changed work folder is looked at afresh.
struct IndexState
{
    QString path;
    bool unreadable = false;
    TqzTextEncoding encoding{TextEncodingKind::Ansi};
    QString notice; // a damaged index set aside, not yet told
    bool writeFailureTold = false;
    QStringList dropped; // oldest entries let go in memory since the index was last written
};

IndexState& StateOf(TSQLLogPage page)
{
    static IndexState states[2];
    return states[page == slpFavorite ? 1 : 0];
}

QStringList& IndexList(TSQLLogPage page)
{
    return page == slpFavorite ? FavoriteSQLIndex : SQLHistoryIndex;
}

QString IndexPath(TSQLLogPage page)
{
    return AppOption.TempDir + (page == slpFavorite ? kFavoriteIndexName : kHistoryIndexName);
}

// The encoding whose byte-order mark the file starts with; ANSI without one.
TqzTextEncoding MarkedEncoding(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TqzTextEncoding(TextEncodingKind::Ansi);
    const QByteArray head = file.read(3);
    for (const TextEncodingKind kind :
         {TextEncodingKind::Utf8, TextEncodingKind::Utf16LE, TextEncodingKind::Utf16BE}) {
        const TqzTextEncoding marked(kind);
        if (head.startsWith(marked.preamble()))
            return marked;
    }
    return TqzTextEncoding(TextEncodingKind::Ansi);
}

// Reads the index the first time it is used. A missing file leaves the list as it is (a new
// history starts empty); a readable one gives the list its lines, so that an index the
// start-up read missed is not replaced by an empty one; an unreadable one is marked so that
// it is never written over.
IndexState& CheckIndex(TSQLLogPage page)
{
    IndexState& state = StateOf(page);
    const QString path = IndexPath(page);
    if (state.path == path)
        return state;
    state = IndexState();
    state.path = path;
    if (!QFileInfo::exists(path))
        return state;
    const TqzTextEncoding fallback =
        page == slpFavorite ? GetFileEncoding() : TqzTextEncoding(TextEncodingKind::Ansi);
    try {
        IndexList(page) = LoadLinesFromFile(path, fallback);
        state.encoding = MarkedEncoding(path);
    } catch (const ETextFileError& error) {
        IndexList(page).clear();
        // Set aside, the history starts anew; left where it is, it is never written over.
        const QString aside = path + QStringLiteral(".damaged-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QFile::remove(aside);
        if (QFile::rename(path, aside)) {
            state.notice = QStringLiteral("%1 を読み込めなかったため %2 に退避しました。(%3)")
                               .arg(path, aside, QString::fromUtf8(error.what()));
        } else {
            state.unreadable = true;
            state.notice = QStringLiteral("%1 を読み込めないため、書き込みません。(%2)")
                               .arg(path, QString::fromUtf8(error.what()));
        }
    }
    return state;
}

void RequireWritable(TSQLLogPage page)
{
    if (CheckIndex(page).unreadable)
        throw ETextFileError(
            QStringLiteral("%1 を読み込めなかったため、書き込みません。").arg(IndexPath(page)));
}

void WriteIndex(TSQLLogPage page, const TqzTextEncoding& encoding)
{
    RequireWritable(page);
    Folders::ensurePrivateDir(AppOption.TempDir);
    SaveLinesToFile(IndexList(page), IndexPath(page), encoding, true, SavedFileAccess::OwnerOnly);
    StateOf(page).dropped.clear();
}

// Every running copy writes the history under the index's lock, having read the index anew:
// an entry another copy added stays, and its file is never taken for a new one.
class LockedIndex
{
public:
    explicit LockedIndex(TSQLLogPage page)
        : m_lock(IndexPath(page) + QStringLiteral(".lock"))
    {
        Folders::ensurePrivateDir(AppOption.TempDir);
        m_lock.setStaleLockTime(30000);
        if (!m_lock.tryLock(5000))
            throw ETextFileError(QStringLiteral("%1 をロックできません。").arg(IndexPath(page)));
        const QString path = IndexPath(page);
        if (!CheckIndex(page).unreadable && QFileInfo::exists(path)) {
            QStringList lines = LoadLinesFromFile(
                path, page == slpFavorite ? GetFileEncoding() : TqzTextEncoding(TextEncodingKind::Ansi));
            for (const QString& name : StateOf(page).dropped)
                lines.removeAll(name);
            IndexList(page) = lines;
        }
    }

private:
    QLockFile m_lock;
};

void WriteEntryFile(const QString& fileName, const QStringList& text)
{
    Folders::ensurePrivateDir(AppOption.TempDir);
    SaveLinesToFile(text, AppOption.TempDir + fileName, GetFileEncoding(), true, SavedFileAccess::OwnerOnly);
}

} // namespace

QString FavoriteFileName(const QString& line)
{
    const qsizetype ext = line.indexOf(QLatin1String(".SQL"));
    return ext < 0 ? line : line.left(ext + 4);
}

QString FavoriteDisplayName(const QString& line)
{
    return TrimWhiteSpace(line.mid(FavoriteFileName(line).size() + 1));
}

QStringList& SQLLogIndex(TSQLLogPage page)
{
    CheckIndex(page);
    return IndexList(page);
}

QString SQLLogEntryFile(TSQLLogPage page, int index)
{
    const QStringList& list = SQLLogIndex(page);
    if (index < 0 || index >= list.size())
        return {};
    return page == slpFavorite ? FavoriteFileName(list.at(index)) : list.at(index);
}

QStringList LoadSQLLogEntry(TSQLLogPage page, int index)
{
    const QString file = SQLLogEntryFile(page, index);
    if (file.isEmpty())
        throw ETextFileError(QStringLiteral("SQLファイルがありません。"));
    return LoadLinesFromFile(AppOption.TempDir + file, GetFileEncoding());
}

bool AddSQLHistory(const QStringList& text)
{
    const int buffer = AppOption.SQLBuf;
    if (buffer <= 0)
        return false;
    RequireWritable(slpHistory);
    const LockedIndex locked(slpHistory);
    QStringList& index = IndexList(slpHistory);
    // One line per entry written: after SQLBuf was lowered the list shrinks run by run.
    if (index.size() >= buffer)
        StateOf(slpHistory).dropped << index.takeLast();
    for (int n = 1; n <= buffer; ++n) {
        const QString name = QStringLiteral("SQLLOG%1.SQL").arg(n);
        if (index.contains(name, Qt::CaseInsensitive))
            continue;
        // Passwords typed in the text are not kept.
        WriteEntryFile(name, MaskSecrets(text));
        index.prepend(name);
        SaveSQLLogIndex(slpHistory);
        return true;
    }
    return false;
}

void RegisterFavorite(int historyIndex)
{
    RequireWritable(slpFavorite);
    QStringList& favorites = IndexList(slpFavorite);
    const QString allLines = favorites.join(QStringLiteral("\r\n"));
    int n = 1;
    while (allLines.contains(QStringLiteral("SQLLOGF%1.SQL").arg(n)))
        ++n;
    const QString file = QStringLiteral("SQLLOGF%1.SQL").arg(n);
    WriteEntryFile(file, LoadSQLLogEntry(slpHistory, historyIndex));
    // A line whose file was not written would stop every later listing of the favourites.
    favorites.prepend(file + QLatin1Char(' ') + kNewFavoriteName);
    try {
        SaveSQLLogIndex(slpFavorite);
    } catch (...) {
        favorites.removeFirst();
        throw;
    }
}

void DeleteSQLLogEntries(TSQLLogPage page, QList<int> indexes)
{
    QStringList& list = SQLLogIndex(page);
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (int index : indexes)
        if (index >= 0 && index < list.size())
            list.removeAt(index);
    SaveSQLLogIndex(page);
}

bool MoveSQLLogEntry(TSQLLogPage page, int index, int step)
{
    QStringList& list = SQLLogIndex(page);
    const int other = index + step;
    if (index < 0 || index >= list.size() || other < 0 || other >= list.size())
        return false;
    list.swapItemsAt(index, other);
    SaveSQLLogIndex(page);
    return true;
}

void RenameFavorite(int index, const QString& name)
{
    QStringList& list = SQLLogIndex(slpFavorite);
    if (index < 0 || index >= list.size())
        return;
    list[index] = FavoriteFileName(list.at(index)) + QLatin1Char(' ') + TrimWhiteSpace(name);
    SaveSQLLogIndex(slpFavorite);
}

void SaveSQLLogIndex(TSQLLogPage page)
{
    WriteIndex(page, GetFileEncoding());
}

void SaveSQLLogIndexesOnWindowOpen()
{
    Folders::ensurePrivateDir(AppOption.TempDir);
    const IndexState& history = CheckIndex(slpHistory);
    if (!history.unreadable) {
        const LockedIndex locked(slpHistory);
        WriteIndex(slpHistory, history.encoding);
    }
    if (!CheckIndex(slpFavorite).unreadable)
        WriteIndex(slpFavorite, GetFileEncoding());
}

bool SQLLogIndexUnreadable(TSQLLogPage page)
{
    return CheckIndex(page).unreadable;
}

QStringList TakeSQLLogNotices()
{
    QStringList notices;
    for (const TSQLLogPage page : {slpHistory, slpFavorite}) {
        IndexState& state = CheckIndex(page);
        if (!state.notice.isEmpty())
            notices << std::exchange(state.notice, QString());
    }
    return notices;
}

bool FirstSQLHistoryWriteFailure()
{
    IndexState& state = CheckIndex(slpHistory);
    return !std::exchange(state.writeFailureTold, true);
}
