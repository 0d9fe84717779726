#pragma once

// Hints written "short|long": the short text as the tool tip, the long one on the status line.

class QWidget;

void SplitActionHints(QWidget& window);
