/*
 * Turns a TABLE(...) item of a FROM clause into a SQLite derived table over json_each.
 * tableFunction works out which form the expression has, finds the column names and declared
 * types, and builds the SQL that yields the rows as JSON. rowsSource wraps that SQL, reads each
 * column by its position in the row and adds the source to the scope. Operands are translated
 * before that step, so they see the sources already in the scope but not the columns of the table
 * being built.
 */
#include "platform/db/sample/translate/sampletranslator_p.h"

#include "platform/db/sample/instance/samplerdsfiles.h"

#include <QRegularExpression>

namespace sample::translator {

namespace {

// Doubles the quotes inside, so O'X becomes 'O''X' and a name cannot end the literal early.
QString textLiteral(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

SqlType DeclaredAttributeType(const QString& text)
{
    // The pattern is not anchored at its end: VARCHAR2(30 CHAR) gives base VARCHAR2 and size 30,
    // and the rest is ignored. The base ends in a non-blank, so NUMBER (10) still compares equal
    // to NUMBER.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*([A-Z0-9_ ]*[A-Z0-9_])\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+))?)?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = shape.match(text);
    const QString base = m.captured(1).toUpper();
    // -1 marks a missing length, so size > 0 below rules out both a missing and a zero one.
    const int size = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    // NUMBER(10,2) gives precision 10 and scale 2, NUMBER(10) gives scale 0.
    if (base == QLatin1String("NUMBER") || base == QLatin1String("INTEGER") ||
        base == QLatin1String("FLOAT") || base == QLatin1String("PLS_INTEGER") ||
        base == QLatin1String("BINARY_INTEGER"))
        return size > 0 ? SqlType::number(size, m.captured(3).isEmpty() ? 0 : m.captured(3).toInt())
                        : SqlType::number();
    if (base == QLatin1String("DATE"))
        return SqlType::date();
    if (base == QLatin1String("CHAR"))
        return SqlType::charType(size > 0 ? size : 1);
    // Other types are read as text, and so is a declaration the pattern does not match, whose base
    // is empty.
    return SqlType::varchar2(size > 0 ? size : 4000);
}

namespace {

// A collection type's name as CAST(... AS type) or a constructor gives it: [OWNER.]NAME.
std::pair<QString, QString> typeName(const QString& text, const QString& schema)
{
    QStringList parts;
    // hr."Emp_T" gives HR and Emp_T: a quoted part keeps its case, a bare one is upper-cased.
    for (QString part : QString(text).remove(QLatin1Char(' ')).split(QLatin1Char('.')))
        parts << (part.startsWith(QLatin1Char('"')) ? part.remove(QLatin1Char('"')) : part.toUpper());
    return parts.size() == 2 ? std::pair{parts[0], parts[1]} : std::pair{schema, parts.value(0)};
}

} // namespace

// TABLE(collection): a stored function's result (run once per evaluation through
// ora_plsql_rows), a collection constructor, or CAST(value AS type) of a collection PL/SQL
// binds as its rows. The rows travel as a JSON array of arrays; json_each reads them back in
// their order.
QString Translator::tableFunction(const TableRef& ref, Scope& scope)
{
    const Expr& e = *ref.function;
    if (e.kind != ExprKind::Func && e.kind != ExprKind::Column)
        throw Unimplemented(QStringLiteral("TABLE() of this expression"), e.pos + 1);
    if (e.kind == ExprKind::Func && e.text.compare(QLatin1String("CAST"), Qt::CaseInsensitive) == 0 &&
        e.args.size() == 2) {
        const auto [owner, name] = typeName(e.args[1]->text, m_session.schema);
        // Under the owner $PLSQL the name is one character followed by an index into the session's
        // row shapes. An index past the end gives no columns and so ORA-22905.
        const size_t shape = name.mid(1).toULongLong();
        const auto columns = owner != QLatin1String("$PLSQL") ? m_db.collectionColumns(owner, name)
                             : shape < m_session.plsqlRowShapes.size()
                                 ? m_session.plsqlRowShapes[shape]
                                 : std::vector<std::pair<QString, QString>>{};
        if (columns.empty())
            throw OraError(22905, QStringLiteral("cannot access rows from a non-nested table item"),
                           e.pos + 1);
        return rowsSource(ref, scope, columns, expr(*e.args[0], scope).sql);
    }
    const QStringList parts = e.parts.isEmpty() ? QStringList{e.text} : e.parts;
    if (e.kind == ExprKind::Func && parts.size() <= 2) {
        // A constructor: each argument an element (an object's constructor for its attributes).
        const QString owner = parts.size() == 2 ? parts[0] : m_session.schema;
        const QString& name = parts.last();
        const auto columns = m_db.collectionColumns(owner, name);
        // A stored function of the same name wins over the type: the call then falls through to
        // the lookup below.
        if (!columns.empty() && m_db.storedFunctionType(owner, QString(), name).isEmpty()) {
            // COLUMN_VALUE as the sole column marks a collection of scalars, so an object type
            // with a single attribute is still told apart by that attribute's name.
            const bool object = columns.size() > 1 || columns[0].first != QLatin1String("COLUMN_VALUE");
            QStringList rows;
            for (const auto& arg : e.args) {
                QStringList cells;
                if (object) {
                    if (arg->kind != ExprKind::Func || arg->args.size() != columns.size())
                        throw Unimplemented(QStringLiteral("TABLE() of this collection's elements"),
                                            arg->pos + 1);
                    for (const auto& attribute : arg->args)
                        cells << expr(*attribute, scope).sql;
                } else {
                    cells << expr(*arg, scope).sql;
                }
                // Scalars a and b give json_array(json_array(a), json_array(b)): a scalar is
                // wrapped too, because rowsSource reads cells by position.
                rows << QStringLiteral("json_array(%1)").arg(cells.join(QStringLiteral(", ")));
            }
            return rowsSource(ref, scope, columns,
                              QStringLiteral("json_array(%1)").arg(rows.join(QStringLiteral(", "))));
        }
    }
    QString owner, package, name;
    std::vector<std::pair<QString, QString>> columns;
    // The first name that has columns wins and later calls do nothing, so the order of the calls
    // is the precedence.
    auto look = [&](const QString& o, const QString& p, const QString& n) {
        if (!columns.empty())
            return;
        columns = m_db.tableFunctionColumns(o, p, n);
        owner = o;
        package = p;
        name = n;
    };
    // A managed instance's file functions are built in.
    if (parts.size() == 3 && IsRdsFileFunction(parts[0], parts[1], parts[2]) && m_db.knobs().rds) {
        columns = RdsFileFunctionColumns(parts[2]);
        owner = parts[0];
        package = parts[1];
        name = parts[2];
    }
    if (parts.size() == 1) {
        look(m_session.schema, QString(), parts[0]);
    } else if (parts.size() == 2) {
        // A.B is tried as function B of package A in the session's schema first, then as a
        // function B owned by A.
        look(m_session.schema, parts[0], parts[1]);
        look(parts[0], QString(), parts[1]);
    } else if (parts.size() == 3) {
        look(parts[0], parts[1], parts[2]);
    }
    if (columns.empty())
        throw OraError(904, invalidIdentifier(parts), e.pos + 1);
    if (!e.argNames.isEmpty())
        throw Unimplemented(QStringLiteral("named arguments of a table function"), e.pos + 1);
    // The resolved owner, package and name come first, then the call's own arguments.
    QStringList arguments{textLiteral(owner), textLiteral(package), textLiteral(name)};
    for (const auto& arg : e.args)
        arguments << expr(*arg, scope).sql;
    return rowsSource(ref, scope, columns,
                      QStringLiteral("ora_plsql_rows(%1)").arg(arguments.join(QStringLiteral(", "))));
}

// The derived table of TABLE(): the columns read from the JSON rows `rows` gives.
QString Translator::rowsSource(const TableRef& ref, Scope& scope,
                               const std::vector<std::pair<QString, QString>>& columns, const QString& rows)
{
    std::vector<qzdb::ColumnInfo> infos;
    std::vector<SqlType> types;
    QStringList values;
    for (size_t i = 0; i < columns.size(); ++i) {
        const SqlType t = DeclaredAttributeType(columns[i].second);
        qzdb::ColumnInfo info;
        info.name = columns[i].first;
        info.type = t.type;
        info.typeName = t.name();
        info.byteSize = t.byteSize;
        info.charLength = t.charLength;
        info.precision = t.precision;
        info.scale = t.scale;
        infos.push_back(info);
        types.push_back(t);
        // The index ties the JSON cell to the column: the second column reads '$[1]'.
        values
            << QStringLiteral("json_extract(\"$J\".value, '$[%1]') AS %2").arg(i).arg(quoteName(info.name));
    }
    // Without an alias the counter gives a fresh $TF name, so two such items in one statement do
    // not clash.
    const Source s = derivedSource(
        ref.alias.isEmpty() ? QStringLiteral("$TF%1").arg(++m_subqueryCounter) : ref.alias, infos, types);
    scope.sources.push_back(s);
    return QStringLiteral("(SELECT %1 FROM json_each(%2) AS \"$J\") AS %3")
        .arg(values.join(QStringLiteral(", ")), rows, s.emitAlias);
}

} // namespace sample::translator
