#include "browser/sourcebackup.h"

#include "common/qzoption.h"
#include "common/qzsub.h"

#include <QDir>
#include <QFileInfo>

#include <set>

namespace {

constexpr int kLastTwoDigitNumber = 99;
const QString kSqlExt = QStringLiteral(".sql");

bool IsIdentifierStart(QChar c)
{
    return c.isLetter();
}

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// One part of a dotted name at `pos`: an unquoted identifier or a quoted one without inner
// quotes. Moves `pos` past it; false when there is none.
bool TakeIdentifier(const QString& text, qsizetype& pos)
{
    if (pos >= text.size())
        return false;
    if (text.at(pos) == QLatin1Char('"')) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), pos + 1);
        if (close < 0 || close == pos + 1)
            return false;
        pos = close + 1;
        return true;
    }
    if (!IsIdentifierStart(text.at(pos)))
        return false;
    ++pos;
    while (pos < text.size() && IsIdentifierChar(text.at(pos)))
        ++pos;
    return true;
}

} // namespace

TqzBackupSettings TqzBackupSettings::Before(const TqzOption& o)
{
    return {o.SaveBeforeSrc,     o.SaveBeforeSrcDialog, o.SaveBeforeSrcRenum,
            o.SaveBeforeSrcHead, o.SaveBeforeSrcDir,    QStringLiteral(" 変更前ソース")};
}

TqzBackupSettings TqzBackupSettings::After(const TqzOption& o)
{
    return {o.SaveAfterSrc,     o.SaveAfterSrcDialog, o.SaveAfterSrcRenum,
            o.SaveAfterSrcHead, o.SaveAfterSrcDir,    QStringLiteral(" 変更後ソース")};
}

QString BackupNamePart(const QString& name)
{
    const QString cleaned = CleanFileName(name);
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
        return QStringLiteral("_");
    return cleaned;
}

QString BackupFolder(const QString& base, const QString& schema, const QString& typeName)
{
    QDir folder(base);
    QString path = schema.isEmpty() ? folder.path() : folder.filePath(BackupNamePart(schema));
    return QDir(path).filePath(BackupNamePart(typeName));
}

bool FolderLiesUnder(const QString& folder, const QString& base)
{
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalBase.isEmpty() || canonicalFolder.isEmpty())
        return false;
    return canonicalFolder.startsWith(
        canonicalBase.endsWith(QLatin1Char('/')) ? canonicalBase : canonicalBase + QLatin1Char('/'));
}

QString BackupFileName(const QString& folder, const QString& baseName, bool numbered)
{
    const QDir dir(folder);
    if (!numbered)
        return dir.filePath(baseName + kSqlExt);
    // One look at the folder: the stems of its files ending in ".sql" in any case.
    std::set<QString> taken;
    for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (file.endsWith(kSqlExt, Qt::CaseInsensitive))
            taken.insert(file.chopped(kSqlExt.size()));
    }
    int number = 0;
    for (; number <= kLastTwoDigitNumber; ++number) {
        if (!taken.count(baseName + QStringLiteral("_%1").arg(number, 2, 10, QLatin1Char('0'))))
            break;
    }
    return dir.filePath(baseName + QStringLiteral("_%1").arg(number, 2, 10, QLatin1Char('0')) + kSqlExt);
}

QString ScriptNameTable(const QStringList& nameTable, const QString& database)
{
    for (const QString& line : nameTable) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).compare(database, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

bool IsTableNameText(const QString& text)
{
    qsizetype pos = 0;
    if (!TakeIdentifier(text, pos))
        return false;
    if (pos < text.size() && text.at(pos) == QLatin1Char('.')) {
        ++pos;
        if (!TakeIdentifier(text, pos))
            return false;
    }
    return pos == text.size();
}

QString ScriptNameQuery(const QString& table)
{
    return QStringLiteral("SELECT SCRIPT_NAME FROM ") + table +
           QStringLiteral(
               " WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND OBJECT_TYPE = :OBJECT_TYPE");
}

bool IsBareFileName(const QString& name)
{
    return !name.isEmpty() && CleanFileName(name) == name && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString BackupHeader(const QString& word, const QDateTime& when, const QString& dateFormat,
                     const QString& timeFormat)
{
    return QStringLiteral("-- ") + when.toString(dateFormat + QLatin1Char(' ') + timeFormat) + word +
           QStringLiteral("\r\n");
}

QString ChosenBackupFileName(const QString& chosen, int filterIndex)
{
    if (HasKnownFileExt(chosen))
        return chosen;
    return chosen + (filterIndex == 1 ? QStringLiteral(".txt") : kSqlExt);
}
