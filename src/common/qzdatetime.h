#pragma once

#include "common/qzreg.h"

#include <QDateTime>

// The number of a date and time as its own date and clock read it.
TDateTime ToTDateTime(const QDateTime& time);
// The local date and time of such a number, to the millisecond.
QDateTime FromTDateTime(TDateTime value);
