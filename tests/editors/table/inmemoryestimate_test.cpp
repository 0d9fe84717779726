// The compression ratio table, its lookup and the size estimate of the In-Memory frame.

#include "editors/table/inmemoryestimate.h"
#include "editors/table/inmemoryratio.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

class RatioTable : public ::testing::Test
{
protected:
    void SetUp() override { InitCompressionRatioTable(table); }

    // The entry the index formula gives.
    const TCompInfo& at(int method, int typeOffset, int lengthIndex, int countIndex) const
    {
        return table.at(210 * method + typeOffset + 10 * lengthIndex + countIndex);
    }

    TAryCompInfo table;
};

TImEstimateColumn column(const char* type, const char* size, const QString& comp = QStringLiteral("未指定"),
                         const char* use = "1")
{
    return {QString::fromUtf8(use), comp, QString::fromUtf8(type), QString::fromUtf8(size)};
}

// The worked example: one VARCHAR2(100) column, FOR QUERY LOW, 40 %, 10,000 rows, an 8 KB
// block with INITRANS 1 and PCTFREE 10.
TImEstimateInput workedExample()
{
    TImEstimateInput input;
    input.Columns = {column("VARCHAR2", "100", QStringLiteral("FOR QUERY LOW"))};
    input.sTableComp = QStringLiteral("FOR QUERY LOW");
    input.eDataLenPercent = 40;
    input.sRecCount = QStringLiteral("10000");
    input.nBlockSize = 8192;
    input.nPctFree = 10;
    input.nIniTrans = 1;
    return input;
}

} // namespace

TEST_F(RatioTable, HoldsTheMeasuredGridInItsOrder)
{
    ASSERT_EQ(table.size(), 1500u);
    EXPECT_EQ(table[0].sCompKind, "NO MEMCOMPRESS");
    EXPECT_EQ(table[0].sDataType, "CHAR");
    EXPECT_EQ(table[0].nDataLen, 100);
    EXPECT_EQ(table[0].nRecCount, 10000);
    EXPECT_EQ(table[0].eCompRate, 0.97);
    EXPECT_EQ(table[1259].sCompKind, "FOR CAPACITY HIGH");
    EXPECT_EQ(table[1259].sDataType, "DATE");
    EXPECT_EQ(table[1259].nRecCount, 100000);
    EXPECT_EQ(table[1259].eCompRate, 1.61);
    for (size_t i = 1260; i < table.size(); ++i)
        EXPECT_TRUE(table[i].sCompKind.isEmpty() && table[i].eCompRate == 0.0) << i;

    const char* const methods[] = {"NO MEMCOMPRESS", "FOR DML",          "FOR QUERY LOW",
                                   "FOR QUERY HIGH", "FOR CAPACITY LOW", "FOR CAPACITY HIGH"};
    const char* const types[] = {"CHAR", "VARCHAR2", "NCHAR", "NVARCHAR2", "NUMBER", "DATE"};
    for (int m = 0; m < 6; ++m) {
        for (int t = 0; t < 6; ++t) {
            const int lengths = t == 5 ? 1 : 4;
            for (int l = 0; l < lengths; ++l) {
                for (int n = 0; n < 10; ++n) {
                    const TCompInfo& e = at(m, 40 * t, l, n);
                    ASSERT_EQ(e.sCompKind, methods[m]);
                    ASSERT_EQ(e.sDataType, types[t]);
                    ASSERT_EQ(e.nRecCount, 10000 * (n + 1));
                    ASSERT_EQ(e.nDataLen, t == 5 ? 0 : t == 4 ? 5 * (l + 1) : 100 * (l + 1));
                    // Two decimal places, in the measured ranges.
                    EXPECT_NEAR(e.eCompRate * 100, std::round(e.eCompRate * 100), 1e-9);
                    if (t < 4)
                        EXPECT_TRUE(e.eCompRate >= 0.35 && e.eCompRate <= 1.55) << e.eCompRate;
                    else
                        EXPECT_TRUE(e.eCompRate >= 1.2 && e.eCompRate <= 9.13) << e.eCompRate;
                    // NUMBER and DATE are the same under every method.
                    if (t >= 4) {
                        EXPECT_EQ(e.eCompRate, at(0, 40 * t, l, n).eCompRate);
                    }
                }
            }
        }
    }
}

TEST_F(RatioTable, TellingRowsHaveTheirMeasuredFactors)
{
    struct Row
    {
        int method, typeOffset, lengthIndex;
        std::vector<double> factors;
    };
    const Row rows[] = {
        {2, 160, 1, {8.62, 8.42, 5.62, 8.29, 6.63, 5.6, 4.74, 4.18, 3.72, 3.34}},
        {4, 160, 3, {5.89, 3.03, 3.98, 3.0, 2.41, 1.99, 1.71, 1.5, 1.33, 1.2}},
        {0, 0, 0, {0.97, 0.95, 0.94, 0.94, 0.94, 1.08, 1.06, 1.04, 1.02, 1.0}},
        {0, 0, 3, {0.9, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89}},
        {3, 0, 0, {0.97, 1.41, 1.25, 1.37, 1.28, 1.22, 1.18, 1.15, 1.12, 1.09}},
        {4, 80, 2, {0.58, 0.58, 0.57, 0.57, 0.57, 0.57, 0.57, 0.57, 0.57, 0.53}},
        {5, 80, 0, {0.5, 0.49, 0.49, 0.48, 0.48, 0.48, 0.48, 0.48, 0.48, 0.48}},
        {5, 120, 3, {0.36, 0.36, 0.36, 0.35, 0.38, 0.37, 0.37, 0.37, 0.37, 0.35}},
        {1, 200, 0, {8.0, 7.82, 5.21, 3.91, 4.64, 3.87, 3.32, 2.01, 1.79, 1.61}},
    };
    for (const Row& r : rows)
        for (int n = 0; n < 10; ++n)
            EXPECT_EQ(at(r.method, r.typeOffset, r.lengthIndex, n).eCompRate, r.factors[n])
                << r.method << "/" << r.typeOffset;
}

TEST_F(RatioTable, LookupTakesTheBucketsOfLengthAndRowCount)
{
    struct Lookup
    {
        const char* comp;
        const char* type;
        int length;
        qint64 rows;
        double rate;
    };
    const Lookup lookups[] = {
        {"NO MEMCOMPRESS", "CHAR", 149, 14999, 0.97},       // 100, 10,000
        {"NO MEMCOMPRESS", "CHAR", 149, 15000, 0.95},       // 100, 20,000
        {"NO MEMCOMPRESS", "CHAR", 400, 60000, 0.89},       // 400
        {"NO MEMCOMPRESS", "CHAR", 350, 5000, 0.9},         // 350 is the 400 bucket
        {"FOR QUERY HIGH", "CHAR", 0, 94999, 1.12},         // 90,000
        {"FOR QUERY HIGH", "CHAR", 0, 95000, 1.09},         // 100,000
        {"FOR QUERY HIGH", "CHAR", 0, 250000, 1.09},        // beyond the last bucket
        {"FOR QUERY HIGH", "CHAR", 0, -5, 0.97},            // a negative count is the first bucket
        {"FOR DML", "NUMBER", 7, 10000, 8.62},              // 5
        {"FOR DML", "NUMBER", 18, 20000, 3.03},             // 20
        {"FOR DML", "NUMBER", 17, 30000, 2.33},             // 15
        {"FOR CAPACITY HIGH", "DATE", 12345, 100000, 1.61}, // DATE ignores the length
        {"BASIC", "CHAR", 100, 10000, 1.0},                 // no such method
        {"FOR QUERY LOW", "CLOB", 100, 10000, 1.0},         // no such type
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(std::string(l.comp) + " " + l.type + " " + std::to_string(l.length) + " " +
                     std::to_string(l.rows));
        EXPECT_EQ(
            GetCompRate(table, QString::fromLatin1(l.comp), QString::fromLatin1(l.type), l.length, l.rows),
            l.rate);
    }
    EXPECT_EQ(CompLengthClass(QStringLiteral("VARCHAR2"), 150), 200);
    EXPECT_EQ(CompLengthClass(QStringLiteral("RAW"), 16), 16);
}

TEST(InMemoryFigures, RoundUpAndSizeTexts)
{
    EXPECT_EQ(RoundUp(1.0), 1);
    EXPECT_EQ(RoundUp(1.2), 2);
    EXPECT_EQ(RoundUp(810.2), 811);
    EXPECT_EQ(RoundUp(0.0), 0);
    EXPECT_EQ(RoundUp(5e9 + 0.5), 5000000001LL);
    const double mb = 1048576.0;
    EXPECT_EQ(FormatImSize(0), "0.00MB");
    EXPECT_EQ(FormatImSize(475136), "0.45MB");
    EXPECT_EQ(FormatImSize(10239 * mb), "10,239.00MB");
    EXPECT_EQ(FormatImSize(10240 * mb), "10.00GB");
    EXPECT_EQ(FormatImSize(10239999 * mb), "10,000.00GB");
    EXPECT_EQ(FormatImSize(10240000 * mb), "9.77TB");
    EXPECT_EQ(FormatImAreaMegabytes(5 * mb), "      5.00");
    EXPECT_EQ(FormatImAreaMegabytes(12345 * mb), " 12,345.00");
}

TEST_F(RatioTable, WorkedExampleGivesTheSmallestAllocation)
{
    const TImEstimateInput input = workedExample();
    EXPECT_EQ(GetColumnBytes(input, table), 38);
    const qint64 bytes = CalcImSize(input, table);
    EXPECT_EQ(bytes, 475136);
    EXPECT_EQ(ImEstimateText(bytes), "1.12MB");
}

TEST_F(RatioTable, ColumnBytesByType)
{
    struct ColumnCase
    {
        TImEstimateColumn column;
        qint64 bytes;
    };
    const QString high = QStringLiteral("FOR QUERY HIGH");
    const ColumnCase cases[] = {
        {column("NUMBER", ""), static_cast<qint64>(std::ceil(18 * 5.89)) + 1},     // 18 digits, bucket 20
        {column("NUMBER", "10,2"), static_cast<qint64>(std::ceil(10 * 8.62)) + 1}, // precision 10
        {column("FLOAT", "126"), static_cast<qint64>(std::ceil(126 * 5.89)) + 1},
        {column("CHAR", "100", high), static_cast<qint64>(std::ceil(100 * 0.97 * 40 / 100))},
        {column("RAW", "16"),
         static_cast<qint64>(std::ceil(
             2.0 * 16 *
             GetCompRate(table, QStringLiteral("FOR QUERY LOW"), QStringLiteral("NCHAR"), 16, 10000) * 40 /
             100))},
        {column("LONG", ""), 1024},
        {column("LONG RAW", ""), 1024},
        {column("DATE", ""), static_cast<qint64>(std::ceil(8.0 * 7))},
        {column("TIMESTAMP(6)", "11"), static_cast<qint64>(std::ceil(8.0 * 7))},
        {column("CLOB", "4000"), 1},
        {column("", ""), 1},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.column.sType.toStdString() + "(" + c.column.sSize.toStdString() + ")");
        TImEstimateInput input = workedExample();
        input.bColumnLevel = true;
        input.Columns = {c.column};
        EXPECT_EQ(GetColumnBytes(input, table), c.bytes);
    }
}

TEST_F(RatioTable, ColumnLevelSettingsLeaveUncheckedColumnsOutOfTheBytesOnly)
{
    TImEstimateInput input = workedExample();
    input.bColumnLevel = true;
    input.Columns = {column("VARCHAR2", "100", QStringLiteral("FOR QUERY LOW")),
                     column("VARCHAR2", "2000", QStringLiteral("NO INMEMORY"), "")};
    EXPECT_EQ(GetColumnBytes(input, table), 38);
    // R = 38 + 1 short + 3 for the long column + 3 = 45: 162 rows a block.
    EXPECT_EQ(CalcImSize(input, table), RoundUp(10000.0 / 162) * 8192);
    // Without column-level settings the object's compression counts for every column.
    input.bColumnLevel = false;
    input.sTableComp = QStringLiteral("BASIC");
    EXPECT_EQ(GetColumnBytes(input, table), 40 + 800);
}

TEST_F(RatioTable, EstimateEdges)
{
    TImEstimateInput input = workedExample();
    // A new materialized view's grid holds one blank row: 1 byte, one short column, R = 5.
    input.Columns = {column("", "")};
    EXPECT_EQ(CalcImSize(input, table), RoundUp(10000.0 / (7291 / 5)) * 8192);
    // No rows: nothing, shown as 0.00MB.
    input = workedExample();
    input.sRecCount = QStringLiteral("0");
    EXPECT_EQ(CalcImSize(input, table), 0);
    EXPECT_EQ(ImEstimateText(0), "0.00MB");
    // A row of 9000 bytes does not fit an 8 KB block: blocks per row times rows.
    input = workedExample();
    input.Columns = {column("LONG", "")};
    input.Columns.append(
        QList<TImEstimateColumn>(12, column("CHAR", "2000", QStringLiteral("NO MEMCOMPRESS"))));
    input.bColumnLevel = true;
    const qint64 rowBytes = GetColumnBytes(input, table) + 1 + 3 * 12 + 3;
    ASSERT_GT(rowBytes, 7291);
    EXPECT_EQ(CalcImSize(input, table), RoundUp(static_cast<double>(rowBytes) / 7291) * 10000 * 8192);
}

TEST_F(RatioTable, SmallSizesShowTheStoresAllocations)
{
    const qint64 mb = 1048576;
    EXPECT_EQ(ImEstimateText(mb), "1.12MB");
    EXPECT_EQ(ImEstimateText(mb + 1), "2.19MB");
    EXPECT_EQ(ImEstimateText(2 * mb), "2.19MB");
    EXPECT_EQ(ImEstimateText(4 * mb + mb / 4), "4.25MB");
    EXPECT_EQ(ImEstimateText(5 * mb), "5.00MB");
}

TEST_F(RatioTable, AnEstimateThatCannotBeMadeRaises)
{
    TImEstimateInput input = workedExample();
    input.sRecCount = QStringLiteral("10,000");
    EXPECT_THROW(CalcImSize(input, table), EImEstimateError);
    input = workedExample();
    input.nIniTrans = 8192 - 89; // no usable space in the block
    EXPECT_THROW(CalcImSize(input, table), EImEstimateError);
}
