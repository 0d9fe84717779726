#include "monitor/tracemenu.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

QMenu* AddTraceWindowMenu(QWidget& window, const QString& title, QAction* startTrace, QAction* endTrace,
                          QAction* refresh, QAction* selectFolder, const QList<QAction*>& tail)
{
    auto* menu = new QMenu(title, &window);
    menu->setObjectName(QStringLiteral("mnuObject"));
    menu->addActions({startTrace, endTrace});
    menu->addSeparator();
    menu->addAction(refresh);
    QAction* folder = menu->addAction(QStringLiteral("トレースフォルダ選択"));
    folder->setObjectName(QStringLiteral("mnuSelectFolder"));
    folder->setToolTip(selectFolder->toolTip());
    QObject::connect(folder, &QAction::triggered, selectFolder, &QAction::trigger);
    menu->addSeparator();
    menu->addActions(tail);
    window.setProperty("mergedMenu", QVariant::fromValue<QObject*>(menu));
    return menu;
}
