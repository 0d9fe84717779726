#pragma once

// Registers the users and tablespace information windows and the recycle bin for the main
// window's and the object window's commands.
void RegisterAdminWindows();
// Installs the user, role and tablespace editors with the object window.
void RegisterAdminEditors();
void UnregisterAdminEditors();
