#pragma once

#include "support/qstringprint.h"

#include <QString>

#include <ostream>
