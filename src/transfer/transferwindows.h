#pragma once

#include <QString>

class IObjectWindow;

// Registers the export, import and loader windows for the main window's 管理 menu and the object
// window's export commands.
void RegisterTransferWindows();
void UnregisterTransferWindows();

// The export window of the owner's connection with the users (one a line) chosen: for the
// users information window's "エクスポート(&R)".
void ExportUsers(IObjectWindow* owner, const QString& users);

// The Data Pump export window of the owner's connection with the users chosen: for the users
// information window's "エクスポート DataPump(&F)".
void ExportdpUsers(IObjectWindow* owner, const QString& users);
