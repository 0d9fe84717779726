#include "browser/rebuildrecovery.h"

#include "common/qzoption.h"
#include "common/qzsub.h"
#include "platform/folders/folders.h"
#include "platform/folders/wholefilesave.h"
#include "shell/ddlscript.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString RecoveryFolder()
{
    return DataDir + QStringLiteral("rebuild");
}

// One file name per database and table: the names themselves may hold any character.
QString RecoveryFileName(const QString& database, const QString& schema, const QString& table)
{
    const QByteArray key = (database.trimmed() + QChar(0) + schema + QChar(0) + table).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32)) +
           QStringLiteral(".json");
}

QJsonArray Lines(const QStringList& lines)
{
    return QJsonArray::fromStringList(lines);
}

QStringList LinesOf(const QJsonValue& value)
{
    QStringList lines;
    for (const QJsonValue& line : value.toArray())
        lines << line.toString();
    return lines;
}

QByteArray RecoveryBytes(const TqzRebuildRecovery& r)
{
    QJsonArray stored;
    for (const auto& [name, position] : r.Stored)
        stored.append(QJsonArray{name, position});
    const QJsonObject object{{QStringLiteral("database"), r.Database.trimmed()},
                             {QStringLiteral("schema"), r.Schema},
                             {QStringLiteral("table"), r.Table},
                             {QStringLiteral("copy"), r.Copy},
                             {QStringLiteral("original"), Lines(r.Original)},
                             {QStringLiteral("stored"), stored},
                             {QStringLiteral("dependents"), Lines(r.Dependents)}};
    return QJsonDocument(object).toJson();
}

std::optional<TqzRebuildRecovery> RecoveryOf(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    TqzRebuildRecovery r;
    r.Database = o.value(QStringLiteral("database")).toString();
    r.Schema = o.value(QStringLiteral("schema")).toString();
    r.Table = o.value(QStringLiteral("table")).toString();
    r.Copy = o.value(QStringLiteral("copy")).toString();
    r.Original = LinesOf(o.value(QStringLiteral("original")));
    for (const QJsonValue& column : o.value(QStringLiteral("stored")).toArray())
        r.Stored << qMakePair(column.toArray().at(0).toString(), column.toArray().at(1).toInt());
    r.Dependents = LinesOf(o.value(QStringLiteral("dependents")));
    if (r.Schema.isEmpty() || r.Table.isEmpty() || r.Original.isEmpty())
        return std::nullopt;
    return r;
}

} // namespace

QString RebuildRecoveryPath(const QString& database, const QString& schema, const QString& table)
{
    return RecoveryFolder() + QLatin1Char('/') + RecoveryFileName(database, schema, table);
}

bool WriteRebuildRecovery(const TqzRebuildRecovery& recovery, QString& error)
{
    const QString path = RebuildRecoveryPath(recovery.Database, recovery.Schema, recovery.Table);
    if (!Folders::ensurePrivateDir(RecoveryFolder())) {
        error = QDir::toNativeSeparators(RecoveryFolder());
        return false;
    }
    const QByteArray bytes = RecoveryBytes(recovery);
    QString reason;
    if (!SaveWholeFile(path, bytes, SavedFileAccess::OwnerOnly, &reason)) {
        error = QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + reason;
        return false;
    }
    return true;
}

std::optional<TqzRebuildRecovery> ReadRebuildRecovery(const QString& database, const QString& schema,
                                                      const QString& table)
{
    QFile file(RebuildRecoveryPath(database, schema, table));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<TqzRebuildRecovery> recovery = RecoveryOf(file.readAll());
    if (!recovery || recovery->Database != database.trimmed() || recovery->Schema != schema ||
        recovery->Table != table)
        return std::nullopt;
    return recovery;
}

bool RemoveRebuildRecovery(const QString& database, const QString& schema, const QString& table)
{
    const QString path = RebuildRecoveryPath(database, schema, table);
    return QFile::remove(path) || !QFile::exists(path);
}

QSet<QString> RebuildRecoveryTables(const QString& database)
{
    QSet<QString> tables;
    const QDir folder(RecoveryFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<TqzRebuildRecovery> recovery = RecoveryOf(file.readAll());
        if (recovery && recovery->Database == database.trimmed() &&
            name == RecoveryFileName(database, recovery->Schema, recovery->Table))
            tables.insert(recovery->Schema + QLatin1Char('.') + recovery->Table);
    }
    return tables;
}

QString RebuildRecoveryNotice(const TqzRebuildRecovery& recovery, bool tableExists, bool copyExists)
{
    const QString table =
        QuoteIdentifier(recovery.Schema) + QLatin1Char('.') + QuoteIdentifier(recovery.Table);
    QString text = QStringLiteral("テーブル ") + table + QStringLiteral(" の再作成が完了していません。");
    if (!tableExists)
        text += QStringLiteral("\r\nテーブルがありません。");
    if (!recovery.Copy.isEmpty()) {
        const QString copy =
            QuoteIdentifier(recovery.Schema) + QLatin1Char('.') + QuoteIdentifier(recovery.Copy);
        text += copyExists
                    ? QStringLiteral("\r\n既存のデータは ") + copy + QStringLiteral(" に退避されています。")
                    : QStringLiteral("\r\n既存のデータを退避したテーブル ") + copy +
                          QStringLiteral(" がありません。");
    }
    // Each statement by its first line.
    QStringList missing;
    QStringList lines = recovery.Dependents;
    while (const std::optional<QStringList> block = TakeDDLBlock(lines)) {
        for (const QString& line : *block) {
            if (!line.trimmed().isEmpty()) {
                missing << line.trimmed();
                break;
            }
        }
    }
    if (!missing.isEmpty())
        text += QStringLiteral("\r\n次の索引・トリガー・制約・権限が失われている可能性があります:\r\n  ") +
                missing.join(QStringLiteral("\r\n  "));
    return text;
}
