#pragma once

// Parts that many windows put on their tool bars the same way: a menu dropping down from an
// action (the 出力 menu), checkable buttons, and the panel in the connection's identification
// colour.

#include <QList>
#include <QToolButton>

class IObjectWindow;
class QAction;
class QMenu;
class QToolBar;
class QWidget;

// A menu of the window with the object name, holding the items, that drops down from the action.
QMenu* DropDownMenu(QWidget& window, QAction& action, const char* name, const QList<QAction*>& items);

// The bar's button of the action opens the action's menu: at once (InstantPopup) or from the
// arrow beside it (MenuButtonPopup). The button, or null when the bar shows no button for it.
QToolButton* SetDropDownMode(QToolBar& bar, QAction* action,
                             QToolButton::ToolButtonPopupMode mode = QToolButton::InstantPopup);

// A checkable button added to the bar: object name, tool tip, image index, pressed or not.
QToolButton* AddToggleButton(QToolBar& bar, const char* name, const char* hint, int image, bool pressed);

// The panel "pnlPersonalColor", filled with its background colour (with an owner: that of the
// owner's connection); the caller sizes it.
QWidget* NewPersonalColorPanel(QWidget* parent, const IObjectWindow* owner = nullptr);
// The panel takes the identification colour of the window's connection (the button face when
// there are no connections).
void PaintPersonalColor(QWidget& panel, const IObjectWindow& owner);
