#include "scheduler/windows/qzjobeditor.h"

#include "browser/fobject.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/qzstdctl.h"

#include <QHash>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

QHash<int, TqzJobEditors::Opener>& Openers()
{
    static QHash<int, TqzJobEditors::Opener> openers;
    return openers;
}

} // namespace

TqzJobEditor::TqzJobEditor(TfrmObject& owner, const TqzJobEditorKind& kind)
    : TqzObjEditor(owner, kind.Editor)
    , m_jobKind(kind)
{
    mnuObject()->setTitle(kind.MenuCaption + QStringLiteral("(&O)"));
    // The object is changed through package calls only: there is no source to show.
    pagObject()->setTabVisible(pagObject()->indexOf(tabSource()), false);
    // The schema always comes from the opener; only a new object's name is typed.
    cmbSchema()->setEnabled(false);
}

int TqzJobEditor::DBVerEx() const
{
    return Owner().DBVerEx();
}

void TqzJobEditor::CheckDateOrder(const TqzStrEdit* start, TqzStrEdit* end)
{
    if (!IsNew() && !start->IsChanged() && !end->IsChanged())
        return;
    bool refused = false;
    {
        const TqzSqlWaitCursor wait;
        refused = EndDateNotAfterStart(Owner(), start->text(), end->text());
    }
    if (!refused)
        return;
    // The field's page comes up, quietly.
    for (int i = 0; i < pagObject()->count(); ++i)
        if (pagObject()->widget(i)->isAncestorOf(end)) {
            const QSignalBlocker quiet(pagObject());
            pagObject()->setCurrentIndex(i);
        }
    Refuse(QStringLiteral("期限日には開始日より後の日時を入力して下さい。"), end);
}

bool TqzJobEditor::Checked(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked;
}

bool TqzJobEditor::SavedChecked(const QCheckBox* box)
{
    const auto* tracked = qobject_cast<const TqzCheckBox*>(box);
    return tracked ? tracked->SaveValue() == Qt::Checked : Checked(box);
}

bool TqzJobEditor::LoadDefine()
{
    InitControls();
    if (!IsNew()) {
        TqzQuery* query = Owner().OpenSQLWithParams(GetJobSQL(m_jobKind.LoadKind, TJobStructure(), DBVerEx()),
                                                    LoadParams());
        struct Close
        {
            TqzQuery* q;
            ~Close() { q->close(); }
        } close{query};
        if (query->eof())
            return false;
        LoadRow(*query);
    }
    for (QWidget* control : TrackedControls()) {
        if (auto* edit = qobject_cast<TqzCustomEdit*>(control))
            edit->Save();
        else if (auto* combo = qobject_cast<TqzComboBox*>(control))
            combo->Save();
        else if (auto* box = qobject_cast<TqzCheckBox*>(control))
            box->Save();
    }
    return true;
}

void TqzJobEditor::AddBlock(QStringList& s, const QString& text)
{
    if (TrimWhiteSpace(text).isEmpty())
        return;
    QStringList lines = text.split(QStringLiteral("\r\n"));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    s << QStringLiteral("BEGIN") << lines << QStringLiteral("END;");
}

void TqzJobEditor::GetSourceCreate(QStringList& s)
{
    const TqzSqlWaitCursor wait;
    AddBlock(s, CreateText());
}

void TqzJobEditor::GetSourceAlter(QStringList& s)
{
    const TqzSqlWaitCursor wait;
    AddBlock(s, AlterText());
}

void TqzJobEditor::actDeleteExecute()
{
    if (IsNew())
        return;
    const QString question = m_jobKind.ObjectWord + QStringLiteral("を削除しますか？");
    const int flags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    bool force = false;
    int answer = IDNO;
    if (DeleteHasForce()) {
        const TqzCheckList checks{{QStringLiteral("FORCE オプション"), &force}};
        answer = ShowCheckMessageBox(question, flags, checks);
    } else {
        answer = ShowMessageBox(question, flags);
    }
    if (answer != IDYES)
        return;
    {
        const TqzSqlWaitCursor wait;
        Owner().ExecuteSQL(QStringLiteral("BEGIN ") + DropText(force) + QStringLiteral(" END;"));
    }
    ShowMessageBox(m_jobKind.ObjectWord + QStringLiteral("が削除されました。"), MB_OK | MB_ICONINFORMATION);
    SetModified(false);
    actExitExecute();
}

void TqzJobEditors::Register(int objectType, Opener opener)
{
    Openers().insert(objectType, std::move(opener));
}

void TqzJobEditors::Unregister(int objectType)
{
    Openers().remove(objectType);
}

bool TqzJobEditors::Has(int objectType)
{
    return Openers().contains(objectType);
}

QWidget* TqzJobEditors::Open(int objectType, TfrmObject& owner, const QString& schema, const QString& name,
                             TOpenMode mode)
{
    const auto it = Openers().constFind(objectType);
    return it == Openers().constEnd() ? nullptr : (*it)(owner, schema, name, mode);
}
