#include "sqleditor/rtoolpalette.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzobjectdrag.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzreg.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzimages.h"
#include "sqleditor/qzmemo.h"
#include "sqleditor/rmemoconvertpanel.h"
#include "sqleditor/rpalettecategory.h"
#include "sqleditor/rpaletteobjecttree.h"
#include "sqleditor/rpaletterefsearch.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <atomic>
#include <set>

namespace {

const QString kEditorKey = QStringLiteral("\\Software\\Harrowgate\\DO14V\\EDITOR");
const QString kTreeHint = QStringLiteral("(ツリー内検索)");
const QString kListHint = QStringLiteral("(検索)");
const QColor kHintColour = QColor(0x80, 0x80, 0x80); // colour value 8421504

const QStringList kSchemaChoices{QStringLiteral("すべてのユーザー"), QStringLiteral("ログインユーザー"),
                                 QStringLiteral("設定")};

void SetTextColour(QLineEdit* edit, const QColor& colour)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, colour);
    edit->setPalette(palette);
}

bool IsColumnOwner(int image)
{
    return image == otTable || image == otView || image == otMaterializedView;
}

// The first field of every row of the open query, which is closed after.
QStringList ReadFirstFields(TqzQuery& query)
{
    QStringList texts;
    struct Close
    {
        TqzQuery& q;
        ~Close() { q.close(); }
    } close{query};
    while (!query.eof()) {
        texts << query.fields(0).asString();
        query.next();
    }
    return texts;
}

} // namespace

// The tree's reads through the frame's tree query, on the object window's main session.
class TqzToolPalette::TreeSource : public TqzObjectTreeSource
{
public:
    explicit TreeSource(TqzToolPalette& palette)
        : m_palette(palette)
    {
    }

    QStringList Objects(const QString& owner, const QString& typeName) override
    {
        TfrmObject* window = m_palette.Owner();
        if (!window)
            return {};
        TqzQuery& query = *m_palette.m_qryObjTree;
        OpenDictionaryQuery(query, ObjectTreeObjectsSQL(typeName, window->DBVer(), window->DBAMODE()),
                            {{"OWNER", owner.trimmed().isEmpty() ? QStringLiteral("%") : owner},
                             {"TYPENAME", typeName.trimmed().isEmpty() ? QStringLiteral("%") : typeName}});
        return ReadFirstFields(query);
    }

    QStringList Columns(const QString& owner, const QString& tableName) override
    {
        TfrmObject* window = m_palette.Owner();
        if (!window)
            return {};
        TqzQuery& query = *m_palette.m_qryObjTree;
        OpenDictionaryQuery(
            query, ObjectTreeColumnsSQL(!window->VerStr(110000, QStringLiteral("Y"), QString()).isEmpty()),
            {{"OWNER", owner}, {"TABLENAME", tableName}});
        return ReadFirstFields(query);
    }

private:
    TqzToolPalette& m_palette;
};

TqzToolPalette::TqzToolPalette(TqzMemo* editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_qryObjTree(std::make_unique<TqzQuery>())
    , m_qryObjList(std::make_unique<TqzQuery>())
    , m_treeSource(std::make_unique<TreeSource>(*this))
{
    static std::atomic<quint64> counter{0};
    m_paletteId = ++counter;
    setObjectName(QStringLiteral("pnlToolPalette"));
    m_qryObjTree->setObjectName(QStringLiteral("qryObjTree"));
    m_qryObjList->setObjectName(QStringLiteral("qryObjList"));

    CreateActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_ctgToolPalette = new TqzCategoryGroup;
    layout->addWidget(m_ctgToolPalette, 1);
    m_cpnlObjTree = new TqzCategoryPanel(QStringLiteral("cpnlObjTree"), QStringLiteral("オブジェクトツリー"),
                                         NewObjectTreePage());
    m_cpnlEditFunc = new TqzCategoryPanel(QStringLiteral("cpnlEditFunc"),
                                          QStringLiteral("ショートカット登録済み機能"), NewShortCutPage());
    m_cpnlRefSearch = new TqzCategoryPanel(QStringLiteral("cpnlRefSearch"), QStringLiteral("逆引き検索"),
                                           NewRefSearchPage());
    m_convert = new TqzSourceConvertPanel;
    m_convert->SetEditor(m_editor);
    m_cpnlConvert = new TqzCategoryPanel(QStringLiteral("cpnlConvert"),
                                         QStringLiteral("SQLのプログラムソース化"), m_convert);
    for (TqzCategoryPanel* panel : {m_cpnlObjTree, m_cpnlEditFunc, m_cpnlRefSearch, m_cpnlConvert})
        m_ctgToolPalette->AddPanel(panel);
    layout->addWidget(NewFooter());
    m_ctgToolPalette->Expand(m_cpnlObjTree);
    UpdateActions();
}

TfrmObject* TqzToolPalette::Owner() const
{
    return qobject_cast<TfrmObject*>(m_owner.data());
}

TqzToolPalette::~TqzToolPalette()
{
    // The list may still be reading its query; nothing may read once the queries are gone.
    m_listModel->Clear();
    m_qryObjTree->close();
}

QWidget* TqzToolPalette::NewObjectTreePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* header = new QHBoxLayout;
    m_cmbTree = new QComboBox;
    m_cmbTree->setObjectName(QStringLiteral("cmbTree"));
    m_cmbTree->addItems(kSchemaChoices);
    m_cmbTree->setCurrentIndex(1);
    m_txtTreeSearch = new QLineEdit;
    m_txtTreeSearch->setObjectName(QStringLiteral("txtTreeSearch"));
    header->addWidget(m_cmbTree);
    header->addWidget(m_txtTreeSearch, 1);
    layout->addLayout(header);

    m_trvObject = new QTreeView;
    m_trvObject->setObjectName(QStringLiteral("trvObject"));
    m_treeModel = new TqzObjectTreeModel(m_treeSource.get(), m_trvObject);
    m_treeModel->OnLoadError = [this](const QString& message) {
        // The read ran inside the view's layout; the box waits until that is over.
        QTimer::singleShot(0, this, [message] { ShowMessageBox(message, MB_OK | MB_ICONERROR); });
    };
    m_treeModel->OnMimeData = [this](const QModelIndexList& indexes) { return TreeDragData(indexes); };
    m_trvObject->setModel(m_treeModel);
    m_trvObject->setHeaderHidden(true);
    m_trvObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_trvObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_trvObject->setDragEnabled(true);
    m_trvObject->setDragDropMode(QAbstractItemView::DragOnly);
    m_trvObject->setContextMenuPolicy(Qt::CustomContextMenu);
    m_trvObject->installEventFilter(this);
    layout->addWidget(m_trvObject, 1);

    connect(m_cmbTree, &QComboBox::activated, this, [this] { cmbTreeSelect(); });
    connect(m_trvObject->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });
    connect(m_trvObject, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { m_treeModel->PrepareUserExpand(index); });
    connect(m_trvObject, &QTreeView::expanded, this, [this] { UpdateActions(); });
    connect(m_trvObject, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex current = m_trvObject->currentIndex();
        if (current.isValid())
            m_trvObject->selectionModel()->select(current, QItemSelectionModel::Select);
        UpdateActions();
        m_popObjTree->exec(m_trvObject->viewport()->mapToGlobal(pos));
    });
    return page;
}

QWidget* TqzToolPalette::NewShortCutPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_btgShortCut = new QWidget;
    m_btgShortCut->setObjectName(QStringLiteral("btgShortCut"));
    auto* buttons = new QVBoxLayout(m_btgShortCut);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    layout->addWidget(m_btgShortCut);
    layout->addStretch(1);
    // Its command was never given a handler.
    auto* edit = new QPushButton(QStringLiteral("ショートカットキーを編集する"));
    edit->setObjectName(QStringLiteral("btnEditShortCut"));
    layout->addWidget(edit);
    return page;
}

QWidget* TqzToolPalette::NewRefSearchPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_pnlListHeader = new QWidget;
    auto* header = new QHBoxLayout(m_pnlListHeader);
    header->setContentsMargins(0, 0, 0, 0);
    m_cmbList = new QComboBox;
    m_cmbList->setObjectName(QStringLiteral("cmbList"));
    m_cmbList->addItems(kSchemaChoices);
    m_cmbList->setCurrentIndex(1);
    m_txtListSearch = new QLineEdit;
    m_txtListSearch->setObjectName(QStringLiteral("txtListSearch"));
    m_txtListSearch->installEventFilter(this);
    m_btnListSearch = new QToolButton;
    m_btnListSearch->setObjectName(QStringLiteral("btnListSearch"));
    m_btnListSearch->setToolTip(QStringLiteral("項目名を検索"));
    m_btnListSearch->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    m_btnListSearch->setText(QStringLiteral("検索"));
    header->addWidget(m_cmbList);
    header->addWidget(m_txtListSearch, 1);
    header->addWidget(m_btnListSearch);
    layout->addWidget(m_pnlListHeader);

    m_lstObject = new QTreeView;
    m_lstObject->setObjectName(QStringLiteral("lstObject"));
    m_listModel = new TqzRefSearchModel(m_lstObject);
    m_listModel->OnMimeData = [this](const QModelIndexList&) { return ListDragData(); };
    m_listModel->OnFetchError = [this](const QString& message) {
        QTimer::singleShot(0, this, [message] { ShowMessageBox(message, MB_OK | MB_ICONERROR); });
    };
    m_lstObject->setModel(m_listModel);
    m_lstObject->setRootIsDecorated(false);
    m_lstObject->setUniformRowHeights(true);
    m_lstObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstObject->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lstObject->setDragEnabled(true);
    m_lstObject->setDragDropMode(QAbstractItemView::DragOnly);
    m_lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lstObject->header()->resizeSection(0, 120);
    m_lstObject->header()->resizeSection(1, 120);
    m_lstObject->header()->setStretchLastSection(true);
    m_lstObject->installEventFilter(this);
    layout->addWidget(m_lstObject, 1);

    connect(m_cmbList, &QComboBox::activated, this, [this] { cmbListSelect(); });
    connect(m_txtListSearch, &QLineEdit::returnPressed, this,
            [this] { RunCommand(this, [this] { L_fncSearchReference(); }); });
    connect(m_btnListSearch, &QToolButton::clicked, this, [this] { btnListSearchClick(); });
    connect(m_lstObject->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });
    connect(m_lstObject, &QTreeView::doubleClicked, this, [this] { actOpenDefineforListExecute(); });
    connect(m_lstObject, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex current = m_lstObject->currentIndex();
        if (current.isValid())
            m_lstObject->selectionModel()->select(current,
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        UpdateActions();
        m_popObjList->exec(m_lstObject->viewport()->mapToGlobal(pos));
    });
    return page;
}

QWidget* TqzToolPalette::NewFooter()
{
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("pnlToolPaletteFooter"));
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("フォントサイズ")));
    m_spnFontSize = new QSpinBox;
    m_spnFontSize->setObjectName(QStringLiteral("spnFontSize"));
    m_spnFontSize->setRange(6, 50);
    m_spnFontSize->setFixedWidth(m_spnFontSize->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 36);
    layout->addWidget(m_spnFontSize);
    layout->addStretch(1);
    m_btnToolPaletteClose = new QPushButton(QStringLiteral("パレットを閉じる"));
    m_btnToolPaletteClose->setObjectName(QStringLiteral("btnToolPaletteClose"));
    layout->addWidget(m_btnToolPaletteClose);
    connect(m_btnToolPaletteClose, &QPushButton::clicked, this, [this] {
        if (HideRequested)
            HideRequested();
    });
    return footer;
}

QAction* TqzToolPalette::NewAction(const QString& name, const QString& caption,
                                   const std::function<void()>& run)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, action, run] {
        UpdateActions();
        if (action->isEnabled())
            RunCommand(this, run);
    });
    return action;
}

void TqzToolPalette::CreateActions()
{
    m_popObjTree = new QMenu(this);
    m_popObjTree->setObjectName(QStringLiteral("popObjTree"));
    m_popObjTree->addAction(NewAction(QStringLiteral("actInsertNodeText"),
                                      QStringLiteral("エディタへ挿入する(&A)"),
                                      [this] { actInsertNodeTextExecute(); }));
    m_popObjTree->addSeparator();
    m_popObjTree->addAction(NewAction(QStringLiteral("actTreeSelectAllCol"), QStringLiteral("列をすべて選択"),
                                      [this] { actTreeSelectAllColExecute(); }));
    m_popObjTree->addAction(NewAction(QStringLiteral("actTreeExpandAllNode"),
                                      QStringLiteral("ノードをすべて開く"),
                                      [this] { actTreeExpandAllNodeExecute(); }));
    m_popObjTree->addAction(NewAction(QStringLiteral("actTreeCollapseAllNode"),
                                      QStringLiteral("ノードをすべて閉じる"),
                                      [this] { actTreeCollapseAllNodeExecute(); }));
    m_popObjTree->addAction(NewAction(QStringLiteral("actRefreshObjectTree"),
                                      QStringLiteral("ツリーを最新の状態にする(&R)"),
                                      [this] { L_prcBuildObjectTree(); }));
    m_popObjTree->addSeparator();
    m_popObjTree->addAction(NewAction(QStringLiteral("actOpenDefineForTree"),
                                      QStringLiteral("定義情報を開く(&O)"),
                                      [this] { actOpenDefineForTreeExecute(); }));

    m_popObjList = new QMenu(this);
    m_popObjList->setObjectName(QStringLiteral("popObjList"));
    m_popObjList->addAction(NewAction(QStringLiteral("actInsertListText"),
                                      QStringLiteral("エディタへ挿入する(&A)"),
                                      [this] { actInsertListTextExecute(); }));
    m_popObjList->addSeparator();
    m_popObjList->addAction(NewAction(QStringLiteral("actOpenDefineforList"),
                                      QStringLiteral("定義情報を開く(&O)"),
                                      [this] { actOpenDefineforListExecute(); }));
}

QAction* TqzToolPalette::Action(const QString& name) const
{
    return findChild<QAction*>(name);
}

void TqzToolPalette::UpdateActions()
{
    const QModelIndexList nodes =
        m_trvObject ? m_trvObject->selectionModel()->selectedIndexes() : QModelIndexList();
    const QModelIndex single = nodes.size() == 1 ? nodes.first() : QModelIndex();
    const int level = single.isValid() ? m_treeModel->Level(single) : -1;
    const int image = single.isValid() ? m_treeModel->Image(single) : -1;
    Action(QStringLiteral("actInsertNodeText"))->setEnabled(!nodes.isEmpty());
    Action(QStringLiteral("actTreeSelectAllCol"))
        ->setEnabled(single.isValid() && level >= 3 && (IsColumnOwner(image) || image == otColumn));
    Action(QStringLiteral("actTreeExpandAllNode"))
        ->setEnabled(single.isValid() && m_treeModel->hasChildren(single));
    Action(QStringLiteral("actTreeCollapseAllNode"))
        ->setEnabled(single.isValid() && m_trvObject->isExpanded(single));
    Action(QStringLiteral("actOpenDefineForTree"))
        ->setEnabled(single.isValid() && (level == 3 || level == 4));

    const int rows = m_lstObject ? static_cast<int>(m_lstObject->selectionModel()->selectedRows().size()) : 0;
    Action(QStringLiteral("actInsertListText"))->setEnabled(rows > 0);
    Action(QStringLiteral("actOpenDefineforList"))->setEnabled(rows == 1);
}

// ---------------------------------------------------------------------------------------
// Set-up and binding

void TqzToolPalette::BindQueries(TfrmObject& owner)
{
    m_qryObjTree->close();
    m_listModel->Clear();
    m_owner = &owner;
    m_qryObjTree->setConnection(owner.dbsMain());
    m_qryObjList->setConnection(owner.dbsMain());
}

void TqzToolPalette::Setup(TfrmObject& owner)
{
    m_txtTreeSearch->hide();
    BindQueries(owner);
    m_cpnlEditFunc->hide();
    m_ctgToolPalette->CollapseAll();
    m_ctgToolPalette->Expand(m_cpnlObjTree);
    m_convert->Setup();
    m_cmbList->setCurrentIndex(1);
    m_txtTreeSearch->setText(kTreeHint);
    SetTextColour(m_txtTreeSearch, kHintColour);
    ShowListSearchHint();
    m_spnFontSize->setValue(m_editor->EditorFont().pointSize());
    TqzRegistry reg;
    if (reg.OpenKey(kEditorKey, false)) {
        m_schemaDisp = reg.GetInteger(QStringLiteral("SchemaDisp"), 1);
        reg.CloseKey();
    }
    {
        const QSignalBlocker block(m_cmbTree);
        m_cmbTree->setCurrentIndex(m_schemaDisp >= 0 && m_schemaDisp < m_cmbTree->count() ? m_schemaDisp
                                                                                          : -1);
    }
}

void TqzToolPalette::Rebind(TfrmObject& owner)
{
    BindQueries(owner);
    L_prcBuildObjectTree();
    m_listModel->Clear();
    UpdateActions();
}

// ---------------------------------------------------------------------------------------
// The object tree

QStringList TqzToolPalette::CollectUsers(int choice) const
{
    QStringList users;
    if (!m_owner)
        return users;
    if (choice == 0) {
        Owner()->GetUser(users, true);
    } else if (choice == 1) {
        users << Owner()->UserName();
    } else if (choice == 2) {
        TqzRegistry reg;
        if (reg.OpenKey(kSettingsRootKey.toString() + QStringLiteral("\\OBJECTTREE\\") +
                            Owner()->DatabaseName(),
                        false)) {
            users = TqzRegistry::SplitLines(reg.GetString(QStringLiteral("Schema"), QString()));
            reg.CloseKey();
        }
        users.removeAll(QString());
    }
    if (AppOption.UserFirst && users.size() > 1) {
        const QString login = Owner()->UserName();
        for (qsizetype i = 0; i < users.size(); ++i) {
            if (users.at(i).compare(login, Qt::CaseInsensitive) == 0) {
                users.move(i, 0);
                break;
            }
        }
    }
    return users;
}

void TqzToolPalette::L_prcBuildObjectTree()
{
    if (!m_owner)
        return;
    const QString login = Owner()->UserName();
    m_trvObject->setUpdatesEnabled(false);
    const auto enable = qScopeGuard([this] { m_trvObject->setUpdatesEnabled(true); });
    m_treeModel->Rebuild(Owner()->DatabaseName(), CollectUsers(m_cmbTree->currentIndex()), login);
    const QModelIndex root = m_treeModel->index(0, 0);
    for (int i = 0; i < m_treeModel->rowCount(root); ++i) {
        const QModelIndex user = m_treeModel->index(i, 0, root);
        if (m_treeModel->Image(user) != otLoginUser)
            continue;
        m_trvObject->expand(root);
        m_trvObject->expand(user);
        m_trvObject->selectionModel()->setCurrentIndex(user, QItemSelectionModel::ClearAndSelect);
        m_trvObject->scrollTo(user, QAbstractItemView::PositionAtTop);
    }
    UpdateActions();
}

QModelIndex TqzToolPalette::SingleSelectedNode() const
{
    const QModelIndexList nodes = m_trvObject->selectionModel()->selectedIndexes();
    return nodes.size() == 1 ? nodes.first() : QModelIndex();
}

QString TqzToolPalette::L_fncTreeSelectionText() const
{
    QList<TNodeSelInfo> records;
    for (const QModelIndex& index : m_trvObject->selectionModel()->selectedIndexes()) {
        TNodeSelInfo info;
        info.sText = m_treeModel->Text(index);
        info.nObjType = m_treeModel->Image(index);
        info.nLevel = m_treeModel->Level(index);
        info.nIndex = index.row();
        const QModelIndex parent = index.parent();
        if (parent.isValid()) {
            info.nParentIndex = parent.row();
            info.bParentExpanded = m_trvObject->isExpanded(parent);
        }
        if (info.nLevel == 3) {
            const QModelIndex user = parent.parent();
            if (m_treeModel->Image(user) == otUser)
                info.sSchema = m_treeModel->Text(user);
        }
        records << info;
    }
    return TreeSelectionText(records);
}

void TqzToolPalette::actInsertNodeTextExecute()
{
    if (m_trvObject->selectionModel()->selectedIndexes().isEmpty() || !InsertText)
        return;
    InsertText(L_fncTreeSelectionText());
}

void TqzToolPalette::ExpandAll(const QModelIndex& index)
{
    m_treeModel->LoadChildren(index);
    for (int i = 0; i < m_treeModel->rowCount(index); ++i)
        ExpandAll(m_treeModel->index(i, 0, index));
}

void TqzToolPalette::actTreeSelectAllColExecute()
{
    const QModelIndex node = m_trvObject->currentIndex();
    if (!node.isValid())
        return;
    const TqzSqlWaitCursor wait;
    m_trvObject->setUpdatesEnabled(false);
    const auto enable = qScopeGuard([this] { m_trvObject->setUpdatesEnabled(true); });
    QItemSelectionModel* selection = m_trvObject->selectionModel();
    const int image = m_treeModel->Image(node);
    QModelIndex object;
    if (IsColumnOwner(image)) {
        object = node;
        if (!m_trvObject->isExpanded(node)) {
            ExpandAll(node);
            m_trvObject->expandRecursively(node);
        }
        selection->select(node, QItemSelectionModel::Deselect);
    } else if (image == otColumn) {
        object = node.parent();
    } else {
        return;
    }
    for (int i = 0; i < m_treeModel->rowCount(object); ++i)
        selection->select(m_treeModel->index(i, 0, object), QItemSelectionModel::Select);
    UpdateActions();
}

void TqzToolPalette::actTreeExpandAllNodeExecute()
{
    const QModelIndex node = m_trvObject->currentIndex();
    if (!node.isValid())
        return;
    if (ShowMessageBox(
            QStringLiteral("情報を取得するのに時間がかかる可能性があります。\r\nノードをすべて開きますか？"),
            MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    const TqzSqlWaitCursor wait;
    m_trvObject->setUpdatesEnabled(false);
    const auto enable = qScopeGuard([this] { m_trvObject->setUpdatesEnabled(true); });
    ExpandAll(node);
    m_trvObject->expandRecursively(node);
    UpdateActions();
}

void TqzToolPalette::actTreeCollapseAllNodeExecute()
{
    const QModelIndex node = m_trvObject->currentIndex();
    if (!node.isValid())
        return;
    const std::function<void(const QModelIndex&)> collapse = [&](const QModelIndex& index) {
        for (int i = 0; i < m_treeModel->rowCount(index); ++i)
            collapse(m_treeModel->index(i, 0, index));
        m_trvObject->collapse(index);
    };
    collapse(node);
    UpdateActions();
}

void TqzToolPalette::OpenDefine(int type, const QString& schema, const QString& name)
{
    if (m_owner && !name.isEmpty() && type >= 0)
        Owner()->OpenObject(type, schema, name, omDefine, false, 0);
}

void TqzToolPalette::actOpenDefineForTreeExecute()
{
    const QModelIndex node = SingleSelectedNode();
    const int level = m_treeModel->Level(node);
    if (level == 3)
        OpenDefine(m_treeModel->Image(node), m_treeModel->Text(node.parent().parent()),
                   m_treeModel->Text(node));
    else if (level == 4)
        OpenDefine(m_treeModel->Image(node.parent()), m_treeModel->Text(node.parent().parent().parent()),
                   m_treeModel->Text(node.parent()));
}

void TqzToolPalette::WriteSchemaDisp()
{
    TqzRegistry reg;
    if (reg.OpenKey(kEditorKey, false)) {
        reg.WriteInteger(QStringLiteral("SchemaDisp"), m_schemaDisp);
        reg.CloseKey();
    }
}

void TqzToolPalette::cmbTreeSelect()
{
    const int choice = m_cmbTree->currentIndex();
    if (choice == 2 && m_owner && TfrmObject::ShowSchemaDialog && !TfrmObject::ShowSchemaDialog(*Owner())) {
        const QSignalBlocker block(m_cmbTree);
        m_cmbTree->setCurrentIndex(m_schemaDisp);
        return;
    }
    RunCommand(this, [this] { L_prcBuildObjectTree(); });
    m_schemaDisp = choice;
    WriteSchemaDisp();
    m_trvObject->setFocus();
}

void TqzToolPalette::cmbListSelect()
{
    if (m_cmbList->currentIndex() == 2 && m_owner && TfrmObject::ShowSchemaDialog &&
        !TfrmObject::ShowSchemaDialog(*Owner()))
        return;
    RunCommand(this, [this] { L_prcBuildObjectTree(); });
    WriteSchemaDisp();
    m_cmbList->setFocus();
}

QMimeData* TqzToolPalette::TreeDragData(const QModelIndexList& indexes) const
{
    TObjectDrag drag;
    drag.source = TObjectDragSource::ObjectTree;
    drag.sessionId = m_owner ? Owner()->MYSID() : 0;
    for (const QModelIndex& index : indexes) {
        if (m_treeModel->Level(index) != 3)
            continue;
        TDraggedObject object;
        object.owner = m_treeModel->Text(index.parent().parent());
        object.name = m_treeModel->Text(index);
        object.imageIndex = m_treeModel->Image(index);
        object.type = GetObjectTypeName(object.imageIndex);
        drag.objects << object;
    }
    QMimeData* data = drag.objects.isEmpty() ? new QMimeData : MakeObjectDragData(drag);
    data->setData(QString::fromLatin1(kPaletteDragMimeType), QByteArray::number(m_paletteId) + ":tree");
    return data;
}

QMimeData* TqzToolPalette::ListDragData() const
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kPaletteDragMimeType), QByteArray::number(m_paletteId) + ":list");
    return data;
}

TqzPaletteDragSource TqzToolPalette::DragSourceOf(const QMimeData* data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(kPaletteDragMimeType)))
        return TqzPaletteDragSource::None;
    const QByteArray mark = data->data(QString::fromLatin1(kPaletteDragMimeType));
    if (mark == QByteArray::number(m_paletteId) + ":tree")
        return TqzPaletteDragSource::ObjectTree;
    if (mark == QByteArray::number(m_paletteId) + ":list")
        return TqzPaletteDragSource::ObjectList;
    return TqzPaletteDragSource::None;
}

// ---------------------------------------------------------------------------------------
// The reverse lookup

bool TqzToolPalette::ListSearchShowsHint() const
{
    return m_txtListSearch->text() == kListHint &&
           m_txtListSearch->palette().color(QPalette::Text) == kHintColour;
}

void TqzToolPalette::ShowListSearchHint()
{
    m_txtListSearch->setText(kListHint);
    SetTextColour(m_txtListSearch, kHintColour);
}

void TqzToolPalette::HideListSearchHint()
{
    m_txtListSearch->clear();
    SetTextColour(m_txtListSearch, palette().color(QPalette::Text));
}

void TqzToolPalette::btnListSearchClick()
{
    const bool hint = ListSearchShowsHint();
    if (hint)
        m_txtListSearch->clear();
    RunCommand(this, [this] { L_fncSearchReference(); });
    if (hint)
        ShowListSearchHint();
}

bool TqzToolPalette::L_fncSearchReference()
{
    m_listModel->Clear();
    const QStringList users = CollectUsers(m_cmbList->currentIndex());
    if (users.isEmpty() || !m_owner)
        return false;
    const QString text = ListSearchShowsHint() ? QString() : m_txtListSearch->text();
    m_qryObjList->setSQL(
        RefSearchSQL(users, text, !Owner()->VerStr(110000, QStringLiteral("Y"), QString()).isEmpty()));
    const bool found = m_listModel->Start(*m_qryObjList);
    UpdateActions();
    return found;
}

QString TqzToolPalette::L_fncListSelectionText() const
{
    QModelIndexList rows = m_lstObject->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<TqzRefSearchHit> hits;
    for (const QModelIndex& row : rows)
        hits.push_back(m_listModel->Hit(row.row()));
    return ListSelectionText(hits, m_owner ? Owner()->UserName() : QString());
}

void TqzToolPalette::actInsertListTextExecute()
{
    if (m_lstObject->selectionModel()->selectedRows().isEmpty() || !InsertText)
        return;
    InsertText(L_fncListSelectionText());
}

void TqzToolPalette::actOpenDefineforListExecute()
{
    const QModelIndexList rows = m_lstObject->selectionModel()->selectedRows();
    if (rows.size() != 1)
        return;
    const TqzRefSearchHit& hit = m_listModel->Hit(rows.first().row());
    RunCommand(this, [&] { OpenDefine(hit.RefImage, hit.RefSchema, hit.RefName); });
}

// ---------------------------------------------------------------------------------------
// The hidden shortcut list

void TqzToolPalette::L_prcBuildShortCutList()
{
    auto* layout = static_cast<QVBoxLayout*>(m_btgShortCut->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!frmMain)
        return;
    static const char* const kNames[] = {
        "actEditUndo",      "actEditRedo",      "actEditCut",        "actEditCopy",      "actEditPaste",
        "actEditDelete",    "actEditSelectAll", "actEditSelectMode", "actEditFind",      "actEditFindNext",
        "actEditFindPrev",  "actEditReplace",   "actEditJump",       "actEditFormat",    "actEditComment",
        "actEditUpperCase", "actEditLowerCase", "actEditIndentF",    "actEditIndentR",   "actEditMacroRec",
        "actEditMacroExec", "actEditMacroSave", "actEditMacroLoad",  "actEditJumpDefine"};
    for (const char* name : kNames) {
        QAction* action = frmMain->Action(QString::fromLatin1(name));
        if (!action || action->shortcut().isEmpty())
            continue;
        auto* entry = new QToolButton;
        entry->setObjectName(QString::fromLatin1(name));
        entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        entry->setAutoRaise(true);
        QString caption = action->text() + QStringLiteral(" [ ") +
                          action->shortcut().toString(QKeySequence::NativeText) + QStringLiteral(" ]");
        if (action->icon().isNull())
            caption = QStringLiteral("\u3000 ") + caption;
        else
            entry->setIcon(action->icon());
        entry->setText(caption);
        layout->addWidget(entry);
    }
}

// ---------------------------------------------------------------------------------------
// Keys

void TqzToolPalette::UndoRedoInEditor(QWidget* view, bool redo)
{
    if (redo ? !m_editor->CanRedo() : !m_editor->CanUndo())
        return;
    m_editor->setFocus();
    redo ? m_editor->Redo() : m_editor->Undo();
    view->setFocus();
}

bool TqzToolPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_trvObject || watched == m_lstObject) {
        auto* view = static_cast<QTreeView*>(watched);
        const bool tree = watched == m_trvObject;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (tree && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
                m_objRtnKey = true;
        } else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->isAutoRepeat())
                return QWidget::eventFilter(watched, event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            const bool selected = tree ? !view->selectionModel()->selectedIndexes().isEmpty()
                                       : !view->selectionModel()->selectedRows().isEmpty();
            if (selected) {
                if (enter && (!tree || m_objRtnKey))
                    RunCommand(this, [&] { tree ? actInsertNodeTextExecute() : actInsertListTextExecute(); });
                else if (ctrl && key->key() == Qt::Key_Z)
                    UndoRedoInEditor(view, false);
                else if (ctrl && key->key() == Qt::Key_Y)
                    UndoRedoInEditor(view, true);
            }
            if (tree)
                m_objRtnKey = false;
        }
    } else if (watched == m_txtListSearch) {
        if (event->type() == QEvent::FocusIn && ListSearchShowsHint())
            HideListSearchHint();
        else if (event->type() == QEvent::FocusOut && m_txtListSearch->text().isEmpty())
            ShowListSearchHint();
    }
    return QWidget::eventFilter(watched, event);
}
