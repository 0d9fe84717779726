#pragma once

#include <QList>
#include <QRect>

// Where a window goes when its saved or chosen geometry would leave part of it outside the
// area that shows it (a monitor no longer there, a smaller main window): no larger than the
// area, and moved in by no more than it takes.
QRect FitRectInside(const QRect& rect, const QRect& area);

// The geometries of `count` cascaded windows in `area`, each `step` further right and down,
// all of one size. The size leaves room for the steps but never drops below `minimum` (nor
// grows past the area); when the steps would leave the area they start again at its corner.
QList<QRect> CascadeRects(int count, const QRect& area, int step, const QSize& minimum);
