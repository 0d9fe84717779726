#pragma once

#include <QtGlobal>

class QColor;

// Colours as the settings and the connection registry keep them: 0x00BBGGRR for a plain
// colour, or 0xFF0000nn for the system colour with index nn.
using TColor = quint32;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clHighlight = 0xFF00000D;
inline constexpr TColor clHighlightText = 0xFF00000E;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clBtnShadow = 0xFF000010;
inline constexpr TColor clGrayText = 0xFF000011;
inline constexpr TColor clBtnText = 0xFF000012;
inline constexpr TColor clBtnHighlight = 0xFF000014;
inline constexpr TColor clInfoText = 0xFF000017;
inline constexpr TColor clInfoBk = 0xFF000018;

// The plain colour value; a system colour is looked up in the application's palette. False
// for a system colour without counterpart or any other top byte.
bool ColorToRGB(TColor color, TColor* rgb);
QColor TColorToQColor(TColor color);
TColor QColorToTColor(const QColor& color);
