#include "browser/oldlogons.h"

#include "common/qzoption.h"
#include "common/qzreg.h"

#include <QRegularExpression>

#include <optional>

namespace {

// The uninstall keys an installer leaves, for 64-bit and for 32-bit programs.
const QString kUninstallKey = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
const QString kUninstallKey32 =
    QStringLiteral("\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
// Version 7 kept its saved logons under a root of its own.
const QString kVersion7Logons = QStringLiteral("\\Software\\VKQ\\DATABASE");
constexpr int kFirstVersion = 7;
// The versions that kept a comment and an access point, the OS authentication flag, and the
// colours.
constexpr int kCommentVersion = 13;
constexpr int kOSVersion = 11;
constexpr int kColourVersion = 14;

const QString kPassword = QStringLiteral("Password");

bool Installed(const QString& guid)
{
    if (guid.isEmpty())
        return false;
    TqzRegistry machine;
    machine.SetRootKey(RegistryRoot::LocalMachine);
    machine.SetReadOnlyAccess(true);
    return machine.KeyExists(kUninstallKey + guid) || machine.KeyExists(kUninstallKey32 + guid);
}

QString LogonsKey(int version, const QString& root)
{
    if (version == kFirstVersion)
        return kVersion7Logons;
    return QStringLiteral("\\Software\\Harrowgate\\") + root + QStringLiteral("\\DATABASE");
}

// One saved logon as the version kept it; nothing when it cannot be read whole.
std::optional<TOldLogon> ReadOldLogon(int version, const QString& root, const QString& keyPath)
{
    TqzRegistry reg;
    if (!reg.OpenKeyReadOnly(keyPath))
        return std::nullopt;
    TOldLogon logon;
    logon.Version = root;
    logon.KeyPath = keyPath;
    logon.UserID = reg.GetString(QStringLiteral("UserID"), QString());
    logon.Database = reg.GetString(QStringLiteral("Database"), QString());
    if (version >= kCommentVersion) {
        logon.Comment = reg.GetString(QStringLiteral("Comment"), QString());
        logon.AccessPoint = reg.GetInteger(QStringLiteral("AccessPoint"), 0);
    }
    const QString scrambled = reg.GetString(kPassword, QString());
    logon.HadPassword = !scrambled.isEmpty();
    logon.Password = UnscramblePasswordText(scrambled);
    // A damaged password is not taken over as none: the logon is left out whole.
    if (logon.HadPassword && logon.Password.isEmpty())
        return std::nullopt;
    if (version == kFirstVersion)
        logon.Mode = logon.UserID == QLatin1String("SYS") || logon.UserID == QLatin1String("SYSTEM") ? 1 : 0;
    else
        logon.Mode = reg.GetInteger(QStringLiteral("Mode"), 0);
    if (version >= kOSVersion)
        logon.OS = reg.GetString(QStringLiteral("OS"), QStringLiteral("0"));
    if (version == kColourVersion) {
        logon.ForegroundColor = reg.GetInteger(QStringLiteral("ForegroundColor"), 0);
        logon.BackgroundColor = static_cast<TColor>(
            reg.GetInteger(QStringLiteral("BackgroundColor"), static_cast<int>(clBtnFace)));
    }
    reg.CloseKey();
    return logon;
}

void ReadVersion(int version, const QString& root, QList<TOldLogon>& logons)
{
    const QString key = LogonsKey(version, root);
    QStringList names;
    if (TqzRegistry reg; reg.OpenKeyReadOnly(key)) {
        names = reg.GetKeyNames();
        reg.CloseKey();
    }
    for (const QString& name : names)
        if (const std::optional<TOldLogon> logon =
                ReadOldLogon(version, root, key + QLatin1Char('\\') + name))
            logons << *logon;
}

} // namespace

TGuidList EarlierVersions()
{
    TGuidList list;
    list.Version = {
        QStringLiteral("QZ7"),  QStringLiteral("QZ8"),   QStringLiteral("QZ8"),  QStringLiteral("QZ8R"),
        QStringLiteral("QZ9"),  QStringLiteral("QZ9R"),  QStringLiteral("QZ10"), QStringLiteral("QZ10R"),
        QStringLiteral("QZ11"), QStringLiteral("QZ11R"), QStringLiteral("QZ12"), QStringLiteral("QZ12R"),
        QStringLiteral("QZ13"), QStringLiteral("QZ13R"), QStringLiteral("QZ14"), QStringLiteral("DO14V")};
    // Later versions registered under installer product codes, which no release of this build
    // had: those versions are never found installed.
    list.GUID[0] = QStringLiteral("Quillstone");
    list.GUID[1] = QStringLiteral("QUILLSTONE 8");
    list.GUID[2] = QStringLiteral("Quillstone Ver.8");
    return list;
}

int OwnVersionNumber(const QString& rootName)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(rootName);
    bool ok = false;
    const int number = match.hasMatch() ? match.captured().toInt(&ok) : 0;
    return ok ? number : kFirstVersion;
}

QList<TOldLogon> ReadOldLogons(const TGuidList& versions, const QString& ownRootName)
{
    QList<TOldLogon> logons;
    const int own = OwnVersionNumber(ownRootName);
    for (int version = kFirstVersion; version <= own; ++version) {
        const QString plain = QStringLiteral("QZ") + QString::number(version);
        for (int i = 0; i < TGuidList::kCount; ++i) {
            const QString& root = versions.Version.at(i);
            if (root.compare(ownRootName, Qt::CaseInsensitive) == 0)
                continue;
            if ((root == plain || root == plain + QLatin1Char('R')) && Installed(versions.GUID.at(i)))
                ReadVersion(version, root, logons);
        }
    }
    return logons;
}

void BlankOldPassword(const TOldLogon& logon)
{
    TqzRegistry reg;
    if (!reg.OpenKey(logon.KeyPath, false))
        return;
    reg.WriteString(kPassword, QString());
    reg.CloseKey();
}
