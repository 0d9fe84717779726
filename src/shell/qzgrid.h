#pragma once

#include "common/qzsubwidgets.h"

#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QTableWidget>

#include <functional>
#include <vector>

class QListWidget;
class QToolButton;
class TqzStringGrid;

// An editable string grid for the editors' lists of columns, partitions, privileges and the like.
// Rows and columns are counted as a classic string grid counts them: the fixed rows (at most one,
// shown as the header) and fixed columns (at most one, shown as the row header) come first, so
// Cells(c, 0) is a column title. Each column position has an edit style; check-box cells keep
// their state as text ("1" checked, "2" greyed, anything else unchecked). Save() keeps a copy
// of every cell for the change tests from which the editors build their ALTER clauses.

enum class TqzGridEditStyle { geSimple, geEllipsis, gePickList, geDropList, geCheckBox, geViewCheckBox };

// geAccess: the editor is always shown and Enter moves right; geExcel: Enter commits and moves
// down (Shift: up); geNormal: Enter opens and closes the editor.
enum class TqzGridEditorMode { geAccess, geExcel, geNormal };

enum TGridOption { goEditing = 0x1, goAlwaysShowEditor = 0x2 };

// The grid's cell editor: free text, text with an ellipsis button, or text with a list of
// suggestions that completes what is typed.
class TqzInplaceEditor : public QLineEdit
{
    Q_OBJECT
public:
    enum class TEditStyle { esSimple, esEllipsis, esPickList };

    TqzInplaceEditor(TqzStringGrid* grid, TEditStyle style, int col, int row, QWidget* parent);

    TEditStyle EditStyle() const { return m_style; }
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    int DropDownRows() const { return 20; }
    // Stores the editor's text into its cell when it differs, as finishing the edit does.
    void InputComplite();

    QStringList PickListItems() const;
    void DropDown();
    void CloseUp(bool accept);
    bool ListVisible() const;
    QListWidget* PickList() const { return m_list; }
    QToolButton* EditButton() const { return m_button; }

    // Key handling of the editor; true when the key was consumed.
    bool HandleKey(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void caretToFront();
    bool complete(const QString& typed);

    TqzStringGrid* m_grid;
    TEditStyle m_style;
    int m_col;
    int m_row;
    QToolButton* m_button = nullptr;
    QListWidget* m_list = nullptr;
};

class TqzStringGrid : public QTableWidget, public TqzGridSearchTarget
{
    Q_OBJECT
public:
    explicit TqzStringGrid(QWidget* parent = nullptr);
    ~TqzStringGrid() override;

    // ---- the classic string grid's shape and cells
    int RowCount() const;
    void SetRowCount(int count);
    int ColCount() const;
    void SetColCount(int count);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int count);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // A value the caller keeps with a data cell.
    QVariant Objects(int col, int row) const;
    void SetObjects(int col, int row, const QVariant& value);
    int Row() const;
    void SetRow(int row);
    int Col() const;
    void SetCol(int col);
    void SetCurrentCell(int col, int row);
    int Options() const { return m_options; }
    void SetOptions(int options);
    bool EditorMode() const;
    void SetEditorMode(bool on);
    // Column width and row height by grid position (fixed ones included).
    void SetColWidths(int col, int width);

    // ---- the string grid's own features
    TqzGridEditorMode GridMode() const { return m_gridMode; }
    void SetGridMode(TqzGridEditorMode mode);
    bool FlatCheckBox() const { return m_flatCheckBox; }
    void SetFlatCheckBox(bool flat);
    QStringList Header() const;
    void SetHeader(const QStringList& titles);
    // The open cell editor, or none.
    TqzInplaceEditor* InplaceEditor() const { return EditorMode() ? m_editor.data() : nullptr; }

    TqzGridEditStyle GetEditStyles(int col) const;
    void SetEditStyles(int col, TqzGridEditStyle style);
    bool GetChecked(int col, int row) const;
    void SetChecked(int col, int row, bool value);
    bool GetIsNull(int col, int row) const;

    void Clear();
    void InsertRow(int index);
    void DeleteRow(int index);
    void MoveRow(int fromIndex, int toIndex);
    void InsertCol(int index);

    void Save();
    bool IsChanged() const;
    int SaveRowCount() const { return m_saveRowCount; }
    QString GetSaveCells(int col, int row) const;
    QStringList GetSaveRows(int row) const;
    QStringList GetSaveCols(int col) const;
    bool GetIsChangedRow(int row) const;
    bool GetIsChangedCol(int col) const;
    bool GetIsChangedCell(int col, int row) const;

    // Stores a text typed into a cell: OnBeforeSetEditText, the cell, then OnSetEditText.
    void SetEditText(int col, int row, const QString& value);
    // Paints the check box of a cell.
    void DrawCheck(QPainter* painter, int col, int row, const QRect& rect, bool enabled) const;
    // The current cell's text to the clipboard, unless the editor is open.
    void CopyToClipboard();
    // The grid's own key handling, also reached from the editor.
    void GridKeyDown(QKeyEvent* event);

    std::function<void(TqzStringGrid*, int col, int row, TqzInplaceEditor*)> OnShowEditor;
    std::function<void(int col, int row, QStringList& items)> OnGetPickListitems;
    std::function<void(TqzStringGrid*, int col, int row, int index)> OnSelectListItems;
    std::function<void(TqzStringGrid*)> OnEditButtonClick;
    std::function<void(TqzStringGrid*, int col, int row, const QString& value)> OnBeforeSetEditText;
    std::function<void(TqzStringGrid*, int col, int row, const QString& value)> OnSetEditText;
    // Asked before the current cell moves to a data cell; clearing canSelect keeps it where
    // it is. Also called when the grid receives the focus, with the answer ignored.
    std::function<void(TqzStringGrid*, int col, int row, bool& canSelect)> OnSelectCell;
    // Called after a data cell has been drawn (title cells are the header's).
    std::function<void(TqzStringGrid*, int col, int row, const QRect&, QStyle::State, QPainter*)> OnDrawCell;

    // Incremental search.
    int SearchFirstRow() const override { return m_fixedRows; }
    int SearchRowCount() const override { return RowCount(); }
    QString SearchCellText(int col, int row) const override { return Cells(col, row); }
    void SearchSelectCell(int col, int row) override { SetCurrentCell(col, row); }
    void SearchEndEdit() override;

    // Used by the editor and its delegate.
    void editorCreated(TqzInplaceEditor* editor) { m_editor = editor; }
    void showEditorContents(TqzInplaceEditor* editor);
    bool isCheckColumn(int col) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    int qtRow(int row) const { return row - m_fixedRows; }
    int qtCol(int col) const { return col - m_fixedCols; }
    void applyEditTriggers();
    void ensureHeaderItems();
    void resizeStyles();
    void toggleCurrentCheck();
    bool canSelect(const QModelIndex& index);
    QStringList rowTexts(int row) const;
    void halfPageScroll(QScrollBar* bar, int action);

    int m_fixedRows = 1;
    int m_fixedCols = 0;
    QString m_corner;
    int m_options = 0;
    TqzGridEditorMode m_gridMode = TqzGridEditorMode::geNormal;
    bool m_flatCheckBox = false;
    std::vector<TqzGridEditStyle> m_editStyles;
    int m_saveRowCount = 0;
    std::vector<QStringList> m_saveRows;
    QPointer<TqzInplaceEditor> m_editor;
};
