#pragma once

// A statement of a monitoring window handed to a new SQL window of the window's connection,
// which runs it with its execution plan shown.

#include <QString>

class TqzForm;

void OpenSQLWindowWithPlan(TqzForm& from, const QString& sql);
