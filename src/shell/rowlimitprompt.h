#pragma once

#include <QString>

// Asks for the row limit of opening data with a limit, initially the default limit, with the
// box "既定値にする". False when cancelled. An empty answer is 0; with the box ticked a
// positive limit becomes the default of later prompts. Raises an error for a text that is
// not an integer.
bool InputRowLimit(const QString& caption, int& rowLimit);
