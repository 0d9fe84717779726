#include "shell/qzchklst.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

enum Role {
    StateL = Qt::UserRole + 100,
    StateR,
    DisabledL,
    DisabledR,
    CallerData,
};

class CheckListDelegate : public QStyledItemDelegate
{
public:
    explicit CheckListDelegate(TqzCheckListBox* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int box = m_list->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, m_list);
        size.setHeight(std::max(
            {size.height(), box + 2, m_list->fontMetrics().boundingRect(QStringLiteral("Wg")).height() + 2}));
        size.setWidth(size.width() + 2 * m_list->BoxColumnWidth());
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int column = m_list->BoxColumnWidth();
        const int row = index.row();
        const bool enabledL = m_list->isEnabled() && m_list->GetItemEnabledL(row);
        const bool enabledR = m_list->isEnabled() && m_list->GetItemEnabledR(row);
        const QRect left(option.rect.left(), option.rect.top(), column, option.rect.height());
        const QRect right = left.translated(column, 0);
        m_list->DrawBox(painter, left, m_list->GetStateL(row), enabledL);
        m_list->DrawBox(painter, right, m_list->GetStateR(row), enabledR);

        QStyleOptionViewItem opt = option;
        opt.rect.setLeft(option.rect.left() + 2 * column);
        if (!enabledL) {
            opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Disabled, QPalette::Text));
            opt.palette.setColor(QPalette::HighlightedText,
                                 opt.palette.color(QPalette::Disabled, QPalette::Text));
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    TqzCheckListBox* m_list;
};

int stateValue(Qt::CheckState s)
{
    return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0;
}

} // namespace

TqzCheckListBox::TqzCheckListBox(QWidget* parent)
    : QListWidget(parent)
{
    setItemDelegate(new CheckListDelegate(this));
    setUniformItemSizes(true);
}

void TqzCheckListBox::SetFlat(bool value)
{
    if (value == m_flat)
        return;
    m_flat = value;
    viewport()->update();
}

int TqzCheckListBox::BoxColumnWidth() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 2;
}

void TqzCheckListBox::DrawBox(QPainter* painter, const QRect& column, Qt::CheckState state,
                              bool enabled) const
{
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect =
        QRect(column.left() + (column.width() - w) / 2, column.top() + (column.height() - w) / 2, w, h);
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    opt.state |= state == Qt::Checked            ? QStyle::State_On
                 : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                 : QStyle::State_Off;
    if (!enabled) {
        opt.state &= ~QStyle::State_Enabled;
        opt.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    painter->save();
    if (m_flat) {
        // Only the box's interior, framed by a thin line.
        painter->setClipRect(opt.rect.adjusted(2, 2, -2, -2));
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, painter, this);
        painter->setClipping(false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Dark));
        painter->drawRect(opt.rect.adjusted(1, 1, -2, -2));
    } else {
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, painter, this);
    }
    painter->restore();
}

void TqzCheckListBox::setValue(int index, int role, const QVariant& value)
{
    if (QListWidgetItem* it = item(index)) {
        it->setData(role, value);
        viewport()->update(visualItemRect(it));
    }
}

Qt::CheckState TqzCheckListBox::GetStateL(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? static_cast<Qt::CheckState>(it->data(StateL).toInt()) : Qt::Unchecked;
}

Qt::CheckState TqzCheckListBox::GetStateR(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? static_cast<Qt::CheckState>(it->data(StateR).toInt()) : Qt::Unchecked;
}

void TqzCheckListBox::SetStateL(int index, Qt::CheckState state)
{
    if (state != GetStateL(index))
        setValue(index, StateL, int(state));
}

void TqzCheckListBox::SetStateR(int index, Qt::CheckState state)
{
    if (state != GetStateR(index))
        setValue(index, StateR, int(state));
}

void TqzCheckListBox::SetCheckedL(int index, bool checked)
{
    if (checked != GetCheckedL(index))
        SetStateL(index, checked ? Qt::Checked : Qt::Unchecked);
}

void TqzCheckListBox::SetCheckedR(int index, bool checked)
{
    if (checked != GetCheckedR(index))
        SetStateR(index, checked ? Qt::Checked : Qt::Unchecked);
}

bool TqzCheckListBox::GetItemEnabledL(int index) const
{
    const QListWidgetItem* it = item(index);
    return !it || !it->data(DisabledL).toBool();
}

bool TqzCheckListBox::GetItemEnabledR(int index) const
{
    const QListWidgetItem* it = item(index);
    return !it || !it->data(DisabledR).toBool();
}

void TqzCheckListBox::SetItemEnabledL(int index, bool value)
{
    if (value != GetItemEnabledL(index))
        setValue(index, DisabledL, !value);
}

void TqzCheckListBox::SetItemEnabledR(int index, bool value)
{
    if (value != GetItemEnabledR(index))
        setValue(index, DisabledR, !value);
}

int TqzCheckListBox::ItemData(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->data(CallerData).toInt() : 0;
}

void TqzCheckListBox::SetItemData(int index, int value)
{
    if (QListWidgetItem* it = item(index))
        it->setData(CallerData, value);
}

Qt::CheckState TqzCheckListBox::nextState(Qt::CheckState state) const
{
    switch (state) {
    case Qt::Unchecked:
        return m_allowGrayed ? Qt::PartiallyChecked : Qt::Checked;
    case Qt::Checked:
        return Qt::Unchecked;
    case Qt::PartiallyChecked:
        return Qt::Checked;
    }
    return Qt::Unchecked;
}

void TqzCheckListBox::ToggleL(int index)
{
    if (index < 0 || index >= count() || !GetItemEnabledL(index))
        return;
    SetStateL(index, nextState(GetStateL(index)));
    emit ClickCheckL();
    if (GetStateL(index) == Qt::Unchecked && GetStateR(index) != Qt::Unchecked) {
        SetStateR(index, Qt::Unchecked);
        emit ClickCheckR();
    }
}

void TqzCheckListBox::ToggleR(int index)
{
    if (index < 0 || index >= count() || !GetItemEnabledR(index))
        return;
    SetStateR(index, nextState(GetStateR(index)));
    emit ClickCheckR();
    if (GetStateR(index) == Qt::Checked && GetStateL(index) != Qt::Checked) {
        SetStateL(index, Qt::Checked);
        emit ClickCheckL();
    }
}

void TqzCheckListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QListWidgetItem* it = itemAt(event->pos());
    if (!it)
        return;
    const int x = event->pos().x() - visualItemRect(it).left();
    const int column = BoxColumnWidth();
    if (x >= 0 && x < column)
        ToggleL(row(it));
    else if (x >= column && x < 2 * column)
        ToggleR(row(it));
}

void TqzCheckListBox::keyPressEvent(QKeyEvent* event)
{
    QListWidget::keyPressEvent(event);
    if (event->text() == QLatin1String(" "))
        ToggleL(currentRow());
}

void TqzCheckListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    if (m_autoSave)
        Save();
}

int TqzCheckListBox::savedValue(int index) const
{
    return stateValue(GetStateL(index)) * 65536 + stateValue(GetStateR(index));
}

void TqzCheckListBox::Save()
{
    m_saveChecked.clear();
    for (int i = 0; i < count(); ++i)
        m_saveChecked.push_back(savedValue(i));
}

bool TqzCheckListBox::IsChanged() const
{
    if (count() != static_cast<int>(m_saveChecked.size()))
        return true;
    for (int i = 0; i < count(); ++i)
        if (savedValue(i) != m_saveChecked[static_cast<std::size_t>(i)])
            return true;
    return false;
}

bool TqzCheckListBox::GetIsChangedLines(int index) const
{
    if (index < 0 || index >= count() || index >= static_cast<int>(m_saveChecked.size()))
        return true;
    return savedValue(index) != m_saveChecked[static_cast<std::size_t>(index)];
}
