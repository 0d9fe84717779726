// The object window's panes and its tree of users and object types, with the layout the
// window keeps between sessions.

#include "browser/fobject.h"

#include "browser/fproject.h"
#include "browser/objectlistquery.h"
#include "browser/objectlistview.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsub.h"
#include "platform/db/qzblockingcall.h"
#include "platform/db/qzconnection.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QButtonGroup>
#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

std::function<bool(TfrmObject& owner)> TfrmObject::ShowSchemaDialog = [](TfrmObject& owner) {
    return TfrmProject::ShowWindow(owner);
};

namespace {

constexpr int kDatabaseImage = 1;
constexpr int kUserImage = 2;
constexpr int kLogonUserImage = 3;
constexpr int kTreeChangeDelay = 50;
constexpr int kTreeMinWidth = 30;
constexpr int kTreeDesignWidth = 259;
constexpr QSize kDesignSize(900, 600);
const QString kPublic = QStringLiteral("PUBLIC");

QString LayoutKey()
{
    return kSettingsRootKey.toString() + QStringLiteral("\\GUI\\OBJECT");
}

QToolButton* ToolButton(QWidget* parent, const char* name, int image, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(TqzImageList::instance().Icon(image));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setCheckable(true);
    return button;
}

void SetNodeImage(TqzTreeNode* node, int image)
{
    node->setIcon(0, TqzImageList::instance().Icon(image));
    node->setData(0, Qt::UserRole, image);
}

bool ContainsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// The logon user's name as the dictionary spells it: a quoted name without its quotes.
QString UnquotedName(const QString& name)
{
    if (!name.startsWith(QLatin1Char('"')))
        return name;
    QString inner = name.mid(1);
    if (inner.endsWith(QLatin1Char('"')))
        inner.chop(1);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inner;
}

} // namespace

int TfrmObject::TreeNodeLevel(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

void TfrmObject::CreateControls()
{
    resize(kDesignSize);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_spl1 = new QSplitter(Qt::Horizontal, this);
    m_spl1->setObjectName(QStringLiteral("spl1"));
    m_spl1->setChildrenCollapsible(false);
    layout->addWidget(m_spl1);

    // The tree pane: order and level buttons and the user choice above the tree.
    m_pnlTree = new QWidget(m_spl1);
    m_pnlTree->setObjectName(QStringLiteral("pnlTree"));
    m_pnlTree->setMinimumWidth(kTreeMinWidth);
    auto* treeLayout = new QVBoxLayout(m_pnlTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(2);
    auto* treeBar = new QHBoxLayout;
    treeBar->setContentsMargins(2, 2, 2, 0);
    treeBar->setSpacing(1);
    m_btnTree1 = ToolButton(m_pnlTree, "btnTree1", 75, QStringLiteral("ユーザー→オブジェクト順に表示"));
    m_btnTree2 = ToolButton(m_pnlTree, "btnTree2", 76, QStringLiteral("オブジェクト→ユーザー順に表示"));
    auto* order = new QButtonGroup(m_pnlTree);
    order->setExclusive(true);
    order->addButton(m_btnTree1);
    order->addButton(m_btnTree2);
    m_btnTree1->setChecked(true);
    m_btnLevel0 = ToolButton(m_pnlTree, "btnLevel0", 94,
                             QStringLiteral("データベース選択時にオブジェクト一覧を表示する"));
    m_btnLevel1 =
        ToolButton(m_pnlTree, "btnLevel1", 95, QStringLiteral("ユーザー選択時に従属オブジェクトを表示する"));
    auto* dispLabel = new QLabel(QStringLiteral("表示"), m_pnlTree);
    m_cmbTree = new TqzComboBox(m_pnlTree);
    m_cmbTree->setObjectName(QStringLiteral("cmbTree"));
    m_cmbTree->addItems(
        {QStringLiteral("すべてのユーザー"), QStringLiteral("ログインユーザー"), QStringLiteral("設定")});
    m_cmbTree->SetWantReturns(false);
    m_cmbTree->SetWantArrow(false);
    dispLabel->setBuddy(m_cmbTree);
    treeBar->addWidget(m_btnTree1);
    treeBar->addWidget(m_btnTree2);
    treeBar->addSpacing(6);
    treeBar->addWidget(m_btnLevel0);
    treeBar->addWidget(m_btnLevel1);
    treeBar->addStretch(1);
    treeBar->addWidget(dispLabel);
    treeBar->addWidget(m_cmbTree, 1);
    treeLayout->addLayout(treeBar);

    m_lstTree = new TqzTreeView(m_pnlTree);
    m_lstTree->setObjectName(QStringLiteral("lstTree"));
    m_lstTree->setHeaderHidden(true);
    m_lstTree->setColumnCount(1);
    m_lstTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstTree->header()->setStretchLastSection(true);
    treeLayout->addWidget(m_lstTree, 1);

    // The list pane: the connection's colour, the find bar and the object list.
    auto* listPane = new QWidget(m_spl1);
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_pnlObjectPersonalizeHeader = new QWidget(listPane);
    m_pnlObjectPersonalizeHeader->setObjectName(QStringLiteral("pnlObjectPersonalizeHeader"));
    m_pnlObjectPersonalizeHeader->setFixedHeight(6);
    m_pnlObjectPersonalizeHeader->setAutoFillBackground(true);
    listLayout->addWidget(m_pnlObjectPersonalizeHeader);

    m_pnlFind = new QWidget(listPane);
    m_pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* findLayout = new QHBoxLayout(m_pnlFind);
    findLayout->setContentsMargins(2, 2, 2, 2);
    findLayout->setSpacing(2);
    m_btnWhere = new QToolButton(m_pnlFind);
    m_btnWhere->setObjectName(QStringLiteral("btnWhere"));
    m_btnWhere->setIcon(TqzImageList::instance().Icon(23));
    m_btnWhere->setAutoRaise(true);
    m_cmbFind = new TqzComboBox(m_pnlFind);
    m_cmbFind->setObjectName(QStringLiteral("cmbFind"));
    m_cmbFind->SetEditable(true);
    m_cmbFind->SetWantReturns(false);
    m_cmbFind->SetWantArrow(false);
    m_cmbFind->setMaxVisibleItems(20);
    findLayout->addWidget(m_btnWhere);
    findLayout->addWidget(m_cmbFind, 1);
    listLayout->addWidget(m_pnlFind);

    // Objects are dragged from here onto the workspace list and the query builder.
    m_lstObject = new TqzObjectListView(listPane);
    m_lstObject->setObjectName(QStringLiteral("lstObject"));
    m_lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstObject->setColumnCount(0);
    listLayout->addWidget(m_lstObject, 1);
    CreateFragmentControls();

    m_spl1->addWidget(m_pnlTree);
    m_spl1->addWidget(listPane);
    m_spl1->setStretchFactor(0, 0);
    m_spl1->setStretchFactor(1, 1);
    SetTreeWidth(kTreeDesignWidth);

    m_treeChangeDelay = new QTimer(this);
    m_treeChangeDelay->setSingleShot(true);
    m_treeChangeDelay->setInterval(kTreeChangeDelay);
    connect(m_treeChangeDelay, &QTimer::timeout, this, &TfrmObject::lstTreeChange);
    connect(m_lstTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_treeChangeAttached)
            m_treeChangeDelay->start();
    });
    connect(m_btnTree1, &QToolButton::clicked, this, &TfrmObject::btnTreeClick);
    connect(m_btnTree2, &QToolButton::clicked, this, &TfrmObject::btnTreeClick);
    connect(m_btnLevel0, &QToolButton::clicked, this, &TfrmObject::btnLevel0Click);
    connect(m_btnLevel1, &QToolButton::clicked, this, &TfrmObject::btnLevel1Click);
    connect(m_cmbTree, &QComboBox::activated, this, &TfrmObject::cmbTreeChange);
    connect(m_lstObject, &QTreeWidget::itemSelectionChanged, this, &TfrmObject::lstObjectChange);
    const auto find = [this] { RunCommand(this, [this] { ShowObject(false); }); };
    connect(m_btnWhere, &QToolButton::clicked, this, find);
    connect(m_cmbFind->lineEdit(), &QLineEdit::returnPressed, this, find);
    AttachListInput();
}

void TfrmObject::SetHeaderColour(TColor colour)
{
    QPalette palette = m_pnlObjectPersonalizeHeader->palette();
    palette.setColor(QPalette::Window, TColorToQColor(colour));
    m_pnlObjectPersonalizeHeader->setPalette(palette);
}

void TfrmObject::BuildContents()
{
    if (Disp < 0 || Disp > 2)
        Disp = 0;
    (AppOption.TreeSort == 1 ? m_btnTree2 : m_btnTree1)->setChecked(true);
    {
        const QSignalBlocker block(m_cmbTree);
        m_cmbTree->setCurrentIndex(Disp);
    }
    ShowTree();
    m_btnLevel0->setChecked(AppOption.ShowLevel0);
    m_btnLevel1->setChecked(AppOption.ShowLevel1);
    LoadWindowSize();

    m_pnlFind->setVisible(AppOption.Find);
    m_lstObject->SetRowSelect(AppOption.RowSelect);
    const QAction* listStyle = frmMain ? frmMain->Action(QStringLiteral("mnuDispList")) : nullptr;
    SetObjectListStyle(listStyle && listStyle->isChecked() ? 2 : 3);
    m_cmbFind->SetCharCase(AppOption.UseLowerName ? TEditCharCase::ecNormal : TEditCharCase::ecUpperCase);
    QStringList history;
    LoadWhereHistory(QStringLiteral("%"), QStringLiteral("%"), history);
    m_cmbFind->addItems(history);
    m_cmbFind->setCurrentIndex(-1);
    m_cmbFind->clearEditText();
}

QStringList TfrmObject::ConfiguredUsers() const
{
    QStringList users;
    if (AppRegistry.OpenKey(TreeKey(), false)) {
        users = TqzRegistry::SplitLines(AppRegistry.GetString(QStringLiteral("Schema"), QString()));
        AppRegistry.CloseKey();
    }
    users.removeAll(QString());
    return users;
}

void TfrmObject::ShowTree()
{
    QStringList users;
    GetUser(users, false);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(users.begin(), users.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });

    const QString logonUser = UnquotedName(UserName());
    if (AppOption.UserFirst) {
        const auto it = std::find_if(users.begin(), users.end(), [&](const QString& user) {
            return user.compare(logonUser, Qt::CaseInsensitive) == 0;
        });
        if (it != users.end()) {
            users.erase(it);
            users.prepend(logonUser);
        }
    }
    const QStringList configured = ConfiguredUsers();
    const QList<int> types = ObjectTreeTypeCodes(AppOption, DBVer());
    const auto shown = [&](const QString& user) {
        if (Disp == 1 && user != logonUser)
            return false;
        if (Disp == 2 && !configured.isEmpty() && !ContainsName(configured, user))
            return false;
        return true;
    };

    // Selecting nodes while the tree is rebuilt must not rebuild the list.
    struct Detach
    {
        TfrmObject* w;
        explicit Detach(TfrmObject* window)
            : w(window)
        {
            w->m_treeChangeAttached = false;
            w->m_treeChangeDelay->stop();
            w->m_lstTree->setUpdatesEnabled(false);
        }
        ~Detach()
        {
            w->m_treeChangeAttached = true;
            w->m_lstTree->setUpdatesEnabled(true);
        }
    } detach(this);
    m_lstTree->clear();

    QString rootText = DatabaseName();
    const QString instance =
        m_session->dbsMain ? m_session->dbsMain->param(QStringLiteral("Instance")) : QString();
    if (!instance.isEmpty())
        rootText += QLatin1Char('(') + instance + QLatin1Char(')');
    TqzTreeNode* root = m_lstTree->AddChild(nullptr, rootText);
    root->setExpanded(true);

    if (!m_btnTree2->isChecked()) {
        for (const QString& user : users) {
            if (!shown(user))
                continue;
            TqzTreeNode* node = m_lstTree->AddChild(root, user);
            const bool logon = user == logonUser;
            SetNodeImage(node, logon ? kLogonUserImage : kUserImage);
            for (int code : types)
                SetNodeImage(m_lstTree->AddChild(node, GetObjectTypeName(code)), code);
            if (logon && !m_lstTree->Selected()) {
                node->setExpanded(true);
                m_lstTree->setCurrentItem(node);
                m_lstTree->scrollToItem(node, QAbstractItemView::PositionAtTop);
            }
        }
        if (Disp == 0 || (Disp == 2 && ContainsName(configured, kPublic))) {
            TqzTreeNode* node = m_lstTree->AddChild(root, kPublic);
            SetNodeImage(node, kUserImage);
            if (AppOption.ShowSynonym)
                SetNodeImage(m_lstTree->AddChild(node, GetObjectTypeName(otSynonym)), otSynonym);
            if (AppOption.ShowDBLink)
                SetNodeImage(m_lstTree->AddChild(node, GetObjectTypeName(otDatabaseLink)), otDatabaseLink);
        }
    } else {
        for (int code : types) {
            TqzTreeNode* folder = m_lstTree->AddChild(root, GetObjectTypeName(code));
            SetNodeImage(folder, code);
            for (const QString& user : users)
                if (shown(user))
                    SetNodeImage(m_lstTree->AddChild(folder, user),
                                 user == logonUser ? kLogonUserImage : kUserImage);
            if ((code == otSynonym || code == otDatabaseLink) && ContainsName(configured, kPublic))
                SetNodeImage(m_lstTree->AddChild(folder, kPublic), kUserImage);
        }
        m_lstTree->setCurrentItem(root);
    }
    SetNodeImage(root, kDatabaseImage);
}

void TfrmObject::btnTreeClick()
{
    const bool usersFirst = m_btnTree1->isChecked();
    AppOption.TreeSort = usersFirst ? 0 : 1;
    m_btnLevel1->setToolTip(usersFirst
                                ? QStringLiteral("ユーザー選択時にオブジェクト一覧を表示する")
                                : QStringLiteral("オブジェクトタイプ選択時にオブジェクト一覧を表示する"));
    RunCommand(this, [this] { ShowTree(); });
}

void TfrmObject::btnLevel0Click()
{
    AppOption.ShowLevel0 = m_btnLevel0->isChecked();
}

void TfrmObject::btnLevel1Click()
{
    AppOption.ShowLevel1 = m_btnLevel1->isChecked();
}

void TfrmObject::cmbTreeChange()
{
    const int index = m_cmbTree->currentIndex();
    const bool confirmed = index != 2 || !ShowSchemaDialog || ShowSchemaDialog(*this);
    if (confirmed) {
        Disp = index;
        RunCommand(this, [this] { ShowTree(); });
    } else {
        const QSignalBlocker block(m_cmbTree);
        m_cmbTree->setCurrentIndex(Disp);
    }
    m_lstTree->setFocus();
}

void TfrmObject::lstTreeChange()
{
    // A statement of this connection runs (the selection changed just before it started):
    // the list is read once it has ended, not by waiting for it here.
    if (dbsMain() && ConnectionInCall(*dbsMain())) {
        m_treeChangeDelay->start();
        return;
    }
    mnuObjectClick();
    RunCommand(this, [this] { ShowObject(false); });
}

int TfrmObject::TreeWidth() const
{
    return m_spl1->sizes().value(0);
}

void TfrmObject::SetTreeWidth(int width)
{
    width = std::max(width, kTreeMinWidth);
    const int total = std::max(m_spl1->width(), width + kTreeMinWidth + m_spl1->handleWidth());
    m_spl1->setSizes({width, total - width - m_spl1->handleWidth()});
}

void TfrmObject::LoadWindowSize()
{
    if (!AppRegistry.OpenKey(LayoutKey(), true))
        return;
    QMdiSubWindow* sub = frmMain ? frmMain->SubWindowOf(this) : nullptr;
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : this;
    if (sub && !sub->isMaximized() && !sub->isMinimized()) {
        // A new child window starts at the design size, as far as the workspace allows.
        QSize size = kDesignSize;
        if (frmMain->isVisible())
            size = size.boundedTo(frmMain->MdiArea()->viewport()->size());
        sub->resize(size);
    }
    if (sub && frmMain->MdiArea()->subWindowList().size() == 1) {
        // A window is never restored minimized.
        if (AppRegistry.GetInteger(QStringLiteral("WindowState"), 0) == 2)
            sub->showMaximized();
        else if (sub->isMaximized() || sub->isMinimized())
            sub->showNormal();
    }
    if (!frame->isMaximized() && !frame->isMinimized())
        frame->resize(AppRegistry.GetInteger(QStringLiteral("Width"), frame->width()),
                      AppRegistry.GetInteger(QStringLiteral("Height"), frame->height()));
    SetTreeWidth(AppRegistry.GetInteger(QStringLiteral("TreeWidth"), TreeWidth()));
    AppRegistry.CloseKey();
    // A size kept from a larger main window must not leave the window partly out of reach.
    if (sub)
        frmMain->PlaceChildWindow(sub);
}

void TfrmObject::SaveWindowSize()
{
    if (!AppRegistry.OpenKey(LayoutKey(), true))
        return;
    QMdiSubWindow* sub = frmMain ? frmMain->SubWindowOf(this) : nullptr;
    const QWidget* frame = sub ? static_cast<QWidget*>(sub) : this;
    const int state = frame->isMinimized() ? 1 : frame->isMaximized() ? 2 : 0;
    AppRegistry.WriteInteger(QStringLiteral("WindowState"), state);
    if (state == 0) {
        AppRegistry.WriteInteger(QStringLiteral("Width"), frame->width());
        AppRegistry.WriteInteger(QStringLiteral("Height"), frame->height());
    }
    AppRegistry.WriteInteger(QStringLiteral("TreeWidth"), TreeWidth());
    AppRegistry.CloseKey();
}
