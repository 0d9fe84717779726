#include "monitor/fdbtest.h"

#include "browser/fobject.h"
#include "browser/qzobjectsession.h"
#include "common/qzconst.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "monitor/loadtestscript.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/excel/excelworkbook.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/fmemo.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "shell/qztoolparts.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QString kDBTestTitle = QStringLiteral("DB負荷テスト");
constexpr int kDBTestHelpContext = 51502;
constexpr int kDBTestIcon = 1;
// A worker that cannot be made is tried this often within one pacing tick.
constexpr int kWorkerAttempts = 3;

const QString kGatherStart =
    QStringLiteral("BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'START'); END;");
const QString kGatherStop =
    QStringLiteral("BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'STOP'); END;");
const QString kTotalWait = QStringLiteral(
    "SELECT SUM(TOTAL_WAITS) FROM V$SYSTEM_EVENT E, V$EVENT_NAME N WHERE E.EVENT = N.NAME AND N.NAME IN "
    "('enq: PW - flush prewarm buffers', 'enq: RO - contention', 'enq: RO - fast object reuse', "
    "'enq: KO - fast object checkpoint', 'enq: TM - contention', 'enq: TX - row lock contention')");
const QString kSystemStats = QStringLiteral(
    "SELECT PNAME, PVAL1, PVAL2 FROM SYS.AUX_STATS$ WHERE SNAME = 'SYSSTATS_MAIN' ORDER BY PNAME ");

QString StatDescription(const QString& name)
{
    static const QHash<QString, QString> descriptions{
        {QStringLiteral("CPUSPEED"), QStringLiteral("作業負荷がない場合の1秒当たりのCPU平均サイクル数")},
        {QStringLiteral("CPUSPEEDNW"), QStringLiteral("作業負荷がある場合の1秒当たりのCPU平均サイクル数")},
        {QStringLiteral("IOSEEKTIM"), QStringLiteral("シーク時間、待機時間およびOS オーバーヘッド時間")},
        {QStringLiteral("IOTFRSPEED"), QStringLiteral("1要求あたりの読込み速度")},
        {QStringLiteral("MAXTHR"), QStringLiteral("最大I/Oスループット")},
        {QStringLiteral("SREADTIM"), QStringLiteral("単一ブロック平均読込み時間")},
    };
    return descriptions.value(name);
}

} // namespace

TfrmDBTest* TfrmDBTest::ShowWindow(IObjectWindow* owner)
{
    return ShowTool<TfrmDBTest>(kDBTestTitle, owner, kDBTestIcon, QSize(820, 620));
}

TfrmDBTest::TfrmDBTest(IObjectWindow* owner)
    : TqzToolForm(kDBTestTitle, owner, QStringLiteral("DBTEST"))
{
    setObjectName(QStringLiteral("frmDBTest"));
    setProperty("helpContext", kDBTestHelpContext);
    m_qryStat = CreateQuery();
    m_qryStat->setObjectName(QStringLiteral("qryStat"));
    SetWorkerMaker(nullptr);
    BuildControls();

    m_txtSesCount->setText(QString::number(DBTestOption.Session));
    m_spnTime->setValue(DBTestOption.SpanTime);
    m_chkError->setChecked(DBTestOption.Error);
    const bool typed = !DBTestOption.UserId.trimmed().isEmpty();
    m_rdoUserID->button(typed ? 1 : 0)->setChecked(true);
    m_txtUserID->setText(typed ? DBTestOption.UserId : QString());
    rdoUserIDClick();
    if (typed)
        DBTestOption.Password.Request(this, [this](const QString& password) {
            if (m_rdoUserID->checkedId() == 1 && m_txtPassword->text().isEmpty())
                m_txtPassword->setText(password);
        });
    m_pnlExec->hide();
    m_statsHidden = !DBAStats();
    m_lstStat->setVisible(!m_statsHidden);
    m_serLock->setVisible(DBALocks());
    LoadWindowSize();
}

TfrmDBTest::~TfrmDBTest()
{
    // Workers still running report nowhere and are waited for.
    m_timerSession->stop();
    m_timerStat->stop();
    m_timerStop->stop();
    if (m_state)
        m_state->Detach();
    m_workers.clear();
}

void TfrmDBTest::SetClock(const TLoadTestClock* clock)
{
    m_clock = clock ? clock : &m_systemClock;
    m_pacer.SetClock(*m_clock);
}

void TfrmDBTest::SetWorkerMaker(TWorkerMaker maker)
{
    if (!maker)
        maker = [](std::shared_ptr<TLoadTestState> state, TLoadTestHost host, TLoadTestSettings settings,
                   int index) {
            return std::make_unique<TqzThread>(std::move(state), std::move(host), std::move(settings), index);
        };
    m_makeWorker = std::move(maker);
}

void TfrmDBTest::showEvent(QShowEvent* event)
{
    TqzToolForm::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    // The command buttons are 78 pixels wide from the start (CommandBar); the grid takes the keys.
    m_grdCommand->setFocus();
}

void TfrmDBTest::BuildControls()
{
    m_actExec = NewAction("actExec", "実行(&E)", "負荷テストを実行します。", 28);
    m_actOutput = NewAction("actOutput", "出力(&O)", "実行コマンド、実行結果を出力します。", 36);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を終了します。", 42);
    m_mnuOutputScript = NewAction("mnuOutputScript", "実行コマンドのスクリプト出力(&S)", "", 18);
    m_mnuOutputExcel = NewAction("mnuOutputExcel", "実行結果のEXCEL出力(&R)", "", 44);
    DropDownMenu(*this, *m_actOutput, "popOutput", {m_mnuOutputScript, m_mnuOutputExcel});
    connect(m_actExec, &QAction::triggered, this, [this] { RunCommand(this, [this] { actExecExecute(); }); });
    connect(m_actOutput, &QAction::triggered, this, [this] { popOutput()->popup(QCursor::pos()); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(m_mnuOutputScript, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            const QString proposed = GetUniqueFileName(AppOption.FileDir + QStringLiteral("DBTEST.sql"));
            const QString name = AskSaveFileName(this, SqlScriptSaveAs(proposed));
            if (!name.isEmpty())
                mnuOutputScript(name);
        });
    });
    connect(m_mnuOutputExcel, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            const QString name = AskExcelSaveFile(this, AppOption.ExcelDir, QStringLiteral("DBTEST"));
            if (!name.isEmpty())
                mnuOutputExcel(name);
        });
    });

    QToolBar* tolCmd = CommandBar({m_actExec, m_actOutput, actExit});
    SetDropDownMode(*tolCmd, m_actOutput);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel(), 1);

    m_pagMain = new QTabWidget(this);
    m_pagMain->setObjectName(QStringLiteral("pagMain"));
    m_pagSetting = BuildSettingsPage();
    m_pagMain->addTab(m_pagSetting, QStringLiteral("設定"));
    m_pagMain->addTab(BuildResultsPage(), QStringLiteral("結果"));

    m_timerSession = new QTimer(this);
    m_timerSession->setObjectName(QStringLiteral("TimerSession"));
    connect(m_timerSession, &QTimer::timeout, this, [this] { TimerSessionTimer(); });
    m_timerStat = new QTimer(this);
    m_timerStat->setObjectName(QStringLiteral("TimerStat"));
    m_timerStat->setInterval(1000);
    connect(m_timerStat, &QTimer::timeout, this, [this] { TimerStatTimer(); });
    m_timerStop = new QTimer(this);
    m_timerStop->setObjectName(QStringLiteral("TimerStop"));
    m_timerStop->setInterval(500);
    connect(m_timerStop, &QTimer::timeout, this, [this] {
        if (m_state)
            m_state->Stop();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pagMain, 1);
    UpdateActions();
}

QWidget* TfrmDBTest::BuildSettingsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSetting"));

    auto* pnlSetting = new QWidget(page);
    pnlSetting->setObjectName(QStringLiteral("pnlSetting"));
    m_txtSesCount = new TqzNumEdit(pnlSetting);
    m_txtSesCount->setObjectName(QStringLiteral("txtSesCount"));
    m_txtSesCount->setFixedWidth(60);
    m_spnTime = new QSpinBox(pnlSetting);
    m_spnTime->setObjectName(QStringLiteral("spnTime"));
    m_spnTime->setRange(0, 1000);
    auto* grpUser = new QWidget(pnlSetting);
    grpUser->setObjectName(QStringLiteral("rdoUserID"));
    m_rdoUserID = new QButtonGroup(this);
    auto* rdoCurrent = new QRadioButton(QStringLiteral("現行ユーザーIDを使用"), grpUser);
    auto* rdoTyped = new QRadioButton(QStringLiteral("ユーザーIDを指定"), grpUser);
    m_rdoUserID->addButton(rdoCurrent, 0);
    m_rdoUserID->addButton(rdoTyped, 1);
    connect(m_rdoUserID, &QButtonGroup::idClicked, this, [this](int) { rdoUserIDClick(); });
    m_txtUserID = new QLineEdit(pnlSetting);
    m_txtUserID->setObjectName(QStringLiteral("txtUserID"));
    m_txtPassword = new QLineEdit(pnlSetting);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    auto* lblUser = new QLabel(QStringLiteral("(ユーザーID)"), pnlSetting);
    auto* lblPassword = new QLabel(QStringLiteral("(パスワード)"), pnlSetting);
    m_typedUserID = {m_txtUserID, m_txtPassword, lblUser, lblPassword};

    auto* settings = new QHBoxLayout(pnlSetting);
    settings->addWidget(new QLabel(QStringLiteral("同時接続数"), pnlSetting));
    settings->addWidget(m_txtSesCount);
    settings->addSpacing(12);
    settings->addWidget(new QLabel(QStringLiteral("接続間隔"), pnlSetting));
    settings->addWidget(m_spnTime);
    settings->addWidget(new QLabel(QStringLiteral("秒"), pnlSetting));
    settings->addSpacing(12);
    auto* users = new QVBoxLayout(grpUser);
    users->setContentsMargins(0, 0, 0, 0);
    users->addWidget(new QLabel(QStringLiteral(" 接続ユーザーID "), grpUser));
    users->addWidget(rdoCurrent);
    users->addWidget(rdoTyped);
    settings->addWidget(grpUser);
    auto* credentials = new QFormLayout;
    credentials->addRow(lblUser, m_txtUserID);
    credentials->addRow(lblPassword, m_txtPassword);
    settings->addLayout(credentials);
    settings->addStretch(1);

    auto* tolCommand = new QToolBar(page);
    tolCommand->setObjectName(QStringLiteral("tolCommand"));
    tolCommand->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto button = [&](const char* name, const char* caption, int image) {
        QAction* action = NewAction(name, caption, "", image);
        tolCommand->addAction(action);
        return action;
    };
    QAction* btnInsert = button("btnInsert", "行の追加", 39);
    QAction* btnDelete = button("btnDelete", "行の削除", 40);
    QAction* btnTrace = button("btnTrace", "スクリプト読み込み", 72);
    QAction* btnClear = button("btnClear", "すべての行を削除", 41);
    connect(btnInsert, &QAction::triggered, this, [this] {
        m_grdCommand->InsertRow(std::max(1, m_grdCommand->Row()));
        Renumber();
    });
    connect(btnDelete, &QAction::triggered, this, [this] {
        const int row = m_grdCommand->Row();
        if (row < 1)
            return;
        if (row >= m_grdCommand->RowCount() - 1)
            m_grdCommand->SetCells(1, row, QString());
        else
            m_grdCommand->DeleteRow(row);
        Renumber();
    });
    connect(btnTrace, &QAction::triggered, this, [this] { RunCommand(this, [this] { btnTraceClick(); }); });
    connect(btnClear, &QAction::triggered, this, [this] {
        if (ShowMessageBox(QStringLiteral("コマンドをすべて削除します。よろしいですか？"),
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_grdCommand->SetRowCount(2);
        m_grdCommand->SetCells(1, 1, QString());
        Renumber();
    });
    m_chkError = new QCheckBox(QStringLiteral("エラーを無視する"), page);
    m_chkError->setObjectName(QStringLiteral("chkError"));
    auto* commandBar = new QHBoxLayout;
    commandBar->addWidget(tolCommand, 1);
    commandBar->addWidget(m_chkError);
    commandBar->addSpacing(5);

    m_grdCommand = new TqzStringGrid(page);
    m_grdCommand->setObjectName(QStringLiteral("grdCommand"));
    m_grdCommand->SetColCount(2);
    m_grdCommand->SetRowCount(2);
    m_grdCommand->SetFixedRows(1);
    m_grdCommand->SetFixedCols(0);
    m_grdCommand->SetHeader({QStringLiteral("NO"), QStringLiteral("コマンド")});
    m_grdCommand->SetGridMode(TqzGridEditorMode::geAccess);
    m_grdCommand->SetEditStyles(1, TqzGridEditStyle::geEllipsis);
    m_grdCommand->SetColWidths(0, 40);
    m_grdCommand->horizontalHeader()->setStretchLastSection(true);
    m_grdCommand->OnSelectCell = [](TqzStringGrid* g, int col, int, bool&) {
        if (col == 1) {
            g->SetOptions(g->Options() | goEditing);
        } else {
            g->SetEditorMode(false);
            g->SetOptions(g->Options() & ~goEditing);
        }
    };
    m_grdCommand->OnSetEditText = [this](TqzStringGrid*, int, int, const QString&) { EnsureInputRow(); };
    m_grdCommand->OnEditButtonClick = [this](TqzStringGrid* g) {
        const int row = g->Row();
        QString text = g->Cells(1, row);
        if (TfrmMemo::ShowWindow(text, false) == 1 && text != g->Cells(1, row)) {
            g->SetEditText(1, row, text);
            EnsureInputRow();
        }
    };

    m_pnlExec = new QWidget(page);
    m_pnlExec->setObjectName(QStringLiteral("pnlExec"));
    m_txtLog = new TqzMemo(m_pnlExec);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->SetReadOnly(true);
    m_txtLog->SetScrollBars(ssNone);
    m_txtLog->Ruler()->SetVisible(false);
    m_btnCancel = new QPushButton(QStringLiteral("中止(&A)"), m_pnlExec);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    m_pgsProc = new QProgressBar(m_pnlExec);
    m_pgsProc->setObjectName(QStringLiteral("pgsProc"));
    m_pgsProc->setRange(0, 100);
    auto* exec = new QVBoxLayout(m_pnlExec);
    exec->setContentsMargins(0, 0, 0, 0);
    exec->addWidget(m_txtLog, 1);
    auto* cancel = new QHBoxLayout;
    cancel->addWidget(m_pgsProc, 1);
    cancel->addWidget(m_btnCancel);
    exec->addLayout(cancel);

    auto* splitter = new QSplitter(Qt::Vertical, page);
    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addLayout(commandBar);
    topLayout->addWidget(m_grdCommand, 1);
    splitter->addWidget(top);
    splitter->addWidget(m_pnlExec);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pnlSetting);
    layout->addWidget(splitter, 1);
    m_lockedWhileRunning = {pnlSetting, top};
    return page;
}

QWidget* TfrmDBTest::BuildResultsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabResult"));
    auto* chart = new QChart;
    m_serFinished = new QLineSeries(chart);
    m_serFinished->setName(QStringLiteral("処理完了数"));
    m_serLock = new QLineSeries(chart);
    m_serLock->setName(QStringLiteral("ロック発生"));
    chart->addSeries(m_serFinished);
    chart->addSeries(m_serLock);
    auto* axisX = new QValueAxis(chart);
    axisX->setTitleText(QStringLiteral("経過時間"));
    axisX->setLabelFormat(QStringLiteral("%d"));
    auto* axisY = new QValueAxis(chart);
    axisY->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    for (QLineSeries* series : {m_serFinished, m_serLock}) {
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    // The axes follow the points, with whole numbers at their ticks (seconds and counts).
    const auto fit = [](QValueAxis* axis, double max) {
        axis->setRange(0, max);
        axis->applyNiceNumbers();
        const double interval =
            std::max(1.0, std::ceil((axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1)));
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setTickInterval(interval);
        axis->setRange(0, std::ceil(axis->max() / interval) * interval);
    };
    connect(m_serFinished, &QXYSeries::pointAdded, this, [this, axisX, axisY, fit](int) {
        double maxX = 1, maxY = 1;
        for (QLineSeries* series : {m_serFinished, m_serLock})
            for (const QPointF& p : series->points()) {
                maxX = std::max(maxX, p.x());
                maxY = std::max(maxY, p.y());
            }
        fit(axisX, maxX);
        fit(axisY, maxY + 1);
    });
    auto* view = new QChartView(chart, page);
    view->setObjectName(QStringLiteral("chtPerform"));
    view->setRenderHint(QPainter::Antialiasing);

    m_lstStat = new TqzListView(page);
    m_lstStat->setObjectName(QStringLiteral("lstStat"));
    m_lstStat->setHeaderLabels({QStringLiteral("統計情報"), QStringLiteral("値"), QStringLiteral("説明")});
    m_lstStat->setColumnWidth(0, 120);
    m_lstStat->setColumnWidth(1, 100);
    m_lstStat->SetColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // The description takes the rest of the width.
    m_lstStat->header()->setStretchLastSection(true);

    auto* splitter = new QSplitter(Qt::Vertical, page);
    splitter->addWidget(view);
    splitter->addWidget(m_lstStat);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);
    return page;
}

void TfrmDBTest::Reload(QObject* /*sender*/)
{
    m_qryStat->close();
    UpdateCaption();
}

bool TfrmDBTest::DBALocks() const
{
    TfrmObject* owner = Owner();
    return owner && owner->DBAMODE();
}

bool TfrmDBTest::DBAStats() const
{
    TfrmObject* owner = Owner();
    return owner && owner->DBAMODE() && owner->DBVer() >= 100000;
}

void TfrmDBTest::UpdateActions()
{
    const QStringList commands = Commands();
    const bool hasCommand = std::any_of(commands.cbegin(), commands.cend(),
                                        [](const QString& c) { return !c.trimmed().isEmpty(); });
    const bool running = m_hasRun && !TestStopped();
    m_actExec->setEnabled(hasCommand && !running);
    m_mnuOutputScript->setEnabled(hasCommand);
    m_mnuOutputExcel->setEnabled(m_hasRun && !running);
    m_btnCancel->setEnabled(m_hasRun && !m_pacer.Stopped());
}

void TfrmDBTest::rdoUserIDClick()
{
    const bool typed = m_rdoUserID->checkedId() == 1;
    for (QWidget* w : m_typedUserID)
        w->setEnabled(typed);
    if (!typed) {
        m_txtUserID->clear();
        m_txtPassword->clear();
    }
}

QStringList TfrmDBTest::Commands() const
{
    QStringList commands;
    for (int row = 1; row < m_grdCommand->RowCount() - 1; ++row)
        commands << m_grdCommand->Cells(1, row);
    return commands;
}

void TfrmDBTest::AddCommands(const QStringList& commands)
{
    // Above the current row, in the order given.
    const int current = m_grdCommand->Row();
    int row = current >= 1 && current < m_grdCommand->RowCount() ? current : m_grdCommand->RowCount() - 1;
    for (const QString& command : commands) {
        m_grdCommand->InsertRow(row);
        m_grdCommand->SetCells(1, row, command);
        ++row;
    }
    // The row that was current moved down with the new ones.
    if (!commands.isEmpty())
        m_grdCommand->SetRow(row);
    Renumber();
}

void TfrmDBTest::EnsureInputRow()
{
    const int last = m_grdCommand->RowCount() - 1;
    if (!m_grdCommand->Cells(1, last).isEmpty())
        m_grdCommand->SetRowCount(last + 2);
    Renumber();
}

void TfrmDBTest::Renumber()
{
    const int count = m_grdCommand->RowCount();
    for (int row = 1; row < count; ++row)
        m_grdCommand->SetCells(0, row, row < count - 1 ? QString::number(row) : QString());
    UpdateActions();
}

void TfrmDBTest::btnTraceClick()
{
    QFileDialog dialog(this, QStringLiteral("ファイルを開く"));
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(DialogFilters(
        QStringLiteral("SQLファイル(*.sql)|*.sql|トレースファイル(*.TRC)|*.TRC|") + SFilterAllFiles));
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    LoadCommandFile(dialog.selectedFiles().first());
}

void TfrmDBTest::LoadCommandFile(const QString& fileName)
{
    TqzSqlWaitCursor wait;
    if (IsEscapePressed())
        return;
    const bool trace = QFileInfo(fileName).suffix().toUpper() == QLatin1String("TRC");
    AddCommands(trace ? ReadLoadTestTraceFile(fileName) : ReadLoadTestScriptFile(fileName));
}

void TfrmDBTest::mnuOutputScript(const QString& fileName)
{
    TqzSqlWaitCursor wait;
    QStringList cells;
    for (int row = 1; row < m_grdCommand->RowCount(); ++row)
        cells << m_grdCommand->Cells(1, row);
    SaveLinesToFile(LoadTestScriptLines(cells), fileName, GetFileEncoding(), false);
    ShowMessageBox(QStringLiteral("スクリプトに出力しました。"), MB_OK | MB_ICONINFORMATION);
}

void TfrmDBTest::mnuOutputExcel(const QString& fileName)
{
    TLoadTestResult result;
    result.DBA = DBALocks();
    const QList<QPointF> finished = m_serFinished->points();
    const QList<QPointF> locks = m_serLock->points();
    for (int i = 0; i < finished.size(); ++i) {
        result.Finished.emplace_back(finished[i].x(), finished[i].y());
        result.Locks.push_back(i < locks.size() ? locks[i].y() : 0);
    }
    const QTreeWidgetItem* header = m_lstStat->headerItem();
    for (int c = 0; c < 3; ++c)
        result.StatCaptions << header->text(c);
    for (int i = 0; i < m_lstStat->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_lstStat->topLevelItem(i);
        result.Stats.push_back({item->text(0), item->text(1), item->text(2)});
    }
    {
        TqzSqlWaitCursor wait;
        ExcelWorkbook book;
        WriteLoadTestResult(book, book.activeSheet(), result);
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        book.save(fileName);
    }
    if (frmMain)
        frmMain->SetDefMessage();
    ShowMessageBox(QStringLiteral("ファイルに出力しました。"), MB_OK | MB_ICONINFORMATION);
    AppOption.ExcelDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
}

void TfrmDBTest::SaveSettings()
{
    DBTestOption.UserId = m_txtUserID->text();
    DBTestOption.Password.Set(m_txtPassword->text());
    DBTestOption.Session = m_txtSesCount->ValueInt();
    DBTestOption.SpanTime = m_spnTime->value();
    DBTestOption.Error = m_chkError->isChecked();
}

void TfrmDBTest::SetRunning(bool running)
{
    for (QWidget* w : m_lockedWhileRunning)
        w->setEnabled(!running);
    cmbDBName()->setEnabled(!running);
    if (!running)
        rdoUserIDClick();
    UpdateActions();
}

void TfrmDBTest::actExecExecute()
{
    struct SaveAtEnd
    {
        TfrmDBTest* form;
        ~SaveAtEnd() { form->SaveSettings(); }
    } save{this};
    const int sessions = m_txtSesCount->ValueInt();
    if (sessions < 1) {
        ShowMessageBox(QStringLiteral("同時接続数には1以上の数値を指定してください。"),
                       MB_OK | MB_ICONWARNING);
        m_pagMain->setCurrentWidget(m_pagSetting);
        m_txtSesCount->setFocus();
        Abort();
    }
    TfrmObject* owner = Owner();
    if (!owner)
        Abort();
    TqzConnection* main = owner->dbsMain();
    m_settings = TLoadTestSettings();
    m_settings.DriverID = main->param(QStringLiteral("DriverID"));
    m_settings.Database = main->param(QStringLiteral("Database"));
    m_settings.AuthMode = main->param(QStringLiteral("AuthMode"));
    if (m_rdoUserID->checkedId() == 1) {
        // A typed user is never logged on without its password.
        if (m_txtUserID->text().trimmed().isEmpty() || m_txtPassword->text().isEmpty()) {
            ShowMessageBox(QStringLiteral("ユーザーIDとパスワードを入力してください。"),
                           MB_OK | MB_ICONWARNING);
            (m_txtUserID->text().trimmed().isEmpty() ? m_txtUserID : m_txtPassword)->setFocus();
            Abort();
        }
        m_settings.UserName = m_txtUserID->text();
        m_settings.Password = m_txtPassword->text();
    } else {
        // The connection's password is held by its session only: "user/password@database".
        const TqzObjectSession& session = owner->Session();
        const QString connect = session.ConnectString();
        const qsizetype userLength = session.UserName().size() + 1;
        m_settings.UserName = main->param(QStringLiteral("User_Name"));
        m_settings.Password =
            connect.mid(userLength, connect.size() - userLength - session.DatabaseName().size() - 1);
        if (m_settings.Password.isEmpty())
            m_settings.UserName.clear();
    }
    for (int row = 1; row < m_grdCommand->RowCount(); ++row)
        m_settings.Commands << m_grdCommand->Cells(1, row);

    TqzSqlWaitCursor wait;
    m_serFinished->clear();
    m_serLock->clear();
    if (DBAStats() && !m_statsHidden) {
        try {
            owner->ExecuteSQL(kGatherStart);
        } catch (const EDatabaseError&) {
            m_statsHidden = true;
            m_lstStat->hide();
        }
    }
    // The workers of an earlier test have ended (実行 waits for them); the new test has a state
    // of its own.
    m_workers.clear();
    m_state = std::make_shared<TLoadTestState>(this);
    m_stopping = false;
    m_baseLockWaits = GetTotalWait();
    m_lockWaitDelta = 0;
    m_hasRun = true;
    m_pacer.Start(sessions, m_spnTime->value());
    m_pnlExec->show();
    ShowProgress();
    SetRunning(true);
    m_serFinished->append(0, 0);
    m_serLock->append(0, 0);
    m_timerSession->start(m_pacer.PacingIntervalMs());
}

void TfrmDBTest::TimerSessionTimer()
{
    // A failure is tried again at once; one that persists ends the test instead of keeping the
    // window creating sessions forever.
    QString failure;
    for (int attempt = 0; attempt < kWorkerAttempts; ++attempt) {
        try {
            CreateWorker();
            return;
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    }
    btnCancelClick();
    ShowMessageBox(QStringLiteral("セッションを作成できませんでした。\r\n") + failure,
                   MB_OK | MB_ICONWARNING);
}

void TfrmDBTest::CreateWorker()
{
    const bool wasSampling = m_pacer.SamplingOn();
    const bool create = m_pacer.PacingTick(static_cast<int>(m_workers.size()));
    if (!wasSampling && m_pacer.SamplingOn())
        m_timerStat->start();
    if (!m_pacer.PacingOn())
        m_timerSession->stop();
    if (create) {
        TLoadTestHost host;
        const std::weak_ptr<TLoadTestState> state = m_state;
        host.ReportError = [this, state] {
            if (state.lock() == m_state)
                ReportError();
        };
        host.ReportEnd = [this, state](int) {
            if (state.lock() != m_state)
                return;
            UpdateActions();
            EndWhenStopped();
        };
        // Room first: a started worker is never dropped for want of it.
        m_workers.reserve(m_workers.size() + 1);
        ++m_state->Created;
        try {
            m_workers.push_back(m_makeWorker(m_state, host, m_settings, static_cast<int>(m_workers.size())));
        } catch (...) {
            --m_state->Created;
            throw;
        }
    }
}

void TfrmDBTest::TimerStatTimer()
{
    const int elapsed = m_pacer.SampleTick();
    m_serFinished->append(elapsed, FinishedCount());
    m_serLock->append(elapsed, static_cast<double>(m_lockWaitDelta / 1000));
    m_lockWaitDelta = GetTotalWait() - m_baseLockWaits;
    ShowProgress();
    if (m_pacer.Completed()) {
        m_timerStat->stop();
        StopSessions();
    }
}

void TfrmDBTest::btnCancelClick()
{
    m_timerSession->stop();
    m_timerStat->stop();
    m_pacer.Cancel();
    StopSessions();
}

void TfrmDBTest::StopSessions()
{
    m_timerSession->stop();
    m_stopping = true;
    if (m_state)
        m_state->Stop();
    UpdateActions();
    if (SessionsRunning())
        m_timerStop->start();
    EndWhenStopped();
}

void TfrmDBTest::EndWhenStopped()
{
    if (!m_stopping || SessionsRunning())
        return;
    m_stopping = false;
    m_timerStop->stop();
    SetRunning(false);
    ShowProgress();
    if (!m_pacer.Cancelled())
        ShowSystemStats();
}

void TfrmDBTest::ReportError()
{
    if (m_chkError->isChecked() || !m_state || m_state->FirstError().isEmpty())
        return;
    if (!m_btnCancel->isEnabled())
        return;
    ShowMessageBox(m_state->FirstError(), MB_OK);
    btnCancelClick();
}

qint64 TfrmDBTest::GetTotalWait()
{
    if (!DBALocks())
        return 0;
    try {
        m_qryStat->close();
        m_qryStat->setSQL(kTotalWait);
        m_qryStat->open();
        const qint64 total = m_qryStat->eof() ? 0 : m_qryStat->fields(0).asString().toLongLong();
        m_qryStat->close();
        return total;
    } catch (const EDatabaseError&) {
        return 0;
    }
}

void TfrmDBTest::ShowProgress()
{
    const int sessions = std::max(1, m_pacer.Sessions());
    m_pgsProc->setValue(FinishedCount() * 100 / sessions);
    QStringList lines;
    if (m_pacer.Stopped()) {
        lines << (m_pacer.Cancelled() ? QStringLiteral("負荷テストを中断しました。")
                                      : QStringLiteral("負荷テストが完了しました。"));
    } else if (!m_pacer.SamplingOn()) {
        m_txtLog->SetLines({QStringLiteral("セッション作成中…")});
        return;
    } else {
        lines << QStringLiteral("負荷テスト実行中...");
        m_pacer.Touch();
    }
    const QString elapsed = m_pacer.StartTick() > 0
                                ? QString::number(m_pacer.ElapsedSeconds()) + QStringLiteral("秒")
                                : QStringLiteral("0秒");
    lines << QStringLiteral("----------------------------") << QStringLiteral("経過時間         : ") + elapsed
          << QStringLiteral("接続セッション数 : ") + QString::number(m_pacer.DueCount())
          << QStringLiteral("  うち処理完了数 : ") + QString::number(FinishedCount());
    if (DBALocks())
        lines << QStringLiteral("ロック待ち時間 : ") + QString::number(m_lockWaitDelta) +
                     QStringLiteral("ミリ秒");
    lines << QStringLiteral("----------------------------");
    m_txtLog->BeginUpdate();
    m_txtLog->SetLines(lines);
    m_txtLog->EndUpdate();
}

void TfrmDBTest::ShowSystemStats()
{
    if (!DBAStats() || m_statsHidden)
        return;
    TfrmObject* owner = Owner();
    try {
        owner->ExecuteSQL(kGatherStop);
        m_lstStat->clear();
        m_qryStat->close();
        m_qryStat->setSQL(kSystemStats);
        m_qryStat->open();
        for (; !m_qryStat->eof(); m_qryStat->next()) {
            const QString name = m_qryStat->fields(0).asString();
            const QString description = StatDescription(name);
            if (description.isEmpty())
                continue;
            const QString pval1 = m_qryStat->fields(1).asString();
            QString value = m_qryStat->fields(2).asString();
            if (!pval1.isEmpty())
                value =
                    name == QLatin1String("CPUSPEEDNW") ? QString::number(qRound64(pval1.toDouble())) : pval1;
            new QTreeWidgetItem(m_lstStat, {name, value, description});
        }
        m_qryStat->close();
    } catch (const EDatabaseError&) {
        // The list keeps what it showed.
    }
}

QMenu* TfrmDBTest::popOutput() const
{
    return m_actOutput->menu();
}
