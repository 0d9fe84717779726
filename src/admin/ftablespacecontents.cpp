// The contents and free-space pages of the TABLESPACE editor: the segments stored in the
// tablespace (opened or dropped from the list) and the free extents of its data files.

#include "admin/ftablespace.h"

#include "browser/fobject.h"
#include "common/qzlistfill.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzforms.h"
#include "shell/qzimages.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace {

// Item data role on column 0 for the numeric object type of a segment row. ShowContents stores it,
// and popOpenClick and popDelClick read it back instead of parsing the type text again.
constexpr int kTypeRole = Qt::UserRole;

// The storage of a materialized view is listed in DBA_SEGMENTS as a TABLE segment. The CASE
// relabels it when ALL_OBJECTS has a materialized view of the same owner and name, so that opening
// or dropping the row works on the view and not on a table.
const QString kContents = QStringLiteral(
    "SELECT A.SEGMENT_NAME, A.OWNER, CASE WHEN EXISTS (SELECT B.OBJECT_TYPE FROM ALL_OBJECTS B WHERE "
    "B.OBJECT_TYPE = 'MATERIALIZED VIEW' AND A.OWNER = B.OWNER AND A.SEGMENT_NAME = B.OBJECT_NAME)THEN "
    "'MATERIALIZED VIEW' ELSE A.SEGMENT_TYPE END SEGMENT_TYPE, A.BYTES FROM DBA_SEGMENTS A WHERE "
    "TABLESPACE_NAME= :NAME");
// Gives one row per free extent, not per file: a file with three separate gaps is listed three
// times under the same name.
const QString kFreeSpace =
    QStringLiteral("SELECT B.FILE_NAME, A.BYTES FROM DBA_FREE_SPACE A, DBA_DATA_FILES B "
                   "WHERE A.TABLESPACE_NAME = :NAME AND A.FILE_ID = B.FILE_ID");

// 1048576 bytes become 1024, written without decimals and padded to 12 characters. Text that is
// not a number counts as 0.
QString KB(const QString& bytes)
{
    bool ok = false;
    const double value = bytes.trimmed().toDouble(&ok);
    return FormatText(QStringLiteral("%12.0n"), {ok ? value / 1024.0 : 0.0});
}

// DBA_SEGMENTS names a rollback segment just "ROLLBACK", so that word is mapped here and the
// others go through the general lookup. ShowContents gives a negative code no icon.
int SegmentTypeCode(const QString& type)
{
    return type == QLatin1String("ROLLBACK") ? otRollbackSegment : GetObjectTypeCode(type);
}

// The status line and the cursor come back whatever ends the walk.
struct LoopEnd
{
    ~LoopEnd()
    {
        if (frmMain)
            frmMain->SetDefMessage();
    }
};

// Returns a copy of the selection from top to bottom, so callers may deselect or delete items
// while they walk it. popDelClick calls it again whenever it needs the selection as it stands
// after some deletions.
QList<QTreeWidgetItem*> SelectedInOrder(QTreeWidget* list)
{
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            items << list->topLevelItem(i);
    return items;
}

} // namespace

// Runs the query with the tablespace name as its one parameter and hands each record to the
// callback as strings in the order of the SELECT; the callback creates the list item itself. The
// wait cursor and the LoopEnd guard are set up before the query opens, so a failing query also
// restores them.
void TfrmTBS::FillList(TqzListView* list, const QString& sql, const std::function<void(QStringList&)>& row)
{
    list->setUpdatesEnabled(false);
    list->clear();
    list->setUpdatesEnabled(true);
    const TqzSqlWaitCursor wait;
    const LoopEnd end;
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    const bool progress = AppOption.Progress;
    TqzListFill fill(list, nullptr, !progress);
    TqzQuery* query = Owner().OpenSQLWithParams(sql, {ObjectName()});
    fill.Close(query);
    for (; !query->eof(); query->next()) {
        QStringList values;
        for (int i = 0; i < query->fieldCount(); ++i)
            values << query->fields(i).asString();
        row(values);
        if (progress)
            list->repaint();
        // Escape ends the reading only: the rows fetched so far stay and are still sorted.
        if (IsEscapePressed())
            break;
    }
    list->Sort();
}

void TfrmTBS::ShowContents()
{
    FillList(m_lstObject, kContents, [this](QStringList& v) {
        auto* item = new QTreeWidgetItem(m_lstObject, {v.at(0), v.at(1), v.at(2), KB(v.at(3))});
        const int type = SegmentTypeCode(v.at(2));
        item->setData(0, kTypeRole, type);
        if (type >= 0)
            item->setIcon(0, TqzImageList::instance().Icon(type));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    });
}

void TfrmTBS::ShowFreeSpace()
{
    FillList(m_lstFreeSpace, kFreeSpace, [this](QStringList& v) {
        auto* item = new QTreeWidgetItem(m_lstFreeSpace, {v.at(0), KB(v.at(1))});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    });
}

void TfrmTBS::popOpenClick()
{
    const QList<QTreeWidgetItem*> selected = SelectedInOrder(m_lstObject);
    if (selected.isEmpty())
        return;
    const LoopEnd end;
    int n = 0;
    for (QTreeWidgetItem* item : selected) {
        if (IsEscapePressed())
            break;
        if (frmMain)
            frmMain->SetLoopMessage(++n, static_cast<int>(selected.size()));
        Owner().OpenObject(item->data(0, kTypeRole).toInt(), item->text(1), item->text(0),
                           AppOption.OpenMode);
        // Deselecting after the open succeeded leaves the rest selected when Escape or an error
        // stops the walk, so the same command can carry on from there.
        item->setSelected(false);
    }
}

void TfrmTBS::popDelClick()
{
    if (SelectedInOrder(m_lstObject).isEmpty())
        return;
    // What is selected decides which options the dialog offers. One table or cluster is enough,
    // and the chosen options then go to the statement of every selected item.
    bool table = false;
    bool cluster = false;
    for (QTreeWidgetItem* item : SelectedInOrder(m_lstObject)) {
        const int type = item->data(0, kTypeRole).toInt();
        table = table || type == otTable;
        cluster = cluster || type == otCluster;
    }
    TqzSegmentDropOptions options;
    // Bound to the application setting itself, which the loop tests after an error; the other
    // boxes fill the local options of this call.
    TqzCheckList checks{{QStringLiteral("削除時のエラーを無視する"), &AppOption.DelErr}};
    if (cluster)
        checks.push_back({QStringLiteral("INCLUDING TABLES オプション"), &options.IncludingTables});
    if (table || cluster)
        checks.push_back({QStringLiteral("CASCADE CONSTRAINTS オプション"), &options.CascadeConstraints});
    if (table && Owner().DBVer() >= 100000)
        checks.push_back({QStringLiteral("PURGE オプション"), &options.Purge});
    if (ShowCheckMessageBox(QStringLiteral("オブジェクトを削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;

    const LoopEnd end;
    const TqzSqlWaitCursor wait;
    // The items whose last attempt failed, with its error.
    QHash<const QTreeWidgetItem*, QString> failed;
    int done = 0;
    bool escaped = false;
    // The lists of the connection follow what was dropped, however the walk ends.
    QSet<int> droppedTypes;
    // A set, so each type is announced once however many of its objects went. The lambda runs on
    // the normal way out and before an exception is passed on.
    const auto notify = [&] {
        for (const int type : std::as_const(droppedTypes))
            NotifyObjectChanged(&Owner(), type);
    };
    try {
        // Repeats over what is still selected, because one drop can make another possible, such as
        // a parent table after the table whose foreign key refers to it. It ends when a pass
        // removes nothing: with 5 selected and 3 dropped, total becomes 2; if the next pass leaves
        // 2 as well, the loop stops.
        for (qsizetype total = SelectedInOrder(m_lstObject).size(); total > 0 && !escaped;) {
            int n = 0;
            for (QTreeWidgetItem* item : SelectedInOrder(m_lstObject)) {
                ProcessLoopEvents();
                if (IsEscapePressed()) {
                    escaped = true;
                    break;
                }
                m_lstObject->scrollToItem(item);
                if (frmMain)
                    frmMain->SetLoopMessage(++n, static_cast<int>(total));
                const QString sql = SegmentDropStatement(item->data(0, kTypeRole).toInt(), item->text(1),
                                                         item->text(0), options);
                try {
                    if (!sql.isEmpty())
                        Owner().ExecuteSQL(sql);
                } catch (const EDatabaseError& e) {
                    const QString message = e.message();
                    // An object that no longer exists, such as an index that went with its table,
                    // counts as dropped: its row leaves the list and its type is announced.
                    const bool gone = IsGoneObjectError(message);
                    if (gone) {
                        droppedTypes.insert(item->data(0, kTypeRole).toInt());
                        // The hash is keyed by the item's address, so the entry has to go before
                        // the item is deleted.
                        failed.remove(item);
                        delete item;
                        ++done;
                    }
                    if (SelectedInOrder(m_lstObject).size() == 1 || !AppOption.DelErr)
                        throw;
                    if (!gone)
                        failed.insert(item, item->text(0) + QStringLiteral(": ") + message);
                    continue;
                }
                droppedTypes.insert(item->data(0, kTypeRole).toInt());
                failed.remove(item);
                delete item;
                ++done;
            }
            const qsizetype left = SelectedInOrder(m_lstObject).size();
            if (left == total)
                break;
            total = left;
        }
    } catch (...) {
        notify();
        throw;
    }
    notify();

    const QString message = QStringLiteral("オブジェクトが削除されました。");
    const QList<QTreeWidgetItem*> left = SelectedInOrder(m_lstObject);
    if (left.isEmpty() && !escaped) {
        ShowMessageBox(message, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Splits the remaining rows into failed and not tried. If 10 were selected, 6 dropped and 3
    // failed before Escape, 4 are left: 3 are reported as failed with their errors and 1 as not
    // reached.
    int stillFailed = 0;
    QString errors;
    for (QTreeWidgetItem* item : left)
        if (auto it = failed.constFind(item); it != failed.constEnd()) {
            ++stillFailed;
            errors += QStringLiteral("\r\n") + it.value();
        }
    ShowMessageBox(LoopOutcomeText(message, done, stillFailed, static_cast<int>(left.size()) - stillFailed) +
                       errors,
                   MB_OK | MB_ICONWARNING);
}
