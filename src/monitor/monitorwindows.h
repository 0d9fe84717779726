#pragma once

// Registers the session, lock and performance information windows (and the performance
// snapshots' automatic save) for the main window's and the object window's commands.
void RegisterMonitorWindows();

class QSize;
class TqzForm;
// A window opened for the first time (no size kept yet) gets a size its lists fit in.
void SizeFirstOpening(TqzForm& form, const QSize& size);
