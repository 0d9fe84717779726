#include "shell/qztoolparts.h"

#include "common/qzcolor.h"
#include "common/qzcommondata.h"
#include "shell/objectwindow.h"
#include "shell/qzimages.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

QMenu* DropDownMenu(QWidget& window, QAction& action, const char* name, const QList<QAction*>& items)
{
    auto* menu = new QMenu(&window);
    menu->setObjectName(QString::fromLatin1(name));
    menu->addActions(items);
    action.setMenu(menu);
    return menu;
}

QToolButton* SetDropDownMode(QToolBar& bar, QAction* action, QToolButton::ToolButtonPopupMode mode)
{
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
    if (button)
        button->setPopupMode(mode);
    return button;
}

QToolButton* AddToggleButton(QToolBar& bar, const char* name, const char* hint, int image, bool pressed)
{
    auto* button = new QToolButton(&bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromUtf8(hint));
    button->setIcon(TqzImageList::instance().Icon(image));
    button->setCheckable(true);
    button->setChecked(pressed);
    bar.addWidget(button);
    return button;
}

QWidget* NewPersonalColorPanel(QWidget* parent, const IObjectWindow* owner)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("pnlPersonalColor"));
    panel->setAutoFillBackground(true);
    if (owner)
        PaintPersonalColor(*panel, *owner);
    return panel;
}

void PaintPersonalColor(QWidget& panel, const IObjectWindow& owner)
{
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window,
                     TColorToQColor(ConectionMgr ? ConectionMgr->L_fncGetBackgroundColor(owner.ConnectionNo())
                                                 : clBtnFace));
    panel.setPalette(palette);
}
