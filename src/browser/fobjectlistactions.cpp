// The object window's further commands on the selected objects: the cross-reference page of
// their editors, adding them to the workspace, index usage monitoring and enabling or
// disabling constraints; and the registration of the list's own commands.

#include "browser/fobjectlistactions.h"

#include "browser/fobject.h"
#include "browser/objectstatements.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzworkspace.h"

namespace {

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;
// The constraint list's table and status columns.
constexpr int kConstraintTableColumn = 4;
constexpr int kConstraintStatusColumn = 5;
// 12.1: the object-usage view of the user's own indexes is USER_OBJECT_USAGE.
constexpr int kVersion12_1 = 120100;

int ItemType(const QTreeWidgetItem& item)
{
    return item.data(kNameColumn, Qt::UserRole).toInt();
}

bool OpensCrossReference(int type)
{
    switch (type) {
    case otTable:
    case otView:
    case otJavaSource:
    case otProcedure:
    case otFunction:
    case otPackage:
    case otPackageBody:
    case otType:
    case otTypeBody:
    case otTrigger:
    case otSequence:
    case otTablePartition:
        return true;
    default:
        return false;
    }
}

// The action's handler: the window's member of that name.
const std::pair<const char*, void (TfrmObject::*)()> kListActions[] = {
    {"actDelete", &TfrmObject::actDeleteExecute},
    {"actRename", &TfrmObject::actRenameExecute},
    {"actCross", &TfrmObject::actCrossExecute},
    {"actAddWorkSpace", &TfrmObject::actAddWorkSpaceExecute},
    {"actIndexMonitoring", &TfrmObject::actIndexMonitoringExecute},
    {"actIndexNoMonitoring", &TfrmObject::actIndexNoMonitoringExecute},
    {"actConstEnable", &TfrmObject::actConstEnableExecute},
    {"actConstDisable", &TfrmObject::actConstDisableExecute},
    {"actCopy", &TfrmObject::actCopyExecute},
    {"actPaste", &TfrmObject::actPasteExecute},
    {"actScript", &TfrmObject::actScriptExecute},
    {"actPrint", &TfrmObject::actPrintExecute},
    {"actGrep", &TfrmObject::actGrepExecute},
};

} // namespace

void RegisterObjectListActions()
{
    for (const auto& [name, handler] : kListActions) {
        const auto member = handler;
        TfrmObject::RegisterAction(QString::fromLatin1(name), [member](TfrmObject& w) { (w.*member)(); });
    }
}

void UnregisterObjectListActions()
{
    for (const auto& action : kListActions)
        TfrmObject::UnregisterAction(QString::fromLatin1(action.first));
}

bool TfrmObject::HasCrossEditor(const QList<QTreeWidgetItem*>& items) const
{
    for (const QTreeWidgetItem* item : items)
        if (OpensCrossReference(ItemType(*item)) && HasObjectEditor(ItemType(*item)))
            return true;
    return false;
}

void TfrmObject::actCrossExecute()
{
    SelectionLoop(true, [this](QTreeWidgetItem& item) {
        const int type = ItemType(item);
        if (!OpensCrossReference(type))
            return TqzLoopStep::Done;
        // A partition opens its table's editor.
        const TqzOpenDispatch dispatch =
            OpenDispatch(type, item.text(kOwnerColumn), item.text(kNameColumn), omCross, 0);
        const TqzObjectEditor* editor = TqzObjectEditors::Find(dispatch.EditorType);
        if (!editor || !editor->Open)
            return TqzLoopStep::Done;
        try {
            editor->Open(*this, dispatch.Request);
        } catch (const EAbort&) {
            // The editor was open and came to the front: the loop ends with this item and
            // the ones after it still selected.
            throw;
        } catch (...) {
            // Any other failure is the editor's to show.
        }
        return TqzLoopStep::Done;
    });
}

void TfrmObject::actAddWorkSpaceExecute()
{
    if (SelectedObjectCount() == 0 || !frmMain)
        return;
    // The workspace list adds each selected object once per connection, saves the entries
    // and shows them again.
    frmMain->lstWorkSpace()->AddObjects(*this);
}

void TfrmObject::IndexMonitoring(bool start)
{
    const QList<QTreeWidgetItem*> selected = m_lstObject->selectedItems();
    if (selected.isEmpty() || ListInUse())
        return;
    const QString logonUser = UserName();
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < m_lstObject->topLevelItemCount() && !first; ++i)
        if (m_lstObject->topLevelItem(i)->isSelected())
            first = m_lstObject->topLevelItem(i);
    if (first->text(kOwnerColumn) != logonUser) {
        ShowMessageBox(
            QStringLiteral(
                "接続中のスキーマ以外が所有するインデックスに\r\nこの操作を行うことはできません。"),
            MB_OK | MB_ICONWARNING);
        return;
    }
    bool ignoreErrors = false;
    TqzCheckList checks;
    if (selected.size() > 1)
        checks.push_back({QStringLiteral("エラーを無視する"), &ignoreErrors});
    const QString question =
        start ? QStringLiteral("インデックスの監視を開始しますか？\r\n(ALTER INDEX ～ MONITORING USAGE)")
              : QStringLiteral("インデックスの監視を停止しますか？\r\n(ALTER INDEX ～ NOMONITORING USAGE)");
    if (ShowCheckMessageBox(question, MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
        return;

    const QString usageQuery =
        DBVer() < kVersion12_1
            ? QStringLiteral("SELECT MONITORING FROM V$OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME")
            : QStringLiteral("SELECT MONITORING FROM USER_OBJECT_USAGE WHERE INDEX_NAME = :INDEXNAME");
    const TqzLoopCounts counts = SelectionLoop(true, [&](QTreeWidgetItem& item) {
        // Indexes of other users are skipped: the statement names no schema.
        if (ItemType(item) != otIndex || item.text(kOwnerColumn) != logonUser)
            return TqzLoopStep::Done;
        const QString name = item.text(kNameColumn);
        TqzQuery* query = OpenSQLWithParams(usageQuery, {name});
        const bool monitored =
            !query->eof() && query->fields(0).asString().trimmed().toUpper() == QLatin1String("YES");
        query->close();
        if (monitored == start)
            return TqzLoopStep::Done;
        try {
            ExecuteSQL(IndexMonitoringStatement(name, start));
        } catch (const EDatabaseError&) {
            if (!ignoreErrors || m_lstObject->selectedItems().size() <= 1)
                throw;
            return TqzLoopStep::Failed;
        }
        return TqzLoopStep::Done;
    });

    const QStringList kept = SelectedItemKeys();
    ShowLoopOutcome(start ? QStringLiteral("インデックスの監視を開始しました。")
                          : QStringLiteral("インデックスの監視を停止しました。"),
                    counts.Done, counts.Failed, counts.Unprocessed);
    // The list shows the new states; what failed or was left stays selected.
    ShowObject(false);
    ReselectItems(kept);
}

void TfrmObject::ConstraintState(bool enable)
{
    const int count = SelectedObjectCount();
    if (count == 0 || ListInUse())
        return;
    bool ignoreErrors = false;
    bool option = false;
    TqzCheckList checks;
    if (count > 1)
        checks.push_back({QStringLiteral("エラーを無視する"), &ignoreErrors});
    checks.push_back(
        {enable ? QStringLiteral("NOVALIDATE オプション") : QStringLiteral("CASCADE オプション"), &option});
    if (ShowCheckMessageBox(enable ? QStringLiteral("制約を有効にしますか？")
                                   : QStringLiteral("制約を無効にしますか？"),
                            MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
        return;

    const TqzLoopCounts counts = SelectionLoop(true, [&](QTreeWidgetItem& item) {
        if (ItemType(item) != otConstraint)
            return TqzLoopStep::Done;
        const QString owner = item.text(kOwnerColumn);
        const QString table = item.text(kConstraintTableColumn);
        const QString constraint = item.text(kNameColumn);
        try {
            ExecuteSQL(enable ? ConstraintEnableStatement(owner, table, constraint, option)
                              : ConstraintDisableStatement(owner, table, constraint, option));
        } catch (const EDatabaseError&) {
            if (!ignoreErrors || m_lstObject->selectedItems().size() <= 1)
                throw;
            return TqzLoopStep::Failed;
        }
        // The item shows the status the database reports now.
        TqzQuery* query =
            OpenSQLWithParams(QStringLiteral("SELECT STATUS FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND "
                                             "TABLE_NAME = :TNAME AND CONSTRAINT_NAME = :CNAME"),
                              {owner, table, constraint});
        item.setText(kConstraintStatusColumn, query->eof() ? QString() : query->fields(0).asString());
        query->close();
        return TqzLoopStep::Done;
    });
    ShowLoopOutcome(enable ? QStringLiteral("制約を有効にしました。")
                           : QStringLiteral("制約を無効にしました。"),
                    counts.Done, counts.Failed, counts.Unprocessed);
}
