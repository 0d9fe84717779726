#pragma once

#include <QString>

// The sample database's stand-ins for Oracle's command-line tools (tkprof, ...), built beside
// the program: the path of the one named, empty when it is not there.
QString SampleStandInTool(const QString& name);
