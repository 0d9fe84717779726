#pragma once

// The parameter tree of the stored program execution window: one node per parameter, record
// field, collection element or object attribute, built from the program's ALL_ARGUMENTS
// rows. A node's sub-items are its kind (0), its value (1) and its declared type (2, absent
// on elements and attributes); its image tells the direction.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TqzTreeNode;
class TqzTreeView;

// Images of the nodes: the function result and the three directions.
constexpr int kImageResult = 79;
constexpr int kImageIn = 80;
constexpr int kImageOut = 81;
constexpr int kImageInOut = 82;

// The kinds the window and the block builder tell apart.
inline constexpr QLatin1String kKindBoolean("PL/SQL BOOLEAN");
inline constexpr QLatin1String kKindRecord("PL/SQL RECORD");
inline constexpr QLatin1String kKindIndexBy("PL/SQL TABLE");
inline constexpr QLatin1String kKindNested("TABLE");
inline constexpr QLatin1String kKindVarray("VARRAY");
inline constexpr QLatin1String kKindRefCursor("REF CURSOR");

// The texts and image of a node.
QString NodeKind(const QTreeWidgetItem* node);
QString NodeValue(const QTreeWidgetItem* node);
QString NodeDeclaredType(const QTreeWidgetItem* node);
void SetNodeValue(QTreeWidgetItem* node, const QString& value);
int NodeImage(const QTreeWidgetItem* node);
void SetNodeImage(TqzTreeNode* node, int image);
// The node's type as the block names it (the declared type, or an object's type), each name
// quoted where needed; empty for a node built without one, whose texts are used as they are.
QString NodeQuotedType(const QTreeWidgetItem* node);
void SetNodeQuotedType(QTreeWidgetItem* node, const QString& type);

// The nodes of a tree in tree order (depth first) with each node's absolute index.
class TqzParamOrder
{
public:
    explicit TqzParamOrder(const QTreeWidget& tree);
    const std::vector<QTreeWidgetItem*>& Nodes() const { return m_nodes; }
    int IndexOf(const QTreeWidgetItem* node) const { return m_index.value(node, -1); }

private:
    std::vector<QTreeWidgetItem*> m_nodes;
    QHash<const QTreeWidgetItem*, int> m_index;
};

// The node's variable inside the block, without its P or A letter: 3, 3.F, 3(2), 3(i).
QString GetVarName(const QTreeWidgetItem* node, const TqzParamOrder& order);

// A node of the tree as plain values, for the statement builder.
struct TqzExecNode
{
    int Index = 0;   // absolute index in tree order
    int Parent = -1; // the parent's index; -1 at the top
    std::vector<int> Children;
    QString Name; // the caption: "RESULT", a parameter, field or attribute; empty for an element
    QString Kind;
    QString Value;
    QString DeclaredType;
    QString QuotedType;
    int Image = 0;
    QString VarName; // as GetVarName gives it
};

// The nodes of a tree in tree order, each at its absolute index.
std::vector<TqzExecNode> ExecNodes(const QTreeWidget& tree);
// The node's name in the result listing: R.F1, T(i), V.2, RESULT.
QString GetDisplayName(const QTreeWidgetItem* node);

// The overload number of entry `selected` of a subprogram list: its rank among the entries of
// the same name from the top when the name occurs more than once, else 0.
int OverloadNumber(const QStringList& names, int selected);

// One row of the argument query.
struct TqzArgumentRow
{
    int Position = 0;
    int Sequence = 0;
    QString ArgumentName;
    QString DataType;
    QString DefaultValue;
    QString InOut;
    int DataLevel = 0;
    QVariant DataLength;
    QVariant DataPrecision;
    QVariant DataScale;
    QString TypeOwner;
    QString TypeName;
    QString TypeSubname;
    QString CharUsed;
};

// A collection's upper bound and element type, as ALL_COLL_TYPES gives them.
struct TqzVarrayShape
{
    int UpperBound = 0;
    QString ElementType;
};

// One attribute of an object type, as ALL_TYPE_ATTRS gives it.
struct TqzTypeAttribute
{
    QString Name;
    QString TypeName;
    QVariant Length;
    QVariant Precision;
    QVariant Scale;
    QString CharUsed;
};

// What the tree builder asks of the database besides the argument rows.
struct TqzParamTreeSource
{
    QString UserName;        // the session's user
    QString LengthSemantics; // BYTE or CHAR
    std::function<std::optional<TqzVarrayShape>(const TqzArgumentRow& row)> Varray;
    std::function<std::vector<TqzTypeAttribute>(const TqzArgumentRow& row)> Attributes;
};

// Clears the tree and builds it from the rows (in SEQUENCE order), nesting by DATA_LEVEL;
// every top-level node ends expanded. A lookup that fails raises and leaves the tree as far
// as it was built.
void BuildParamTree(TqzTreeView& tree, const std::vector<TqzArgumentRow>& rows,
                    const TqzParamTreeSource& source);
