#pragma once

// Texts of deeply nested statements.

#include <QString>

namespace dbtest {

// `text` written `n` times over.
inline QString times(const char* text, int n)
{
    return QString::fromLatin1(text).repeated(n);
}

} // namespace dbtest
