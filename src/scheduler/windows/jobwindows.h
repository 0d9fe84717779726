#pragma once

// Registers the job information window for the main window's and the object window's
// commands, and the scheduler editors by object type code.
void RegisterSchedulerWindows();
void UnregisterSchedulerWindows();
