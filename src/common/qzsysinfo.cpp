#include "common/qzsysinfo.h"

#include "common/qzoracle.h"
#include "platform/sysinfo/sysinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

const QString k32Bit = QStringLiteral("32ビット");
const QString k64Bit = QStringLiteral("64ビット");
const QString kUnknown = QStringLiteral("Unknown");

// Major, minor and patch level of a kernel release such as "6.1.0-18-amd64".
struct KernelVersion
{
    QString major, minor, build;
};

KernelVersion kernelVersion(const QString& release)
{
    KernelVersion version{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    QString numeric;
    for (const QChar c : release) {
        if (!c.isDigit() && c != QLatin1Char('.'))
            break;
        numeric += c;
    }
    const QStringList parts = numeric.split(QLatin1Char('.'));
    QString* fields[3] = {&version.major, &version.minor, &version.build};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        if (!parts.at(i).isEmpty())
            *fields[i] = QString::number(parts.at(i).toULongLong());
    return version;
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString GetVersionInfoValue(const QString& fileName, int item, const QString& defaultText)
{
    QString value;
    if (sameFile(fileName, QCoreApplication::applicationFilePath())) {
        switch (item) {
        case viCompanyName:
            value = QCoreApplication::organizationName();
            break;
        case viFileDescription:
        case viProductName:
            value = QCoreApplication::applicationName();
            break;
        case viFileVersion:
        case viProductVersion:
            value = QCoreApplication::applicationVersion();
            break;
        case viOriginalFilename:
            value = QFileInfo(fileName).fileName();
            break;
        default:
            break;
        }
    } else if (sameFile(fileName, OracleOCIPath) && (item == viFileVersion || item == viProductVersion)) {
        value = OCIVersionText;
    }
    value = value.trimmed();
    return value.isEmpty() ? defaultText : value;
}

QString GetOSName(const SysInfo::Facts& facts, const QString& defaultText)
{
    if (facts.osRelease) {
        if (!facts.osRelease->prettyName.trimmed().isEmpty())
            return facts.osRelease->prettyName.trimmed();
        const QString name =
            (facts.osRelease->name + QLatin1Char(' ') + facts.osRelease->versionId).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return defaultText;
}

QString GetOSName(const QString& defaultText)
{
    return GetOSName(SysInfo::current(), defaultText);
}

QString GetOSInfoItem(const SysInfo::Facts& facts, int item, const QString& defaultText)
{
    if (item == 0) {
        if (!facts.kernel)
            return defaultText;
        const QString machine = facts.kernel->machine;
        static const QStringList wide = {QStringLiteral("x86_64"),  QStringLiteral("aarch64"),
                                         QStringLiteral("arm64"),   QStringLiteral("ppc64"),
                                         QStringLiteral("ppc64le"), QStringLiteral("s390x"),
                                         QStringLiteral("riscv64"), QStringLiteral("loongarch64"),
                                         QStringLiteral("mips64"),  QStringLiteral("sparc64")};
        if (wide.contains(machine))
            return k64Bit;
        if (machine == QLatin1String("i386") || machine == QLatin1String("i486") ||
            machine == QLatin1String("i586") || machine == QLatin1String("i686") ||
            machine.startsWith(QLatin1String("armv")))
            return k32Bit;
        return defaultText;
    }
    if (item < 1 || item > 9)
        return defaultText;
    if (item == 4)
        return GetOSName(facts, kUnknown);
    if (!facts.kernel)
        return {};
    const KernelVersion version = kernelVersion(facts.kernel->release);
    switch (item) {
    case 1:
        return version.build;
    case 2:
        return version.major;
    case 3:
        return version.minor;
    case 5:
        return facts.kernel->sysname;
    case 6:
        return QStringLiteral("0.0");
    case 7:
    case 8:
        return QStringLiteral("0");
    case 9:
        return version.major + QLatin1Char('.') + version.minor + QLatin1Char('.') + version.build;
    default:
        return defaultText;
    }
}

QString GetOSInfoItem(int item, const QString& defaultText)
{
    return GetOSInfoItem(SysInfo::current(), item, defaultText);
}

QString GetUserGroupName(const SysInfo::Facts& facts, const QString& defaultText)
{
    struct Rank
    {
        const char* name;
        QStringList groups;
    };
    static const Rank ranks[] = {
        {"Administrator",
         {QStringLiteral("root"), QStringLiteral("sudo"), QStringLiteral("wheel"), QStringLiteral("admin")}},
        {"Users", {QStringLiteral("users")}},
        {"Print Operators", {QStringLiteral("lpadmin")}},
        {"Backup Operators", {QStringLiteral("backup")}},
    };
    if (facts.superUser)
        return QString::fromLatin1(ranks[0].name);
    if (!facts.groups)
        return defaultText;
    for (const Rank& rank : ranks)
        for (const QString& group : rank.groups)
            if (facts.groups->contains(group))
                return QString::fromLatin1(rank.name);
    return defaultText;
}

QString GetUserGroupName(const QString& defaultText)
{
    return GetUserGroupName(SysInfo::current(), defaultText);
}

int GetUACState()
{
    return 0;
}

QString GetUACStateText(int state)
{
    switch (state) {
    case 1:
        return QStringLiteral("無効");
    case 2:
        return QStringLiteral("有効");
    case 3:
        return QStringLiteral("有効 かつ 管理者実行");
    default:
        return QStringLiteral("未実装");
    }
}

QString GetUACStateText()
{
    return GetUACStateText(GetUACState());
}

double GetTotalMemoryMB(const SysInfo::Facts& facts)
{
    if (!facts.totalMemoryBytes)
        return 0;
    return double(*facts.totalMemoryBytes) / 1048576.0;
}

double GetTotalMemoryMB()
{
    return GetTotalMemoryMB(SysInfo::current());
}

QString GetBinaryBitness(const QByteArray& head)
{
    if (head.size() >= 5 && head.startsWith("\x7f"
                                            "ELF")) {
        if (head.at(4) == 1)
            return k32Bit;
        if (head.at(4) == 2)
            return k64Bit;
        return kUnknown;
    }
    // A Windows file: the PE signature after a zero byte within bytes 64..319, followed by
    // the machine type (x86 or x64).
    const QByteArray window = head.mid(64, 256);
    if (window.contains(QByteArray("\0PE\0\0\x4C\x01", 7)))
        return k32Bit;
    if (window.contains(QByteArray("\0PE\0\0\x64\x86", 7)))
        return k64Bit;
    return kUnknown;
}

QString GetDllBitness(const QString& fileName)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return kUnknown;
    return GetBinaryBitness(file.read(320));
}

QString GetExeBitness(const QString& fileName)
{
    return GetDllBitness(fileName);
}

bool IsProcessElevated()
{
    return SysInfo::current().superUser;
}
