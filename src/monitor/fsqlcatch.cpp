#include "monitor/fsqlcatch.h"

#include "browser/fobject.h"
#include "common/qzprivilege.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "monitor/findexadviser.h"
#include "monitor/sessionkind.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCatchTitle = QStringLiteral("SQLキャッチ");
constexpr int kCatchHelpContext = 51200;
constexpr int kCatchIcon = 105;
constexpr int kTraceReadIcon = 107;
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
    : TqzTraceListForm(kCatchTitle, owner, QStringLiteral("SQLCATCH"), "トレース結果を表示します。",
                       QStringLiteral("SQLCATCH"))
{
    setObjectName(QStringLiteral("frmSQLCatch"));
    setProperty("helpContext", kCatchHelpContext);
    BuildControls();
    FinishOpening();
}

void TfrmSQLCatch::BuildControls()
{
    QAction* actIndexAdviser = NewAction(
        "actIndexAdviser", "インデックスアドバイザ(&I)",
        "インデックスアドバイザ|使用されているインデックスを調べ、最適なインデックスを作成します。", 120);
    connect(actIndexAdviser, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actIndexAdviserExecute(); }); });
    QAction* actExplan = Action(QStringLiteral("actExplan"));
    QAction* actSQLCopy = Action(QStringLiteral("actSQLCopy"));
    QLayout* bar = CommandRow(QStringLiteral("SQLキャッチ(&O)"), {actSQLCopy});

    // The session panel.
    auto* pnlSession = new QWidget(this);
    auto* sessionLayout = new QHBoxLayout(pnlSession);
    sessionLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QToolBar(pnlSession);
    buttons->setOrientation(Qt::Vertical);
    m_sessionKind.Add(*buttons, "ユーザーセッションを表示.", 5, this,
                      [this](QToolButton* clicked) { Reload(clicked); });
    sessionLayout->addWidget(buttons);
    auto* sessionRight = new QVBoxLayout;
    auto* options = new QHBoxLayout;
    auto* dates = new QVBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("対象トレースファイル更新日時"), pnlSession));
    dates->addWidget(
        new QLabel(QStringLiteral("( セッションの初回トレース開始またはセッション切断時刻 )"), pnlSession));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dtpFromDate());
    dateRow->addWidget(dtpFromTime());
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
    SetSessionListColumns(*m_lstSession);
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
    m_lstTrace = NewStatementList(pnlTrace, "lstTrace",
                                  {QStringLiteral("SID"), QStringLiteral("COUNT"), QStringLiteral("CPU"),
                                   QStringLiteral("ELAPSED"), QStringLiteral("DISK"), QStringLiteral("QUERY"),
                                   QStringLiteral("CURRENT"), QStringLiteral("ROWS"), QStringLiteral("SQL")},
                                  kCatchSQLColumn, "popTrace", {actExplan, actSQLCopy, actIndexAdviser});
    m_lstTrace->setColumnWidth(0, 40);
    m_lstTrace->setColumnWidth(kCatchSQLColumn, 800);
    for (int i = 1; i < kCatchSQLColumn; ++i) {
        m_lstTrace->setColumnWidth(i, 70);
        m_lstTrace->SetColumnAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The list's hint follows the column under the mouse.
    m_lstTrace->viewport()->setMouseTracking(true);
    m_lstTrace->viewport()->installEventFilter(this);
    traceLayout->addWidget(m_lstTrace, 1);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(pnlSession);
    splitter->addWidget(pnlTrace);
    splitter->setSizes({250, 300});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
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
    return TqzTraceListForm::eventFilter(watched, event);
}

void TfrmSQLCatch::Reload(QObject* sender)
{
    if (!Owner())
        return;
    const TqzSqlWaitCursor wait;
    ShowSessionList();
    if (sender != this && sender != m_sessionKind.User && sender != m_sessionKind.BG)
        ShowTraceList();
}

void TfrmSQLCatch::ShowSessionList()
{
    QStringList ticked;
    for (int i = 0; i < m_lstSession->topLevelItemCount(); ++i)
        if (m_lstSession->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked << m_lstSession->topLevelItem(i)->text(0);
    FillSessionList(
        *m_lstSession, m_sessionKind, Owner()->MYSID(),
        [this](const QString& sql) { return Owner()->OpenSQL(sql); },
        [this, &ticked](QTreeWidgetItem& row) {
            if (m_rdoChosen->isChecked())
                row.setCheckState(0, ticked.contains(row.text(0)) ? Qt::Checked : Qt::Unchecked);
        },
        kPrivilegeNoSessions);
}

void TfrmSQLCatch::ShowTraceList()
{
    TfrmObject* owner = Owner();
    const QString folder = DisplayFolder();
    for (int i = 0; i < m_lstSession->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lstSession->topLevelItem(i);
        item->setData(0, kTraceFileRole,
                      owner->GetTraceFileName(item->text(0).trimmed().toInt(),
                                              item->text(kSessionSerialColumn).toInt()));
        item->setIcon(0, QIcon());
    }
    const QDateTime threshold = Threshold();
    const TStatementFill fill(*this, false);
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
