#include "editors/schema/seqmodel.h"

#include "browser/qzobjectsession.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

#include <stdexcept>

namespace {

constexpr int kNoLimitLength = 27; // digits of the limit Oracle stores for "no limit"

} // namespace

QString SequenceQuery()
{
    return QStringLiteral("SELECT\tTO_CHAR(LAST_NUMBER), TO_CHAR(MIN_VALUE), TO_CHAR(MAX_VALUE), "
                          "TO_CHAR(INCREMENT_BY), CYCLE_FLAG, ORDER_FLAG, TO_CHAR(CACHE_SIZE) "
                          "FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = :OWNER AND SEQUENCE_NAME = :NAME");
}

TqzSequenceDef SequenceDefFromRow(const QStringList& row)
{
    const auto column = [&row](int i) { return i < row.size() ? row.at(i).trimmed() : QString(); };
    TqzSequenceDef def;
    def.LastNumber = column(0);
    def.MinValue = column(1);
    def.MaxValue = column(2);
    def.IncrementBy = column(3);
    def.Cycle = column(4) == QLatin1String("Y");
    def.Order = column(5) == QLatin1String("Y");
    def.Cache = column(6) == QLatin1String("0") ? QString() : column(6);

    bool isInteger = false;
    int increment = def.IncrementBy.toInt(&isInteger);
    if (!isInteger)
        increment = 0;
    def.NoMax = (increment > 0 && def.MaxValue.size() >= kNoLimitLength) ||
                (increment < 0 && def.MaxValue == QLatin1String("-1"));
    def.NoMin = (increment > 0 && def.MinValue == QLatin1String("1")) ||
                (increment < 0 && def.MinValue.size() >= kNoLimitLength);
    return def;
}

std::optional<TqzSequenceDef> LoadSequence(TqzObjectSession& session, const QString& schema,
                                           const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(SequenceQuery(), {schema, name});
    std::optional<TqzSequenceDef> def;
    if (!query->eof()) {
        QStringList row;
        for (int i = 0; i < 7; ++i)
            row << query->fields(i).asString();
        def = SequenceDefFromRow(row);
    }
    query->close();
    return def;
}

QString SequenceCurrentValue(TqzObjectSession& session, const QString& schema, const QString& name)
{
    QString value = QStringLiteral("(不明)");
    try {
        TqzQuery* query =
            session.OpenSQL(QStringLiteral("SELECT ") + QuoteIdentifier(schema) + QLatin1Char('.') +
                            QuoteIdentifier(name) + QStringLiteral(".CURRVAL FROM DUAL"));
        if (!query->eof())
            value = query->fields(0).asString();
        query->close();
    } catch (const std::exception&) {
        // Nothing drawn on this session yet: the value stays unknown.
    }
    return value;
}

void AdvanceSequence(TqzObjectSession& session, const QString& schema, const QString& name)
{
    TqzQuery* query = session.OpenSQL(QStringLiteral("SELECT ") + QuoteIdentifier(schema) + QLatin1Char('.') +
                                      QuoteIdentifier(name) + QStringLiteral(".NEXTVAL FROM DUAL"));
    query->close();
}
