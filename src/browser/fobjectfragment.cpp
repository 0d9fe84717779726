// The fragmentation of an object window's indexes: the button that adds the column to index
// lists, the ratio measured for each listed index, the bar that shows it, and the rebuild of
// the selected indexes.

#include "browser/fobject.h"

#include "browser/indexfragment.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/ddlscript.h"
#include "shell/eabort.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

namespace {

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;
// Where the column stands: after the table name in the index list of its own, after the
// type in the list of any type.
constexpr int kTypeSpecificFragmentColumn = 4;
constexpr int kGenericFragmentColumn = 3;
constexpr int kShowFragmentImage = 122;
// While a message box is open the warning about an unmeasured index waits this long and
// looks again.
constexpr int kWarningRetryInterval = 100;

const QString kFragmentCaption = QStringLiteral("断片化割合");
const QString kRebuildCaption = QStringLiteral("インデックスの断片化解消");
const QString kRebuildDone = QStringLiteral("再構築が完了しました。");

const QColor kTrackColour(192, 192, 192);
const QColor kBelowThresholdColour(0, 0, 255);
const QColor kAtThresholdColour(255, 0, 0);

const char* const kIndexStatsQuery =
    "SELECT  A.DEL_LF_ROWS, A.LF_ROWS FROM INDEX_STATS a, ALL_INDEXES b WHERE "
    "B.INDEX_NAME = A.NAME AND B.OWNER = :OWNER AND B.INDEX_NAME = :NAME";
const char* const kPartitionQuery =
    "SELECT PARTITION_NAME, HIGH_VALUE,PCT_FREE, ' ' PCT_USED, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, "
    "INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, MAX_EXTENT, PCT_INCREASE, FREELISTS, ' ' "
    "FREELIST_GROUPS, BUFFER_POOL, '' FROM ALL_IND_PARTITIONS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = "
    ":NAME "
    "ORDER BY PARTITION_POSITION";
const char* const kSubpartitionQuery =
    "SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, B.TABLESPACE_NAME, '' FROM "
    "ALL_IND_PARTITIONS "
    "A, ALL_IND_SUBPARTITIONS B WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = "
    ":OWNER AND B.INDEX_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME ORDER BY A.PARTITION_POSITION, "
    "B.SUBPARTITION_POSITION";

// Closes the query on every way out of a lookup.
struct QueryCloser
{
    TqzQuery* query;
    ~QueryCloser() { query->close(); }
};

// The columns where the fragmentation column can stand are drawn by the window; anything the
// window leaves is drawn as the list draws its other columns.
class TqzFragmentColumnDelegate : public QStyledItemDelegate
{
public:
    using Draw = std::function<bool(QPainter*, const QStyleOptionViewItem&, const QModelIndex&)>;

    TqzFragmentColumnDelegate(QAbstractItemView* view, Draw draw)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_draw(std::move(draw))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_draw(painter, option, index))
            m_view->itemDelegate()->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_view->itemDelegate()->sizeHint(option, index);
    }

private:
    QAbstractItemView* m_view;
    Draw m_draw;
};

// One selected index on its way through the rebuild.
struct TqzRebuildIndex
{
    QString Key; // finds it again once the list has been read anew
    QStringList Statements;
    int FirstBlock = 0; // the place of its first statement in the whole script
    // Its partitions could not be read (the error was passed over), or nothing rebuilds it.
    bool Failed = false;
    int Blocks() const { return static_cast<int>(Statements.size() / 2); }
};

// The statements that rebuild one index, by its partitioning. When its partition names
// cannot be read, the index counts as failed if errors are ignored (and is rebuilt as far as
// its names were read); otherwise the error passes on with `plainError` set, to be shown as
// it is.
TqzRebuildIndex GatherRebuild(TfrmObject& window, const QString& owner, const QString& name, bool online,
                              bool ignoreErrors, bool& plainError)
{
    TqzRebuildIndex index;
    const int kind = window.GetPartitionType(owner, name);
    QStringList partitions;
    QStringList subpartitions;
    if (kind != 0) {
        try {
            for (auto [sql, field, names] : {std::tuple{kPartitionQuery, 0, &partitions},
                                             std::tuple{kSubpartitionQuery, 1, &subpartitions}}) {
                TqzQuery* query = window.OpenSQLWithParams(QString::fromLatin1(sql), {owner, name});
                const QueryCloser closer{query};
                for (; !query->eof(); query->next())
                    *names << query->fields(field).asString();
            }
        } catch (const EDatabaseError&) {
            if (!ignoreErrors) {
                plainError = true;
                throw;
            }
            index.Failed = true;
        }
    }
    index.Statements = IndexRebuildStatements(owner, name, kind, partitions, subpartitions, online);
    if (index.Blocks() == 0)
        index.Failed = true;
    return index;
}

// What the rebuild came to, index by index, and the indexes that stay selected.
class TqzRebuildTally
{
public:
    // Indexes the loop left (Escape), by key.
    explicit TqzRebuildTally(QStringList leftUnprocessed)
        : m_unprocessed(static_cast<int>(leftUnprocessed.size()))
        , m_kept(std::move(leftUnprocessed))
    {
    }

    void Settle(const TqzRebuildIndex& index, bool failed, bool run)
    {
        if (failed || index.Failed) {
            ++m_failed;
            m_kept << index.Key;
        } else if (!run) {
            ++m_unprocessed;
            m_kept << index.Key;
        } else {
            ++m_done;
        }
    }
    // After a run of the execution window: which blocks failed, and how many ran.
    void Settle(const QList<TqzRebuildIndex>& indexes, const TqzDDLOutcome& outcome, int blocksRun)
    {
        for (const TqzRebuildIndex& index : indexes) {
            const int end = index.FirstBlock + index.Blocks();
            const bool failed =
                std::any_of(outcome.FailedBlocks.begin(), outcome.FailedBlocks.end(),
                            [&](int block) { return block >= index.FirstBlock && block < end; });
            Settle(index, failed, end <= blocksRun);
        }
    }
    void Keep(const QString& key) { m_kept << key; }

    QStringList Kept() const { return m_kept; }
    void ShowMessage() const
    {
        if (m_failed == 0 && m_unprocessed == 0)
            ShowMessageBox(kRebuildDone, MB_OK | MB_ICONINFORMATION);
        else
            ShowMessageBox(LoopOutcomeText(kRebuildDone, m_done, m_failed, m_unprocessed),
                           MB_OK | MB_ICONWARNING);
    }

private:
    int m_done = 0;
    int m_failed = 0;
    int m_unprocessed;
    QStringList m_kept;
};

// Runs `work` soon, once no message box or other modal window is open; not at all once
// `context` has gone.
void WhenNoModalWindow(QObject* context, std::function<void()> work, int delay = 0)
{
    QTimer::singleShot(delay, context, [context, work = std::move(work)] {
        if (QApplication::activeModalWidget())
            WhenNoModalWindow(context, work, kWarningRetryInterval);
        else
            work();
    });
}

} // namespace

void TfrmObject::CreateFragmentControls()
{
    auto* action = new QAction(TqzImageList::instance().Icon(kShowFragmentImage),
                               QStringLiteral("断片化割合表示"), this);
    action->setObjectName(QStringLiteral("actShowFragment"));
    action->setToolTip(QStringLiteral("断片化の割合を表示します。(インデックス一覧)"));
    action->setStatusTip(action->toolTip());
    action->setCheckable(true);
    action->setChecked(AppOption.ShowFragment);
    action->setEnabled(false);
    addAction(action);
    connect(action, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actShowFragmentExecute(); }); });

    m_btnShowFragment = new QToolButton(m_pnlFind);
    m_btnShowFragment->setObjectName(QStringLiteral("btnShowFragment"));
    m_btnShowFragment->setDefaultAction(action);
    m_btnShowFragment->setAutoRaise(true);
    m_pnlFind->layout()->addWidget(m_btnShowFragment);

    const auto draw = [this](QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
        return lstObjectCustomDrawSubItem(painter, option, index);
    };
    for (int column : {kGenericFragmentColumn, kTypeSpecificFragmentColumn})
        m_lstObject->setItemDelegateForColumn(column, new TqzFragmentColumnDelegate(m_lstObject, draw));
}

void TfrmObject::actShowFragmentUpdate()
{
    const auto indexFolder = [](const QTreeWidgetItem* node) {
        return node && node->data(0, Qt::UserRole).toInt() == otIndex;
    };
    const QTreeWidgetItem* node = m_lstTree->Selected();
    const bool enabled = indexFolder(node) || (node && m_btnTree2->isChecked() && TreeNodeLevel(node) == 2 &&
                                               indexFolder(node->parent()));
    m_btnShowFragment->defaultAction()->setEnabled(enabled);
}

void TfrmObject::actShowFragmentExecute()
{
    ShowObject(false);
}

bool TfrmObject::FragmentShown()
{
    actShowFragmentUpdate();
    const QAction* action = m_btnShowFragment->defaultAction();
    return action->isEnabled() && action->isChecked();
}

double TfrmObject::GetFragmentRatio(const QString& owner, const QString& name)
{
    ExecuteSQL(QStringLiteral("ANALYZE INDEX ") + QuoteIdentifier(owner) + QLatin1Char('.') +
               QuoteIdentifier(name) + QStringLiteral(" VALIDATE STRUCTURE"));
    TqzQuery* query = OpenSQLWithParams(QString::fromLatin1(kIndexStatsQuery), {owner, name});
    const QueryCloser closer{query};
    if (query->eof())
        return 0;
    return FragmentRatio(query->fields(0).asFloat(), query->fields(1).asFloat());
}

int TfrmObject::GetPartitionType(const QString& owner, const QString& name)
{
    // The index's own partitioning: a global index of a partitioned table that is not
    // partitioned itself is rebuilt whole.
    TqzQuery* query = OpenSQLWithParams(
        QStringLiteral("SELECT PARTITIONING_TYPE,") +
            VerStr(90200, QStringLiteral("SUBPARTITIONING_TYPE"),
                   QStringLiteral("' ' SUBPARTITIONING_TYPE")) +
            QStringLiteral(" FROM ALL_PART_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME"),
        {owner, name});
    const QueryCloser closer{query};
    if (query->eof())
        return 0;
    return PartitionKind(query->fields(0).asString(), query->fields(1).asString());
}

bool TfrmObject::lstObjectCustomDrawSubItem(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    const QAction* show = m_btnShowFragment->defaultAction();
    if (!show->isEnabled() || !show->isChecked())
        return false;
    const int column = AppOption.TreeData ? kTypeSpecificFragmentColumn : kGenericFragmentColumn;
    if (m_lstObject->columnCount() <= column || m_lstObject->headerItem()->text(column) != kFragmentCaption) {
        // Built before the button or the list layout changed: read it again.
        if (!m_fragmentRebuildPending) {
            m_fragmentRebuildPending = true;
            QTimer::singleShot(0, this, [this] {
                m_fragmentRebuildPending = false;
                RunCommand(this, [this] { ShowObject(false); });
            });
        }
        return false;
    }
    if (index.column() != column)
        return false;

    const bool selected = (option.state & QStyle::State_Selected) && m_lstObject->RowSelect();
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    const std::optional<double> ratio = ReadFragmentRatio(index.data().toString());
    if (!ratio) {
        painter->restore();
        FragmentDrawingFailed();
        return true;
    }
    const QRect track = option.rect.adjusted(0, 2, 0, -2);
    painter->fillRect(track, kTrackColour);
    QRect bar = track.adjusted(0, 2, 0, -2);
    bar.setWidth(static_cast<int>(bar.width() * std::clamp(*ratio, 0.0, 1.0)));
    painter->fillRect(bar, FragmentAtThreshold(*ratio, AppOption.IdxRebuild) ? kAtThresholdColour
                                                                             : kBelowThresholdColour);
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    const QString percent = QString::number(FragmentPercent(*ratio)) + QLatin1Char('%');
    painter->drawText(track, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(percent, Qt::ElideRight, track.width()));
    painter->restore();
    return true;
}

void TfrmObject::FragmentDrawingFailed()
{
    if (m_fragmentWarningPending)
        return;
    m_fragmentWarningPending = true;
    // Not from inside the painting, and after the message of the database error that left
    // the row incomplete.
    WhenNoModalWindow(this, [this] {
        ShowMessageBox(QStringLiteral("使用中のINDEXが含まれているため、グラフを表示できません。"),
                       MB_OK | MB_ICONWARNING);
        m_btnShowFragment->defaultAction()->setChecked(false);
        m_fragmentWarningPending = false;
        RunCommand(this, [this] { ShowObject(false); });
    });
}

void TfrmObject::actIndexFragmentExecute()
{
    const int selectedCount = SelectedObjectCount();
    if (selectedCount == 0 || ListInUse())
        return;
    const bool previewed = AppOption.ShowDDL;
    bool ignoreErrors = false;
    bool online = false;
    TqzCheckList checks;
    if (selectedCount > 1 && !previewed)
        checks.push_back({QStringLiteral("エラーを無視する"), &ignoreErrors});
    checks.push_back({QStringLiteral("ONLINEオプション"), &online});
    if (ShowCheckMessageBox(QStringLiteral("インデックス再構築を行いますか？"), MB_YESNO | MB_ICONQUESTION,
                            checks) != IDYES)
        return;

    struct StatusReset
    {
        ~StatusReset()
        {
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } statusReset;
    // Errors the user sees as they are; any other one is announced as a failed rebuild first.
    bool plainError = false;
    try {
        // The selected items in list order: the loop takes them in this order, and those it
        // leaves (Escape) stay selected.
        const QStringList keys = SelectedItemKeys();
        QList<TqzRebuildIndex> indexes;
        int blocks = 0;
        SelectionLoop(true, [&](QTreeWidgetItem& item) {
            TqzRebuildIndex index = GatherRebuild(*this, item.text(kOwnerColumn), item.text(kNameColumn),
                                                  online, ignoreErrors, plainError);
            index.Key = keys.value(static_cast<int>(indexes.size()));
            index.FirstBlock = blocks;
            blocks += index.Blocks();
            indexes << index;
            return TqzLoopStep::Done;
        });
        QStringList script;
        for (const TqzRebuildIndex& index : indexes)
            script += index.Statements;
        TqzRebuildTally tally(keys.mid(static_cast<int>(indexes.size())));
        const auto report = [&] {
            ShowObject(false);
            ReselectItems(tally.Kept());
            tally.ShowMessage();
        };

        if (previewed) {
            if (!script.isEmpty() && !TfrmDDLPreview::ShowWindow(script, QString(), kRebuildCaption))
                return;
            try {
                QStringList remaining = script;
                TqzDDLOutcome outcome;
                if (!script.isEmpty())
                    outcome = TfrmDDLExec::ShowWindow(this, remaining);
                TfrmDDLExec::WaitProc();
                int notRun = 0;
                while (TakeDDLBlock(remaining))
                    ++notRun;
                tally.Settle(indexes, outcome, blocks - notRun);
                report();
            } catch (const std::exception&) {
                // The statements ran as the log shows; nothing more to tell.
            }
            return;
        }

        for (int i = 0; i < indexes.size(); ++i) {
            const TqzRebuildIndex& index = indexes.at(i);
            bool failed = false;
            for (int s = 0; s + 1 < index.Statements.size(); s += 2) {
                try {
                    ExecuteSQLScript(index.Statements.mid(s, 2), false);
                } catch (const EDatabaseError&) {
                    if (!ignoreErrors) {
                        // Stopped here: this index and the ones after it stay selected.
                        for (int j = i; j < indexes.size(); ++j)
                            tally.Keep(indexes.at(j).Key);
                        ReselectItems(tally.Kept());
                        plainError = true;
                        throw;
                    }
                    failed = true;
                }
            }
            tally.Settle(index, failed, true);
        }
        report();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        if (!plainError)
            ShowMessageBox(QStringLiteral("再構築に失敗しました。"), MB_OK | MB_ICONWARNING);
        throw;
    }
}

void RegisterIndexFragment()
{
    TfrmObject::RegisterAction(QStringLiteral("actIndexFragment"),
                               [](TfrmObject& window) { window.actIndexFragmentExecute(); });
}
