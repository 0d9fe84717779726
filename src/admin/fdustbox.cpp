#include "admin/fdustbox.h"

#include "browser/fobject.h"
#include "common/qzlistfill.h"
#include "common/qzobjtype.h"
#include "common/qzprivilege.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kDustBoxTitle = QStringLiteral("ごみ箱");
constexpr int kDustBoxHelpContext = 51500;
constexpr int kWindowIcon = 111;

constexpr int kOwnerColumn = 1;
constexpr int kBinNameColumn = 2;

// A name in the bin ("BIN$...==$0") enclosed in double quotes whatever it holds.
QString QuotedBinName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

TfrmDustBox* TfrmDustBox::ShowWindow(IObjectWindow* owner)
{
    return ShowTool<TfrmDustBox>(kDustBoxTitle, owner, kWindowIcon, QSize());
}

TfrmDustBox::TfrmDustBox(IObjectWindow* owner)
    : TqzToolForm(kDustBoxTitle, owner, QStringLiteral("DUSTBOX"))
{
    setObjectName(QStringLiteral("frmDustBox"));
    setProperty("helpContext", kDustBoxHelpContext);
    BuildControls();
    m_qryDustBox = CreateQuery();
    m_qryDustBox->setObjectName(QStringLiteral("qryDustBox"));
    TqzForm::LoadWindowSize();
}

void TfrmDustBox::BuildControls()
{
    m_actRefresh = NewAction("actRefresh", "最新(&R)", "ごみ箱の内容を最新の状態に変更します。", 16);
    m_actFlashBack =
        NewAction("actFlashBack", "復元(&U)", "ごみ箱内のオブジェクトを元の状態に復元します。", 19);
    m_actPurge = NewAction("actPurge", "削除(&D)", "ごみ箱内のオブジェクトを削除します。", 41);
    m_actAllPurge =
        NewAction("actAllPurge", "ごみ箱を空にする(&B)", "ごみ箱内のオブジェクトをすべて削除します。", -1);
    m_actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    connect(m_actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(m_actFlashBack, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actFlashBackExecute(); }); });
    connect(m_actPurge, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actPurgeExecute(); }); });
    connect(m_actAllPurge, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actAllPurgeExecute(); }); });
    connect(m_actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    QToolBar* tolCmd = CommandBar({m_actRefresh, m_actFlashBack, m_actPurge, m_actExit});
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel(), 1);

    m_popDustBox = new QMenu(this);
    m_popDustBox->setObjectName(QStringLiteral("popDustBox"));
    m_popDustBox->addActions({m_actFlashBack, m_actPurge});
    m_popDustBox->addSeparator();
    m_popDustBox->addAction(m_actAllPurge);

    m_lstDustBox = new TqzListView(this);
    m_lstDustBox->setObjectName(QStringLiteral("lstDustBox"));
    m_lstDustBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstDustBox->SetRowSelect(true);
    m_lstDustBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstDustBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstDustBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popDustBox->popup(m_lstDustBox->viewport()->mapToGlobal(at)); });
    connect(m_lstDustBox, &QTreeWidget::itemSelectionChanged, this, &TfrmDustBox::UpdateActions);
    struct Column
    {
        const char* Caption;
        int Width;
    };
    static const Column columns[] = {
        {"オブジェクト名", 140},   {"所有者", 120},   {"現在の名前", 120}, {"操作", 80},
        {"タイプ", 100},           {"表領域名", 120}, {"作成日", 160},     {"削除日", 160},
        {"パーティション名", 120}, {"復元", 50},      {"削除", 50},        {"ブロック数", 80}};
    QStringList headers;
    for (const Column& column : columns)
        headers << QString::fromUtf8(column.Caption);
    m_lstDustBox->setHeaderLabels(headers);
    for (int i = 0; i < headers.size(); ++i)
        m_lstDustBox->setColumnWidth(i, columns[i].Width);
    m_lstDustBox->SetColumnAlignment(headers.size() - 1, Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_lstDustBox, 1);
    UpdateActions();
}

int TfrmDustBox::FirstSelectedIcon() const
{
    for (int i = 0; i < m_lstDustBox->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = m_lstDustBox->topLevelItem(i); item->isSelected())
            return item->data(0, Qt::UserRole).toInt();
    return -1;
}

void TfrmDustBox::UpdateActions()
{
    const int first = FirstSelectedIcon();
    m_actFlashBack->setEnabled(first == otTable);
    m_actPurge->setEnabled(first == otTable || first == otIndex);
    m_actAllPurge->setEnabled(m_lstDustBox->topLevelItemCount() > 0);
}

void TfrmDustBox::Reload(QObject* /*sender*/)
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    const TqzSqlWaitCursor wait;
    UpdateCaption();
    const QString from = owner->DBAMODE() ? QStringLiteral("OWNER") : QStringLiteral("'' OWNER");
    const QString sql =
        QStringLiteral("SELECT ORIGINAL_NAME, ") + from +
        QStringLiteral(", OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, DROPTIME, "
                       "PARTITION_NAME, CAN_UNDROP, CAN_PURGE, SPACE FROM ") +
        (owner->DBAMODE() ? QStringLiteral("DBA_RECYCLEBIN") : QStringLiteral("USER_RECYCLEBIN"));
    struct Restore
    {
        TfrmDustBox* w;
        ~Restore()
        {
            w->m_lstDustBox->Sort();
            w->UpdateActions();
        }
    } restore{this};
    TqzListFill fill(m_lstDustBox, m_qryDustBox);
    m_lstDustBox->clear();
    const QString logonUser = owner->UserName().toUpper();
    try {
        m_qryDustBox->setSQL(sql);
        for (m_qryDustBox->open(); !m_qryDustBox->eof(); m_qryDustBox->next()) {
            auto* item = new QTreeWidgetItem(m_lstDustBox);
            for (int i = 0; i < m_qryDustBox->fieldCount(); ++i)
                item->setText(i, m_qryDustBox->fields(i).asString());
            if (item->text(kOwnerColumn).isEmpty())
                item->setText(kOwnerColumn, logonUser);
            const int icon = GetObjectTypeCode(item->text(4));
            item->setData(0, Qt::UserRole, icon);
            if (icon >= 0)
                item->setIcon(0, TqzImageList::instance().Icon(icon));
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
    }
}

void TfrmDustBox::actFlashBackExecute()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner || FirstSelectedIcon() != otTable)
        return;
    if (ShowMessageBox(QStringLiteral("オブジェクトを復元しますか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // By the name in the bin: among several dropped tables of one name, the selected one
    // comes back. The items stay selected; a failure ends the walk without a reload.
    for (QTreeWidgetItem* item : m_lstDustBox->selectedItems()) {
        if (IsEscapePressed())
            break;
        m_lstDustBox->scrollToItem(item);
        if (item->data(0, Qt::UserRole).toInt() != otTable)
            continue;
        owner->ExecuteSQL(QStringLiteral("FLASHBACK TABLE ") + QuoteIdentifier(item->text(kOwnerColumn)) +
                          QLatin1Char('.') + QuotedBinName(item->text(kBinNameColumn)) +
                          QStringLiteral(" TO BEFORE DROP"));
    }
    Reload(this);
    ShowMessageBox(QStringLiteral("オブジェクトが復元されました。"), MB_OK | MB_ICONINFORMATION);
}

void TfrmDustBox::actPurgeExecute()
{
    IObjectWindow* owner = OwnerForm();
    const int first = FirstSelectedIcon();
    if (!owner || (first != otTable && first != otIndex))
        return;
    if (ShowMessageBox(QStringLiteral("オブジェクトをごみ箱から削除しますか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    for (QTreeWidgetItem* item : m_lstDustBox->selectedItems()) {
        if (IsEscapePressed())
            break;
        m_lstDustBox->scrollToItem(item);
        const int type = item->data(0, Qt::UserRole).toInt();
        if (type != otTable && type != otIndex)
            continue;
        owner->ExecuteSQL(
            (type == otTable ? QStringLiteral("PURGE TABLE ") : QStringLiteral("PURGE INDEX ")) +
            QuoteIdentifier(item->text(kOwnerColumn)) + QLatin1Char('.') +
            QuotedBinName(item->text(kBinNameColumn)));
    }
    Reload(this);
    ShowMessageBox(QStringLiteral("オブジェクトが削除されました。"), MB_OK | MB_ICONINFORMATION);
}

void TfrmDustBox::actAllPurgeExecute()
{
    TfrmObject* owner = Owner();
    if (!owner || m_lstDustBox->topLevelItemCount() == 0)
        return;
    if (ShowMessageBox(QStringLiteral("ごみ箱にあるオブジェクトをすべて削除します。よろしいですか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    const QString mode = owner->dbsMain()->param(QStringLiteral("AuthMode"));
    const bool privileged = mode.compare(QLatin1String("SysDBA"), Qt::CaseInsensitive) == 0 ||
                            mode.compare(QLatin1String("SysOper"), Qt::CaseInsensitive) == 0;
    // The statement empties the session user's own bin, or every bin on a SYSDBA or SYSOPER
    // session: the entries it purged are counted in the bin it empties.
    const QString bin = privileged ? QStringLiteral("DBA_RECYCLEBIN") : QStringLiteral("USER_RECYCLEBIN");
    const auto entries = [owner, &bin] {
        TqzQuery* query = owner->OpenSQLWithParams(QStringLiteral("SELECT COUNT(*) FROM ") + bin, {});
        const int count = query->eof() ? 0 : static_cast<int>(query->fields(0).asInteger());
        query->close();
        return count;
    };
    const int before = entries();
    owner->ExecuteSQL(privileged ? QStringLiteral("PURGE DBA_RECYCLEBIN")
                                 : QStringLiteral("PURGE RECYCLEBIN"));
    const int purged = before - entries();
    Reload(this);
    QString message = FormatText(QStringLiteral("%d 件のオブジェクトがごみ箱から削除されました。"), {purged});
    const int left = m_lstDustBox->topLevelItemCount();
    if (left > 0)
        message += FormatText(QStringLiteral("\r\n他のユーザーのオブジェクト %d 件はごみ箱に残っています。"),
                              {left});
    ShowMessageBox(message, MB_OK | MB_ICONINFORMATION);
}
