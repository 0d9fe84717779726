#include "monitor/dbstatements.h"

#include "common/qzconst.h"
#include "common/qzsqlclause.h"
#include "common/qzsub.h"

#include <cmath>

TRateColor LibraryCacheColor(double rate)
{
    return rate >= 99.2 ? TRateColor::Window : rate >= 99.0 ? TRateColor::Yellow : TRateColor::Red;
}

TRateColor DictionaryCacheColor(double rate)
{
    return rate >= 90 ? TRateColor::Window : rate >= 85 ? TRateColor::Yellow : TRateColor::Red;
}

TRateColor BufferCacheColor(double rate)
{
    return rate >= 90 ? TRateColor::Window : rate >= 80 ? TRateColor::Yellow : TRateColor::Red;
}

TRateColor FreeShareColor(double share)
{
    return share <= 15 ? TRateColor::Window : share <= 30 ? TRateColor::Yellow : TRateColor::Red;
}

TRateColor RedoRetryColor(qint64 retries)
{
    return retries <= 0 ? TRateColor::Window : retries <= 100 ? TRateColor::Yellow : TRateColor::Red;
}

namespace {

QString GroupDigits(const QString& digits)
{
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

} // namespace

QString FormatCount(qint64 value, int width)
{
    const bool negative = value < 0;
    // The magnitude as text: the smallest value has no positive counterpart.
    QString digits = QString::number(value);
    if (negative)
        digits.remove(0, 1);
    return QStringLiteral("%1").arg((negative ? QStringLiteral("-") : QString()) + GroupDigits(digits),
                                    width);
}

QString FormatWholeMB(double bytes)
{
    return FormatCount(static_cast<qint64>(std::llround(bytes / static_cast<double>(SizeMB))));
}

QString FormatDecimals(double value, int decimals)
{
    const QString text = QString::number(std::fabs(value), 'f', decimals);
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.size();
    const bool zero = text.count(QLatin1Char('0')) + (point < text.size() ? 1 : 0) == text.size();
    return (value < 0 && !zero ? QStringLiteral("-") : QString()) + GroupDigits(text.left(point)) +
           text.mid(point);
}

QString FormatRate(double value, bool valid)
{
    return valid ? QString::number(value, 'f', 2) + QLatin1Char('%') : QString();
}

QString ParameterChangeText(const QString& issysModifiable)
{
    if (issysModifiable == QLatin1String("IMMEDIATE"))
        return QStringLiteral("可能");
    if (issysModifiable == QLatin1String("DEFERRED"))
        return QStringLiteral("遅延");
    if (issysModifiable == QLatin1String("FALSE"))
        return QStringLiteral("不可");
    return QString();
}

QString ParameterChangeStatement(const QString& name, const QString& value, const QString& type,
                                 const QString& changeText)
{
    return AlterSystemSetStatement(name, value, type, changeText);
}

qint64 UnitMultiplier(const QString& unit)
{
    if (unit == QLatin1String("TB"))
        return SizeTB;
    if (unit == QLatin1String("GB"))
        return SizeGB;
    if (unit == QLatin1String("MB"))
        return SizeMB;
    if (unit == QLatin1String("KB"))
        return SizeKB;
    return 1;
}

QString UnitLetter(const QString& unit)
{
    return SizeClauseLetter(unit);
}

QString RedoAddStatement(const TqzRedoLogRequest& request)
{
    if (request.Rds && request.Mode == 1) {
        const qint64 bytes = request.Size.trimmed().toLongLong() * UnitMultiplier(request.Unit);
        return QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.ADD_LOGFILE(") + QString::number(bytes) +
               QStringLiteral("); END;");
    }
    QString sql = QStringLiteral("ALTER DATABASE ADD LOGFILE");
    if (request.Mode == 1) {
        if (!request.Thread.trimmed().isEmpty())
            sql += QStringLiteral(" THREAD ") + request.Thread.trimmed();
        if (!request.Group.trimmed().isEmpty())
            sql += QStringLiteral(" GROUP ") + request.Group.trimmed();
        sql += QLatin1Char(' ') + QuoteLiteral(request.FileName) + QStringLiteral(" SIZE ") +
               request.Size.trimmed() + UnitLetter(request.Unit);
        if (request.Reuse)
            sql += QStringLiteral(" REUSE");
    } else {
        sql += QStringLiteral(" MEMBER ") + QuoteLiteral(request.FileName);
        if (request.Reuse)
            sql += QStringLiteral(" REUSE");
        sql += QStringLiteral(" TO GROUP ") + request.Group.trimmed();
    }
    return sql;
}

QString RedoDropGroupStatement(const QString& group, bool rds)
{
    return rds ? QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.DROP_LOGFILE(") + group +
                     QStringLiteral("); END;")
               : QStringLiteral("ALTER DATABASE DROP LOGFILE GROUP ") + group;
}

QString RedoDropMemberStatement(const QString& fileName)
{
    return QStringLiteral("ALTER DATABASE DROP LOGFILE MEMBER ") + QuoteLiteral(fileName);
}

QString RedoSwitchStatement(bool rds)
{
    return rds ? QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.SWITCH_LOGFILE; END;")
               : QStringLiteral("ALTER SYSTEM SWITCH LOGFILE");
}

QStringList MemoryStatements(const TqzMemoryChange& c)
{
    QStringList out;
    const auto add = [&out](const TqzMemoryRow& row, const char* head, const char* tail = "") {
        if (row.Changed)
            out << QString::fromLatin1(head) + row.Value + QString::fromLatin1(tail);
    };
    switch (c.Scope) {
    case 0:
        add(c.MemoryMax, "ALTER SYSTEM SET MEMORY_MAX_TARGET = ", " SCOPE = SPFILE");
        add(c.Memory, "ALTER SYSTEM SET MEMORY_TARGET = ", " SCOPE = SPFILE");
        break;
    case 1:
        add(c.Sga, "ALTER SYSTEM SET SGA_TARGET = ");
        add(c.Pga, "ALTER SYSTEM SET PGA_AGGREGATE_TARGET = ");
        break;
    case 2:
        add(c.SharedPool, "ALTER SYSTEM SET SHARED_POOL_SIZE = ");
        add(c.BufferCache, "ALTER SYSTEM SET DB_CACHE_SIZE = ");
        add(c.LargePool, "ALTER SYSTEM SET LARGE_POOL_SIZE = ");
        add(c.JavaPool, "ALTER SYSTEM SET JAVA_POOL_SIZE = ");
        if (c.InMemoryAllowed)
            add(c.InMemory, "ALTER SYSTEM SET INMEMORY_SIZE = ", " SCOPE = SPFILE");
        add(c.Pga, "ALTER SYSTEM SET PGA_AGGREGATE_TARGET = ");
        break;
    default:
        break;
    }
    return out;
}

QStringList PdbLoggingScript(const QString& pdbName, int indent, const TqzPdbLogging& chosen,
                             const TqzPdbLogging& last)
{
    const QString head = QStringLiteral("ALTER PLUGGABLE DATABASE ") + QuoteIdentifier(pdbName);
    const QString pad(qMax(0, indent), QLatin1Char(' '));
    QStringList out;
    const auto add = [&](const char* clause) {
        out << head << pad + QString::fromLatin1(clause) << QStringLiteral("/");
    };
    if (chosen.Logging && !last.Logging)
        add(" LOGGING ");
    else if (!chosen.Logging && last.Logging)
        add(" NOLOGGING ");
    if (!chosen.ForceLogging) {
        if (last.ForceLogging)
            add(" DISABLE FORCE LOGGING ");
        if (chosen.ForceNoLogging) {
            if (!last.ForceNoLogging)
                add(" ENABLE FORCE NOLOGGING ");
        } else if (last.ForceNoLogging) {
            add(" DISABLE FORCE NOLOGGING ");
        }
    } else {
        if (last.ForceNoLogging)
            add(" DISABLE FORCE NOLOGGING ");
        if (!last.ForceLogging)
            add(" ENABLE FORCE LOGGING ");
    }
    return out;
}
