#pragma once

#include <QString>
#include <QStringList>

namespace sample {

// Splits a script into statements at ";" outside string literals; "--" comments dropped.
QStringList SplitScript(const QString& script);

} // namespace sample
