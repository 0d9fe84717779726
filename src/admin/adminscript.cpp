#include "admin/adminscript.h"

#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "browser/objectgrant.h"
#include "browser/objectscriptoutput.h"
#include "browser/objectscripttext.h"
#include "browser/qztoolform.h"
#include "browser/sourcebackup.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzquery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QList<TqzGrantRow> GrantRows(TfrmObject& window, const QString& sql, const QStringList& params)
{
    TqzQuery* query = window.OpenSQLWithParams(sql, params);
    QList<TqzGrantRow> rows;
    for (; !query->eof(); query->next())
        rows << TqzGrantRow{query->fields(0).asString(), query->fields(1).asString(),
                            query->fields(2).asString(), query->fields(3).asString()};
    query->close();
    return rows;
}

void WriteLines(QIODevice& stream, const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    if (!text.isEmpty())
        WriteFileText(stream, text);
}

} // namespace

void WriteSchemaGrants(TfrmObject& window, const QString& schema, QIODevice& stream)
{
    // Exact names: LIKE would take "_" in a schema name for a wildcard.
    const QString sql =
        QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME") +
        (window.DBAMODE() ? QStringLiteral(" FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER")
                          : QStringLiteral(" FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = :OWNER")) +
        QStringLiteral(" ORDER BY 4, 1, 2, 3");
    WriteLines(stream, GrantLines(GrantRows(window, sql, {schema}), schema,
                                  NamesSchema(ScriptOption.Owner, schema, window.UserName())));
}

void WriteDirectoryGrants(TfrmObject& window, const QString& directory, QIODevice& stream)
{
    const QString sql =
        QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME") +
        (window.DBAMODE() ? QStringLiteral(" FROM DBA_TAB_PRIVS WHERE OWNER = 'SYS'")
                          : QStringLiteral(" FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = 'SYS'")) +
        QStringLiteral(" AND TABLE_NAME = :NAME ORDER BY 1, 2, 3");
    QStringList lines;
    for (const TqzGrantRow& row : GrantRows(window, sql, {directory})) {
        QString line = QStringLiteral("GRANT ") + GrantPrivilege(row.Privilege) +
                       QStringLiteral(" ON DIRECTORY ") + QuoteIdentifier(row.TableName) +
                       QStringLiteral(" TO ") +
                       (row.Grantee == QLatin1String("PUBLIC") ? row.Grantee : QuoteIdentifier(row.Grantee));
        if (row.Grantable == QLatin1String("YES"))
            line += QStringLiteral(" WITH GRANT OPTION");
        lines << line << QStringLiteral("/");
    }
    WriteLines(stream, lines);
}

void AdminScriptOutput(TqzToolForm& form, TqzListView& list,
                       const std::function<TqzAdminScriptItem(const QTreeWidgetItem& item)>& itemOf)
{
    TfrmObject* owner = form.Owner();
    if (!owner || !TfrmObject::ShowScriptOptionDialog)
        return;
    QString path;
    QString nameTable; // not used by these lists
    if (!TfrmObject::ShowScriptOptionDialog(*owner, path, nameTable))
        return;

    TqzScriptOutputSettings settings;
    settings.Path = path;
    settings.OneScript = ScriptOption.OneScript;
    settings.Dir = ScriptOption.Dir;
    settings.SameName = true; // each entry's file is written anew
    settings.Grant = ScriptOption.Grant;
    settings.GrantMode = ScriptOption.GrantMode;
    TqzScriptFiles files(settings);

    QStringList skipped;
    QStringList failed;
    const TqzToolForm::LoopCounts counts = form.SelectionLoop(list, true, [&](QTreeWidgetItem& listItem) {
        TfrmObject* window = form.Owner();
        if (!window)
            return TqzToolForm::LoopStep::Pending;
        const TqzAdminScriptItem item = itemOf(listItem);
        if (!HasScriptWriter(item.ObjectType)) {
            // Never an empty file for an entry nothing can write yet: it stays selected.
            if (!skipped.contains(item.TypeName))
                skipped << item.TypeName;
            return TqzToolForm::LoopStep::Pending;
        }
        TqzFileBytes script;
        if (!window->OutputScript(item.ObjectType, QString(), item.Name, script)) {
            failed << item.Name;
            return TqzToolForm::LoopStep::Failed;
        }
        const QString folder =
            settings.Dir ? QDir(path).filePath(BackupNamePart(item.TypeName)) : QDir(path).path();
        const QString fileName = BackupNamePart(item.Name) + QStringLiteral(".SQL");
        QString scriptPath = path;
        if (!settings.OneScript) {
            MakeScriptFolder(folder, path);
            scriptPath = files.Claim(QDir(folder).filePath(fileName));
        }
        if (settings.Grant && item.WriteGrants) {
            if (settings.GrantMode == 0 || settings.OneScript) {
                item.WriteGrants(*window, script);
            } else {
                TqzFileBytes grants;
                item.WriteGrants(*window, grants);
                if (settings.GrantMode == 1) {
                    const QString grantFolder = QDir(path).filePath(QStringLiteral("GRANT"));
                    MakeScriptFolder(grantFolder, path);
                    files.Write(QDir(grantFolder).filePath(QFileInfo(scriptPath).fileName()), grants.Bytes());
                } else {
                    MakeScriptFolder(folder, path);
                    files.Append(QDir(folder).filePath(QStringLiteral("_GRANT.SQL")), grants.Bytes(), false);
                }
            }
        }
        if (settings.OneScript)
            files.Append(scriptPath, script.Bytes(), false);
        else
            files.Write(scriptPath, script.Bytes());
        return TqzToolForm::LoopStep::Done;
    });
    if (counts.Done + counts.Failed + counts.Pending + counts.Unprocessed == 0)
        return;

    const QString done = QStringLiteral("スクリプトが出力されました。");
    const bool complete = counts.Failed == 0 && counts.Pending == 0 && counts.Unprocessed == 0;
    QString text =
        complete ? done
                 : LoopOutcomeText(done, counts.Done, counts.Failed, counts.Pending + counts.Unprocessed);
    if (!failed.isEmpty())
        text += QStringLiteral("\r\nスクリプトを出力できなかったオブジェクト: ") +
                failed.join(QStringLiteral("、"));
    if (!skipped.isEmpty())
        text += QStringLiteral("\r\nスクリプトを出力できない種類のため省略: ") +
                skipped.join(QStringLiteral("、"));
    ShowMessageBox(text, MB_OK | (complete ? MB_ICONINFORMATION : MB_ICONWARNING));
}
