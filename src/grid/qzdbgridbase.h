#pragma once

// What the record grid and the transposed grid share and what their model classes (columns
// or rows, the data link, the selected-record list and the in-place editor) read of them.
// The model classes hold the grid through this class and ask isTransposed() where the two
// grids differ.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <memory>

class TBookmarkList;
class TGridItem;
class TGridDataLink;
class TqzDataSource;
class TqzField;

enum TDBGridOption {
    dgEditing = 1 << 0,
    dgAlwaysShowEditor = 1 << 1,
    dgTitles = 1 << 2,
    dgIndicator = 1 << 3,
    dgColumnResize = 1 << 4,
    dgColLines = 1 << 5,
    dgRowLines = 1 << 6,
    dgTabs = 1 << 7,
    dgRowSelect = 1 << 8,
    dgAlwaysShowSelection = 1 << 9,
    dgConfirmDelete = 1 << 10,
    dgCancelOnExit = 1 << 11,
    dgMultiSelect = 1 << 12
};
using TDBGridOptions = int;

// How the in-place editor offers help over the current cell.
enum class TEditStyle { esSimple, esEllipsis, esPickList };

// Whole-record selection, one flag per grid class for every grid of that class.
extern bool AllColumnsSelected;
extern bool AllRowsSelected;

// Whether data column (or row) `index` lies in the selected range between the anchor and
// the moving end, in whichever order they stand.
inline bool InSelectedRange(int index, int anchor, int movingEnd)
{
    return anchor <= movingEnd ? index >= anchor && index <= movingEnd
                               : index >= movingEnd && index <= anchor;
}

// Input-method preference of a column; kept for the settings, Qt chooses the input method.
enum class TImeMode { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata };

class TqzCustomDBGrid : public QWidget
{
    Q_OBJECT

public:
    explicit TqzCustomDBGrid(QWidget* parent = nullptr);
    ~TqzCustomDBGrid() override;

    // Records as columns (the transposed grid) or as rows.
    virtual bool isTransposed() const = 0;

    TqzDataSource* dataSource() const;
    void setDataSource(TqzDataSource* source);
    TGridDataLink& dataLink() const { return *m_dataLink; }
    // The selected records (SelectedRows of the record grid, SelectedCols of the other).
    TBookmarkList& selectedRecords() const { return *m_bookmarks; }

    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    QColor fixedColor() const { return m_fixedColor; }
    void setFixedColor(const QColor& color) { m_fixedColor = color; }
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& font) { m_titleFont = font; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    TImeMode imeMode() const { return m_imeMode; }
    QString imeName() const { return m_imeName; }
    int defaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int width) { m_defaultColWidth = width; }
    TDBGridOptions options() const { return m_options; }
    void setOptions(TDBGridOptions options) { m_options = options; }

    bool layoutFromDataset() const { return m_layoutFromDataset; }
    void setLayoutFromDataset(bool on) { m_layoutFromDataset = on; }
    bool updateFields() const { return m_updateFields; }

    // The nestable layout lock; tryLayoutLock succeeds only when no update or layout runs.
    void beginLayout();
    void endLayout();
    bool tryLayoutLock();
    bool inLayout() const { return m_layoutLock > 0; }

    // The current data column (or data row) and its field.
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index) { m_selectedIndex = index; }

    // Hooks of the concrete grids. The defaults repaint the whole grid.
    virtual void updateLayout() { update(); }
    virtual void invalidateItem(int /*dataIndex*/) { update(); }
    virtual void setItemPixelWidth(int /*dataIndex*/, int /*width*/) {}
    virtual void invalidateCurrentRecord() { update(); }
    virtual void moveCurrentItem(int /*direction*/) {}
    // The data link's notifications.
    virtual void linkActiveChanged(bool active);
    virtual void linkDataChanged() { update(); }
    virtual void linkEditingChanged() { update(); }
    virtual void linkRecordChanged(TqzField* /*field*/) { update(); }
    virtual void linkUpdateData() {}
    virtual bool linkFocusField(TqzField* /*field*/) { return false; }
    // Editing, used by the in-place editor.
    virtual bool canEditModify();
    virtual void setEditText(const QString& text) { m_editText = text; }
    QString editText() const { return m_editText; }
    virtual void gridKeyDown(int /*key*/, Qt::KeyboardModifiers /*modifiers*/) {}
    // The current column (or row) and how the editor shows it.
    virtual TGridItem* currentItem() const { return nullptr; }
    virtual TEditStyle editStyle() { return TEditStyle::esSimple; }
    virtual int editMaxLength() { return 0; }
    virtual void editButtonClick() {}
    virtual void copySelection() {}

private:
    std::unique_ptr<TGridDataLink> m_dataLink;
    std::unique_ptr<TBookmarkList> m_bookmarks;
    QColor m_color;
    QColor m_fixedColor;
    QFont m_titleFont;
    bool m_readOnly = false;
    TImeMode m_imeMode = TImeMode::imDontCare;
    QString m_imeName;
    int m_defaultColWidth = 64;
    TDBGridOptions m_options = dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize |
                               dgColLines | dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit;
    bool m_layoutFromDataset = false;
    bool m_updateFields = true;
    int m_layoutLock = 0;
    int m_selectedIndex = 0;
    QString m_editText;
};
