#include "sqleditor/rpaletteobjecttree.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "shell/qzimages.h"

#include <QMimeData>

#include <algorithm>

namespace {

constexpr int kDatabaseImage = 1;

bool HasColumns(int image)
{
    return image == otTable || image == otView || image == otMaterializedView;
}

bool IsObjectImage(int image)
{
    return image == otTable || image == otView || image == otProcedure || image == otFunction ||
           image == otSynonym || image == otMaterializedView;
}

} // namespace

QString ObjectTreeObjectsSQL(const QString& typeName, int dbVer, bool dbaMode)
{
    QStringList clauses{QStringLiteral("SELECT A.OBJECT_NAME"),
                        QStringLiteral("FROM   ALL_OBJECTS           A")};
    if (typeName == QLatin1String("TABLE"))
        clauses << QStringLiteral("INNER JOIN ALL_TAB_COMMENTS  B")
                << QStringLiteral(" ON  A.OWNER       = B.OWNER")
                << QStringLiteral(" AND A.OBJECT_NAME = B.TABLE_NAME");
    clauses << QStringLiteral("WHERE  A.OWNER       LIKE  :OWNER")
            << QStringLiteral("AND    A.OBJECT_TYPE LIKE  :TYPENAME");
    QString sql;
    for (const QString& clause : clauses)
        sql += QLatin1Char(' ') + clause;
    if (dbVer > 99999)
        sql += dbaMode ? QStringLiteral(" AND A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN)")
                       : QStringLiteral(" AND A.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
    sql += QStringLiteral(" ORDER BY     A.OBJECT_NAME");
    return sql;
}

QString ObjectTreeColumnsSQL(bool from11)
{
    return QStringLiteral(" SELECT A.COLUMN_NAME FROM") +
           (from11 ? QStringLiteral(" ALL_TAB_COLS A") : QStringLiteral(" ALL_TAB_COLUMNS A")) +
           QStringLiteral(" WHERE 0 = 0 AND A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME") +
           (from11 ? QStringLiteral(" AND A.HIDDEN_COLUMN = 'NO' ") : QString()) +
           QStringLiteral(" ORDER BY A.COLUMN_ID");
}

const QList<int>& ObjectTreeTypeCodes()
{
    static const QList<int> codes{otTable, otView, otMaterializedView, otSynonym, otProcedure, otFunction};
    return codes;
}

QString TreeSelectionText(QList<TNodeSelInfo> nodes)
{
    // Neighbours are exchanged only when out of order, so equal records keep their order.
    const auto before = [](const TNodeSelInfo& a, const TNodeSelInfo& b) {
        if (a.nLevel != b.nLevel)
            return a.nLevel < b.nLevel;
        if (a.nParentIndex != b.nParentIndex)
            return a.nParentIndex < b.nParentIndex;
        return a.nIndex < b.nIndex;
    };
    std::stable_sort(nodes.begin(), nodes.end(), before);

    QString text;
    QString prefix;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const TNodeSelInfo& node = nodes.at(i);
        if (!node.bParentExpanded)
            continue;
        if (i > 0 && !text.isEmpty()) {
            const TNodeSelInfo& previous = nodes.at(i - 1);
            if (node.nLevel >= 3 && node.nLevel == previous.nLevel && node.nObjType == previous.nObjType)
                text += QStringLiteral(", ");
            else if (previous.nObjType != otLoginUser)
                text += QLatin1Char(' ');
        }
        if (!node.sSchema.isEmpty()) {
            text += QuoteIdentifier(node.sSchema) + QLatin1Char('.') + QuoteIdentifier(node.sText);
        } else if (node.nLevel == 3 && IsObjectImage(node.nObjType)) {
            text += prefix.isEmpty() ? QuoteIdentifier(node.sText)
                                     : prefix + QLatin1Char('.') + QuoteIdentifier(node.sText);
        } else if (node.nObjType == otLoginUser && i < nodes.size() - 1) {
            prefix = QuoteIdentifier(node.sText);
            if (nodes.at(i + 1).nObjType == otUser)
                text += prefix + QLatin1Char(' ');
        } else if (node.nLevel == 2) {
            text += node.sText; // a type node's caption is a keyword, not a name
        } else {
            text += QuoteIdentifier(node.sText);
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------

struct TqzObjectTreeModel::Node
{
    QString Text;
    int Image = 0;
    Node* Parent = nullptr;
    std::vector<std::unique_ptr<Node>> Children;
    // The children are not read yet: the node shows as expandable.
    bool Pending = false;
    // Children are only ever appended, so a node keeps its place among its siblings.
    int Row = 0;

    Node* Add(std::unique_ptr<Node> child)
    {
        child->Parent = this;
        child->Row = static_cast<int>(Children.size());
        Children.push_back(std::move(child));
        return Children.back().get();
    }
};

TqzObjectTreeModel::TqzObjectTreeModel(TqzObjectTreeSource* source, QObject* parent)
    : QAbstractItemModel(parent)
    , m_source(source)
    , m_root(std::make_unique<Node>())
{
}

TqzObjectTreeModel::~TqzObjectTreeModel() = default;

void TqzObjectTreeModel::Clear()
{
    beginResetModel();
    m_root = std::make_unique<Node>();
    endResetModel();
}

void TqzObjectTreeModel::Rebuild(const QString& database, const QStringList& users, const QString& loginUser)
{
    beginResetModel();
    m_root = std::make_unique<Node>();
    auto dbNode = std::make_unique<Node>();
    dbNode->Text = database;
    dbNode->Image = kDatabaseImage;
    Node* db = m_root->Add(std::move(dbNode));
    for (const QString& user : users) {
        auto userNode = std::make_unique<Node>();
        userNode->Text = user;
        userNode->Image = user == loginUser ? otLoginUser : otUser;
        Node* owner = db->Add(std::move(userNode));
        for (int code : ObjectTreeTypeCodes()) {
            auto typeNode = std::make_unique<Node>();
            typeNode->Text = GetObjectTypeName(code);
            typeNode->Image = code;
            typeNode->Pending = true;
            owner->Add(std::move(typeNode));
        }
    }
    endResetModel();
}

void TqzObjectTreeModel::PrepareUserExpand(const QModelIndex& user)
{
    Node* node = NodeOf(user);
    if (!node || (node->Image != otUser && node->Image != otLoginUser))
        return;
    for (const auto& child : node->Children) {
        if (child->Children.empty() && !child->Pending) {
            child->Pending = true;
            const QModelIndex index = IndexOf(child.get());
            emit dataChanged(index, index);
        }
    }
}

void TqzObjectTreeModel::AddChildren(Node* node, const QStringList& texts, int image, bool pending)
{
    if (texts.isEmpty())
        return;
    const QModelIndex parent = IndexOf(node);
    beginInsertRows(parent, 0, static_cast<int>(texts.size()) - 1);
    for (const QString& text : texts) {
        auto child = std::make_unique<Node>();
        child->Text = text;
        child->Image = image;
        child->Pending = pending;
        node->Add(std::move(child));
    }
    endInsertRows();
}

void TqzObjectTreeModel::LoadChildren(const QModelIndex& index)
{
    Node* node = NodeOf(index);
    if (!node || !node->Pending)
        return;
    // The placeholder goes before the read: a failed read leaves the node without children.
    node->Pending = false;
    emit dataChanged(index, index);
    const bool objectNode = HasColumns(node->Image) && node->Parent && node->Parent->Image == node->Image;
    if (objectNode) {
        const Node* user = node->Parent->Parent;
        AddChildren(node, m_source->Columns(user ? user->Text : QString(), node->Text), otColumn, false);
    } else if (node->Image >= otTable && node->Image <= otConstraint) {
        const QStringList objects =
            m_source->Objects(node->Parent ? node->Parent->Text : QString(), GetObjectTypeName(node->Image));
        AddChildren(node, objects, node->Image, HasColumns(node->Image));
    }
}

QString TqzObjectTreeModel::Text(const QModelIndex& index) const
{
    const Node* node = NodeOf(index);
    return node ? node->Text : QString();
}

int TqzObjectTreeModel::Image(const QModelIndex& index) const
{
    const Node* node = NodeOf(index);
    return node ? node->Image : -1;
}

int TqzObjectTreeModel::Level(const QModelIndex& index) const
{
    int level = -1;
    for (const Node* node = NodeOf(index); node && node != m_root.get(); node = node->Parent)
        ++level;
    return level;
}

bool TqzObjectTreeModel::IsPending(const QModelIndex& index) const
{
    const Node* node = NodeOf(index);
    return node && node->Pending;
}

QString TqzObjectTreeModel::Dump() const
{
    QString text;
    const std::function<void(const Node*, int)> dump = [&](const Node* node, int depth) {
        text += QString(depth * 2, QLatin1Char(' ')) + node->Text + QStringLiteral(" [%1]").arg(node->Image) +
                (node->Pending ? QStringLiteral(" +") : QString()) + QLatin1Char('\n');
        for (const auto& child : node->Children)
            dump(child.get(), depth + 1);
    };
    for (const auto& child : m_root->Children)
        dump(child.get(), 0);
    return text;
}

TqzObjectTreeModel::Node* TqzObjectTreeModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex TqzObjectTreeModel::IndexOf(Node* node) const
{
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->Row, 0, node);
}

QModelIndex TqzObjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->Children.size()))
        return {};
    return createIndex(row, 0, node->Children.at(static_cast<size_t>(row)).get());
}

QModelIndex TqzObjectTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = NodeOf(child);
    if (!child.isValid() || !node->Parent)
        return {};
    return IndexOf(node->Parent);
}

int TqzObjectTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(NodeOf(parent)->Children.size());
}

int TqzObjectTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TqzObjectTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    return node->Pending || !node->Children.empty();
}

QVariant TqzObjectTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = NodeOf(index);
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return node->Text;
    if (role == Qt::DecorationRole)
        return TqzImageList::instance().Icon(node->Image);
    return {};
}

Qt::ItemFlags TqzObjectTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool TqzObjectTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return parent.isValid() && NodeOf(parent)->Pending;
}

void TqzObjectTreeModel::fetchMore(const QModelIndex& parent)
{
    // Called from inside the view's layout: the error is handed on rather than thrown.
    try {
        LoadChildren(parent);
    } catch (const std::exception& e) {
        if (OnLoadError)
            OnLoadError(QString::fromUtf8(e.what()));
    }
}

QStringList TqzObjectTreeModel::mimeTypes() const
{
    return {};
}

QMimeData* TqzObjectTreeModel::mimeData(const QModelIndexList& indexes) const
{
    return OnMimeData ? OnMimeData(indexes) : nullptr;
}
