#pragma once

// How a frame embedded in an editor window finds the editor and its connection window: the
// editor is the nearest TqzForm among the frame's parents, and the connection window is the
// editor's owner.

class QWidget;
class TfrmObject;
class TqzForm;

// The editor window the frame lies on, or null when it lies on none.
TqzForm* FrameHostForm(const QWidget* frame);
// The connection window of that editor, or null.
TfrmObject* FrameObjectWindow(const TqzForm* host);
