#include "platform/db/qzdbfiles.h"

#include "platform/db/qzdbdriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qzdb {

bool sameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_UNIX
    // By device and inode: a stat opens nothing.
    struct stat one
    {
    };
    struct stat two
    {
    };
    return ::stat(QFile::encodeName(a).constData(), &one) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
#else
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
#endif
}

namespace {

constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal", "-instance"};

// What the symbolic link `path` holds, as written in it; nothing for any other file.
std::optional<QString> linkTarget(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    QByteArray target(4096, '\0');
    const ssize_t size = ::readlink(name.constData(), target.data(), target.size());
    if (size < 0 || size >= target.size())
        return std::nullopt;
    return QFile::decodeName(target.left(size));
#else
    const QFileInfo info(path);
    return info.isSymLink() ? std::optional<QString>(info.symLinkTarget()) : std::nullopt;
#endif
}

// A path split at its last separator.
struct Place
{
    QString folder;
    QString name;
};

Place placeOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return {slash <= 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// Whether two resolved paths name one place: the same name in the same folder, the folders
// compared by device and inode (a bind mount shows one folder under two paths).
bool samePlace(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const Place one = placeOf(a);
    const Place two = placeOf(b);
    return one.name == two.name && sameFile(one.folder, two.folder);
}

} // namespace

QString resolvedPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    QString current = QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath());
    // As the system resolves a name: each link's target is read relative to the real folder
    // of the link, and at most 40 links are followed.
    for (int hops = 0; hops <= 40; ++hops) {
        if (const QString real = QFileInfo(current).canonicalFilePath(); !real.isEmpty())
            return real;
        const Place place = placeOf(current);
        const QString folder = QFileInfo(place.folder).canonicalFilePath();
        if (folder.isEmpty())
            return {};
        current = (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + place.name;
        const std::optional<QString> target = linkTarget(current);
        if (!target || target->isEmpty())
            return current;
        current = QDir::isAbsolutePath(*target) ? *target : folder + QLatin1Char('/') + *target;
    }
    return {};
}

bool isFileOfDatabase(const QString& path, const QString& databaseFile)
{
    if (path.isEmpty() || databaseFile.isEmpty())
        return false;
    const QString resolved = resolvedPath(path);
    if (resolved.isEmpty())
        return false;
    // The side files lie beside the file as named and, for a link, beside the file it leads to.
    QStringList files{databaseFile};
    if (const QString real = resolvedPath(databaseFile); !real.isEmpty() && real != databaseFile)
        files << real;
    for (const QString& file : std::as_const(files)) {
        if (sameFile(resolved, file) || samePlace(resolved, resolvedPath(file)))
            return true;
        // A side file that is not there yet (a -journal) is known by its place.
        for (const char* suffix : kSideSuffixes) {
            const QString side = file + QLatin1String(suffix);
            if (sameFile(resolved, side) || samePlace(resolved, resolvedPath(side)))
                return true;
        }
    }
    return false;
}

namespace {

// Whether the file at the resolved path `file` starts with SQLite's header. A file of a
// database open here is one without being opened: closing a descriptor of it would end the
// process's locks on it.
bool startsWithDatabaseHeader(const QString& file)
{
    if (isOpenDatabaseFile(file))
        return true;
    static constexpr char header[] = "SQLite format 3"; // and its terminating zero
#ifdef Q_OS_UNIX
    // Never a FIFO or a device: opening one could block or have effects.
    const QByteArray name = QFile::encodeName(file);
    struct stat info
    {
    };
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    char start[sizeof header] = {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool database = regular && ::read(fd, start, sizeof start) == ssize_t(sizeof start) &&
                          std::equal(start, start + sizeof start, header);
    ::close(fd);
    return database;
#else
    QFile opened(file);
    if (!QFileInfo(file).isFile() || !opened.open(QIODevice::ReadOnly))
        return false;
    return opened.read(sizeof header) == QByteArray(header, sizeof header);
#endif
}

} // namespace

bool isDatabaseFileOnDisk(const QString& path)
{
    const QString resolved = resolvedPath(path);
    if (resolved.isEmpty())
        return false;
    if (startsWithDatabaseHeader(resolved))
        return true;
    for (const char* suffix : kSideSuffixes)
        if (const QLatin1String side(suffix); resolved.endsWith(side))
            return startsWithDatabaseHeader(resolved.chopped(side.size()));
    return false;
}

QString databaseFileRefusal(const QString& path, const QString& connectIdentifier)
{
    const Driver* driver =
        connectIdentifier.trimmed().isEmpty() ? nullptr : findDriver(driverNameFor(connectIdentifier));
    if (!isOpenDatabaseFile(path) &&
        !(driver && isFileOfDatabase(path, driver->databaseFile(connectIdentifier))))
        return QString();
    return QStringLiteral(
               "ファイル %1 は接続中のデータベースが使用しているファイルです。開くことはできません。")
        .arg(QDir::toNativeSeparators(path));
}

QString databaseFileWriteRefusal(const QString& path, const QString& connectIdentifier)
{
    if (QString refusal = databaseFileRefusal(path, connectIdentifier); !refusal.isEmpty())
        return refusal;
    if (!isDatabaseFileOnDisk(path))
        return QString();
    return QStringLiteral("ファイル %1 はデータベースのファイルです。上書きすることはできません。")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace qzdb
