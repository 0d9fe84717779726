#include "common/qzsysinfo.h"

#include "common/qzoracle.h"
#include "platform/sysinfo/sysinfo.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <limits>

namespace {

const QString kUnknown = QStringLiteral("Unknown");

SysInfo::Facts linuxFacts(const char* release, const char* machine)
{
    SysInfo::Facts facts;
    facts.kernel =
        SysInfo::Kernel{QStringLiteral("Linux"), QString::fromLatin1(release), QString::fromLatin1(machine)};
    return facts;
}

TEST(SystemInformation, UnknownFactsGiveTheFallbacks)
{
    const SysInfo::Facts none;
    EXPECT_EQ(GetOSName(none, kUnknown), kUnknown);
    EXPECT_EQ(GetOSInfoItem(none, 0, kUnknown), kUnknown);
    for (int item : {1, 2, 3, 5, 6, 7, 8, 9})
        EXPECT_EQ(GetOSInfoItem(none, item, kUnknown), QString()) << item;
    EXPECT_EQ(GetOSInfoItem(none, 4, QStringLiteral("other")), kUnknown);
    EXPECT_EQ(GetOSInfoItem(none, 10, kUnknown), kUnknown);
    EXPECT_EQ(GetUserGroupName(none, kUnknown), kUnknown);
    EXPECT_EQ(GetTotalMemoryMB(none), 0.0);
}

TEST(SystemInformation, OperatingSystemItemsFromTheKernelAndOsRelease)
{
    SysInfo::Facts facts = linuxFacts("6.1.0-18-amd64", "x86_64");
    facts.osRelease = SysInfo::OsRelease{QStringLiteral("Debian GNU/Linux"), QStringLiteral("12"),
                                         QStringLiteral("Debian GNU/Linux 12 (bookworm)")};
    const QString expected[] = {QStringLiteral("64ビット"),
                                QStringLiteral("0"),
                                QStringLiteral("6"),
                                QStringLiteral("1"),
                                QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
                                QStringLiteral("Linux"),
                                QStringLiteral("0.0"),
                                QStringLiteral("0"),
                                QStringLiteral("0"),
                                QStringLiteral("6.1.0")};
    for (int item = 0; item <= 9; ++item)
        EXPECT_EQ(GetOSInfoItem(facts, item, kUnknown), expected[item]) << item;

    facts.osRelease->prettyName.clear();
    EXPECT_EQ(GetOSName(facts, kUnknown), QStringLiteral("Debian GNU/Linux 12"));

    const struct
    {
        const char* machine;
        QString bitness;
    } machines[] = {{"aarch64", QStringLiteral("64ビット")},
                    {"i686", QStringLiteral("32ビット")},
                    {"armv7l", QStringLiteral("32ビット")},
                    {"mystery", kUnknown}};
    for (const auto& m : machines)
        EXPECT_EQ(GetOSInfoItem(linuxFacts("5.15", m.machine), 0, kUnknown), m.bitness) << m.machine;

    EXPECT_EQ(GetOSInfoItem(linuxFacts("5.15", "x86_64"), 9, kUnknown), QStringLiteral("5.15.0"));
    EXPECT_EQ(GetOSInfoItem(linuxFacts("weird", "x86_64"), 9, kUnknown), QStringLiteral("0.0.0"));
}

TEST(SystemInformation, TheHighestBuiltInGroupWins)
{
    const struct
    {
        QStringList groups;
        bool superUser;
        QString name;
    } cases[] = {
        {{QStringLiteral("alice"), QStringLiteral("users"), QStringLiteral("sudo")},
         false,
         QStringLiteral("Administrator")},
        {{QStringLiteral("alice"), QStringLiteral("users"), QStringLiteral("backup")},
         false,
         QStringLiteral("Users")},
        {{QStringLiteral("backup"), QStringLiteral("lpadmin")}, false, QStringLiteral("Print Operators")},
        {{QStringLiteral("backup")}, false, QStringLiteral("Backup Operators")},
        {{QStringLiteral("alice")}, true, QStringLiteral("Administrator")},
        {{QStringLiteral("alice"), QStringLiteral("audio")}, false, kUnknown},
    };
    for (const auto& c : cases) {
        SysInfo::Facts facts;
        facts.groups = c.groups;
        facts.superUser = c.superUser;
        EXPECT_EQ(GetUserGroupName(facts, kUnknown), c.name) << c.groups.join(',').toStdString();
    }
}

TEST(SystemInformation, MemoryInMegabytes)
{
    SysInfo::Facts facts;
    facts.totalMemoryBytes = quint64(3) * 1024 * 1024 * 1024 + 512 * 1024;
    EXPECT_DOUBLE_EQ(GetTotalMemoryMB(facts), 3072.5);
    EXPECT_GT(GetTotalMemoryMB(), 0.0);
}

TEST(SystemInformation, UacTextsAndState)
{
    EXPECT_EQ(GetUACStateText(0), QStringLiteral("未実装"));
    EXPECT_EQ(GetUACStateText(1), QStringLiteral("無効"));
    EXPECT_EQ(GetUACStateText(2), QStringLiteral("有効"));
    EXPECT_EQ(GetUACStateText(3), QStringLiteral("有効 かつ 管理者実行"));
    EXPECT_EQ(GetUACStateText(), QStringLiteral("未実装"));
}

QByteArray peHead(int signatureOffset, const QByteArray& machine)
{
    QByteArray head(400, 'x');
    head.replace(0, 2, "MZ");
    head.replace(signatureOffset - 1, 7, QByteArray("\0PE\0\0", 5) + machine);
    return head;
}

TEST(SystemInformation, BitnessOfProgramFiles)
{
    QByteArray elf32("\x7f"
                     "ELF\x01\x01\x01",
                     7);
    QByteArray elf64("\x7f"
                     "ELF\x02\x01\x01",
                     7);
    QByteArray elfOdd("\x7f"
                      "ELF\x07",
                      5);
    const struct
    {
        const char* label;
        QByteArray head;
        QString bitness;
    } cases[] = {
        {"ELF 32", elf32, QStringLiteral("32ビット")},
        {"ELF 64", elf64, QStringLiteral("64ビット")},
        {"ELF of no known class", elfOdd, kUnknown},
        {"PE x86", peHead(128, QByteArray("\x4C\x01", 2)), QStringLiteral("32ビット")},
        {"PE x64", peHead(248, QByteArray("\x64\x86", 2)), QStringLiteral("64ビット")},
        {"PE header beyond the bytes looked at", peHead(330, QByteArray("\x64\x86", 2)), kUnknown},
        {"PE of another machine", peHead(128, QByteArray("\x64\xAA", 2)), kUnknown},
        {"text", QByteArray("hello"), kUnknown},
        {"empty", QByteArray(), kUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetBinaryBitness(c.head), c.bitness) << c.label;

    QTemporaryDir dir;
    const QString pe = dir.filePath(QStringLiteral("client.dll"));
    TestEnv::writeFile(pe, peHead(128, QByteArray("\x4C\x01", 2)));
    EXPECT_EQ(GetDllBitness(pe), QStringLiteral("32ビット"));
    EXPECT_EQ(GetDllBitness(dir.filePath(QStringLiteral("missing.so"))), kUnknown);
    EXPECT_EQ(GetDllBitness(QString()), kUnknown);
#if defined(__x86_64__) || defined(__aarch64__)
    EXPECT_EQ(GetExeBitness(QCoreApplication::applicationFilePath()), QStringLiteral("64ビット"));
#endif
}

TEST(SystemInformation, VersionValuesOfKnownFilesOnly)
{
    const QString program = QCoreApplication::applicationFilePath();
    QCoreApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    QCoreApplication::setApplicationVersion(QStringLiteral(" 14.0.1 "));
    EXPECT_EQ(GetVersionInfoValue(program, viProductName, kUnknown), QStringLiteral("Quillstone for Oracle"));
    EXPECT_EQ(GetVersionInfoValue(program, viFileVersion, kUnknown), QStringLiteral("14.0.1"));
    EXPECT_EQ(GetVersionInfoValue(program, viLegalTrademarks, kUnknown), kUnknown);

    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("libclntsh.so"));
    TestEnv::writeFile(library, "stand-in");
    EXPECT_EQ(GetVersionInfoValue(library, viFileVersion, kUnknown), kUnknown);
    OracleOCIPath = library;
    OCIVersion = 1903001201;
    OCIVersionText = QStringLiteral("19.3.0.12.1");
    EXPECT_EQ(GetVersionInfoValue(library, viFileVersion, kUnknown), QStringLiteral("19.3.0.12.1"));
    EXPECT_EQ(GetVersionInfoValue(library, viCompanyName, kUnknown), kUnknown);
    // A 23ai client: the packed number stops at its largest value, the text does not.
    OCIVersion = std::numeric_limits<qint32>::max();
    OCIVersionText = QStringLiteral("23.4.0.24.5");
    EXPECT_EQ(GetVersionInfoValue(library, viProductVersion, kUnknown), QStringLiteral("23.4.0.24.5"));
    OracleOCIPath.clear();
    OCIVersion = 0;
    OCIVersionText.clear();
    EXPECT_EQ(GetVersionInfoValue(dir.filePath(QStringLiteral("none")), viFileVersion, kUnknown), kUnknown);
}

} // namespace
