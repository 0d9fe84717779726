#include "common/qzoracle.h"

#include "platform/db/oci/ocidriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

QString OracleHomePath;
QString OracleOCIPath;
qint32 OCIVersion = 0;
QString OCIVersionText;
QString TnsNamesPath;

namespace {

bool discovered = false;

const QString kLoadFailed = QStringLiteral("OCI.DLL のバージョンが無効であるか、読込みに失敗しました。\n"
                                           "Oracleクライアントがインストールされているか、Oracleクライアント"
                                           "とQZのbit数が一致しているかご確認ください。");
const QString kUnbalanced = QStringLiteral("内部エラー($156)");
// Far above any real tnsnames.ora.
constexpr qint64 kMaxTnsNamesBytes = 8 * 1024 * 1024;

#ifdef Q_OS_WIN
const char kLibrarySearchVariable[] = "PATH";
const QChar kListSeparator = QLatin1Char(';');
const QString kLibraryFolder = QStringLiteral("bin");
#else
const char kLibrarySearchVariable[] = "LD_LIBRARY_PATH";
const QChar kListSeparator = QLatin1Char(':');
const QString kLibraryFolder = QStringLiteral("lib");
#endif

QString withoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// The home of a library folder: the folder itself, or its parent when the folder is the
// home's library folder (<home>/lib, <home>\bin). Instant clients keep the library in the
// home folder itself.
QString homeOfLibraryFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.fileName().compare(kLibraryFolder, Qt::CaseInsensitive) == 0)
        return QDir::cleanPath(info.absolutePath());
    return QDir::cleanPath(folder);
}

bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

} // namespace

EOracleClientError::EOracleClientError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

ETnsNamesOpenError::ETnsNamesOpenError(const QString& path)
    : std::runtime_error(("cannot open file " + path).toStdString())
{
}

QString OracleClientLibraryName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("oci.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("libclntsh.dylib");
#else
    return QStringLiteral("libclntsh.so");
#endif
}

QStringList OracleClientLibraryCandidates(const QString& home)
{
    const QDir folder(home);
    const QString library = OracleClientLibraryName();
    return {folder.filePath(kLibraryFolder + QLatin1Char('/') + library), folder.filePath(library)};
}

qint32 PackVersion(int major, int minor, int update, int patch, int portUpdate)
{
    qint64 packed = 0;
    for (int part : {major, minor, update, patch, portUpdate})
        packed = packed * 100 + part;
    if (packed > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (packed < 0)
        return 0;
    return qint32(packed);
}

qint32 ParseVersionNumber(const QString& text)
{
    int parts[5] = {};
    const QStringList pieces = text.split(QLatin1Char('.'));
    for (int i = 0; i < 5 && i < pieces.size(); ++i) {
        bool ok = false;
        const int value = pieces.at(i).trimmed().toInt(&ok);
        parts[i] = ok ? value : 0;
    }
    return PackVersion(parts[0], parts[1], parts[2], parts[3], parts[4]);
}

QString VersionNumberText(qint32 version)
{
    if (version <= 0)
        return {};
    QStringList parts;
    qint32 rest = version;
    for (int i = 0; i < 5; ++i) {
        parts.prepend(QString::number(rest % 100));
        rest /= 100;
    }
    return parts.join(QLatin1Char('.'));
}

void FindOracleHome()
{
    OracleOCIPath.clear();
    const QString library = OracleClientLibraryName();

    OracleHomePath = withoutTrailingSeparator(OracleHomePath.trimmed());
    if (OracleHomePath.isEmpty())
        OracleHomePath = withoutTrailingSeparator(qEnvironmentVariable("ORACLE_HOME").trimmed());

    if (OracleHomePath.isEmpty()) {
        const QStringList entries = qEnvironmentVariable(kLibrarySearchVariable).split(kListSeparator);
        for (const QString& rawEntry : entries) {
            const QString entry = rawEntry.trimmed();
            // An empty or relative entry would mean the current folder.
            if (entry.isEmpty() || QDir::isRelativePath(entry))
                continue;
            const QString candidate = QDir(entry).filePath(library);
            if (isFile(candidate)) {
                OracleOCIPath = QDir::cleanPath(candidate);
                OracleHomePath = homeOfLibraryFolder(entry);
                return;
            }
        }
        return;
    }

    // A relative home (from a typed option) is not trusted either.
    if (QDir::isRelativePath(OracleHomePath))
        return;
    for (const QString& candidate : OracleClientLibraryCandidates(OracleHomePath)) {
        if (isFile(candidate)) {
            OracleOCIPath = QDir::cleanPath(candidate);
            return;
        }
    }
}

void ReadOCIVersion()
{
    OCIVersion = 0;
    OCIVersionText.clear();
    if (OracleOCIPath.isEmpty())
        return;
    // Loaded as the driver loads it, and never unloaded: the client keeps threads of its own.
    qzdb::ClientLibraryVersion version;
    if (!qzdb::readClientLibraryVersion(OracleOCIPath, &version))
        throw EOracleClientError(kLoadFailed);
    if (version.known) {
        OCIVersion =
            PackVersion(version.major, version.minor, version.update, version.patch, version.portUpdate);
        OCIVersionText = version.text();
    }
}

void FindTnsNamesFile()
{
    const QString admin = withoutTrailingSeparator(qEnvironmentVariable("TNS_ADMIN").trimmed());
    if (!admin.isEmpty())
        TnsNamesPath = QDir(admin).filePath(QStringLiteral("tnsnames.ora"));
    else if (!OracleHomePath.isEmpty())
        TnsNamesPath = QDir(OracleHomePath).filePath(QStringLiteral("network/admin/tnsnames.ora"));
    else
        TnsNamesPath.clear();
}

void FindOracleClient()
{
    if (discovered)
        return;
    FindOracleHome();
    ReadOCIVersion();
    FindTnsNamesFile();
    discovered = true;
}

void ResetOracleClientDiscovery()
{
    discovered = false;
    OracleOCIPath.clear();
    OCIVersion = 0;
    OCIVersionText.clear();
    TnsNamesPath.clear();
}

bool ScanTnsNames(const QByteArray& data, QStringList& names)
{
    const auto isAlnum = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    const auto isNameChar = [&](char c) {
        return isAlnum(c) || c == '#' || c == '$' || c == '-' || c == '.' || c == '_';
    };

    bool inComment = false;
    bool inQuote = false;
    int depth = 0;
    qsizetype i = 0;
    while (i < data.size()) {
        const char c = data.at(i);
        if (c == '\n' || c == '\r') {
            inComment = false;
        } else if (inComment) {
            // skipped
        } else if (c == '#' && !inQuote) {
            inComment = true;
        } else if (c == '\'') {
            inQuote = !inQuote;
        } else if (inQuote) {
            // skipped
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0)
                return false;
        } else if (depth == 0 && isAlnum(c)) {
            const qsizetype start = i;
            while (i < data.size() && isNameChar(data.at(i)))
                ++i;
            names << QString::fromLatin1(data.mid(start, i - start));
            continue;
        }
        ++i;
    }
    return true;
}

void GetTnsNames(QStringList& list)
{
    FindOracleClient();
    list.clear();
    if (TnsNamesPath.isEmpty())
        return;
    // Only a regular file of a sane size: opening a FIFO or a device would wait forever.
    const QFileInfo info(TnsNamesPath);
    if (!info.isFile() || info.size() > kMaxTnsNamesBytes)
        throw ETnsNamesOpenError(TnsNamesPath);
    QFile file(TnsNamesPath);
    if (!file.open(QIODevice::ReadOnly))
        throw ETnsNamesOpenError(TnsNamesPath);
    const QByteArray text = file.read(kMaxTnsNamesBytes + 1);
    if (text.size() > kMaxTnsNamesBytes)
        throw ETnsNamesOpenError(TnsNamesPath);
    if (!ScanTnsNames(text, list))
        throw EOracleClientError(kUnbalanced);
}
