#pragma once

// CREATE [OR REPLACE] PROCEDURE, FUNCTION, PACKAGE and PACKAGE BODY: the unit's source, the
// subprograms and arguments its declarations name, and its dependencies go to the catalog,
// so that the dictionary shows the unit before anything can run it.

#include <QString>

namespace sample {

class SampleSession;

void CreateProgramUnit(SampleSession& session, const QString& sql);

} // namespace sample
