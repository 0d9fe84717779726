#pragma once

// Registers the In-Memory information and container database windows for the main window's
// 管理 menu.
void RegisterMultitenantWindows();
