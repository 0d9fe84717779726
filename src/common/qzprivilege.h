#pragma once

// The missing-privilege warnings of the windows that read dictionary and performance views.

#include <QString>

class EDatabaseError;

// "権限が不足している為、情報を表示する事が出来ません。": a list could not be read.
extern const QString kPrivilegeNoInformation;
// "権限が不足している為、一部の値は正しく表示されません。": some values could not be read.
extern const QString kPrivilegeSomeValues;
// "権限が不足している為、セッション情報を表示する事が出来ません。": the session list.
extern const QString kPrivilegeNoSessions;

// The warning box with the text.
void ShowPrivilegeWarning(const QString& text = kPrivilegeNoInformation);
// Inside a catch block: the server's refusal of a read (ORA-00942, ORA-01031) is the user's
// missing privilege, shown as the warning; another server error is shown as itself (the list
// keeps what it got either way); any other error is thrown on.
void ShowPrivilegeWarning(const EDatabaseError& e, const QString& text = kPrivilegeNoInformation);
