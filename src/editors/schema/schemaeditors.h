#pragma once

// Installs the schema object editors with the object window, so that opening a sequence or a
// synonym from an object list opens its editor and script output writes its DDL.
void RegisterSchemaEditors();
void UnregisterSchemaEditors();
