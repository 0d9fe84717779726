#pragma once
// The reverse lookup of the source frame's palette: a name searched over dependencies, columns
// and synonyms, each hit listed with the object it belongs to or points to.

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

class QMimeData;
class TqzQuery;

// One row of the search.
struct TqzRefSearchHit
{
    QString RefName;   // "親オブジェクト"
    int RefImage = -1; // the object type code of the parent object's type
    QString ObjName;   // "検索対象"
    int ObjImage = -1;
    QString RefSchema;
    QString DbLink;
};

// The search statement over the owners (each one a literal) for the typed text, matched
// anywhere in the name without regard to case; "%" and "_" in it act as wildcards.
QString RefSearchSQL(const QStringList& owners, const QString& searchText, bool from11);

// The SQL text for the selected hits, in list order: the parent object's name, with its schema
// when that is not the login user, and "@" and the link when it is reached through one.
QString ListSelectionText(const std::vector<TqzRefSearchHit>& hits, const QString& loginUser);

// The list's rows, read from the search's query a batch at a time as the view scrolls to them.
class TqzRefSearchModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Empties the list; a search still being read is closed.
    void Clear();
    // Opens the query and reads its first batch of rows; the query stays open (not owned)
    // until its last row is read, the list is emptied, or a read fails, which closes it and
    // throws. True when the first fetch found a row.
    bool Start(TqzQuery& query);
    // Reads every row still unread.
    void FetchAll();

    // Called with the error of a read made as the view scrolled.
    std::function<void(const QString& message)> OnFetchError;

    const TqzRefSearchHit& Hit(int row) const { return m_hits.at(static_cast<size_t>(row)); }
    int Count() const { return static_cast<int>(m_hits.size()); }

    // Drag data of the selected rows; set by the palette.
    std::function<QMimeData*(const QModelIndexList& indexes)> OnMimeData;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static constexpr int BatchSize = 200;

private:
    // Reads up to `count` rows; the query is closed at its end and on an error.
    void ReadRows(int count);

    std::vector<TqzRefSearchHit> m_hits;
    TqzQuery* m_query = nullptr; // not owned; null once every row is read
};
