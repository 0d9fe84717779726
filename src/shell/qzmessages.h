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
// An object of a connection was created, changed or dropped (TqzObjectChangedEvent): the
// windows of that connection that list objects of its type show them again.
inline const QEvent::Type WM_OBJECTCHANGED = static_cast<QEvent::Type>(QEvent::User + 4);

class QWidget;

struct TqzObjectChangedEvent : QEvent
{
    TqzObjectChangedEvent(QWidget* connection, int objType)
        : QEvent(WM_OBJECTCHANGED)
        , Connection(connection)
        , ObjType(objType)
    {
    }
    QWidget* Connection; // the object window of the connection
    int ObjType;
};
