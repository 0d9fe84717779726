#include "editors/table/triggermodel.h"

#include "browser/qzobjectsession.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

#include <algorithm>

namespace {

const QString kStatementIgnored = QStringLiteral("PL/SQL: Statement ignored");

QStringList TextLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The line break that ends the last line opens no line of its own.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TTriggerTiming TriggerTimingOfType(const QString& triggerType)
{
    if (triggerType.contains(QLatin1String("BEFORE")))
        return TTriggerTiming::Before;
    if (triggerType.contains(QLatin1String("AFTER")))
        return TTriggerTiming::After;
    if (triggerType.contains(QLatin1String("INSTEAD")))
        return TTriggerTiming::InsteadOf;
    return TTriggerTiming::None;
}

QString CorrelationName(const QString& referencingNames, const QString& prefix)
{
    const QString names = referencingNames + QLatin1Char(' ');
    const qsizetype start = names.indexOf(prefix);
    if (start < 0)
        return {};
    const qsizetype from = start + prefix.size();
    return names.mid(from, names.indexOf(QLatin1Char(' '), from) - from);
}

std::optional<QStringList> TriggerBodyLines(const QString& body, const QString& actionType)
{
    if (actionType != QLatin1String("CALL"))
        return TextLines(body);
    const qsizetype end = body.indexOf(QStringLiteral("\n;"));
    if (end < 0 || (end > 0 && body.at(end - 1) == QLatin1Char('\r')))
        return std::nullopt;
    return TextLines(QStringLiteral("CALL ") + body.left(end));
}

std::optional<TqzTriggerDef> LoadTrigger(TqzObjectSession& session, const QString& schema,
                                         const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(
        QStringLiteral(
            "SELECT OWNER,TRIGGER_NAME,TRIGGER_TYPE,TRIGGERING_EVENT,TABLE_OWNER,TABLE_NAME,"
            "REFERENCING_NAMES,WHEN_CLAUSE,STATUS,DESCRIPTION,TRIGGER_BODY ,ACTION_TYPE FROM ALL_TRIGGERS "
            "WHERE OWNER = :OWNER AND TRIGGER_NAME = :NAME"),
        {schema, name});
    if (query->eof()) {
        query->close();
        return std::nullopt;
    }
    const QString type = query->fields(2).asString();
    const QString event = query->fields(3).asString();
    TqzTriggerDef def;
    def.Timing = TriggerTimingOfType(type);
    def.Insert = event.contains(QLatin1String("INSERT"));
    def.Delete = event.contains(QLatin1String("DELETE"));
    def.Update = event.contains(QLatin1String("UPDATE"));
    def.TableOwner = query->fields(4).asString();
    def.TableName = query->fields(5).asString();
    const QString referencing = query->fields(6).asString();
    def.OldName = CorrelationName(referencing, QStringLiteral("OLD AS "));
    def.NewName = CorrelationName(referencing, QStringLiteral("NEW AS "));
    def.Row = type.contains(QLatin1String("EACH ROW"));
    if (def.Row)
        def.When = query->fields(7).asString();
    def.Body = TriggerBodyLines(query->fields(10).asString(), query->fields(11).asString());
    query->close();

    if (def.Update) {
        query = session.OpenSQLWithParams(
            QStringLiteral(
                "SELECT TRIGGER_OWNER,TRIGGER_NAME,TABLE_OWNER,TABLE_NAME,COLUMN_NAME,COLUMN_LIST,"
                "COLUMN_USAGE FROM ALL_TRIGGER_COLS WHERE TRIGGER_OWNER = :OWNER AND TRIGGER_NAME = :NAME "
                "AND COLUMN_LIST = 'YES'"),
            {schema, name});
        QStringList columns;
        for (; !query->eof(); query->next())
            columns << QuoteIdentifier(query->fields(4).asString());
        query->close();
        def.UpdateColumns = columns.join(QLatin1Char(','));
    }
    return def;
}

QList<TTriggerError> LoadTriggerErrors(TqzObjectSession& session, const QString& schema, const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(
        QStringLiteral(
            "SELECT SEQUENCE, LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = :OWNER AND NAME = :NAME "
            "AND TYPE = 'TRIGGER' ORDER BY SEQUENCE"),
        {schema, name});
    QList<TTriggerError> errors;
    for (; !query->eof(); query->next()) {
        const QString text = query->fields(3).asString();
        if (text != kStatementIgnored)
            errors << TTriggerError{static_cast<int>(query->fields(1).asInteger()),
                                    static_cast<int>(query->fields(2).asInteger()), text};
    }
    query->close();
    return errors;
}

QString TriggerErrorItem(const TTriggerError& error)
{
    return QString::number(error.Line) + QLatin1Char(',') + QString::number(error.Position) +
           QLatin1Char(':') + error.Text;
}

TCaretPlace ErrorCaretPlace(const QString& item, int firstRow, const QStringList& lines)
{
    const qsizetype comma = item.indexOf(QLatin1Char(','));
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    const int line = item.left(comma).trimmed().toInt();
    const int position =
        comma >= 0 && colon > comma ? item.mid(comma + 1, colon - comma - 1).trimmed().toInt() : 0;
    TCaretPlace place{std::max(0, firstRow + line - 1), std::max(0, position - 1)};
    if (lines.isEmpty())
        return {0, 0};
    if (place.Row > lines.size() - 1)
        return {static_cast<int>(lines.size()) - 1, 0};
    place.Col = std::min(place.Col, static_cast<int>(lines.at(place.Row).size()));
    return place;
}
