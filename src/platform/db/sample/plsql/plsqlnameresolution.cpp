#include "platform/db/sample/plsql/plsqlnameresolution.h"

#include "platform/db/qzdberror.h"

namespace sample::plsql {

bool PlainName(const Expr& e)
{
    if (e.kind != ExprKind::Path || e.path.empty())
        return false;
    for (const Segment& s : e.path)
        if (s.hasArgs || s.name.isEmpty())
            return false;
    return true;
}

// Each ORA-00904 at a held name binds that name and tries again; any other error leaves the
// rest to be bound as before, so that running the statement reports it.
std::set<size_t> NamesSqlCannotResolve(
    const std::function<QString(const std::set<size_t>& bound, std::vector<HeldName>& held)>& assemble,
    const std::function<void(const QString& text)>& translate)
{
    std::set<size_t> bound;
    for (;;) {
        std::vector<HeldName> held;
        const QString text = assemble(bound, held);
        if (held.empty())
            return bound;
        try {
            translate(text);
            return bound;
        } catch (const EDatabaseError& e) {
            const HeldName* unresolved = nullptr;
            for (const HeldName& h : held)
                if (e.errorCode() == 904 && e.errorOffset() == h.offset + 1)
                    unresolved = &h;
            if (unresolved) {
                bound.insert(unresolved->candidate);
                continue;
            }
            for (const HeldName& h : held)
                bound.insert(h.candidate);
            return bound;
        }
    }
}

} // namespace sample::plsql
