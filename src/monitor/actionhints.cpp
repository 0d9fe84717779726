#include "monitor/actionhints.h"

#include <QAction>
#include <QWidget>

void SplitActionHints(QWidget& window)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        const QString hint = action->toolTip();
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        action->setToolTip(hint.left(bar));
        action->setStatusTip(hint.mid(bar + 1));
    }
}
