#include "editors/table/tableeditors.h"

#include "browser/objecteditors.h"
#include "common/qzobjtype.h"

// Each editor of this folder adds its entry here and its removal below.
void RegisterTableEditors()
{
}

void UnregisterTableEditors()
{
}
