#include "platform/db/sample/translate/sampletranslator_p.h"

namespace sample::translator {

namespace {

// How ora_object takes an attribute: 'O' an object's text, 'N' a number, 'T' the rest.
QChar attributeKind(const SqlType& t)
{
    if (!t.object.isEmpty())
        return QLatin1Char('O');
    return t.isNumeric() ? QLatin1Char('N') : QLatin1Char('T');
}

// The name a value's type has in ORA-00932: OWNER.NAME of an object, else the type's name.
QString typeInMessage(const Out& v)
{
    if (!v.type.object.isEmpty())
        return v.type.object;
    if (v.type.isNumeric())
        return QStringLiteral("NUMBER");
    if (v.type.isDatetime())
        return QStringLiteral("DATE");
    return QStringLiteral("CHAR");
}

} // namespace

SqlType Translator::objectType(const QString& owner, const QString& name)
{
    SqlType t = SqlType::varchar2(4000);
    if (!m_db.objectAttributes(owner, name).empty())
        t.object = owner + QLatin1Char('.') + name;
    return t;
}

void CheckObjectValue(const Out& value, const SqlType& target)
{
    if (value.isNullLiteral || value.type.object == target.object)
        return;
    QString expected = target.object;
    if (expected.isEmpty())
        expected = target.isNumeric()    ? QStringLiteral("NUMBER")
                   : target.isDatetime() ? QStringLiteral("DATE")
                                         : QStringLiteral("CHAR");
    throw OraError(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                            .arg(expected, value.isBind ? QStringLiteral("CHAR") : typeInMessage(value)));
}

// The attributes of an object type, each with the type SQL holds its value as.
std::vector<std::pair<QString, SqlType>> Translator::attributesOf(const SqlType& object)
{
    const QString owner = object.object.section(QLatin1Char('.'), 0, 0);
    std::vector<std::pair<QString, SqlType>> out;
    for (const auto& [name, declared] :
         m_db.objectAttributes(owner, object.object.section(QLatin1Char('.'), 1))) {
        const QStringList parts =
            declared.trimmed().toUpper().remove(QLatin1Char('"')).split(QLatin1Char('.'));
        SqlType t = objectType(parts.size() == 2 ? parts[0] : owner, parts.last());
        out.emplace_back(name, t.object.isEmpty() ? DeclaredAttributeType(declared) : t);
    }
    return out;
}

std::optional<Out> Translator::castToObject(Out v, const QString& typeText)
{
    const QStringList parts =
        QString(typeText).remove(QLatin1Char(' ')).remove(QLatin1Char('"')).split(QLatin1Char('.'));
    if (parts.size() > 2)
        return std::nullopt;
    const SqlType type = objectType(parts.size() == 2 ? parts[0] : m_session.schema, parts.last());
    if (type.object.isEmpty())
        return std::nullopt;
    if (v.isBind) {
        v.isBind = false;
        v.type = type;
    }
    CheckObjectValue(v, type);
    v.type = type;
    return v;
}

std::optional<Out> Translator::objectConstructor(const Expr& e, Scope& scope)
{
    if (e.parts.size() > 2 || e.over)
        return std::nullopt;
    const QString owner = e.parts.size() == 2 ? e.parts[0] : m_session.schema;
    const SqlType type = objectType(owner, e.parts.last());
    if (type.object.isEmpty())
        return std::nullopt;
    if (!e.argNames.isEmpty())
        throw Unimplemented(QStringLiteral("named arguments"), e.pos + 1);
    const std::vector<std::pair<QString, SqlType>> attributes = attributesOf(type);
    if (e.args.size() != attributes.size())
        throw OraError(2315, QStringLiteral("incorrect number of arguments for default constructor"),
                       e.pos + 1);
    QStringList values{quoteLiteral(e.parts.last()), QString()};
    QString kinds;
    for (size_t i = 0; i < attributes.size(); ++i) {
        const SqlType& target = attributes[i].second;
        Out v = expr(*e.args[i], scope);
        if (!target.object.isEmpty() || !v.type.object.isEmpty())
            CheckObjectValue(v, target);
        else
            v = convertTo(v, target);
        kinds += attributeKind(target);
        values << v.sql;
    }
    values[1] = quoteLiteral(kinds);
    Out o;
    o.sql = QStringLiteral("ora_object(%1)").arg(values.join(QStringLiteral(", ")));
    o.type = type;
    return o;
}

std::optional<Out> Translator::objectAttribute(const Expr& e, Scope& scope)
{
    // alias.column first: Oracle reaches an attribute through a table's alias only.
    if (e.parts.size() < 3)
        return std::nullopt;
    Expr head;
    head.kind = ExprKind::Column;
    head.parts = e.parts.mid(0, 2);
    head.pos = e.pos;
    head.end = e.end;
    Out o;
    try {
        o = column(head, scope);
    } catch (const EDatabaseError& error) {
        if (error.errorCode() == 904)
            return std::nullopt;
        throw;
    }
    if (o.type.object.isEmpty())
        return std::nullopt;
    for (qsizetype step = 2; step < e.parts.size(); ++step) {
        if (o.type.object.isEmpty())
            throw OraError(904, invalidIdentifier(e.parts), e.pos + 1);
        const std::vector<std::pair<QString, SqlType>> attributes = attributesOf(o.type);
        size_t index = 0;
        while (index < attributes.size() && attributes[index].first != e.parts[step])
            ++index;
        if (index == attributes.size())
            throw OraError(904, invalidIdentifier(e.parts), e.pos + 1);
        o.sql = QStringLiteral("ora_object_attr(%1, %2)").arg(o.sql).arg(index + 1);
        o.type = attributes[index].second;
        o.integerDigits = 0;
    }
    return o;
}

std::optional<Out> Translator::objectMethod(const Expr& e, Scope& scope)
{
    // obj.METHOD(args): the object is alias.column[.attribute...], or the first argument
    // when the call follows a constructed object (its first name part empty).
    Out self;
    size_t firstArgument = 0;
    if (e.parts.size() == 2 && e.parts.first().isEmpty() && !e.args.empty()) {
        self = expr(*e.args[0], scope);
        if (self.type.object.isEmpty())
            throw OraError(904, invalidIdentifier({e.parts.last()}), e.pos + 1);
        firstArgument = 1;
    } else if (e.parts.size() >= 3) {
        Expr path;
        path.kind = ExprKind::Column;
        path.parts = e.parts.mid(0, e.parts.size() - 1);
        path.pos = e.pos;
        std::optional<Out> object = path.parts.size() >= 3 ? objectAttribute(path, scope) : std::nullopt;
        if (!object && path.parts.size() == 2) {
            try {
                object = column(path, scope);
            } catch (const EDatabaseError& error) {
                if (error.errorCode() != 904)
                    throw;
            }
        }
        if (!object || object->type.object.isEmpty())
            return std::nullopt;
        self = *object;
    } else {
        return std::nullopt;
    }
    if (!e.argNames.isEmpty() || e.over)
        throw Unimplemented(QStringLiteral("named arguments"), e.pos + 1);
    const QString owner = self.type.object.section(QLatin1Char('.'), 0, 0);
    const QString type = self.type.object.section(QLatin1Char('.'), 1);
    const QString method = e.parts.last();
    const QString returns = m_db.memberFunctionType(owner, type, method);
    if (returns.isEmpty())
        throw OraError(904, invalidIdentifier(e.parts.first().isEmpty() ? QStringList{method} : e.parts),
                       e.pos + 1);
    const std::optional<SqlType> result = plsqlResultType(owner, returns);
    if (!result)
        throw Unimplemented(QStringLiteral("a function returning %1 in SQL").arg(returns), e.pos + 1);
    QStringList arguments{quoteLiteral(owner), quoteLiteral(type), quoteLiteral(method), self.sql};
    for (size_t i = firstArgument; i < e.args.size(); ++i)
        arguments << expr(*e.args[i], scope).sql;
    Out o;
    o.sql = QStringLiteral("ora_plsql_method(%1)").arg(arguments.join(QStringLiteral(", ")));
    o.type = *result;
    return o;
}

} // namespace sample::translator
