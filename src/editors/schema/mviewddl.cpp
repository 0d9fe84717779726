#include "editors/schema/mviewddl.h"

#include "common/qzsub.h"

namespace {

const QString kEnd = QStringLiteral("/");
constexpr int kOn122 = 12020001;
constexpr int kOn9203 = 9020003;

QString QualifiedName(const QString& schema, const QString& name)
{
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(name);
}

QString ModeText(TMViewMode mode)
{
    switch (mode) {
    case TMViewMode::Commit:
        return QStringLiteral(" ON COMMIT");
    case TMViewMode::Demand:
        return QStringLiteral(" ON DEMAND");
    case TMViewMode::Statement:
        return QStringLiteral(" ON STATEMENT");
    case TMViewMode::None:
        break;
    }
    return QString();
}

bool Scheduled(TMViewMode mode)
{
    return mode == TMViewMode::Demand || mode == TMViewMode::Statement;
}

} // namespace

bool MViewNeedsCreate(const TqzMViewDef& loaded, const TqzMViewDef& edited)
{
    return loaded.Method != edited.Method || loaded.Mode != edited.Mode ||
           loaded.Updatable != edited.Updatable || loaded.Query != edited.Query;
}

QString MViewStartText(const QString& start, const TqzMViewTextFormat& format)
{
    const QString trimmed = start.trimmed();
    if (trimmed.toUpper().contains(QLatin1String("SYSDATE")))
        return QStringLiteral("START WITH ") + start + QLatin1Char(' ');
    QString mask = format.DateFormat;
    if (trimmed.size() > format.DateFormat.size())
        mask += QLatin1Char(' ') + format.TimeOracle;
    return QStringLiteral("START WITH TO_DATE(") + QuoteLiteral(trimmed) + QStringLiteral(", ") +
           QuoteLiteral(mask) + QStringLiteral(") ");
}

QStringList MViewCreateLines(const TqzMViewDef& def, const QString& qualifiedName,
                             const QStringList& inMemory, const QStringList& storage,
                             const TqzMViewTextFormat& format)
{
    QStringList s{QStringLiteral("CREATE MATERIALIZED VIEW ") + qualifiedName};
    s += inMemory;
    s += storage;
    s << QStringLiteral("REFRESH ") + MViewMethodWord(def.Method) + ModeText(def.Mode);
    QString schedule;
    if (Scheduled(def.Mode) && !def.StartDate.trimmed().isEmpty())
        schedule = MViewStartText(def.StartDate, format);
    if (Scheduled(def.Mode) && !def.NextDate.trimmed().isEmpty())
        schedule += QStringLiteral("NEXT ") + def.NextDate.trimmed();
    if (!schedule.trimmed().isEmpty())
        s << schedule;
    if (def.Updatable)
        s << QStringLiteral("FOR UPDATE");
    if (format.DBVerEx >= kOn122 && def.QueryComputation && def.Mode == TMViewMode::Demand)
        s << QStringLiteral("ENABLE ON QUERY COMPUTATION");
    s << QStringLiteral("AS");
    s += def.Query.split(QLatin1Char('\n'));
    s << kEnd;
    return s;
}

QStringList MViewAlterLines(const TqzMViewDef& def, const QStringList& storageAlter, TMViewCompressMove move,
                            const QString& schema, const QString& name, const TqzMViewTextFormat& format)
{
    QStringList clauses = storageAlter;
    if (def.Mode != TMViewMode::None)
        clauses << QStringLiteral("REFRESH ") + ModeText(def.Mode);
    const bool demand = def.Mode == TMViewMode::Demand;
    if (demand && !def.StartDate.trimmed().isEmpty()) {
        const QString next = def.NextDate.trimmed();
        clauses << MViewStartText(def.StartDate, format) +
                       (next.isEmpty() ? QStringLiteral("NEXT NULL") : QStringLiteral("NEXT ") + next);
    }
    if (format.DBVerEx >= kOn122 && demand)
        clauses << (def.QueryComputation ? QStringLiteral("ENABLE ON QUERY COMPUTATION")
                                         : QStringLiteral("DISABLE ON QUERY COMPUTATION"));
    if (clauses.isEmpty())
        return {};
    const QString head = QStringLiteral("ALTER MATERIALIZED VIEW ") + QualifiedName(schema, name);
    const bool moves = format.DBVerEx >= kOn9203;
    QStringList s;
    if (moves && move == TMViewCompressMove::NoCompress)
        s << head << QStringLiteral("MOVE NOCOMPRESS") << kEnd;
    s << head;
    s += clauses;
    s << kEnd;
    if (moves && move == TMViewCompressMove::Compress)
        s << head << QStringLiteral("MOVE COMPRESS") << kEnd;
    return s;
}

QStringList MViewDropLines(const QString& schema, const QString& name)
{
    return {QStringLiteral("DROP MATERIALIZED VIEW ") + QualifiedName(schema, name), kEnd};
}

QString MViewRefreshBlock(const QString& schema, const QString& name)
{
    return QStringLiteral("BEGIN DBMS_MVIEW.REFRESH(") + QuoteLiteral(QualifiedName(schema, name)) +
           QStringLiteral("); END;");
}
