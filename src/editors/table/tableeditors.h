#pragma once

// Installs the editors of tables and of what hangs on them (indexes, constraints, triggers)
// with the object window: opening such an object from an object list opens its editor, and
// script output writes its DDL.
void RegisterTableEditors();
void UnregisterTableEditors();
