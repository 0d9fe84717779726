#include "admin/qzadmineditor.h"

#include "admin/accountddl.h"
#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "editors/table/qzobjeditorrun.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"

#include <QScopedValueRollback>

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
    QStringList ran;
    for (const QString& sql : DeleteStatements(QList<bool>(ticks.begin(), ticks.end()))) {
        try {
            const TqzSqlWaitCursor wait;
            Owner().ExecuteSQL(sql);
        } catch (const std::exception& e) {
            // Nothing changed yet: the error is shown as any other.
            if (ran.isEmpty())
                throw;
            if (ReportPartialRun(ran, QString::fromUtf8(e.what()), true)) {
                EndCompile();
                return;
            }
            break;
        }
        ran << sql;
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

int TqzAdminEditor::NotifiedType() const
{
    return Kind().ObjType == otLoginUser ? otUser : Kind().ObjType;
}

void TqzAdminEditor::NotifyChanged()
{
    const QScopedValueRollback notifying(m_notifying, true);
    NotifyObjectChanged(&Owner(), NotifiedType());
}

bool TqzAdminEditor::ListsObjects(int objType) const
{
    return objType == NotifiedType() && !m_notifying && !IsNew() && !Modified();
}

void TqzAdminEditor::AfterCompile()
{
    NotifyChanged();
}

bool TqzAdminEditor::ObjectExists() const
{
    TqzQuery* query = Owner().OpenSQLWithParams(ExistenceQuery(), {NameAsHeld(ObjectName())});
    const bool found = !query->eof();
    query->close();
    return found;
}

bool TqzAdminEditor::ReportPartialRun(const QStringList& ran, const QString& error, bool deleting)
{
    const QString object = Kind().TypeWord + QLatin1Char(' ') + QuoteIdentifier(ObjectName());
    QStringList lines = PartialRunLines(ran);
    if (!error.isEmpty())
        lines << error;
    const bool exists = ObjectExists();
    // What the run took offline comes back online once the object is still there.
    const TqzOfflineStep offline = RecreateOffline();
    if (exists && !offline.Offline.isEmpty() && !offline.Online.isEmpty() && ran.contains(offline.Offline)) {
        try {
            Owner().ExecuteSQL(offline.Online);
            lines << object + QStringLiteral(" はオンラインに戻されました。");
        } catch (const std::exception& e) {
            lines << object + QStringLiteral(" はオフラインのままです。") << QString::fromUtf8(e.what());
        }
    }
    if (!exists && !IsNew() && !deleting)
        lines << object + QStringLiteral(" は削除され、作成されていません。");
    ShowMessageBox(lines.join(QStringLiteral("\r\n")), MB_OK | MB_ICONWARNING);
    NotifyChanged();
    return exists;
}

void TqzAdminEditor::CompileFailed()
{
    const QStringList ran = StatementsRun();
    if (ran.isEmpty())
        return;
    if (ReportPartialRun(ran, QString(), false)) {
        // The next apply sends only what is left: the editor shows the object as it now is.
        EndCompile();
    } else if (!IsNew()) {
        // The edits stay; the next apply creates the object.
        SetIsNew(true);
        UpdateActions();
    }
}
