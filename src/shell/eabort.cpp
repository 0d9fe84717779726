#include "shell/eabort.h"

#include "common/qzsubdialogs.h"

void Abort()
{
    throw EAbort();
}

bool RunCommand(QWidget* /*parent*/, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
        return false;
    }
}
