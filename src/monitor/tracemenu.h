#pragma once

// The own menu of the trace windows (SQL capture, table access matrix), merged into the main
// window's menu bar while the window is in front.

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// "開始(&S)", "停止(&E)", a separator, "表示(&V)", "トレースフォルダ選択" (the folder
// button's command under the menu's own caption), a separator, then the tail; the menu
// becomes the window's merged menu.
QMenu* AddTraceWindowMenu(QWidget& window, const QString& title, QAction* startTrace, QAction* endTrace,
                          QAction* refresh, QAction* selectFolder, const QList<QAction*>& tail);
