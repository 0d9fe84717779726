#include "admin/adminscript.h"

#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "browser/objectscriptoutput.h"
#include "browser/objectscripttext.h"
#include "browser/qztoolform.h"
#include "browser/sourcebackup.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        if (settings.Grant && item.Grant) {
            if (settings.GrantMode == 0 || settings.OneScript) {
                window->OutputGrant(item.GrantSchema, item.GrantObject, script);
            } else {
                TqzFileBytes grants;
                window->OutputGrant(item.GrantSchema, item.GrantObject, grants);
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
