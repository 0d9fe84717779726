/*
 * Builds a tool window with two pages, one for running jobs and one for the log entries that match
 * a search form. Fresh data comes through Reload, whether asked for by the refresh action, the
 * search button, Enter in a search field, a page change or the callback of a stop or change
 * command. Reload picks the statement by page: for the log, Search copies the widgets into a plain
 * record and LogQuery turns that into SQL and parameters. FillList shows the result of either. The
 * stop and change commands act on rows selected in the running list, and UpdateRunningActions
 * enables them to match.
 */
#include "scheduler/windows/fjobhistory.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobshared.h"
#include "scheduler/windows/runningsteps.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kHistoryTitle = QStringLiteral("ジョブ履歴");
constexpr int kHistoryHelpContext = 53000;
constexpr int kHistoryIcon = 160;
// Used both as the upper limit of the search area and as its first share of the splitter, so the
// form opens with the search area at its limit.
constexpr int kSearchHeight = 253;

QLineEdit* NewEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(100);
    return edit;
}

QCheckBox* NewCheck(const char* name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Joins the two widgets into one moment in local time.
QDateTime At(const QDateEdit* date, const QTimeEdit* time)
{
    return QDateTime(date->date(), time->time());
}

} // namespace

TfrmJobHistory* TfrmJobHistory::ShowWindow(IObjectWindow* owner)
{
    return ShowTool<TfrmJobHistory>(kHistoryTitle, owner, kHistoryIcon);
}

TfrmJobHistory::TfrmJobHistory(IObjectWindow* owner)
    : TqzToolForm(kHistoryTitle, owner, QStringLiteral("JOBHISTORY"))
{
    setObjectName(QStringLiteral("frmJobHistory"));
    setProperty("helpContext", kHistoryHelpContext);
    QAction* actRefresh = NewAction("actRefresh", "最新(&R)", "表示中の情報を変更前の状態に戻します。", 16);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    auto* bar = new QHBoxLayout;
    bar->addWidget(CommandBar({actRefresh, actExit}));
    QWidget* connection = ConnectionPanel();
    // The window stays with the connection it was opened for.
    connection->setEnabled(false);
    bar->addWidget(connection, 1);

    m_pagObject = new QTabWidget(this);
    m_pagObject->setObjectName(QStringLiteral("pagObject"));
    m_lstRunning = NewRowList("lstRunning", m_pagObject);
    // This page must stay at index 0: Reload, UpdateRunningActions and the three commands
    // recognise the running list by that index.
    m_pagObject->addTab(m_lstRunning, QStringLiteral("実行中"));
    auto* tabLog = new QWidget(m_pagObject);
    tabLog->setObjectName(QStringLiteral("tabLog"));
    auto* logColumn = new QVBoxLayout(tabLog);
    logColumn->setContentsMargins(0, 0, 0, 0);
    auto* splFind = new QSplitter(Qt::Vertical, tabLog);
    splFind->setObjectName(QStringLiteral("splFind"));
    auto* scroll = new QScrollArea(splFind);
    scroll->setObjectName(QStringLiteral("scrFind"));
    scroll->setWidgetResizable(true);
    // BuildSearch returns a widget without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(BuildSearch());
    scroll->setMaximumHeight(kSearchHeight);
    m_lstLog = NewRowList("lstLog", splFind);
    splFind->addWidget(scroll);
    splFind->addWidget(m_lstLog);
    splFind->setSizes({kSearchHeight, 400});
    logColumn->addWidget(splFind);
    m_pagObject->addTab(tabLog, QStringLiteral("履歴"));
    // Connected after both pages are added, because adding the first page to an empty tab widget
    // already emits currentChanged and would start a query in the middle of construction.
    connect(m_pagObject, &QTabWidget::currentChanged, this,
            [this] { RunCommand(this, [this] { Reload(this); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pagObject, 1);
    // Needs m_lstRunning and m_pagObject, whose signals it connects, so it cannot move further up.
    BuildRunningCommands();
    TqzForm::LoadWindowSize();
}

// Creates the widgets of one date range and stores them in the group. The prefix goes into the
// object names: "Req" gives chkReqFromDate, dtpReqFromDate, dtpReqFromTime and chkReqDateNull. The
// signal handlers keep a reference to the group, so it has to outlive the widgets; the callers
// pass members of the form.
QWidget* TfrmJobHistory::BuildDateGroup(const QString& title, const char* prefix, DateGroup& group)
{
    auto* box = new QGroupBox(title);
    auto* grid = new QGridLayout(box);
    const QString p = QString::fromLatin1(prefix);
    // The last three parameters are references to pointers, so the new widgets land directly in
    // the group's fields.
    const auto pair = [&](const char* which, int row, QCheckBox*& check, QDateEdit*& date, QTimeEdit*& time) {
        const QString w = QString::fromLatin1(which);
        check = new QCheckBox(w.toUpper(), box);
        check->setObjectName(QStringLiteral("chk") + p + w + QStringLiteral("Date"));
        date = new QDateEdit(box);
        date->setObjectName(QStringLiteral("dtp") + p + w + QStringLiteral("Date"));
        date->setCalendarPopup(true);
        // The program's date format, not the locale's month names.
        date->setDisplayFormat(AppOption.DateFormat.isEmpty() ? QStringLiteral("yyyy/MM/dd")
                                                              : AppOption.DateFormat);
        date->installEventFilter(this);
        time = new QTimeEdit(box);
        time->setObjectName(QStringLiteral("dtp") + p + w + QStringLiteral("Time"));
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        time->installEventFilter(this);
        grid->addWidget(check, row, 0);
        grid->addWidget(date, row, 1);
        grid->addWidget(time, row, 2);
        // EnableDates touches all the widgets of the group, so no box may be toggled until both
        // pairs and the NULL box exist. BuildSearch therefore sets the checks only after this
        // function has returned.
        connect(check, &QCheckBox::toggled, this, [&group] { EnableDates(group); });
    };
    pair("From", 0, group.From, group.FromDate, group.FromTime);
    pair("To", 1, group.To, group.ToDate, group.ToTime);
    group.Null = new QCheckBox(QStringLiteral("NULLを指定する"), box);
    group.Null->setObjectName(QStringLiteral("chk") + p + QStringLiteral("DateNull"));
    connect(group.Null, &QCheckBox::toggled, this, [&group] { EnableDates(group); });
    grid->addWidget(group.Null, 2, 0, 1, 3);
    return box;
}

// The NULL box overrides the rest: while it is ticked, both bounds are shut. Their checks and
// dates are kept, so unticking it brings the earlier range back. Otherwise a date and its time are
// open only while their own box is ticked.
void TfrmJobHistory::EnableDates(DateGroup& group)
{
    const bool open = !group.Null->isChecked();
    group.From->setEnabled(open);
    group.To->setEnabled(open);
    for (QWidget* w : {static_cast<QWidget*>(group.FromDate), static_cast<QWidget*>(group.FromTime)})
        w->setEnabled(open && group.From->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(group.ToDate), static_cast<QWidget*>(group.ToTime)})
        w->setEnabled(open && group.To->isChecked());
}

QWidget* TfrmJobHistory::BuildSearch()
{
    auto* grpFind = new QGroupBox(QStringLiteral("検索条件"));
    grpFind->setObjectName(QStringLiteral("grpFind"));
    auto* grid = new QGridLayout(grpFind);
    m_cmbFindSchema = new TqzDropDownComboBox(grpFind);
    m_cmbFindSchema->setObjectName(QStringLiteral("cmbFindSchema"));
    m_cmbFindSchema->SetEditable(true);
    m_cmbFindSchema->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbFindSchema->setMaxVisibleItems(20);
    m_cmbFindSchema->installEventFilter(this);
    m_cmbFindSchema->OnDropDown = [this] {
        RunCommand(this, [this] {
            TfrmObject* owner = Owner();
            if (!owner)
                return;
            // Refilling the box would replace what the user typed, so the text is kept aside and
            // put back afterwards.
            const QString text = m_cmbFindSchema->currentText();
            m_cmbFindSchema->clear();
            m_cmbFindSchema->addItems(SchedulerUserNames(*owner) << QStringLiteral("PUBLIC"));
            m_cmbFindSchema->setCurrentText(text);
        });
    };
    m_txtJobName = NewEdit("txtJobName", grpFind);
    m_txtJobSubName = NewEdit("txtJobSubName", grpFind);
    m_chkJobSubNameNull = NewCheck("chkJobSubNameNull", QStringLiteral("NULLを指定する"), grpFind);
    // Ticking the box only disables the field and leaves its text in place. Search passes on both,
    // so a record can carry a name and the NULL flag together.
    connect(m_chkJobSubNameNull, &QCheckBox::toggled, m_txtJobSubName, &QWidget::setDisabled);
    m_chkStatusScceeded = NewCheck("chkStatusScceeded", QStringLiteral("SUCCEEDED"), grpFind);
    m_chkStatusFailed = NewCheck("chkStatusFailed", QStringLiteral("FAILED"), grpFind);
    m_chkStatusStopped = NewCheck("chkStatusStopped", QStringLiteral("STOPPED"), grpFind);
    m_txtError = NewEdit("txtError", grpFind);
    m_chkErrorNull = NewCheck("chkErrorNull", QStringLiteral("NULLを指定する"), grpFind);
    connect(m_chkErrorNull, &QCheckBox::toggled, m_txtError, &QWidget::setDisabled);
    m_txtRecord = new TqzNumEdit(grpFind);
    m_txtRecord->setObjectName(QStringLiteral("txtRecord"));
    // Nine digits allow at most 999999999, which still fits a 32-bit int.
    m_txtRecord->setMaxLength(9);
    // The form watches these fields so that eventFilter can start a search on Enter.
    for (QWidget* w : {static_cast<QWidget*>(m_txtJobName), static_cast<QWidget*>(m_txtJobSubName),
                       static_cast<QWidget*>(m_txtError), static_cast<QWidget*>(m_txtRecord)})
        w->installEventFilter(this);
    auto* btnFind = new QPushButton(QStringLiteral("検索"), grpFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    connect(btnFind, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { Reload(this); }); });

    int row = 0;
    // Adds one labelled row and moves the shared row counter on. The status row below is laid out
    // by hand and has to advance the counter itself.
    const auto line = [&](const QString& label, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(label, grpFind), row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    line(QStringLiteral("所有者"), m_cmbFindSchema);
    line(QStringLiteral("ジョブ名"), m_txtJobName);
    line(QStringLiteral("ジョブサブ名"), m_txtJobSubName, m_chkJobSubNameNull);
    auto* statuses = new QHBoxLayout;
    for (QCheckBox* box : {m_chkStatusScceeded, m_chkStatusFailed, m_chkStatusStopped}) {
        // All three states start ticked, and this is done before any search can run.
        box->setChecked(true);
        statuses->addWidget(box);
    }
    grid->addWidget(new QLabel(QStringLiteral("状態"), grpFind), row, 0);
    grid->addLayout(statuses, row++, 1, 1, 2);
    line(QStringLiteral("エラー番号"), m_txtError, m_chkErrorNull);
    line(QStringLiteral("表示件数"), m_txtRecord, btnFind);
    // The six lines on the left take rows 0 to 5, so the two date groups fill column 3 beside them
    // with three rows each: 0 to 2 and 3 to 5. Adding a line on the left means adjusting these
    // spans.
    grid->addWidget(BuildDateGroup(QStringLiteral("ジョブ実行要求日時"), "Req", m_req), 0, 3, 3, 1);
    grid->addWidget(BuildDateGroup(QStringLiteral("ジョブ実行日時"), "Actual", m_actual), 3, 3, 3, 1);
    grid->setColumnStretch(1, 1);

    // Defaults from the options, read once.
    if (AppOption.JobHistorySchema && Owner())
        m_cmbFindSchema->setCurrentText(Owner()->UserName());
    const QDate today = QDate::currentDate();
    for (DateGroup* group : {&m_req, &m_actual}) {
        // The range covers whole days and includes today: with JobHistoryDay at 7 on 10 March it
        // runs from 3 March 00:00:00 to 10 March 23:59:59.
        group->FromDate->setDate(today.addDays(-AppOption.JobHistoryDay));
        group->FromTime->setTime(QTime(0, 0, 0));
        group->ToDate->setDate(today);
        group->ToTime->setTime(QTime(23, 59, 59));
        // Only the request range is active at first. The other one gets the same dates but stays
        // unticked, so ticking it later starts from sensible values.
        group->From->setChecked(group == &m_req);
        group->To->setChecked(group == &m_req);
        // Called directly because unticking a box that is already unticked emits no signal:
        // without this the date fields of m_actual would start out enabled.
        EnableDates(*group);
    }
    m_txtRecord->setText(QString::number(AppOption.JobHistoryRecord));
    return grpFind;
}

// Takes a snapshot of the search form. Dates and texts are copied even when their boxes are off,
// so whoever reads the record must look at the flags From, To and Null before the values.
TqzHistorySearch TfrmJobHistory::Search() const
{
    TqzHistorySearch s;
    s.Owner = m_cmbFindSchema->currentText();
    s.JobName = m_txtJobName->text();
    s.JobSubName = m_txtJobSubName->text();
    s.JobSubNameNull = m_chkJobSubNameNull->isChecked();
    s.Succeeded = m_chkStatusScceeded->isChecked();
    s.Failed = m_chkStatusFailed->isChecked();
    s.Stopped = m_chkStatusStopped->isChecked();
    s.Error = m_txtError->text();
    s.ErrorNull = m_chkErrorNull->isChecked();
    // Pairs each widget group with its place in the record, so both ranges go through the same
    // copying code.
    for (const auto& [group, range] : {std::pair{&m_req, &s.Req}, std::pair{&m_actual, &s.Actual}}) {
        range->Null = group->Null->isChecked();
        range->From = group->From->isChecked();
        range->FromTime = At(group->FromDate, group->FromTime);
        range->To = group->To->isChecked();
        range->ToTime = At(group->ToDate, group->ToTime);
    }
    s.Record = m_txtRecord->text();
    return s;
}

// The watched object is not checked, because this class installs the filter on search fields only.
// Returning true keeps Enter from being handled again further on.
bool TfrmJobHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(this, [this] { Reload(this); });
            return true;
        }
    }
    return TqzToolForm::eventFilter(watched, event);
}

// Rebuilds the columns and rows of a list from one statement. Owner() must not be null here;
// Reload checks that before calling.
void TfrmJobHistory::FillList(TqzListView* list, const QList<TqzHistoryColumn>& columns, const QString& sql,
                              const QStringList& params, bool sort)
{
    list->clear();
    list->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const TqzHistoryColumn& c : columns)
        headers << c.Header;
    list->setHeaderLabels(headers);
    for (int i = 0; i < columns.size(); ++i)
        list->setColumnWidth(i, columns.at(i).Width);
    list->setUpdatesEnabled(false);
    TqzQuery* query = nullptr;
    // Runs on each way out: it closes the query if one was opened, turns painting back on and
    // sorts if asked. It holds the address of the query pointer because the pointer is still null
    // at this point and stays so if opening fails.
    struct Restore
    {
        TqzListView* list;
        TqzQuery** query;
        bool sort;
        ~Restore()
        {
            if (*query)
                (*query)->close();
            list->setUpdatesEnabled(true);
            // Only the running list asks for this; the log keeps the order its query delivers.
            if (sort)
                list->Sort();
        }
    } restore{list, &query, sort};
    try {
        query = Owner()->OpenSQLWithParams(sql, params);
        for (; !query->eof(); query->next()) {
            auto* item = new QTreeWidgetItem(list);
            // A column names the result field it shows, so the order on screen need not follow the
            // order of the SELECT.
            for (int i = 0; i < columns.size(); ++i)
                item->setText(i, query->fields(columns.at(i).Result).asString());
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
    }
}

void TfrmJobHistory::Reload(QObject* /*sender*/)
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    // Shown for the rest of the function, whichever page is loaded.
    const TqzSqlWaitCursor wait;
    UpdateCaption();
    const int version = owner->DBVerEx();
    if (m_pagObject->currentIndex() == 0) {
        FillList(m_lstRunning, RunningColumns(version),
                 GetJobSQL(sqlSelListJobRunning, TJobStructure(), version), {}, true);
        return;
    }
    // The query and the columns must be made for the same version, since the columns refer to the
    // query's fields by index.
    const TqzHistoryQuery query = LogQuery(Search(), version);
    FillList(m_lstLog, LogColumns(version), query.Sql, query.Params, false);
}

// Creates the three commands for the running list, ties them to the menu and keeps their enabled
// state current. It ends with a first update, which disables them as long as no row is selected.
void TfrmJobHistory::BuildRunningCommands()
{
    QAction* change =
        NewAction("actlstChangeAttribute", "属性変更(&C)", "選択中のオブジェクトの属性を変更します。", -1);
    QAction* stopChain = NewAction("actStopChain", "チェーンを停止(&H)", "", 175);
    QAction* stopStep = NewAction("actStopStep", "ステップを停止(&T)", "", 175);
    connect(change, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actlstChangeAttributeExecute(); }); });
    connect(stopChain, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actStopChainExecute(); }); });
    connect(stopStep, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actStopStepExecute(); }); });
    m_runningActions = {change, stopChain, stopStep};
    // The window's menu joins the main window's menu bar; it is also the running list's pop-up.
    m_mnuObject = new QMenu(QStringLiteral("ジョブ履歴(&O)"), this);
    m_mnuObject->setObjectName(QStringLiteral("mnuObject"));
    m_mnuObject->addActions(m_runningActions);
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(m_mnuObject));
    m_lstRunning->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstRunning, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_mnuObject->popup(m_lstRunning->viewport()->mapToGlobal(at)); });
    connect(m_lstRunning, &QTreeWidget::itemSelectionChanged, this, &TfrmJobHistory::UpdateRunningActions);
    // Changing the page need not change the selection in the running list, so the commands need
    // this second trigger to be disabled on the log page.
    connect(m_pagObject, &QTabWidget::currentChanged, this, &TfrmJobHistory::UpdateRunningActions);
    UpdateRunningActions();
}

void TfrmJobHistory::UpdateRunningActions()
{
    const bool on = m_pagObject->currentIndex() == 0 && !m_lstRunning->selectedItems().isEmpty();
    for (QAction* action : m_runningActions)
        action->setEnabled(on);
}

// Checks the owner and the page again instead of relying on the action being disabled. The
// callback lets the helper reload the list, so the rows do not go on showing the state before the
// stop.
void TfrmJobHistory::actStopChainExecute()
{
    TfrmObject* owner = Owner();
    if (owner && m_pagObject->currentIndex() == 0)
        StopSelectedRunning(*owner, *m_lstRunning, false, [this] { Reload(this); });
}

void TfrmJobHistory::actStopStepExecute()
{
    TfrmObject* owner = Owner();
    // The true flag is the only difference from actStopChainExecute: it asks the shared helper to
    // stop the step instead of the chain.
    if (owner && m_pagObject->currentIndex() == 0)
        StopSelectedRunning(*owner, *m_lstRunning, true, [this] { Reload(this); });
}

void TfrmJobHistory::actlstChangeAttributeExecute()
{
    TfrmObject* owner = Owner();
    // Hands over the running list as it stands, so the selected rows decide what is changed, and
    // Reload goes along as the callback.
    if (owner && m_pagObject->currentIndex() == 0)
        ChangeSelectedRunningAttributes(this, *owner, *m_lstRunning, [this] { Reload(this); });
}
