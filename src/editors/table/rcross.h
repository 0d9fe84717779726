#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TfrmObject;
class TqzTreeView;

// The cross-reference page of the object editors: what the object refers to (left) and what
// refers to it (right), each followed as many levels deep as the option CrossLevel allows.
// Each node opens its object's editor; the type buttons choose which object types the next
// ShowData shows and follows.
//
// It works only on an editor window (a TqzForm), whose object type and connection window it
// takes at each ShowData. A node's text is owner "." name, its image (and Qt::UserRole) the
// object type code of its type, -1 for a type without one.
class TfraCross : public QFrame
{
    Q_OBJECT

public:
    explicit TfraCross(QWidget* parent = nullptr);
    ~TfraCross() override;

    // Rebuilds both trees for Schema.ObjName. Database errors pass to the caller, the trees
    // keeping what was added up to the error.
    void ShowData(const QString& Schema, const QString& ObjName);
    // The dictionary base tables can be read on the connection: any error means no.
    bool TestDbaTableAccess();
    // The dependencies were read from the base tables at the last ShowData (a DBA that may
    // read them), not from ALL_DEPENDENCIES.
    bool UsesBaseTables() const;

    // One node a line, its depth given by as many leading tabs, as a host saves a tree.
    static QString TreeText(const QTreeWidget* tree);
    // The same for one cell of a definition document: ideographic spaces for the tabs, the
    // lines joined by line feeds.
    static QString DocumentText(const QTreeWidget* tree);

    // The user's commands on the focused tree's selected node.
    void popOpenClick();
    void popExpandClick();
    void popCollapseClick();
    void popExpandAllClick();
    void popCollapseAllClick();
    // The left tree takes half of the frame's width: on every resize and whenever the focus
    // comes into the frame.
    void FrameResize();

    TqzTreeView* lstTree1() const { return m_lstTree1; }
    TqzTreeView* lstTree2() const { return m_lstTree2; }
    QWidget* pnlTree1() const { return m_pnlTree1; }
    QSplitter* splitter() const { return m_splitter; }
    // The type buttons, in the order of the button row; the one governing a type code (a
    // body goes with its package or type), or null for a type without a button.
    QList<QToolButton*> FilterButtons() const { return m_filterButtons; }
    QToolButton* FilterButton(int objectType) const;
    QMenu* popMenu() const { return m_popMenu; }
    QAction* popExpand() const { return m_popExpand; }
    QAction* popCollapse() const { return m_popCollapse; }
    QAction* popExpandAll() const { return m_popExpandAll; }
    QAction* popCollapseAll() const { return m_popCollapseAll; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    TqzTreeView* NewTree(QWidget* parent);
    QWidget* NewTreePanel(const QString& caption, TqzTreeView* tree);
    void ShowReferences(QTreeWidgetItem* Node, const QString& Owner, const QString& Name, int TypeCode);
    void ShowReferencedBy(QTreeWidgetItem* Node, const QString& Owner, const QString& Name, int TypeCode);
    // The row of a type is shown (and followed) while its button is down or it has none.
    bool IsShown(int objectType) const;
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, int objectType);
    // The tree with the focus and its selected node, or null.
    TqzTreeView* FocusedTree() const;
    QTreeWidgetItem* FocusedNode() const;

    QPointer<TfrmObject> FOwnerForm;
    int FObjType = 0;
    bool L_bAccessDbaTable = false;
    bool m_baseTables = false;

    QList<QToolButton*> m_filterButtons;
    QSplitter* m_splitter = nullptr;
    QWidget* m_pnlTree1 = nullptr;
    TqzTreeView* m_lstTree1 = nullptr;
    TqzTreeView* m_lstTree2 = nullptr;
    QMenu* m_popMenu = nullptr;
    QAction* m_popExpand = nullptr;
    QAction* m_popCollapse = nullptr;
    QAction* m_popExpandAll = nullptr;
    QAction* m_popCollapseAll = nullptr;
};
