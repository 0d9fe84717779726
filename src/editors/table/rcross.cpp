#include "editors/table/rcross.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzwaitcursor.h"
#include "editors/table/crosssql.h"
#include "editors/table/framehost.h"
#include "platform/db/qzquery.h"
#include "shell/qzcomctrls.h"
#include "shell/qzforms.h"
#include "shell/qzimages.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

struct TFilterButton
{
    const char* Name;
    const char* Hint;
    int Image;
};

const TFilterButton kFilterButtons[] = {
    {"btnTree1Table", "テーブル", otTable},
    {"btnTree1Index", "インデックス", otIndex},
    {"btnTree1View", "ビュー", otView},
    {"btnTree1Proc", "プロシージャ", otProcedure},
    {"btnTree1Func", "ファンクション", otFunction},
    {"btnTree1Pack", "パッケージ", otPackage},
    {"btnTree1Type", "タイプ", otType},
    {"btnTree1Trigger", "トリガー", otTrigger},
    {"btnTree1Seq", "シーケンス", otSequence},
    {"btnTree1Cluster", "クラスタ", otCluster},
    {"btnTree1Synonym", "シノニム", otSynonym},
    {"btnTree1Mview", "マテリアライズドビュー", otMaterializedView},
};

constexpr int kTypeRole = Qt::UserRole;
constexpr int kTreeIndent = 19;

// The type whose button governs a type: bodies go with their package or type.
int FilterTypeOf(int objectType)
{
    if (objectType == otPackageBody)
        return otPackage;
    if (objectType == otTypeBody)
        return otType;
    return objectType;
}

int NodeLevel(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

int NodeType(const QTreeWidgetItem* node)
{
    return node->data(0, kTypeRole).toInt();
}

// Expands a node and every node below it.
void ExpandBranch(QTreeWidgetItem* node)
{
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        ExpandBranch(node->child(i));
}

void AppendTreeText(const QTreeWidgetItem* node, int depth, QString& text)
{
    text += QString(depth, QLatin1Char('\t')) + node->text(0) + QLatin1Char('\n');
    for (int i = 0; i < node->childCount(); ++i)
        AppendTreeText(node->child(i), depth + 1, text);
}

} // namespace

TfraCross::TfraCross(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fraCross"));
    CreateControls();
    // The focus coming into the frame from outside halves the trees again.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && isAncestorOf(now) && !(old && isAncestorOf(old)))
            FrameResize();
    });
}

TfraCross::~TfraCross() = default;

TqzTreeView* TfraCross::NewTree(QWidget* parent)
{
    auto* tree = new TqzTreeView(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // Node texts are never cut: a long one makes the tree scroll sideways.
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setIndentation(kTreeIndent);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setIconSize(QSize(16, 16));
    tree->setExpandsOnDoubleClick(false);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint& pos) { m_popMenu->popup(tree->viewport()->mapToGlobal(pos)); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { popOpenClick(); });
    return tree;
}

QWidget* TfraCross::NewTreePanel(const QString& caption, TqzTreeView* tree)
{
    auto* panel = new QWidget(m_splitter);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new QLabel(caption, panel);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    layout->addWidget(label);
    tree->setParent(panel);
    layout->addWidget(tree, 1);
    return panel;
}

void TfraCross::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* filter = new QGroupBox(QStringLiteral(" 表示対象オブジェクト "), this);
    auto* buttons = new QHBoxLayout(filter);
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->setSpacing(0);
    const TqzImageList& images = TqzImageList::instance();
    for (const TFilterButton& def : kFilterButtons) {
        auto* button = new QToolButton(filter);
        button->setObjectName(QString::fromLatin1(def.Name));
        button->setToolTip(QString::fromUtf8(def.Hint));
        button->setIcon(images.Icon(def.Image));
        button->setProperty("objectType", def.Image);
        button->setCheckable(true);
        button->setChecked(true);
        button->setAutoRaise(true);
        buttons->addWidget(button);
        m_filterButtons << button;
    }
    buttons->addStretch(1);
    layout->addWidget(filter);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_lstTree1 = NewTree(this);
    m_lstTree2 = NewTree(this);
    m_pnlTree1 = NewTreePanel(QStringLiteral(" 【 参　照 】"), m_lstTree1);
    m_splitter->addWidget(m_pnlTree1);
    m_splitter->addWidget(NewTreePanel(QStringLiteral(" 【 被参照 】"), m_lstTree2));
    layout->addWidget(m_splitter, 1);

    m_popMenu = new QMenu(this);
    QAction* popOpen = m_popMenu->addAction(images.Icon(17), QStringLiteral("オブジェクト情報を表示"));
    m_popMenu->addSeparator();
    m_popExpand = m_popMenu->addAction(QStringLiteral("開く"));
    m_popCollapse = m_popMenu->addAction(QStringLiteral("閉じる"));
    m_popExpandAll = m_popMenu->addAction(QStringLiteral("全て開く"));
    m_popCollapseAll = m_popMenu->addAction(QStringLiteral("全て閉じる"));
    connect(popOpen, &QAction::triggered, this, [this] { popOpenClick(); });
    connect(m_popExpand, &QAction::triggered, this, [this] { popExpandClick(); });
    connect(m_popCollapse, &QAction::triggered, this, [this] { popCollapseClick(); });
    connect(m_popExpandAll, &QAction::triggered, this, [this] { popExpandAllClick(); });
    connect(m_popCollapseAll, &QAction::triggered, this, [this] { popCollapseAllClick(); });
}

void TfraCross::FrameResize()
{
    const int half = (width() - m_splitter->handleWidth()) / 2;
    m_splitter->setSizes({half, m_splitter->width() - m_splitter->handleWidth() - half});
}

void TfraCross::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}

QToolButton* TfraCross::FilterButton(int objectType) const
{
    const int governing = FilterTypeOf(objectType);
    for (QToolButton* button : m_filterButtons)
        if (button->property("objectType").toInt() == governing)
            return button;
    return nullptr;
}

bool TfraCross::IsShown(int objectType) const
{
    const QToolButton* button = FilterButton(objectType);
    return !button || button->isChecked();
}

bool TfraCross::UsesBaseTables() const
{
    return m_baseTables;
}

bool TfraCross::TestDbaTableAccess()
{
    if (!FOwnerForm)
        return false;
    try {
        TqzQuery probe;
        probe.setConnection(FOwnerForm->dbsMain());
        probe.setSQL(CrossDbaTableProbeSql());
        probe.open();
        probe.close();
        return true;
    } catch (...) {
        return false;
    }
}

QTreeWidgetItem* TfraCross::AddNode(QTreeWidgetItem* parent, const QString& text, int objectType)
{
    auto* node = new TqzTreeNode(text);
    node->setIcon(0, TqzImageList::instance().Icon(objectType));
    node->setData(0, kTypeRole, objectType);
    parent->addChild(node);
    return node;
}

void TfraCross::ShowData(const QString& Schema, const QString& ObjName)
{
    TqzForm* host = FrameHostForm(this);
    TfrmObject* ownerForm = FrameObjectWindow(host);
    if (!host || !ownerForm)
        return;
    FOwnerForm = ownerForm;
    FObjType = host->ObjType();
    L_bAccessDbaTable = TestDbaTableAccess();
    m_baseTables = FOwnerForm->DBAMODE() && L_bAccessDbaTable;

    const TqzSqlWaitCursor wait;
    struct TResume
    {
        QTreeWidget* trees[2];
        ~TResume()
        {
            for (QTreeWidget* tree : trees)
                tree->setUpdatesEnabled(true);
        }
    } resume{{m_lstTree1, m_lstTree2}};
    m_lstTree1->setUpdatesEnabled(false);
    m_lstTree2->setUpdatesEnabled(false);
    m_lstTree1->clear();
    m_lstTree2->clear();

    const QString rootText = Schema + QLatin1Char('.') + ObjName;
    QTreeWidgetItem* root1 = AddNode(m_lstTree1->invisibleRootItem(), rootText, FObjType);
    ShowReferences(root1, Schema, ObjName, FObjType);
    ExpandBranch(root1);

    QTreeWidgetItem* root2 = AddNode(m_lstTree2->invisibleRootItem(), rootText, FObjType);
    ShowReferencedBy(root2, Schema, ObjName, FObjType);
    ExpandBranch(root2);
}

void TfraCross::ShowReferences(QTreeWidgetItem* Node, const QString& Owner, const QString& Name, int TypeCode)
{
    TqzQuery query;
    query.setConnection(FOwnerForm->dbsMain());
    OpenDictionaryQuery(query, CrossReferencesSql(m_baseTables), {Owner, Name, GetObjectTypeName(TypeCode)});
    for (; !query.eof(); query.next()) {
        const QString owner = query.fields(0).asString();
        const QString name = query.fields(1).asString();
        const QString text = owner + QLatin1Char('.') + name;
        const int code = GetObjectTypeCode(query.fields(2).asString());
        if (!IsShown(code))
            continue;
        // A package body's dependency on its own package is not worth a line.
        if (code == otPackage && NodeType(Node) == otPackageBody && text == Node->text(0))
            continue;
        if (text.toUpper() == QLatin1String("SYS.STANDARD"))
            continue;
        QTreeWidgetItem* node = AddNode(Node, text, code);
        if (code == otPackage) {
            TqzQuery* body = FOwnerForm->OpenSQLWithParams(CrossPackageBodySql(), {owner, name});
            const bool hasBody = !body->eof();
            body->close();
            if (hasBody) {
                QTreeWidgetItem* bodyNode = AddNode(node, text, otPackageBody);
                if (NodeLevel(bodyNode) < AppOption.CrossLevel)
                    ShowReferences(bodyNode, owner, name, otPackageBody);
                ExpandBranch(bodyNode);
            }
        }
        if (NodeLevel(node) < AppOption.CrossLevel)
            ShowReferences(node, owner, name, code);
        ExpandBranch(node);
    }
    query.close();
}

void TfraCross::ShowReferencedBy(QTreeWidgetItem* Node, const QString& Owner, const QString& Name,
                                 int TypeCode)
{
    TqzQuery query;
    query.setConnection(FOwnerForm->dbsMain());
    OpenDictionaryQuery(query, CrossReferencedBySql(m_baseTables),
                        {Owner, Name, GetObjectTypeName(TypeCode)});
    for (; !query.eof(); query.next()) {
        const QString owner = query.fields(0).asString();
        const QString name = query.fields(1).asString();
        const int code = GetObjectTypeCode(query.fields(2).asString());
        if (!IsShown(code))
            continue;
        QTreeWidgetItem* node = AddNode(Node, owner + QLatin1Char('.') + name, code);
        if (NodeLevel(node) <= AppOption.CrossLevel)
            ShowReferencedBy(node, owner, name, code);
        ExpandBranch(node);
    }
    query.close();
}

QString TfraCross::TreeText(const QTreeWidget* tree)
{
    QString text;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        AppendTreeText(tree->topLevelItem(i), 0, text);
    return text;
}

QString TfraCross::DocumentText(const QTreeWidget* tree)
{
    QStringList lines = TreeText(tree).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        line.replace(QLatin1Char('\t'), QChar(0x3000));
    return lines.join(QLatin1Char('\n'));
}

TqzTreeView* TfraCross::FocusedTree() const
{
    QWidget* focus = QApplication::focusWidget();
    for (TqzTreeView* tree : {m_lstTree1, m_lstTree2})
        if (focus == tree || (focus && tree->isAncestorOf(focus)))
            return tree;
    return nullptr;
}

QTreeWidgetItem* TfraCross::FocusedNode() const
{
    TqzTreeView* tree = FocusedTree();
    if (!tree)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TfraCross::popOpenClick()
{
    QTreeWidgetItem* node = FocusedNode();
    if (!node || !FOwnerForm)
        return;
    const QString text = node->text(0);
    const int dot = text.indexOf(QLatin1Char('.'));
    const QString owner = dot < 0 ? text : text.left(dot);
    const QString name = dot < 0 ? QString() : text.mid(dot + 1);
    FOwnerForm->OpenObject(NodeType(node), owner, name, AppOption.OpenMode, true, 0);
}

void TfraCross::popExpandClick()
{
    if (QTreeWidgetItem* node = FocusedNode())
        node->setExpanded(true);
}

void TfraCross::popCollapseClick()
{
    if (QTreeWidgetItem* node = FocusedNode())
        node->setExpanded(false);
}

void TfraCross::popExpandAllClick()
{
    if (QTreeWidgetItem* node = FocusedNode())
        ExpandBranch(node);
}

void TfraCross::popCollapseAllClick()
{
    QTreeWidgetItem* node = FocusedNode();
    if (!node)
        return;
    // Children first, so that the branch opens again one level at a time.
    const std::function<void(QTreeWidgetItem*)> collapse = [&collapse](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i)
            collapse(item->child(i));
        item->setExpanded(false);
    };
    collapse(node);
}
