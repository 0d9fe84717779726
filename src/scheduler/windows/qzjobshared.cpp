#include "scheduler/windows/qzjobshared.h"

#include "browser/fobject.h"
#include "common/qzsub.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/qzcomctrls.h"

#include <array>

namespace {

struct RunTimeItem
{
    TRunTimeType Type;
    const char* Text;
};
constexpr std::array<RunTimeItem, 6> kRunTimeItems{{{rttIMMEDIATE, "即時"},
                                                    {rttONETIME, "1回"},
                                                    {rttREPEAT, "繰返し"},
                                                    {rttQUE, "キュー"},
                                                    {rttFILEWATCHER, "ファイル・ウォッチャ"},
                                                    {rttSCHEDULE, "スケジュール"}}};

// The first column of every row of a query on the owner's session; the query is closed after
// use, also on an error.
QStringList FirstColumn(TfrmObject& owner, const QString& sql, const QStringList& params)
{
    const TqzSqlWaitCursor wait;
    TqzQuery* query = owner.OpenSQLWithParams(sql, params);
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{query};
    QStringList values;
    for (; !query->eof(); query->next())
        values << query->fields(0).asString();
    return values;
}

bool HasRow(TfrmObject& owner, const QString& sql, const QStringList& params)
{
    return !FirstColumn(owner, sql, params).isEmpty();
}

} // namespace

QString RunTimeTypeText(TRunTimeType type)
{
    for (const RunTimeItem& item : kRunTimeItems)
        if (item.Type == type)
            return QString::fromUtf8(item.Text);
    return {};
}

int RunTimeTypeOf(const QString& text)
{
    for (const RunTimeItem& item : kRunTimeItems)
        if (text == QString::fromUtf8(item.Text))
            return item.Type;
    return -1;
}

TqzRunTimeFields RunTimeFieldsOf(TRunTimeType type, int dbVerEx)
{
    TqzRunTimeFields f;
    switch (type) {
    case rttIMMEDIATE:
        break;
    case rttONETIME:
        f.StartDate = true;
        break;
    case rttREPEAT:
        f.Repeat = f.StartDate = f.EndDate = true;
        break;
    case rttQUE:
        f.StartDate = f.EndDate = f.Condition = f.Queue = true;
        break;
    case rttFILEWATCHER:
        f.StartDate = f.EndDate = f.Condition = true;
        f.FileWatcher = dbVerEx >= kVer1120;
        break;
    case rttSCHEDULE:
        f.Schedule = true;
        break;
    }
    return f;
}

QString CurrentTimeExpression(TfrmObject& owner)
{
    // A DATE has no time zone of its own: the session's is added to its fixed text form.
    const QStringList now = FirstColumn(
        owner,
        QStringLiteral("SELECT TO_CHAR(CURRENT_DATE, 'YYYY-MM-DD HH24:MI:SS') || ' ' || SESSIONTIMEZONE "
                       "FROM DUAL"),
        {});
    return now.isEmpty() ? QString() : SchedulerDateExpression(now.first());
}

QString LoadedDateExpression(const QString& dateText)
{
    return dateText.trimmed().isEmpty() ? QString() : SchedulerDateExpression(dateText);
}

bool EndDateNotAfterStart(TfrmObject& owner, const QString& start, const QString& end)
{
    if (IsBlankText(start) || IsBlankText(end))
        return false;
    // The dates are expressions the user types: the session compares them.
    return HasRow(owner,
                  QStringLiteral("SELECT 1 FROM DUAL WHERE (%1) <= (%2)").arg(end.trimmed(), start.trimmed()),
                  {});
}

TqzProcedureAction SplitProcedureAction(TfrmObject& owner, const QString& action, const QString& ownSchema,
                                        bool allowChain)
{
    QStringList parts = action.split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts << QString();
    parts = parts.mid(0, 3);
    for (QString& part : parts)
        part.remove(QLatin1Char('"'));
    TqzProcedureAction result;
    if (parts[0].isEmpty())
        return result;
    QString schema = ownSchema;
    if (HasRow(owner, QStringLiteral("SELECT USERNAME FROM ALL_USERS WHERE USERNAME = :SCHEMA"),
               {parts[0]})) {
        schema = parts[0];
        parts = {parts[1], parts[2], QString()};
    }
    QString package;
    if (HasRow(
            owner,
            QStringLiteral("SELECT OBJECT_NAME FROM ALL_PROCEDURES WHERE OWNER = :SCHEMA AND OBJECT_NAME = "
                           ":OBJNM AND OBJECT_TYPE = 'PACKAGE'"),
            {schema, parts[0]})) {
        package = parts[0];
        parts = {parts[1], parts[2], QString()};
    }
    QString object;
    const bool procedure =
        package.isEmpty()
            ? HasRow(owner,
                     QStringLiteral(
                         "SELECT OBJECT_NAME FROM ALL_PROCEDURES WHERE OWNER = :SCHEMA AND OBJECT_NAME = "
                         ":OBJNM AND OBJECT_TYPE = 'PROCEDURE'"),
                     {schema, parts[0]})
            : HasRow(owner,
                     QStringLiteral(
                         "SELECT OBJECT_NAME FROM ALL_PROCEDURES WHERE OWNER = :SCHEMA AND OBJECT_NAME = "
                         ":OBJNM AND PROCEDURE_NAME = :PRCNM AND OBJECT_TYPE = 'PACKAGE'"),
                     {schema, package, parts[0]});
    if (procedure && !parts[0].isEmpty())
        object = parts[0];
    if (object.isEmpty() && allowChain && !parts[0].isEmpty() &&
        HasRow(owner,
               QStringLiteral(
                   "SELECT CHAIN_NAME FROM ALL_SCHEDULER_CHAINS WHERE OWNER = :SCHEMA AND CHAIN_NAME = "
                   ":OBJNM"),
               {schema, parts[0]}))
        object = parts[0];
    if (object.isEmpty())
        return result;
    return {true, schema, package, object};
}

QStringList GetPackageProcedures(TfrmObject& owner, const QString& schema, const QString& package)
{
    const QStringList pieces = {"SELECT DISTINCT",
                                "       TPRC.PROCEDURE_NAME",
                                "FROM   ALL_PROCEDURES    TPRC",
                                "LEFT JOIN ALL_ARGUMENTS  TARG",
                                " ON  TPRC.OBJECT_ID        = TARG.OBJECT_ID",
                                " AND TPRC.SUBPROGRAM_ID    = TARG.SUBPROGRAM_ID",
                                "WHERE  TPRC.OWNER          =   :OWNER",
                                "AND    TPRC.OBJECT_NAME    =   :OBJNM",
                                "AND    TPRC.SUBPROGRAM_ID  >   0",
                                "AND    (     TARG.POSITION       IS  NULL",
                                "         OR  TARG.SUBPROGRAM_ID  NOT IN (",
                                "               SELECT  DISTINCT",
                                "                       SUBPROGRAM_ID",
                                "               FROM    ALL_ARGUMENTS",
                                "               WHERE   OWNER         = :OWNER",
                                "               AND     PACKAGE_NAME  = :OBJNM",
                                "               AND     POSITION      = 0",
                                "             )",
                                "       )"};
    QString sql;
    for (const QString& piece : pieces)
        sql += QLatin1Char(' ') + piece;
    const auto orAll = [](const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("%") : s; };
    return FirstColumn(owner, sql, {orAll(schema), orAll(package)});
}

QStringList SchedulerUserNames(TfrmObject& owner)
{
    const TqzSqlWaitCursor wait;
    QStringList users;
    owner.GetUser(users, false);
    users.removeAll(QStringLiteral("PUBLIC"));
    return users;
}

QStringList SchedulerQueueNames(TfrmObject& owner, const QString& schema)
{
    return FirstColumn(
        owner, QStringLiteral("SELECT NAME FROM ALL_QUEUES WHERE OWNER LIKE :OWNER ORDER BY NAME"), {schema});
}

QStringList SchedulerAgentNames(TfrmObject& owner)
{
    return FirstColumn(owner, QStringLiteral("SELECT AGENT_NAME FROM DBA_AQ_AGENT_PRIVS ORDER BY AGENT_NAME"),
                       {});
}

QStringList SchedulerExternalDestinations(TfrmObject& owner, const QString& schema)
{
    if (owner.DBVerEx() >= kVer12102)
        return FirstColumn(
            owner,
            QStringLiteral("SELECT DESTINATION_NAME FROM ALL_SCHEDULER_EXTERNAL_DESTS WHERE OWNER "
                           "LIKE :OWNER ORDER BY DESTINATION_NAME"),
            {schema});
    return FirstColumn(
        owner,
        QStringLiteral("SELECT DESTINATION_NAME FROM ALL_SCHEDULER_EXTERNAL_DESTS ORDER BY DESTINATION_NAME"),
        {});
}

QStringList SchedulerObjectNames(TfrmObject& owner, const QString& schema, const QString& type)
{
    QStringList names;
    if (schema.trimmed().isEmpty())
        return names;
    const TqzSqlWaitCursor wait;
    owner.GetObjectSchemaRequired(names, schema, type);
    return names;
}

bool IsBlankText(const QString& text)
{
    return TrimWhiteSpace(text).isEmpty();
}

TqzListView* NewRowList(const char* name, QWidget* parent)
{
    auto* list = new TqzListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->SetRowSelect(true);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}
