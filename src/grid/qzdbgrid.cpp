#include "grid/qzdbgrid.h"

#include "common/qzoption.h"
#include "grid/qzdbgriddatalink.h"
#include "grid/qzdbgriddraw.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

bool IsDateTimeType(TFieldType type)
{
    return type == TFieldType::ftDateTime || type == TFieldType::ftDate || type == TFieldType::ftTimeStamp ||
           type == TFieldType::ftOraTimeStamp;
}

constexpr int MinimumTitleColumnWidth = 64;

} // namespace

// --- the record grid -------------------------------------------------------------------------

TqzDBGridV::TqzDBGridV(QWidget* parent)
    : TqzAxisDBGrid(TGridAxis::RecordsAsRows, parent)
    , m_columns(std::make_unique<TDBGridColumns>(this))
{
    updateLayout();
}

TqzDBGridV::~TqzDBGridV()
{
    // Leaving the data source notifies the grid, which still needs its editor and columns.
    setDataSource(nullptr);
}

void TqzDBGridV::layoutFieldLines(std::vector<int>& extents)
{
    for (int data = 0; data < visibleItemCount(); ++data) {
        auto* column = static_cast<TColumn*>(visibleItem(data));
        TqzField* field = column->Field();
        // The data set's default date-time width becomes the width of the user's formats.
        if (field && IsDateTimeType(field->dataType()) && field->displayWidth() == 18)
            field->setDisplayWidth(
                static_cast<int>(AppOption.DateFormat.size() + 1 + AppOption.TimeFormat.size()));
        extents.push_back(column->Width());
    }
}

bool TqzDBGridV::isTabStop(int dataIndex) const
{
    TGridItem* column = visibleItem(dataIndex);
    TqzField* field = column ? column->Field() : nullptr;
    return column && column->Showing() && !column->ReadOnly() && dataLink().active() && field &&
           field->canModify();
}

void TqzDBGridV::columnSized(int rawCol, int width)
{
    if (TGridItem* column = visibleItem(rawCol - IndicatorOffset()))
        static_cast<TColumn*>(column)->SetWidth(width);
}

void TqzDBGridV::setItemPixelWidth(int, int)
{
    updateLayout();
}

void TqzDBGridV::DefaultDrawColumnCell(QPainter& painter, const QRect& rect, int, TColumn& column,
                                       TGridDrawState)
{
    TqzField* field = column.Field();
    PaintCellText(painter, rect, 2, 2, field ? CellFieldText(*field) : QString(), column.Alignment(), false);
}

void TqzDBGridV::fireDrawItemCell(QPainter& painter, const QRect& rect, int dataIndex, TGridItem& item,
                                  TGridDrawState state)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(painter, rect, dataIndex, static_cast<TColumn&>(item), state);
}

void TqzDBGridV::fireFieldEnter()
{
    if (OnColEnter)
        OnColEnter();
}

void TqzDBGridV::fireFieldExit()
{
    if (OnColExit)
        OnColExit();
}

void TqzDBGridV::fireTitleClick(TGridItem* item)
{
    if (OnTitleClick)
        OnTitleClick(static_cast<TColumn*>(item));
}

void TqzDBGridV::fireCellClick(TGridItem* item)
{
    if (OnCellClick)
        OnCellClick(static_cast<TColumn*>(item));
}

void TqzDBGridV::fireItemMoved(int fromDataIndex, int toDataIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(fromDataIndex, toDataIndex);
}

// --- the transposed grid ---------------------------------------------------------------------

TqzDBGridH::TqzDBGridH(QWidget* parent)
    : TqzAxisDBGrid(TGridAxis::RecordsAsColumns, parent)
    , m_rows(std::make_unique<TDBGridRows>(this))
{
    updateLayout();
}

TqzDBGridH::~TqzDBGridH()
{
    setDataSource(nullptr);
}

void TqzDBGridH::layoutFieldLines(std::vector<int>& extents)
{
    // Every field row has the default height; no field has a width of its own.
    extents.assign(visibleItemCount(), DefaultRowHeight());
    // The title column fits the widest caption, each measured in its own title font, and
    // is never narrower than the default.
    int width = MinimumTitleColumnWidth;
    if (TitleOffset() > 0)
        for (int i = 0; i < m_rows->Count(); ++i) {
            TGridItemTitle& title = m_rows->GetRow(i).Title();
            width = std::max(width, QFontMetrics(title.font()).horizontalAdvance(title.caption()) + 4);
        }
    setTitleLineWidth(width);
}

void TqzDBGridH::columnSized(int rawCol, int width)
{
    // Every record column has the one default width: a dragged record column gives it to
    // all of them. The title column's width is the layout's, so a drag of it snaps back.
    if (rawCol >= TitleOffset() && width != defaultColWidth() && dataLink().active())
        setDefaultColWidth(width);
    updateLayout();
}

void TqzDBGridH::DefaultDrawRowCell(QPainter& painter, const QRect& rect, int, TRow& row, TGridDrawState)
{
    TqzField* field = row.Field();
    PaintCellText(painter, rect, 2, 2, field ? CellFieldText(*field) : QString(), row.Alignment(), false);
}

void TqzDBGridH::fireDrawItemCell(QPainter& painter, const QRect& rect, int dataIndex, TGridItem& item,
                                  TGridDrawState state)
{
    if (OnDrawRowCell)
        OnDrawRowCell(painter, rect, dataIndex, static_cast<TRow&>(item), state);
}

void TqzDBGridH::fireFieldEnter()
{
    if (OnRowEnter)
        OnRowEnter();
}

void TqzDBGridH::fireFieldExit()
{
    if (OnRowExit)
        OnRowExit();
}

void TqzDBGridH::fireTitleClick(TGridItem* item)
{
    if (OnTitleClick)
        OnTitleClick(static_cast<TRow*>(item));
}

void TqzDBGridH::fireCellClick(TGridItem* item)
{
    if (OnCellClick)
        OnCellClick(static_cast<TRow*>(item));
}

void TqzDBGridH::fireItemMoved(int fromDataIndex, int toDataIndex)
{
    if (OnRowMoved)
        OnRowMoved(fromDataIndex, toDataIndex);
}
