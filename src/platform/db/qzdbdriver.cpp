#include "platform/db/qzdbdriver.h"

#include "platform/db/qzpackedrows.h"

#include <QHash>
#include <QList>
#include <QMutex>

#include <utility>

namespace qzdb {

int Statement::fetchPacked(PackedRows& rows, int maxRows)
{
    std::vector<std::vector<QVariant>> fetched;
    const int got = fetch(fetched, maxRows);
    for (const std::vector<QVariant>& row : fetched) {
        for (const QVariant& value : row)
            rows.addValue(value);
        rows.endRow();
    }
    return got;
}

bool isCharacterType(OraType type)
{
    switch (type) {
    case OraType::Varchar2:
    case OraType::NVarchar2:
    case OraType::Char:
    case OraType::NChar:
    case OraType::Long:
        return true;
    default:
        return false;
    }
}

bool isLobType(OraType type)
{
    return type == OraType::Clob || type == OraType::NClob || type == OraType::Blob || type == OraType::BFile;
}

bool isNationalType(OraType type)
{
    return type == OraType::NVarchar2 || type == OraType::NChar || type == OraType::NClob;
}

namespace {
QMutex registryMutex;
QHash<QString, Driver*>& registry()
{
    static QHash<QString, Driver*> drivers;
    return drivers;
}
} // namespace

void registerDriver(const QString& name, Driver* driver)
{
    QMutexLocker lock(&registryMutex);
    registry().insert(name, driver);
}

Driver* findDriver(const QString& name)
{
    QMutexLocker lock(&registryMutex);
    return registry().value(name, nullptr);
}

namespace {

QList<Driver*> registeredDrivers()
{
    QMutexLocker lock(&registryMutex);
    QList<Driver*> drivers;
    for (Driver* driver : std::as_const(registry()))
        if (driver && !drivers.contains(driver))
            drivers << driver;
    return drivers;
}

} // namespace

int JobRunsGoing()
{
    int runs = 0;
    for (const Driver* driver : registeredDrivers())
        runs += driver->jobRunsGoing();
    return runs;
}

void EndJobRuns(bool stop)
{
    for (Driver* driver : registeredDrivers())
        driver->endJobRuns(stop);
}

bool isOpenDatabaseFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    for (const Driver* driver : registeredDrivers())
        if (driver->holdsFile(path))
            return true;
    return false;
}

QString driverNameFor(const QString& connectIdentifier)
{
    if (connectIdentifier.trimmed().startsWith(QLatin1String("sample:"), Qt::CaseInsensitive))
        return QStringLiteral("sample");
    return QStringLiteral("oci");
}

} // namespace qzdb
