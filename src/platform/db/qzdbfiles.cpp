#include "platform/db/qzdbfiles.h"

#include "platform/db/qzdbdriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QString databaseFileRefusal(const QString& path)
{
    if (!isOpenDatabaseFile(path))
        return QString();
    return QStringLiteral(
               "ファイル %1 は接続中のデータベースが使用しているファイルです。開くことはできません。")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace qzdb
