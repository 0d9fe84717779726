#include "plsql/execparams.h"

#include "common/qzsub.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"

namespace {

constexpr int kImageRole = Qt::UserRole + 11;
constexpr int kQuotedTypeRole = Qt::UserRole + 12;

QString SubItem(const QTreeWidgetItem* node, int index)
{
    if (!node || node->type() != TqzTreeNode::NodeType)
        return {};
    const QStringList items = static_cast<const TqzTreeNode*>(node)->SubItems();
    return index < items.size() ? items.at(index) : QString();
}

void CollectNodes(QTreeWidgetItem* node, std::vector<QTreeWidgetItem*>& nodes)
{
    nodes.push_back(node);
    for (int i = 0; i < node->childCount(); ++i)
        CollectNodes(node->child(i), nodes);
}

QString SizedType(const QString& type, const QVariant& length, const QVariant& precision,
                  const QVariant& scale, const QString& charUsed, const QString& semantics)
{
    const QString size = FormatColumnSize(type, length, precision, scale, QVariant(), charUsed, semantics);
    return size.isEmpty() ? type : type + QLatin1Char('(') + size + QLatin1Char(')');
}

// The declared type of a parameter row (the third sub-item).
QString DeclaredType(const TqzArgumentRow& row, const TqzParamTreeSource& source)
{
    const QString& type = row.DataType;
    if (type == QLatin1String("PL/SQL RECORD") || type == QLatin1String("PL/SQL TABLE") ||
        type == QLatin1String("TABLE")) {
        QString qualified;
        if (!row.TypeOwner.isEmpty() && row.TypeOwner != source.UserName)
            qualified = row.TypeOwner + QLatin1Char('.');
        if (!row.TypeName.isEmpty())
            qualified += row.TypeName;
        if (!row.TypeSubname.isEmpty())
            qualified += QLatin1Char('.') + row.TypeSubname;
        return qualified;
    }
    if (type == QLatin1String("VARRAY"))
        return row.TypeName;
    return SizedType(type, row.DataLength, row.DataPrecision, row.DataScale, row.CharUsed,
                     source.LengthSemantics);
}

// The type the block declares a composite parameter with, its names quoted.
QString QuotedType(const TqzArgumentRow& row, const TqzParamTreeSource& source)
{
    const QString& type = row.DataType;
    if (type == QLatin1String("OBJECT")) {
        const QString name = QuoteIdentifier(row.TypeName);
        return row.TypeOwner.isEmpty() ? name : QuoteIdentifier(row.TypeOwner) + QLatin1Char('.') + name;
    }
    if (type == QLatin1String("VARRAY"))
        return row.TypeName.isEmpty() ? QString() : QuoteIdentifier(row.TypeName);
    if (type != QLatin1String("PL/SQL RECORD") && type != QLatin1String("PL/SQL TABLE") &&
        type != QLatin1String("TABLE"))
        return {};
    QStringList parts;
    if (!row.TypeOwner.isEmpty() && row.TypeOwner != source.UserName)
        parts << QuoteIdentifier(row.TypeOwner);
    if (!row.TypeName.isEmpty())
        parts << QuoteIdentifier(row.TypeName);
    if (!row.TypeSubname.isEmpty())
        parts << QuoteIdentifier(row.TypeSubname);
    return parts.join(QLatin1Char('.'));
}

int DirectionImage(const TqzArgumentRow& row)
{
    if (row.Position == 0)
        return kImageResult;
    if (row.InOut == QLatin1String("OUT"))
        return kImageOut;
    if (row.InOut == QLatin1String("IN/OUT"))
        return kImageInOut;
    return kImageIn;
}

} // namespace

QString NodeKind(const QTreeWidgetItem* node)
{
    return SubItem(node, 0);
}

QString NodeValue(const QTreeWidgetItem* node)
{
    return SubItem(node, 1);
}

QString NodeDeclaredType(const QTreeWidgetItem* node)
{
    return SubItem(node, 2);
}

void SetNodeValue(QTreeWidgetItem* node, const QString& value)
{
    if (!node || node->type() != TqzTreeNode::NodeType)
        return;
    auto* item = static_cast<TqzTreeNode*>(node);
    QStringList items = item->SubItems();
    while (items.size() < 2)
        items << QString();
    items[1] = value;
    item->SetSubItems(items);
}

int NodeImage(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kImageRole).toInt() : 0;
}

QString NodeQuotedType(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kQuotedTypeRole).toString() : QString();
}

void SetNodeQuotedType(QTreeWidgetItem* node, const QString& type)
{
    node->setData(0, kQuotedTypeRole, type);
}

void SetNodeImage(TqzTreeNode* node, int image)
{
    node->setData(0, kImageRole, image);
    node->setIcon(0, TqzImageList::instance().Icon(image));
}

TqzParamOrder::TqzParamOrder(const QTreeWidget& tree)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        CollectNodes(tree.topLevelItem(i), m_nodes);
    for (size_t i = 0; i < m_nodes.size(); ++i)
        m_index.insert(m_nodes[i], static_cast<int>(i));
}

QString GetVarName(const QTreeWidgetItem* node, const TqzParamOrder& order)
{
    const QString indexed = QStringLiteral("(i)");
    QString path;
    if (node->text(0).isEmpty())
        path = indexed;
    else if (node->parent())
        path = node->text(0);
    else
        path = QString::number(order.IndexOf(node));
    for (const QTreeWidgetItem* up = node->parent(); up; up = up->parent()) {
        if (up->text(0).isEmpty())
            path = indexed + QLatin1Char('.') + path;
        else if (up->parent())
            path = up->text(0) + QLatin1Char('.') + path;
        else if (NodeKind(up) == QLatin1String("VARRAY"))
            path = QString::number(order.IndexOf(up)) + QLatin1Char('(') + path + QLatin1Char(')');
        else
            path = QString::number(order.IndexOf(up)) + QLatin1Char('.') + path;
    }
    path.replace(QStringLiteral(".(i)"), indexed);
    return path;
}

std::vector<TqzExecNode> ExecNodes(const QTreeWidget& tree)
{
    const TqzParamOrder order(tree);
    std::vector<TqzExecNode> nodes;
    nodes.reserve(order.Nodes().size());
    for (const QTreeWidgetItem* item : order.Nodes()) {
        TqzExecNode node;
        node.Index = order.IndexOf(item);
        node.Parent = item->parent() ? order.IndexOf(item->parent()) : -1;
        for (int i = 0; i < item->childCount(); ++i)
            node.Children.push_back(order.IndexOf(item->child(i)));
        node.Name = item->text(0);
        node.Kind = NodeKind(item);
        node.Value = NodeValue(item);
        node.DeclaredType = NodeDeclaredType(item);
        node.QuotedType = NodeQuotedType(item);
        node.Image = NodeImage(item);
        node.VarName = GetVarName(item, order);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

QString GetDisplayName(const QTreeWidgetItem* node)
{
    const QString indexed = QStringLiteral("(i)");
    QString path = node->text(0).isEmpty() ? indexed : node->text(0);
    for (const QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        path = (up->text(0).isEmpty() ? indexed : up->text(0)) + QLatin1Char('.') + path;
    path.replace(QStringLiteral(".(i)"), indexed);
    return path;
}

int OverloadNumber(const QStringList& names, int selected)
{
    if (selected < 0 || selected >= names.size())
        return 0;
    const QString& name = names.at(selected);
    if (names.count(name) < 2)
        return 0;
    int rank = 0;
    for (int i = 0; i <= selected; ++i)
        if (names.at(i) == name)
            ++rank;
    return rank;
}

void BuildParamTree(TqzTreeView& tree, const std::vector<TqzArgumentRow>& rows,
                    const TqzParamTreeSource& source)
{
    tree.clear();
    TqzTreeNode* last = nullptr;
    TqzTreeNode* parent = nullptr;
    int level = 0;
    bool skipNested = false; // the rows below a nested table show nothing
    for (const TqzArgumentRow& row : rows) {
        if (skipNested) {
            if (row.DataLevel != 0)
                continue;
            skipNested = false;
        }
        if (row.DataLevel > level) {
            parent = last;
        } else if (row.DataLevel < level) {
            QTreeWidgetItem* up = last;
            for (int i = 0; i < level - row.DataLevel + 1 && up; ++i)
                up = up->parent();
            parent = static_cast<TqzTreeNode*>(up);
        }
        level = row.DataLevel;

        TqzTreeNode* node = nullptr;
        if (row.Position == 0) {
            node = tree.AddChild(parent, QStringLiteral("RESULT"));
        } else {
            // The element-type row of a VARRAY already expanded into its elements.
            if (last && last->parent() && row.ArgumentName.isEmpty() &&
                NodeKind(last->parent()) == QLatin1String("VARRAY")) {
                parent = nullptr;
                continue;
            }
            node = tree.AddChild(parent, row.ArgumentName);
        }
        QString kind = row.DataType;
        if (row.DataType == QLatin1String("OBJECT"))
            kind = row.TypeOwner.isEmpty() ? row.TypeName : row.TypeOwner + QLatin1Char('.') + row.TypeName;
        node->SetSubItems({kind, row.DefaultValue, DeclaredType(row, source)});
        SetNodeQuotedType(node, QuotedType(row, source));
        const int image = DirectionImage(row);
        SetNodeImage(node, image);
        last = node;

        if (kind == QLatin1String("TABLE")) {
            skipNested = true;
        } else if (row.DataType == QLatin1String("VARRAY")) {
            if (source.Varray) {
                if (const std::optional<TqzVarrayShape> shape = source.Varray(row)) {
                    for (int i = 1; i <= shape->UpperBound; ++i) {
                        TqzTreeNode* element = tree.AddChild(node, QString::number(i));
                        element->SetSubItems({shape->ElementType, QString()});
                        SetNodeImage(element, image);
                        last = element;
                    }
                    parent = nullptr;
                }
            }
        } else if (row.DataType == QLatin1String("OBJECT")) {
            if (source.Attributes) {
                for (const TqzTypeAttribute& attribute : source.Attributes(row)) {
                    TqzTreeNode* child = tree.AddChild(node, attribute.Name);
                    child->SetSubItems(
                        {SizedType(attribute.TypeName, attribute.Length, attribute.Precision, attribute.Scale,
                                   attribute.CharUsed, source.LengthSemantics),
                         QString()});
                    SetNodeImage(child, image);
                    last = child;
                }
                parent = nullptr;
            }
        }
    }
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        tree.topLevelItem(i)->setExpanded(true);
    // Every level down, as a user expanding each node would see it.
    tree.expandAll();
}
