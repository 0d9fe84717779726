#pragma once

// The instance's initialization parameters, as ALTER SYSTEM checks them.

#include <QString>

#include <optional>

namespace sample::dictionary {

struct SystemParameter
{
    int type = 2;       // 1 boolean, 2 string, 3 integer, 6 big integer
    QString modifiable; // ISSYS_MODIFIABLE: IMMEDIATE, DEFERRED or FALSE
};

// A parameter by its lower-case name, as the server of a version has it.
std::optional<SystemParameter> FindSystemParameter(const QString& name, const QString& version);

} // namespace sample::dictionary
