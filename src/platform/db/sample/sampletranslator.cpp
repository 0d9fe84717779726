#include "platform/db/sample/sampletranslator.h"

#include "platform/db/sample/samplesequenceplacement.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/translate/sampletranslator_p.h"

namespace sample {

namespace translator {

// Source kind of a value for ora_store: 0 text, 1 number, 2 date, 3 timestamp, 4 raw.
int sourceKind(const SqlType& t)
{
    if (t.isNumeric())
        return 1;
    if (t.type == OraType::Date)
        return 2;
    if (t.isDatetime())
        return 3;
    if (t.type == OraType::Raw || t.type == OraType::LongRaw || t.type == OraType::Blob)
        return 4;
    return 0;
}

QString quoteLiteral(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString quoteName(const QString& name)
{
    return SqliteQuote(name);
}

QString Source::ref(const QString& column) const
{
    // No alias: the row an INSERT, UPDATE or DELETE returns.
    if (emitAlias.isEmpty())
        return quoteName(prefix + column);
    return emitAlias + QLatin1Char('.') + quoteName(prefix + column);
}

QString invalidIdentifier(const QStringList& parts)
{
    QStringList quoted;
    for (const QString& p : parts)
        quoted << QLatin1Char('"') + p + QLatin1Char('"');
    return quoted.join(QLatin1Char('.')) + QStringLiteral(": invalid identifier");
}

std::shared_ptr<Translation> Translator::run(const QString& sql)
{
    m_out = std::make_shared<Translation>();
    if (IsInterpretedDdl(sql)) {
        auto st = std::make_shared<Statement>();
        st->type = StatementType::Other;
        st->kind = ClassifyStatement(sql);
        st->text = sql;
        m_out->type = st->type;
        m_out->kind = st->kind;
        m_out->statement = st;
        return m_out;
    }
    std::shared_ptr<Statement> st = ParseStatement(sql);
    const NestingInUse nesting(st->height);
    CheckSequencePlacement(*st);
    m_out->type = st->type;
    m_out->kind = st->kind;
    switch (st->type) {
    case StatementType::Select: {
        std::vector<SqlType> types;
        m_out->sql = query(*st->select, nullptr, &m_out->columns, &types, false);
        for (const SqlType& t : types)
            m_out->columnObjects.push_back(t.object);
        const Select* s = st->select.get();
        m_out->forUpdate = s->forUpdate;
        m_out->noWait = s->noWait;
        return m_out;
    }
    case StatementType::Insert:
        return insert(*st);
    case StatementType::Update:
        return update(*st);
    case StatementType::Delete:
        return remove(*st);
    case StatementType::Merge:
        return merge(*st);
    default:
        m_out->statement = st;
        return m_out;
    }
}

QString Translator::rowCondition(const QString& condition, const TableDef& table, const QString& rowAlias)
{
    return rowValue(condition, table, quoteName(rowAlias)).sql;
}

Out Translator::rowExpression(const QString& expression, const TableDef& table)
{
    return rowValue(expression, table, QString());
}

Out Translator::rowValue(const QString& text, const TableDef& table, const QString& emitAlias)
{
    m_out = std::make_shared<Translation>();
    const ExprPtr e = ParseExpression(text);
    Scope scope;
    Source row;
    row.alias = table.name;
    row.schema = table.owner;
    row.emitAlias = emitAlias;
    row.columns = table.columns;
    scope.sources.push_back(row);
    return expr(*e, scope);
}

} // namespace translator

std::shared_ptr<Translation> Translate(const QString& sql, SampleDatabase& database,
                                       const SessionContext& session)
{
    std::shared_ptr<Translation> out;
    RunWithNestingRoom([&] {
        translator::Translator translator(database, session);
        out = translator.run(sql);
    });
    SplitDeepExpressions(*out);
    SetBoundRowidSql(*out);
    return out;
}

void SetBoundRowidSql(Translation& translation)
{
    translation.boundRowidSql.clear();
    translation.newRowidParameter = 0;
    const TableDef* table = translation.target.get();
    if (translation.type != StatementType::Insert || !table || table->temporary || translation.insteadOf ||
        translation.appendSql.isEmpty() || !translation.followUps.empty() ||
        !translation.triggerRows.isEmpty() || !translation.returningInto.isEmpty())
        return;
    // Only where the text holds the call once, as the INSERT's value (not cut into parts).
    const QString call = NextRowidSql(table->objectId, SqliteQuote(table->sqliteName));
    const qsizetype at = translation.sql.indexOf(call);
    if (at < 0 || translation.sql.indexOf(call, at + call.size()) >= 0)
        return;
    translation.boundRowidSql = translation.sql;
    translation.boundRowidSql.replace(at, call.size(), QLatin1String(kNewRowidParameter));
}

QString TranslateRowCondition(const QString& condition, const TableDef& table, const QString& rowAlias,
                              SampleDatabase& database, const SessionContext& session)
{
    translator::Translator translator(database, session);
    return translator.rowCondition(condition, table, rowAlias);
}

RowExpression TranslateRowExpression(const QString& expression, const TableDef& table,
                                     SampleDatabase& database, const SessionContext& session)
{
    translator::Out out;
    RunWithNestingRoom([&] {
        translator::Translator translator(database, session);
        out = translator.rowExpression(expression, table);
    });
    return {SplitDeepGeneratedExpression(out.sql), out.type};
}

} // namespace sample
