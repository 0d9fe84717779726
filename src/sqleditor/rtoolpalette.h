#pragma once
// The source frame's tool palette: the object tree, the shortcut list (kept hidden), the reverse
// lookup and the conversion of SQL into program source, stacked as categories, with a footer
// holding the editor's font size and the button that hides the palette.

#include <QAbstractItemModel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTreeView;
class TfrmObject;
class TqzCategoryGroup;
class TqzCategoryPanel;
class TqzMemo;
class TqzObjectTreeModel;
class TqzQuery;
class TqzRefSearchModel;
class TqzSourceConvertPanel;

// What a drag from the palette carries besides the objects: which palette and which of its
// views it came from, so that only that palette's editor makes text of it.
inline constexpr char kPaletteDragMimeType[] = "application/x-quillstone-palette-source";
enum class TqzPaletteDragSource { None, ObjectTree, ObjectList };

class TqzToolPalette : public QWidget
{
    Q_OBJECT

public:
    // `editor` is the frame's editor (not owned).
    TqzToolPalette(TqzMemo* editor, QWidget* parent = nullptr);
    ~TqzToolPalette() override;

    // The palette's part of the frame's set-up: binds the queries to the object window's main
    // session, collapses every category but the object tree, fills the rule box and reads the
    // tree's schema choice (the frame then rebuilds the tree).
    void Setup(TfrmObject& owner);
    // Rebinds to another object window: the tree is rebuilt and the list emptied.
    void Rebind(TfrmObject& owner);
    TfrmObject* Owner() const;

    void L_prcBuildObjectTree();
    void L_prcBuildShortCutList();
    bool L_fncSearchReference();
    QString L_fncTreeSelectionText() const;
    QString L_fncListSelectionText() const;

    // Which view of this palette a drag came from (None for any other drag).
    TqzPaletteDragSource DragSourceOf(const QMimeData* data) const;

    // Puts palette text at the editor's caret; set by the frame.
    std::function<void(const QString& text)> InsertText;
    // The hide button was pressed; set by the frame.
    std::function<void()> HideRequested;

    // Controls and commands, for the frame and for tests.
    TqzCategoryGroup* ctgToolPalette() const { return m_ctgToolPalette; }
    TqzCategoryPanel* cpnlObjTree() const { return m_cpnlObjTree; }
    TqzCategoryPanel* cpnlEditFunc() const { return m_cpnlEditFunc; }
    TqzCategoryPanel* cpnlRefSearch() const { return m_cpnlRefSearch; }
    TqzCategoryPanel* cpnlConvert() const { return m_cpnlConvert; }
    TqzSourceConvertPanel* ConvertPanel() const { return m_convert; }
    QTreeView* trvObject() const { return m_trvObject; }
    TqzObjectTreeModel* TreeModel() const { return m_treeModel; }
    QTreeView* lstObject() const { return m_lstObject; }
    TqzRefSearchModel* ListModel() const { return m_listModel; }
    QComboBox* cmbTree() const { return m_cmbTree; }
    QComboBox* cmbList() const { return m_cmbList; }
    QLineEdit* txtListSearch() const { return m_txtListSearch; }
    QToolButton* btnListSearch() const { return m_btnListSearch; }
    QSpinBox* spnFontSize() const { return m_spnFontSize; }
    QPushButton* btnToolPaletteClose() const { return m_btnToolPaletteClose; }
    QMenu* popObjTree() const { return m_popObjTree; }
    QMenu* popObjList() const { return m_popObjList; }
    QWidget* btgShortCut() const { return m_btgShortCut; }
    QAction* Action(const QString& name) const;
    int L_nSchemaDisp() const { return m_schemaDisp; }

    // Enables the tree's and the list's commands for their selections.
    void UpdateActions();

    void actInsertNodeTextExecute();
    void actTreeSelectAllColExecute();
    void actTreeExpandAllNodeExecute();
    void actTreeCollapseAllNodeExecute();
    void actOpenDefineForTreeExecute();
    void actInsertListTextExecute();
    void actOpenDefineforListExecute();
    void cmbTreeSelect();
    void cmbListSelect();
    void btnListSearchClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TreeSource;

    QWidget* NewObjectTreePage();
    QWidget* NewShortCutPage();
    QWidget* NewRefSearchPage();
    QWidget* NewFooter();
    void CreateActions();
    QAction* NewAction(const QString& name, const QString& caption, const std::function<void()>& run);
    // The users shown for a schema choice: all (with PUBLIC), the login user, or the
    // configured list; the login user first when the option asks.
    QStringList CollectUsers(int choice) const;
    void BindQueries(TfrmObject& owner);
    // The selected tree node alone, or an invalid index when none or several are selected.
    QModelIndex SingleSelectedNode() const;
    // Expands a node and everything below it, reading every level on the way.
    void ExpandAll(const QModelIndex& index);
    void OpenDefine(int type, const QString& schema, const QString& name);
    // Ctrl+Z / Ctrl+Y in the tree or the list: one undo or redo step in the editor, which
    // gives the focus back.
    void UndoRedoInEditor(QWidget* view, bool redo);
    void ShowListSearchHint();
    void HideListSearchHint();
    bool ListSearchShowsHint() const;
    QMimeData* TreeDragData(const QModelIndexList& indexes) const;
    QMimeData* ListDragData() const;
    void WriteSchemaDisp();

    TqzMemo* m_editor;         // not owned
    QPointer<QWidget> m_owner; // the object window; not owned
    std::unique_ptr<TqzQuery> m_qryObjTree;
    std::unique_ptr<TqzQuery> m_qryObjList;
    std::unique_ptr<TreeSource> m_treeSource;
    int m_schemaDisp = 1;
    bool m_objRtnKey = false;
    quint64 m_paletteId;

    TqzCategoryGroup* m_ctgToolPalette = nullptr;
    TqzCategoryPanel* m_cpnlObjTree = nullptr;
    TqzCategoryPanel* m_cpnlEditFunc = nullptr;
    TqzCategoryPanel* m_cpnlRefSearch = nullptr;
    TqzCategoryPanel* m_cpnlConvert = nullptr;
    QComboBox* m_cmbTree = nullptr;
    QLineEdit* m_txtTreeSearch = nullptr;
    QTreeView* m_trvObject = nullptr;
    TqzObjectTreeModel* m_treeModel = nullptr;
    QWidget* m_btgShortCut = nullptr;
    QWidget* m_pnlListHeader = nullptr;
    QComboBox* m_cmbList = nullptr;
    QLineEdit* m_txtListSearch = nullptr;
    QToolButton* m_btnListSearch = nullptr;
    QTreeView* m_lstObject = nullptr;
    TqzRefSearchModel* m_listModel = nullptr;
    TqzSourceConvertPanel* m_convert = nullptr;
    QSpinBox* m_spnFontSize = nullptr;
    QPushButton* m_btnToolPaletteClose = nullptr;
    QMenu* m_popObjTree = nullptr;
    QMenu* m_popObjList = nullptr;
};
