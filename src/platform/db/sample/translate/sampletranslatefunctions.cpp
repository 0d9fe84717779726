/*
 * Turns a SQL function call into an SQLite expression with its Oracle type. The call is offered in
 * turn to object methods, stored functions, the analytic path and the function catalogue, with
 * object constructors as the fallback for a name the catalogue lacks. A catalogue entry either
 * brings its own translate handler or is written as a plain call from its listed argument and
 * result kinds. The order of the checks decides both which meaning of a name wins and which error
 * is raised.
 */
#include "platform/db/sample/translate/sampletranslator_p.h"

#include "platform/db/sample/samplefunctioncatalog.h"

namespace sample::translator {

Out Translator::function(const Expr& e, Scope& scope)
{
    // Package functions callable in SQL are catalogued by PACKAGE.FUNCTION; SYS may own them.
    const QString name = e.parts.size() == 3 && e.parts.first() == QLatin1String("SYS")
                             ? e.parts.mid(1).join(QLatin1Char('.'))
                             : e.text;
    if (std::optional<Out> method = objectMethod(e, scope))
        return *method;
    // The catalogue hides a stored function of the same name, and a call with OVER never reaches
    // the stored ones.
    if (!FindOracleFunction(name) && !e.over)
        if (std::optional<Out> stored = storedFunction(e, scope))
            return *stored;
    if (e.parts.size() > 1 && !FindOracleFunction(name))
        throw Unimplemented(QStringLiteral("function ") + e.text, e.pos + 1);
    if (!e.argNames.isEmpty())
        throw Unimplemented(QStringLiteral("named arguments"), e.pos + 1);
    if (e.over)
        return analytic(e, scope);
    // Calls with OVER have already returned, so an analytic-only function found here lacks its
    // window.
    if (IsAnalyticOnly(name))
        throw OraError(30484, QStringLiteral("missing window clause for this function"), e.pos + 1);
    if (!e.withinGroup.empty() && name != QLatin1String("LISTAGG"))
        throw Unimplemented(QStringLiteral("WITHIN GROUP of ") + name, e.pos + 1);
    const OracleFunction* f = FindOracleFunction(name);
    if (!f)
        if (std::optional<Out> object = objectConstructor(e, scope))
            return *object;
    // Values of collection types are opaque here: no constructor makes one.
    if (!f && e.parts.size() == 1 && m_db.typeExists(m_session.schema, name))
        throw Unimplemented(QStringLiteral("constructor of type ") + name, e.pos + 1);
    if (!f)
        throw OraError(904, invalidIdentifier({name}), e.pos + 1);
    if (f->kind == FunctionKind::Unimplemented)
        throw Unimplemented(QStringLiteral("function ") + name, e.pos + 1);
    if (f->kind == FunctionKind::UnimplementedAggregate)
        throw Unimplemented(QStringLiteral("aggregate ") + name, e.pos + 1);
    const int argc = static_cast<int>(e.args.size());
    // A negative maximum means no upper limit. With a minimum of 1, an empty call gives 938 if the
    // maximum is -1, but 909 if it is 2.
    if (f->maxArguments < 0 && argc < f->minArguments)
        throw OraError(938, QStringLiteral("not enough arguments for function"), e.pos + 1);
    if (argc < f->minArguments || (f->maxArguments >= 0 && argc > f->maxArguments))
        throw OraError(909, QStringLiteral("invalid number of arguments"), e.pos + 1);
    FunctionCall call{*this, e, scope};
    if (f->translate) {
        if (f->kind != FunctionKind::Aggregate)
            return f->translate(call);
        // Group functions read the rows, rolled-up grouping expressions included.
        ++m_aggregateDepth;
        // The depth must drop on both ways out, or expressions translated after a caught error
        // would still count as inside a group function.
        try {
            Out o = f->translate(call);
            --m_aggregateDepth;
            return o;
        } catch (...) {
            --m_aggregateDepth;
            throw;
        }
    }

    // A plain call: each argument converted as listed, the result type from the catalogue.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        Out value = call.arg(i);
        // The last listed kind serves all further arguments: with two kinds and four arguments,
        // indexes 1, 2 and 3 all use the second.
        switch (f->arguments[std::min<size_t>(i, f->arguments.size() - 1)]) {
        case ArgumentKind::Text:
            value = toText(value);
            break;
        case ArgumentKind::Number:
            value = toNumber(value);
            break;
        case ArgumentKind::Date:
            value = convertTo(value, SqlType::date());
            break;
        case ArgumentKind::AsIs:
            break;
        }
        arguments << value.sql;
    }
    Out o;
    // Both strings go into one arg() call, so a "%1" within an argument's SQL is not replaced in
    // turn.
    o.sql = QStringLiteral("%1(%2)").arg(f->sqliteFunction, arguments.join(QStringLiteral(", ")));
    switch (f->result) {
    case ResultKind::Number:
        o.type = SqlType::number();
        break;
    case ResultKind::Date:
        o.type = SqlType::date();
        break;
    case ResultKind::Varchar2:
        o.type = SqlType::varchar2(f->resultSize);
        break;
    case ResultKind::Raw:
        o.type = SqlType::varchar2(f->resultSize);
        o.type.type = OraType::Raw;
        o.type.charLength = 0;
        break;
    case ResultKind::FromArguments:
        break;
    }
    return o;
}

} // namespace sample::translator
