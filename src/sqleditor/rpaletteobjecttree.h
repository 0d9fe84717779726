#pragma once
// The object tree of the source frame's palette: the connection's users, six object types per
// user, their objects and the columns of tables, views and materialized views, read from the
// dictionary level by level as the user expands it, and the SQL text a selection of its
// nodes stands for.

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMimeData;

// The dictionary reads the tree makes while it is expanded. Database errors are thrown.
class TqzObjectTreeSource
{
public:
    virtual ~TqzObjectTreeSource() = default;
    // The names of the owner's objects of a type ("TABLE", "VIEW" …), outside the recycle bin.
    virtual QStringList Objects(const QString& owner, const QString& typeName) = 0;
    // The column names of a table, view or materialized view in column order.
    virtual QStringList Columns(const QString& owner, const QString& tableName) = 0;
};

// The statement that lists an owner's objects of a type (:OWNER, :TYPENAME). From 10.0 the
// objects in the recycle bin are left out, through the DBA view in DBA mode.
QString ObjectTreeObjectsSQL(const QString& typeName, int dbVer, bool dbaMode);
// The statement that lists a table's columns (:OWNER, :TABLENAME); from 11.0 without the
// hidden columns.
QString ObjectTreeColumnsSQL(bool from11);

// The type nodes under every user, in the order shown: TABLE, VIEW, MATERIALIZED VIEW,
// SYNONYM, PROCEDURE, FUNCTION.
const QList<int>& ObjectTreeTypeCodes();

// One selected node as the text rules see it.
struct TNodeSelInfo
{
    QString sText;
    QString sSchema;
    int nObjType = 0;
    int nLevel = 0;
    int nIndex = 0;
    int nParentIndex = -1;
    bool bParentExpanded = true;
};

// The SQL text for the selected nodes: columns of one object joined by ", " in tree order,
// other names by one blank, other users' objects with their schema, and the login user's name
// as a prefix of its objects when its node is selected too.
QString TreeSelectionText(QList<TNodeSelInfo> nodes);

// The tree's items. A node whose children are not read yet shows as expandable; expanding it
// reads them (fetchMore). A read that fails leaves the node without children until the tree
// is rebuilt and reports the error through OnLoadError.
class TqzObjectTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // `source` is not owned and outlives the model.
    explicit TqzObjectTreeModel(TqzObjectTreeSource* source, QObject* parent = nullptr);
    ~TqzObjectTreeModel() override;

    // The root (the database) and one node per user with the six type nodes under it;
    // `loginUser` is the user whose node gets the login user's image.
    void Rebuild(const QString& database, const QStringList& users, const QString& loginUser);
    void Clear();

    // The user node is about to be expanded: its type nodes that hold no children become
    // expandable again, so that objects created meanwhile can be read.
    void PrepareUserExpand(const QModelIndex& user);
    // Reads the children of a node that has not read them; errors are thrown.
    void LoadChildren(const QModelIndex& index);

    QString Text(const QModelIndex& index) const;
    int Image(const QModelIndex& index) const;
    // 0 for the root, 1 users, 2 types, 3 objects, 4 columns.
    int Level(const QModelIndex& index) const;
    bool IsPending(const QModelIndex& index) const;

    // A one-line-per-node dump (indented by level: text and image; "+" for a node whose
    // children are not read yet), of every node read so far.
    QString Dump() const;

    // Called with the error of a read made by an expansion in the view.
    std::function<void(const QString& message)> OnLoadError;
    // Drag data of the selected nodes; set by the palette.
    std::function<QMimeData*(const QModelIndexList& indexes)> OnMimeData;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    struct Node;
    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(Node* node) const;
    void AddChildren(Node* node, const QStringList& texts, int image, bool pending);

    TqzObjectTreeSource* m_source; // not owned
    std::unique_ptr<Node> m_root;  // the invisible root; its one child is the database
};
