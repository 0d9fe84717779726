#include "platform/db/sample/samplesequenceplacement.h"

#include "platform/db/sample/sampleerrors.h"

namespace sample {

namespace {

bool isSequenceValue(const Expr& e)
{
    return e.kind == ExprKind::Column && e.parts.size() >= 2 &&
           (e.parts.last() == QLatin1String("NEXTVAL") || e.parts.last() == QLatin1String("CURRVAL"));
}

const Expr* inSelect(const Select* s);
const Expr* inTable(const TableRef* t);

// The first sequence value anywhere in an expression, its subqueries included.
const Expr* inExpr(const Expr* e)
{
    if (!e)
        return nullptr;
    if (isSequenceValue(*e))
        return e;
    for (const auto& a : e->args)
        if (const Expr* found = inExpr(a.get()))
            return found;
    return inSelect(e->sub.get());
}

const Expr* inTable(const TableRef* t)
{
    if (!t)
        return nullptr;
    if (const Expr* found = inSelect(t->sub.get()))
        return found;
    if (const Expr* found = inTable(t->left.get()))
        return found;
    if (const Expr* found = inTable(t->right.get()))
        return found;
    return inExpr(t->on.get());
}

// The first sequence value anywhere in a query.
const Expr* inSelect(const Select* s)
{
    if (!s)
        return nullptr;
    if (const Expr* found = inSelect(s->left.get()))
        return found;
    if (const Expr* found = inSelect(s->right.get()))
        return found;
    for (const SelectItem& item : s->items)
        if (const Expr* found = inExpr(item.expr.get()))
            return found;
    for (const auto& t : s->from)
        if (const Expr* found = inTable(t.get()))
            return found;
    if (const Expr* found = inExpr(s->where.get()))
        return found;
    for (const auto& g : s->groupBy)
        if (const Expr* found = inExpr(g.get()))
            return found;
    if (const Expr* found = inExpr(s->having.get()))
        return found;
    for (const OrderItem& o : s->orderBy)
        if (const Expr* found = inExpr(o.expr.get()))
            return found;
    return nullptr;
}

[[noreturn]] void refuse(const Expr& e)
{
    throw OraError(2287, QStringLiteral("sequence number not allowed here"), e.pos + 1);
}

void refuseAny(const Expr* found)
{
    if (found)
        refuse(*found);
}

// A value where sequence values are taken (a select-list item, VALUES, SET): the expression
// itself may name one, its subqueries may not.
void checkValue(const Expr* e)
{
    if (!e || isSequenceValue(*e))
        return;
    for (const auto& a : e->args)
        checkValue(a.get());
    refuseAny(inSelect(e->sub.get()));
}

// A top-level query (or the query of an INSERT): sequence values in its select list only,
// and only in a plain query block.
void checkQuery(const Select& s)
{
    if (!s.setOp.isEmpty() || s.distinct || !s.groupBy.empty() || !s.orderBy.empty())
        return refuseAny(inSelect(&s));
    for (const SelectItem& item : s.items)
        checkValue(item.expr.get());
    for (const auto& t : s.from)
        refuseAny(inTable(t.get()));
    refuseAny(inExpr(s.where.get()));
    refuseAny(inExpr(s.having.get()));
}

} // namespace

void CheckSequencePlacement(const Statement& statement)
{
    switch (statement.type) {
    case StatementType::Select:
        if (statement.select)
            checkQuery(*statement.select);
        break;
    case StatementType::Insert:
        refuseAny(inTable(statement.target.get()));
        for (const auto& row : statement.values)
            for (const auto& v : row)
                checkValue(v.get());
        if (statement.select)
            checkQuery(*statement.select);
        break;
    case StatementType::Update:
        refuseAny(inTable(statement.target.get()));
        for (const SetClause& set : statement.sets)
            checkValue(set.value.get());
        refuseAny(inExpr(statement.where.get()));
        break;
    case StatementType::Delete:
        refuseAny(inTable(statement.target.get()));
        refuseAny(inExpr(statement.where.get()));
        break;
    default:
        break;
    }
}

void CheckNoSequenceValue(const Select& query)
{
    refuseAny(inSelect(&query));
}

bool NamesSequenceValue(const Expr& e)
{
    return inExpr(&e) != nullptr;
}

} // namespace sample
