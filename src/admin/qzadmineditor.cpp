#include "admin/qzadmineditor.h"

#include "admin/accountddl.h"
#include "browser/fobject.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "shell/eabort.h"

#include <deque>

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
