#pragma once

// The statements that recompile an invalid object, by object type code.

#include <QString>

// Whether an object is invalid: its STATUS in ALL_OBJECTS, bound in the order owner, name,
// object type name. An object without a row counts as invalid.
inline constexpr const char* kObjectStatusQuery =
    "SELECT STATUS FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE";

// The ALTER … COMPILE statement of an object, owner and name quoted; empty for types that
// are not recompiled (and for triggers before 7.3). A public synonym is named without owner,
// as PUBLIC SYNONYM.
QString CompileStatement(int objectType, const QString& owner, const QString& name, int dbVer);
