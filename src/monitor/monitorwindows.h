#pragma once

// Registers the session and lock information windows for the main window's and the object
// window's commands.
void RegisterMonitorWindows();

class QSize;
class QWidget;
class TqzForm;
// A window opened for the first time (no size kept yet) gets a size its lists fit in.
void SizeFirstOpening(TqzForm& form, const QSize& size);
// Closes the window with its frame in the main window (closing the form alone would leave
// an empty frame behind).
void CloseWithFrame(QWidget& form);
