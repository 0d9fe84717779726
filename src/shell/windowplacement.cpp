#include "shell/windowplacement.h"

#include <algorithm>

QRect FitRectInside(const QRect& rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    const QSize size = rect.size().boundedTo(area.size());
    const int x = std::clamp(rect.x(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(rect.y(), area.top(), area.top() + area.height() - size.height());
    return QRect(QPoint(x, y), size);
}

QList<QRect> CascadeRects(int count, const QRect& area, int step, const QSize& minimum)
{
    QList<QRect> rects;
    if (count <= 0 || area.isEmpty())
        return rects;
    step = std::max(step, 1);
    const int shift = step * (count - 1);
    const QSize size = (area.size() - QSize(shift, shift))
                           .expandedTo(minimum)
                           .boundedTo(area.size())
                           .expandedTo(QSize(1, 1));
    const int room = std::min(area.width() - size.width(), area.height() - size.height());
    const int places = room / step + 1;
    for (int i = 0; i < count; ++i) {
        const int offset = (i % places) * step;
        rects << QRect(area.topLeft() + QPoint(offset, offset), size);
    }
    return rects;
}
