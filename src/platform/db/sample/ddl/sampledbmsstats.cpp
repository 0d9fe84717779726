// DBMS_STATS: gathering and deleting the statistics of tables, indexes and schemas, as ANALYZE
// computes them. Like Oracle's package, each call commits first and is one transaction.

#include "platform/db/sample/ddl/sampledbmssystemstats.h"
#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampleerrors.h"

#include <QHash>

namespace sample::ddl {

namespace {

// The parameters of each procedure, in their order (those the sample reads come first).
const QHash<QString, QStringList>& parameters()
{
    static const QHash<QString, QStringList> list = {
        {QStringLiteral("GATHER_TABLE_STATS"),
         {QStringLiteral("OWNNAME"), QStringLiteral("TABNAME"), QStringLiteral("PARTNAME"),
          QStringLiteral("ESTIMATE_PERCENT"), QStringLiteral("BLOCK_SAMPLE"), QStringLiteral("METHOD_OPT"),
          QStringLiteral("DEGREE"), QStringLiteral("GRANULARITY"), QStringLiteral("CASCADE"),
          QStringLiteral("STATTAB"), QStringLiteral("STATID"), QStringLiteral("STATOWN"),
          QStringLiteral("NO_INVALIDATE"), QStringLiteral("STATTYPE"), QStringLiteral("FORCE")}},
        {QStringLiteral("DELETE_TABLE_STATS"),
         {QStringLiteral("OWNNAME"), QStringLiteral("TABNAME"), QStringLiteral("PARTNAME"),
          QStringLiteral("STATTAB"), QStringLiteral("STATID"), QStringLiteral("STATOWN"),
          QStringLiteral("CASCADE_PARTS"), QStringLiteral("CASCADE_COLUMNS"),
          QStringLiteral("CASCADE_INDEXES"), QStringLiteral("NO_INVALIDATE"), QStringLiteral("FORCE"),
          QStringLiteral("STATTYPE")}},
        {QStringLiteral("GATHER_INDEX_STATS"),
         {QStringLiteral("OWNNAME"), QStringLiteral("INDNAME"), QStringLiteral("PARTNAME"),
          QStringLiteral("ESTIMATE_PERCENT"), QStringLiteral("STATTAB"), QStringLiteral("STATID"),
          QStringLiteral("STATOWN"), QStringLiteral("DEGREE"), QStringLiteral("GRANULARITY"),
          QStringLiteral("NO_INVALIDATE"), QStringLiteral("FORCE")}},
        {QStringLiteral("DELETE_INDEX_STATS"),
         {QStringLiteral("OWNNAME"), QStringLiteral("INDNAME"), QStringLiteral("PARTNAME"),
          QStringLiteral("STATTAB"), QStringLiteral("STATID"), QStringLiteral("STATOWN"),
          QStringLiteral("CASCADE_PARTS"), QStringLiteral("NO_INVALIDATE"), QStringLiteral("STATTYPE"),
          QStringLiteral("FORCE")}},
        {QStringLiteral("GATHER_SCHEMA_STATS"),
         {QStringLiteral("OWNNAME"), QStringLiteral("ESTIMATE_PERCENT"), QStringLiteral("BLOCK_SAMPLE"),
          QStringLiteral("METHOD_OPT"), QStringLiteral("DEGREE"), QStringLiteral("GRANULARITY"),
          QStringLiteral("CASCADE"), QStringLiteral("STATTAB"), QStringLiteral("STATID"),
          QStringLiteral("OPTIONS"), QStringLiteral("STATOWN"), QStringLiteral("NO_INVALIDATE"),
          QStringLiteral("FORCE")}},
        {QStringLiteral("DELETE_SCHEMA_STATS"),
         {QStringLiteral("OWNNAME"), QStringLiteral("STATTAB"), QStringLiteral("STATID"),
          QStringLiteral("STATOWN"), QStringLiteral("NO_INVALIDATE"), QStringLiteral("FORCE"),
          QStringLiteral("STATTYPE")}},
    };
    return list;
}

EDatabaseError packageError(const QString& text)
{
    return OraError(20000, text);
}

// A name given as a string: folded to upper case unless double-quoted; empty when it is no name.
QString nameArgument(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    try {
        Cursor c(text);
        const QString name = c.name();
        if (!c.atEnd())
            return {};
        return name;
    } catch (const EDatabaseError&) {
        return {};
    }
}

QString quotedName(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The owner's own objects, or ANALYZE ANY (the DBA role holds it).
bool mayAnalyze(SampleSession& session, const QString& owner)
{
    return owner == session.context().userName || session.context().isDba ||
           HasSystemPrivilege(session, QStringLiteral("ANALYZE ANY"));
}

// The statements that gather or delete a table's statistics, its usable indexes' with them.
QStringList tableStatements(sqlite3* db, const Object& table, bool gather, bool withIndexes)
{
    const QString action =
        gather ? QStringLiteral("COMPUTE STATISTICS") : QStringLiteral("DELETE STATISTICS");
    QStringList out{QStringLiteral("ANALYZE TABLE %1.%2 %3")
                        .arg(quotedName(table.owner), quotedName(table.name), action)};
    if (!withIndexes)
        return out;
    Sql indexes(db,
                QStringLiteral("SELECT O.OWNER, O.NAME FROM \"SYS$IND\" I JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
                               "I.OBJ_ID WHERE I.TABLE_OBJ_ID = ? AND I.STATUS <> 'UNUSABLE' AND "
                               "coalesce(I.INDEX_TYPE, 'NORMAL') <> 'LOB' ORDER BY O.OBJ_ID"));
    indexes.bind(1, table.id);
    while (indexes.step())
        out << QStringLiteral("ANALYZE INDEX %1.%2 %3")
                   .arg(quotedName(indexes.text(0)), quotedName(indexes.text(1)), action);
    return out;
}

} // namespace

DbmsStatsCall CallDbmsStats(SampleSession& session, const QString& procedure,
                            const std::vector<std::pair<QString, QVariant>>& args)
{
    if (procedure == QLatin1String("GATHER_SYSTEM_STATS") ||
        procedure == QLatin1String("DELETE_SYSTEM_STATS"))
        return CallSystemStats(session, procedure, args) ? DbmsStatsCall::Done
                                                         : DbmsStatsCall::WrongArguments;
    const auto known = parameters().constFind(procedure);
    if (known == parameters().constEnd())
        return DbmsStatsCall::Unknown;
    const QStringList& names = *known;
    // Positional arguments first, then named ones.
    QHash<QString, QVariant> given;
    bool named = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const QString name = args[i].first.toUpper();
        if (name.isEmpty()) {
            if (named || static_cast<qsizetype>(i) >= names.size())
                return DbmsStatsCall::WrongArguments;
            given.insert(names[static_cast<qsizetype>(i)], args[i].second);
            continue;
        }
        named = true;
        if (!names.contains(name) || given.contains(name))
            return DbmsStatsCall::WrongArguments;
        given.insert(name, args[i].second);
    }
    const bool schemaCall = procedure.endsWith(QLatin1String("SCHEMA_STATS"));
    const bool indexCall = procedure.endsWith(QLatin1String("INDEX_STATS"));
    const QString objectParameter = indexCall ? QStringLiteral("INDNAME") : QStringLiteral("TABNAME");
    if (!given.contains(QStringLiteral("OWNNAME")) || (!schemaCall && !given.contains(objectParameter)))
        return DbmsStatsCall::WrongArguments;
    const bool gather = procedure.startsWith(QLatin1String("GATHER"));
    const QVariant ownArgument = given.value(QStringLiteral("OWNNAME"));
    const QString owner = ownArgument.isNull() ? session.context().userName : nameArgument(ownArgument);
    sqlite3* db = session.connection();
    QStringList statements;
    if (schemaCall) {
        Sql user(db, QStringLiteral("SELECT 1 FROM \"SYS$USER\" WHERE NAME = ? AND IS_ROLE = 0"));
        user.bind(1, owner);
        const bool exists = !owner.isEmpty() && user.step();
        user.reset();
        if (!exists || !mayAnalyze(session, owner))
            throw packageError(
                QStringLiteral("Schema \"%1\" does not exist or insufficient privileges").arg(owner));
        Sql tables(
            db, QStringLiteral("SELECT O.OBJ_ID, O.NAME FROM \"SYS$OBJ\" O WHERE O.OWNER = ? AND O.TYPE = "
                               "'TABLE' AND O.SUBNAME IS NULL AND NOT EXISTS (SELECT 1 FROM "
                               "\"SYS$RECYCLEBIN\" R WHERE R.OBJ_ID = O.OBJ_ID) AND NOT EXISTS (SELECT 1 "
                               "FROM \"SYS$TEMPTAB\" G WHERE G.OBJ_ID = O.OBJ_ID) AND EXISTS (SELECT 1 FROM "
                               "sqlite_master M WHERE M.type = 'table' AND M.name = 'O' || O.OBJ_ID) "
                               "ORDER BY O.OBJ_ID"));
        tables.bind(1, owner);
        std::vector<Object> found;
        while (tables.step())
            found.push_back(Object{tables.integer(0), owner, tables.text(1), QStringLiteral("TABLE"), {}});
        tables.reset();
        for (const Object& table : found)
            statements << tableStatements(db, table, gather, true);
    } else {
        const QString name = nameArgument(given.value(objectParameter));
        const QString kind = indexCall ? QStringLiteral("INDEX") : QStringLiteral("TABLE");
        const auto object =
            owner.isEmpty() || name.isEmpty() ? std::nullopt : FindObject(db, owner, name, {kind});
        if (!object || !mayAnalyze(session, owner)) {
            const QString what = QStringLiteral("%1 \"%2\".\"%3\"")
                                     .arg(kind, owner.isEmpty() ? ownArgument.toString() : owner,
                                          name.isEmpty() ? given.value(objectParameter).toString() : name);
            throw packageError(
                gather ? QStringLiteral("Unable to analyze %1, insufficient privileges or does "
                                        "not exist")
                             .arg(what)
                       : QStringLiteral("%1 does not exist or insufficient privileges").arg(what));
        }
        if (indexCall) {
            statements << QStringLiteral("ANALYZE INDEX %1.%2 %3")
                              .arg(quotedName(owner), quotedName(name),
                                   gather ? QStringLiteral("COMPUTE STATISTICS")
                                          : QStringLiteral("DELETE STATISTICS"));
        } else {
            // CASCADE (gathering) and CASCADE_INDEXES (deleting) take the indexes too, unless FALSE.
            const QVariant cascade =
                given.value(gather ? QStringLiteral("CASCADE") : QStringLiteral("CASCADE_INDEXES"));
            statements << tableStatements(db, *object, gather, cascade.isNull() || cascade.toBool());
        }
    }
    InDdl(session, [&](sqlite3*) {
        for (const QString& sql : statements)
            ExecuteInterpretedDdl(session, sql);
    });
    return DbmsStatsCall::Done;
}

} // namespace sample::ddl
