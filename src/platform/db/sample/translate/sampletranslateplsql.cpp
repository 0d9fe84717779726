#include "platform/db/sample/translate/sampletranslator_p.h"

namespace sample::translator {

namespace {

QString literal(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

// NAME, PACKAGE.NAME, SCHEMA.NAME or SCHEMA.PACKAGE.NAME of a stored function: a call of
// ora_plsql_call(owner, package, name, arguments...), which runs it on the session.
std::optional<SqlType> Translator::plsqlResultType(const QString& owner, const QString& type)
{
    if (type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT") ||
        type == QLatin1String("BINARY_INTEGER") || type == QLatin1String("PLS_INTEGER") ||
        type == QLatin1String("INTEGER"))
        return SqlType::number();
    if (type == QLatin1String("DATE"))
        return SqlType::date();
    if (type == QLatin1String("VARCHAR2") || type == QLatin1String("CHAR") ||
        type == QLatin1String("NVARCHAR2") || type == QLatin1String("NCHAR"))
        return SqlType::varchar2(4000);
    const QStringList parts = QString(type).remove(QLatin1Char('"')).split(QLatin1Char('.'));
    const SqlType object = objectType(parts.size() == 2 ? parts[0] : owner, parts.last());
    if (!object.object.isEmpty())
        return object;
    return std::nullopt;
}

std::optional<Out> Translator::storedFunction(const Expr& e, Scope& scope)
{
    const QStringList parts = e.parts.isEmpty() ? QStringList{e.text} : e.parts;
    QString owner, package, name, type;
    auto look = [&](const QString& o, const QString& p, const QString& n) {
        if (!type.isEmpty())
            return;
        type = m_db.storedFunctionType(o, p, n);
        if (!type.isEmpty()) {
            owner = o;
            package = p;
            name = n;
        }
    };
    if (parts.size() == 1) {
        look(m_session.schema, QString(), parts[0]);
    } else if (parts.size() == 2) {
        look(m_session.schema, parts[0], parts[1]);
        look(parts[0], QString(), parts[1]);
    } else if (parts.size() == 3) {
        look(parts[0], parts[1], parts[2]);
    }
    if (type.isEmpty())
        return std::nullopt;
    Out o;
    if (const std::optional<SqlType> t = plsqlResultType(owner, type))
        o.type = *t;
    else
        throw Unimplemented(QStringLiteral("a function returning %1 in SQL").arg(type), e.pos + 1);
    QStringList arguments{literal(owner), literal(package), literal(name)};
    // Named arguments: their names go first, as one list ("" for a positional one).
    if (!e.argNames.isEmpty())
        arguments << literal(e.argNames.join(QLatin1Char(',')));
    for (const auto& arg : e.args)
        arguments << expr(*arg, scope).sql;
    o.sql = QStringLiteral("%1(%2)").arg(e.argNames.isEmpty() ? QStringLiteral("ora_plsql_call")
                                                              : QStringLiteral("ora_plsql_call_named"),
                                         arguments.join(QStringLiteral(", ")));
    return o;
}

} // namespace sample::translator
