/*
 * Shows database statistics on four tab pages, whose lists hold a query's columns, ending with the
 * current value, and after them one column per earlier snapshot file. Reload leads to FillPage,
 * which sets up the history columns, adds the query's rows and lets LoadHistoryValues fill in the
 * snapshots. m_activePage decides which page is filled, saved or exported, so it must be set
 * before those steps. SaveExecute writes the texts of the freshly reloaded list, and AutoSave
 * repeats that for the four pages when a connection is being closed.
 */
#include "monitor/fperform.h"

#include "browser/fobject.h"
#include "common/qzdatetime.h"
#include "common/qzdbquery.h"
#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "monitor/fstatlist.h"
#include "monitor/perfstatements.h"
#include "monitor/statementlistoutput.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/folders/folders.h"
#include "shell/eabort.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qztoolparts.h"

#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kPerformTitle = QStringLiteral("パフォーマンス情報");
constexpr int kPerformHelpContext = 51000;
constexpr int kPerformIcon = 107;
constexpr int kDescriptionMark = 118;
// Serves both as the first content of the count box and as the fallback when no count is stored in
// the settings.
constexpr int kDefaultLogCount = 10;

struct Column
{
    const char* Caption;
    int Width;
};

// The current value must be the last entry of columns: it is the one aligned to the right, and
// SetHistoryColumns copies its width for the history.
TqzListView* NewList(QWidget* parent, const char* name, std::initializer_list<Column> columns)
{
    auto* list = new TqzListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->SetRowSelect(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList headers;
    for (const Column& column : columns)
        headers << QString::fromUtf8(column.Caption);
    list->setHeaderLabels(headers);
    int i = 0;
    for (const Column& column : columns)
        list->setColumnWidth(i++, column.Width);
    // The current value, last of the fixed columns.
    list->SetColumnAlignment(i - 1, Qt::AlignRight | Qt::AlignVCenter);
    return list;
}

// The list's rows as texts, every column.
TStatRows RowsOf(const QTreeWidget& list)
{
    // The position in the result equals the row's index in the list. LoadHistoryValues depends on
    // that when it writes the changed texts back.
    TStatRows rows;
    rows.reserve(static_cast<size_t>(list.topLevelItemCount()));
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        TStatRow row;
        for (int c = 0; c < list.columnCount(); ++c)
            row << item->text(c);
        rows.push_back(row);
    }
    return rows;
}

// Shows the list's changes once, at the end, and closes the query on every path.
class PageUpdate
{
public:
    // The query need not be open yet. FillPage creates this object before opening, and it may also
    // return without running a query.
    PageUpdate(TqzListView* list, TqzQuery* query)
        : m_list(list)
        , m_query(query)
    {
        m_list->setUpdatesEnabled(false);
    }
    ~PageUpdate()
    {
        // Closing comes before painting is switched on again, so the repaint happens when the page
        // is finished with the database.
        m_query->close();
        m_list->setUpdatesEnabled(true);
    }
    // A copy would close the query and switch painting on a second time, possibly in the middle of
    // filling.
    PageUpdate(const PageUpdate&) = delete;
    PageUpdate& operator=(const PageUpdate&) = delete;

private:
    TqzListView* m_list;
    TqzQuery* m_query;
};

} // namespace

TfrmPerform* TfrmPerform::ShowWindow(IObjectWindow* owner)
{
    return ShowTool<TfrmPerform>(kPerformTitle, owner, kPerformIcon, QSize(900, 520));
}

TfrmPerform::TfrmPerform(IObjectWindow* owner)
    : TqzToolForm(kPerformTitle, owner, QStringLiteral("PERFORM"))
{
    setObjectName(QStringLiteral("frmPerform"));
    setProperty("helpContext", kPerformHelpContext);
    // The descriptions are the lists' tool tips (the lists have none of their own).
    setToolTipDuration(10000);
    // One query object serves the four pages in turn, which works because PageUpdate closes it at
    // the end of each fill.
    m_qryStat = CreateQuery();
    m_qryStat->setObjectName(QStringLiteral("qryStat"));
    GetItemDescTable(m_itemList, m_descList);
    BuildControls();
    // Decided once, for the connection the window opened for.
    const bool from9 = owner && owner->DBVer() >= 90000;
    // The pages are hidden, not left out, so tab indexes keep matching the TPerfPage values.
    // Without an owner the version is unknown and both stay hidden.
    m_pagStat->setTabVisible(static_cast<int>(TPerfPage::PGAStat), from9);
    m_pagStat->setTabVisible(static_cast<int>(TPerfPage::SegStat), from9);
    // Comes last because it writes the stored count and increment setting into controls that
    // BuildControls has created.
    LoadWindowSize();
}

void TfrmPerform::BuildControls()
{
    QAction* actRefresh = NewAction("actRefresh", "最新(&R)", "リストの内容を最新の状態に変更します。", 16);
    actRefresh->setToolTip(QStringLiteral("最新"));
    m_actLog = NewAction("actLog", "履歴(&L)", "現在のシステム状態をファイルに保存します。", 18);
    QAction* actSave = NewAction("actSave", "システム状態の保存(&S)", "現在のシステム状態を保存します。", 18);
    QAction* actDelete =
        NewAction("actDelete", "履歴の削除(&D)", "保存したシステム状態の履歴を削除します。", 41);
    actDelete->setToolTip(QStringLiteral("履歴の削除"));
    m_actOutput = NewAction("actOutput", "出力(&O)", "現在のシステム状態を外部に出力します。", 36);
    QAction* actExcel =
        NewAction("actExcel", "Excel出力(&E)", "現在のシステム状態をEXCELファイルに出力します。", 44);
    actExcel->setToolTip(QStringLiteral("EXCEL出力"));
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(actSave, &QAction::triggered, this, [this] { RunCommand(this, [this] { SaveExecute(false); }); });
    connect(actDelete, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actDeleteExecute(); }); });
    connect(actExcel, &QAction::triggered, this, [this] { RunCommand(this, [this] { actExcelExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    // The two drop-down actions have no triggered handler here; their work sits in the menus
    // attached now, which popLog and popOutput return later.
    DropDownMenu(*this, *m_actLog, "popLog", {actSave, actDelete});
    DropDownMenu(*this, *m_actOutput, "popOutput", {actExcel});

    QToolBar* tolCmd = CommandBar({actRefresh, m_actLog, m_actOutput, actExit});
    for (QAction* dropDown : {m_actLog, m_actOutput})
        SetDropDownMode(*tolCmd, dropDown);
    // The tool button exists only after CommandBar has placed the action. The longer tool tip goes
    // on the button, while the action keeps its short one.
    if (QWidget* button = tolCmd->widgetForAction(actRefresh)) {
        button->setObjectName(QStringLiteral("btnRollback"));
        button->setToolTip(QStringLiteral("リストの内容を最新の状態に変更します。"));
    }

    QWidget* pnlName = ConnectionPanel();
    pnlName->layout()->addWidget(new QLabel(QStringLiteral("履歴数"), pnlName));
    m_txtLogCount = new TqzNumEdit(pnlName);
    m_txtLogCount->setObjectName(QStringLiteral("txtLogCount"));
    m_txtLogCount->SetNumbersOnly(true);
    m_txtLogCount->setFixedWidth(40);
    m_txtLogCount->SetValueInt(kDefaultLogCount);
    pnlName->layout()->addWidget(m_txtLogCount);
    m_chkInc = new TqzCheckBox(QStringLiteral("増分値表示"), pnlName);
    m_chkInc->setObjectName(QStringLiteral("chkInc"));
    pnlName->layout()->addWidget(m_chkInc);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(pnlName, 1);

    // A single search panel is shared by the first three pages. It starts on the first, and
    // FillPage moves it to the page being filled.
    m_pnlFind = new QWidget(this);
    m_pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* find = new QHBoxLayout(m_pnlFind);
    find->setContentsMargins(2, 2, 2, 2);
    m_txtFind = new TqzStrEdit(m_pnlFind);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtFind->SetWantReturns(false); // Enter searches
    m_txtFind->setMaximumWidth(240);
    m_btnFind = new QToolButton(m_pnlFind);
    m_btnFind->setObjectName(QStringLiteral("btnFind"));
    m_btnFind->setToolTip(QStringLiteral("検索"));
    m_btnFind->setIcon(TqzImageList::instance().Icon(23));
    connect(m_btnFind, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(m_txtFind, &QLineEdit::returnPressed, this,
            [this] { RunCommand(this, [this] { Reload(this); }); });
    find->addWidget(m_txtFind);
    find->addWidget(m_btnFind);
    find->addStretch(1);

    m_pagStat = new QTabWidget(this);
    m_pagStat->setObjectName(QStringLiteral("pagStat"));
    const struct
    {
        const char* Tab;
        const char* Caption;
    } pages[] = {{"tabSysStat", "システム統計"},
                 {"tabSGASTAT", "SGA統計"},
                 {"tabPGAStat", "PGA統計"},
                 {"tabSegStat", "I/O統計"}};
    // The index serves as tab position, as TPerfPage value and as index into m_lists, so this
    // table and the enumeration must keep the same order.
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget(m_pagStat);
        page->setObjectName(QString::fromLatin1(pages[i].Tab));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        switch (static_cast<TPerfPage>(i)) {
        case TPerfPage::SysStat:
            m_lists[i] =
                NewList(page, "lstSysStat", {{"No.", 60}, {"CLASS", 100}, {"項目名", 280}, {"現在値", 120}});
            break;
        case TPerfPage::SGAStat:
            m_lists[i] = NewList(page, "lstSGAStat", {{"プール", 120}, {"項目名", 280}, {"現在値", 120}});
            break;
        case TPerfPage::PGAStat:
            // The untitled first column has no text; it only gives the description icon from
            // ShowMark a place of its own.
            m_lists[i] = NewList(page, "lstPGAStat", {{"", 20}, {"項目名", 280}, {"現在値", 120}});
            break;
        case TPerfPage::SegStat:
            m_lists[i] = NewList(
                page, "lstSegStat",
                {{"オブジェクト名", 200}, {"タイプ", 100}, {"表領域", 120}, {"内容", 260}, {"現在値", 120}});
            // Added before the list, so the filter panel stands above it.
            layout->addWidget(BuildSegmentPanel(page));
            break;
        }
        // The I/O page filters with its own panel and gets no entry here, which is why FillPage
        // leaves it out when it moves the search panel.
        if (i < 3)
            m_findPages[i] = layout;
        layout->addWidget(m_lists[i], 1);
        const auto pageOfList = static_cast<TPerfPage>(i);
        // The page is captured by value; a reference to the loop variable would no longer be valid
        // when a click arrives.
        connect(m_lists[i], &QTreeWidget::itemClicked, this, [this, pageOfList] { ListClicked(pageOfList); });
        m_pagStat->addTab(page, QString::fromUtf8(pages[i].Caption));
    }
    m_findPages[0]->insertWidget(0, m_pnlFind);
    // Connected only after the pages are in place: adding the first tab already emits
    // currentChanged, which would start a query while the window is still being built.
    connect(m_pagStat, &QTabWidget::currentChanged, this,
            [this] { RunCommand(this, [this] { pagStatChange(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pagStat, 1);
}

QWidget* TfrmPerform::BuildSegmentPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("pnlSegStat"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);

    auto* filter = new QGroupBox(QStringLiteral(" 抽出条件 "), panel);
    filter->setObjectName(QStringLiteral("grpFilter"));
    auto* grid = new QGridLayout(filter);
    // The boxes accept typed patterns as well as picked names. NoInsert keeps Enter from adding
    // the typed text to the drop-down list.
    const auto combo = [filter, grid](const char* name, const char* caption, int at) {
        auto* box = new TqzDropDownComboBox(filter);
        box->setObjectName(QString::fromLatin1(name));
        box->SetEditable(true);
        box->SetCharCase(TEditCharCase::ecUpperCase);
        box->setMaxVisibleItems(20);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumWidth(160);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), filter), at, 0);
        grid->addWidget(box, at, 1);
        return box;
    };
    m_cmbSchema = combo("cmbSchema", "スキーマ", 0);
    m_cmbObjectName = combo("cmbObjectName", "オブジェクト名", 1);
    m_cmbTableSpace = combo("cmbTableSpace", "表領域", 2);
    // The three lists are read each time they are dropped down, not when the window opens. Without
    // an owner the list is simply emptied.
    m_cmbSchema->OnDropDown = [this] {
        RunCommand(this, [this] {
            QStringList users;
            if (TfrmObject* owner = Owner())
                owner->GetUser(users, false);
            FillDropDown(m_cmbSchema, users);
        });
    };
    // The schema box is read at the moment of dropping down, so a schema changed since the last
    // time yields other tables.
    m_cmbObjectName->OnDropDown = [this] {
        RunCommand(this, [this] {
            QStringList tables;
            if (TfrmObject* owner = Owner())
                owner->GetObject(tables, m_cmbSchema->currentText(), QStringLiteral("TABLE"));
            FillDropDown(m_cmbObjectName, tables);
        });
    };
    m_cmbTableSpace->OnDropDown = [this] {
        RunCommand(this, [this] {
            QStringList spaces;
            if (TfrmObject* owner = Owner())
                owner->GetTBS(spaces);
            FillDropDown(m_cmbTableSpace, spaces);
        });
    };
    row->addWidget(filter);

    auto* grouping = new QGroupBox(QStringLiteral(" 集計単位 "), panel);
    grouping->setObjectName(QStringLiteral("grpGrouping"));
    auto* groupingLayout = new QVBoxLayout(grouping);
    // The ids 0 to 2 are passed on as the grouping to SnapshotKind and SegmentStatisticsSQL, so
    // the order of the captions cannot be changed on its own.
    m_rdoGrouping = new QButtonGroup(this);
    m_rdoGrouping->setObjectName(QStringLiteral("rdoGrouping"));
    const char* const groupings[] = {"内容別に集計", "表領域別に集計", "オブジェクト別に表示"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(groupings[i]), grouping);
        radio->setObjectName(QStringLiteral("rdoGrouping%1").arg(i));
        m_rdoGrouping->addButton(radio, i);
        groupingLayout->addWidget(radio);
    }
    // One button has to be checked from the start, because checkedId() is -1 otherwise and its
    // result is used without a check.
    m_rdoGrouping->button(0)->setChecked(true);
    groupingLayout->addStretch(1);
    row->addWidget(grouping);

    auto* shown = new QGroupBox(QStringLiteral(" 表示内容 "), panel);
    shown->setObjectName(QStringLiteral("grpShowColumn"));
    auto* shownLayout = new QVBoxLayout(shown);
    m_chkShowColumn = new QListWidget(shown);
    m_chkShowColumn->setObjectName(QStringLiteral("chkShowColumn"));
    // The item texts are the statistic names themselves: CheckedStatisticNames reads them back and
    // passes them to the SQL builder. Translating or shortening them here would change the query.
    for (const QString& name : SegmentStatisticNames()) {
        auto* item = new QListWidgetItem(name, m_chkShowColumn);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    m_chkShowColumn->setFixedHeight(110);
    shownLayout->addWidget(m_chkShowColumn);
    row->addWidget(shown, 1);
    return panel;
}

void TfrmPerform::FillDropDown(TqzDropDownComboBox* box, const QStringList& items)
{
    // Clearing the box empties its edit field, and adding entries to an empty box selects the
    // first one. The typed text is therefore kept here and put back at the end.
    const QString typed = box->currentText();
    QStringList sorted = items;
    sorted.sort();
    box->clear();
    box->addItems(sorted);
    box->setEditText(typed);
}

// Saving and deleting use this kind to name and find their files. FillPage forms it in the same
// way from its own page, so both meet the same snapshots.
QString TfrmPerform::ActiveKind() const
{
    return SnapshotKind(m_activePage, m_rdoGrouping->checkedId());
}

QString TfrmPerform::DatabasePart() const
{
    IObjectWindow* owner = OwnerForm();
    return SnapshotDatabasePart(owner ? owner->DatabaseName() : QString());
}

QString TfrmPerform::FileNameToDate(const QString& name) const
{
    // The leading :: reaches the free function that the method's own name hides. It is given the
    // length of the database part because that differs between databases.
    return ::FileNameToDate(name, static_cast<int>(DatabasePart().size()));
}

QStringList TfrmPerform::CheckedStatisticNames() const
{
    QStringList names;
    for (int i = 0; i < m_chkShowColumn->count(); ++i)
        if (m_chkShowColumn->item(i)->checkState() == Qt::Checked)
            names << m_chkShowColumn->item(i)->text();
    return names;
}

void TfrmPerform::pagStatChange()
{
    // currentIndex() is -1 when there is no current tab; the maximum turns that into the first
    // page.
    m_activePage = static_cast<TPerfPage>(std::max(0, m_pagStat->currentIndex()));
    Reload(this);
}

void TfrmPerform::SetActivePage(TPerfPage page)
{
    {
        // The page may be hidden (an old database); the page to fill is ours to say.
        const QSignalBlocker block(m_pagStat);
        m_pagStat->setCurrentIndex(static_cast<int>(page));
    }
    // The blocked signal does not reach pagStatChange, so the page is recorded here. Nothing is
    // loaded yet; the caller has to reload.
    m_activePage = page;
}

void TfrmPerform::Reload(QObject* /*sender*/)
{
    if (!OwnerForm())
        return;
    const TqzSqlWaitCursor wait;
    UpdateCaption();
    // The tool tip describes the row clicked last, and that row is about to be removed from the
    // list.
    setToolTip(QString());
    FillPage(m_activePage);
}

// The steps depend on each other: the history columns must exist before rows are added, since
// AddRow pads for them, and the rows must exist before snapshot values can be placed in them.
void TfrmPerform::FillPage(TPerfPage page)
{
    TqzListView& list = *List(page);
    const QString kind = SnapshotKind(page, m_rdoGrouping->checkedId());
    const int first = FirstHistoryColumn(page);
    // Inserting the panel takes it out of the layout it was in and gives it to this page, at the
    // top above the list.
    if (page != TPerfPage::SegStat)
        m_findPages[static_cast<int>(page)]->insertWidget(0, m_pnlFind);

    // Created before the list is cleared, so the empty state is not painted, and alive until the
    // history values are in.
    const PageUpdate update(&list, m_qryStat);
    list.clear();
    SetHistoryColumns(list, kind, first);
    // With four fixed columns and three snapshots the list has 7 columns, so 7 - 4 = 3 empty cells
    // are added to each row. Without snapshots this is 0.
    const int history = list.columnCount() - first;

    QString sql;
    switch (page) {
    case TPerfPage::SysStat:
        sql = kSysStatSQL;
        break;
    case TPerfPage::SGAStat:
        sql = kSGAStatSQL;
        break;
    case TPerfPage::PGAStat:
        sql = kPGAStatSQL;
        break;
    case TPerfPage::SegStat:
        sql = SegmentStatisticsSQL(m_rdoGrouping->checkedId(), CheckedStatisticNames());
        break;
    }
    // Returning here skips LoadHistoryValues, which otherwise replaces the file names in the
    // header with dates, so the loop below does that instead.
    if (sql.isEmpty()) {
        // No statistic chosen: no query; the history columns still show their dates.
        for (int c = first; c < list.columnCount(); ++c)
            list.headerItem()->setText(c,
                                       FileNameToDate(list.headerItem()->data(c, Qt::UserRole).toString()));
        return;
    }

    const QString search = m_txtFind->text();
    bool failed = false;
    int rows = 0;
    try {
        // The I/O page hands its filters to the database as query parameters. The other pages read
        // their whole result and drop unwanted rows in the loop below.
        if (page == TPerfPage::SegStat) {
            OpenDictionaryQuery(*m_qryStat, sql,
                                {{"OWNER", LikePattern(m_cmbSchema->currentText())},
                                 {"NAME", LikePattern(m_cmbObjectName->currentText())},
                                 {"TBS", LikePattern(m_cmbTableSpace->currentText())}});
        } else {
            m_qryStat->setSQL(sql);
            m_qryStat->open();
        }
        for (; !m_qryStat->eof(); m_qryStat->next()) {
            // Counted before the search is applied. Only the I/O page uses the number, and it
            // skips no rows in this loop.
            ++rows;
            const auto text = [this](int i) { return m_qryStat->fields(i).asString(); };
            switch (page) {
            case TPerfPage::SysStat:
                // The continue belongs to the for loop, not the switch, so next() still runs for a
                // skipped row.
                if (!MatchesSearch(text(2), search))
                    continue;
                // The last argument is the key under which a description is looked up. ListClicked
                // builds the same key from the cells, so a change to either must be made in both,
                // or a marked row shows no tool tip.
                AddRow(list,
                       {StatisticNumberText(m_qryStat->fields(0).asInteger()),
                        StatClassText(m_qryStat->fields(1).asInteger()), text(2), text(3)},
                       history, text(2));
                break;
            case TPerfPage::SGAStat:
                if (!MatchesSearch(text(1), search))
                    continue;
                AddRow(list, {text(0), text(1), text(2)}, history, text(0) + QLatin1Char(' ') + text(1));
                break;
            case TPerfPage::PGAStat:
                if (!MatchesSearch(text(0), search))
                    continue;
                // The blank first cell shifts the query's fields by one: field 0 is the name in
                // cell 1, field 1 the value in cell 2.
                AddRow(list, {QString(), text(0), text(1)}, history, text(0));
                break;
            case TPerfPage::SegStat:
                AddRow(list, {text(0), text(1), text(2), text(3), text(4)}, history, text(3));
                break;
            }
        }
    } catch (const EDatabaseError& e) {
        // Rows read before the error stay in the list and still get their history. The flag holds
        // back the message about collecting statistics, since an empty list then has another
        // cause.
        ShowPrivilegeWarning(e);
        failed = true;
    }
    if (page == TPerfPage::SegStat && rows == 0 && !failed)
        ShowMessageBox(QStringLiteral("統計情報を収集して下さい。"), MB_OK | MB_ICONWARNING);
    LoadHistoryValues(list, kind, first);
}

void TfrmPerform::AddRow(TqzListView& list, QStringList cells, int historyColumns, const QString& markKey)
{
    // Gives each row a cell for every column, so a row with four texts and three history columns
    // ends up with seven.
    for (int i = 0; i < historyColumns; ++i)
        cells << QString();
    auto* item = new QTreeWidgetItem(&list, cells);
    ShowMark(item, markKey);
}

void TfrmPerform::SetHistoryColumns(TqzListView& list, const QString& kind, int firstColumn)
{
    // The number in the count box limits how many of the files found become columns. AutoSave sets
    // it to 0 to have none.
    const QStringList names =
        HistoryColumnNames(ListSnapshots(SnapshotFolder(), kind, DatabasePart()), m_txtLogCount->ValueInt());
    // Takes the width the current value column has now, so a width changed by the user carries
    // over to the history.
    const int width = list.columnWidth(firstColumn - 1);
    // A smaller count also removes history columns left from the previous fill.
    list.setColumnCount(firstColumn + static_cast<int>(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const int c = firstColumn + i;
        list.headerItem()->setText(c, names.at(i));
        // The file name is kept beside the text because the header text is later replaced by a
        // date, while LoadHistoryValues still needs the name to open the file.
        list.headerItem()->setData(c, Qt::UserRole, names.at(i));
        list.setColumnWidth(c, width);
        list.SetColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrmPerform::LoadHistoryValues(TqzListView& list, const QString& kind, int firstColumn)
{
    const int columns = list.columnCount();
    // The values are worked out on a copy of the texts and written to the list in one pass at the
    // end.
    TStatRows rows = RowsOf(list);
    const QString folder = SnapshotFolder();
    for (int c = firstColumn; c < columns; ++c) {
        const QString name = list.headerItem()->data(c, Qt::UserRole).toString();
        // The try block covers a single file, so one unreadable snapshot does not keep the
        // following columns from loading.
        try {
            PlaceSnapshotValues(rows, kind, c, ReadSnapshotFile(folder + name));
        } catch (const ETextFileError&) {
            // A snapshot that went or cannot be read leaves its column empty.
        }
        // Stands after the try block so that a column without values also gets its date.
        list.headerItem()->setText(c, FileNameToDate(name));
    }
    // Runs when the columns are complete, as an increment needs two of them. The range starts one
    // column before the history, at the current value.
    if (m_chkInc->isChecked())
        ShowIncrements(rows, firstColumn - 1, columns);
    for (int i = 0; i < list.topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        const TStatRow& row = rows[static_cast<size_t>(i)];
        // Writing starts at the current value as well, because ShowIncrements may have changed it;
        // the fixed columns before it stay as they were.
        for (int c = firstColumn - 1; c < columns && c < row.size(); ++c)
            item->setText(c, row.at(c));
    }
}

void TfrmPerform::ShowMark(QTreeWidgetItem* item, const QString& name)
{
    // The search ignores case. An empty icon is set for a name without a description, so the row
    // shows no mark.
    item->setIcon(0, m_itemList.contains(name, Qt::CaseInsensitive)
                         ? TqzImageList::instance().Icon(kDescriptionMark)
                         : QIcon());
}

void TfrmPerform::ShowHint(const QString& name)
{
    setToolTip(ItemDescription(m_itemList, m_descList, name));
}

void TfrmPerform::ListClicked(TPerfPage page)
{
    // The list allows a single selection, so the first entry is the clicked row. The selection may
    // also be empty, and then the tool tip stays as it is.
    const QList<QTreeWidgetItem*> selected = List(page)->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem* item = selected.first();
    switch (page) {
    case TPerfPage::SysStat:
        ShowHint(item->text(2));
        break;
    case TPerfPage::SGAStat:
        ShowHint(item->text(0) + QLatin1Char(' ') + item->text(1));
        break;
    case TPerfPage::PGAStat:
        ShowHint(item->text(1));
        break;
    case TPerfPage::SegStat:
        ShowHint(item->text(3));
        break;
    }
}

void TfrmPerform::LoadWindowSize()
{
    TqzToolForm::LoadWindowSize();
    // A stored count of 0 or below is raised to 1.
    m_txtLogCount->SetValueInt(
        std::max(1, GuiSettings::ReadInt(SizeKey(), QStringLiteral("LogCount"), kDefaultLogCount)));
    m_chkInc->setChecked(GuiSettings::ReadBool(SizeKey(), QStringLiteral("Inc"), false));
}

void TfrmPerform::SaveWindowSize()
{
    TqzToolForm::SaveWindowSize();
    // The key names must match those in LoadWindowSize, or the settings are not found the next
    // time the window opens.
    GuiSettings::WriteInt(SizeKey(), QStringLiteral("LogCount"), m_txtLogCount->ValueInt());
    GuiSettings::WriteBool(SizeKey(), QStringLiteral("Inc"), m_chkInc->isChecked());
}

void TfrmPerform::SaveExecute(bool autoSave)
{
    if (!autoSave &&
        ShowMessageBox(
            QStringLiteral(
                "現在のパフォーマンス情報を保存しますか？\n( 抽出条件を無視し、全データを退避します )"),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const bool increments = m_chkInc->isChecked();
    // Increments are written over the values in the list, and the file is made from the list. They
    // are off for the reload that feeds the file, and the user's choice is put back afterwards.
    m_chkInc->setChecked(false);
    // The search text and the three boxes are emptied so that filtered rows get into the snapshot
    // too. They are not refilled afterwards, so the list stays unfiltered.
    m_txtFind->clear();
    m_cmbSchema->setEditText(QString());
    m_cmbTableSpace->setEditText(QString());
    m_cmbObjectName->setEditText(QString());
    // Must come after the filters are cleared and before RowsOf reads the list, otherwise the file
    // would hold the old, filtered rows.
    Reload(this);

    const QString kind = ActiveKind();
    const QStringList lines = SnapshotLines(kind, RowsOf(*List(m_activePage)));
    const QString folder = SnapshotFolder();
    Folders::ensurePrivateDir(folder);
    // Taken once, so the time in the file name and the one remembered in LastAutoSave are the
    // same.
    const QDateTime now = QDateTime::currentDateTime();
    WriteSnapshotFile(GetUniqueFileName(folder + SnapshotFileName(kind, DatabasePart(), now)), lines);

    m_chkInc->setChecked(increments);
    // The second reload brings the increments back and lists the folder again, now with the new
    // file in it.
    Reload(this);
    if (!autoSave)
        ShowMessageBox(QStringLiteral("保存が完了しました。"), MB_OK | MB_ICONINFORMATION);
    // Set after a manual save too, so DecideAutoSave also takes that one into account. An
    // exception while writing leaves the earlier time in place.
    LastAutoSave = ToTDateTime(now);
}

void TfrmPerform::actDeleteExecute()
{
    const QString folder = SnapshotFolder();
    const QStringList names = ListSnapshots(folder, ActiveKind(), DatabasePart());
    std::vector<bool> marks;
    // The dialog shows the names as dates and returns its choice in marks, where entry i belongs
    // to names entry i. If it returns false, nothing is deleted.
    if (!TfrmStatList::ShowWindow(
            this, names, [this](const QString& name) { return FileNameToDate(name); }, marks))
        return;
    for (int i = 0; i < names.size() && i < static_cast<int>(marks.size()); ++i)
        if (marks[static_cast<size_t>(i)])
            QFile::remove(folder + names.at(i)); // one that stays is passed over
    // Reads the folder again, so the columns of deleted snapshots disappear.
    Reload(this);
}

void TfrmPerform::actExcelExecute()
{
    // Indexed by TPerfPage, so the stems must keep the order of the enumeration.
    static const char* const stems[] = {"DBSTAT", "SGASTAT", "PGASTAT", "IOSTAT"};
    // The PGA page's first column is always empty: the workbook begins with the names.
    StatementListToExcel(this, *List(m_activePage),
                         QString::fromLatin1(stems[static_cast<int>(m_activePage)]),
                         m_activePage == TPerfPage::PGAStat ? 1 : 0);
}

void TfrmPerform::AutoSave(IObjectWindow* owner)
{
    // Gives null for a null owner as well as for a window of another type. Both count as having no
    // connection, and DBA is then false without being asked.
    auto* connection = dynamic_cast<TfrmObject*>(owner);
    TAutoSaveState state;
    state.SaveOn = AppOption.PerformMode == pmSave;
    state.HasConnection = connection != nullptr;
    state.DBA = connection && connection->DBAMODE();
    state.Now = ToTDateTime(QDateTime::currentDateTime());
    state.LastAutoSave = LastAutoSave;
    state.PerformDay = AppOption.PerformDay;
    state.PerformDialog = AppOption.PerformDialog;
    // Everything the decision needs is gathered in state beforehand, so the rule itself is kept
    // apart from windows and options.
    const TAutoSaveDecision decision = DecideAutoSave(state);
    if (decision.Step == TAutoSaveStep::Skip)
        return;
    if (decision.Step == TAutoSaveStep::Ask) {
        switch (AutoSaveAnswer(ShowMessageBox(decision.Question, MB_YESNOCANCEL | MB_ICONQUESTION))) {
        case TAutoSaveAnswer::StopClose:
            // Abort leaves by an exception, so control does not fall into the next case. The call
            // stands before the try block below, so the exception reaches the caller and can stop
            // the close.
            Abort();
        case TAutoSaveAnswer::Later:
            return;
        case TAutoSaveAnswer::Save:
            break;
        }
    }
    // A failure ends the saving silently: the close or logoff goes on.
    try {
        TfrmPerform* window = ShowWindow(owner);
        if (!window)
            return;
        // Kept as text and put back after the pages are saved, since the same window may stay open
        // with the user's own count.
        const QString count = window->m_txtLogCount->text();
        // No history is read while the pages are saved.
        window->m_txtLogCount->setText(QStringLiteral("0"));
        for (TPerfPage page :
             {TPerfPage::SysStat, TPerfPage::SGAStat, TPerfPage::PGAStat, TPerfPage::SegStat}) {
            // Only selects the page. SaveExecute(true) then loads it twice, before and after
            // writing, without asking or reporting.
            window->SetActivePage(page);
            window->SaveExecute(true);
        }
        // Puts back the number without a reload, so the lists show no history until the next
        // refresh.
        window->m_txtLogCount->setText(count);
        if (AppOption.PerformDialog)
            ShowMessageBox(QStringLiteral("保存しました。"), MB_OK | MB_ICONINFORMATION);
    } catch (...) {
    }
}

// The menu exists once BuildControls has attached it to the action, which happens in the
// constructor.
QMenu* TfrmPerform::popOutput() const
{
    return m_actOutput->menu();
}

QMenu* TfrmPerform::popLog() const
{
    return m_actLog->menu();
}
