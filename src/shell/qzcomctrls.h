#pragma once

#include <QStyle>
#include <QTreeWidget>

#include <functional>

class TqzTreeView;

// A tree node with two more user values and the texts of the further columns.
class TqzTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;

    TqzTreeNode();
    explicit TqzTreeNode(const QString& text);

    // The node's own user value; FindData matches it.
    void* Data() const { return m_data; }
    void SetData(void* value) { m_data = value; }
    void* Data2() const { return m_data2; }
    void SetData2(void* value) { m_data2 = value; }
    void* Data3() const { return m_data3; }
    void SetData3(void* value) { m_data3 = value; }

    // Texts of the columns after the first.
    QStringList SubItems() const { return m_subItems; }
    void SetSubItems(const QStringList& texts);
    void AddSubItem(const QString& text);

    // Depth first, pre-order over the children; the name ignores the case of ASCII letters.
    TqzTreeNode* FindName(const QString& s, bool recurse) const;
    TqzTreeNode* FindData(const void* p, bool recurse) const;

    // Searches the children of any item (the tree's invisible root included).
    static TqzTreeNode* FindName(const QTreeWidgetItem* parent, const QString& s, bool recurse);
    static TqzTreeNode* FindData(const QTreeWidgetItem* parent, const void* p, bool recurse);

private:
    void showSubItems();

    void* m_data = nullptr;
    void* m_data2 = nullptr;
    void* m_data3 = nullptr;
    QStringList m_subItems;
};

// A tree with further columns per node (plans, parameters, index and constraint lists). The
// columns are the view's header sections; a node shows as many sub-items as there are
// sections after the first, aligned as its section is.
class TqzTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TqzTreeView(QWidget* parent = nullptr);

    // Adds a node under parent (at the top when none).
    TqzTreeNode* AddChild(TqzTreeNode* parent, const QString& text);
    TqzTreeNode* Selected() const;
    void SetColumnAlignment(int column, Qt::Alignment alignment);

    // Called before a sub-item is drawn; clearing defaultDraw leaves the drawing to the
    // handler.
    std::function<void(TqzTreeView*, TqzTreeNode*, int index, QStyle::State, const QRect&, QPainter*,
                       bool& defaultDraw)>
        OnCustomDrawSubItem;

signals:
    void Scroll();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TqzColumnDelegate;

enum class TListViewStyle { List, Report };

// A report-style list that sorts itself when a column header is clicked (numerically for
// right-aligned columns) and copies the captions of its selection.
class TqzListView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TqzListView(QWidget* parent = nullptr);

    // Whole-row selection highlights every column of a selected item (off at creation).
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool value);
    // Report (columns under a header, at creation) or list (captions only).
    TListViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TListViewStyle value);

    // +k sorts ascending by column k - 1, -k descending; 1 at creation.
    int SortID() const { return m_sortId; }
    void SetSortID(int value) { m_sortId = value; }
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment ColumnAlignment(int column) const;

    // What a click on the header of column c does: choose or reverse the order, sort, then
    // signal ColumnClick.
    void ColumnClicked(int column);
    void Sort();
    // Negative, 0 or positive: the order of two items under the current sort.
    int Compare(QTreeWidgetItem* item1, QTreeWidgetItem* item2) const;
    // The selected captions, one a line, to the clipboard; nothing selected leaves it alone.
    void CopyToClipboard();
    // Selects every item, unless a caption is being edited or the list selects one at a time.
    void SelectAll();

    // May change the comparison's result.
    std::function<void(QTreeWidgetItem* item1, QTreeWidgetItem* item2, int& result)> OnCompare;

signals:
    void ColumnClick(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyViewStyle();

    TqzColumnDelegate* m_delegate = nullptr;
    bool m_rowSelect = false;
    TListViewStyle m_viewStyle = TListViewStyle::Report;
    int m_sortId = 1;
};
