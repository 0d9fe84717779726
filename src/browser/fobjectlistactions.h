#pragma once

// Installs the object window's handlers of the commands on the selected objects that the
// menus enable once registered (drop, rename, cross reference, workspace, index monitoring,
// constraint state), and takes them away again.
void RegisterObjectListActions();
void UnregisterObjectListActions();
