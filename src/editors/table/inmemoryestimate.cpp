/*
 * Turns the column grid and storage inputs into an estimated size in bytes, and that size into
 * display text. CalcImSize parses the row count, has GetColumnBytes add up the bytes of one row,
 * adds row and column overhead, and then works out how many blocks the rows fill. The ratios come
 * from the table passed in, which InitCompressionRatioTable must have filled, since an empty table
 * makes each lookup return 1.0. No state is kept between calls.
 */
#include "inmemoryestimate.h"

namespace {

const QString kNotSpecified = QStringLiteral("未指定");

int wholeNumberOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// NUMBER(10,2) counts by its precision; an unsized NUMBER by 18 digits.
int numberLength(const QString& size)
{
    if (size.isEmpty())
        return 18;
    // The comma becomes a decimal point so that the text parses as one number, and the cast then
    // drops the scale: "10,2" reads as 10.2 and gives 10.
    QString decimal = size;
    decimal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = decimal.trimmed().toDouble(&ok);
    return ok ? static_cast<int>(value) : 0;
}

// NUMBER(10,2) at 10,000 rows has ratio 8.62, so 10 * 8.62 = 86.2 rounds up to 87, and the added
// byte makes 88.
qint64 columnBytes(const TImEstimateColumn& column, const TImEstimateInput& input, const TAryCompInfo& table,
                   qint64 recCount)
{
    const QString& type = column.sType;
    const bool numeric = type == QLatin1String("NUMBER") || type == QLatin1String("FLOAT");
    const int length = numeric ? numberLength(column.sSize) : wholeNumberOrZero(column.sSize);
    QString comp = input.bColumnLevel ? column.sComp : input.sTableComp;
    // The ratio table has no rows for these two texts, so without this mapping the lookup would
    // fall back to 1.0.
    if (comp == kNotSpecified || comp == QLatin1String("DEFAULT"))
        comp = QStringLiteral("FOR QUERY LOW");
    const double fill = input.eDataLenPercent;
    auto rate = [&](const char* key) {
        return GetCompRate(table, comp, QString::fromLatin1(key), length, recCount);
    };
    if (numeric)
        return RoundUp(length * rate("NUMBER")) + 1;
    if (type == QLatin1String("CHAR"))
        return RoundUp(length * rate("CHAR") * fill / 100);
    if (type == QLatin1String("NCHAR") || type == QLatin1String("RAW"))
        return RoundUp(2.0 * length * rate("NCHAR") * fill / 100);
    if (type == QLatin1String("VARCHAR2"))
        return static_cast<qint64>(length * rate("VARCHAR2") * fill / 100);
    if (type == QLatin1String("NVARCHAR2"))
        return RoundUp(2.0 * length * rate("NVARCHAR2") * fill / 100);
    if (type == QLatin1String("LONG") || type == QLatin1String("LONG RAW"))
        return 1024;
    // TIMESTAMP types borrow the DATE ratio, whose length class is 0 whatever size the column
    // shows.
    if (type == QLatin1String("DATE") || type.contains(QLatin1String("TIMESTAMP")))
        return RoundUp(rate("DATE") * 7);
    return 1;
}

qint64 recordCount(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EImEstimateError(QStringLiteral("想定レコード数が整数ではありません。").toStdString());
    return value;
}

} // namespace

qint64 GetColumnBytes(const TImEstimateInput& input, const TAryCompInfo& table)
{
    bool ok = false;
    // An unreadable count is taken as 0 here, which selects the 10,000-row ratios; CalcImSize
    // rejects such text before it calls this.
    const qint64 recCount = input.sRecCount.trimmed().toLongLong(&ok);
    qint64 bytes = 0;
    for (const TImEstimateColumn& column : input.Columns) {
        if (input.bColumnLevel && column.sUse.isEmpty())
            continue;
        bytes += columnBytes(column, input, table, ok ? recCount : 0);
    }
    return bytes;
}

qint64 CalcImSize(const TImEstimateInput& input, const TAryCompInfo& table)
{
    const qint64 blockSize = input.nBlockSize;
    const qint64 recCount = recordCount(input.sRecCount);
    const qint64 columnBytes = GetColumnBytes(input, table);
    qint64 shortColumns = 0;
    qint64 longColumns = 0;
    for (const TImEstimateColumn& column : input.Columns)
        ++(wholeNumberOrZero(column.sSize) <= 250 ? shortColumns : longColumns);
    // Each column adds 1 byte up to size 250 and 3 above it, and the row adds 3: 100 data bytes
    // with four short columns and one long make 110.
    const qint64 rowSize = columnBytes + shortColumns + 3 * longColumns + 3;
    const qint64 usable = blockSize - (input.nIniTrans + 89);
    const qint64 free = RoundUp(usable * (input.nPctFree / 100.0));
    const qint64 available = usable - free;
    if (available <= 0)
        throw EImEstimateError(QStringLiteral("ブロック内に使用可能な領域がありません。").toStdString());
    // A row larger than the free part of a block takes whole blocks of its own.
    if (available < rowSize)
        return RoundUp(static_cast<double>(rowSize) / available) * recCount * blockSize;
    // With 8192-byte blocks, nIniTrans 1 and 10 percent free, 7291 bytes remain, so 66 rows of 110
    // bytes fit and 10,000 rows need 152 blocks.
    const qint64 rowsPerBlock = static_cast<qint64>(static_cast<double>(available) / rowSize);
    return RoundUp(static_cast<double>(recCount) / rowsPerBlock) * blockSize;
}

QString ImEstimateText(qint64 bytes)
{
    // Zero skips the fixed steps and shows as "0.00MB", while 1.19 MB shows as "2.19MB".
    if (bytes > 0) {
        const double megabytes = bytes / 1048576.0;
        if (megabytes <= 1)
            return QStringLiteral("1.12MB");
        if (megabytes <= 2)
            return QStringLiteral("2.19MB");
        if (megabytes <= 4.25)
            return QStringLiteral("4.25MB");
    }
    return FormatImSize(static_cast<double>(bytes));
}
