#include "platform/db/qzdbfiles.h"

#include "platform/db/qzdbdriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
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

// Where a file that is not there (yet) would be: its name in its folder's real path, a
// symbolic link followed. Empty when the folder is not there either.
QString PlaceOf(const QString& path)
{
    const QFileInfo link(path);
    const QFileInfo info(link.isSymLink() ? link.symLinkTarget() : link.absoluteFilePath());
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

bool isFileOfDatabase(const QString& path, const QString& databaseFile)
{
    if (path.isEmpty() || databaseFile.isEmpty())
        return false;
    // The side files lie beside the file as named and, for a link, beside the file it leads to.
    QStringList files{databaseFile};
    if (const QString real = QFileInfo(databaseFile).canonicalFilePath();
        !real.isEmpty() && real != databaseFile)
        files << real;
    // A side file that is not there yet (a -journal) is known by its place.
    const QString place = QFileInfo::exists(path) ? QString() : PlaceOf(path);
    for (const QString& file : std::as_const(files))
        for (const char* suffix : {"", "-wal", "-shm", "-journal", "-instance"}) {
            const QString side = file + QLatin1String(suffix);
            if (place.isEmpty() ? sameFile(path, side) : place == PlaceOf(side))
                return true;
        }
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

} // namespace qzdb
