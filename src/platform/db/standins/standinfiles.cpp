#include "platform/db/standins/standinfiles.h"

#include "platform/db/qzdbfiles.h"
#include "platform/db/qzsqlrunner.h"

#include <QFile>
#include <QFileInfo>

QString StandInDatabaseOf(const QString& logonText)
{
    const std::optional<TqzSqlPlusLogon> logon = ParseSqlPlusLogon(logonText);
    return logon ? logon->database.trimmed() : QString();
}

QString StandInFileRefusal(const QString& path, const QString& database)
{
    if (!qzdb::databaseFileRefusal(path, database).isEmpty())
        return QStringLiteral("%1 is a file of the database this tool connects to: it is not opened.")
            .arg(path);
    // A tool reads no database file either: its files are dumps, logs, control and data files.
    if (qzdb::isDatabaseFileOnDisk(path))
        return QStringLiteral("%1 is a file of a database: it is not opened.").arg(path);
    return {};
}

bool OpenStandInOutput(QFile& file, const QString& path)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!qzdb::databaseFileWriteRefusal(path).isEmpty())
        return false;
    file.setFileName(path);
    // An existing file is made the owner's alone before it is emptied (a device stays as it is).
    if (QFileInfo(path).isFile() && !file.setPermissions(ownerOnly))
        return false;
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly);
}
