// The object window's actions on the objects selected in its list: creating, opening,
// running and recompiling, the selection loop they share, and the object menu.

#include "browser/fobject.h"

#include "browser/fobjectlistwork.h"
#include "browser/objectcompile.h"
#include "common/qzobjtype.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/ddlscript.h"
#include "shell/eabort.h"
#include "shell/fddlexec.h"
#include "shell/fmain.h"
#include "shell/mainactions.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qzworkspace.h"
#include "shell/rowlimitprompt.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QSet>

namespace {

// The screen and the keyboard are looked at this often while a loop runs, not per item.
constexpr int kLoopUpdateInterval = 50;

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kStatusColumn = 3; // the status mark in the layouts that have one

int ItemType(const QTreeWidgetItem& item)
{
    return item.data(kNameColumn, Qt::UserRole).toInt();
}

bool IsProgramType(int type)
{
    return type == otProcedure || type == otFunction || type == otPackage || type == otPackageBody;
}

QString ItemKey(const QTreeWidgetItem& item)
{
    return item.text(kOwnerColumn) + QLatin1Char('\n') + item.text(kNameColumn) + QLatin1Char('\n') +
           item.text(kTypeColumn);
}

} // namespace

TfrmObject::TqzLoopCounts
TfrmObject::SelectionLoop(bool scroll, const std::function<TqzLoopStep(QTreeWidgetItem& item)>& step)
{
    TqzLoopCounts counts;
    // One action at a time, and none while the list fills: their items would change under it.
    if (ListInUse())
        return counts;
    int total = 0;
    for (int i = 0; i < m_lstObject->topLevelItemCount(); ++i)
        total += m_lstObject->topLevelItem(i)->isSelected() ? 1 : 0;
    if (total == 0)
        return counts;

    struct LoopGuard
    {
        TfrmObject* w;
        explicit LoopGuard(TfrmObject* window)
            : w(window)
        {
            w->m_inSelectionLoop = true;
            w->m_stopListWork = false;
            w->m_listChangeAttached = false;
        }
        ~LoopGuard()
        {
            if (frmMain)
                frmMain->SetDefMessage();
            w->m_listChangeAttached = true;
            w->m_inSelectionLoop = false;
            w->mnuObjectClick();
        }
    };
    const TqzListWork work(*this);
    const TqzSqlWaitCursor wait;
    const LoopGuard guard(this);

    int n = 0;
    QElapsedTimer sinceUpdate;
    for (int i = 0; i < m_lstObject->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lstObject->topLevelItem(i);
        if (!item->isSelected())
            continue;
        // Between items the screen follows and the Escape key (or a rebuild or close asked
        // for) reaches the loop; quick steps do not wait for a repaint each.
        const bool update = !sinceUpdate.isValid() || sinceUpdate.elapsed() >= kLoopUpdateInterval;
        ProcessLoopEvents();
        if (update)
            sinceUpdate.start();
        if (m_stopListWork || IsEscapePressed())
            break;
        ++n;
        if (update) {
            if (scroll)
                m_lstObject->scrollToItem(item);
            if (frmMain)
                frmMain->SetLoopMessage(n, total);
        }
        switch (step(*item)) {
        case TqzLoopStep::Done:
            item->setSelected(false);
            ++counts.Done;
            break;
        case TqzLoopStep::Removed:
            delete m_lstObject->takeTopLevelItem(i--);
            ++counts.Done;
            break;
        case TqzLoopStep::Failed:
            ++counts.Failed;
            break;
        case TqzLoopStep::Pending:
            ++counts.Pending;
            break;
        }
    }
    counts.Unprocessed = total - n;
    return counts;
}

void TfrmObject::OpenSelected(TOpenMode mode, int defTopRecord)
{
    SelectionLoop(false, [&](QTreeWidgetItem& item) {
        OpenObject(ItemType(item), item.text(kOwnerColumn), item.text(kNameColumn), mode, false,
                   defTopRecord);
        return TqzLoopStep::Done;
    });
}

void TfrmObject::actOpenExecute()
{
    OpenSelected(AppOption.OpenMode, 0);
}

void TfrmObject::actOpenDefineExecute()
{
    OpenSelected(omDefine, 0);
}

void TfrmObject::actOpenSourceExecute()
{
    OpenSelected(omSource, 0);
}

void TfrmObject::actOpenDataExecute()
{
    OpenSelected(omData, 0);
}

void TfrmObject::actOpenDataTopExecute()
{
    if (SelectedObjectCount() == 0)
        return;
    int limit = 0;
    if (!InputRowLimit(QStringLiteral("データを開く(件数指定)"), limit))
        return;
    OpenSelected(omData, limit);
}

void TfrmObject::actExecExecute()
{
    const auto& openExecWindow = TqzWorkSpaceList::OpenExecWindow;
    if (!openExecWindow)
        return;
    // A window already open comes to the front with the quiet stop, which ends the loop with
    // that item and the ones after it still selected.
    SelectionLoop(true, [&](QTreeWidgetItem& item) {
        const int type = ItemType(item);
        if (IsProgramType(type))
            openExecWindow(*this, item.text(kOwnerColumn), item.text(kNameColumn), type);
        return TqzLoopStep::Done;
    });
}

bool TfrmObject::IsObjectInvalid(const QString& owner, const QString& name, const QString& typeName)
{
    TqzQuery* query = OpenSQLWithParams(QString::fromLatin1(kObjectStatusQuery), {owner, name, typeName});
    const bool invalid = query->eof() || query->fields(0).asString() == QLatin1String("INVALID");
    query->close();
    return invalid;
}

void TfrmObject::actCompileExecute()
{
    if (SelectedObjectCount() == 0 || ListInUse())
        return;
    if (ShowMessageBox(QStringLiteral("オブジェクトを再コンパイルしますか？"), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    const bool statusColumn = m_lstObject->columnCount() > kStatusColumn &&
                              m_lstObject->headerItem()->text(kStatusColumn) == QStringLiteral("状態");
    const auto settle = [&](QTreeWidgetItem& item) {
        // The mark is cleared only where the column holds it: other layouts keep other data
        // there.
        if (statusColumn)
            item.setText(kStatusColumn, QString());
        item.setSelected(false);
    };

    // Invalid objects are only noted in the loop; their statements then run together in the
    // execution window, which shows each statement and its outcome.
    QList<QTreeWidgetItem*> queued;
    QStringList script;
    TqzLoopCounts counts = SelectionLoop(true, [&](QTreeWidgetItem& item) {
        const QString owner = item.text(kOwnerColumn);
        const QString name = item.text(kNameColumn);
        if (!IsObjectInvalid(owner, name, item.text(kTypeColumn))) {
            if (statusColumn)
                item.setText(kStatusColumn, QString());
            return TqzLoopStep::Done;
        }
        const QString statement = CompileStatement(ItemType(item), owner, name, DBVer());
        if (statement.isEmpty())
            return TqzLoopStep::Failed; // stays invalid: nothing recompiles it
        queued << &item;
        script << statement << QStringLiteral("/");
        return TqzLoopStep::Pending;
    });

    QStringList keptKeys;
    {
        // The noted items stay as they are until they are settled.
        const TqzListWork work(*this);
        if (!queued.isEmpty()) {
            QStringList remaining = script;
            TfrmDDLExec::ShowWindow(this, remaining);
            int notRun = 0;
            while (TakeDDLBlock(remaining))
                ++notRun;
            const int run = static_cast<int>(queued.size()) - notRun;
            for (int i = 0; i < queued.size(); ++i) {
                QTreeWidgetItem& item = *queued.at(i);
                if (i >= run) {
                    ++counts.Unprocessed;
                } else if (IsObjectInvalid(item.text(kOwnerColumn), item.text(kNameColumn),
                                           item.text(kTypeColumn))) {
                    ++counts.Failed;
                } else {
                    settle(item);
                    ++counts.Done;
                }
            }
        }
        keptKeys = SelectedItemKeys();
    }
    mnuObjectClick();

    ShowLoopOutcome(QStringLiteral("オブジェクトが再コンパイルされました。"), counts.Done, counts.Failed,
                    counts.Unprocessed);
    // The list is read again to show the new states; what failed or was left stays selected.
    ShowObject(false);
    ReselectItems(keptKeys);
}

void TfrmObject::ReselectItems(const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    const QSet<QString> wanted(keys.begin(), keys.end());
    for (int i = 0; i < m_lstObject->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lstObject->topLevelItem(i);
        if (wanted.contains(ItemKey(*item)))
            item->setSelected(true);
    }
}

QStringList TfrmObject::SelectedItemKeys() const
{
    QStringList keys;
    for (int i = 0; i < m_lstObject->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* item = m_lstObject->topLevelItem(i); item->isSelected())
            keys << ItemKey(*item);
    return keys;
}

QString LoopOutcomeText(const QString& message, int done, int failed, int unprocessed)
{
    return message + QStringLiteral("\r\n（完了 %1 件／失敗 %2 件／未処理 %3 件）")
                         .arg(done)
                         .arg(failed)
                         .arg(unprocessed);
}

void ShowLoopOutcome(const QString& message, int done, int failed, int unprocessed)
{
    if (failed == 0 && unprocessed == 0)
        ShowMessageBox(message, MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox(LoopOutcomeText(message, done, failed, unprocessed), MB_OK | MB_ICONWARNING);
}
