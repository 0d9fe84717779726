#pragma once

// Registers the session and lock information windows for the main window's and the object
// window's commands.
void RegisterMonitorWindows();
