#include "shell/eabort.h"

#include <QApplication>
#include <QMessageBox>

void Abort()
{
    throw EAbort();
}

bool RunCommand(QWidget* parent, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, QApplication::applicationName(), QString::fromUtf8(e.what()));
        return false;
    }
}
