#include "editors/table/rgrant.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "editors/table/framehost.h"
#include "editors/table/grantmarks.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/qzchklst.h"
#include "shell/qzcomctrls.h"
#include "shell/qzforms.h"
#include "shell/qzimages.h"
#include "shell/qzmessages.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kGrantQueryDba = QStringLiteral(
    "SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
const QString kGrantQueryAll = QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS WHERE "
                                              "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME");

constexpr int kPrivilegeColumnWidth = 90;
constexpr int kUserColumnWidth = 200;

} // namespace

TfraGrant::TfraGrant(QWidget* parent)
    : QFrame(parent)
    , m_qryGrant(new TqzQuery(this))
{
    setObjectName(QStringLiteral("fraGrant"));
    CreateControls();
}

TfraGrant::~TfraGrant() = default;

void TfraGrant::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* panelTop = new QWidget(this);
    auto* top = new QHBoxLayout(panelTop);
    top->setContentsMargins(4, 4, 4, 0);

    auto* showMode = new QGroupBox(QStringLiteral(" 表示対象 "), panelTop);
    auto* modes = new QVBoxLayout(showMode);
    m_showModeButtons = new QButtonGroup(showMode);
    const QStringList captions{QStringLiteral("権限付与済みのユーザーのみ表示"),
                               QStringLiteral("全てのユーザーを表示")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), showMode);
        m_showModeButtons->addButton(button, i);
        modes->addWidget(button);
    }
    modes->addStretch(1);
    m_showModeButtons->button(0)->setChecked(true);
    top->addWidget(showMode);

    auto* grantOption = new QGroupBox(QStringLiteral(" 選択したユーザーの権限 / GRANT OPTION "), panelTop);
    auto* options = new QVBoxLayout(grantOption);
    m_chkGrant = new TqzCheckListBox(grantOption);
    m_chkGrant->SetAllowGrayed(false);
    m_chkGrant->setEnabled(false);
    m_chkGrant->setMinimumHeight(136);
    options->addWidget(m_chkGrant);
    top->addWidget(grantOption, 1);
    layout->addWidget(panelTop);

    auto* comment = new QLabel(QStringLiteral("　* : 権限付与済　G : GRANT OPTION　"), this);
    comment->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(comment);

    m_lstGrant = new TqzListView(this);
    m_lstGrant->SetViewStyle(TListViewStyle::Report);
    m_lstGrant->SetRowSelect(true);
    m_lstGrant->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstGrant->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstGrant->setIconSize(QSize(16, 16));
    m_lstGrant->setColumnCount(1);
    m_lstGrant->setHeaderLabels({QStringLiteral("ユーザー名")});
    m_lstGrant->setColumnWidth(0, kUserColumnWidth);
    layout->addWidget(m_lstGrant, 1);

    connect(m_showModeButtons, &QButtonGroup::idClicked, this, [this] { rdoShowModeClick(); });
    connect(m_lstGrant, &QTreeWidget::itemSelectionChanged, this, [this] {
        lstGrantSelectItem(m_lstGrant->currentItem(), !m_lstGrant->selectedItems().isEmpty());
    });
    connect(m_chkGrant, &TqzCheckListBox::ClickCheckL, this, &TfraGrant::chkGrantClick);
    connect(m_chkGrant, &TqzCheckListBox::ClickCheckR, this, &TfraGrant::chkGrantClick);
}

int TfraGrant::ShowMode() const
{
    return m_showModeButtons->checkedId() == 1 ? 1 : 0;
}

int TfraGrant::PrivilegeCount() const
{
    return m_lstGrant->columnCount() - 1;
}

void TfraGrant::PrepareColumns(int objectType)
{
    const QList<TqzGrantPrivilege> privileges = GrantPrivilegesOf(objectType);
    QStringList labels{m_lstGrant->headerItem()->text(0)};
    for (const TqzGrantPrivilege& privilege : privileges) {
        labels << privilege.Name;
        m_chkGrant->addItem(privilege.Caption);
    }
    m_lstGrant->setUpdatesEnabled(false);
    m_lstGrant->setColumnCount(static_cast<int>(labels.size()));
    m_lstGrant->setHeaderLabels(labels);
    for (int column = 1; column < labels.size(); ++column) {
        m_lstGrant->setColumnWidth(column, kPrivilegeColumnWidth);
        m_lstGrant->SetColumnAlignment(column, Qt::AlignHCenter);
    }
    m_lstGrant->setUpdatesEnabled(true);
}

void TfraGrant::ShowData(const QString& Schema, const QString& ObjName)
{
    TqzForm* host = FrameHostForm(this);
    TfrmObject* ownerForm = FrameObjectWindow(host);
    if (!host || !ownerForm)
        return;
    FOwnerForm = ownerForm;
    FSchema = Schema;
    FObjName = ObjName;
    if (FObjType == 0) {
        FObjType = host->ObjType();
        PrepareColumns(FObjType);
    }

    QString remembered;
    if (QTreeWidgetItem* focused = m_lstGrant->currentItem())
        remembered = focused->text(0);

    // Whatever happens while reading, the list ends up drawn again with the grantee that was
    // focused before selected, as far as it is still listed.
    struct TFinish
    {
        TfraGrant* frame;
        QString remembered;
        ~TFinish()
        {
            TqzListView* list = frame->m_lstGrant;
            QTreeWidgetItem* found = nullptr;
            if (!remembered.trimmed().isEmpty())
                for (int i = 0; i < list->topLevelItemCount() && !found; ++i)
                    if (list->topLevelItem(i)->text(0) == remembered)
                        found = list->topLevelItem(i);
            if (found) {
                list->setCurrentItem(found);
                list->scrollToItem(found);
            } else {
                list->clearSelection();
                frame->lstGrantSelectItem(nullptr, false);
            }
            list->setUpdatesEnabled(true);
        }
    } finish{this, remembered};

    m_lstGrant->setUpdatesEnabled(false);
    m_lstGrant->clear();
    FillGrantees();
    ReadGrants(PrepareGrantQuery());
    if (ShowMode() == 0)
        for (int i = m_lstGrant->topLevelItemCount() - 1; i >= 0; --i)
            if (m_lstGrant->topLevelItem(i)->data(0, kStateRole).toInt() != 1)
                delete m_lstGrant->takeTopLevelItem(i);
}

void TfraGrant::FillGrantees()
{
    const QString loginUser = FOwnerForm->UserName();
    const int columns = m_lstGrant->columnCount();
    const TqzImageList& images = TqzImageList::instance();
    const auto add = [&](const QString& name, int image) {
        auto* item = new QTreeWidgetItem(m_lstGrant);
        item->setText(0, name);
        item->setIcon(0, images.Icon(image));
        item->setData(0, kImageRole, image);
        for (int column = 1; column < columns; ++column)
            item->setText(column, QString());
    };
    QStringList users;
    FOwnerForm->GetUser(users, true);
    for (const QString& user : users)
        add(user, user == loginUser ? otLoginUser : otUser);
    QStringList roles;
    FOwnerForm->GetRole(roles);
    for (const QString& role : roles)
        add(role, otRole);
}

QString TfraGrant::PrepareGrantQuery()
{
    m_qryGrant->close();
    m_qryGrant->setConnection(FOwnerForm->dbsMain());
    return FOwnerForm->DBAMODE() ? kGrantQueryDba : kGrantQueryAll;
}

void TfraGrant::ReadGrants(const QString& sql)
{
    // The first item of each caption and the first column of each privilege take the rows.
    QHash<QString, QTreeWidgetItem*> grantees;
    for (int i = m_lstGrant->topLevelItemCount() - 1; i >= 0; --i)
        grantees.insert(m_lstGrant->topLevelItem(i)->text(0), m_lstGrant->topLevelItem(i));
    QHash<QString, int> columns;
    for (int column = PrivilegeCount(); column >= 1; --column)
        columns.insert(m_lstGrant->headerItem()->text(column), column);

    OpenDictionaryQuery(*m_qryGrant, sql, {FSchema, FObjName});
    for (; !m_qryGrant->eof(); m_qryGrant->next()) {
        QTreeWidgetItem* item = grantees.value(m_qryGrant->fields(0).asString());
        const int column = columns.value(m_qryGrant->fields(1).asString());
        if (!item || column == 0)
            continue;
        const QString mark = MarkOfGrantable(m_qryGrant->fields(2).asString());
        item->setText(column, mark);
        item->setData(column, kLoadedMarkRole, mark);
        item->setData(0, kStateRole, 1);
    }
    m_qryGrant->close();
}

void TfraGrant::lstGrantSelectItem(QTreeWidgetItem* /*Item*/, bool Selected)
{
    const QList<QTreeWidgetItem*> selected = m_lstGrant->selectedItems();
    m_chkGrant->setEnabled(!selected.isEmpty());
    if (!Selected || selected.isEmpty())
        return;
    for (int k = 0; k < PrivilegeCount() && k < m_chkGrant->count(); ++k) {
        QStringList marks;
        for (const QTreeWidgetItem* item : selected)
            marks << item->text(k + 1);
        const TqzBoxStates states = BoxStatesOf(marks);
        m_chkGrant->SetStateL(k, states.Left);
        m_chkGrant->SetStateR(k, states.Right);
    }
}

void TfraGrant::chkGrantClick()
{
    if (TqzForm* host = FrameHostForm(this))
        host->OnChange();
    for (QTreeWidgetItem* item : m_lstGrant->selectedItems())
        for (int k = 0; k < PrivilegeCount() && k < m_chkGrant->count(); ++k)
            item->setText(
                k + 1, MarkAfterClick(item->text(k + 1), m_chkGrant->GetStateL(k), m_chkGrant->GetStateR(k)));
}

void TfraGrant::GetSource(QStringList& S) const
{
    const QString object = GrantObjectText(FObjType, FSchema, FObjName);
    for (int i = 0; i < m_lstGrant->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_lstGrant->topLevelItem(i);
        // PUBLIC is the word for every user, not a name.
        const QString grantee =
            item->text(0) == QLatin1String("PUBLIC") ? item->text(0) : QuoteIdentifier(item->text(0));
        for (int column = 1; column <= PrivilegeCount(); ++column) {
            const QString statement =
                GrantChangeStatement(m_lstGrant->headerItem()->text(column), object, grantee,
                                     item->data(column, kLoadedMarkRole).toString(), item->text(column));
            if (!statement.isEmpty())
                S << statement << QStringLiteral("/");
        }
    }
}

void TfraGrant::rdoShowModeClick()
{
    // The editor reloads itself, which lists the grantees again under the new mode.
    TqzForm* host = FrameHostForm(this);
    if (!host)
        return;
    RunCommand(this, [host] {
        QEvent reload(WM_RELOAD);
        QCoreApplication::sendEvent(host, &reload);
    });
}
