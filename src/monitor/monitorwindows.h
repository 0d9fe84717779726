#pragma once

// Registers the session, lock and performance information windows (and the performance
// snapshots' automatic save) for the main window's and the object window's commands.
void RegisterMonitorWindows();
