#include "editors/schema/viewmodel.h"

#include "browser/qzobjectsession.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

namespace {

// Clients before 10.0 hand the LONG default over with the blanks and line breaks it was
// stored with.
QString ClientDefaultText(const QString& text)
{
    return OCIVersion < 1000000000 ? TrimBlanksAndControls(text) : text;
}

QVariant NullableValue(const TqzField& field)
{
    return field.isNull() ? QVariant() : field.value();
}

} // namespace

QString ViewColumnQuery(const TqzObjectSession& session)
{
    return QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, ") +
           session.VerStr(80000, QStringLiteral("A.DATA_TYPE_OWNER, "),
                          QStringLiteral("' ' DATA_TYPE_OWNER, ")) +
           QStringLiteral("A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, "
                          "DECODE(A.NULLABLE, 'Y', ' ', '1'), A.DATA_DEFAULT, B.COMMENTS, ") +
           session.VerStr(90000, QStringLiteral("A.CHAR_LENGTH, "), QStringLiteral("A.DATA_LENGTH, ")) +
           session.VerStr(90000, QStringLiteral("A.CHAR_USED, "), QStringLiteral("'B' CHAR_USED, ")) +
           session.VerStr(110000, QStringLiteral("A.VIRTUAL_COLUMN "),
                          QStringLiteral("'NO' VIRTUAL_COLUMN ")) +
           QStringLiteral("FROM ") +
           session.VerStr(110000, QStringLiteral("ALL_TAB_COLS A, "), QStringLiteral("ALL_TAB_COLUMNS A, ")) +
           QStringLiteral("ALL_COL_COMMENTS B "
                          "WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND A.OWNER = B.OWNER AND "
                          "A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME ") +
           session.VerStr(110000, QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' "), QString()) +
           QStringLiteral("ORDER BY A.COLUMN_ID");
}

TqzViewDefinition LoadViewDefinition(TqzObjectSession& session, const QString& schema, const QString& name,
                                     const QString& semantics,
                                     const std::function<QString(const QString& owner)>& refPrefix)
{
    TqzViewDefinition def;
    TqzQuery* query = session.OpenSQLWithParams(ViewColumnQuery(session), {schema, name});
    try {
        for (; !query->eof(); query->next()) {
            TqzViewColumn column;
            column.Name = query->fields(0).asString();
            const QString owner = query->fields(2).asString();
            if (query->fields(11).asString() == QLatin1String("YES"))
                column.DataType = QStringLiteral("VIRTUAL");
            else
                column.DataType =
                    (owner.trimmed().isEmpty() ? QString() : refPrefix(owner)) + query->fields(1).asString();
            column.Size =
                FormatColumnSize(column.DataType, NullableValue(query->fields(3)),
                                 NullableValue(query->fields(4)), NullableValue(query->fields(5)),
                                 NullableValue(query->fields(9)), query->fields(10).asString(), semantics);
            column.NotNull = query->fields(6).asString() == QLatin1String("1");
            column.Default = ClientDefaultText(query->fields(7).asString());
            column.Comment = query->fields(8).asString();
            def.Columns << column;
        }
    } catch (...) {
        query->close();
        throw;
    }
    query->close();

    query = session.OpenSQLWithParams(
        QStringLiteral("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME"),
        {schema, name});
    if (!query->eof())
        def.Comment = query->fields(0).asString();
    query->close();
    return def;
}

std::optional<QString> LoadViewText(TqzObjectSession& session, const QString& schema, const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(
        QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :OWNER AND VIEW_NAME = :NAME"),
        {schema, name});
    std::optional<QString> text;
    if (!query->eof())
        text = query->fields(0).asString();
    query->close();
    return text;
}

QList<QStringList> LoadViewTriggers(TqzObjectSession& session, const QString& schema, const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(
        QStringLiteral("SELECT OWNER, TRIGGER_NAME FROM ALL_TRIGGERS WHERE TABLE_OWNER = :OWNER AND "
                       "TABLE_NAME = :NAME"),
        {schema, name});
    QList<QStringList> triggers;
    for (; !query->eof(); query->next())
        triggers << QStringList{query->fields(0).asString(), query->fields(1).asString()};
    query->close();
    return triggers;
}
