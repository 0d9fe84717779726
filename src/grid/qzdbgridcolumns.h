#pragma once

// How the grids present the fields: one item per field, a column of the record grid or a row
// of the transposed grid. Every presentation property has a default taken from the field and
// the grid and follows it until it is assigned; the item remembers which were assigned. An
// item is stored (its settings are its own) or a default item, which the grid builds from
// the fields and whose settings are written through to the field where that makes sense.
// Columns and rows are one design: a row is a column without a width.

#include "grid/qzdbgridbase.h"
#include "platform/db/qzfieldtype.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class TGridItem;
class TGridItems;
class TqzField;

enum TColumnValue {
    cvColor = 1 << 0,
    cvWidth = 1 << 1,
    cvFont = 1 << 2,
    cvAlignment = 1 << 3,
    cvReadOnly = 1 << 4,
    cvTitleColor = 1 << 5,
    cvTitleCaption = 1 << 6,
    cvTitleAlignment = 1 << 7,
    cvTitleFont = 1 << 8,
    cvImeMode = 1 << 9,
    cvImeName = 1 << 10
};
using TColumnValues = int;

enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
enum class TDBGridColumnsState { csDefault, csCustomized };

// The title of a column or row; its assigned flags live in its item.
class TGridItemTitle
{
public:
    explicit TGridItemTitle(TGridItem* item);
    virtual ~TGridItemTitle() = default;

    QString caption() const;
    void setCaption(const QString& caption);
    QColor color() const;
    void setColor(const QColor& color);
    TAlignment alignment() const;
    void setAlignment(TAlignment alignment);
    QFont font() const;
    void setFont(const QFont& font);

    QString DefaultCaption() const;
    QColor DefaultColor() const;
    TAlignment DefaultAlignment() const { return TAlignment::taLeftJustify; }
    QFont DefaultFont() const;
    void RestoreDefaults();
    // Copies the source's assigned properties.
    void Assign(const TGridItemTitle& source);

protected:
    TGridItem* m_item; // not owned: the item owns its title

private:
    QString m_caption;
    QFont m_font;
    QColor m_color;
    TAlignment m_alignment = TAlignment::taLeftJustify;
};

class TGridItem
{
public:
    explicit TGridItem(TGridItems* collection);
    virtual ~TGridItem();
    TGridItem(const TGridItem&) = delete;
    TGridItem& operator=(const TGridItem&) = delete;

    TGridItems* collection() const { return m_collection; }
    TqzCustomDBGrid* Grid() const;
    int index() const;
    // Moves the item; a default item moves its field in the data set.
    void setIndex(int index);

    TqzField* Field();
    void SetField(TqzField* field);
    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    QColor Color() const;
    void setColor(const QColor& color);
    QFont Font() const;
    void setFont(const QFont& font);
    TAlignment Alignment();
    void setAlignment(TAlignment alignment);
    bool ReadOnly();
    void setReadOnly(bool on);
    TImeMode ImeMode() const;
    void setImeMode(TImeMode mode);
    QString ImeName() const;
    void setImeName(const QString& name);
    TGridItemTitle& Title() const;

    int DropDownRows() const { return m_dropDownRows; }
    void setDropDownRows(int rows) { m_dropDownRows = rows; }
    TColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(TColumnButtonStyle style);
    QStringList PickList() const { return m_pickList.value_or(QStringList()); }
    void setPickList(const std::optional<QStringList>& list) { m_pickList = list; }
    QMenu* PopupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu* menu) { m_popupMenu = menu; }
    bool Visible();
    void setVisible(bool on);
    bool Expanded();
    void setExpanded(bool on);
    bool Expandable();
    bool Showing();
    TGridItem* ParentItem();
    int Depth();
    bool stored() const { return m_stored; }
    TColumnValues AssignedValues() const { return m_assigned; }

    QColor DefaultColor() const;
    QFont DefaultFont() const;
    TAlignment DefaultAlignment();
    bool DefaultReadOnly();
    TImeMode DefaultImeMode() const;
    QString DefaultImeName() const;
    virtual void RestoreDefaults();
    virtual void Assign(TGridItem& source);

protected:
    friend class TGridItemTitle;
    friend class TGridItems;
    virtual std::unique_ptr<TGridItemTitle> CreateTitle();
    void changed(bool wholeLayout = false);
    bool gridLinkActive() const;
    void assign(TColumnValue value) { m_assigned |= value; }
    bool isAssigned(TColumnValue value) const { return (m_assigned & value) != 0; }

    TGridItems* m_collection; // not owned: the collection owns its items
    QPointer<TqzField> m_field;
    QString m_fieldName;
    QColor m_color;
    mutable std::unique_ptr<TGridItemTitle> m_title; // made on first use: CreateTitle is virtual
    QFont m_font;
    TImeMode m_imeMode = TImeMode::imDontCare;
    QString m_imeName;
    std::optional<QStringList> m_pickList;
    QPointer<QMenu> m_popupMenu;
    int m_dropDownRows = 7;
    TColumnButtonStyle m_buttonStyle = TColumnButtonStyle::cbsAuto;
    TAlignment m_alignment = TAlignment::taLeftJustify;
    bool m_readOnly = false;
    TColumnValues m_assigned = 0;
    bool m_visible = true;
    bool m_expanded = true;
    bool m_stored = true;
};

class TColumn : public TGridItem
{
public:
    explicit TColumn(TGridItems* collection);

    // -1 while the column is not showing.
    int Width();
    void SetWidth(int width);
    int DefaultWidth();
    TColumn* ParentColumn() { return static_cast<TColumn*>(ParentItem()); }
    void Assign(TGridItem& source) override;

private:
    int m_width = 0;
};

class TRow : public TGridItem
{
public:
    explicit TRow(TGridItems* collection);
    TRow* ParentRow() { return static_cast<TRow*>(ParentItem()); }
};

// The items of one grid, in display order.
class TGridItems
{
public:
    explicit TGridItems(TqzCustomDBGrid* grid);
    virtual ~TGridItems();
    TGridItems(const TGridItems&) = delete;
    TGridItems& operator=(const TGridItems&) = delete;

    TqzCustomDBGrid* Grid() const { return m_grid; }
    int Count() const { return static_cast<int>(m_items.size()); }
    TGridItem& item(int index) const { return *m_items.at(index); }
    int indexOf(const TGridItem* item) const;

    TGridItem& Add();        // a stored item at the end
    TGridItem& AddDefault(); // a default item at the end
    void Clear();
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    bool updating() const { return m_updateCount > 0; }

    TDBGridColumnsState State() const;
    void setState(TDBGridColumnsState state);
    // One stored item per field of the data set, in field order.
    void Rebuild();
    void RestoreDefaults();
    // Copies the items (and their settings) of another collection.
    void Assign(TGridItems& source);

    // A self-describing text form (JSON) of every stored property; loading reads it into a
    // new collection first, so a failed load leaves this one as it was.
    void SaveToStream(QIODevice& stream);
    void LoadFromStream(QIODevice& stream);
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);

protected:
    friend class TGridItem;
    virtual std::unique_ptr<TGridItem> createItem() = 0;
    virtual std::unique_ptr<TGridItems> createEmpty() const = 0;
    // An item changed (null: the whole layout).
    virtual void itemChanged(TGridItem* item);
    void moveItem(int from, int to);

    TqzCustomDBGrid* m_grid; // not owned: the grid owns its collection
    std::vector<std::unique_ptr<TGridItem>> m_items;
    int m_updateCount = 0;
};

class TDBGridColumns : public TGridItems
{
public:
    explicit TDBGridColumns(TqzCustomDBGrid* grid);
    TColumn& GetColumn(int index) const { return static_cast<TColumn&>(item(index)); }
    void SetColumn(int index, TColumn& column) { GetColumn(index).Assign(column); }
    TColumn& AddDefaultColumn() { return static_cast<TColumn&>(AddDefault()); }
    void RebuildColumns() { Rebuild(); }

protected:
    std::unique_ptr<TGridItem> createItem() override;
    std::unique_ptr<TGridItems> createEmpty() const override;
    void itemChanged(TGridItem* item) override;
};

class TDBGridRows : public TGridItems
{
public:
    explicit TDBGridRows(TqzCustomDBGrid* grid);
    TRow& GetRow(int index) const { return static_cast<TRow&>(item(index)); }
    void SetRow(int index, TRow& row) { GetRow(index).Assign(row); }
    TRow& AddDefaultRow() { return static_cast<TRow&>(AddDefault()); }
    void RebuildRows() { Rebuild(); }

protected:
    std::unique_ptr<TGridItem> createItem() override;
    std::unique_ptr<TGridItems> createEmpty() const override;
};
