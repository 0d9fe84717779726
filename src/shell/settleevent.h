#pragma once

#include <QEvent>

// Asked of each object window before the program ends: the window settles its connection's
// open transaction (commit or roll back as the user answers) or refuses, which keeps the
// program open. Sent with QCoreApplication::sendEvent; a window that does not know the event
// leaves it unrefused.
class TqzSettleTransactionEvent : public QEvent
{
public:
    TqzSettleTransactionEvent()
        : QEvent(Type())
    {
    }

    static QEvent::Type Type()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    bool Refused = false;
};
