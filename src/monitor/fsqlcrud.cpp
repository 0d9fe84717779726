#include "monitor/fsqlcrud.h"

#include "browser/fobject.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "monitor/crudmatrix.h"
#include "monitor/indexadvicedb.h"
#include "monitor/tracereader.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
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
    : TqzTraceListForm(kCrudTitle, owner, QStringLiteral("SQLCRUD"),
                       "トレースデータを元に、テーブル別のSQL文を表示します。", QStringLiteral("TBLACCESS"))
{
    setObjectName(QStringLiteral("frmSQLCRUD"));
    setProperty("helpContext", kCrudHelpContext);
    BuildControls();
    FinishOpening();
}

void TfrmSQLCRUD::BuildControls()
{
    QLayout* bar = CommandRow(QStringLiteral("テーブルアクセス表(&O)"),
                              {Action(QStringLiteral("actExcel")), Action(QStringLiteral("actSQLCopy"))});

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("対象トレースファイル更新日時"), this));
    top->addWidget(dtpFromDate());
    top->addWidget(dtpFromTime());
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

    m_lstCRUD = NewStatementList(this, "lstCRUD",
                                 {QStringLiteral("テーブル名"), QStringLiteral("C"), QStringLiteral("R"),
                                  QStringLiteral("U"), QStringLiteral("D"), QStringLiteral("SQL")},
                                 kCrudSQLColumn, "popCRUD",
                                 {Action(QStringLiteral("actExplan")), Action(QStringLiteral("actSQLCopy"))});
    m_lstCRUD->setColumnWidth(0, 140);
    for (int column = 1; column <= 4; ++column) {
        m_lstCRUD->setColumnWidth(column, 30);
        m_lstCRUD->SetColumnAlignment(column, Qt::AlignCenter);
    }
    m_lstCRUD->setColumnWidth(kCrudSQLColumn, 800);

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
    const QString folder = DisplayFolder();
    const QDateTime threshold = Threshold();
    const TStatementFill fill(*this, true);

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
