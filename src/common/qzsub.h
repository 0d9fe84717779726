#pragma once

#include <QString>

// Common text, number and quoting routines.

// The text without tabs, line feeds, carriage returns and blanks at both ends (only these
// four characters; a fullwidth blank or a form feed stays).
QString TrimWhiteSpace(const QString& text);
