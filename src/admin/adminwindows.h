#pragma once

// Registers the users and tablespace information windows and the recycle bin for the main
// window's and the object window's commands, and the object list's grant and statistics
// commands.
void RegisterAdminWindows();
// Installs the user, role, tablespace, profile and rollback segment editors with the object window.
void RegisterAdminEditors();
void UnregisterAdminEditors();
