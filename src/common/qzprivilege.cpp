#include "common/qzprivilege.h"

#include "common/qzsubdialogs.h"
#include "platform/db/qzdberror.h"

const QString kPrivilegeNoInformation =
    QStringLiteral("権限が不足している為、情報を表示する事が出来ません。");
const QString kPrivilegeSomeValues = QStringLiteral("権限が不足している為、一部の値は正しく表示されません。");
const QString kPrivilegeNoSessions =
    QStringLiteral("権限が不足している為、セッション情報を表示する事が出来ません。");

void ShowPrivilegeWarning(const QString& text)
{
    ShowMessageBox(text, MB_OK | MB_ICONWARNING);
}

void ShowPrivilegeWarning(const EDatabaseError& e, const QString& text)
{
    if (!e.isNative())
        throw;
    // A view the user may not read does not exist for them (ORA-00942) or refuses the read
    // (ORA-01031); any other failure (a lost connection, a cancel, a full tablespace) is said
    // as it is.
    if (e.errorCode() == 942 || e.errorCode() == 1031)
        ShowPrivilegeWarning(text);
    else
        ShowMessageBox(e.message(), MB_OK | MB_ICONERROR);
}
