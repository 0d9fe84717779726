#pragma once

// A PL/SQL value as a bind of a statement: its Oracle type from the value held.

#include "platform/db/qzdbdriver.h"

#include <QVariant>

namespace sample::plsql {

qzdb::BindVariable BindOfValue(const QString& name, const QVariant& value);
// The same into a bind kept from run to run: its name and the room of its values stay.
void SetBindValue(qzdb::BindVariable& bind, const QString& name, QVariant value);

} // namespace sample::plsql
