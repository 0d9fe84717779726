#include "admin/qzadmineditor.h"

#include "admin/accountddl.h"
#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/ddlscript.h"
#include "shell/eabort.h"

#include <deque>
#include <exception>

TqzAdminEditor::TqzAdminEditor(TfrmObject& owner, const TqzEditorKind& kind)
    : TqzObjEditor(owner, kind)
{
}

void TqzAdminEditor::actDeleteExecute()
{
    if (IsNew())
        return;
    const QStringList captions = DeleteOptions();
    std::deque<bool> ticks(captions.size(), false);
    TqzCheckList checks;
    for (int i = 0; i < captions.size(); ++i)
        checks.push_back({captions.at(i), &ticks[i]});
    if (ShowCheckMessageBox(QStringLiteral("オブジェクトを削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;
    {
        const TqzSqlWaitCursor wait;
        for (const QString& sql : DeleteStatements(QList<bool>(ticks.begin(), ticks.end())))
            Owner().ExecuteSQL(sql);
    }
    NotifyChanged();
    ShowMessageBox(QStringLiteral("オブジェクトが削除されました。"), MB_OK | MB_ICONINFORMATION);
    SetModified(false);
    actExitExecute();
}

void TqzAdminEditor::CheckCompile()
{
    TqzObjEditor::CheckCompile();
    // A loaded account's source shows a blank password in its place: run as it stands, the
    // account would be dropped and never created again.
    if (CarriesPasswords() && IsActive(tabSource()) && HasMissingPassword(SourceLines())) {
        ShowMessageBox(QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。"),
                       MB_OK | MB_ICONWARNING);
        EndCompile();
        Abort();
    }
}

void TqzAdminEditor::GetSourceDrop(QStringList& s)
{
    s += DropLines();
}

void TqzAdminEditor::NotifyChanged()
{
    NotifyObjectChanged(&Owner(), Kind().ObjType == otLoginUser ? otUser : Kind().ObjType);
}

void TqzAdminEditor::AfterCompile()
{
    NotifyChanged();
}

bool TqzAdminEditor::ObjectExists() const
{
    TqzQuery* query = Owner().OpenSQLWithParams(ExistenceQuery(), {ObjectName()});
    const bool found = !query->eof();
    query->close();
    return found;
}

void TqzAdminEditor::CompileFailed()
{
    const QStringList ran = StatementsRun();
    if (ran.isEmpty())
        return;
    const QString object = Kind().TypeWord + QLatin1Char(' ') + QuoteIdentifier(ObjectName());
    QStringList lines{QStringLiteral("スクリプトの一部だけが実行されました。実行された文:")};
    for (const QString& statement : ran)
        lines << QStringLiteral("  ") + MaskSecrets(statement).section(QLatin1Char('\n'), 0, 0).trimmed();
    bool exists = ObjectExists();
    // What a re-create took offline comes back online once the object is still there.
    const TqzOfflineStep offline = RecreateOffline();
    if (exists && !offline.Offline.isEmpty() && !offline.Online.isEmpty() && ran.contains(offline.Offline)) {
        try {
            Owner().ExecuteSQL(offline.Online);
            lines << object + QStringLiteral(" はオンラインに戻されました。");
        } catch (const std::exception& e) {
            lines << object + QStringLiteral(" はオフラインのままです。") << QString::fromUtf8(e.what());
        }
    }
    if (!exists && !IsNew())
        lines << object + QStringLiteral(" は削除され、作成されていません。");
    ShowMessageBox(lines.join(QStringLiteral("\r\n")), MB_OK | MB_ICONWARNING);
    NotifyChanged();
    if (exists) {
        // The next apply sends only what is left: the editor shows the object as it now is.
        EndCompile();
    } else if (!IsNew()) {
        // The edits stay; the next apply creates the object.
        SetIsNew(true);
        UpdateActions();
    }
}
