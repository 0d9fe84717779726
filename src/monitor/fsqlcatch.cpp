#include "monitor/fsqlcatch.h"

#include "browser/fobject.h"
#include "common/qzprivilege.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "monitor/actionhints.h"
#include "monitor/findexadviser.h"
#include "monitor/ftraceexec.h"
#include "monitor/sqlhandover.h"
#include "monitor/statementlistoutput.h"
#include "monitor/tracefolder.h"
#include "monitor/tracemenu.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSplitter>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCatchTitle = QStringLiteral("SQLキャッチ");
constexpr int kCatchHelpContext = 51200;
constexpr int kCatchIcon = 105;
constexpr int kTraceReadIcon = 107;
constexpr int kCatchSerialColumn = 6;
constexpr int kCatchSQLColumn = 8;
constexpr int kTraceFileRole = Qt::UserRole + 1;

QString Seconds(qint64 microseconds, qint64 executions)
{
    return QString::asprintf("%.4f",
                             static_cast<double>(microseconds) / static_cast<double>(executions) / 1000000.0);
}

QString Average(qint64 total, qint64 executions)
{
    if (executions < 2)
        return QString::number(total) + QStringLiteral(".0");
    return QString::asprintf("%.1f", static_cast<double>(total) / static_cast<double>(executions));
}

// The statement list's column hints: the short text, then after "|" the long one.
const char* const kTraceColumnHints[] = {
    "SID|SQLを発行したセッションのIDを表示します。複数のセッションから実行されたSQLは、* が表示されます。",
    "実行回数|SQL を実行した回数を表示します。",
    "CPU時間(秒)|SQLの解析、実行、フェッチに費やした CPU時間の平均を秒数で表示します。",
    "経過時間(秒)|SQLの解析、実行、フェッチに費やした 経過時間の平均を秒数で表示します。",
    "物理読込数|物理読込みを行ったデータブロック総の平均を表示します。",
    "一貫モード読込数|一貫モードで取り出されたバッファ数の平均を表示します。",
    "現行モード読込数|現行モードで取り出されたバッファ数の平均を表示します。",
    "行数|SQLによって処理されたデータ行数の平均を表示します。",
    "SQL文|SQL文を表示します。"};

} // namespace

QStringList SQLCatchRowTexts(const TTraceItem& item)
{
    const qint64 executions = item.FExecCount < 2 ? 1 : item.FExecCount;
    return {item.FSID,
            QString::number(item.FExecCount),
            Seconds(item.FCPU, executions),
            Seconds(item.FElapsed, executions),
            Average(item.FDisk, item.FExecCount),
            Average(item.FQuery, item.FExecCount),
            Average(item.FCurrent, item.FExecCount),
            Average(item.FRows, item.FExecCount),
            item.FSQL};
}

TfrmSQLCatch* TfrmSQLCatch::ShowWindow(IObjectWindow* owner)
{
    return ShowTool<TfrmSQLCatch>(kCatchTitle, owner, kCatchIcon, QSize(900, 640));
}

TfrmSQLCatch::TfrmSQLCatch(IObjectWindow* owner)
    : TqzToolForm(kCatchTitle, owner, QStringLiteral("SQLCATCH"))
{
    setObjectName(QStringLiteral("frmSQLCatch"));
    setProperty("helpContext", kCatchHelpContext);
    BuildControls();
    SplitActionHints(*this);
    TqzForm::LoadWindowSize();
    if (owner && RecordedTraceFolder(owner->DatabaseName()).isEmpty())
        SelectTraceFolder(this, owner->DatabaseName());
}

void TfrmSQLCatch::BuildControls()
{
    QAction* actStartTrace = NewAction("actStartTrace", "開始(&S)", "トレースを開始します。", 105);
    QAction* actEndTrace = NewAction("actEndTrace", "停止(&E)", "トレースを終了します。", 42);
    QAction* actRefresh = NewAction("actRefresh", "表示(&V)", "トレース結果を表示します。", 16);
    QAction* actSelectFolder =
        NewAction("actSelectFolder", "選択(&D)",
                  "トレースフォルダ選択|トレースファイルが格納されているフォルダを選択します。", 17);
    QAction* actOutput = NewAction("actOutput", "出力(&P)", "表の結果を外部に出力します。", 18);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    QAction* actExplan =
        NewAction("actExplan", "実行計画(&P)",
                  "実行計画|トレース情報内で選択中のSQL文に対する実行計画を表示します。", 28);
    QAction* actSQLCopy =
        NewAction("actSQLCopy", "SQL文をコピー(&C)",
                  "SQL文をコピー|トレース情報内で選択中のSQL文を、クリップボードにコピーします。", 21);
    QAction* actIndexAdviser = NewAction(
        "actIndexAdviser", "インデックスアドバイザ(&I)",
        "インデックスアドバイザ|使用されているインデックスを調べ、最適なインデックスを作成します。", 120);
    QAction* actExcel = NewAction("actExcel", "Excel出力", "Excel出力|実行結果をEXCELに出力します。", -1);
    QAction* actCopy = NewAction("actCopy", "クリップボード出力",
                                 "クリップボード出力|実行結果をクリップボードにコピーします。", -1);
    connect(actStartTrace, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { TfrmTraceExec::ShowWindow(Owner(), 1); }); });
    connect(actEndTrace, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { TfrmTraceExec::ShowWindow(Owner(), 2); }); });
    connect(actRefresh, &QAction::triggered, this,
            [this, actRefresh] { RunCommand(this, [this, actRefresh] { Reload(actRefresh); }); });
    connect(actSelectFolder, &QAction::triggered, this, [this] {
        if (OwnerForm())
            SelectTraceFolder(this, OwnerForm()->DatabaseName());
    });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(actExplan, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actExplanExecute(); }); });
    connect(actSQLCopy, &QAction::triggered, this, [this] { actSQLCopyExecute(); });
    connect(actIndexAdviser, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actIndexAdviserExecute(); }); });
    connect(actExcel, &QAction::triggered, this, [this] {
        RunCommand(this, [this] { StatementListToExcel(this, *m_lstTrace, QStringLiteral("SQLCATCH")); });
    });
    connect(actCopy, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { StatementListToClipboard(*m_lstTrace); }); });

    m_popOutput = new QMenu(this);
    m_popOutput->setObjectName(QStringLiteral("popOutput"));
    m_popOutput->addActions({actExcel, actCopy});
    actOutput->setMenu(m_popOutput);

    QToolBar* tolCmd = CommandBar({actStartTrace, actEndTrace});
    tolCmd->addSeparator();
    tolCmd->addActions({actRefresh, actSelectFolder, actOutput, actExit});
    if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput))) {
        button->setObjectName(QStringLiteral("btnOutput"));
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel(), 1);

    // The session panel.
    auto* pnlSession = new QWidget(this);
    auto* sessionLayout = new QHBoxLayout(pnlSession);
    sessionLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QToolBar(pnlSession);
    buttons->setOrientation(Qt::Vertical);
    const auto sessionButton = [this, buttons](const char* name, const char* hint, int image, bool pressed) {
        auto* button = new QToolButton(buttons);
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setChecked(pressed);
        button->setToolTip(QString::fromUtf8(hint));
        button->setIcon(TqzImageList::instance().Icon(image));
        buttons->addWidget(button);
        connect(button, &QToolButton::clicked, this,
                [this, button] { RunCommand(this, [this, button] { SessionButtonClick(button); }); });
        return button;
    };
    m_btnUser = sessionButton("btnUser", "ユーザーセッションを表示.", 3, true);
    m_btnBG = sessionButton("btnBG", "バックグラウンドセッションを表示", 5, false);
    sessionLayout->addWidget(buttons);
    auto* sessionRight = new QVBoxLayout;
    auto* options = new QHBoxLayout;
    auto* dates = new QVBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("対象トレースファイル更新日時"), pnlSession));
    dates->addWidget(
        new QLabel(QStringLiteral("( セッションの初回トレース開始またはセッション切断時刻 )"), pnlSession));
    auto* dateRow = new QHBoxLayout;
    m_dtpFromDate = new QDateEdit(QDate::currentDate(), pnlSession);
    m_dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
    m_dtpFromDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_dtpFromTime = new QTimeEdit(QTime(0, 0), pnlSession);
    m_dtpFromTime->setObjectName(QStringLiteral("dtpFromTime"));
    m_dtpFromTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dateRow->addWidget(m_dtpFromDate);
    dateRow->addWidget(m_dtpFromTime);
    dateRow->addStretch(1);
    dates->addLayout(dateRow);
    options->addLayout(dates);
    auto* rdoTraceMode = new QGroupBox(QStringLiteral(" 表示対象 "), pnlSession);
    rdoTraceMode->setObjectName(QStringLiteral("rdoTraceMode"));
    auto* modeLayout = new QVBoxLayout(rdoTraceMode);
    m_rdoAll = new QRadioButton(QStringLiteral("全セッション"), rdoTraceMode);
    m_rdoChosen = new QRadioButton(QStringLiteral("指定セッション ( アクティブなセッションのみ指定可能 )"),
                                   rdoTraceMode);
    m_rdoAll->setChecked(true);
    modeLayout->addWidget(m_rdoAll);
    modeLayout->addWidget(m_rdoChosen);
    options->addWidget(rdoTraceMode);
    m_chkSummary = new QCheckBox(QStringLiteral("同一SQLの結果をまとめる"), pnlSession);
    m_chkSummary->setObjectName(QStringLiteral("chkSummary"));
    m_chkSummary->setChecked(true);
    options->addWidget(m_chkSummary);
    options->addStretch(1);
    sessionRight->addLayout(options);

    m_lstSession = new TqzListView(pnlSession);
    m_lstSession->setObjectName(QStringLiteral("lstSession"));
    m_lstSession->SetRowSelect(true);
    m_lstSession->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QStringList sessionColumns = {QStringLiteral("ｾｯｼｮﾝID"),  QStringLiteral("ユーザー"),
                                        QStringLiteral("スキーマ"), QStringLiteral("OSユーザー"),
                                        QStringLiteral("マシン名"), QStringLiteral("実行プログラム"),
                                        QStringLiteral("ｼﾘｱﾙNo.")};
    m_lstSession->setHeaderLabels(sessionColumns);
    const int sessionWidths[] = {100, 90, 90, 90, 100, 120, 70};
    for (int i = 0; i < sessionColumns.size(); ++i)
        m_lstSession->setColumnWidth(i, sessionWidths[i]);
    m_lstSession->SetColumnAlignment(kCatchSerialColumn, Qt::AlignRight | Qt::AlignVCenter);
    sessionRight->addWidget(m_lstSession, 1);
    sessionLayout->addLayout(sessionRight, 1);
    connect(m_rdoChosen, &QRadioButton::toggled, this, [this](bool chosen) {
        for (int i = 0; i < m_lstSession->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_lstSession->topLevelItem(i);
            if (chosen)
                item->setCheckState(0, Qt::Unchecked);
            else
                item->setData(0, Qt::CheckStateRole, QVariant());
        }
    });

    // The statement list.
    auto* pnlTrace = new QWidget(this);
    auto* traceLayout = new QHBoxLayout(pnlTrace);
    traceLayout->setContentsMargins(0, 0, 0, 0);
    auto* traceButtons = new QToolBar(pnlTrace);
    traceButtons->setOrientation(Qt::Vertical);
    traceButtons->addActions({actExplan, actSQLCopy});
    traceLayout->addWidget(traceButtons);
    m_lstTrace = new TqzListView(pnlTrace);
    m_lstTrace->setObjectName(QStringLiteral("lstTrace"));
    m_lstTrace->SetRowSelect(true);
    m_lstTrace->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstTrace->setHeaderLabels({QStringLiteral("SID"), QStringLiteral("COUNT"), QStringLiteral("CPU"),
                                 QStringLiteral("ELAPSED"), QStringLiteral("DISK"), QStringLiteral("QUERY"),
                                 QStringLiteral("CURRENT"), QStringLiteral("ROWS"), QStringLiteral("SQL")});
    m_lstTrace->setColumnWidth(0, 40);
    m_lstTrace->setColumnWidth(kCatchSQLColumn, 800);
    for (int i = 1; i < kCatchSQLColumn; ++i) {
        m_lstTrace->setColumnWidth(i, 70);
        m_lstTrace->SetColumnAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The list's hint follows the column under the mouse.
    m_lstTrace->viewport()->setMouseTracking(true);
    m_lstTrace->viewport()->installEventFilter(this);
    m_popTrace = new QMenu(this);
    m_popTrace->setObjectName(QStringLiteral("popTrace"));
    m_popTrace->addActions({actExplan, actSQLCopy, actIndexAdviser});
    AddTraceWindowMenu(*this, QStringLiteral("SQLキャッチ(&O)"), actStartTrace, actEndTrace, actRefresh,
                       actSelectFolder, {actSQLCopy});
    m_lstTrace->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstTrace, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popTrace->popup(m_lstTrace->viewport()->mapToGlobal(at)); });
    connect(m_lstTrace, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { actExplanExecute(); }); });
    connect(m_lstTrace, &QTreeWidget::itemSelectionChanged, this, &TfrmSQLCatch::UpdateActions);
    traceLayout->addWidget(m_lstTrace, 1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(pnlSession);
    splitter->addWidget(pnlTrace);
    splitter->setSizes({250, 300});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    UpdateActions();
}

void TfrmSQLCatch::lstTraceMouseMove(int x)
{
    // Columns laid end to end from 0; beyond the last one the hint stays as it is.
    int right = 0;
    for (int column = 0; column < m_lstTrace->columnCount(); ++column) {
        right += m_lstTrace->columnWidth(column);
        if (x < right) {
            const QString hint = QString::fromUtf8(kTraceColumnHints[std::min(column, kCatchSQLColumn)]);
            const qsizetype bar = hint.indexOf(QLatin1Char('|'));
            m_lstTrace->setToolTip(hint.left(bar));
            m_lstTrace->setStatusTip(hint.mid(bar + 1));
            return;
        }
    }
}

bool TfrmSQLCatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lstTrace->viewport() && event->type() == QEvent::MouseMove)
        lstTraceMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint().x());
    return TqzToolForm::eventFilter(watched, event);
}

void TfrmSQLCatch::UpdateActions()
{
    const bool selected = !m_lstTrace->selectedItems().isEmpty();
    const bool rows = m_lstTrace->topLevelItemCount() > 0;
    Action(QStringLiteral("actExplan"))->setEnabled(selected);
    Action(QStringLiteral("actSQLCopy"))->setEnabled(selected);
    Action(QStringLiteral("actOutput"))->setEnabled(rows);
    Action(QStringLiteral("actExcel"))->setEnabled(rows);
    Action(QStringLiteral("actCopy"))->setEnabled(rows);
}

void TfrmSQLCatch::SessionButtonClick(QToolButton* clicked)
{
    if (!m_btnUser->isChecked() && !m_btnBG->isChecked())
        clicked->setChecked(true);
    Reload(clicked);
}

void TfrmSQLCatch::Reload(QObject* sender)
{
    if (!Owner())
        return;
    const TqzSqlWaitCursor wait;
    ShowSessionList();
    if (sender != this && sender != m_btnUser && sender != m_btnBG)
        ShowTraceList();
}

void TfrmSQLCatch::ShowSessionList()
{
    QStringList ticked;
    for (int i = 0; i < m_lstSession->topLevelItemCount(); ++i)
        if (m_lstSession->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked << m_lstSession->topLevelItem(i)->text(0);
    QString sql = QStringLiteral("SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, "
                                 "SERIAL#, COMMAND FROM V$SESSION");
    if (!m_btnBG->isChecked())
        sql += QStringLiteral(" WHERE TYPE = 'USER'");
    else if (!m_btnUser->isChecked())
        sql += QStringLiteral(" WHERE TYPE = 'BACKGROUND'");
    const int ownSid = Owner()->MYSID();
    m_lstSession->setUpdatesEnabled(false);
    m_lstSession->clear();
    TqzQuery* query = nullptr;
    struct Restore
    {
        TfrmSQLCatch* w;
        TqzQuery*& q;
        ~Restore()
        {
            if (q)
                q->close();
            w->m_lstSession->Sort();
            w->m_lstSession->setUpdatesEnabled(true);
        }
    } restore{this, query};
    try {
        query = Owner()->OpenSQL(sql);
        for (; !query->eof(); query->next()) {
            const QString sid = QStringLiteral("%1").arg(query->fields(0).asString().toInt(), 8);
            auto* item = new QTreeWidgetItem(
                m_lstSession,
                {sid, query->fields(2).asString(), query->fields(3).asString(), query->fields(4).asString(),
                 query->fields(5).asString(),
                 QFileInfo(query->fields(6).asString().replace(QLatin1Char('\\'), QLatin1Char('/')))
                     .fileName(),
                 query->fields(7).asString()});
            if (m_rdoChosen->isChecked())
                item->setCheckState(0, ticked.contains(sid) ? Qt::Checked : Qt::Unchecked);
            if (sid.trimmed().toInt() == ownSid)
                for (int column = 0; column < item->columnCount(); ++column)
                    item->setForeground(column, QColor(Qt::blue));
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e, kPrivilegeNoSessions);
    }
}

void TfrmSQLCatch::ShowTraceList()
{
    TfrmObject* owner = Owner();
    const QString folder = TraceFolderForDisplay(this, owner->DatabaseName());
    for (int i = 0; i < m_lstSession->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lstSession->topLevelItem(i);
        item->setData(
            0, kTraceFileRole,
            owner->GetTraceFileName(item->text(0).trimmed().toInt(), item->text(kCatchSerialColumn).toInt()));
        item->setIcon(0, QIcon());
    }
    const QDateTime threshold(m_dtpFromDate->date(), m_dtpFromTime->time());
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    m_lstTrace->setUpdatesEnabled(false);
    struct Restore
    {
        TfrmSQLCatch* w;
        ~Restore()
        {
            w->m_lstTrace->setUpdatesEnabled(true);
            w->UpdateActions();
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } restore{this};
    m_lstTrace->clear();
    const QIcon read = TqzImageList::instance().Icon(kTraceReadIcon);
    TTraceList list;
    if (m_rdoAll->isChecked()) {
        for (const QString& file : TraceFilesSince(folder, threshold)) {
            ReadTraceCalls(file, threshold, m_chkSummary->isChecked(), list);
            for (int i = 0; i < m_lstSession->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = m_lstSession->topLevelItem(i);
                if (item->data(0, kTraceFileRole).toString() == file) {
                    item->setIcon(0, read);
                    break;
                }
            }
        }
    } else {
        for (int i = 0; i < m_lstSession->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_lstSession->topLevelItem(i);
            const QFileInfo file(item->data(0, kTraceFileRole).toString());
            if (item->checkState(0) != Qt::Checked || !file.exists() || file.lastModified() < threshold)
                continue;
            ReadTraceCalls(file.filePath(), threshold, m_chkSummary->isChecked(), list);
            item->setIcon(0, read);
        }
    }
    for (int i = 0; i < list.Count(); ++i) {
        if (IsEscapePressed()) {
            ShowMessageBox(QStringLiteral("処理を中断します。"), MB_OK | MB_ICONWARNING);
            Abort();
        }
        TTraceItem item;
        item.FSQL = list.GetSQL(i);
        item.FSID = list.GetSID(i);
        item.FExecCount = list.GetExecCount(i);
        item.FCPU = list.GetCPU(i);
        item.FElapsed = list.GetElapsed(i);
        item.FDisk = list.GetDisk(i);
        item.FQuery = list.GetQuery(i);
        item.FCurrent = list.GetCurrent(i);
        item.FRows = list.GetRows(i);
        new QTreeWidgetItem(m_lstTrace, SQLCatchRowTexts(item));
    }
}

QString TfrmSQLCatch::SelectedSQL() const
{
    const QList<QTreeWidgetItem*> selected = m_lstTrace->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(kCatchSQLColumn);
}

void TfrmSQLCatch::actExplanExecute()
{
    const QString sql = SelectedSQL();
    if (!sql.isEmpty() && OwnerForm())
        OpenSQLWindowWithPlan(*this, sql);
}

void TfrmSQLCatch::actSQLCopyExecute()
{
    const QString sql = SelectedSQL();
    if (!sql.isEmpty())
        QApplication::clipboard()->setText(sql);
}

void TfrmSQLCatch::actIndexAdviserExecute()
{
    const QString sql = SelectedSQL();
    if (sql.isEmpty() || !OwnerForm())
        return;
    SelectOwnerConnection();
    TfrmIndexAdviser* adviser = TfrmIndexAdviser::Create(OwnerForm());
    if (!adviser)
        return;
    adviser->txtSQL()->SetText(sql);
    adviser->actExecExecute();
}
