#pragma once

// Registers the In-Memory information window for the main window's 管理 menu.
void RegisterMultitenantWindows();
