#include "grid/qzdbgridcolumns.h"

#include "grid/qzdbgriddatalink.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/qzquery.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>

#include <algorithm>

namespace {

QColor systemWindowColor()
{
    return QApplication::palette().color(QPalette::Base);
}

QColor systemButtonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

// Takes the grid's layout lock for a scope, when there is a grid.
class LayoutLock
{
public:
    explicit LayoutLock(TqzCustomDBGrid* grid)
        : m_grid(grid)
    {
        if (m_grid)
            m_grid->beginLayout();
    }
    ~LayoutLock()
    {
        if (m_grid)
            m_grid->endLayout();
    }
    LayoutLock(const LayoutLock&) = delete;
    LayoutLock& operator=(const LayoutLock&) = delete;

private:
    TqzCustomDBGrid* m_grid;
};

} // namespace

// --- TGridItemTitle -------------------------------------------------------------------------

TGridItemTitle::TGridItemTitle(TGridItem* item)
    : m_item(item)
{
}

QString TGridItemTitle::DefaultCaption() const
{
    TqzField* field = m_item->Field();
    return field ? field->displayName() : m_item->FieldName();
}

QColor TGridItemTitle::DefaultColor() const
{
    const TqzCustomDBGrid* grid = m_item->Grid();
    return grid ? grid->fixedColor() : systemButtonFace();
}

QFont TGridItemTitle::DefaultFont() const
{
    const TqzCustomDBGrid* grid = m_item->Grid();
    return grid ? grid->titleFont() : m_item->Font();
}

QString TGridItemTitle::caption() const
{
    return m_item->isAssigned(cvTitleCaption) ? m_caption : DefaultCaption();
}

void TGridItemTitle::setCaption(const QString& caption)
{
    if (!m_item->m_stored) {
        // A default item's caption is its field's label.
        if (m_item->gridLinkActive() && m_item->Field())
            m_item->Field()->setDisplayLabel(caption);
        return;
    }
    if (m_item->isAssigned(cvTitleCaption) && m_caption == caption)
        return;
    m_caption = caption;
    m_item->assign(cvTitleCaption);
    m_item->changed();
}

QColor TGridItemTitle::color() const
{
    return m_item->isAssigned(cvTitleColor) ? m_color : DefaultColor();
}

void TGridItemTitle::setColor(const QColor& color)
{
    if (m_item->isAssigned(cvTitleColor) && m_color == color)
        return;
    m_color = color;
    m_item->assign(cvTitleColor);
    m_item->changed();
}

TAlignment TGridItemTitle::alignment() const
{
    return m_item->isAssigned(cvTitleAlignment) ? m_alignment : DefaultAlignment();
}

void TGridItemTitle::setAlignment(TAlignment alignment)
{
    if (m_item->isAssigned(cvTitleAlignment) && m_alignment == alignment)
        return;
    m_alignment = alignment;
    m_item->assign(cvTitleAlignment);
    m_item->changed();
}

QFont TGridItemTitle::font() const
{
    return m_item->isAssigned(cvTitleFont) ? m_font : DefaultFont();
}

void TGridItemTitle::setFont(const QFont& font)
{
    m_font = font;
    m_item->assign(cvTitleFont);
    m_item->changed(true);
}

void TGridItemTitle::RestoreDefaults()
{
    const bool fontAssigned = m_item->isAssigned(cvTitleFont);
    m_item->m_assigned &= ~(cvTitleColor | cvTitleCaption | cvTitleAlignment | cvTitleFont);
    m_caption.clear();
    m_item->changed(fontAssigned);
}

void TGridItemTitle::Assign(const TGridItemTitle& source)
{
    const TColumnValues values = source.m_item->m_assigned;
    if (values & cvTitleAlignment)
        setAlignment(source.m_alignment);
    if (values & cvTitleColor)
        setColor(source.m_color);
    if (values & cvTitleCaption) {
        m_caption = source.m_caption;
        m_item->assign(cvTitleCaption);
        m_item->changed();
    }
    if (values & cvTitleFont)
        setFont(source.m_font);
}

// --- TGridItem ------------------------------------------------------------------------------

TGridItem::TGridItem(TGridItems* collection)
    : m_collection(collection)
    , m_font(QApplication::font())
    , m_imeName(QString())
{
}

TGridItem::~TGridItem() = default;

std::unique_ptr<TGridItemTitle> TGridItem::CreateTitle()
{
    return std::make_unique<TGridItemTitle>(this);
}

TGridItemTitle& TGridItem::Title() const
{
    if (!m_title)
        m_title = const_cast<TGridItem*>(this)->CreateTitle();
    return *m_title;
}

TqzCustomDBGrid* TGridItem::Grid() const
{
    return m_collection ? m_collection->Grid() : nullptr;
}

int TGridItem::index() const
{
    return m_collection ? m_collection->indexOf(this) : -1;
}

bool TGridItem::gridLinkActive() const
{
    const TqzCustomDBGrid* grid = Grid();
    return grid && grid->dataLink().active();
}

void TGridItem::changed(bool wholeLayout)
{
    if (!m_collection)
        return;
    if (wholeLayout)
        m_collection->itemChanged(nullptr);
    else if (!m_collection->updating())
        m_collection->itemChanged(this);
}

TqzField* TGridItem::Field()
{
    if (!m_field && !m_fieldName.isEmpty()) {
        const TqzCustomDBGrid* grid = Grid();
        TqzQuery* query = grid ? grid->dataLink().dataSet() : nullptr;
        if (query && query->active())
            m_field = query->findField(m_fieldName);
    }
    return m_field;
}

void TGridItem::SetField(TqzField* field)
{
    if (m_field == field)
        return;
    m_field = field;
    if (field)
        m_fieldName = field->fullName();
    if (!m_stored) {
        if (!field)
            m_fieldName.clear();
        RestoreDefaults();
    }
    changed();
}

void TGridItem::setFieldName(const QString& name)
{
    TqzField* field = nullptr;
    const TqzCustomDBGrid* grid = Grid();
    TqzQuery* query = grid ? grid->dataLink().dataSet() : nullptr;
    if (query && !name.isEmpty())
        field = query->findField(name);
    m_fieldName = name;
    SetField(field);
    changed();
}

QColor TGridItem::DefaultColor() const
{
    const TqzCustomDBGrid* grid = Grid();
    return grid ? grid->color() : systemWindowColor();
}

QColor TGridItem::Color() const
{
    return isAssigned(cvColor) ? m_color : DefaultColor();
}

void TGridItem::setColor(const QColor& color)
{
    if (isAssigned(cvColor) && m_color == color)
        return;
    m_color = color;
    assign(cvColor);
    changed();
}

QFont TGridItem::DefaultFont() const
{
    const TqzCustomDBGrid* grid = Grid();
    return grid ? grid->font() : m_font;
}

QFont TGridItem::Font() const
{
    return isAssigned(cvFont) ? m_font : DefaultFont();
}

void TGridItem::setFont(const QFont& font)
{
    m_font = font;
    assign(cvFont);
    changed();
}

TAlignment TGridItem::DefaultAlignment()
{
    TqzField* field = Field();
    return field ? field->alignment() : TAlignment::taLeftJustify;
}

TAlignment TGridItem::Alignment()
{
    return isAssigned(cvAlignment) ? m_alignment : DefaultAlignment();
}

void TGridItem::setAlignment(TAlignment alignment)
{
    if (!m_stored) {
        if (gridLinkActive() && Field())
            Field()->setAlignment(alignment);
        return;
    }
    if (isAssigned(cvAlignment) && m_alignment == alignment)
        return;
    m_alignment = alignment;
    assign(cvAlignment);
    changed();
}

bool TGridItem::DefaultReadOnly()
{
    const TqzCustomDBGrid* grid = Grid();
    if (grid && grid->readOnly())
        return true;
    TqzField* field = Field();
    return field && field->readOnly();
}

bool TGridItem::ReadOnly()
{
    return isAssigned(cvReadOnly) ? m_readOnly : DefaultReadOnly();
}

void TGridItem::setReadOnly(bool on)
{
    if (!m_stored && gridLinkActive() && Field()) {
        Field()->setReadOnly(on);
        return;
    }
    if (isAssigned(cvReadOnly) && m_readOnly == on)
        return;
    m_readOnly = on;
    assign(cvReadOnly);
    changed();
}

TImeMode TGridItem::DefaultImeMode() const
{
    const TqzCustomDBGrid* grid = Grid();
    return grid ? grid->imeMode() : m_imeMode;
}

TImeMode TGridItem::ImeMode() const
{
    return isAssigned(cvImeMode) ? m_imeMode : DefaultImeMode();
}

void TGridItem::setImeMode(TImeMode mode)
{
    if (isAssigned(cvImeMode) || mode != DefaultImeMode()) {
        m_imeMode = mode;
        assign(cvImeMode);
    }
    changed();
}

QString TGridItem::DefaultImeName() const
{
    const TqzCustomDBGrid* grid = Grid();
    return grid ? grid->imeName() : m_imeName;
}

QString TGridItem::ImeName() const
{
    return isAssigned(cvImeName) ? m_imeName : DefaultImeName();
}

void TGridItem::setImeName(const QString& name)
{
    if (isAssigned(cvImeName) || name != DefaultImeName()) {
        m_imeName = name;
        assign(cvImeName);
    }
    changed();
}

void TGridItem::setButtonStyle(TColumnButtonStyle style)
{
    if (m_buttonStyle == style)
        return;
    m_buttonStyle = style;
    changed();
}

TGridItem* TGridItem::ParentItem()
{
    TqzField* field = Field();
    TqzField* parent = field ? field->parentField() : nullptr;
    if (!parent || !m_collection)
        return nullptr;
    for (int i = index() - 1; i >= 0; --i)
        if (m_collection->item(i).Field() == parent)
            return &m_collection->item(i);
    return nullptr;
}

int TGridItem::Depth()
{
    int depth = 0;
    for (TGridItem* parent = ParentItem(); parent; parent = parent->ParentItem())
        ++depth;
    return depth;
}

bool TGridItem::Visible()
{
    if (!m_visible)
        return false;
    TGridItem* parent = ParentItem();
    return !parent || parent->Visible();
}

void TGridItem::setVisible(bool on)
{
    if (m_visible == on)
        return;
    m_visible = on;
    changed(true);
}

bool TGridItem::Expandable()
{
    TqzField* field = Field();
    return field && field->isObject();
}

bool TGridItem::Expanded()
{
    return m_expanded && Expandable();
}

bool TGridItem::Showing()
{
    if (Expanded() || !Visible())
        return false;
    for (TGridItem* parent = ParentItem(); parent; parent = parent->ParentItem())
        if (!parent->Expanded())
            return false;
    return true;
}

void TGridItem::setExpanded(bool on)
{
    if (m_expanded == on)
        return;
    TqzCustomDBGrid* grid = Grid();
    TGridItem* selected = nullptr;
    if (grid && m_collection && grid->selectedIndex() >= 0 && grid->selectedIndex() < m_collection->Count())
        selected = &m_collection->item(grid->selectedIndex());
    const bool selectedWasShowing = selected && selected->Showing();
    m_expanded = on;
    changed(true);
    if (selectedWasShowing && !selected->Showing())
        grid->moveCurrentItem(on ? 1 : -1);
}

void TGridItem::setIndex(int target)
{
    if (!m_collection)
        return;
    const int from = index();
    target = std::clamp(target, 0, m_collection->Count() - 1);
    if (from == target)
        return;
    TqzCustomDBGrid* grid = Grid();
    if (m_stored) {
        LayoutLock lock(grid);
        // The children (the run of items that descend from this one) move with it.
        int children = 0;
        const int depth = Depth();
        while (from + children + 1 < m_collection->Count() &&
               m_collection->item(from + children + 1).Depth() > depth)
            ++children;
        if (target < from) {
            for (int i = 0; i < children; ++i)
                m_collection->moveItem(from + children, target);
            m_collection->moveItem(from + children, target);
        } else {
            const int to = std::min(target, m_collection->Count() - 1 - children);
            m_collection->moveItem(from, to);
            for (int i = 0; i < children; ++i)
                m_collection->moveItem(from, to);
        }
        return;
    }
    if (gridLinkActive() && grid->tryLayoutLock()) {
        // The item at the target position and this one's depth gives the field's new place.
        TGridItem* at = &m_collection->item(target);
        const int depth = Depth();
        for (int i = target; i >= 0 && at->Depth() != depth; --i)
            at = &m_collection->item(i);
        TqzField* targetField = at->Field();
        TqzField* field = Field();
        if (targetField && field)
            field->setIndex(targetField->index());
        grid->endLayout();
    }
    m_collection->moveItem(from, target);
}

void TGridItem::RestoreDefaults()
{
    const bool fontAssigned = isAssigned(cvFont);
    Title().RestoreDefaults();
    m_assigned = 0;
    m_pickList.reset();
    m_buttonStyle = TColumnButtonStyle::cbsAuto;
    changed(fontAssigned);
}

void TGridItem::Assign(TGridItem& source)
{
    if (m_collection)
        m_collection->BeginUpdate();
    RestoreDefaults();
    setFieldName(source.FieldName());
    const TColumnValues values = source.m_assigned;
    if (values & cvColor)
        setColor(source.m_color);
    if (values & cvFont)
        setFont(source.m_font);
    if (values & cvImeMode)
        setImeMode(source.m_imeMode);
    if (values & cvImeName)
        setImeName(source.m_imeName);
    if (values & cvAlignment)
        setAlignment(source.m_alignment);
    if (values & cvReadOnly)
        setReadOnly(source.m_readOnly);
    Title().Assign(source.Title());
    m_dropDownRows = source.m_dropDownRows;
    m_buttonStyle = source.m_buttonStyle;
    m_pickList = source.m_pickList;
    m_popupMenu = source.m_popupMenu;
    m_visible = source.m_visible;
    m_expanded = source.m_expanded;
    if (m_collection)
        m_collection->EndUpdate();
}

// --- TColumn, TRow --------------------------------------------------------------------------

TColumn::TColumn(TGridItems* collection)
    : TGridItem(collection)
{
}

int TColumn::DefaultWidth()
{
    TqzCustomDBGrid* grid = Grid();
    if (!grid)
        return 64;
    TqzField* field = Field();
    if (!field)
        return grid->defaultColWidth();
    // Qt fonts report no overhang.
    const QFontMetrics metrics(Font());
    int width = field->displayWidth() * metrics.horizontalAdvance(QLatin1Char('0')) + 4;
    if (grid->options() & dgTitles) {
        const QFontMetrics titleMetrics(Title().font());
        width = std::max(width, titleMetrics.horizontalAdvance(Title().caption()) + 4);
    }
    return width;
}

int TColumn::Width()
{
    if (!Showing())
        return -1;
    return isAssigned(cvWidth) ? m_width : DefaultWidth();
}

void TColumn::SetWidth(int width)
{
    TqzCustomDBGrid* grid = Grid();
    if (!m_stored && grid) {
        TqzField* field = Field();
        if (grid->testAttribute(Qt::WA_WState_Created) && field && grid->updateFields()) {
            const int average = std::max(QFontMetrics(Font()).averageCharWidth(), 1);
            field->setDisplayWidth((width + average / 2 - 3) / average);
        }
        if (grid->layoutFromDataset() && !isAssigned(cvWidth))
            return;
    }
    if ((isAssigned(cvWidth) || width != DefaultWidth()) && width != -1) {
        m_width = width;
        assign(cvWidth);
    }
    changed();
}

void TColumn::Assign(TGridItem& source)
{
    if (m_collection)
        m_collection->BeginUpdate();
    TGridItem::Assign(source);
    auto* column = dynamic_cast<TColumn*>(&source);
    if (column && (column->m_assigned & cvWidth))
        SetWidth(column->m_width);
    if (m_collection)
        m_collection->EndUpdate();
}

TRow::TRow(TGridItems* collection)
    : TGridItem(collection)
{
}

// --- TGridItems -----------------------------------------------------------------------------

TGridItems::TGridItems(TqzCustomDBGrid* grid)
    : m_grid(grid)
{
}

TGridItems::~TGridItems() = default;

int TGridItems::indexOf(const TGridItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

TGridItem& TGridItems::Add()
{
    LayoutLock lock(m_grid);
    std::unique_ptr<TGridItem> item = createItem();
    m_items.push_back(std::move(item));
    TGridItem& added = *m_items.back();
    itemChanged(nullptr);
    return added;
}

TGridItem& TGridItems::AddDefault()
{
    TGridItem& item = Add();
    item.m_stored = false;
    return item;
}

void TGridItems::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    itemChanged(nullptr);
}

void TGridItems::EndUpdate()
{
    if (m_updateCount > 0 && --m_updateCount == 0)
        itemChanged(nullptr);
}

void TGridItems::moveItem(int from, int to)
{
    std::unique_ptr<TGridItem> moving = std::move(m_items[from]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(moving));
    itemChanged(nullptr);
}

void TGridItems::itemChanged(TGridItem* item)
{
    if (!m_grid || m_updateCount > 0)
        return;
    if (item)
        m_grid->invalidateItem(item->index());
    else if (!m_grid->inLayout())
        m_grid->updateLayout();
}

TDBGridColumnsState TGridItems::State() const
{
    return !m_items.empty() && m_items.front()->m_stored ? TDBGridColumnsState::csCustomized
                                                         : TDBGridColumnsState::csDefault;
}

void TGridItems::setState(TDBGridColumnsState state)
{
    if (state == State())
        return;
    if (state == TDBGridColumnsState::csDefault)
        Clear();
    else
        Rebuild();
}

void TGridItems::Rebuild()
{
    TqzQuery* query = m_grid ? m_grid->dataLink().dataSet() : nullptr;
    if (!query) {
        Clear();
        return;
    }
    LayoutLock lock(m_grid);
    Clear();
    for (int i = 0; i < query->fieldCount(); ++i)
        Add().setFieldName(query->fields(i).fullName());
}

void TGridItems::RestoreDefaults()
{
    BeginUpdate();
    for (const auto& item : m_items)
        item->RestoreDefaults();
    EndUpdate();
}

void TGridItems::Assign(TGridItems& source)
{
    BeginUpdate();
    m_items.clear();
    for (int i = 0; i < source.Count(); ++i) {
        TGridItem& item = source.item(i).m_stored ? Add() : AddDefault();
        item.Assign(source.item(i));
    }
    EndUpdate();
}

namespace {

const char* const AlignmentNames[] = {"left", "right", "center"};

QString alignmentName(TAlignment alignment)
{
    return QString::fromLatin1(AlignmentNames[static_cast<int>(alignment)]);
}

TAlignment alignmentFromName(const QString& name)
{
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(AlignmentNames[i]))
            return static_cast<TAlignment>(i);
    return TAlignment::taLeftJustify;
}

} // namespace

void TGridItems::SaveToStream(QIODevice& stream)
{
    QJsonArray items;
    for (const auto& item : m_items) {
        QJsonObject o;
        o[QStringLiteral("fieldName")] = item->m_fieldName;
        o[QStringLiteral("stored")] = item->m_stored;
        o[QStringLiteral("visible")] = item->m_visible;
        o[QStringLiteral("expanded")] = item->m_expanded;
        o[QStringLiteral("dropDownRows")] = item->m_dropDownRows;
        o[QStringLiteral("buttonStyle")] = static_cast<int>(item->m_buttonStyle);
        if (item->m_pickList)
            o[QStringLiteral("pickList")] = QJsonArray::fromStringList(*item->m_pickList);
        const TColumnValues v = item->m_assigned;
        if (v & cvColor)
            o[QStringLiteral("color")] = item->m_color.name(QColor::HexArgb);
        if (v & cvFont)
            o[QStringLiteral("font")] = item->m_font.toString();
        if (v & cvAlignment)
            o[QStringLiteral("alignment")] = alignmentName(item->m_alignment);
        if (v & cvReadOnly)
            o[QStringLiteral("readOnly")] = item->m_readOnly;
        if (v & cvImeMode)
            o[QStringLiteral("imeMode")] = static_cast<int>(item->m_imeMode);
        if (v & cvImeName)
            o[QStringLiteral("imeName")] = item->m_imeName;
        if (auto* column = dynamic_cast<TColumn*>(item.get()); column && (v & cvWidth))
            o[QStringLiteral("width")] = column->Width();
        const TGridItemTitle& title = item->Title();
        if (v & cvTitleCaption)
            o[QStringLiteral("titleCaption")] = title.caption();
        if (v & cvTitleColor)
            o[QStringLiteral("titleColor")] = title.color().name(QColor::HexArgb);
        if (v & cvTitleAlignment)
            o[QStringLiteral("titleAlignment")] = alignmentName(title.alignment());
        if (v & cvTitleFont)
            o[QStringLiteral("titleFont")] = title.font().toString();
        items.append(o);
    }
    if (stream.write(QJsonDocument(items).toJson()) < 0)
        throw std::runtime_error(stream.errorString().toStdString());
}

void TGridItems::LoadFromStream(QIODevice& stream)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stream.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw std::runtime_error(error.errorString().toStdString());
    std::unique_ptr<TGridItems> loaded = createEmpty();
    for (const QJsonValue& value : document.array()) {
        const QJsonObject o = value.toObject();
        TGridItem& item = o[QStringLiteral("stored")].toBool(true) ? loaded->Add() : loaded->AddDefault();
        item.m_fieldName = o[QStringLiteral("fieldName")].toString();
        item.m_visible = o[QStringLiteral("visible")].toBool(true);
        item.m_expanded = o[QStringLiteral("expanded")].toBool(true);
        item.m_dropDownRows = o[QStringLiteral("dropDownRows")].toInt(7);
        item.m_buttonStyle = static_cast<TColumnButtonStyle>(o[QStringLiteral("buttonStyle")].toInt());
        if (o.contains(QStringLiteral("pickList"))) {
            QStringList list;
            for (const QJsonValue& line : o[QStringLiteral("pickList")].toArray())
                list << line.toString();
            item.m_pickList = list;
        }
        if (o.contains(QStringLiteral("color")))
            item.setColor(QColor(o[QStringLiteral("color")].toString()));
        if (o.contains(QStringLiteral("font"))) {
            QFont font;
            font.fromString(o[QStringLiteral("font")].toString());
            item.setFont(font);
        }
        if (o.contains(QStringLiteral("alignment")))
            item.setAlignment(alignmentFromName(o[QStringLiteral("alignment")].toString()));
        if (o.contains(QStringLiteral("readOnly")))
            item.setReadOnly(o[QStringLiteral("readOnly")].toBool());
        if (o.contains(QStringLiteral("imeMode")))
            item.setImeMode(static_cast<TImeMode>(o[QStringLiteral("imeMode")].toInt()));
        if (o.contains(QStringLiteral("imeName")))
            item.setImeName(o[QStringLiteral("imeName")].toString());
        if (auto* column = dynamic_cast<TColumn*>(&item); column && o.contains(QStringLiteral("width")))
            column->SetWidth(o[QStringLiteral("width")].toInt());
        TGridItemTitle& title = item.Title();
        if (o.contains(QStringLiteral("titleCaption")))
            title.setCaption(o[QStringLiteral("titleCaption")].toString());
        if (o.contains(QStringLiteral("titleColor")))
            title.setColor(QColor(o[QStringLiteral("titleColor")].toString()));
        if (o.contains(QStringLiteral("titleAlignment")))
            title.setAlignment(alignmentFromName(o[QStringLiteral("titleAlignment")].toString()));
        if (o.contains(QStringLiteral("titleFont"))) {
            QFont font;
            font.fromString(o[QStringLiteral("titleFont")].toString());
            title.setFont(font);
        }
    }
    Assign(*loaded);
}

void TGridItems::SaveToFile(const QString& fileName)
{
    if (const QString refusal = qzdb::databaseFileWriteRefusal(fileName); !refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(file.errorString().toStdString());
    SaveToStream(file);
}

void TGridItems::LoadFromFile(const QString& fileName)
{
    if (const QString refusal = qzdb::databaseFileRefusal(fileName); !refusal.isEmpty())
        throw std::runtime_error(refusal.toStdString());
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    LoadFromStream(file);
}

// --- TDBGridColumns, TDBGridRows ------------------------------------------------------------

TDBGridColumns::TDBGridColumns(TqzCustomDBGrid* grid)
    : TGridItems(grid)
{
}

std::unique_ptr<TGridItem> TDBGridColumns::createItem()
{
    return std::make_unique<TColumn>(this);
}

std::unique_ptr<TGridItems> TDBGridColumns::createEmpty() const
{
    return std::make_unique<TDBGridColumns>(nullptr);
}

void TDBGridColumns::itemChanged(TGridItem* item)
{
    TGridItems::itemChanged(item);
    if (item && m_grid && m_updateCount == 0)
        m_grid->setItemPixelWidth(item->index(), static_cast<TColumn*>(item)->Width());
}

TDBGridRows::TDBGridRows(TqzCustomDBGrid* grid)
    : TGridItems(grid)
{
}

std::unique_ptr<TGridItem> TDBGridRows::createItem()
{
    return std::make_unique<TRow>(this);
}

std::unique_ptr<TGridItems> TDBGridRows::createEmpty() const
{
    return std::make_unique<TDBGridRows>(nullptr);
}
