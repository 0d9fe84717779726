#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

// Posts Escape to the list once the event loop has been pumped `pumps` times: the selection
// loop pumps once before each item, so Escape arrives before item pumps + 1.
class EscapeAfterPumps : public QObject
{
public:
    EscapeAfterPumps(QWidget* target, int pumps)
        : m_target(target)
        , m_left(pumps)
    {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

protected:
    void customEvent(QEvent*) override
    {
        if (--m_left > 0)
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        else
            QCoreApplication::postEvent(m_target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
    }

private:
    QWidget* m_target;
    int m_left;
};
