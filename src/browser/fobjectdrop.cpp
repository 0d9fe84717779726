// Dropping the objects selected in the object window's list: one confirmation with the
// clauses the selection allows, one statement per object, and further passes over the
// objects that failed while each pass still drops something (an object others depend on
// drops once they are gone).

#include "browser/fobject.h"

#include "browser/objectstatements.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzdberror.h"
#include "shell/qzcomctrls.h"

#include <QSet>
#include <QToolButton>

namespace {

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;
// A constraint's table: in the list of every type of an owner, and in the constraint list.
constexpr int kAllTypesTableColumn = 7;
constexpr int kConstraintListTableColumn = 4;

int SelectedCount(const QTreeWidget& list)
{
    return static_cast<int>(list.selectedItems().size());
}

} // namespace

QString TfrmObject::ConstraintTable(const QTreeWidgetItem& item) const
{
    // The database node and, with owners above types, an owner's node list every type.
    const QTreeWidgetItem* node = m_lstTree->Selected();
    const int level = node ? TreeNodeLevel(node) : -1;
    const bool allTypes = level == 0 || (level == 1 && !m_btnTree2->isChecked());
    return item.text(allTypes ? kAllTypesTableColumn : kConstraintListTableColumn);
}

void TfrmObject::actDeleteExecute()
{
    const QList<QTreeWidgetItem*> selected = m_lstObject->selectedItems();
    if (selected.isEmpty() || ListInUse())
        return;

    bool table = false;
    bool type = false;
    bool cluster = false;
    for (const QTreeWidgetItem* item : selected) {
        const int code = item->data(kNameColumn, Qt::UserRole).toInt();
        table = table || code == otTable;
        type = type || code == otType;
        cluster = cluster || code == otCluster;
    }
    TqzDropOptions options;
    TqzCheckList checks;
    if (selected.size() > 1)
        checks.push_back({QStringLiteral("削除時のエラーを無視する"), &AppOption.DelErr});
    if (cluster)
        checks.push_back({QStringLiteral("INCLUDING TABLES オプション"), &options.IncludingTables});
    if (table || cluster)
        checks.push_back({QStringLiteral("CASCADE CONSTRAINTS オプション"), &options.CascadeConstraints});
    if (type)
        checks.push_back({QStringLiteral("FORCE オプション"), &options.Force});
    if (table && DBVer() >= 100000)
        checks.push_back({QStringLiteral("PURGE オプション"), &options.Purge});
    if (ShowCheckMessageBox(QStringLiteral("オブジェクトを削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;

    const QString logonUser = UserName();
    // Items whose last attempt failed; they stay selected.
    QSet<const QTreeWidgetItem*> failed;
    int dropped = 0;
    const auto drop = [&](QTreeWidgetItem& item) {
        TqzDropTarget target;
        target.ObjectType = item.data(kNameColumn, Qt::UserRole).toInt();
        target.Owner = item.text(kOwnerColumn);
        target.Name = item.text(kNameColumn);
        if (target.ObjectType == otConstraint)
            target.TableName = ConstraintTable(item);
        if (IsForeignDatabaseLink(target, logonUser)) {
            ShowMessageBox(QStringLiteral("他ユーザー所有のデータベースリンクは変更できません。"),
                           MB_OK | MB_ICONWARNING);
            // Ends the run before the next item, as a rebuild asked for meanwhile would.
            m_stopListWork = true;
            failed.insert(&item);
            return TqzLoopStep::Failed;
        }
        const QString sql = DropStatement(target, options, logonUser);
        if (sql.isEmpty()) {
            failed.insert(&item);
            return TqzLoopStep::Failed;
        }
        try {
            ExecuteSQL(sql);
        } catch (const EDatabaseError& e) {
            // An object that is gone already leaves the list as if dropped now.
            if (!IsMissingObjectError(e.message())) {
                if (!AppOption.DelErr || SelectedCount(*m_lstObject) <= 1)
                    throw;
                failed.insert(&item);
                return TqzLoopStep::Failed;
            }
        }
        failed.remove(&item);
        ++dropped;
        return TqzLoopStep::Removed;
    };

    int total = static_cast<int>(selected.size());
    for (;;) {
        const TqzLoopCounts counts = SelectionLoop(true, drop);
        if (counts.Unprocessed > 0)
            break; // Escape, the foreign link, or a rebuild or close asked for
        const int left = SelectedCount(*m_lstObject);
        if (left == 0 || left == total)
            break; // a pass that dropped nothing ends the run
        total = left;
    }
    m_stopListWork = false;

    const int stillFailed = static_cast<int>(failed.size());
    ShowLoopOutcome(QStringLiteral("オブジェクトが削除されました。"), dropped, stillFailed,
                    SelectedCount(*m_lstObject) - stillFailed);
}
