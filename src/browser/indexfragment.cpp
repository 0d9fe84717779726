/*
 * Turns leaf-row counts into a ratio, converts it to and from text, compares it with a threshold,
 * and builds the lines that rebuild an index. FragmentRatioText and ReadFragmentRatio both use the
 * default QLocale, so a text has to be read under the locale it was written in. The number from
 * PartitionKind decides which name list IndexRebuildStatements uses.
 */
#include "browser/indexfragment.h"

#include "common/qzsub.h"

#include <QLocale>

#include <cmath>

double FragmentRatio(double deletedLeafRows, double leafRows)
{
    if (static_cast<qint64>(leafRows) == 0)
        return 0;
    // Hundredths first: 29 / 100 * 100 is 28.999... in binary and would truncate to 0.28.
    return std::trunc(deletedLeafRows * 100 / leafRows) / 100;
}

QString FragmentRatioText(double ratio)
{
    return QLocale().toString(ratio, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> ReadFragmentRatio(const QString& text)
{
    bool ok = false;
    const double ratio = QLocale().toDouble(text.trimmed(), &ok);
    // The finiteness test also turns away a text that parses as infinity or NaN, which has no
    // meaningful percentage.
    if (!ok || !std::isfinite(ratio))
        return std::nullopt;
    return ratio;
}

int FragmentPercent(double ratio)
{
    // Rounds because a two-decimal ratio is not exact in binary: 0.29 * 100 is 28.999..., which a
    // plain cast would turn into 28.
    return static_cast<int>(std::lround(ratio * 100));
}

// Compares the same rounded percentage that is drawn, so number and colour agree: 0.29 meets a
// threshold of 29.
bool FragmentAtThreshold(double ratio, int threshold)
{
    return FragmentPercent(ratio) >= threshold;
}

// RANGE with HASH gives 6; RANGE with a second type not listed here, such as an empty text, gives
// 1.
int PartitionKind(const QString& partitioningType, const QString& subpartitioningType)
{
    const QString part = partitioningType.trimmed().toUpper();
    const QString sub = subpartitioningType.trimmed().toUpper();
    const auto is = [](const QString& type, const char* name) { return type == QLatin1String(name); };
    if (is(part, "RANGE")) {
        if (is(sub, "RANGE"))
            return 4;
        if (is(sub, "LIST"))
            return 5;
        if (is(sub, "HASH"))
            return 6;
        return 1;
    }
    if (is(part, "LIST")) {
        if (is(sub, "RANGE"))
            return 7;
        if (is(sub, "LIST"))
            return 8;
        if (is(sub, "HASH"))
            return 9;
        return 2;
    }
    return is(part, "HASH") ? 3 : 0;
}

QStringList IndexRebuildStatements(const QString& owner, const QString& name, int kind,
                                   const QStringList& partitions, const QStringList& subpartitions,
                                   bool online)
{
    const QString suffix = online ? QStringLiteral(" ONLINE") : QString();
    const QString alter =
        QStringLiteral("ALTER INDEX ") + QuoteIdentifier(owner) + QLatin1Char('.') + QuoteIdentifier(name);
    const QString slash = QStringLiteral("/");
    QStringList statements;
    // Skips empty names, which would leave the clause without a partition. Kind 1 with P1, an
    // empty name and P2 gives four lines; a partitioned kind without names gives none and does not
    // fall back to a whole rebuild.
    const auto eachPart = [&](const QStringList& names, const QString& clause) {
        for (const QString& part : names)
            if (!part.isEmpty())
                statements << alter + clause + QuoteIdentifier(part) + suffix << slash;
    };
    if (RebuiltByPartition(kind))
        eachPart(partitions, QStringLiteral(" REBUILD PARTITION "));
    else if (RebuiltBySubpartition(kind))
        eachPart(subpartitions, QStringLiteral(" REBUILD SUBPARTITION "));
    else
        statements << alter + QStringLiteral(" REBUILD ") + suffix << slash;
    return statements;
}
