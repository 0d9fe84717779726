#pragma once

#include <QString>
#include <QStringList>

namespace sample {

// Splits a script into statements at ";" outside string literals; "--" comments dropped.
// Program units and anonymous blocks end at a line holding only "/" and keep their text.
QStringList SplitScript(const QString& script);

} // namespace sample
