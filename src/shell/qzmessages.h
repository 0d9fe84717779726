#pragma once

#include <QEvent>

// Notices passed between the application's windows, always delivered synchronously
// (QCoreApplication::sendEvent), so the receiver's work is done when the send returns.
// Connections were opened or closed: child windows re-list them.
inline const QEvent::Type WM_DBCHANGE = static_cast<QEvent::Type>(QEvent::User + 1);
// Re-read the window's data.
inline const QEvent::Type WM_RELOAD = static_cast<QEvent::Type>(QEvent::User + 2);
// An SQL editor asks its window for code assist.
inline const QEvent::Type WM_CODEASSIST = static_cast<QEvent::Type>(QEvent::User + 3);
