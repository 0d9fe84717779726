#pragma once

// The built-in methods of collections as calls: which names they are, whether each is a
// function or a procedure, and the arguments each takes on each kind of collection. The
// compiler and the runner both check calls against it.

#include "platform/db/sample/plsql/plsqltree.h"

#include <optional>

namespace sample::plsql {

struct CollectionCallFault
{
    int number = 0; // PLS-nnnnn
    QString text;
};

// What is wrong with a call of the method `name` (upper case) with `args` arguments on a
// collection of `kind`, as a statement of its own or in an expression: no such method, a
// function as a statement, a procedure in an expression, arguments it does not take (EXTEND
// and TRIM are not for associative arrays; a VARRAY is deleted only as a whole). None when
// the call is right.
std::optional<CollectionCallFault> CheckCollectionCall(const QString& name, Declaration::Collection kind,
                                                       size_t args, bool statement);

} // namespace sample::plsql
