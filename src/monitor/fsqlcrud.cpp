#include "monitor/fsqlcrud.h"

#include "browser/fobject.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "monitor/actionhints.h"
#include "monitor/crudmatrix.h"
#include "monitor/ftraceexec.h"
#include "monitor/indexadvicedb.h"
#include "monitor/sqlhandover.h"
#include "monitor/statementlistoutput.h"
#include "monitor/tracefolder.h"
#include "monitor/tracemenu.h"
#include "monitor/tracereader.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzwinreg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCrudTitle = QStringLiteral("テーブルアクセス表");
constexpr int kCrudHelpContext = 51300;
constexpr int kCrudIcon = 106;
constexpr int kCrudSQLColumn = 5;

} // namespace

TfrmSQLCRUD* TfrmSQLCRUD::ShowWindow(IObjectWindow* owner)
{
    return ShowTool<TfrmSQLCRUD>(kCrudTitle, owner, kCrudIcon, QSize(900, 600));
}

TfrmSQLCRUD::TfrmSQLCRUD(IObjectWindow* owner)
    : TqzToolForm(kCrudTitle, owner, QStringLiteral("SQLCRUD"))
{
    setObjectName(QStringLiteral("frmSQLCRUD"));
    setProperty("helpContext", kCrudHelpContext);
    BuildControls();
    SplitActionHints(*this);
    TqzForm::LoadWindowSize();
    if (owner && RecordedTraceFolder(owner->DatabaseName()).isEmpty())
        SelectTraceFolder(this, owner->DatabaseName());
}

void TfrmSQLCRUD::BuildControls()
{
    QAction* actStartTrace = NewAction("actStartTrace", "開始(&S)", "トレースを開始します。", 105);
    QAction* actEndTrace = NewAction("actEndTrace", "停止(&E)", "トレースを終了します。", 42);
    QAction* actRefresh =
        NewAction("actRefresh", "表示(&V)", "トレースデータを元に、テーブル別のSQL文を表示します。", 16);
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
        if (Owner())
            SelectTraceFolder(this, Owner()->DatabaseName());
    });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(actExplan, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actExplanExecute(); }); });
    connect(actSQLCopy, &QAction::triggered, this, [this] { actSQLCopyExecute(); });
    connect(actExcel, &QAction::triggered, this, [this] {
        RunCommand(this, [this] { StatementListToExcel(this, *m_lstCRUD, QStringLiteral("TBLACCESS")); });
    });
    connect(actCopy, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { StatementListToClipboard(*m_lstCRUD); }); });

    m_popOutput = new QMenu(this);
    m_popOutput->setObjectName(QStringLiteral("popOutput"));
    m_popOutput->addActions({actExcel, actCopy});
    actOutput->setMenu(m_popOutput);
    connect(actOutput, &QAction::triggered, this, [this] {
        if (auto* button = findChild<QToolButton*>(QStringLiteral("btnOutput")))
            button->showMenu();
    });

    QToolBar* tolCmd = CommandBar({actStartTrace, actEndTrace});
    tolCmd->addSeparator();
    tolCmd->addAction(actRefresh);
    tolCmd->addAction(actSelectFolder);
    tolCmd->addAction(actOutput);
    tolCmd->addAction(actExit);
    if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput))) {
        button->setObjectName(QStringLiteral("btnOutput"));
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel(), 1);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("対象トレースファイル更新日時"), this));
    m_dtpFromDate = new QDateEdit(QDate::currentDate(), this);
    m_dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
    m_dtpFromDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_dtpFromTime = new QTimeEdit(QTime(0, 0), this);
    m_dtpFromTime->setObjectName(QStringLiteral("dtpFromTime"));
    m_dtpFromTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    top->addWidget(m_dtpFromDate);
    top->addWidget(m_dtpFromTime);
    top->addWidget(
        new QLabel(QStringLiteral("( セッションの初回トレース開始またはセッション切断時刻 )"), this));
    m_chkPerseSQL = new QCheckBox(QStringLiteral("固定の数値・文字列情報を無視する"), this);
    m_chkPerseSQL->setObjectName(QStringLiteral("chkPerseSQL"));
    m_chkPerseSQL->setChecked(true);
    top->addWidget(m_chkPerseSQL);
    top->addStretch(1);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("所有者"), left));
    m_cmbOwner = new QComboBox(left);
    m_cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    m_cmbOwner->setMaxVisibleItems(20);
    connect(m_cmbOwner, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { cmbOwnerSelect(); }); });
    leftLayout->addWidget(m_cmbOwner);
    m_lstTable = new QListWidget(left);
    m_lstTable->setObjectName(QStringLiteral("lstTable"));
    leftLayout->addWidget(m_lstTable, 1);

    m_lstCRUD = new TqzListView(this);
    m_lstCRUD->setObjectName(QStringLiteral("lstCRUD"));
    m_lstCRUD->SetRowSelect(true);
    m_lstCRUD->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstCRUD->setHeaderLabels({QStringLiteral("テーブル名"), QStringLiteral("C"), QStringLiteral("R"),
                                QStringLiteral("U"), QStringLiteral("D"), QStringLiteral("SQL")});
    m_lstCRUD->setColumnWidth(0, 140);
    for (int column = 1; column <= 4; ++column) {
        m_lstCRUD->setColumnWidth(column, 30);
        m_lstCRUD->SetColumnAlignment(column, Qt::AlignCenter);
    }
    m_lstCRUD->setColumnWidth(kCrudSQLColumn, 800);
    m_popCRUD = new QMenu(this);
    m_popCRUD->setObjectName(QStringLiteral("popCRUD"));
    m_popCRUD->addActions({actExplan, actSQLCopy});
    AddTraceWindowMenu(*this, QStringLiteral("テーブルアクセス表(&O)"), actStartTrace, actEndTrace,
                       actRefresh, actSelectFolder, {actExcel, actSQLCopy});
    m_lstCRUD->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstCRUD, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popCRUD->popup(m_lstCRUD->viewport()->mapToGlobal(at)); });
    connect(m_lstCRUD, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { actExplanExecute(); }); });
    connect(m_lstCRUD, &QTreeWidget::itemSelectionChanged, this, &TfrmSQLCRUD::UpdateActions);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(m_lstCRUD);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 600});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    UpdateActions();
}

void TfrmSQLCRUD::UpdateActions()
{
    const bool selected = !m_lstCRUD->selectedItems().isEmpty();
    const bool rows = m_lstCRUD->topLevelItemCount() > 0;
    Action(QStringLiteral("actExplan"))->setEnabled(selected);
    Action(QStringLiteral("actSQLCopy"))->setEnabled(selected);
    Action(QStringLiteral("actOutput"))->setEnabled(rows);
    Action(QStringLiteral("actExcel"))->setEnabled(rows);
    Action(QStringLiteral("actCopy"))->setEnabled(rows);
}

void TfrmSQLCRUD::Reload(QObject* sender)
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    if (sender == this) {
        // The connection changed: its users and the logged-on user's tables.
        QStringList users;
        owner->GetUser(users, false);
        users.sort();
        m_cmbOwner->clear();
        m_cmbOwner->addItems(users);
        m_cmbOwner->setCurrentIndex(static_cast<int>(users.indexOf(owner->UserName())));
        cmbOwnerSelect();
        return;
    }
    bool ticked = false;
    for (int i = 0; i < m_lstTable->count(); ++i)
        ticked = ticked || m_lstTable->item(i)->checkState() == Qt::Checked;
    if (!ticked) {
        ShowMessageBox(QStringLiteral("対象テーブルを選択して下さい。"), MB_OK | MB_ICONWARNING);
        Abort();
    }
    const TqzSqlWaitCursor wait;
    ShowCRUDList();
}

void TfrmSQLCRUD::cmbOwnerSelect()
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    QStringList tables;
    owner->GetObject(tables, m_cmbOwner->currentText(), QStringLiteral("TABLE"));
    m_lstTable->clear();
    tables.prepend(QStringLiteral("*"));
    for (const QString& table : tables) {
        auto* item = new QListWidgetItem(table, m_lstTable);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_lstTable->count() == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmSQLCRUD::ShowCRUDList()
{
    TfrmObject* owner = Owner();
    const QString folder = TraceFolderForDisplay(this, owner->DatabaseName());
    const QDateTime threshold(m_dtpFromDate->date(), m_dtpFromTime->time());
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    m_lstCRUD->setUpdatesEnabled(false);
    struct Restore
    {
        TfrmSQLCRUD* w;
        ~Restore()
        {
            w->m_lstCRUD->Sort();
            w->m_lstCRUD->setUpdatesEnabled(true);
            w->UpdateActions();
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } restore{this};
    m_lstCRUD->clear();

    QStringList texts;
    for (const QString& file : TraceFilesSince(folder, threshold))
        ReadTraceStatements(file, threshold, m_chkPerseSQL->isChecked(), texts);

    std::optional<QStringList> filter;
    if (m_lstTable->count() > 0 && m_lstTable->item(0)->checkState() != Qt::Checked) {
        filter = QStringList();
        for (int i = 1; i < m_lstTable->count(); ++i)
            if (m_lstTable->item(i)->checkState() == Qt::Checked)
                filter->append(m_lstTable->item(i)->text());
    }
    TCrudClassifier classifier(m_cmbOwner->currentText(), filter);
    for (const QString& text : texts) {
        if (IsEscapePressed()) {
            ShowMessageBox(QStringLiteral("処理を中断します。"), MB_OK | MB_ICONWARNING);
            Abort();
        }
        std::vector<TCrudRow> rows;
        if (!AddCrudRowsOfStatement(*owner, text, classifier, rows)) {
            ShowMessageBox(PlanTableUnusableMessage(), MB_OK | MB_ICONWARNING);
            Abort();
        }
        for (const TCrudRow& row : rows)
            new QTreeWidgetItem(m_lstCRUD, {row.Table, row.C, row.R, row.U, row.D, row.SQL});
    }
}

QString TfrmSQLCRUD::SelectedSQL() const
{
    const QList<QTreeWidgetItem*> selected = m_lstCRUD->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(kCrudSQLColumn);
}

void TfrmSQLCRUD::actExplanExecute()
{
    const QString sql = SelectedSQL();
    if (!sql.isEmpty() && Owner())
        OpenSQLWindowWithPlan(*this, sql);
}

void TfrmSQLCRUD::actSQLCopyExecute()
{
    const QString sql = SelectedSQL();
    if (!sql.isEmpty())
        QApplication::clipboard()->setText(sql);
}
