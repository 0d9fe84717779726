// The object window's list of objects: the query of the selected tree node, its columns
// with their saved widths, and the fill that the user may stop with Escape.

#include "browser/fobject.h"

#include "browser/indexfragment.h"
#include "browser/objectlistquery.h"
#include "browser/rebuildrecovery.h"
#include "common/qzlocalwait.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsub.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

namespace {

// While the list fills, the screen and the Escape key are looked at this often, not per row.
constexpr int kFillUpdateInterval = 50;
// The name column widens to its longest name up to this width.
constexpr int kNameColumnCap = 480;
// The mark of a table whose re-create did not end.
const QString kUnfinishedRebuild =
    QStringLiteral("再作成が完了していません。テーブルを開くと、元の定義とデータに戻せます。");

QString LayoutKey()
{
    return kSettingsRootKey.toString() + QStringLiteral("\\GUI\\OBJECT");
}

} // namespace

int TfrmObject::ObjectCount() const
{
    return m_lstObject->topLevelItemCount();
}

int TfrmObject::SelectedObjectCount() const
{
    return static_cast<int>(m_lstObject->selectedItems().size());
}

void TfrmObject::lstObjectChange()
{
    if (!m_listChangeAttached)
        return;
    if (frmMain)
        frmMain->SetDefMessage();
    mnuObjectClick();
}

void TfrmObject::SetObjectListStyle(int style)
{
    m_lstObject->SetViewStyle(style == 2 ? TListViewStyle::List : TListViewStyle::Report);
}

void TfrmObject::SaveColumnWidths()
{
    if (m_lstObject->columnCount() == 0 || FViewType.isEmpty())
        return;
    if (!AppRegistry.OpenKey(LayoutKey(), true))
        return;
    // Columns hidden by the list style keep their stored widths.
    for (int i = 0; i < m_lstObject->columnCount(); ++i)
        if (!m_lstObject->isColumnHidden(i))
            AppRegistry.WriteInteger(FViewType + QString::number(i), m_lstObject->columnWidth(i));
    AppRegistry.CloseKey();
}

void TfrmObject::ListWorkEnded()
{
    if (ListInUse() || m_pendingRebuild == TqzPendingRebuild::None)
        return;
    const bool isGrep = m_pendingRebuild == TqzPendingRebuild::Grep;
    m_pendingRebuild = TqzPendingRebuild::None;
    QTimer::singleShot(0, this, [this, isGrep] { RunCommand(this, [this, isGrep] { ShowObject(isGrep); }); });
}

void TfrmObject::ShowObject(bool isGrep)
{
    if (ListInUse()) {
        // Asked for from inside the event processing of a fill or an action on the selection
        // (a node clicked, the reload key): end that work and build the new list once it has
        // let go of the items.
        m_stopListWork = true;
        m_pendingRebuild = isGrep ? TqzPendingRebuild::Grep : TqzPendingRebuild::List;
        return;
    }
    const TqzSqlWaitCursor wait;
    SaveColumnWidths();

    m_listChangeAttached = false;
    m_session->qryObject->close();
    m_session->qryObject->setSQL(QString());
    m_lstObject->setUpdatesEnabled(false);
    m_lstObject->clear();
    m_lstObject->setHeaderItem(new QTreeWidgetItem);
    m_lstObject->setColumnCount(0);
    m_lstObject->setUpdatesEnabled(true);
    m_listChangeAttached = true;

    const TqzTreeNode* node = m_lstTree->Selected();
    if (!node)
        return;
    TObjectNodeContext context;
    context.TypesFirst = m_btnTree2->isChecked();
    context.Disp = Disp;
    context.LogonUser = UserName();
    context.ShowLevel0 = AppOption.ShowLevel0;
    context.ShowLevel1 = AppOption.ShowLevel1;
    const TObjectNodeFilter filter = ObjectNodeFilter(
        TreeNodeLevel(node), node->text(0), node->parent() ? node->parent()->text(0) : QString(), context);
    if (!filter.Listed)
        return;

    TObjectListRequest request;
    request.TypePattern = filter.TypePattern;
    request.OwnerCondition = ObjectOwnerCondition(filter.OwnerPattern, Disp, ConfiguredUsers());
    QString pattern = QStringLiteral("%");
    const QString findText = m_cmbFind->currentText();
    if (AppOption.Find && !findText.isEmpty() && !isGrep) {
        pattern = ObjectFindPattern(findText, AppOption.FindAuto);
        QStringList history;
        for (int i = 0; i < m_cmbFind->count(); ++i)
            history << m_cmbFind->itemText(i);
        history = ObjectFindHistory(history, findText);
        {
            const QSignalBlocker block(m_cmbFind);
            m_cmbFind->clear();
            m_cmbFind->addItems(history);
            m_cmbFind->setCurrentIndex(0);
        }
        SaveWhereHistory(QStringLiteral("%"), QStringLiteral("%"), history);
    }
    request.Name = QuoteLiteral(pattern);
    request.DBVer = DBVer();
    request.DBVerEx = DBVerEx();
    request.DBAMODE = DBAMODE();
    request.TreeData = AppOption.TreeData;
    request.Fragment = FragmentShown();
    const TObjectListQuery query = BuildObjectListQuery(request);

    m_lstObject->setColumnCount(static_cast<int>(query.Columns.size()));
    QStringList captions;
    for (const TObjectListColumn& column : query.Columns)
        captions << column.Caption;
    m_lstObject->setHeaderLabels(captions);
    // The caption's text, the section's margins and room for the sort mark.
    const auto captionWidth = [this](const QString& caption) {
        const QHeaderView* header = m_lstObject->header();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        return header->fontMetrics().horizontalAdvance(caption) + 4 * margin + mark;
    };
    if (AppRegistry.OpenKey(LayoutKey(), true)) {
        for (int i = 0; i < query.Columns.size(); ++i) {
            // The widths are kept by position, so a width kept for another caption (the status
            // column before the fragmentation column came in) never cuts this one.
            const int width = std::max(
                AppRegistry.GetInteger(query.ViewType + QString::number(i), query.Columns.at(i).Width),
                captionWidth(query.Columns.at(i).Caption));
            m_lstObject->setColumnWidth(i, width);
        }
        AppRegistry.CloseKey();
    }
    for (int i = 0; i < query.Columns.size(); ++i)
        m_lstObject->SetColumnAlignment(i, query.Columns.at(i).Right ? Qt::AlignRight : Qt::AlignLeft);
    FViewType = query.ViewType;

    FillObjectList(query.SQL, query.PlaceholderField, request.Fragment);
}

void TfrmObject::FillObjectList(const QString& sql, int placeholderField, bool fragment)
{
    // Whatever ends the fill (the last row, Escape, a database error) leaves the list usable
    // with the rows read so far.
    struct FillGuard
    {
        TfrmObject* w;
        bool bulk;
        FillGuard(TfrmObject* window, bool bulkUpdate)
            : w(window)
            , bulk(bulkUpdate)
        {
            w->m_listChangeAttached = false;
            w->m_filling = true;
            w->m_stopListWork = false;
            if (frmMain)
                frmMain->SetLoopMessage(0, 0);
            if (bulk)
                w->m_lstObject->setUpdatesEnabled(false);
        }
        ~FillGuard()
        {
            if (bulk)
                w->m_lstObject->setUpdatesEnabled(true);
            w->m_session->qryObject->close();
            w->m_filling = false;
            if (frmMain)
                frmMain->SetDefMessage();
            w->m_listChangeAttached = true;
            w->ListWorkEnded();
        }
    } guard(this, !AppOption.Progress);
    // A close asked for during the fill stops it and runs once it has ended.
    const TqzLocalWait fill([this] { m_stopListWork = true; });

    TqzQuery* query = m_session->qryObject;
    query->setParamCreate(false);
    query->setSQL(sql);
    query->open();
    const TqzImageList& images = TqzImageList::instance();
    const QFontMetrics metrics(m_lstObject->font());
    // Tables whose re-create did not end are marked, so that they are opened and put back.
    const QSet<QString> unfinished = RebuildRecoveryTables(DatabaseName());
    int longestName = 0;
    // Rows go into the list in batches: the first row at once, then whatever was read in
    // each interval. Between batches the events run, which paints the rows (progress shown)
    // and lets the Escape key through.
    QList<QTreeWidgetItem*> batch;
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    bool shown = false;
    try {
        while (!query->eof()) {
            // Listed before its fields are read: a row whose index cannot be measured stays,
            // incomplete, and the fragmentation drawing tells of it.
            auto* item = new QTreeWidgetItem;
            batch << item;
            const QString name = query->fields(1).asString();
            item->setText(0, name);
            longestName = std::max(longestName, metrics.horizontalAdvance(name));
            const int image = GetObjectTypeCode(query->fields(0).asString());
            item->setData(0, Qt::UserRole, image);
            if (!unfinished.isEmpty() && query->fields(0).asString() == QLatin1String("TABLE") &&
                unfinished.contains(query->fields(2).asString() + QLatin1Char('.') + name)) {
                item->setForeground(0, QColor(Qt::red));
                item->setToolTip(0, kUnfinishedRebuild);
            }
            if (image >= 0)
                item->setIcon(0, images.Icon(image));
            int column = 1;
            for (int f = 2; f < query->fieldCount(); ++f) {
                if (f == placeholderField) {
                    if (fragment)
                        item->setText(column++,
                                      FragmentRatioText(GetFragmentRatio(query->fields(2).asString(),
                                                                         query->fields(1).asString())));
                    continue;
                }
                item->setText(column++, query->fields(f).asString());
            }
            query->next();
            if (!shown || sinceUpdate.elapsed() >= kFillUpdateInterval) {
                shown = true;
                m_lstObject->addTopLevelItems(batch);
                batch.clear();
                ProcessLoopEvents();
                sinceUpdate.restart();
                if (m_stopListWork || IsEscapePressed())
                    break;
            }
        }
    } catch (...) {
        // The rows read before a database error stay in the list.
        m_lstObject->addTopLevelItems(batch);
        throw;
    }
    m_lstObject->addTopLevelItems(batch);
    m_lstObject->Sort();
    FitNameColumn(longestName);
}

void TfrmObject::FitNameColumn(int longestName)
{
    if (m_lstObject->columnCount() == 0)
        return;
    // Icon, the item's margins and a little room, as the view lays out a row.
    const QStyle* style = m_lstObject->style();
    const int icon = m_lstObject->iconSize().isValid()
                         ? m_lstObject->iconSize().width()
                         : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_lstObject);
    const int margins =
        icon + 4 * style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_lstObject) + 12;
    const int fitting = std::min(longestName + margins, kNameColumnCap);
    if (fitting > m_lstObject->columnWidth(0))
        m_lstObject->setColumnWidth(0, fitting);
}
