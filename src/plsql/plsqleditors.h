#pragma once

// Installs the source editor with the object window for the stored program units, so that
// opening a procedure, function, package, type or Java source from an object list opens it,
// the new-object commands of those types create one, and script output writes their source;
// and the execution window as the run command of procedures, functions and packages.
void RegisterPlsqlEditors();
void UnregisterPlsqlEditors();
