#pragma once

// Names of a block's SQL that are both PL/SQL names and possibly columns: a column of a
// table the statement reads wins, so such a name stays in the text unless SQL cannot
// resolve it.

#include "platform/db/sample/plsql/plsqltree.h"

#include <QString>

#include <functional>
#include <set>
#include <vector>

namespace sample::plsql {

// A name, or names joined by dots, with no argument list: what SQL may read as a column.
bool PlainName(const Expr& e);

struct HeldName
{
    size_t candidate = 0; // index of the name among the statement's candidates
    int offset = 0;       // 0-based offset of the name in the assembled text
};

// assemble(bound, held) gives the statement's text with the candidates in `bound` as binds and
// fills `held` with the names left in the text; translate(text) throws EDatabaseError when
// SQL does not take it. Returns the candidates to bind: those SQL finds no column for.
std::set<size_t> NamesSqlCannotResolve(
    const std::function<QString(const std::set<size_t>& bound, std::vector<HeldName>& held)>& assemble,
    const std::function<void(const QString& text)>& translate);

// Marks the names qualified by an enclosing block's label, loop's label or subprogram's name
// (`outer.x`, `proc.param`): the qualifier leaves the path for Expr::qualifier. A name an inner
// scope declares hides the label of the same name.
void QualifyNames(Unit& unit);

} // namespace sample::plsql
