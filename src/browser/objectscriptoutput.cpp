#include "browser/objectscriptoutput.h"

#include "browser/sourcebackup.h"
#include "common/qzencoding.h"
#include "common/qzobjtype.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ScriptFileName(const TqzScriptItem& item, bool dir, const QString& scriptName)
{
    if (!scriptName.isEmpty())
        return scriptName;
    const bool body = item.ObjectType == otPackageBody || item.ObjectType == otTypeBody;
    // Every part of a path made from a database name stays inside its folder.
    return BackupNamePart(item.Name + (body && !dir ? QStringLiteral("B.SQL") : QStringLiteral(".SQL")));
}

QString ScriptFolder(const TqzScriptOutputSettings& settings, const TqzScriptItem& item)
{
    const QDir base(settings.Path);
    if (!settings.Dir)
        return base.path();
    const QString owner = BackupNamePart(item.Owner);
    const QString type = BackupNamePart(item.TypeName);
    return settings.TypesFirst ? base.filePath(type + QLatin1Char('/') + owner)
                               : base.filePath(owner + QLatin1Char('/') + type);
}

QString GrantFolder(const TqzScriptOutputSettings& settings, const TqzScriptItem& item)
{
    const QString owner = BackupNamePart(item.Owner);
    return QDir(settings.Path)
        .filePath(settings.TypesFirst ? QStringLiteral("GRANT/") + owner : owner + QStringLiteral("/GRANT"));
}

QString GrantFilePath(const TqzScriptOutputSettings& settings, const TqzScriptItem& item)
{
    const QDir base(settings.Path);
    const QString file = QStringLiteral("_GRANT.SQL");
    if (!settings.Dir)
        return base.filePath(file);
    const QString folder = BackupNamePart(settings.TypesFirst ? item.TypeName : item.Owner);
    return base.filePath(folder + QLatin1Char('/') + file);
}

TqzScriptFiles::TqzScriptFiles(const TqzScriptOutputSettings& settings)
    : m_settings(settings)
{
}

void TqzScriptFiles::Write(const QString& path, const QByteArray& bytes)
{
    Save(path, bytes, !m_settings.SameName && QFileInfo::exists(path));
}

void TqzScriptFiles::Append(const QString& path, const QByteArray& bytes, bool fresh)
{
    if (fresh && !Written(path))
        Write(path, bytes);
    else
        Save(path, bytes, true);
}

QString TqzScriptFiles::Claim(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QString candidate = path;
    for (int counter = 1; m_claimed.contains(candidate.toLower()); ++counter)
        candidate = stem + QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0')) + ext;
    m_claimed.insert(candidate.toLower());
    return candidate;
}

void TqzScriptFiles::Save(const QString& path, const QByteArray& bytes, bool append)
{
    m_written.insert(path);
    QString error;
    if (!append) {
        // A file started fresh is replaced only once all of it is written.
        if (!SaveWholeFile(path, bytes, SavedFileAccess::Keep, &error))
            throw ETextFileError(QStringLiteral("ファイル %1 に書き込めません: %2").arg(path, error));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() ||
        !file.flush())
        throw ETextFileError(
            QStringLiteral("ファイル %1 に書き込めません: %2").arg(path, file.errorString()));
}

void MakeScriptFolder(const QString& folder, const QString& base)
{
    if (!QDir().mkpath(folder))
        throw ETextFileError(QStringLiteral("フォルダ %1 を作成できません。").arg(folder));
    const bool isBase = QFileInfo(folder).canonicalFilePath() == QFileInfo(base).canonicalFilePath();
    if (!isBase && !FolderLiesUnder(folder, base))
        throw ETextFileError(QStringLiteral("フォルダ %1 は出力先の外にあります。").arg(folder));
}
