#include "common/qzcolor.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace {

bool systemRole(quint32 index, QPalette::ColorGroup* group, QPalette::ColorRole* role)
{
    *group = QPalette::Active;
    switch (index) {
    case 0x04:
        *role = QPalette::Window;
        return true; // menu
    case 0x05:
        *role = QPalette::Base;
        return true; // window
    case 0x07:
        *role = QPalette::WindowText;
        return true; // menu text
    case 0x08:
        *role = QPalette::Text;
        return true; // window text
    case 0x0C:
        *role = QPalette::Dark;
        return true; // application workspace
    case 0x0D:
        *role = QPalette::Highlight;
        return true;
    case 0x0E:
        *role = QPalette::HighlightedText;
        return true;
    case 0x0F:
        *role = QPalette::Button;
        return true; // button face
    case 0x10:
        *role = QPalette::Mid;
        return true; // button shadow
    case 0x11:
        *group = QPalette::Disabled;
        *role = QPalette::Text;
        return true;
    case 0x12:
        *role = QPalette::ButtonText;
        return true;
    case 0x14:
        *role = QPalette::Light;
        return true; // button highlight
    case 0x15:
        *role = QPalette::Shadow;
        return true; // 3D dark shadow
    case 0x16:
        *role = QPalette::Midlight;
        return true; // 3D light
    case 0x17:
        *role = QPalette::ToolTipText;
        return true;
    case 0x18:
        *role = QPalette::ToolTipBase;
        return true;
    default:
        return false;
    }
}

} // namespace

bool ColorToRGB(TColor color, TColor* rgb)
{
    const quint32 top = color >> 24;
    if (top == 0) {
        *rgb = color;
        return true;
    }
    if (top != 0xFF)
        return false;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    if (!systemRole(color & 0xFFFFFF, &group, &role))
        return false;
    const QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                 ? QGuiApplication::palette()
                                 : QPalette();
    *rgb = QColorToTColor(palette.color(group, role));
    return true;
}

QColor TColorToQColor(TColor color)
{
    TColor rgb = 0;
    if (!ColorToRGB(color, &rgb))
        return {};
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

TColor QColorToTColor(const QColor& color)
{
    return static_cast<TColor>(color.red()) | (static_cast<TColor>(color.green()) << 8) |
           (static_cast<TColor>(color.blue()) << 16);
}
