#pragma once

// The object window's menus of user commands and reports are copies of the main window's
// generated entries (those above the first separator of its menu).

#include <functional>

class QAction;
class QMenu;
class QObject;
class QString;
class TfrmMain;

// Replaces the entries of `target` with copies of the main window's entries of the menu
// `mainMenuName`: caption, data and the shortcut's text. The copies do not hold the key
// itself: the main window's entry takes it and hands the command to the window in front,
// and two holders of one key would block each other.
void CopyGeneratedEntries(QMenu& target, const char* mainMenuName, QObject& owner,
                          const std::function<void(QAction& entry)>& click);

// The command or report name an entry stands for: the caption of a main window's entry, the
// name kept with a copy.
QString GeneratedEntryName(const QAction& entry);

// The main window's user command and report entries run on its current object window;
// errors are shown there, as for the window's own entries.
void InstallObjectWindowEntries(TfrmMain& main);
